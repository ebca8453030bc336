// Incoming dispatch (server TSMs, the priority queues) and daemon control
// requests, through a real stand-in daemon.
#include <future>
#include <vector>

#include "runtime/tsml/tsml_internal.h"
#include "tests/runtime/tsml_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Payload(IpcMsg* m) {
  uint32_t n = IpcMsgGetPayloadLength(m);
  const uint8_t* p = IpcMsgGetPayload(m);
  return Bytes(p, p + n);
}

class TsmlServerTest : public TsmlDaemonTest {
 protected:
  void Open() {
    StartDaemon();
    ASSERT_EQ(TsmlOpen(0), IPC_STATUS_OK);
  }

  // The reader handles frames in order: once this request is taken, every
  // frame the daemon sent before it has been placed.
  void Barrier() {
    VmdIncoming in = VmdIncomingDefaults(server_);
    in.params.service = 12;
    uint32_t index = 0, id = 0;
    ASSERT_TRUE(VmdSendConfirmed(server_, 0, in, &index, &id));
    SrvTsm* t = nullptr;
    ASSERT_EQ(TsmlSrvWait(&t, 10000), IPC_STATUS_OK);
    ASSERT_EQ(TsmlSrvDiscard(t), IPC_STATUS_OK);
  }

  // Sends an incoming request and takes it as the server delivery does.
  void Take(const VmdIncoming& in, SrvTsm** t, uint32_t* index = nullptr, uint32_t* id = nullptr) {
    uint32_t i = 0, d = 0;
    ASSERT_TRUE(VmdSendConfirmed(server_, 0, in, &i, &d));
    ASSERT_EQ(TsmlSrvWait(t, 10000), IPC_STATUS_OK);
    if (index) *index = i;
    if (id) *id = d;
  }

  bool AwaitNoOpenServerTransactions() {
    return WaitUntil([&] {
      VmdClientInfo info{};
      return VmdGetClient(server_, 0, &info) && info.open_server_transactions == 0;
    });
  }

  bool LinkIsDown() {
    LinkAddress dest{};
    dest.kind = 130;
    dest.mac_len = 6;
    Bytes req{0x0C};
    PduDesc out{};
    int s = TsmlRequestExecute(nullptr, &dest, 0, &kReadProperty, &req, &out, nullptr, nullptr);
    PduDescFree(&out);
    return s == IPC_STATUS_NO_LINK;
  }
};

// The reply is written into the buffer taken from the TSM itself, and its index and identifier
// must match the confirmed request that the daemon numbered.
TEST_F(TsmlServerTest, IncomingRequestIsTakenAndAnsweredFromItsOwnBuffer) {
  TestDeadline deadline(std::chrono::seconds(30));
  Open();
  VmdIncoming in = VmdIncomingDefaults(server_);
  in.params.service = 15;  // WriteProperty
  in.payload = {0x0C, 0x00, 0x00, 0x00, 0x05};
  uint32_t index = 0, id = 0;
  SrvTsm* t = nullptr;
  Take(in, &t, &index, &id);
  TsmSrvInfo info{};
  ASSERT_TRUE(TsmSrvInfoGet(t, &info));
  EXPECT_EQ(info.service, 15);
  EXPECT_EQ(Bytes(info.data, info.data + info.length), in.payload);
  EXPECT_EQ(TsmSrvState(t), SRV_TAKEN);

  PduDesc reply{};
  // TsmSrvBufTake hands out the TSM's own reply buffer, so the answer needs no separate
  // allocation; only its first byte and length are set here.
  ASSERT_TRUE(TsmSrvBufTake(t, &reply));
  reply.data[0] = 0x0F;
  reply.length = 1;
  EXPECT_EQ(TsmlSend(t, IPC_KIND_SERVER_ACK, &reply), IPC_STATUS_OK);
  // Once the acknowledgement is sent, the TSM is back to TSM_NOT_IN_USE, so `t` must not be used
  // for this transaction again.
  EXPECT_EQ(TsmSrvState(t), TSM_NOT_IN_USE);
  VmdFrame f;
  ASSERT_TRUE(VmdWaitFrame(
      server_, [](const VmdFrame& x) { return x.inbound && x.kind == IPC_KIND_SERVER_ACK; }, 5000,
      &f));
  EXPECT_EQ(f.index, index);
  EXPECT_EQ(f.identifier, id);
  // A 1-byte answer arrives as a 69-byte frame whose last byte is that answer, so the payload sits
  // after 68 bytes of frame header.
  ASSERT_EQ(f.bytes.size(), 69u);
  EXPECT_EQ(f.bytes[68], 0x0F);
  // Polling the daemon shows that the acknowledgement also closed the transaction on its side, not
  // just in the library.
  EXPECT_TRUE(AwaitNoOpenServerTransactions());
}

