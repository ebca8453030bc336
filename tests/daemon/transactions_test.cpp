// Confirmed requests from the client and their confirmations, cancels, and
// the requests the daemon sends to the client (server transactions).
#include <thread>

#include "runtime/ipc/ipc_frame.h"
#include "support/daemon_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The all-ones id shows that the whole 32-bit identifier comes back unchanged.
constexpr uint32_t kIndex = 3, kId = 0xFFFFFFFFu;

// The defaults name the transaction that ExpectAck's defaults expect to be acknowledged.
Bytes Cancel(uint32_t index = kIndex, uint32_t id = kId) {
  Bytes m = Message(IPC_KIND_CANCEL, 0);
  IpcPut32(m, IPC_OFF_TSM_INDEX, index);
  IpcPut32(m, IPC_OFF_TSM_ID, id);
  return m;
}

// One-byte MAC with no network number.
const LinkAddress kDevice = Mac({0x0a});
const Bytes kReadRequest = {0x0C, 0x02, 0x00, 0x03, 0xE9, 0x19, 0x4D};  // RP device 1001, name
// Compared byte for byte after the 68-byte confirmation header.
const Bytes kComplexAck = {0x0C, 0x02, 0x00, 0x03, 0xE9, 0x19, 0x4D, 0x3E,
                           0x75, 0x04, 0x00, 0x41, 0x42, 0x43, 0x3F};

class Transactions : public DaemonTest {
 protected:
  void SetUp() override {
    DaemonTest::SetUp();
    // Each test starts with a client that is already registered.
    ConnectRegistered(&c_);
  }
  // The acknowledgement of the request just sent.
  void ExpectAck(uint16_t kind, uint16_t status, uint32_t index = kIndex, uint32_t id = kId) {
    // Acknowledgements are 12 bytes: kind at 0, status at 2, TSM index at 4 and id at 8.
    Bytes r;
    ASSERT_EQ(RawReadFrame(&c_, &r), 1);
    ASSERT_EQ(r.size(), 12u);
    EXPECT_EQ(IpcGet16(r, 0), kind);
    EXPECT_EQ(IpcGet16(r, 2), status);
    EXPECT_EQ(IpcGet32(r, 4), index);
    EXPECT_EQ(IpcGet32(r, 8), id);
  }
  void ExpectConfirmation(uint16_t outcome, const Bytes& answer, uint32_t index = kIndex,
                          uint32_t id = kId, uint8_t priority = 2) {
    // A confirmation has a 68-byte header followed by the answer. The outcome is at 12, the
    // priority in the low two bits of byte 14 and the answer length at 64.
    Bytes r;
    ASSERT_EQ(RawReadFrame(&c_, &r), 1);
    ASSERT_EQ(r.size(), 68 + answer.size());
    EXPECT_EQ(IpcGet16(r, 0), IPC_KIND_CONFIRMATION);
    EXPECT_EQ(IpcGet16(r, 2), IPC_DAEMON_OK);
    EXPECT_EQ(IpcGet32(r, 4), index);
    EXPECT_EQ(IpcGet32(r, 8), id);
    EXPECT_EQ(IpcGet16(r, 12), outcome);
    EXPECT_EQ(r[14] & 3, priority);
    EXPECT_EQ(IpcGet32(r, 64), answer.size());
    EXPECT_EQ(Bytes(r.begin() + 68, r.end()), answer);
  }
  RawClient c_;
};

