// Confirmed and unconfirmed requests through a real stand-in daemon: its
// scripted confirmations, identifiers, address checks and the lost link.
#include <algorithm>
#include <future>
#include <vector>

#include "bacnet/asn_status.h"
#include "bacnet/bacnet_enums.h"
#include "runtime/tsml/tsml_internal.h"
#include "tests/runtime/tsml_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A ReadProperty request to dest from the local address, at priority 0.
TsmCliRequest ReadPropertyTo(const LinkAddress* dest, const CommParams* params = nullptr) {
  return {.source = nullptr,
          .destination = dest,
          .priority = 0,
          .service = BACNET_SERVICE_READ_PROPERTY,
          .params = params,
          .context = nullptr};
}

// The copy is capped at the six octets of the template, so a macLen of 0 copies nothing and yields
// the MAC-less address that AddressRules uses as a broadcast, while a macLen of 1 keeps only the
// first octet.
LinkAddress Device(uint8_t last, uint8_t macLen = 6) {
  LinkAddress a{};
  a.kind = 130;
  a.mac_len = macLen;
  const uint8_t mac[] = {0x7f, 0x00, 0x00, 0x02, 0xba, last};
  std::memcpy(a.mac, mac, macLen < 6 ? macLen : 6);
  return a;
}

// A ReadProperty request for device 1, present value.
const Bytes kRequest = {0x0C, 0x02, 0x00, 0x00, 0x01, 0x19, 0x55};

// Its ReadProperty-ACK: the same object and property, the value 42.0.
const Bytes kAck = {0x0C, 0x02, 0x00, 0x00, 0x01, 0x19, 0x55,
                    0x3E, 0x44, 0x42, 0x28, 0x00, 0x00, 0x3F};

// Copies exactly length bytes from the descriptor into a vector so results compare with ==; a zero
// length gives an empty vector, which is what the no-answer and error cases expect.
Bytes Data(const PduDesc& d) { return Bytes(d.data, d.data + d.length); }

// Each test starts the fixture's daemon, opens the library on it with Open, then scripts the
// daemon's answers to service 12 with Script before sending any request.
class TsmlClientTest : public TsmlDaemonTest {
 protected:
  // tune runs on the daemon's behaviour before it starts, so rules such as withholding or forced
  // statuses are already in force when the library registers; the ASSERT only leaves this helper,
  // so a failed open shows up in the calling test.
  void Open(const std::function<void(VmdBehaviour*)>& tune = nullptr) {
    StartDaemon(tune);
    ASSERT_EQ(TsmlOpen(0), IPC_STATUS_OK);
  }

  // With noAnswer set, the daemon sends no confirmation, which keeps a request outstanding for the
  // cancel, release and lost-link tests.
  void Script(uint16_t outcome, Bytes answer, bool noAnswer = false) {
    VmdScriptRule r;
    r.service = 12;
    r.outcome = outcome;
    r.answer = std::move(answer);
    r.no_answer = noAnswer;
    VmdScriptAdd(server_, r);
  }

  // Waits until the daemon has seen `n` frames of `kind` from us.
  void AwaitInbound(uint16_t kind, size_t n) {
    // Polls until the daemon has logged at least n frames, so later steps know every request has
    // left the library before they act on the link.
    ASSERT_TRUE(WaitUntil([&] { return Inbound(kind).size() >= n; }));
  }
};

// One scripted confirmation (outcome and answer bytes) and the status TsmlRequestExecute must
// return for it.
struct OutcomeCase {
  uint16_t outcome;  // the daemon's confirmation outcome code
  Bytes answer;
  int status;  // what the caller sees
};

class TsmlOutcomeTest : public TsmlClientTest, public ::testing::WithParamInterface<OutcomeCase> {};

