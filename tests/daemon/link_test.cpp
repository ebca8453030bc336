// Registration, acknowledgements, the disconnect exchange, the test hooks and
// the counters of the daemon, seen by a raw client.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <iterator>

#include "runtime/ipc/ipc_frame.h"
#include "support/daemon_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Tests on a plain DaemonTest, sharing its running daemon through server_.
class Link : public DaemonTest {};

// The bool parameter picks the transport: true connects over TCP to the daemon's port, false uses
// the fixture's Connect.
class LinkTransport : public DaemonTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LinkTransport, RegistrationReplyIsLaidOutByteForByte) {
  RawClient c;
  if (GetParam())
    ASSERT_TRUE(RawConnectTcp(&c, VmdTcpPort(server_)));
  else
    Connect(&c);
  Bytes reply = Register(&c);
  // kind 0x0800, status 0, runtime 6.2.4, APDU 1476, the site's address
  // (kind 130, local, MAC 7f:00:00:01:ba:c0), user identifier 1.
  const Bytes want = {0x00, 0x08, 0x00, 0x00, 6,    2,    4,    0,    0xC4, 0x05,
                      0x00, 0x00, 0x82, 0x00, 0x00, 0x00, 0x06, 0x7f, 0x00, 0x00,
                      0x01, 0xba, 0xc0, 0x00, 0x01, 0x00, 0x00, 0x00};
  EXPECT_EQ(reply, want);
  VmdFrame f;
  // The first inbound frame the daemon records is the registration request as it arrived; it must
  // be 52 bytes long and match RegistrationRequest() exactly, over either transport.
  ASSERT_TRUE(VmdWaitFrame(
      server_, [](const VmdFrame& x) { return x.inbound; }, kWaitMs, &f));
  EXPECT_EQ(f.kind, IPC_KIND_REGISTER);
  EXPECT_EQ(f.length, 52u);
  EXPECT_EQ(f.bytes, RegistrationRequest());
}

// Bool() yields false and true, so the test runs once per transport.
INSTANTIATE_TEST_SUITE_P(UnixAndTcp, LinkTransport, ::testing::Bool());

// Three registrations, the third made after the first link closed, so an identifier may not be
// handed out again even once its process is gone.
TEST_F(Link, EveryProcessGetsAFreshUserIdentifier) {
  RawClient a, b, c;
  ConnectRegistered(&a);
  ConnectRegistered(&b);
  RawClose(&a);
  ConnectRegistered(&c);
  std::vector<uint32_t> users;
  for (const VmdFrame& f : VmdFrames(server_))
    if (!f.inbound && f.kind == IPC_KIND_REGISTER) users.push_back(IpcGet32(f.bytes, 24));
  ASSERT_EQ(users.size(), 3u);
  EXPECT_NE(users[0], users[1]);
  EXPECT_NE(users[1], users[2]);
  EXPECT_NE(users[0], users[2]);
  for (uint32_t u : users)
    EXPECT_NE(u, 0u);
}

