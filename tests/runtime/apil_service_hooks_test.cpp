// The service hook interface: registration by hook id, the ids that share
// a service, the decoded request a registered handler receives, the
// answers a handler gives to a confirmed request it kept, and velmorad's
// I-Am answers to a Who-Is reaching the application's I-Am hook.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "bacnet/bacnet_enums.h"
#include "bacnet/records_hooks.h"
#include "runtime/apil/apil_dispatch.h"
#include "runtime/apil/velmora.h"
#include "runtime/ipc/ipc_frame.h"
#include "tests/runtime/support/apil_fixture.h"
#include "tests/support/deadline.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t First(void*, const VelmoraAddress*, const VelmoraAddress*, void*) { return 1; }
uint32_t Second(void*, const VelmoraAddress*, const VelmoraAddress*, void*) { return 1; }

class ServiceHookTest : public ApilTest {
 protected:
  void Start() {
    StartCore();
    ASSERT_EQ(Init(), VELMORA_STATUS_OK);
  }
};

// Before Start the library is down, so both the set and the get are refused with NOT_INITIALIZED,
// even for an id that is accepted later.
TEST_F(ServiceHookTest, RegistrationNeedsTheLibraryAndAnIdWithAService) {
  TestDeadline deadline(std::chrono::seconds(60));
  VelmoraServiceHook got = First;
  EXPECT_EQ(VelmoraSetServiceHook(8, First), VELMORA_STATUS_NOT_INITIALIZED);
  EXPECT_EQ(VelmoraGetServiceHook(8, &got), VELMORA_STATUS_NOT_INITIALIZED);
  Start();
  struct Case {
    uint32_t hook;
    VelmoraStatus status;
  };
  // Ids up to 36 lie inside the hook table. Ids in that range with no service behind them give
  // NOT_SUPPORTED, while 37 and above, up to 0xFFFFFFFF, give INVALID_PARAMETER. The same status
  // is expected from both the set and the get.
  const Case cases[] = {
      {8, VELMORA_STATUS_OK},
      {9, VELMORA_STATUS_OK},
      {11, VELMORA_STATUS_OK},
      {12, VELMORA_STATUS_OK},
      {13, VELMORA_STATUS_OK},
      {14, VELMORA_STATUS_OK},
      {25, VELMORA_STATUS_OK},
      {35, VELMORA_STATUS_OK},
      {36, VELMORA_STATUS_OK},
      {0, VELMORA_STATUS_NOT_SUPPORTED},
      {10, VELMORA_STATUS_NOT_SUPPORTED},
      {34, VELMORA_STATUS_NOT_SUPPORTED},
      {37, VELMORA_STATUS_INVALID_PARAMETER},
      {0xFFFFFFFF, VELMORA_STATUS_INVALID_PARAMETER},
  };
  // Each get is handed got preset to Second, a value the set never stores, so a get that reports
  // nothing is caught by the comparison with First.
  for (const Case& c : cases) {
    EXPECT_EQ(VelmoraSetServiceHook(c.hook, First), c.status) << c.hook;
    got = Second;
    EXPECT_EQ(VelmoraGetServiceHook(c.hook, &got), c.status) << c.hook;
    // Ids 13 and 14 are left out of this check because they share their services with 35 and 36;
    // what each of those ids reports is tested in the next test.
    if (c.status == VELMORA_STATUS_OK && c.hook != 13 && c.hook != 14) {
      EXPECT_EQ(got, First) << c.hook;
    }
    // Clearing through nullptr must both succeed and read back as nullptr. It also empties the row
    // before the next case, so a later id of a shared service does not find an earlier case's
    // handler.
    if (c.status == VELMORA_STATUS_OK) {
      EXPECT_EQ(VelmoraSetServiceHook(c.hook, nullptr), VELMORA_STATUS_OK) << c.hook;
      EXPECT_EQ(VelmoraGetServiceHook(c.hook, &got), VELMORA_STATUS_OK) << c.hook;
      EXPECT_EQ(got, nullptr) << c.hook;
    }
  }
  // The out-pointer is required: a null one is refused even for an id that is otherwise accepted.
  EXPECT_EQ(VelmoraGetServiceHook(8, nullptr), VELMORA_STATUS_INVALID_PARAMETER);
  // Shut-down clears every registration.
  ASSERT_EQ(VelmoraSetServiceHook(8, First), VELMORA_STATUS_OK);
  VelmoraTerminate();
  // Only the library is restarted; the core started by Start is not started again before the
  // registration is read back.
  ASSERT_EQ(Init(), VELMORA_STATUS_OK);
  EXPECT_EQ(VelmoraGetServiceHook(8, &got), VELMORA_STATUS_OK);
  EXPECT_EQ(got, nullptr);
}