TEST_F(Transactions, ScriptedOutcomesComeBackWithTheirData) {
  struct Case {
    const char* what;
    uint16_t outcome;
    Bytes answer;
  } cases[] = {
      {"ComplexACK", IPC_OUTCOME_OK, kComplexAck},
      {"SimpleACK", IPC_OUTCOME_OK, {}},
      {"Error unknown-object", IPC_OUTCOME_ERROR, {0x91, 0x01, 0x91, 0x1F}},
      {"Reject unrecognized-service", IPC_OUTCOME_REJECT, {0x09}},
      {"Abort segmentation-not-supported", IPC_OUTCOME_ABORT, {0x04}},
  };
  uint32_t id = 1;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The script is cleared so that only this case's rule can answer.
    VmdScriptClear(server_);
    VmdScriptRule rule;
    rule.service = 12;
    rule.outcome = k.outcome;
    rule.answer = k.answer;
    VmdScriptAdd(server_, rule);
    // The index stays the same while the id goes up, so each confirmation can be tied to its own
    // request.
    ASSERT_TRUE(RawSendFrame(&c_, Confirmed(12, kDevice, kReadRequest, kIndex, id)));
    ExpectAck(IPC_KIND_CONF_REQUEST, 0, kIndex, id);
    ExpectConfirmation(k.outcome, k.answer, kIndex, id);
    // 20 ms of silence shows that no second frame followed.
    EXPECT_TRUE(RawQuietFor(&c_, 20)) << "exactly one confirmation";
    ++id;
  }
}

TEST_F(Transactions, ScriptsMatchServiceDestinationAndRequestInOrder) {
  VmdScriptRule by_request;
  by_request.match_request = true;
  by_request.request = kReadRequest;
  by_request.answer = {1};
  // With one use, the request rule answers the first matching request only.
  by_request.uses = 1;
  VmdScriptAdd(server_, by_request);
  VmdScriptRule by_dest;
  by_dest.match_destination = true;
  by_dest.destination = Mac({0x14, 0xEE}, 5);
  by_dest.destination.mac_len = 1;  // bytes past the length do not count
  by_dest.answer = {2};
  VmdScriptAdd(server_, by_dest);
  VmdScriptRule by_service;
  by_service.service = 14;
  by_service.answer = {3};
  VmdScriptAdd(server_, by_service);

  struct Case {
    uint8_t service;
    LinkAddress to;
    Bytes request;
    uint16_t outcome;
    Bytes answer;
  } cases[] = {
      {12, kDevice, kReadRequest, 0, {1}},         // the request rule, once
      {12, kDevice, kReadRequest, 11, {}},         // spent: nothing answers
      {12, Mac({0x14}, 5), kReadRequest, 0, {2}},  // the destination rule
      {12, Mac({0x14}, 6), kReadRequest, 11, {}},  // another network
      {14, Mac({0x14}, 5), {}, 0, {2}},            // first rule that holds wins
      {14, kDevice, {}, 0, {3}},
  };
  // Take the fourth case: the MAC matches but network 6 is not 5, service 12 is not 14 and the
  // request rule is spent, so no rule applies. In the fifth case the empty request cannot match
  // the request rule, and the destination rule wins over the service rule because it was added
  // first.
  uint32_t id = 10;
  for (const Case& k : cases) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(RawSendFrame(&c_, Confirmed(k.service, k.to, k.request, kIndex, id)));
    ExpectAck(IPC_KIND_CONF_REQUEST, 0, kIndex, id);
    ExpectConfirmation(k.outcome, k.answer, kIndex, id);
    ++id;
  }
}

TEST_F(Transactions, HandlerAnswersWhatNoScriptMatched) {
  VmdSetConfirmedHandler(server_, [](const VmdConfirmed& rq, VmdAnswer* a) {
    // Returning false leaves the request unanswered. That is why service 12 below ends in
    // IPC_OUTCOME_NO_ANSWER.
    if (rq.params.service != 15) return false;
    a->outcome = IPC_OUTCOME_OK;
    // The answer echoes the request bytes, so {9, 8, 7} comes back.
    a->answer.assign(rq.request.begin(), rq.request.end());
    return true;
  });
  ASSERT_TRUE(RawSendFrame(&c_, Confirmed(15, kDevice, {9, 8, 7})));
  ExpectAck(IPC_KIND_CONF_REQUEST, 0);
  ExpectConfirmation(0, {9, 8, 7});
  ASSERT_TRUE(RawSendFrame(&c_, Confirmed(12, kDevice, {9, 8, 7}, 4, 1)));
  ExpectAck(IPC_KIND_CONF_REQUEST, 0, 4, 1);
  ExpectConfirmation(IPC_OUTCOME_NO_ANSWER, {}, 4, 1);
}