// The synchronous call blocks until the scripted confirmation arrives, hands back its bytes in out
// whatever the status, and sends exactly one confirmed-request frame, whose fixed header fields
// are checked below.
TEST_P(TsmlOutcomeTest, SynchronousRequestReturnsTheConfirmationAndItsData) {
  TestDeadline deadline(std::chrono::seconds(30));
  Open();
  const Bytes& answer = GetParam().answer;
  Script(GetParam().outcome, answer);
  LinkAddress dest = Device(1);
  PduDesc out{};
  EXPECT_EQ(
      TsmlRequestExecute(nullptr, &dest, 0, &kReadProperty, &kRequest, &out, nullptr, nullptr),
      GetParam().status);
  EXPECT_EQ(Data(out), answer);
  PduDescFree(&out);

  auto sent = Inbound(IPC_KIND_CONF_REQUEST);
  ASSERT_EQ(sent.size(), 1u);
  const Bytes& b = sent[0].bytes;
  // The frame is a 68-byte header followed by the encoded request, so 68 + 7 = 75 bytes here.
  ASSERT_EQ(b.size(), 68 + kRequest.size());
  EXPECT_EQ(b[13], 12);                                 // service choice
  EXPECT_EQ(Bytes(b.begin() + 68, b.end()), kRequest);  // payload
  EXPECT_EQ(b[32], 6);                                  // destination MAC length
  EXPECT_EQ(b[20], 6);                                  // source: the local address
  EXPECT_EQ(b[52], 1);                                  // segmentation 0: byte 52 is 1
}

// The error cases expect the raw error bytes in out, while an empty answer for no-answer gives an
// empty out.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, TsmlOutcomeTest,
    ::testing::Values(
        OutcomeCase{IPC_OUTCOME_OK, kAck, IPC_STATUS_OK},
        // An ACK that ends inside its value fails its check.
        OutcomeCase{IPC_OUTCOME_OK, Bytes(kAck.begin(), kAck.end() - 3), IPC_STATUS_INVALID_PACKET},
        // class 2, code 32
        OutcomeCase{IPC_OUTCOME_ERROR, {0x91, 0x02, 0x91, 0x20}, IPC_STATUS_BACNET_ERROR},
        // no error code
        OutcomeCase{IPC_OUTCOME_ERROR, {0x91, 0x02}, IPC_STATUS_INVALID_PACKET},
        OutcomeCase{IPC_OUTCOME_REJECT, {0x09}, IPC_STATUS_BACNET_REJECT},
        OutcomeCase{IPC_OUTCOME_ABORT, {0x04}, IPC_STATUS_BACNET_ABORT},
        OutcomeCase{IPC_OUTCOME_NO_ANSWER, {}, IPC_STATUS_NO_ANSWER}));

// Priority 2 and a null context; the call returns at once and the completed TSM comes back through
// TsmlAsyncWait rather than through a waiter.
TEST_F(TsmlClientTest, AsynchronousRequestCompletesOnItsQueue) {
  TestDeadline deadline(std::chrono::seconds(30));
  Open();
  Script(IPC_OUTCOME_OK, kAck);
  LinkAddress dest = Device(1);
  CliTsm* t = nullptr;
  ASSERT_EQ(
      TsmlRequestExecuteAsync(nullptr, &dest, 2, &kReadProperty, &kRequest, nullptr, nullptr, &t),
      IPC_STATUS_OK);
  CliTsm* done = nullptr;
  ASSERT_EQ(TsmlAsyncWait(&done, 10000), IPC_STATUS_OK);
  EXPECT_EQ(done, t);
  TsmCliInfo info{};
  ASSERT_TRUE(TsmCliInfoGet(t, &info));
  EXPECT_EQ(info.outcome, IPC_STATUS_OK);
  EXPECT_EQ(Bytes(info.data, info.data + info.length), kAck);
  // A completed TSM stays allocated, with its info readable, until the caller releases it; only
  // then does it read as TSM_NOT_IN_USE.
  EXPECT_EQ(TsmCliState(t), CLI_ALLOCATED);
  EXPECT_TRUE(TsmCliRelease(t));
  EXPECT_EQ(TsmCliState(t), TSM_NOT_IN_USE);
}