// A ReadPropertyMultiple request goes only to the multi-service queue.
TEST_F(TsmlServerTest, MultiServicesGoToTheirOwnQueue) {
  TestDeadline deadline(std::chrono::seconds(30));
  Open();
  VmdIncoming in = VmdIncomingDefaults(server_);
  in.params.service = 14;  // ReadPropertyMultiple
  uint32_t index = 0, id = 0;
  ASSERT_TRUE(VmdSendConfirmed(server_, 0, in, &index, &id));
  SrvTsm* t = nullptr;
  ASSERT_EQ(TsmlSrvMultiWait(&t, 10000), IPC_STATUS_OK);
  // The ordinary server queue stays empty, so a short wait on it times out rather than picking up
  // the same request.
  EXPECT_EQ(TsmlSrvWait(&t, 10), IPC_STATUS_WAIT_TIMEOUT);
}

// One request that the library must refuse; `name` becomes the suffix of the test name.
struct BadRequest {
  const char* name;
  uint8_t service;
  uint32_t max_apdu;
  uint32_t max_segs;
  // Zero means the field is left unset, so the other cases arrive without a network number.
  uint16_t local_net = 0;  // the network at which the request arrived
};

class TsmlBadRequestTest : public TsmlServerTest,
                           public ::testing::WithParamInterface<BadRequest> {};

// A refused request ends the link to the daemon instead of being queued for the application.
TEST_P(TsmlBadRequestTest, EndsTheLink) {
  TestDeadline deadline(std::chrono::seconds(30));
  Open();
  VmdIncoming in = VmdIncomingDefaults(server_);
  in.params.service = GetParam().service;
  in.params.max_apdu = GetParam().max_apdu;
  in.params.max_segs = GetParam().max_segs;
  if (GetParam().local_net) {
    in.params.local.net_present = 1;
    in.params.local.net = GetParam().local_net;
  }
  uint32_t index = 0, id = 0;
  ASSERT_TRUE(VmdSendConfirmed(server_, 0, in, &index, &id));
  // LinkIsDown sends a client request, which fails with IPC_STATUS_NO_LINK once the link has
  // ended.
  EXPECT_TRUE(LinkIsDown());
  SrvTsm* t = nullptr;
  // Nothing was queued, so the short wait cannot return the bad request.
  EXPECT_NE(TsmlSrvWait(&t, 10), IPC_STATUS_OK);
}

// Each case differs from the shared base by one field: the service, the APDU size on either side
// of the range, the segment count, or the arrival network.
INSTANTIATE_TEST_SUITE_P(Limits, TsmlBadRequestTest,
                         ::testing::Values(BadRequest{"Service30", 30, 1476, 0xFFFFFFFF},
                                           BadRequest{"Apdu1477", 12, 1477, 0xFFFFFFFF},
                                           BadRequest{"Apdu49", 12, 49, 0xFFFFFFFF},
                                           BadRequest{"Segments65536", 12, 1476, 65536},
                                           BadRequest{"ArrivedOnNetwork5", 12, 1476, 0xFFFFFFFF,
                                                      5}),
                         [](const auto& info) { return std::string(info.param.name); });