// Ids 13 and 35 (14 and 36) name one service: the later registration
// holds its row, and only the id it was made through reports it.
TEST_F(ServiceHookTest, TwoIdsOfOneServiceShareItsHandler) {
  TestDeadline deadline(std::chrono::seconds(60));
  Start();
  // Each pair is tried in both orders, so the rule holds whichever id of the service registers
  // first.
  for (auto [earlier, later] : {std::pair{13u, 35u}, {35u, 13u}, {14u, 36u}, {36u, 14u}}) {
    ASSERT_EQ(VelmoraSetServiceHook(earlier, First), VELMORA_STATUS_OK);
    ASSERT_EQ(VelmoraSetServiceHook(later, Second), VELMORA_STATUS_OK);
    VelmoraServiceHook got = First;
    // The earlier id registered First, yet it reports nullptr. The later registration replaced the
    // row, and only the id it came through reports it.
    EXPECT_EQ(VelmoraGetServiceHook(earlier, &got), VELMORA_STATUS_OK);
    EXPECT_EQ(got, nullptr) << earlier;
    EXPECT_EQ(VelmoraGetServiceHook(later, &got), VELMORA_STATUS_OK);
    EXPECT_EQ(got, Second) << later;
    // Clearing through the later id empties the shared row, so the next pair starts with no
    // handler in it.
    ASSERT_EQ(VelmoraSetServiceHook(later, nullptr), VELMORA_STATUS_OK);
  }
}

// The handler writes this state on the library's thread and the test reads it on its own. calls is
// atomic so that WaitUntil can poll it without the lock, while request and sender are read only
// under the lock.
struct IAmSeen {
  std::mutex lock;
  std::atomic<int> calls{0};
  VelmoraIAmRequest request{};
  VelmoraAddress sender{};
};
// A hook is a plain function with no context of the test's, so what it saw is passed back through
// a global.
IAmSeen g_iam;

// The handler copies the request only when it arrives without a transaction and with a request
// pointer. It copies the sender every time, and returns 0: the request is kept by the application.
uint32_t KeepIAm(void* transaction, const VelmoraAddress* sender, const VelmoraAddress*,
                 void* request) {
  std::lock_guard<std::mutex> g(g_iam.lock);
  if (!transaction && request)
    VelmoraIAmCopy(&g_iam.request, static_cast<VelmoraIAmRequest*>(request));
  g_iam.sender = *sender;
  // The count is raised last, inside the lock, so a waiter that sees it change finds the request
  // and the sender already stored once it takes the lock.
  ++g_iam.calls;
  return 0;
}