TEST_F(Transactions, RequestsThatAreNotAcknowledgedWithZeroAreNotConfirmed) {
  ASSERT_TRUE(RawSendFrame(&c_, Confirmed(12, Mac({}), kReadRequest)));  // MAC length 0
  ExpectAck(IPC_KIND_CONF_REQUEST, 769);
  // A nonzero acknowledgement status means no confirmation follows, whether the daemon chose it or
  // a behaviour rule forced it.
  EXPECT_TRUE(RawQuietFor(&c_, 50));
  VmdBehaviour b{};
  // A behaviour rule forces status 6 for the next confirmed request even though the request itself
  // is valid.
  VmdRule(&b, IPC_KIND_CONF_REQUEST).status = 6;
  VmdSetBehaviour(server_, b);
  ASSERT_TRUE(RawSendFrame(&c_, Confirmed(12, kDevice, kReadRequest)));
  ExpectAck(IPC_KIND_CONF_REQUEST, 6);
  EXPECT_TRUE(RawQuietFor(&c_, 50));
}

TEST_F(Transactions, CancelBeforeTheConfirmationTakesItBack) {
  VmdScriptRule slow;
  slow.delay_ms = 300;
  slow.answer = {1};
  VmdScriptAdd(server_, slow);
  // The request and the cancel go in one write, so the cancel lands well inside the 300 ms delay.
  ASSERT_TRUE(RawSendFrames(&c_, {Confirmed(12, kDevice, kReadRequest), Cancel()}));
  ExpectAck(IPC_KIND_CONF_REQUEST, 0);
  ExpectAck(IPC_KIND_CANCEL, 0);
  // 450 ms is longer than the 300 ms delay, so a confirmation would have shown up.
  EXPECT_TRUE(RawQuietFor(&c_, 450)) << "no confirmation after an accepted cancel";
  ASSERT_TRUE(RawSendFrame(&c_, Cancel()));
  // The transaction is already gone, so a second cancel is refused with status 4.
  ExpectAck(IPC_KIND_CANCEL, 4);
}

TEST_F(Transactions, CancelOfAnUnansweredRequest) {
  VmdScriptRule never;
  // With no answer the transaction stays open until a cancel or a new request ends it.
  never.no_answer = true;
  VmdScriptAdd(server_, never);
  ASSERT_TRUE(RawSendFrame(&c_, Confirmed(12, kDevice, kReadRequest)));
  ExpectAck(IPC_KIND_CONF_REQUEST, 0);
  EXPECT_TRUE(RawQuietFor(&c_, 50));
  // A cancel with a different id gets status 4 and leaves the open transaction alone. That is why
  // the matching cancel next still gets 0.
  ASSERT_TRUE(RawSendFrame(&c_, Cancel(kIndex, kId - 1)));  // another transaction
  ExpectAck(IPC_KIND_CANCEL, 4, kIndex, kId - 1);
  ASSERT_TRUE(RawSendFrame(&c_, Cancel()));
  ExpectAck(IPC_KIND_CANCEL, 0);
  // A TSM index carries one transaction: a new request on it ends the old one.
  for (uint32_t id : {1u, 2u}) {
    ASSERT_TRUE(RawSendFrame(&c_, Confirmed(12, kDevice, kReadRequest, kIndex, id)));
    ExpectAck(IPC_KIND_CONF_REQUEST, 0, kIndex, id);
  }
  // Id 1 was replaced by id 2 on the same index, so only id 2 can still be cancelled.
  ASSERT_TRUE(RawSendFrame(&c_, Cancel(kIndex, 1)));
  ExpectAck(IPC_KIND_CANCEL, 4, kIndex, 1);
  ASSERT_TRUE(RawSendFrame(&c_, Cancel(kIndex, 2)));
  ExpectAck(IPC_KIND_CANCEL, 0, kIndex, 2);
}

TEST_F(Transactions, CancelAfterTheConfirmationIsRefused) {
  ASSERT_TRUE(RawSendFrame(&c_, Confirmed(12, kDevice, kReadRequest)));
  ExpectAck(IPC_KIND_CONF_REQUEST, 0);
  // With no script and an APDU timeout of 0, the confirmation comes at once with
  // IPC_OUTCOME_NO_ANSWER.
  ExpectConfirmation(IPC_OUTCOME_NO_ANSWER, {});
  ASSERT_TRUE(RawSendFrame(&c_, Cancel()));
  // The confirmation has ended the transaction, so the cancel is refused with status 4.
  ExpectAck(IPC_KIND_CANCEL, 4);
}