// Payload byte `i` marks send order, so the received order shows how the queue ranks the requests.
TEST_F(TsmlServerTest, HigherPriorityFirstAndFifoWithinALevel) {
  TestDeadline deadline(std::chrono::seconds(30));
  Open();
  // Priority 3 holds messages 1 and 3, priority 1 holds message 4, and priority 0 holds messages 0
  // and 2. Taking the highest level first, in FIFO order within each level, gives 1, 3, 4, 0, 2.
  const uint8_t priorities[] = {0, 3, 0, 3, 1};
  for (uint8_t i = 0; i < 5; ++i) {
    VmdIncoming in = VmdIncomingDefaults(server_);
    in.params.service = 8;  // Who-Is
    in.params.priority = priorities[i];
    in.payload = {i};
    ASSERT_TRUE(VmdSendUnconfirmed(server_, 0, in));
  }
  // All five must be placed before the first one is taken; otherwise an early wait would return
  // message 0 before message 1 had arrived.
  Barrier();
  Bytes order;
  for (int i = 0; i < 5; ++i) {
    IpcMsg* m = nullptr;
    ASSERT_EQ(TsmlUnconfirmedWait(&m, 5000), IPC_STATUS_OK);
    Bytes p = Payload(m);
    ASSERT_EQ(p.size(), 1u);
    order.push_back(p[0]);
    IpcMsgFree(m);
  }
  EXPECT_EQ(order, (Bytes{1, 3, 4, 0, 2}));
  IpcMsg* m = nullptr;
  // Exactly five were queued, and the barrier's confirmed request went to the server queue, not to
  // this one.
  EXPECT_EQ(TsmlUnconfirmedWait(&m, 10), IPC_STATUS_WAIT_TIMEOUT);
}

TEST_F(TsmlServerTest, RequestAbortedWhileQueuedIsDroppedWhenTaken) {
  TestDeadline deadline(std::chrono::seconds(30));
  Open();
  VmdIncoming in = VmdIncomingDefaults(server_);
  uint32_t index = 0, id = 0;
  ASSERT_TRUE(VmdSendConfirmed(server_, 0, in, &index, &id));
  // The abort names the queued request by the index and identifier the daemon gave it.
  ASSERT_TRUE(VmdSendAbort(server_, 0, index, id));
  // Unconfirmed barrier: placed after the abort.
  in.params.service = 8;
  ASSERT_TRUE(VmdSendUnconfirmed(server_, 0, in));
  IpcMsg* m = nullptr;
  // Taking the unconfirmed message means the abort, which was sent before it, has already marked
  // the queued request.
  ASSERT_EQ(TsmlUnconfirmedWait(&m, 5000), IPC_STATUS_OK);
  IpcMsgFree(m);

  SrvTsm* t = nullptr;
  // The wait reports the aborted request as dropped instead of handing it out, and the library
  // tells the daemon with a SERVER_DROP frame for the same transaction.
  EXPECT_EQ(TsmlSrvWait(&t, 5000), IPC_STATUS_REQUEST_DROPPED);
  VmdFrame f;
  ASSERT_TRUE(VmdWaitFrame(
      server_, [](const VmdFrame& x) { return x.inbound && x.kind == IPC_KIND_SERVER_DROP; }, 5000,
      &f));
  EXPECT_EQ(f.index, index);
  EXPECT_EQ(f.identifier, id);
  EXPECT_TRUE(AwaitNoOpenServerTransactions());
}

TEST_F(TsmlServerTest, ProcessIdentifierListRefusesWhenFull) {
  TestDeadline deadline(std::chrono::seconds(30));
  StartDaemon();
  // The limit of two is set before TsmlOpen. Identifier 11 plus one fresh identifier fill the
  // list, so the next add and the next new identifier both fail with IPC_STATUS_NO_RESOURCES.
  TsmlConfigActive()->Max_Process_IDs = 2;
  ASSERT_EQ(TsmlOpen(0), IPC_STATUS_OK);
  EXPECT_EQ(TsmlProcessIdAdd(11), IPC_STATUS_OK);
  uint32_t fresh = 0;
  EXPECT_EQ(TsmlProcessIdNew(&fresh), IPC_STATUS_OK);
  EXPECT_EQ(TsmlProcessIdAdd(13), IPC_STATUS_NO_RESOURCES);
  EXPECT_EQ(TsmlProcessIdNew(&fresh), IPC_STATUS_NO_RESOURCES);
  uint32_t ids[4] = {};
  uint32_t count = 0;
  ASSERT_EQ(TsmlProcessIdList(ids, 4, &count), IPC_STATUS_OK);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(ids[0], 11u);
  // The fresh identifier's value is chosen by the call, so it is checked through
  // TsmlProcessIdKnown rather than against a fixed number.
  EXPECT_TRUE(TsmlProcessIdKnown(ids[1]));
  EXPECT_FALSE(TsmlProcessIdKnown(13));
  VmdClientInfo info{};
  ASSERT_TRUE(VmdGetClient(server_, 0, &info));
  // The daemon holds the same two identifiers in the same order as the library's list.
  EXPECT_EQ(info.process_ids, (std::vector<uint32_t>{ids[0], ids[1]}));

  // Removing one the daemon does not know leaves the list as it was.
  EXPECT_NE(TsmlProcessIdRemove(99), IPC_STATUS_OK);
  ASSERT_EQ(TsmlProcessIdList(ids, 4, &count), IPC_STATUS_OK);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(TsmlProcessIdRemove(11), IPC_STATUS_OK);
  ASSERT_EQ(TsmlProcessIdList(ids, 4, &count), IPC_STATUS_OK);
  EXPECT_EQ(count, 1u);
  // Once 11 is removed, only the fresh identifier is left, and it moves to the first slot.
  EXPECT_EQ(ids[0], fresh);
}