// Requests made one after another reuse pool slot 0, so slot 0's identifier shows the counter: 1
// first, then forced to 0xFFFFFFFE so the next is 0xFFFFFFFF and the one after wraps to 1 rather
// than 0.
TEST_F(TsmlClientTest, IdentifiersStartAtOneAndWrapPastZero) {
  TestDeadline deadline(std::chrono::seconds(30));
  Open();
  Script(IPC_OUTCOME_OK, kAck);
  LinkAddress dest = Device(1);
  PduDesc out{};
  ASSERT_EQ(
      TsmlRequestExecute(nullptr, &dest, 0, &kReadProperty, &kRequest, &out, nullptr, nullptr),
      IPC_STATUS_OK);
  PduDescFree(&out);
  {
    // The reader thread also touches the pool, so the identifier is changed under cli_pool_lock.
    PlatMutexGuard g(g_tsml.cli_pool_lock);
    g_tsml.cli_pool[0].identifier = 0xFFFFFFFEu;
  }
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(
        TsmlRequestExecute(nullptr, &dest, 0, &kReadProperty, &kRequest, &out, nullptr, nullptr),
        IPC_STATUS_OK);
    PduDescFree(&out);
  }
  auto sent = Inbound(IPC_KIND_CONF_REQUEST);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].index, 0u);
  EXPECT_EQ(sent[0].identifier, 1u);
  EXPECT_EQ(sent[1].identifier, 0xFFFFFFFFu);
  EXPECT_EQ(sent[2].index, 0u);
  EXPECT_EQ(sent[2].identifier, 1u);
}

// A MAC-less destination is refused for a confirmed request before anything is sent, yet an
// unconfirmed send (service 8) to it goes out with a zero destination MAC length at byte 32.
TEST_F(TsmlClientTest, AddressRules) {
  TestDeadline deadline(std::chrono::seconds(30));
  Open();
  Script(IPC_OUTCOME_OK, kAck);
  LinkAddress broadcast = Device(1, 0);
  PduDesc out{};
  EXPECT_EQ(
      TsmlRequestExecute(nullptr, &broadcast, 0, &kReadProperty, &kRequest, &out, nullptr, nullptr),
      IPC_STATUS_INVALID_ADDRESS);
  EXPECT_EQ(TsmlUnconfirmedSend(nullptr, &broadcast, 0, EncodeBytes, 8, &kRequest, nullptr),
            IPC_STATUS_OK);
  auto sent = Inbound(IPC_KIND_UNCONF_REQUEST);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].bytes[13], 8);
  EXPECT_EQ(sent[0].bytes[32], 0);
  EXPECT_TRUE(Inbound(IPC_KIND_CONF_REQUEST).empty());

  // The local MAC is 6 octets: a local destination of another length is
  // refused, one behind a router is not.
  LinkAddress shortMac = Device(1, 1);
  EXPECT_EQ(
      TsmlRequestExecute(nullptr, &shortMac, 0, &kReadProperty, &kRequest, &out, nullptr, nullptr),
      IPC_STATUS_INVALID_ADDRESS);
  // With a network number present, the destination counts as remote, so its one-octet MAC no
  // longer has to match the local MAC length.
  shortMac.net_present = 1;
  shortMac.net = 5;
  EXPECT_EQ(
      TsmlRequestExecute(nullptr, &shortMac, 0, &kReadProperty, &kRequest, &out, nullptr, nullptr),
      IPC_STATUS_OK);
  PduDescFree(&out);
}

// An encoder that always reports ASN_NO_ROOM, paired with service 12 and EncodedSize in kTooLong,
// so every request overflows whatever room it is given.
int OutOfRoom(const void*, TsmlStream*) { return ASN_NO_ROOM; }
constexpr TsmlServiceDescriptor kTooLong{12, EncodedSize, OutOfRoom};

// An encoder out of room: 7 when the request may go segmented, else 74; the
// TSM goes back to the pool either way.
TEST_F(TsmlClientTest, RequestTooLongForItsSegmentation) {
  TestDeadline deadline(std::chrono::seconds(30));
  Open();
  LinkAddress dest = Device(1);
  // By this table, segmentation values 0 and 1 give REQUEST_TOO_LONG, and 2 and 3 give
  // SEGMENTATION_NOT_SUPPORTED.
  constexpr uint32_t kTooLongFor[] = {IPC_STATUS_REQUEST_TOO_LONG, IPC_STATUS_REQUEST_TOO_LONG,
                                      IPC_STATUS_SEGMENTATION_NOT_SUPPORTED,
                                      IPC_STATUS_SEGMENTATION_NOT_SUPPORTED};
  for (uint32_t segmentation = 0; segmentation < 4; ++segmentation) {
    const uint32_t status = kTooLongFor[segmentation];
    CommParams p = CommMask(COMM_SEGMENTATION);
    p.segmentation = segmentation;
    PduDesc out{};
    EXPECT_EQ(TsmlRequestExecute(nullptr, &dest, 0, &kTooLong, &kRequest, &out, &p, nullptr),
              status)
        << "segmentation " << segmentation;
  }
  PlatMutexGuard g(g_tsml.cli_pool_lock);
  // After four failed encodes the free list again starts at slot 0 and that slot is CLI_FREE, so
  // no failure kept a TSM.
  EXPECT_EQ(g_tsml.cli_free, &g_tsml.cli_pool[0]);
  EXPECT_EQ(g_tsml.cli_pool[0].state, CLI_FREE);
}