TEST_F(Transactions, AConfirmationKnownAtOnceLeavesInOneWriteWithItsAcknowledgement) {
  // The client's reader then wakes once for the two frames.
  struct Case {
    const char* what;
    int delay_ms;
    bool no_answer;
    uint64_t frames, writes;
  } cases[] = {
      {"answered at once", 0, false, 2, 1},
      {"answered later", 30, false, 2, 2},
      {"never answered", 0, true, 1, 1},
  };
  // The registration reply is counted once its write has returned.
  ASSERT_TRUE(WaitUntil([&] { return VmdGetStats(server_).apps.at(0).buffers_written == 1; }));
  uint32_t id = 1;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    VmdScriptClear(server_);
    VmdScriptRule rule;
    rule.answer = {1};
    rule.delay_ms = k.delay_ms;
    rule.no_answer = k.no_answer;
    VmdScriptAdd(server_, rule);
    // buffers_written counts frames and calls_written counts write calls. The case table gives the
    // expected increase of each.
    const VmdAppStats before = VmdGetStats(server_).apps.at(0);
    ASSERT_TRUE(RawSendFrame(&c_, Confirmed(12, kDevice, kReadRequest, kIndex, id)));
    ExpectAck(IPC_KIND_CONF_REQUEST, 0, kIndex, id);
    if (!k.no_answer) ExpectConfirmation(0, {1}, kIndex, id);
    VmdAppStats after{};
    // The counters change only after the writes return, so the test waits for the frame count
    // before it checks the call count.
    EXPECT_TRUE(WaitUntil([&] {
      after = VmdGetStats(server_).apps.at(0);
      return after.buffers_written == before.buffers_written + k.frames;
    }));
    EXPECT_EQ(after.calls_written, before.calls_written + k.writes);
    ++id;
  }
}

