/*
 * Tests of the connection layer over a local socket and over TCP (the test parameter). An
 * IpcTestListener plays the daemon on the peer descriptor. VelmoraIpcConnect hands each checked
 * frame, or a null for a lost link, to RecordingHandler, which copies it into the shared Recorder
 * for the test thread to wait on. Closing sends a 4-byte zero frame and waits for a zero answer up
 * to the close wait. The fixture fails a test that leaves pool users, held messages, OSA
 * references or threads behind.
 */
#include "runtime/ipc/ipc_link.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/runtime/support/ipc_support.h"
#include "tests/support/debug_capture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// What the handler saw: a message's bytes, or a lost link.
struct Event {
  // True when the handler received a null message, meaning the link was lost; data is then empty.
  bool lost;
  IpcBytes data;
};

// Shared between the link's reader thread, which pushes events, and the test thread, which waits
// and copies.
struct Recorder {
  std::mutex m;
  std::condition_variable cv;
  std::vector<Event> events;

  // Returns false when the deadline passes before n events have arrived.
  bool WaitFor(size_t n, std::chrono::milliseconds deadline) {
    std::unique_lock lock(m);
    return cv.wait_for(lock, deadline, [&] { return events.size() >= n; });
  }
  // Copies the events without removing them, so a later Take still sees all of them.
  std::vector<Event> Take() {
    std::lock_guard lock(m);
    return events;
  }
};

// The handler signature carries no context, so the handler reaches the recorder through this
// pointer, which SetUp sets.
Recorder* g_recorder = nullptr;

// Messages the handler keeps instead of freeing (when set).
std::vector<IpcMsg*>* g_kept = nullptr;

// The handler owns each message: it copies the bytes first, then frees the message or, when g_kept
// is set, passes it to the test.
void RecordingHandler(IpcConnection*, IpcMsg* msg) {
  Event e{msg == nullptr, {}};
  std::lock_guard lock(g_recorder->m);
  if (msg != nullptr) {
    std::span<uint8_t> d = IpcMsgData(msg);
    e.data.assign(d.begin(), d.end());
    if (g_kept != nullptr)
      g_kept->push_back(msg);
    else
      IpcMsgFree(msg);
  }
  g_recorder->events.push_back(std::move(e));
  g_recorder->cv.notify_all();
}

class IpcLink : public ::testing::TestWithParam<bool> {
 protected:
  // Baselines are taken after OsaInit, so TearDown can tell whether the link leaked references or
  // threads.
  void SetUp() override {
    ASSERT_NE(OsaInit(), nullptr);
    base_refs_ = OsaRefCount();
    base_threads_ = OsaStatGet(OSA_STAT_THREADS);
    g_recorder = &recorder_;
    listener_ = std::make_unique<IpcTestListener>(GetParam());
    ASSERT_TRUE(listener_->ok());
  }
  void TearDown() override {
    // The peer is closed before the listener, and the close wait is restored, because one test
    // shortens it.
    if (peer_ >= 0) close(peer_);
    listener_.reset();
    IpcSetCloseWait(IPC_CLOSE_WAIT_MS);
    EXPECT_EQ(IpcMsgPoolGetStats().users, 0u);
    EXPECT_EQ(IpcMsgPoolGetStats().held_msgs, 0u);
    EXPECT_EQ(OsaRefCount(), base_refs_);
    EXPECT_EQ(OsaStatGet(OSA_STAT_THREADS), base_threads_);
    g_recorder = nullptr;
    OsaTerm();
  }

  // Connect runs under a deadline so a hanging connect fails the test instead of stalling it.
  void Connect() {
    RunWithDeadline(
        10s, [&] { conn_ = VelmoraIpcConnect(listener_->ConnName().c_str(), RecordingHandler); });
    ASSERT_NE(conn_, nullptr);
    peer_ = listener_->Accept(10s);
    ASSERT_GE(peer_, 0);
  }

  // Close, with the peer answering the disconnect frame (or not).
  void Close(bool answer) {
    // The disconnect frame must be read while VelmoraIpcClose blocks. Without an answer, close
    // returns only after the close wait.
    std::thread daemon([&] {
      disconnect_ = IpcTestReadExactly(peer_, 4, 20s);
      if (answer) IpcTestWriteAll(peer_, IpcBytes{0, 0, 0, 0});
    });
    RunWithDeadline(30s, [&] { VelmoraIpcClose(conn_); });
    conn_ = nullptr;
    daemon.join();
  }