TEST_F(ServiceHookTest, AnIAmHandlerReceivesTheDecodedRequest) {
  TestDeadline deadline(std::chrono::seconds(60));
  Start();
  ASSERT_EQ(VelmoraSetServiceHook(VELMORA_HOOK_I_AM, KeepIAm), VELMORA_STATUS_OK);
  VmdIncoming in = VmdIncomingDefaults(core_);
  in.params.service = BACNET_UNCONFIRMED_I_AM;
  // Device (8,1234), max APDU 1476, segmentation 3, vendor 7.
  in.payload = {0xC4, 0x02, 0x00, 0x04, 0xD2, 0x22, 0x05, 0xC4, 0x91, 0x03, 0x21, 0x07};
  ASSERT_TRUE(VmdSendUnconfirmed(core_, 0, in));
  ASSERT_TRUE(WaitUntil([] { return g_iam.calls == 1; }));
  // The lock is held for every read below, so the handler cannot be rewriting the copy while it is
  // checked.
  std::lock_guard<std::mutex> g(g_iam.lock);
  EXPECT_EQ(VelmoraIAmGetDeviceInstance(&g_iam.request), 1234u);
  EXPECT_EQ(VelmoraIAmGetMaxApdu(&g_iam.request), 1476u);
  EXPECT_EQ(VelmoraIAmGetSegmentation(&g_iam.request), 3u);
  EXPECT_EQ(VelmoraIAmGetVendorId(&g_iam.request), 7u);
  EXPECT_EQ(g_iam.sender.mac_length, 1);
  // Kept by the application: the library made no image of it.
  EXPECT_EQ(VelmoraFindDeviceByInstance(1234), nullptr);
}

struct Decoded {
  std::mutex lock;
  std::atomic<int> calls{0};
  std::string text;  // what the handler read from the request
};
Decoded g_decoded;

// The handler renders the request as "instance type,instance name", which this test expects as
// "1234 0,1 AI-1". object_name is read as a NUL-ended C string. Returning 1 leaves the request to
// the library as well.
uint32_t ReadIHave(void*, const VelmoraAddress*, const VelmoraAddress*, void* request) {
  const auto* r = static_cast<const VelmoraIHaveRequest*>(request);
  std::lock_guard<std::mutex> g(g_decoded.lock);
  g_decoded.text = std::to_string(r->device_instance) + " " + std::to_string(r->object_id.type) +
                   "," + std::to_string(r->object_id.instance) + " " +
                   static_cast<const char*>(r->object_name);
  ++g_decoded.calls;
  return 1;
}

// The handler renders process, initiating device, monitored object instance, time remaining and
// value count, then one property per value. For the test's case this gives "7 1001 1 60 2 85 111":
// two values, with properties 85 and 111.
uint32_t ReadCov(void*, const VelmoraAddress*, const VelmoraAddress*, void* request) {
  const auto* r = static_cast<const VelmoraCovNotifRequest*>(request);
  std::lock_guard<std::mutex> g(g_decoded.lock);
  g_decoded.text = std::to_string(r->process_id) + " " +
                   std::to_string(r->initiating_device.instance) + " " +
                   std::to_string(r->monitored_object.instance) + " " +
                   std::to_string(r->time_remaining) + " " + std::to_string(r->count);
  // Only count entries of values are read, so a notification with no values adds nothing after the
  // count.
  for (uint32_t i = 0; i < r->count; ++i)
    g_decoded.text += " " + std::to_string(r->values[i].property);
  ++g_decoded.calls;
  return 1;
}