TEST_F(Transactions, TheRepliesToTheFramesOfOneReadLeaveTogether) {
  // The client's reader then wakes once for all of them. A frame whose end
  // has not arrived holds none of them back, and the order stays the
  // requests' order, with a later confirmation after the rest.
  const Bytes kSilent = {0x0C, 0x02, 0x00, 0x03, 0xEA, 0x19, 0x4D};  // RP device 1002
  const Bytes kSlow = {0x0C, 0x02, 0x00, 0x03, 0xEB, 0x19, 0x4D};    // RP device 1003
  VmdScriptRule silent, slow, rest;
  // Only silent and slow match on request bytes. rest has no condition and catches everything else
  // because it comes last.
  silent.match_request = slow.match_request = true;
  silent.request = kSilent;
  silent.no_answer = true;
  slow.request = kSlow;
  slow.delay_ms = 30;
  slow.answer = {2};
  rest.answer = {1};
  for (const VmdScriptRule& r : {silent, slow, rest})
    VmdScriptAdd(server_, r);
  struct Case {
    const char* what;
    std::vector<const Bytes*> requests;  // in one write, indexes 1, 2, ...
    bool last_cut;                       // the last frame's end comes in a second write
    // For example, 1u << 31 | 2 stands for the confirmation of the request on index 2. A plain 2
    // stands for that request's acknowledgement.
    std::vector<uint32_t> replies;       // index; top bit set: its confirmation
    int64_t writes;                      // -1: not counted
  } cases[] = {
      {"three answered at once",
       {&kReadRequest, &kReadRequest, &kReadRequest},
       false,
       {1, 1u << 31 | 1, 2, 1u << 31 | 2, 3, 1u << 31 | 3},
       1},
      {"one never answered among them",
       {&kReadRequest, &kSilent, &kReadRequest},
       false,
       {1, 1u << 31 | 1, 2, 3, 1u << 31 | 3},
       1},
      {"the last one's end later",
       {&kReadRequest, &kReadRequest, &kReadRequest},
       true,
       {1, 1u << 31 | 1, 2, 1u << 31 | 2, 3, 1u << 31 | 3},
       2},
      {"one answered later",
       {&kReadRequest, &kSlow, &kReadRequest},
       false,
       {1, 1u << 31 | 1, 2, 3, 1u << 31 | 3, 1u << 31 | 2},
       -1},
  };
  ASSERT_TRUE(WaitUntil([&] { return VmdGetStats(server_).apps.at(0).buffers_written == 1; }));
  uint32_t id = 100;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const VmdAppStats before = VmdGetStats(server_).apps.at(0);
    Bytes bytes;
    // The frames are built by hand, in the same layout as RawSendFrames, so the buffer can be
    // split below.
    for (uint32_t i = 0; i < k.requests.size(); ++i) {
      const Bytes m = Confirmed(12, kDevice, *k.requests[i], i + 1, id + i);
      const size_t at = bytes.size();
      bytes.resize(at + 4 + m.size());
      IpcPut32(bytes, at, uint32_t(m.size()));
      std::copy(m.begin(), m.end(), bytes.begin() + ptrdiff_t(at) + 4);
    }
    // Holding back the last 5 bytes splits only the final frame, because each frame is longer than
    // 5 bytes.
    size_t cut = k.last_cut ? bytes.size() - 5 : bytes.size();
    ASSERT_TRUE(RawSend(&c_, std::span<const uint8_t>(bytes).first(cut)));
    const uint32_t last = uint32_t(k.requests.size());
    for (uint32_t r : k.replies) {
      const uint32_t index = r & ~(1u << 31);
      // The rest is sent only when a reply for the last index is due. Every earlier reply must
      // therefore arrive while the final frame is still incomplete.
      if (index == last && cut < bytes.size()) {
        ASSERT_TRUE(RawSend(&c_, std::span<const uint8_t>(bytes).subspan(cut)));
        cut = bytes.size();
      }
      const Bytes& request = *k.requests[index - 1];
      if (r & 1u << 31)
        ExpectConfirmation(0, {&request == &kSlow ? uint8_t(2) : uint8_t(1)}, index,
                           id + index - 1);
      else
        ExpectAck(IPC_KIND_CONF_REQUEST, 0, index, id + index - 1);
    }
    VmdAppStats after{};
    EXPECT_TRUE(WaitUntil([&] {
      after = VmdGetStats(server_).apps.at(0);
      return after.buffers_written == before.buffers_written + k.replies.size();
    }));
    // The delayed confirmation's write is not counted, so that case skips the check.
    if (k.writes >= 0) {
      EXPECT_EQ(after.calls_written, before.calls_written + uint64_t(k.writes));
    }
    // Stepping by 10 keeps the ids of different cases apart.
    id += 10;
  }
}

TEST_F(Transactions, AWithheldAcknowledgementHoldsItsConfirmationBack) {
  VmdBehaviour b{};
  // The acknowledgement of the next confirmed request is held back until it is released.
  VmdRule(&b, IPC_KIND_CONF_REQUEST).withhold = true;
  VmdSetBehaviour(server_, b);
  ASSERT_TRUE(RawSendFrame(&c_, Confirmed(12, kDevice, kReadRequest)));
  // Nothing arrives at all. The immediate NO_ANSWER confirmation is held back behind its
  // acknowledgement.
  EXPECT_TRUE(RawQuietFor(&c_, 50));
  ASSERT_TRUE(VmdReleaseWithheld(server_, 0));
  ExpectAck(IPC_KIND_CONF_REQUEST, 0);
  // Once released, the acknowledgement still comes before the confirmation.
  ExpectConfirmation(IPC_OUTCOME_NO_ANSWER, {});
}