TEST_F(TsmlServerTest, PerAddressValuesUseThePerAddressKinds) {
  TestDeadline deadline(std::chrono::seconds(30));
  Open();
  LinkAddress a{};
  a.kind = 130;
  a.mac_len = 6;
  a.mac[5] = 9;
  // A null address sets the value for all addresses, while a given address sets only its own
  // value; the two are kept apart, as the two reads show.
  EXPECT_EQ(TsmlAddrParamSet(nullptr, 0x0042), IPC_STATUS_OK);
  EXPECT_EQ(TsmlAddrParamSet(&a, 0x1234), IPC_STATUS_OK);
  uint16_t v = 0;
  EXPECT_EQ(TsmlAddrParamGet(&a, &v), IPC_STATUS_OK);
  EXPECT_EQ(v, 0x1234);
  EXPECT_EQ(TsmlAddrParamGet(nullptr, &v), IPC_STATUS_OK);
  EXPECT_EQ(v, 0x0042);
  // Each call sent exactly one frame of its own kind, so both reads went to the daemon and the
  // all-address and per-address kinds were not mixed.
  EXPECT_EQ(Inbound(IPC_KIND_SET_VALUE).size(), 1u);
  EXPECT_EQ(Inbound(IPC_KIND_SET_VALUE_ALL).size(), 1u);
  EXPECT_EQ(Inbound(IPC_KIND_GET_VALUE).size(), 1u);
  EXPECT_EQ(Inbound(IPC_KIND_GET_VALUE_ALL).size(), 1u);
}

TEST_F(TsmlServerTest, TransferDefaults) {
  TestDeadline deadline(std::chrono::seconds(30));
  Open();
  // Changing only the segments to send makes no SET_PARAMS frame; the value is kept locally and
  // still comes back from TsmlNetParamsGet below.
  CommParams p = CommMask(COMM_MAX_SEGS_TO_SEND);
  p.max_segs_to_send = 7;
  EXPECT_TRUE(TsmlNetParamsSet(&p));
  EXPECT_TRUE(Inbound(IPC_KIND_SET_PARAMS).empty());
  p = CommMask(COMM_APDU_LENGTH);
  p.apdu_length = 49;
  // An APDU length of 49 is refused before anything is sent to the daemon.
  EXPECT_FALSE(TsmlNetParamsSet(&p));
  EXPECT_TRUE(Inbound(IPC_KIND_SET_PARAMS).empty());
  p = CommMask(COMM_APDU_LENGTH | COMM_RETRIES);
  p.apdu_length = 600;
  p.retries = 9;
  EXPECT_TRUE(TsmlNetParamsSet(&p));
  auto sent = Inbound(IPC_KIND_SET_PARAMS);
  ASSERT_EQ(sent.size(), 1u);
  // The frame carries the mask at byte 4 and the retry count at byte 28.
  EXPECT_EQ(sent[0].bytes[4], COMM_APDU_LENGTH | COMM_RETRIES);
  EXPECT_EQ(sent[0].bytes[28], 9);
  CommParams q = CommMask(COMM_APDU_LENGTH | COMM_RETRIES | COMM_MAX_SEGS_TO_SEND);
  ASSERT_TRUE(TsmlNetParamsGet(&q));
  EXPECT_EQ(q.apdu_length, 600u);
  EXPECT_EQ(q.retries, 9u);
  EXPECT_EQ(q.max_segs_to_send, 7u);
}