// Each unconfirmed hook's handler gets its request in its decoded form.
TEST_F(ServiceHookTest, UnconfirmedHandlersReceiveTheirDecodedForms) {
  TestDeadline deadline(std::chrono::seconds(60));
  Start();
  // Process id 7, the one the COV case's expected text starts with, is added before that
  // notification is sent.
  ASSERT_EQ(VelmoraProcessIdAdd(7), VELMORA_STATUS_OK);
  struct Case {
    uint32_t hook;
    uint8_t service;
    VelmoraServiceHook handler;
    Bytes request;
    std::string seen;
  };
  const Case cases[] = {
      {VELMORA_HOOK_I_HAVE,
       BACNET_UNCONFIRMED_I_HAVE,
       ReadIHave,
       {0xC4, 0x02, 0x00, 0x04, 0xD2, 0xC4, 0x00, 0x00, 0x00, 0x01, 0x75, 0x05, 0x00, 0x41, 0x49,
        0x2D, 0x31},
       "1234 0,1 AI-1"},
      {VELMORA_HOOK_UNCONFIRMED_COV_NOTIF,
       BACNET_UNCONFIRMED_COV_NOTIFICATION,
       ReadCov,
       {0x09, 0x07, 0x1C, 0x02, 0x00, 0x03, 0xE9, 0x2C, 0x00, 0x00, 0x00,
        0x01, 0x39, 0x3C, 0x4E, 0x09, 0x55, 0x2E, 0x44, 0x41, 0xAC, 0x00,
        0x00, 0x2F, 0x09, 0x6F, 0x2E, 0x82, 0x04, 0x40, 0x2F, 0x4F},
       "7 1001 1 60 2 85 111"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(VelmoraSetServiceHook(c.hook, c.handler), VELMORA_STATUS_OK);
    // g_decoded is shared by both cases, so the wait is for one call more than before this case. A
    // call left over from the previous case cannot satisfy it.
    const int before = g_decoded.calls;
    VmdIncoming in = VmdIncomingDefaults(core_);
    in.params.service = c.service;
    in.payload = c.request;
    ASSERT_TRUE(VmdSendUnconfirmed(core_, 0, in));
    ASSERT_TRUE(WaitUntil([&] { return g_decoded.calls == before + 1; })) << c.hook;
    std::lock_guard<std::mutex> g(g_decoded.lock);
    EXPECT_EQ(g_decoded.text, c.seen) << c.hook;
  }
}

// ---- a kept confirmed request and its answers -----------------------------

// Process 7, device (8,1001), analog-input 1, Present_Value 21.5.
const Bytes kCovNotification = {0x09, 0x07, 0x1C, 0x02, 0x00, 0x03, 0xE9, 0x2C, 0x00,
                                0x00, 0x00, 0x01, 0x39, 0x00, 0x4E, 0x09, 0x55, 0x2E,
                                0x44, 0x41, 0xAC, 0x00, 0x00, 0x2F, 0x4F};
// ReadProperty of device 1001's Object_Name.
const Bytes kReadName = {0x0C, 0x02, 0x00, 0x03, 0xE9, 0x19, 0x4D};

// This is the state the handler leaves for the test: the transaction handle the answer calls take,
// the notification's process id and value count, and the property and float of its first value.
struct Kept {
  std::mutex lock;
  std::atomic<int> calls{0};
  void* transaction = nullptr;
  uint32_t process = 0, count = 0, property = 0;
  float value = 0;
};
Kept g_kept;

// The handler stores whatever transaction the library passed and returns 0. The request therefore
// stays with the application until one of the answer calls, or a discard, is made with that
// handle.
uint32_t KeepRequest(void* transaction, const VelmoraAddress*, const VelmoraAddress*,
                     void* request) {
  std::lock_guard<std::mutex> g(g_kept.lock);
  g_kept.transaction = transaction;
  if (auto* cov = static_cast<VelmoraCovNotifRequest*>(request)) {
    g_kept.process = cov->process_id;
    g_kept.count = cov->count;
    // With no values, property and value keep what an earlier request left in them.
    if (cov->count > 0) {
      g_kept.property = cov->values[0].property;
      // The first four octets of the value's buffer are read as a float; for the notifications
      // used here they give 21.5.
      std::memcpy(&g_kept.value, cov->values[0].value.buffer, sizeof g_kept.value);
    }
  }
  ++g_kept.calls;
  return 0;
}

class KeptRequestTest : public ServiceHookTest {
 protected:
  void SetUp() override {
    ServiceHookTest::SetUp();
    Start();
    ASSERT_EQ(VelmoraProcessIdAdd(7), VELMORA_STATUS_OK);
    // The counter is reset per test because g_kept outlives the fixture; Keep waits relative to
    // this value.
    g_kept.calls = 0;
    // A request the handler never saw leaves no transaction of an earlier one.
    std::lock_guard<std::mutex> g(g_kept.lock);
    g_kept.transaction = nullptr;
  }

  // Injects the request and waits until the handler has kept it.
  void* Keep(uint8_t service, const Bytes& request) {
    // Keep waits for one handler call more than it had seen before, so each Keep waits for its own
    // request.
    const int before = g_kept.calls;
    // Inject stores the index, identifier and start point of this request in the members, which
    // Answer then uses to find the reply to it.
    after_ = Inject(service, request, &index_, &identifier_);
    EXPECT_TRUE(WaitUntil([&] { return g_kept.calls == before + 1; }));
    std::lock_guard<std::mutex> g(g_kept.lock);
    return g_kept.transaction;
  }
  // Answer always looks for the reply to the most recent Keep, since each Keep overwrites index_,
  // identifier_ and after_.
  VmdFrame Answer() { return WaitAnswer(index_, identifier_, after_); }

  uint32_t index_ = 0, identifier_ = 0;
  uint64_t after_ = 0;
};

// The payload length is read as 32 bits at IPC_OFF_PAYLOAD_LEN, and that many octets are taken
// from IPC_OFF_PAYLOAD on. An Error of class 2, code 32 gives the four octets 91 02 91 20.
Bytes PayloadOf(const VmdFrame& f) {
  const uint32_t n = IpcGet32(f.bytes, IPC_OFF_PAYLOAD_LEN);
  return Bytes(f.bytes.begin() + IPC_OFF_PAYLOAD, f.bytes.begin() + IPC_OFF_PAYLOAD + n);
}

struct ReplyCase {
  const char* name;
  // A lambda with no capture converts to this plain function pointer, which lets the cases with
  // extra arguments sit in the same table as the one-argument calls.
  VelmoraStatus (*reply)(void* transaction);
  uint16_t kind;
  Bytes data;
};

TEST_F(KeptRequestTest, AKeptNotificationIsAnsweredByEachReply) {
  TestDeadline deadline(std::chrono::seconds(60));
  ASSERT_EQ(VelmoraSetServiceHook(VELMORA_HOOK_CONFIRMED_COV_NOTIF, KeepRequest),
            VELMORA_STATUS_OK);
  // In the two-octet case, code 300 (0x012C) does not fit one octet, so it is sent as 01 2C after
  // a tag of length 2. Code 32 in the case before it fits in one octet, 20.
  const ReplyCase cases[] = {
      {"SimpleACK", VelmoraServiceSendSimpleAck, IPC_KIND_SERVER_ACK, {}},
      {"Error",
       [](void* t) { return VelmoraServiceSendError(t, 2, 32); },
       IPC_KIND_SERVER_ERROR,
       {0x91, 0x02, 0x91, 0x20}},
      {"Error, two-octet code",
       [](void* t) { return VelmoraServiceSendError(t, 5, 300); },
       IPC_KIND_SERVER_ERROR,
       {0x91, 0x05, 0x92, 0x01, 0x2C}},
      {"Reject",
       [](void* t) { return VelmoraServiceSendReject(t, 4); },
       IPC_KIND_SERVER_REJECT,
       {0x04}},
      {"Abort",
       [](void* t) { return VelmoraServiceSendAbort(t, 3); },
       IPC_KIND_SERVER_ABORT,
       {0x03}},
      {"Discard", VelmoraServiceDiscard, IPC_KIND_SERVER_DROP, {}},
  };
  for (const ReplyCase& c : cases) {
    // A fresh request is kept for each case, and its decoded fields are checked again before that
    // case's reply.
    void* tsm = Keep(1, kCovNotification);
    ASSERT_NE(tsm, nullptr) << c.name;
    {
      std::lock_guard<std::mutex> g(g_kept.lock);
      EXPECT_EQ(g_kept.process, 7u) << c.name;
      EXPECT_EQ(g_kept.count, 1u) << c.name;
      EXPECT_EQ(g_kept.property, 85u) << c.name;
      EXPECT_EQ(g_kept.value, 21.5f) << c.name;
    }
    EXPECT_EQ(c.reply(tsm), VELMORA_STATUS_OK) << c.name;
    const VmdFrame f = Answer();
    EXPECT_EQ(f.kind, c.kind) << c.name;
    // A discard produces a drop frame with no payload of interest, so only its kind is compared.
    if (c.kind != IPC_KIND_SERVER_DROP) {
      EXPECT_EQ(PayloadOf(f), c.data) << c.name;
    }
  }
}

// An answer the service does not have, or cannot carry, is refused and
// sends nothing: the request stays with the handler, which answers it.
TEST_F(KeptRequestTest, AnAnswerTheServiceLacksLeavesTheRequestKept) {
  TestDeadline deadline(std::chrono::seconds(60));
  // ReadProperty and WritePropertyMultiple get the handler through ApilHandlerSet, using a row
  // built here with the service code and the confirmed table.
  constexpr VelmoraHookDescriptor kReadPropertyRow = {
      0, nullptr, nullptr, BACNET_SERVICE_READ_PROPERTY, APIL_TABLE_CONFIRMED};
  constexpr VelmoraHookDescriptor kWriteMultipleRow = {
      0, nullptr, nullptr, BACNET_SERVICE_WRITE_PROPERTY_MULTIPLE, APIL_TABLE_CONFIRMED};
  ASSERT_TRUE(ApilHandlerSet(&kReadPropertyRow, KeepRequest));
  ASSERT_TRUE(ApilHandlerSet(&kWriteMultipleRow, KeepRequest));
  ASSERT_EQ(VelmoraSetServiceHook(VELMORA_HOOK_CONFIRMED_COV_NOTIF, KeepRequest),
            VELMORA_STATUS_OK);

  void* tsm = Keep(12, kReadName);
  // A SimpleACK is not an answer ReadProperty has. It is refused with ILLEGAL_RESPONSE and nothing
  // is sent, so the same handle can still answer with a Reject.
  EXPECT_EQ(VelmoraServiceSendSimpleAck(tsm), VELMORA_STATUS_ILLEGAL_RESPONSE);
  EXPECT_EQ(VelmoraServiceSendReject(tsm, 9), VELMORA_STATUS_OK);
  VmdFrame f = Answer();
  EXPECT_EQ(f.kind, IPC_KIND_SERVER_REJECT);
  EXPECT_EQ(PayloadOf(f), Bytes{9});

  // WritePropertyMultiple answers failures with its own error.
  const Bytes writeName = {0x0C, 0x00, 0x00, 0x00, 0x01, 0x1E, 0x09, 0x55,
                           0x2E, 0x44, 0x41, 0xAC, 0x00, 0x00, 0x2F, 0x1F};
  tsm = Keep(16, writeName);
  // The refused Error leaves the request kept, so the SimpleACK after it is accepted and sent.
  EXPECT_EQ(VelmoraServiceSendError(tsm, 2, 40), VELMORA_STATUS_ILLEGAL_RESPONSE);
  EXPECT_EQ(VelmoraServiceSendSimpleAck(tsm), VELMORA_STATUS_OK);
  EXPECT_EQ(Answer().kind, IPC_KIND_SERVER_ACK);

  tsm = Keep(1, kCovNotification);
  // 0x10000 is one past the largest 16-bit value, so a class or code of that size is refused,
  // whichever of the two it is in. The request stays kept, and it is then discarded.
  EXPECT_EQ(VelmoraServiceSendError(tsm, 0x10000, 0), VELMORA_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(VelmoraServiceSendError(tsm, 2, 0x10000), VELMORA_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(VelmoraServiceDiscard(tsm), VELMORA_STATUS_OK);
  EXPECT_EQ(Answer().kind, IPC_KIND_SERVER_DROP);
}

// A current client names properties above 22 bits: such a request reaches
// the handler like any other. A ReadProperty of lighting-output 1's
// property 4194342 (1B 40 00 26), and a COV notification whose value is
// that property's, each answered by the handler.
TEST_F(KeptRequestTest, ARequestForAPropertyAboveTwentyTwoBitsReachesTheHandler) {
  TestDeadline deadline(std::chrono::seconds(60));
  constexpr VelmoraHookDescriptor kReadPropertyRow = {
      0, nullptr, nullptr, BACNET_SERVICE_READ_PROPERTY, APIL_TABLE_CONFIRMED};
  ASSERT_TRUE(ApilHandlerSet(&kReadPropertyRow, KeepRequest));
  ASSERT_EQ(VelmoraSetServiceHook(VELMORA_HOOK_CONFIRMED_COV_NOTIF, KeepRequest),
            VELMORA_STATUS_OK);

  // The ReadProperty request carries the property in three octets, 40 00 26, as the test's comment
  // gives it.
  const Bytes readNew = {0x0C, 0x0D, 0x80, 0x00, 0x01, 0x1B, 0x40, 0x00, 0x26};
  void* tsm = Keep(BACNET_SERVICE_READ_PROPERTY, readNew);
  ASSERT_NE(tsm, nullptr);
  EXPECT_EQ(VelmoraServiceSendError(tsm, 2, 32), VELMORA_STATUS_OK);
  VmdFrame f = Answer();
  EXPECT_EQ(f.kind, IPC_KIND_SERVER_ERROR);
  EXPECT_EQ(PayloadOf(f), (Bytes{0x91, 0x02, 0x91, 0x20}));

  const Bytes covNew = {0x09, 0x07, 0x1C, 0x02, 0x00, 0x03, 0xE9, 0x2C, 0x0D,
                        0x80, 0x00, 0x01, 0x39, 0x00, 0x4E, 0x0B, 0x40, 0x00,
                        0x26, 0x2E, 0x44, 0x41, 0xAC, 0x00, 0x00, 0x2F, 0x4F};
  tsm = Keep(BACNET_SERVICE_COV_NOTIFICATION, covNew);
  ASSERT_NE(tsm, nullptr);
  {
    std::lock_guard<std::mutex> g(g_kept.lock);
    EXPECT_EQ(g_kept.count, 1u);
    // 4194342 is 4194304 (2^22) plus 38, so the property lies just past the 22-bit range, whose
    // largest value is 4194303.
    EXPECT_EQ(g_kept.property, 4194342u);
    EXPECT_EQ(g_kept.value, 21.5f);
  }
  EXPECT_EQ(VelmoraServiceSendSimpleAck(tsm), VELMORA_STATUS_OK);
  EXPECT_EQ(Answer().kind, IPC_KIND_SERVER_ACK);
}

// Only a request a handler kept can be answered through these calls.
TEST_F(KeptRequestTest, OnlyAKeptRequestIsAnswered) {
  TestDeadline deadline(std::chrono::seconds(60));
  // With no transaction handle, every answer call is refused before anything else is looked at.
  EXPECT_EQ(VelmoraServiceSendSimpleAck(nullptr), VELMORA_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(VelmoraServiceSendAbort(nullptr, 1), VELMORA_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(VelmoraServiceDiscard(nullptr), VELMORA_STATUS_INVALID_PARAMETER);
  ASSERT_EQ(VelmoraSetServiceHook(VELMORA_HOOK_CONFIRMED_COV_NOTIF, KeepRequest),
            VELMORA_STATUS_OK);
  // After the shut-down a request once kept names freed transactions.
  void* tsm = Keep(1, kCovNotification);
  ASSERT_EQ(VelmoraServiceDiscard(tsm), VELMORA_STATUS_OK);
  EXPECT_EQ(Answer().kind, IPC_KIND_SERVER_DROP);
  VelmoraTerminate();
  // After VelmoraTerminate each call checks that the library is up before it uses the handle. The
  // stale handle therefore gets NOT_INITIALIZED from every one of the five calls.
  EXPECT_EQ(VelmoraServiceSendSimpleAck(tsm), VELMORA_STATUS_NOT_INITIALIZED);
  EXPECT_EQ(VelmoraServiceSendError(tsm, 2, 32), VELMORA_STATUS_NOT_INITIALIZED);
  EXPECT_EQ(VelmoraServiceSendReject(tsm, 1), VELMORA_STATUS_NOT_INITIALIZED);
  EXPECT_EQ(VelmoraServiceSendAbort(tsm, 1), VELMORA_STATUS_NOT_INITIALIZED);
  EXPECT_EQ(VelmoraServiceDiscard(tsm), VELMORA_STATUS_NOT_INITIALIZED);
}

// ---- velmorad's I-Am answers to a Who-Is reach the application ------------

std::string IAmSite() {
  // The velmorad site has two devices. Device 1001 is on the local network with a six-octet MAC
  // and sets only a vendor, and the test expects max APDU 1476 and segmentation 0 from it. Device
  // 2001 is on network 5 with a one-octet MAC, max APDU 50, vendor 260 and no-segmentation, which
  // arrives as segmentation 3.
  return R"([daemon]
mac = 7f:00:00:01:ba:c0

[device 1001]
mac = c0:a8:01:0a:ba:c0
vendor = 7

[device 2001]
mac = 01
network = 5
max_apdu = 50
segmentation = no-segmentation
vendor = 260
)";
}

// I-Am copies and their senders are pushed as pairs, so the two vectors stay the same length and
// index i of one matches index i of the other.
struct Answers {
  std::mutex lock;
  std::vector<VelmoraIAmRequest> seen;
  std::vector<VelmoraAddress> from;
  size_t Size() {
    std::lock_guard<std::mutex> g(lock);
    return seen.size();
  }
};
Answers g_answers;

// Every I-Am is copied out whole, because the test reads it after the call has returned. Returning
// 1 lets the library image the device too, which WaitDevices checks.
uint32_t CollectIAm(void*, const VelmoraAddress* sender, const VelmoraAddress*, void* request) {
  std::lock_guard<std::mutex> g(g_answers.lock);
  VelmoraIAmRequest r{};
  VelmoraIAmCopy(&r, static_cast<const VelmoraIAmRequest*>(request));
  g_answers.seen.push_back(r);
  g_answers.from.push_back(*sender);
  return 1;  // the library images the device as well
}

class IAmFromVelmoradTest : public ApilTest {
 protected:
  void SetUp() override {
    ApilTest::SetUp();
    StartProgram(kVelmorad, IAmSite());
    ASSERT_EQ(Init(), VELMORA_STATUS_OK);
    // g_answers is global, so it is cleared under its lock before each test's Who-Is.
    std::lock_guard<std::mutex> g(g_answers.lock);
    g_answers.seen.clear();
    g_answers.from.clear();
  }
};

TEST_F(IAmFromVelmoradTest, TheIAmHookReceivesEveryAnswerToAWhoIs) {
  TestDeadline deadline(std::chrono::seconds(60));
  ASSERT_EQ(VelmoraSetServiceHook(VELMORA_HOOK_I_AM, CollectIAm), VELMORA_STATUS_OK);
  const VelmoraAddress all = GlobalBroadcast();
  ASSERT_EQ(VelmoraWhoIs(&all, -1, -1), VELMORA_STATUS_OK);
  // The wait is for exactly two answers, one for each device in the site.
  ASSERT_TRUE(WaitUntil([] { return g_answers.Size() == 2; }));
  EXPECT_TRUE(WaitDevices(2));
  std::lock_guard<std::mutex> g(g_answers.lock);
  // The answers may come in either order, so each one is matched by its device instance rather
  // than by its index.
  for (size_t i = 0; i < g_answers.seen.size(); ++i) {
    const VelmoraIAmRequest& r = g_answers.seen[i];
    const VelmoraAddress& at = g_answers.from[i];
    if (VelmoraIAmGetDeviceInstance(&r) == 1001) {
      EXPECT_EQ(VelmoraIAmGetMaxApdu(&r), 1476u);
      EXPECT_EQ(VelmoraIAmGetSegmentation(&r), 0u);
      EXPECT_EQ(VelmoraIAmGetVendorId(&r), 7u);
      // remote 0 and a six-octet MAC mark device 1001 as local. Device 2001 is reached through
      // network 5 with a one-octet MAC.
      EXPECT_EQ(at.remote, 0);
      EXPECT_EQ(at.mac_length, 6);
    } else {
      EXPECT_EQ(VelmoraIAmGetDeviceInstance(&r), 2001u);
      EXPECT_EQ(VelmoraIAmGetMaxApdu(&r), 50u);
      EXPECT_EQ(VelmoraIAmGetSegmentation(&r), 3u);
      EXPECT_EQ(VelmoraIAmGetVendorId(&r), 260u);
      EXPECT_EQ(at.network, 5);
      EXPECT_EQ(at.mac_length, 1);
    }
  }
}

}  // namespace