TEST_F(Transactions, ManyClientsAtOnce) {
  VmdScriptRule rule;
  rule.answer = kComplexAck;
  VmdScriptAdd(server_, rule);
  constexpr int kClients = 6, kRequests = 40;
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int t = 0; t < kClients; ++t) {
    threads.emplace_back([&, t] {
      RawClient c;
      if (!RawConnectUnix(&c, VmdSocketPath(server_)) || Register(&c).size() != 28) return;
      for (int i = 0; i < kRequests; ++i) {
        // Ids are unique across threads, while indexes cycle through 0 to 7 within each client.
        uint32_t id = uint32_t(t * 1000 + i + 1);
        // Each request waits for both of its frames before the next is sent, so a frame out of
        // order or mixed with another client shows up as a mismatch.
        if (!RawSendFrame(&c, Confirmed(12, kDevice, kReadRequest, uint32_t(i % 8), id))) return;
        Bytes ack, conf;
        // Any failed step returns without counting this client as good.
        if (RawReadFrame(&c, &ack) != 1 || RawReadFrame(&c, &conf) != 1) return;
        if (IpcGet16(ack, 0) != IPC_KIND_CONF_REQUEST || IpcGet32(ack, 8) != id) return;
        if (IpcGet16(conf, 0) != IPC_KIND_CONFIRMATION || IpcGet32(conf, 8) != id ||
            Bytes(conf.begin() + 68, conf.end()) != kComplexAck)
          return;
        // Even-numbered threads read the stats halfway through, so they do it while other clients
        // are still sending.
        if (t % 2 == 0 && i == kRequests / 2) VmdGetStats(server_);  // readers meanwhile
      }
      Bytes bye = {1};
      // Four zero bytes are a frame with an empty message. bye starts as {1}, so an empty result
      // proves that an empty frame came back.
      if (RawSend(&c, Bytes{0, 0, 0, 0}) && RawReadFrame(&c, &bye) == 1 && bye.empty()) ++good;
    });
  }
  for (auto& th : threads)
    th.join();
  EXPECT_EQ(good.load(), kClients);
}

// ---- server transactions -------------------------------------------------

class ServerTransactions : public DaemonTest {
 protected:
  void SetUp() override {
    DaemonTest::SetUp();
    // A server pool of 2 lets two server transactions be open at once.
    ConnectRegistered(&c_, /*srv_pool=*/2);
  }
  Bytes Answer(uint16_t kind, uint32_t index, uint32_t id) {
    // A drop is a fixed 12-byte message. The other answer kinds carry a one-byte payload.
    Bytes m = kind == IPC_KIND_SERVER_DROP ? Message(kind, 12) : Message(kind, 0, Bytes{0x20});
    IpcPut32(m, IPC_OFF_TSM_INDEX, index);
    IpcPut32(m, IPC_OFF_TSM_ID, id);
    return m;
  }
  void SendAndExpectAck(const Bytes& m, uint16_t status) {
    ASSERT_TRUE(RawSendFrame(&c_, m));
    Bytes r;
    ASSERT_EQ(RawReadFrame(&c_, &r), 1);
    ASSERT_EQ(r.size(), 12u);
    // The acknowledgement echoes the kind and bytes 4 to 11 of the message it answers.
    EXPECT_EQ(IpcGet16(r, 0), IpcGet16(m, 0));
    EXPECT_EQ(IpcGet16(r, 2), status);
    EXPECT_EQ(IpcGet32(r, 4), IpcGet32(m, 4));
    EXPECT_EQ(IpcGet32(r, 8), IpcGet32(m, 8));
  }
  RawClient c_;
};

TEST_F(ServerTransactions, IncomingConfirmedRequestIsLaidOutAsSent) {
  VmdIncoming rq = VmdIncomingDefaults(server_);
  rq.params.priority = 3;
  rq.params.service = 14;
  rq.params.max_apdu = 480;
  rq.params.seg_accepted = 0;
  rq.params.segmentation = 1;
  rq.params.max_segs = 16;
  rq.payload = {0xAB, 0xCD};
  // The starting values are ones the call must overwrite. The first server transaction gets index
  // 0 and a nonzero id.
  uint32_t index = 99, id = 0;
  ASSERT_TRUE(VmdSendConfirmed(server_, 0, rq, &index, &id));
  EXPECT_EQ(index, 0u);
  EXPECT_NE(id, 0u);
  Bytes r;
  ASSERT_EQ(RawReadFrame(&c_, &r), 1);
  // 70 bytes: the 68-byte header plus the 2-byte payload.
  ASSERT_EQ(r.size(), 70u);
  EXPECT_EQ(IpcGet16(r, 0), IPC_KIND_CONF_INDICATION);
  EXPECT_EQ(IpcGet32(r, 4), index);
  EXPECT_EQ(IpcGet32(r, 8), id);
  EXPECT_EQ(r[12], 3);
  EXPECT_EQ(r[13], 14);
  EXPECT_EQ(r[16], 130);
  EXPECT_EQ(r[20], 6);  // local MAC length: the site's
  EXPECT_EQ(r[32], 1);  // remote MAC length
  EXPECT_EQ(r[33], 0x0a);
  EXPECT_EQ(IpcGet32(r, 48), 480u);
  EXPECT_EQ(r[52], 0);
  EXPECT_EQ(IpcGet16(r, 54), 1);  // sent as given; the client applies its rule
  EXPECT_EQ(IpcGet32(r, 56), 16u);
  EXPECT_EQ(IpcGet32(r, 64), 2u);
  EXPECT_EQ(r[68], 0xAB);
}