// One acknowledgement of the same kind, of the documented length, echoing
// the words at 4 and 8 where it reaches them; nothing more follows.
TEST_F(Link, EveryClientMessageGetsOneAcknowledgementOfItsKind) {
  RawClient c;
  ConnectRegistered(&c);
  // The library's vendor identifier (555), an ioctl code the daemon does not know.
  const Bytes body = {0x0A, 0x02, 0x2B, 0x1C, 0xFF, 0xFF, 0xFF, 0xFF, 0x2E, 0x91, 0x63, 0x2F};
  struct Case {
    uint16_t kind;
    size_t fixed;  // 0: 68 + payload
    size_t reply_len;
    uint16_t status;
  } cases[] = {
      {IPC_KIND_SET_PARAMS, 32, 4, IPC_DAEMON_OK},
      {IPC_KIND_ADD_PID, 8, 4, IPC_DAEMON_OK},
      {IPC_KIND_REMOVE_PID, 8, 4, IPC_DAEMON_OK},
      {IPC_KIND_NEW_PID, 4, 8, IPC_DAEMON_OK},
      {IPC_KIND_SET_VALUE_ALL, 6, 4, IPC_DAEMON_OK},
      {IPC_KIND_GET_VALUE_ALL, 4, 6, IPC_DAEMON_OK},
      {IPC_KIND_SET_VALUE, 18, 4, IPC_DAEMON_OK},
      {IPC_KIND_GET_VALUE, 16, 6, IPC_DAEMON_OK},
      {IPC_KIND_IOCTL, 0, 68 + 12, IPC_DAEMON_OK},
      {IPC_KIND_CANCEL, 0, 12, IPC_DAEMON_BAD_PARAMETER},  // nothing to cancel
      {IPC_KIND_UNCONF_REQUEST, 0, 12, IPC_DAEMON_OK},
      {IPC_KIND_SERVER_DROP, 12, 12, IPC_DAEMON_BAD_PARAMETER},
      {IPC_KIND_SERVER_ACK, 0, 12, IPC_DAEMON_BAD_PARAMETER},  // no such server
                                                               // transaction
      {IPC_KIND_SERVER_ERROR, 0, 12, IPC_DAEMON_BAD_PARAMETER},
      {IPC_KIND_SERVER_REJECT, 0, 12, IPC_DAEMON_BAD_PARAMETER},
      {IPC_KIND_SERVER_ABORT, 0, 12, IPC_DAEMON_BAD_PARAMETER},
  };
  // The cases share one link. RawQuietFor after each one proves that no second frame follows, so a
  // late extra reply cannot be taken for the next case's acknowledgement.
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "kind 0x" << std::hex << k.kind);
    Bytes m = Message(
        k.kind, k.fixed,
        k.kind == IPC_KIND_IOCTL ? std::span<const uint8_t>(body) : std::span<const uint8_t>());
    // Only the 12-byte replies reach offsets 4 and 8, so only those cases carry the two marker
    // words to be echoed.
    if (k.reply_len == 12) {
      IpcPut32(m, 4, 0x11223344);
      IpcPut32(m, 8, 0x55667788);
    }
    // ADD_PID registers 77. REMOVE_PID is then given 99, which was never added, so the status
    // check below expects BAD_PARAMETER even though its table entry says OK.
    if (k.kind == IPC_KIND_ADD_PID || k.kind == IPC_KIND_REMOVE_PID) IpcPut32(m, 4, 77);
    if (k.kind == IPC_KIND_REMOVE_PID) IpcPut32(m, 4, 99);  // not added: refused below
    // Byte 4 takes 130, the same value the registration reply gives as the site's address kind.
    if (k.kind == IPC_KIND_SET_VALUE || k.kind == IPC_KIND_GET_VALUE) m[4] = 130;
    ASSERT_TRUE(RawSendFrame(&c, m));
    Bytes r;
    // A return of 1 means one whole frame was read.
    ASSERT_EQ(RawReadFrame(&c, &r), 1);
    ASSERT_EQ(r.size(), k.reply_len);
    EXPECT_EQ(IpcGet16(r, 0), k.kind);
    EXPECT_EQ(IpcGet16(r, 2), k.kind == IPC_KIND_REMOVE_PID ? IPC_DAEMON_BAD_PARAMETER : k.status);
    if (k.reply_len == 12) {
      EXPECT_EQ(IpcGet32(r, 4), 0x11223344u);
      EXPECT_EQ(IpcGet32(r, 8), 0x55667788u);
    }
    EXPECT_TRUE(RawQuietFor(&c, 20));
  }
}

// A NEW_PID sent before registering is refused with IPC_DAEMON_BUSY and still gets an 8-byte
// reply.
TEST_F(Link, RequestsBeforeRegistrationAreRefusedWithStatusOne) {
  RawClient c;
  Connect(&c);
  Bytes r = Ask(&c, Message(IPC_KIND_NEW_PID, 4));
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(IpcGet16(r, 0), IPC_KIND_NEW_PID);
  EXPECT_EQ(IpcGet16(r, 2), IPC_DAEMON_BUSY);
  // and a second registration of one process is refused
  ASSERT_EQ(IpcGet16(Register(&c), 2), 0);
  EXPECT_EQ(IpcGet16(Register(&c), 2), 8);
}