TEST_F(TsmlServerTest, LostLinkReleasesAControlRequestAwaitingItsReply) {
  TestDeadline deadline(std::chrono::seconds(30));
  // The daemon holds back its reply to ADD_PID, so the add blocks until the link is lost.
  StartDaemon([](VmdBehaviour* b) { VmdRule(b, IPC_KIND_ADD_PID).withhold = true; });
  ASSERT_EQ(TsmlOpen(0), IPC_STATUS_OK);
  auto add = std::async(std::launch::async, [] { return TsmlProcessIdAdd(5); });
  // This wait makes sure the request is in flight before the drop, so the test covers a waiting
  // call and not a call made after the link ended.
  ASSERT_TRUE(WaitUntil([&] { return !Inbound(IPC_KIND_ADD_PID).empty(); }));
  ASSERT_TRUE(VmdDrop(server_, 0));
  ASSERT_EQ(add.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(add.get(), IPC_STATUS_NO_LINK);
  // The add that failed is not recorded locally.
  EXPECT_FALSE(TsmlProcessIdKnown(5));
  // Later control requests fail at once with IPC_STATUS_NO_LINK.
  EXPECT_EQ(TsmlAddrParamSet(nullptr, 1), IPC_STATUS_NO_LINK);
}

// Draining closes the layer and waits for the application's server
// transactions; one that is never answered makes it give up.
TEST_F(TsmlServerTest, DrainWaitsForServerTransactionsWithTheApplication) {
  TestDeadline deadline(std::chrono::seconds(60));
  Open();
  VmdIncoming in = VmdIncomingDefaults(server_);
  uint32_t index = 0, id = 0;
  ASSERT_TRUE(VmdSendConfirmed(server_, 0, in, &index, &id));
  SrvTsm* t = nullptr;
  ASSERT_EQ(TsmlSrvWait(&t, 5000), IPC_STATUS_OK);
  // The transaction is never answered, so the drain gives up after its
  // wait, whatever its length.
  const uint32_t drainWait = TsmlSetDrainWait(100);
  EXPECT_FALSE(TsmlDrain());
  TsmlSetDrainWait(drainWait);
  // Closed: waits end with 68 and a dropped request is only freed.
  EXPECT_EQ(TsmlSrvWait(&t, 10), IPC_STATUS_CLOSING);
  // After closing, discarding the taken transaction only frees it, because no link remains to
  // carry a drop.
  EXPECT_EQ(TsmlSrvDiscard(t), IPC_STATUS_NO_LINK);
  // With the last transaction freed, a second drain has nothing to wait for and succeeds.
  EXPECT_TRUE(TsmlDrain());
}

// Process-identifier calls beside TSM allocation and acknowledged requests:
// no lock cycle between the control exchange, the pools and the defaults.
TEST_F(TsmlServerTest, ControlRequestsBesideTransactionsDoNotDeadlock) {
  TestDeadline deadline(std::chrono::seconds(90));
  Open();
  VmdScriptRule r;
  r.service = 12;
  // This scripted answer gives every service 12 request a reply, so the request loop below can
  // expect IPC_STATUS_OK each time.
  r.answer = {0x0C, 0x02, 0x00, 0x00, 0x01, 0x19, 0x55, 0x3E, 0x44, 0x42, 0x28, 0x00, 0x00, 0x3F};
  VmdScriptAdd(server_, r);
  constexpr int kIterations = 60;
  std::vector<std::future<int>> work;
  // Two threads each add and then remove 60 identifiers, 1000 to 1059 and 2000 to 2059, so their
  // ranges never overlap.
  for (uint32_t base : {1000u, 2000u}) {
    work.push_back(std::async(std::launch::async, [base] {
      int bad = 0;
      for (int i = 0; i < kIterations; ++i) {
        bad += TsmlProcessIdAdd(base + i) != IPC_STATUS_OK;
        bad += TsmlProcessIdRemove(base + i) != IPC_STATUS_OK;
      }
      return bad;
    }));
  }
  for (int k = 0; k < 3; ++k) {
    work.push_back(std::async(std::launch::async, [] {
      LinkAddress dest{};
      dest.kind = 130;
      dest.mac_len = 6;
      Bytes req{0x0C, 0x02};
      int bad = 0;
      for (int i = 0; i < kIterations; ++i) {
        PduDesc out{};
        // The third argument cycles through 0 to 3 across the iterations.
        bad += TsmlRequestExecute(nullptr, &dest, uint32_t(i & 3), &kReadProperty, &req, &out,
                                  nullptr, nullptr) != IPC_STATUS_OK;
        PduDescFree(&out);
        CommParams p = CommMask(COMM_APDU_LENGTH);
        bad += !TsmlNetParamsGet(&p);
      }
      return bad;
    }));
  }
  for (auto& f : work) {
    // A lock cycle would show up here as a future that is not ready after 60 seconds.
    ASSERT_EQ(f.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(f.get(), 0);
  }
  uint32_t count = 99;
  // A null buffer with zero capacity still returns the count, which is zero because every added
  // identifier was removed again.
  ASSERT_EQ(TsmlProcessIdList(nullptr, 0, &count), IPC_STATUS_OK);
  EXPECT_EQ(count, 0u);
}

}  // namespace

namespace {

// A control message refused before it is written (above the link's cap, or
// longer than its own message) says why, and leaves the channel free: the
// next exchange works, the link stays up.
TEST_F(TsmlServerTest, ControlWriteRefusedLocallyLeavesTheChannelFree) {
  TestDeadline deadline(std::chrono::seconds(30));
  Open();
  struct {
    const char* what;
    uint32_t capacity, length;
    uint32_t status;
  } cases[] = {
      {"ioctl above the cap", IPC_MAX_PAYLOAD + 1, IPC_MAX_PAYLOAD + 1,
       IPC_STATUS_REQUEST_TOO_LONG},
      {"ioctl longer than its message", 16, 200, IPC_STATUS_INVALID_PARAMETER},
  };
  uint32_t pid = 1;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    PduDesc request{}, reply{};
    ASSERT_TRUE(PduDescAlloc(k.capacity, &request));
    request.length = k.length;
    EXPECT_EQ(TsmlIoctlLocal(&request, &reply), k.status);
    // A refused ioctl leaves no reply message to free.
    EXPECT_EQ(reply.msg, nullptr);
    // The next control exchange still succeeds, so the refusal did not leave the channel busy.
    EXPECT_EQ(TsmlProcessIdAdd(pid), IPC_STATUS_OK);
    EXPECT_TRUE(TsmlProcessIdKnown(pid++));
  }
  // Neither refused ioctl reached the daemon.
  EXPECT_TRUE(Inbound(IPC_KIND_IOCTL).empty());

  // A response too long for the link leaves the request with the
  // application, which answers it again.
  SrvTsm* t = nullptr;
  Take(VmdIncomingDefaults(server_), &t);
  PduDesc big{};
  ASSERT_TRUE(PduDescAlloc(IPC_MAX_PAYLOAD + 1, &big));
  big.length = IPC_MAX_PAYLOAD + 1;
  EXPECT_EQ(TsmlSend(t, IPC_KIND_SERVER_ACK, &big), IPC_STATUS_REQUEST_TOO_LONG);
  // A reply that is too long leaves the TSM in SRV_TAKEN, so the application can answer it again
  // with a smaller reply.
  EXPECT_EQ(TsmSrvState(t), SRV_TAKEN);
  PduDesc small{};
  ASSERT_TRUE(PduDescAlloc(1, &small));
  small.data[0] = 0x0F;
  small.length = 1;
  EXPECT_EQ(TsmlSend(t, IPC_KIND_SERVER_ACK, &small), IPC_STATUS_OK);
  EXPECT_EQ(Inbound(IPC_KIND_SERVER_ACK).size(), 1u);
  uint16_t value = 0;
  // A control read that succeeds here shows the link is still up after both refusals.
  EXPECT_EQ(TsmlAddrParamGet(nullptr, &value), IPC_STATUS_OK);
}

// The room of a served request's answer is what the link sends at most,
// however many segments both sides would take.
TEST_F(TsmlServerTest, AnswerRoomIsBoundedByTheLink) {
  TestDeadline deadline(std::chrono::seconds(30));
  // Set before TsmlOpen: the local limit and the request's 65535 segments both allow far more than
  // the link can carry.
  TsmlConfigActive()->Max_Seg_To_Send = 2000;
  Open();
  VmdIncoming in = VmdIncomingDefaults(server_);
  in.params.segmentation = 0;
  in.params.max_segs = 65535;
  SrvTsm* t = nullptr;
  Take(in, &t);
  TsmSrvInfo info{};
  ASSERT_TRUE(TsmSrvInfoGet(t, &info));
  EXPECT_EQ(info.segmented, 1);
  // The room stays at IPC_MAX_PAYLOAD, the most one link message holds, even though the answer is
  // marked segmented.
  EXPECT_EQ(info.max_payload, IPC_MAX_PAYLOAD);
  EXPECT_EQ(TsmlSrvDiscard(t), IPC_STATUS_OK);
}

}  // namespace