TEST_F(ServerTransactions, AnIndexIsReusedOnlyAfterItsAnswerOrDrop) {
  VmdIncoming rq = VmdIncomingDefaults(server_);
  uint32_t i0, id0, i1, id1, ix, idx;
  ASSERT_TRUE(VmdSendConfirmed(server_, 0, rq, &i0, &id0));
  ASSERT_TRUE(VmdSendConfirmed(server_, 0, rq, &i1, &id1));
  EXPECT_EQ(i0, 0u);
  EXPECT_EQ(i1, 1u);
  EXPECT_NE(id0, id1);
  // Both indexes of the pool are in use, so a third request is refused.
  EXPECT_FALSE(VmdSendConfirmed(server_, 0, rq, &ix, &idx)) << "pool of 2 in use";
  Bytes r;
  // Both indications are read so that later reads see only new frames.
  ASSERT_EQ(RawReadFrame(&c_, &r), 1);
  ASSERT_EQ(RawReadFrame(&c_, &r), 1);

  SendAndExpectAck(Answer(IPC_KIND_SERVER_ACK, i0, id0 + 1),
                   4);  // wrong identifier: refused, still open
  EXPECT_FALSE(VmdSendConfirmed(server_, 0, rq, &ix, &idx));
  VmdBehaviour b{};
  // A forced failing status on the error answer shows that a failed answer also leaves the index
  // taken.
  VmdRule(&b, IPC_KIND_SERVER_ERROR).status = 263;
  VmdSetBehaviour(server_, b);
  SendAndExpectAck(Answer(IPC_KIND_SERVER_ERROR, i0, id0), 263);  // failed answer: stays open
  EXPECT_FALSE(VmdSendConfirmed(server_, 0, rq, &ix, &idx));
  VmdSetBehaviour(server_, VmdBehaviour{});

  SendAndExpectAck(Answer(IPC_KIND_SERVER_ACK, i0, id0), 0);
  // Index 0 is free again and is reused, but with a new id.
  ASSERT_TRUE(VmdSendConfirmed(server_, 0, rq, &ix, &idx));
  ASSERT_EQ(RawReadFrame(&c_, &r), 1);
  EXPECT_EQ(IpcGet32(r, 8), idx);
  EXPECT_EQ(ix, i0);
  EXPECT_NE(idx, id0);
  // A drop also frees its index, leaving one open transaction.
  SendAndExpectAck(Answer(IPC_KIND_SERVER_DROP, i1, id1), 0);  // dropped
  VmdClientInfo info;
  ASSERT_TRUE(VmdGetClient(server_, 0, &info));
  EXPECT_EQ(info.open_server_transactions, 1u);
  ASSERT_TRUE(VmdSendConfirmed(server_, 0, rq, &ix, &idx));
  EXPECT_EQ(ix, i1);
  EXPECT_TRUE(VmdWaitLog(server_, "answered with 0x0E02", kWaitMs));
  EXPECT_TRUE(VmdWaitLog(server_, "dropped", kWaitMs));
}