TEST_F(Link, DisconnectIsAnsweredWithAZeroLengthFrameThenTheLinkCloses) {
  RawClient c;
  ConnectRegistered(&c);
  // Four zero bytes are a zero length word, which is the disconnect request.
  ASSERT_TRUE(RawSend(&c, Bytes{0, 0, 0, 0}));
  // r starts non-empty, so finding it empty proves that a zero-length frame was read into it.
  Bytes r = {1};
  ASSERT_EQ(RawReadFrame(&c, &r), 1);
  EXPECT_TRUE(r.empty());
  EXPECT_TRUE(RawWaitClosed(&c));
  // Waiting for connection 1 to end before reading the stats ensures the counters include the
  // close. An orderly disconnect counts as closed, not lost, and leaves no app entry.
  ASSERT_TRUE(VmdWaitEnded(server_, 1, kWaitMs));
  VmdStats st = VmdGetStats(server_);
  EXPECT_EQ(st.accepted, 1u);
  EXPECT_EQ(st.closed, 1u);
  EXPECT_EQ(st.lost, 0u);
  EXPECT_TRUE(st.apps.empty());
}

// Each case starts from a default VmdBehaviour and a new client, so one case's override does not
// carry into the next.
TEST_F(Link, RegistrationReplyOverrides) {
  struct Case {
    const char* what;
    void (*set)(VmdBehaviour*);
    size_t length;
    uint16_t status;
    uint8_t minor;
    uint8_t mac_len;
  } cases[] = {
      {"status", [](VmdBehaviour* b) { VmdRule(b, IPC_KIND_REGISTER).status = 6; }, 28, 6, 2, 6},
      {"version 6.1",
       [](VmdBehaviour* b) {
         // The override flag is needed for reg_version to be used; index 1 is the minor number,
         // read back from byte 5 of the reply.
         b->reg_version_override = true;
         b->reg_version[1] = 1;
       },
       28, 0, 1, 6},
      {"27 bytes", [](VmdBehaviour* b) { b->reg_length = 27; }, 27, 0, 2, 6},
      {"MAC length 0", [](VmdBehaviour* b) { b->reg_mac_len = 0; }, 28, 0, 2, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    VmdBehaviour b{};
    k.set(&b);
    VmdSetBehaviour(server_, b);
    RawClient c;
    Connect(&c);
    Bytes r = Register(&c);
    ASSERT_EQ(r.size(), k.length);
    EXPECT_EQ(IpcGet16(r, 2), k.status);
    // In the reply layout, byte 5 is the minor version and byte 16 the MAC length.
    EXPECT_EQ(r[5], k.minor);
    EXPECT_EQ(r[16], k.mac_len);
    if (k.mac_len == 0) {
      EXPECT_EQ(r[17], 0) << "MAC bytes past the length are cleared";
    }
  }
}

// The daemon's current behaviour is read and then changed, so settings already in place are kept.
TEST_F(Link, AcknowledgementStatusDelayAndWithholding) {
  RawClient c;
  ConnectRegistered(&c);
  VmdBehaviour b = VmdGetBehaviour(server_);
  // 264 does not fit in one byte, so the check below shows that both status bytes come through.
  VmdRule(&b, IPC_KIND_SET_VALUE_ALL).status = 264;
  VmdRule(&b, IPC_KIND_GET_VALUE_ALL).delay_ms = 150;
  VmdRule(&b, IPC_KIND_NEW_PID).withhold = true;
  VmdSetBehaviour(server_, b);

  Bytes r;
  ASSERT_TRUE(RawSendFrame(&c, Message(IPC_KIND_SET_VALUE_ALL, 6)));
  ASSERT_EQ(RawReadFrame(&c, &r), 1);
  EXPECT_EQ(IpcGet16(r, 2), 264);

  // The delayed reply lets a later one overtake it.
  ASSERT_TRUE(
      RawSendFrames(&c, {Message(IPC_KIND_GET_VALUE_ALL, 4), Message(IPC_KIND_SET_PARAMS, 32)}));
  // SET_PARAMS was sent second but is answered first, because the GET_VALUE_ALL reply is held for
  // 150 ms.
  ASSERT_EQ(RawReadFrame(&c, &r), 1);
  EXPECT_EQ(IpcGet16(r, 0), IPC_KIND_SET_PARAMS);
  ASSERT_EQ(RawReadFrame(&c, &r), 1);
  EXPECT_EQ(IpcGet16(r, 0), IPC_KIND_GET_VALUE_ALL);

  ASSERT_TRUE(RawSendFrame(&c, Message(IPC_KIND_NEW_PID, 4)));
  // A withheld reply is not sent at all until it is released. Once released, it still carries
  // status OK.
  EXPECT_TRUE(RawQuietFor(&c, 100));
  ASSERT_TRUE(VmdReleaseWithheld(server_, 0));
  ASSERT_EQ(RawReadFrame(&c, &r), 1);
  EXPECT_EQ(IpcGet16(r, 0), IPC_KIND_NEW_PID);
  EXPECT_EQ(IpcGet16(r, 2), IPC_DAEMON_OK);
}

// A 28-byte reply plus its 4-byte length word makes 32 bytes. Here they go out in 32 writes but
// are counted as a single buffer.
TEST_F(Link, ByteAtATimeDeliveryStillGivesWholeFrames) {
  VmdBehaviour b{};
  b.byte_at_a_time = true;
  VmdSetBehaviour(server_, b);
  RawClient c;
  Connect(&c);
  Bytes r = Register(&c);
  ASSERT_EQ(r.size(), 28u);
  VmdStats st;
  EXPECT_TRUE(WaitUntil([&] {
    st = VmdGetStats(server_);
    return st.apps.size() == 1 && st.apps[0].buffers_written == 1;
  }));
  ASSERT_EQ(st.apps.size(), 1u);
  EXPECT_EQ(st.apps[0].bytes_written, 32u);
  EXPECT_EQ(st.apps[0].calls_written, 32u);
  EXPECT_EQ(st.apps[0].buffers_written, 1u);
}

// With ignore_disconnect set, the zero-length frame gets no answer and the link keeps serving
// requests.
TEST_F(Link, IgnoredDisconnectLeavesTheLinkOpen) {
  VmdBehaviour b{};
  b.ignore_disconnect = true;
  VmdSetBehaviour(server_, b);
  RawClient c;
  ConnectRegistered(&c);
  ASSERT_TRUE(RawSend(&c, Bytes{0, 0, 0, 0}));
  EXPECT_TRUE(RawQuietFor(&c, 100));
  EXPECT_TRUE(Answers(&c));
}

TEST_F(Link, DroppedConnectionIsCountedLost) {
  RawClient c;
  ConnectRegistered(&c);
  ASSERT_TRUE(VmdDrop(server_, 0));
  EXPECT_TRUE(RawWaitClosed(&c));
  ASSERT_TRUE(VmdWaitEnded(server_, 1, kWaitMs));
  VmdStats st = VmdGetStats(server_);
  EXPECT_EQ(st.lost, 1u);
  EXPECT_EQ(st.closed, 0u);
  // Connection 1 has already ended, so dropping it again fails.
  EXPECT_FALSE(VmdDrop(server_, 1));
}

// However a link ends, its threads are joined as it ends, not when the
// next client connects: with no client after them, none is left.
TEST_F(Link, EndedLinksLeaveNoThreadsBehind) {
  // The deadline bounds the whole test.
  TestDeadline deadline(std::chrono::seconds(60));
  const Bytes disconnect = {0, 0, 0, 0};
  const Bytes unknownKind = Message(0x1234, 4);
  struct Way {
    const char* what;
    std::function<void(RawClient*, uint32_t)> end;
  } ways[] = {
      {"disconnect", [&](RawClient* c, uint32_t) { ASSERT_TRUE(RawSend(c, disconnect)); }},
      {"client gone", [](RawClient* c, uint32_t) { RawClose(c); }},
      {"bad input", [&](RawClient* c, uint32_t) { ASSERT_TRUE(RawSendFrame(c, unknownKind)); }},
      {"dropped", [this](RawClient*, uint32_t id) { ASSERT_TRUE(VmdDrop(server_, id)); }},
  };
  constexpr uint32_t kLinksPerWay = 8;
  // 8 links for each of the 4 ways gives 32 links.
  constexpr uint32_t kLinks = kLinksPerWay * std::size(ways);
  RawClient clients[kLinks];
  for (RawClient& c : clients)
    ConnectRegistered(&c);
  // A live link has its reader and its writer.
  EXPECT_TRUE(WaitUntil([&] { return VmdGetStats(server_).link_threads == 2 * kLinks; }))
      << VmdGetStats(server_).link_threads;
  // Client i is connection i + 1, since clients connected one at a time in order. Dividing i by
  // kLinksPerWay picks the way its link ends.
  for (uint32_t i = 0; i < kLinks; ++i) {
    SCOPED_TRACE(ways[i / kLinksPerWay].what);
    ways[i / kLinksPerWay].end(&clients[i], i + 1);
  }
  // Every link must end before the thread count is checked.
  for (uint32_t id = 1; id <= kLinks; ++id)
    ASSERT_TRUE(VmdWaitEnded(server_, id, kWaitMs)) << id;
  // The count must fall to zero with no new client connecting, which shows that threads are joined
  // when each link ends.
  EXPECT_TRUE(WaitUntil([&] { return VmdGetStats(server_).link_threads == 0; }))
      << VmdGetStats(server_).link_threads;
  EXPECT_EQ(VmdGetStats(server_).accepted, kLinks);
}

TEST_F(Link, TestsCanSendAnyFrameOrRawBytes) {
  RawClient c;
  ConnectRegistered(&c);
  // The frame below is sent in two raw pieces. The length word 5 carries two payload bytes, and
  // the next three bytes complete it, so the client reads one 5-byte frame.
  ASSERT_TRUE(VmdSendFrame(server_, 0, {}));  // an unasked zero-length frame
  const Bytes raw = {5, 0, 0, 0, 0xAA, 0xBB};
  ASSERT_TRUE(VmdSendRaw(server_, 0, raw));
  ASSERT_TRUE(VmdSendRaw(server_, 0, Bytes{0xCC, 0xDD, 0xEE}));
  Bytes r = {1};
  ASSERT_EQ(RawReadFrame(&c, &r), 1);
  EXPECT_TRUE(r.empty());
  ASSERT_EQ(RawReadFrame(&c, &r), 1);
  EXPECT_EQ(r, (Bytes{0xAA, 0xBB, 0xCC, 0xDD, 0xEE}));
  EXPECT_FALSE(VmdSendFrame(server_, 9, {}));  // no such connection
}

// 56 is the 52-byte registration request plus its length word. 32 is the 28-byte reply plus its
// length word, as in the byte-at-a-time test.
TEST_F(Link, CountersFollowTheTraffic) {
  RawClient c;
  ConnectRegistered(&c);
  ASSERT_TRUE(Answers(&c));
  VmdStats st;
  EXPECT_TRUE(WaitUntil([&] {
    st = VmdGetStats(server_);
    return st.apps.size() == 1 && st.apps[0].buffers_written == 2;
  }));
  ASSERT_EQ(st.apps.size(), 1u);
  const VmdAppStats& a = st.apps[0];
  EXPECT_EQ(a.conn, 1u);
  EXPECT_EQ(a.user, 1u);
  EXPECT_EQ(a.bytes_read, 56u + 8u);
  EXPECT_EQ(a.buffers_read, 2u);
  // A frame may take more than one read call, so only a lower bound is checked.
  EXPECT_GE(a.calls_read, 2u);
  EXPECT_EQ(a.bytes_written, 32u + 10u);
  EXPECT_EQ(a.buffers_written, 2u);
  EXPECT_EQ(a.calls_written, 2u);
  EXPECT_EQ(st.accepted, 1u);
  EXPECT_LE(st.start_time, time(nullptr));
  EXPECT_GT(st.start_time, 0);
}

TEST_F(Link, SocketLivesAsLongAsTheDaemon) {
  struct stat st;
  // The socket exists while the daemon runs. After VmdStop, its path under dir_ is gone.
  EXPECT_EQ(lstat(VmdSocketPath(server_).c_str(), &st), 0);
  VmdStop(server_);
  // server_ is cleared after VmdStop, so nothing later uses the stopped daemon.
  server_ = nullptr;
  EXPECT_NE(lstat((dir_ + "/velmora").c_str(), &st), 0);
}

// Stopping the daemon must close both registered links.
TEST_F(Link, StopClosesEveryClientLink) {
  RawClient a, b;
  ConnectRegistered(&a);
  ConnectRegistered(&b);
  VmdStop(server_);
  server_ = nullptr;
  EXPECT_TRUE(RawWaitClosed(&a));
  EXPECT_TRUE(RawWaitClosed(&b));
}

}  // namespace