// The daemon's acknowledgement of the request carries IPC_DAEMON_BAD_ADDRESS; TsmlSend maps it to
// IPC_STATUS_INVALID_ADDRESS and leaves the TSM allocated, not awaiting a confirmation, so the
// caller still has to release it.
TEST_F(TsmlClientTest, FailedAcknowledgementReturnsTheMappedStatus) {
  TestDeadline deadline(std::chrono::seconds(30));
  Open([](VmdBehaviour* b) { VmdRule(b, IPC_KIND_CONF_REQUEST).status = IPC_DAEMON_BAD_ADDRESS; });
  LinkAddress dest = Device(1);
  CliTsm* t = nullptr;
  ASSERT_EQ(TsmCliAllocConfirmed(ReadPropertyTo(&dest), false, 1, &t, nullptr), IPC_STATUS_OK);
  PduDesc d{};
  ASSERT_TRUE(PduDescAlloc(0, &d));
  EXPECT_EQ(TsmlSend(t, IPC_KIND_CONF_REQUEST, &d), IPC_STATUS_INVALID_ADDRESS);
  EXPECT_EQ(TsmCliState(t), CLI_ALLOCATED);
  EXPECT_TRUE(TsmCliRelease(t));
}

// The request stays in CLI_AWAIT_CONF because nothing answers it, a 50 ms wait times out, and an
// acknowledged cancel returns the TSM to CLI_ALLOCATED for release.
TEST_F(TsmlClientTest, CancelBeforeTheConfirmationReturnsTheTsm) {
  TestDeadline deadline(std::chrono::seconds(30));
  Open();
  Script(IPC_OUTCOME_OK, {}, /*noAnswer=*/true);
  LinkAddress dest = Device(1);
  CliTsm* t = nullptr;
  TsmCliInfo info{};
  ASSERT_EQ(TsmCliAllocConfirmed(ReadPropertyTo(&dest), false, 1, &t, &info), IPC_STATUS_OK);
  ASSERT_EQ(TsmlEncodeAndSend(&kReadProperty, &kRequest, t, &info), IPC_STATUS_OK);
  EXPECT_EQ(TsmCliState(t), CLI_AWAIT_CONF);
  EXPECT_EQ(TsmCliWait(t, 50), IPC_STATUS_WAIT_TIMEOUT);
  EXPECT_EQ(TsmlSend(t, IPC_KIND_CANCEL, nullptr), IPC_STATUS_OK);
  EXPECT_EQ(TsmCliState(t), CLI_ALLOCATED);
  EXPECT_TRUE(TsmCliRelease(t));
}