TEST_F(ServerTransactions, EveryAnswerKindIsAcknowledged) {
  VmdIncoming rq = VmdIncomingDefaults(server_);
  for (uint16_t kind : {IPC_KIND_SERVER_ACK, IPC_KIND_SERVER_ERROR, IPC_KIND_SERVER_REJECT,
                        IPC_KIND_SERVER_ABORT, IPC_KIND_SERVER_DROP}) {
    SCOPED_TRACE(kind);
    uint32_t i, id;
    // Five rounds on a pool of two work only because each answer frees its index.
    ASSERT_TRUE(VmdSendConfirmed(server_, 0, rq, &i, &id));
    Bytes r;
    ASSERT_EQ(RawReadFrame(&c_, &r), 1);
    SendAndExpectAck(Answer(kind, i, id), 0);
  }
}

TEST_F(ServerTransactions, UnconfirmedRequestAndAbortFrames) {
  VmdIncoming rq = VmdIncomingDefaults(server_);
  rq.params.service = 0;  // I-Am
  rq.payload = {0xC4, 0x02, 0x00, 0x03, 0xE9};
  ASSERT_TRUE(VmdSendUnconfirmed(server_, 0, rq));
  Bytes r;
  ASSERT_EQ(RawReadFrame(&c_, &r), 1);
  // The 68-byte header plus the 5-byte payload.
  ASSERT_EQ(r.size(), 68u + 5u);
  EXPECT_EQ(IpcGet16(r, 0), IPC_KIND_UNCONF_INDICATION);
  EXPECT_EQ(r[13], 0);
  EXPECT_EQ(r[32], 1);
  // Bytes 40 to 63 stay zero in an unconfirmed indication.
  for (size_t i = 40; i < 64; ++i)
    EXPECT_EQ(r[i], 0) << i;
  EXPECT_EQ(IpcGet32(r, 64), 5u);

  uint32_t i, id;
  ASSERT_TRUE(VmdSendConfirmed(server_, 0, VmdIncomingDefaults(server_), &i, &id));
  ASSERT_EQ(RawReadFrame(&c_, &r), 1);
  ASSERT_TRUE(VmdSendAbort(server_, 0, i, id));
  ASSERT_EQ(RawReadFrame(&c_, &r), 1);
  // An abort frame is 69 bytes and carries a one-byte payload.
  ASSERT_EQ(r.size(), 69u);
  EXPECT_EQ(IpcGet16(r, 0), IPC_KIND_SERVER_ABORTED);
  EXPECT_EQ(IpcGet32(r, 4), i);
  EXPECT_EQ(IpcGet32(r, 8), id);
  EXPECT_EQ(IpcGet32(r, 64), 1u);
}

}  // namespace

namespace {

TEST_F(ServerTransactions, UnconfirmedRequestsReachTheirHandler) {
  // A Who-Is answered with an I-Am from the handler, after the acknowledgement.
  VmdServer* s = server_;
  VmdSetUnconfirmedHandler(s, [s](const VmdUnconfirmed& rq) {
    if (rq.params.service != 8) return;
    VmdIncoming iam = VmdIncomingDefaults(s);
    iam.params.service = 0;
    iam.payload = {0xC4, 0x02, 0x00, 0x03, 0xE9};
    // The I-Am goes back on the connection the Who-Is came from.
    VmdSendUnconfirmed(s, rq.conn, iam);
  });
  // The Who-Is is built by hand with an empty payload. Service 8 goes in byte 13 and the same
  // value that Mac puts in kind goes in byte 28.
  Bytes whois = Message(IPC_KIND_UNCONF_REQUEST, 0, Bytes{});
  whois[13] = 8;
  whois[28] = 130;
  ASSERT_TRUE(RawSendFrame(&c_, whois));
  Bytes r;
  ASSERT_EQ(RawReadFrame(&c_, &r), 1);
  EXPECT_EQ(IpcGet16(r, 0), IPC_KIND_UNCONF_REQUEST);
  ASSERT_EQ(RawReadFrame(&c_, &r), 1);
  EXPECT_EQ(IpcGet16(r, 0), IPC_KIND_UNCONF_INDICATION);
  // 73 bytes: the 68-byte header plus the 5-byte I-Am payload.
  EXPECT_EQ(r.size(), 73u);
}

}  // namespace