  void Send(const IpcBytes& wire) { ASSERT_TRUE(IpcTestWriteAll(peer_, wire)); }

  Recorder recorder_;
  std::unique_ptr<IpcTestListener> listener_;
  IpcConnection* conn_ = nullptr;
  int peer_ = -1;
  IpcBytes disconnect_;
  uint32_t base_refs_ = 0;
  uint32_t base_threads_ = 0;
  // Tests compare exact error lines taken from this capture.
  DebugCapture log_;  // the layer logs to the debug output: no log file in tests
};

INSTANTIATE_TEST_SUITE_P(Transports, IpcLink, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tcp" : "Socket"; });

// Both MAC lengths (6 and 1) are within the limit of 7, so this frame always passes the check;
// tests use it as a known-good frame next to broken ones.
IpcBytes GoodIndication() {
  IpcBytes m = IpcTestMessage(IPC_KIND_UNCONF_INDICATION, 72, 4);
  m[IPC_OFF_LOCAL_ADDR + LINK_OFF_MAC_LEN] = 6;
  m[IPC_OFF_REMOTE_ADDR + LINK_OFF_MAC_LEN] = 1;
  return m;
}

// Four frames in a single write must be delivered one by one and in order.
TEST_P(IpcLink, FramesReachTheHandlerCheckedAndInOrder) {
  Connect();
  IpcBytes conf = IpcTestMessage(IPC_KIND_CONF_INDICATION, 70, 2);  // byte 52 = 0, segmentation 1
  IpcPut16(conf, IPC_OFF_SEGMENTATION, 1);
  IpcBytes ack = IpcTestMessage(IPC_KIND_CONF_REQUEST, 12);
  IpcBytes big = IpcTestMessage(IPC_KIND_CONFIRMATION, 568, 500);
  IpcBytes wire = IpcWireFrame(conf);
  for (const IpcBytes& m : {ack, big, GoodIndication()}) {
    IpcBytes f = IpcWireFrame(m);
    wire.insert(wire.end(), f.begin(), f.end());
  }
  Send(wire);
  ASSERT_TRUE(recorder_.WaitFor(4, 10s));
  std::vector<Event> e = recorder_.Take();
  for (const Event& ev : e)
    EXPECT_FALSE(ev.lost);
  // Byte 52 is 0, so the check adds 2 to segmentation 1, giving 3.
  IpcPut16(conf, IPC_OFF_SEGMENTATION, 3);  // as the check leaves it
  EXPECT_EQ(e[0].data, conf);
  EXPECT_EQ(e[1].data, ack);
  EXPECT_EQ(e[2].data, big);
  EXPECT_EQ(e[3].data, GoodIndication());
  Close(true);
  EXPECT_EQ(disconnect_, (IpcBytes{0, 0, 0, 0}));
  // Still 4 events: the zero answer to the disconnect produces no handler call.
  EXPECT_EQ(recorder_.Take().size(), 4u);  // the answer to the disconnect is not news
}

// Sends one byte at a time, so the reader must rebuild the length word and the body from many
// partial reads.
TEST_P(IpcLink, ByteByByteThroughTheLink) {
  Connect();
  IpcBytes big = IpcTestMessage(IPC_KIND_CONFIRMATION, 300, 232);
  IpcBytes wire = IpcWireFrame(big);
  IpcBytes tail = IpcWireFrame(GoodIndication());
  wire.insert(wire.end(), tail.begin(), tail.end());
  ASSERT_TRUE(IpcTestWriteBytewise(peer_, wire, 30s));
  ASSERT_TRUE(recorder_.WaitFor(2, 10s));
  std::vector<Event> e = recorder_.Take();
  EXPECT_EQ(e[0].data, big);
  EXPECT_EQ(e[1].data, GoodIndication());
  Close(true);
}

struct BadCase {
  const char* what;
  IpcBytes wire;
  const char* logged;    // the error line, or "" for none
  bool hang_up = false;  // the daemon ends the stream after the bytes
};

// Logged for any length-word or length-against-kind failure.
constexpr char kBadLength[] = "VELMORA ERROR: IPC: PipeRead: Invalid data length\n";

// Each case either breaks the length rules, sets a MAC length of 8, gives an unusable kind (logged
// in decimal: 3585 is 0x0E01), sends a zero-length frame nobody asked for, or hangs up before a
// frame or in the middle of one. A hang-up logs nothing.
std::vector<BadCase> BadCases() {
  auto macTooLong = GoodIndication();
  macTooLong[IPC_OFF_REMOTE_ADDR + LINK_OFF_MAC_LEN] = 8;
  auto confLocalMac = IpcTestMessage(IPC_KIND_CONF_INDICATION, 68, 0);
  confLocalMac[IPC_OFF_LOCAL_ADDR + LINK_OFF_MAC_LEN] = 8;
  IpcBytes topBit = {0x14, 0x00, 0x00, 0x80};
  IpcBytes tooLong(4);
  IpcPut32(tooLong, 0, IPC_MAX_FRAME + 1);
  return {
      {"length with the top bit set", topBit, kBadLength},
      {"length above the cap", tooLong, kBadLength},
      {"0x0400 longer than 68 + P", IpcWireFrame(IpcTestMessage(IPC_KIND_CONFIRMATION, 72, 3)),
       kBadLength},
      {"0x0400 shorter than 68 + P", IpcWireFrame(IpcTestMessage(IPC_KIND_CONFIRMATION, 72, 5)),
       kBadLength},
      {"0x0600 of 70 bytes", IpcWireFrame(IpcTestMessage(IPC_KIND_SERVER_ABORTED, 70, 2)),
       kBadLength},
      {"0x0600 with P 0", IpcWireFrame(IpcTestMessage(IPC_KIND_SERVER_ABORTED, 69, 0)), kBadLength},
      {"0x0701 remote MAC length 8", IpcWireFrame(macTooLong),
       "VELMORA ERROR: IPC: PipeRead: MAC address is to long\n"},
      {"0x0700 local MAC length 8", IpcWireFrame(confLocalMac),
       "VELMORA ERROR: IPC: PipeRead: MAC address is to long\n"},
      {"kind 0x0E01", IpcWireFrame(IpcTestMessage(IPC_KIND_SERVER_INVALID, 12)),
       "VELMORA ERROR: IPC: PipeRead: Invalid Low request 3585\n"},
      {"unknown kind", IpcWireFrame(IpcTestMessage(0x0100, 12)),
       "VELMORA ERROR: IPC: PipeRead: Invalid Low request 256\n"},
      {"length 2", IpcBytes{2, 0, 0, 0, 1, 8}, kBadLength},
      {"unasked zero-length frame", IpcBytes{0, 0, 0, 0},
       "VELMORA ERROR: IPC: the daemon closed the link\n"},
      {"the daemon goes away", IpcBytes{}, "", true},
      {"the daemon goes away inside a frame", IpcBytes{100, 0, 0, 0, 1, 4}, "", true},
  };
}

// Each case uses a fresh connection: one good frame, then the broken bytes, then another good
// frame that must never arrive. The handler must therefore see exactly the good frame and one lost
// notice.
TEST_P(IpcLink, EveryBrokenFrameEndsTheLinkWithOneNotice) {
  for (const BadCase& c : BadCases()) {
    SCOPED_TRACE(c.what);
    recorder_.events.clear();
    log_.Take();
    Connect();
    IpcBytes wire = IpcWireFrame(GoodIndication());
    wire.insert(wire.end(), c.wire.begin(), c.wire.end());
    // Whatever follows a broken frame is never read.
    IpcBytes after = IpcWireFrame(GoodIndication());
    if (!c.hang_up) wire.insert(wire.end(), after.begin(), after.end());
    Send(wire);
    if (c.hang_up) shutdown(peer_, SHUT_WR);
    // Events are cleared without the lock at the top of each pass; that is safe only because the
    // previous link is already closed by then.
    ASSERT_TRUE(recorder_.WaitFor(2, 10s));
    EXPECT_EQ(log_.Take(), c.logged);
    Close(false);
    // Marked closed so the next pass and TearDown do not close it again.
    close(peer_);
    peer_ = -1;
    std::vector<Event> e = recorder_.Take();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_FALSE(e[0].lost);
    EXPECT_EQ(e[0].data, GoodIndication());
    EXPECT_TRUE(e[1].lost);
  }
}

// The message has room for a 2-byte payload. Normalisation on write must clear the status and the
// MAC byte beyond the MAC length, and keep the TSM index and segmentation. Segmentation 3 gives
// byte 52 = 0, as the zeroed expectation requires.
TEST_P(IpcLink, WritesAreNormalisedFrames) {
  Connect();
  IpcMsg* m = IpcMsgAlloc(2);
  ASSERT_NE(m, nullptr);
  std::span<uint8_t> a = IpcMsgArea(m);
  IpcPut16(a, IPC_OFF_KIND, IPC_KIND_CONF_REQUEST);
  IpcPut16(a, IPC_OFF_STATUS, 9);
  IpcPut32(a, IPC_OFF_TSM_INDEX, 7);
  a[IPC_OFF_REMOTE_ADDR + LINK_OFF_MAC_LEN] = 1;
  a[IPC_OFF_REMOTE_ADDR + LINK_OFF_MAC + 3] = 0xEE;  // beyond the MAC length
  IpcPut16(a, IPC_OFF_SEGMENTATION, 3);
  IpcMsgSetPayloadLength(m, 2);
  IpcMsgGetPayload(m)[0] = 0x0C;
  IpcMsgGetPayload(m)[1] = 0x0D;
  ASSERT_TRUE(PipeWrite(conn_, m));
  // 74 = the 4-byte length word + 68 + a 2-byte payload; the payload lands at 72 and 73.
  IpcBytes got = IpcTestReadExactly(peer_, 74, 10s);
  ASSERT_EQ(got.size(), 74u);
  IpcBytes expected = IpcWireFrame(IpcTestMessage(IPC_KIND_CONF_REQUEST, 70, 2));
  IpcPut32(expected, 4 + IPC_OFF_TSM_INDEX, 7);
  expected[4 + IPC_OFF_REMOTE_ADDR + LINK_OFF_MAC_LEN] = 1;
  IpcPut16(expected, 4 + IPC_OFF_SEGMENTATION, 3);
  expected[72] = 0x0C;
  expected[73] = 0x0D;
  EXPECT_EQ(got, expected);

  // A frame the daemon would refuse never goes out, and is consumed.
  IpcMsg* huge = IpcMsgAlloc(IPC_MAX_PAYLOAD + 1);
  ASSERT_NE(huge, nullptr);
  IpcMsgSetKind(huge, IPC_KIND_CONF_REQUEST);
  IpcMsgSetPayloadLength(huge, IPC_MAX_PAYLOAD + 1);
  IpcWriteError why = IpcWriteError::None;
  // A refused write still consumes the message; TearDown's held-message check would catch one left
  // behind.
  EXPECT_FALSE(PipeWrite(conn_, huge, &why));
  EXPECT_EQ(why, IpcWriteError::TooLong);
  // So is one that its own message cannot hold.
  IpcMsg* small = IpcMsgAlloc(4);
  ASSERT_NE(small, nullptr);
  IpcMsgSetKind(small, IPC_KIND_CONF_REQUEST);
  IpcMsgSetPayloadLength(small, 400);
  EXPECT_FALSE(PipeWrite(conn_, small, &why));
  EXPECT_EQ(why, IpcWriteError::Unframed);
  EXPECT_FALSE(PipeWrite(conn_, nullptr));
  Close(true);
}

// A write that fails on the wire ends the link: the peer will answer
// nothing more, so no one may be left waiting on a link that looks up.
TEST_P(IpcLink, WriteFailingOnTheWireEndsTheLink) {
  // Only a local socket refuses writes once its peer stops reading.
  if (GetParam()) GTEST_SKIP() << "TCP accepts writes after the peer's read shut-down";
  Connect();
  ASSERT_EQ(shutdown(peer_, SHUT_RD), 0);
  IpcMsg* m = IpcMsgAlloc(2);
  ASSERT_NE(m, nullptr);
  IpcMsgSetKind(m, IPC_KIND_CONF_REQUEST);
  IpcMsgSetPayloadLength(m, 2);
  IpcWriteError why = IpcWriteError::None;
  EXPECT_FALSE(PipeWrite(conn_, m, &why));
  EXPECT_EQ(why, IpcWriteError::Failed);
  ASSERT_TRUE(recorder_.WaitFor(1, 10s));
  std::vector<Event> e = recorder_.Take();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_TRUE(e[0].lost);
  // The link is already down, so close needs no answering thread.
  RunWithDeadline(30s, [&] { VelmoraIpcClose(conn_); });
  conn_ = nullptr;
}

// The owner sets the caps from its limits; a read cap raised while the
// reader waits for the next frame already counts for that frame.
TEST_P(IpcLink, FrameCapsAreTheOwners) {
  Connect();
  constexpr uint32_t kPayload = IPC_MAX_PAYLOAD + 100;
  IpcConnectionSetFrameCaps(conn_, IPC_MAX_FRAME, IPC_PAYLOAD_OFFSET + kPayload);
  IpcMsg* m = IpcMsgAlloc(kPayload);
  ASSERT_NE(m, nullptr);
  IpcMsgSetKind(m, IPC_KIND_UNCONF_REQUEST);
  IpcMsgSetPayloadLength(m, kPayload);
  // Initialised to Failed so the check proves PipeWrite reset it to None.
  IpcWriteError why = IpcWriteError::Failed;
  std::thread daemon([&] { disconnect_ = IpcTestReadExactly(peer_, 4 + 68 + kPayload, 20s); });
  EXPECT_TRUE(PipeWrite(conn_, m, &why));
  EXPECT_EQ(why, IpcWriteError::None);
  daemon.join();
  EXPECT_EQ(disconnect_.size(), 4 + 68 + kPayload);

  IpcConnectionRaiseReadCap(conn_, IPC_PAYLOAD_OFFSET + kPayload);
  // This lower value must not undo the raise just made.
  IpcConnectionRaiseReadCap(conn_, IPC_MAX_FRAME);  // never lowered
  IpcBytes big = IpcTestMessage(IPC_KIND_CONFIRMATION, 68 + kPayload, kPayload);
  Send(IpcWireFrame(big));
  ASSERT_TRUE(recorder_.WaitFor(1, 10s));
  std::vector<Event> e = recorder_.Take();
  ASSERT_FALSE(e[0].lost);
  EXPECT_EQ(e[0].data, big);
  Close(true);
}

// Reads frames off the peer end until count have come or the stream ends.
std::vector<IpcBytes> ReadFrames(int fd, size_t count) {
  std::vector<IpcBytes> frames;
  while (frames.size() < count) {
    IpcBytes word = IpcTestReadExactly(fd, 4, 20s);
    if (word.size() != 4) break;
    uint32_t length = IpcGet32(word, 0);
    IpcBytes m = IpcTestReadExactly(fd, length, 20s);
    if (m.size() != length) break;
    frames.push_back(std::move(m));
  }
  return frames;
}

// Four writers each send 250 frames. Each payload holds the writer id, a sequence number and a
// pattern, so interleaved or reordered bytes break the per-writer sequence or the pattern.
TEST_P(IpcLink, ConcurrentWritersKeepFramesWholeAndInOrder) {
  Connect();
  constexpr int kThreads = 4;
  constexpr uint32_t kEach = 250;
  std::vector<IpcBytes> frames;
  std::thread daemon([&] { frames = ReadFrames(peer_, kThreads * kEach); });
  RunWithDeadline(60s, [&] {
    std::vector<std::thread> writers;
    for (int w = 0; w < kThreads; ++w)
      writers.emplace_back([&, w] {
        for (uint32_t seq = 0; seq < kEach; ++seq) {
          // Payload sizes run 5..404; for writer 0, seq 0 gives 5 and seq 1 gives 42.
          uint32_t size = 5 + (seq * 37 + static_cast<uint32_t>(w) * 11) % 400;
          IpcMsg* m = IpcMsgAlloc(size);
          ASSERT_NE(m, nullptr);
          IpcMsgSetKind(m, IPC_KIND_UNCONF_REQUEST);
          IpcMsgSetPayloadLength(m, size);
          uint8_t* p = IpcMsgGetPayload(m);
          p[0] = static_cast<uint8_t>(w);
          IpcPut32({p + 1, 4}, 0, seq);
          for (uint32_t i = 5; i < size; ++i)
            p[i] = static_cast<uint8_t>(w * 31 + seq + i);
          ASSERT_TRUE(PipeWrite(conn_, m));
        }
      });
    for (std::thread& t : writers)
      t.join();
  });
  daemon.join();
  ASSERT_EQ(frames.size(), size_t{kThreads * kEach});
  uint32_t next[kThreads] = {};
  for (const IpcBytes& f : frames) {
    // 73 = 68 + the 5 bytes of writer id and sequence number.
    ASSERT_GE(f.size(), 73u);
    ASSERT_EQ(IpcGet16(f, IPC_OFF_KIND), IPC_KIND_UNCONF_REQUEST);
    ASSERT_EQ(f.size(), 68 + IpcGet32(f, IPC_OFF_PAYLOAD_LEN));
    uint8_t w = f[68];
    ASSERT_LT(w, kThreads);
    uint32_t seq = IpcGet32(f, 69);
    ASSERT_EQ(seq, next[w]++);
    for (size_t i = 5; i < f.size() - 68; ++i)
      ASSERT_EQ(f[68 + i], static_cast<uint8_t>(w * 31 + seq + i));
  }
  Close(true);
}

// All 300 frames are queued ahead of the zero answer; close must deliver every one of them before
// it returns.
TEST_P(IpcLink, FramesAheadOfTheDisconnectAnswerAreAllDelivered) {
  Connect();
  constexpr size_t kFrames = 300;
  std::thread daemon([&] {
    IpcBytes wire = IpcWireFrame(GoodIndication());
    for (size_t i = 0; i < kFrames; ++i)
      IpcTestWriteAll(peer_, wire);
    disconnect_ = IpcTestReadExactly(peer_, 4, 20s);
    IpcTestWriteAll(peer_, IpcBytes{0, 0, 0, 0});
  });
  RunWithDeadline(30s, [&] { VelmoraIpcClose(conn_); });
  conn_ = nullptr;
  daemon.join();
  EXPECT_EQ(disconnect_, (IpcBytes{0, 0, 0, 0}));
  std::vector<Event> e = recorder_.Take();
  ASSERT_EQ(e.size(), kFrames);
  for (const Event& ev : e)
    ASSERT_FALSE(ev.lost);
}

// The peer never answers. Close must return after 200 ms, shut the stream and report no lost link,
// because the close was asked for.
TEST_P(IpcLink, UnansweredDisconnectReturnsAfterTheCloseWait) {
  Connect();
  IpcSetCloseWait(200);
  Close(false);
  EXPECT_EQ(disconnect_, (IpcBytes{0, 0, 0, 0}));
  // The stream was shut down and the reader ended without a notice.
  EXPECT_TRUE(IpcTestWaitForEnd(peer_, 10s));
  EXPECT_TRUE(recorder_.Take().empty());
}

// The lost notice arrives before close, and close must still finish with no second notice.
TEST_P(IpcLink, CloseAfterThePeerVanished) {
  Connect();
  close(peer_);
  peer_ = -1;
  ASSERT_TRUE(recorder_.WaitFor(1, 10s));
  RunWithDeadline(30s, [&] { VelmoraIpcClose(conn_); });
  conn_ = nullptr;
  std::vector<Event> e = recorder_.Take();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_TRUE(e[0].lost);
}

// Messages kept past close stay owned by their holder. The pool keeps its blocks until they are
// freed, and writing over the whole area checks that the memory is still usable.
TEST_P(IpcLink, MessagesHeldPastCloseStayValid) {
  std::vector<IpcMsg*> kept;
  g_kept = &kept;
  Connect();
  IpcBytes wire = IpcWireFrame(GoodIndication());
  IpcBytes big = IpcWireFrame(IpcTestMessage(IPC_KIND_CONFIRMATION, 400, 332));
  wire.insert(wire.end(), big.begin(), big.end());
  Send(wire);
  ASSERT_TRUE(recorder_.WaitFor(2, 10s));
  Close(true);
  g_kept = nullptr;
  ASSERT_EQ(kept.size(), 2u);
  IpcMsgPoolStats s = IpcMsgPoolGetStats();
  EXPECT_EQ(s.users, 0u);
  EXPECT_EQ(s.held_msgs, 1u);
  EXPECT_GE(s.blocks, 1u);
  for (IpcMsg* m : kept) {
    std::span<uint8_t> area = IpcMsgArea(m);
    std::fill(area.begin(), area.end(), 0x42);  // the memory is still the message's
    IpcMsgFree(m);
  }
  EXPECT_EQ(IpcMsgPoolGetStats().blocks, 0u);
}

// Only one disconnect may be sent. The second fails, and the later close logs that failure, sends
// nothing more and reports no lost link.
TEST_P(IpcLink, SecondDisconnectFails) {
  Connect();
  std::thread daemon([&] {
    disconnect_ = IpcTestReadExactly(peer_, 4, 20s);
    IpcTestWriteAll(peer_, IpcBytes{0, 0, 0, 0});
  });
  EXPECT_TRUE(IpcSendDisconnect(conn_));
  daemon.join();
  EXPECT_EQ(disconnect_, (IpcBytes{0, 0, 0, 0}));
  EXPECT_FALSE(IpcSendDisconnect(conn_));
  log_.Take();
  RunWithDeadline(30s, [&] { VelmoraIpcClose(conn_); });
  conn_ = nullptr;
  EXPECT_EQ(log_.Take(), "VELMORA ERROR: IPC: IpcDisconnect failed\n");
  EXPECT_TRUE(recorder_.Take().empty());
  // Nothing more was written after the one disconnect frame.
  EXPECT_TRUE(IpcTestReadExactly(peer_, 1, 10s).empty());
}

// A write without a connection still consumes the message: the held count does not change.
TEST_P(IpcLink, WritesWithoutALinkConsumeTheMessage) {
  Connect();
  uint32_t held = IpcMsgPoolGetStats().held_msgs;
  IpcMsg* m = IpcMsgAlloc(0);
  IpcMsgSetKind(m, IPC_KIND_NEW_PID);
  EXPECT_FALSE(PipeWrite(nullptr, m));
  EXPECT_EQ(IpcMsgPoolGetStats().held_msgs, held);
  Close(true);
}

TEST_P(IpcLink, UserValue) {
  Connect();
  // A new connection's user value starts at 0.
  EXPECT_EQ(IpcConnectionGetUser(conn_), 0u);
  IpcConnectionSetUser(conn_, 0xCAFE);
  EXPECT_EQ(IpcConnectionGetUser(conn_), 0xCAFEu);
  Close(true);
}

// Each name must fail to connect: a Windows-style pipe name, a missing directory, malformed TCP
// specs (no port, port 0, port 65536 out of range, upper-case prefix), a TCP port expected to
// refuse, and an empty name. No pool users or OSA references may be left after any of them.
TEST(IpcLinkOpen, FailuresLeaveNothingBehind) {
  ASSERT_NE(OsaInit(), nullptr);
  uint32_t refs = OsaRefCount();
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  // Points the pipe directory variable at an empty temporary directory for the duration of the
  // test.
  setenv("VELMORA_PIPE_DIR", dir.path().c_str(), 1);
  const char* names[] = {"\\\\.\\pipe\\nobody",
                         "/nonexistent/dir/sock",
                         "tcp:h:",
                         "tcp:h:0",
                         "tcp:h:65536",
                         "TCP:x",
                         "tcp:127.0.0.1:1",
                         ""};
  for (const char* name : names) {
    IpcConnection* c = nullptr;
    RunWithDeadline(20s, [&] { c = VelmoraIpcConnect(name, RecordingHandler); });
    EXPECT_EQ(c, nullptr) << name;
    EXPECT_EQ(IpcMsgPoolGetStats().users, 0u);
    EXPECT_EQ(OsaRefCount(), refs);
  }
  // A connection without a handler is refused.
  IpcConnection* noHandler = VelmoraIpcConnect("\\\\.\\pipe\\nobody", nullptr);
  EXPECT_EQ(noHandler, nullptr);
  unsetenv("VELMORA_PIPE_DIR");
  OsaTerm();
}

}  // namespace