// Four blocking callers on their own threads and three async requests all wait on unanswered
// requests; dropping connection 0 must end every one of them with IPC_STATUS_NO_LINK, and the link
// stays down afterwards.
TEST_F(TsmlClientTest, LostLinkReleasesEveryWaiterAndLaterRequestsFail) {
  TestDeadline deadline(std::chrono::seconds(60));
  Open();
  Script(IPC_OUTCOME_OK, {}, /*noAnswer=*/true);
  LinkAddress dest = Device(1);
  constexpr int kSync = 4, kAsync = 3;
  std::vector<std::future<int>> sync;
  for (int i = 0; i < kSync; ++i) {
    // dest is captured by value so each thread passes a pointer to its own copy.
    sync.push_back(std::async(std::launch::async, [dest] {
      PduDesc out{};
      int s =
          TsmlRequestExecute(nullptr, &dest, 0, &kReadProperty, &kRequest, &out, nullptr, nullptr);
      PduDescFree(&out);
      return s;
    }));
  }
  std::vector<CliTsm*> async(kAsync);
  for (auto& t : async)
    ASSERT_EQ(
        TsmlRequestExecuteAsync(nullptr, &dest, 1, &kReadProperty, &kRequest, nullptr, nullptr, &t),
        IPC_STATUS_OK);
  // All seven requests must be outstanding before the drop, or a request could reach the closed
  // link instead of being released by the loss.
  AwaitInbound(IPC_KIND_CONF_REQUEST, kSync + kAsync);
  // Nothing answers the requests: every waiter, of either kind, is released
  // by the loss and only then.
  for (auto& f : sync)
    ASSERT_EQ(f.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  CliTsm* early = nullptr;
  // A timeout of 0 only polls: an empty queue here shows no async request finished before the
  // drop.
  ASSERT_EQ(TsmlAsyncWait(&early, 0), IPC_STATUS_WAIT_TIMEOUT);
  ASSERT_TRUE(VmdDrop(server_, 0));
  for (auto& f : sync) {
    ASSERT_EQ(f.wait_for(kTestWait), std::future_status::ready);
    EXPECT_EQ(f.get(), IPC_STATUS_NO_LINK);
  }
  for (int i = 0; i < kAsync; ++i) {
    CliTsm* t = nullptr;
    ASSERT_EQ(TsmlAsyncWait(&t, int32_t(kTestWait.count())), IPC_STATUS_OK);
    TsmCliInfo info{};
    ASSERT_TRUE(TsmCliInfoGet(t, &info));
    EXPECT_EQ(info.outcome, IPC_STATUS_NO_LINK);
    EXPECT_TRUE(TsmCliRelease(t));
  }
  PduDesc out{};
  EXPECT_EQ(
      TsmlRequestExecute(nullptr, &dest, 0, &kReadProperty, &kRequest, &out, nullptr, nullptr),
      IPC_STATUS_NO_LINK);
  // Calls that need the daemon fail with NO_LINK too, so no reconnection happened.
  EXPECT_EQ(TsmlProcessIdAdd(5), IPC_STATUS_NO_LINK);
}

// Confirmations read together wake every caller waiting for one (the first
// woken wakes the others), each with its own answer.
TEST_F(TsmlClientTest, ConfirmationsReadTogetherWakeEveryWaitingCaller) {
  TestDeadline deadline(std::chrono::seconds(60));
  // The daemon withholds its replies to confirmed requests until VmdReleaseWithheld, so the
  // confirmations can be made to arrive in one burst.
  Open([](VmdBehaviour* b) { VmdRule(b, IPC_KIND_CONF_REQUEST).withhold = true; });
  Script(IPC_OUTCOME_OK, kAck);
  LinkAddress dest = Device(1);
  constexpr int kCallers = 6;
  std::vector<std::future<std::pair<int, Bytes>>> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.push_back(std::async(std::launch::async, [dest] {
      PduDesc out{};
      int s =
          TsmlRequestExecute(nullptr, &dest, 0, &kReadProperty, &kRequest, &out, nullptr, nullptr);
      Bytes data = s == IPC_STATUS_OK ? Data(out) : Bytes{};
      PduDescFree(&out);
      return std::make_pair(s, data);
    }));
  }
  // Only once all six requests are held does the release put their confirmations on the link
  // together.
  AwaitInbound(IPC_KIND_CONF_REQUEST, kCallers);
  // What the daemon holds back goes out together.
  ASSERT_TRUE(WaitUntil([&] {
    VmdReleaseWithheld(server_, 0);
    return std::all_of(callers.begin(), callers.end(), [](auto& f) {
      return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
  }));
  for (auto& f : callers) {
    auto [status, data] = f.get();
    EXPECT_EQ(status, IPC_STATUS_OK);
    EXPECT_EQ(data, kAck);
  }
}

// An abandoned wait leaves the slot parked until the daemon's confirmation
// arrives, then the slot is free again.
TEST_F(TsmlClientTest, ReleaseWhileAwaitingTheConfirmationFreesTheSlotOnArrival) {
  TestDeadline deadline(std::chrono::seconds(30));
  Open();
  VmdScriptRule r;
  r.service = 12;
  r.delay_ms = 200;
  VmdScriptAdd(server_, r);
  LinkAddress dest = Device(1);
  CliTsm* t = nullptr;
  TsmCliInfo info{};
  ASSERT_EQ(TsmCliAllocConfirmed(ReadPropertyTo(&dest), false, 1, &t, &info), IPC_STATUS_OK);
  ASSERT_EQ(TsmlEncodeAndSend(&kReadProperty, &kRequest, t, &info), IPC_STATUS_OK);
  EXPECT_EQ(TsmCliWait(t, 1), IPC_STATUS_WAIT_TIMEOUT);
  EXPECT_TRUE(TsmCliRelease(t));
  // The TSM reads as not in use at once, but the slot only goes back on the free list after the
  // late confirmation arrives; slotFree polls for that under the pool lock.
  EXPECT_EQ(TsmCliState(t), TSM_NOT_IN_USE);
  auto slotFree = [t] {
    PlatMutexGuard g(g_tsml.cli_pool_lock);
    return t->state == CLI_FREE && g_tsml.cli_free == t;
  };
  EXPECT_TRUE(WaitUntil(slotFree));
}

}  // namespace

namespace {

// The parameter chooses the async flag passed to TsmCliAllocConfirmed, so the lost-link ending is
// checked on the queue and on the TSM's own waiter.
class TsmlCancelLostTest : public TsmlClientTest, public ::testing::WithParamInterface<bool> {};

// A cancel whose acknowledgement never comes is released by the lost link,
// and the transaction ends with outcome 9 on its own road (the TSM's waiter
// or the async queue).
TEST_P(TsmlCancelLostTest, LostLinkEndsAnOutstandingCancel) {
  TestDeadline deadline(std::chrono::seconds(30));
  const bool async = GetParam();
  Open([](VmdBehaviour* b) { VmdRule(b, IPC_KIND_CANCEL).withhold = true; });
  Script(IPC_OUTCOME_OK, {}, /*noAnswer=*/true);
  LinkAddress dest = Device(1);
  CliTsm* t = nullptr;
  TsmCliInfo info{};
  ASSERT_EQ(TsmCliAllocConfirmed(ReadPropertyTo(&dest), async, 1, &t, &info), IPC_STATUS_OK);
  ASSERT_EQ(TsmlEncodeAndSend(&kReadProperty, &kRequest, t, &info), IPC_STATUS_OK);
  // The cancel runs on its own thread because with its acknowledgement withheld it does not return
  // until the drop.
  auto cancel =
      std::async(std::launch::async, [t] { return TsmlSend(t, IPC_KIND_CANCEL, nullptr); });
  AwaitInbound(IPC_KIND_CANCEL, 1);
  EXPECT_EQ(TsmCliState(t), CLI_CANCEL_SENT);
  ASSERT_TRUE(VmdDrop(server_, 0));
  ASSERT_EQ(cancel.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(cancel.get(), IPC_STATUS_NO_LINK);
  if (async) {
    CliTsm* done = nullptr;
    ASSERT_EQ(TsmlAsyncWait(&done, 5000), IPC_STATUS_OK);
    EXPECT_EQ(done, t);
  } else {
    EXPECT_EQ(TsmCliWait(t, 5000), IPC_STATUS_OK);
  }
  ASSERT_TRUE(TsmCliInfoGet(t, &info));
  EXPECT_EQ(info.outcome, IPC_STATUS_NO_LINK);
  EXPECT_EQ(TsmCliState(t), CLI_ALLOCATED);
  EXPECT_TRUE(TsmCliRelease(t));
}

INSTANTIATE_TEST_SUITE_P(SyncAndAsync, TsmlCancelLostTest, ::testing::Bool());

// An acknowledgement of a response is the pending one only when both its
// TSM index and its identifier are the expected ones.
TEST(TsmlReqAckMatch, ResponseAcknowledgementNeedsIndexAndIdentifier) {
  // Only index 3 with identifier 70 matches the pending expectation; a wrong identifier, a wrong
  // index or both are rejected.
  struct Case {
    uint32_t index, id;
    bool accepted;
  } cases[] = {{3, 70, true}, {3, 71, false}, {4, 70, false}, {4, 71, false}};
  for (const Case& c : cases) {
    {
      // The pending expectation is set under control_lock, and pending_reply is cleared so a stale
      // pointer cannot pass as a match.
      PlatMutexGuard g(g_tsml.control_lock);
      g_tsml.pending_kind = IPC_KIND_SERVER_ACK;
      g_tsml.expected_index = 3;
      g_tsml.expected_id = 70;
      g_tsml.pending_reply = nullptr;
    }
    // A 64-byte header with the kind at offset 0, the TSM index at offset 4 and the identifier at
    // offset 8.
    uint8_t h[64] = {};
    IpcPut16(h, 0, IPC_KIND_SERVER_ACK);
    IpcPut32(h, 4, c.index);
    IpcPut32(h, 8, c.id);
    IpcMsg* marker = reinterpret_cast<IpcMsg*>(h);  // only stored, never read
    EXPECT_EQ(TsmlReqAckMatch(h, marker), c.accepted) << c.index << "/" << c.id;
    PlatMutexGuard g(g_tsml.control_lock);
    EXPECT_EQ(g_tsml.pending_reply == marker, c.accepted);
    // A match stores the message in pending_reply and clears pending_kind to 0; a mismatch leaves
    // both as they were.
    EXPECT_EQ(g_tsml.pending_kind, c.accepted ? 0 : IPC_KIND_SERVER_ACK);
    // Cleared after each case so the next case and later tests start with nothing pending.
    g_tsml.pending_kind = 0;
    g_tsml.pending_reply = nullptr;
  }
}

}  // namespace

namespace {

// Records one completion call; the defaults -1 and -2 cannot be real results, so they show whether
// the hook ran at all.
struct Completed {
  CliTsm* tsm = nullptr;
  int status = -1;
  Bytes data;
  int32_t state_during_call = -2;
};
Completed g_completed;

// The bytes and the TSM state are taken during the call, because the test reads them after the
// hook has released the TSM.
void RecordCompletion(CliTsm* tsm, int status, const TsmCliInfo* info) {
  g_completed.tsm = tsm;
  g_completed.status = status;
  g_completed.data.assign(info->data, info->data + info->length);
  g_completed.state_during_call = TsmCliState(tsm);
}

// TsmlHookAsync calls the context's completion with the mapped status (BACNET_ERROR here) and the
// raw error bytes while the TSM is still allocated, then releases the TSM; the context stays the
// test's to free.
TEST_F(TsmlClientTest, AsyncHookCallsTheCompletionThenReleases) {
  TestDeadline deadline(std::chrono::seconds(30));
  Open();
  Script(IPC_OUTCOME_ERROR, {0x91, 0x02, 0x91, 0x20});  // an Error: class 2, code 32
  auto* context = static_cast<TsmlRequestContext*>(TsmlConfParamAlloc());
  ASSERT_NE(context, nullptr);
  context->completion = RecordCompletion;
  LinkAddress dest = Device(1);
  CliTsm* t = nullptr;
  ASSERT_EQ(
      TsmlRequestExecuteAsync(nullptr, &dest, 0, &kReadProperty, &kRequest, nullptr, context, &t),
      IPC_STATUS_OK);
  CliTsm* done = nullptr;
  ASSERT_EQ(TsmlAsyncWait(&done, 10000), IPC_STATUS_OK);
  ASSERT_EQ(done, t);
  TsmlHookAsync(0, done);
  EXPECT_EQ(g_completed.tsm, t);
  EXPECT_EQ(g_completed.status, IPC_STATUS_BACNET_ERROR);
  EXPECT_EQ(g_completed.data, (Bytes{0x91, 0x02, 0x91, 0x20}));
  EXPECT_EQ(g_completed.state_during_call, CLI_ALLOCATED);
  EXPECT_EQ(TsmCliState(t), TSM_NOT_IN_USE);
  TsmlConfParamFree(context);
}

}  // namespace

namespace {

// The configured segment count and the request's own limit together set the largest frame in each
// direction.
struct CapCase {
  const char* name;
  uint32_t max_segs;      // Cli\Max_Seg_Accepted
  uint32_t request_segs;  // 0, or the request's own segments accepted
  uint32_t request;       // bytes of the request's payload
  uint32_t answer;        // bytes of the confirmation's payload
  int status;             // of the send
};

class TsmlFrameCapTest : public TsmlClientTest, public ::testing::WithParamInterface<CapCase> {};

// The link's frames are as large as the configuration admits, both ways: a
// request above that is refused unwritten with 7 (too long) and the link
// stays up.
TEST_P(TsmlFrameCapTest, FramesFollowTheConfiguredSegments) {
  TestDeadline deadline(std::chrono::seconds(60));
  const CapCase& k = GetParam();
  // Set before Open so the link's frame cap is derived from this value.
  TsmlConfigActive()->Max_Seg_Accepted = k.max_segs;
  Open();
  Script(IPC_OUTCOME_OK, Bytes(k.answer, 0x55));
  LinkAddress dest = Device(1);
  // The mask bit is set only for a nonzero request_segs, so 0 leaves the configured limit in
  // force.
  CommParams p = CommMask(k.request_segs ? uint32_t(COMM_MAX_SEGS_ACCEPTED) : 0u);
  p.max_segs_accepted = k.request_segs;
  CliTsm* t = nullptr;
  ASSERT_EQ(TsmCliAllocConfirmed(ReadPropertyTo(&dest, &p), false, 1, &t, nullptr), IPC_STATUS_OK);
  PduDesc d{};
  ASSERT_TRUE(PduDescAlloc(k.request, &d));
  std::memset(d.data, 0x0C, k.request);
  d.length = k.request;
  EXPECT_EQ(TsmlSend(t, IPC_KIND_CONF_REQUEST, &d), k.status);
  if (k.status == IPC_STATUS_OK) {
    ASSERT_EQ(TsmCliWait(t, -1), IPC_STATUS_OK);
    TsmCliInfo info{};
    ASSERT_TRUE(TsmCliInfoGet(t, &info));
    EXPECT_EQ(info.outcome, IPC_STATUS_OK);
    EXPECT_EQ(info.length, k.answer);
    auto sent = Inbound(IPC_KIND_CONF_REQUEST);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].length, 68 + k.request);
  } else {
    // A refused request leaves the TSM allocated and writes nothing to the link.
    EXPECT_EQ(TsmCliState(t), CLI_ALLOCATED);
    EXPECT_TRUE(Inbound(IPC_KIND_CONF_REQUEST).empty());
  }
  EXPECT_TRUE(TsmCliRelease(t));
  // A later request that succeeds shows the link survived the refused one.
  EXPECT_EQ(TsmlProcessIdAdd(1), IPC_STATUS_OK);
}

// With 1000 segments of 1476 bytes the cap is 1,476,000, so 1,100,000 and 1,200,000 fit and
// 1,476,001 is one byte over; with 32 configured, the request's own 1000 still admits a
// 1,200,000-byte confirmation.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TsmlFrameCapTest,
    ::testing::Values(
        CapCase{"LargeRequestAndConfirmation", 1000, 0, 1100000, 1200000, IPC_STATUS_OK},
        CapCase{"RequestsOwnSegmentsAdmitTheirConfirmation", 32, 1000, 10, 1200000, IPC_STATUS_OK},
        CapCase{"RequestAboveTheDefaultCap", 32, 0, IPC_MAX_PAYLOAD + 1, 1,
                IPC_STATUS_REQUEST_TOO_LONG},
        CapCase{"RequestAboveTheConfiguredCap", 1000, 0, 1476 * 1000 + 1, 1,
                IPC_STATUS_REQUEST_TOO_LONG}),
    [](const auto& info) { return std::string(info.param.name); });

// A request's own segment count cannot wrap the room its payload has: the
// room never goes beyond what the link sends.
TEST_F(TsmlClientTest, PayloadRoomNeverWraps) {
  TestDeadline deadline(std::chrono::seconds(30));
  Open();
  LinkAddress dest = Device(1);
  // 1470 x 2921749 is 3734 past 2^32.
  for (uint32_t segs : {2921749u, 0xFFFFFFFFu}) {
    CommParams p = CommMask(COMM_MAX_SEGS_TO_SEND);
    p.max_segs_to_send = segs;
    CliTsm* t = nullptr;
    TsmCliInfo info{};
    ASSERT_EQ(TsmCliAllocConfirmed(ReadPropertyTo(&dest, &p), false, 1, &t, &info), IPC_STATUS_OK);
    // Both counts leave the room at IPC_MAX_PAYLOAD, not the 3734 bytes a 32-bit wrap of the first
    // would give.
    EXPECT_EQ(info.max_payload, IPC_MAX_PAYLOAD) << segs;
    EXPECT_TRUE(TsmCliRelease(t));
  }
}

}  // namespace
