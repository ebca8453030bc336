// ReadProperty and ReadPropertyMultiple by address against the velmorad
// program and a test site: values, elements and whole objects, the errors a
// device answers (inside a ReadPropertyMultiple, beside the values),
// aborts, time-outs; the same asynchronously, completed on the delivery
// thread with everything given back first, and ended by the shut-down. An
// in-process daemon core shows what is refused before anything is sent and
// answers that do not echo the request.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bacnet/asn_datatype_code.h"
#include "bacnet/bacnet_enums.h"
#include "runtime/apil/velmora.h"
#include "runtime/ipc/ipc_frame.h"
#include "runtime/osa/cfg.h"
#include "tests/runtime/support/apil_fixture.h"
#include "tests/support/deadline.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kUnknownProperty = 9999;
constexpr VelmoraObjectId kInput{0, 1};
constexpr VelmoraObjectId kValue{2, 2};
constexpr VelmoraObjectId kAnyDevice{8, 0x3FFFFF};

// The network is compared only for remote addresses. The MAC bytes are compared over a's length
// only after both lengths are found equal, so memcmp never reads past the shorter MAC.
bool SameAddress(const VelmoraAddress& a, const VelmoraAddress& b) {
  return a.remote == b.remote && (!a.remote || a.network == b.network) &&
         a.mac_length == b.mac_length && std::memcmp(a.mac, b.mac, a.mac_length) == 0;
}

// Failures of either setter are recorded through EXPECT_TRUE, but a request is still returned. The
// default index -1 is the one every whole-property read here uses; 0 and 16 pick the length and
// one element of an array.
VelmoraReadPropertyRequest Request(VelmoraObjectId id, uint32_t property, int32_t index = -1) {
  VelmoraReadPropertyRequest r{};
  EXPECT_TRUE(VelmoraReadPropertyRequestInit(&r, &id, property));
  EXPECT_TRUE(VelmoraReadPropertyRequestSetArrayIndex(&r, index));
  return r;
}

// No callback, context or handle pointer is passed, so the call returns only with the outcome: the
// value filled, or a failure status with failure written when one was given.
VelmoraStatus Read(const VelmoraAddress& at, const VelmoraReadPropertyRequest& r,
                   VelmoraAnyValue* value, VelmoraFailure* failure = nullptr,
                   VelmoraAllocator* allocator = nullptr) {
  return VelmoraReadPropertyByAddress(0, &at, &r, nullptr, nullptr, nullptr, value, failure,
                                      allocator);
}

// One read-access specification with its references, and its result with
// room for `capacity` elements of 32-byte values.
struct Multi {
  // spec keeps a pointer into refs' buffer. Moving a std::vector keeps its buffer, so spec stays
  // valid when a vector<Multi> grows and moves its Multis.
  std::vector<VelmoraPropRef> refs;
  VelmoraReadAccessSpec spec{};
  std::vector<VelmoraReadResult> elements;
  // Each array of four uint64_t gives one result 32 bytes of 8-byte-aligned storage. elements[i]
  // points at values[i], which also survives a move.
  std::vector<std::array<uint64_t, 4>> values;
  Multi(VelmoraObjectId id, std::vector<VelmoraPropRef> r, uint32_t capacity)
      : refs(std::move(r)), elements(capacity), values(capacity) {
    VelmoraReadAccessSpecInit(&spec, &id, refs.data(), uint32_t(refs.size()));
    for (uint32_t i = 0; i < capacity; ++i)
      VelmoraReadResultInitBuffer(&elements[i], values[i].data(), sizeof values[i]);
  }
  // With a capacity of zero no buffer is set on the result. The zero-capacity parts below are read
  // through an allocator instead.
  VelmoraReadMultiResult Result() {
    VelmoraReadMultiResult r{};
    if (!elements.empty())
      VelmoraReadMultiResultSetBuffer(&r, elements.data(), uint32_t(elements.size()));
    return r;
  }
};

// Specifications and results of several Multis, side by side.
struct MultiRequest {
  std::vector<VelmoraReadAccessSpec> specs;
  std::vector<VelmoraReadMultiResult> results;
  VelmoraReadMultiRequest list{};
  explicit MultiRequest(std::vector<Multi>& parts) {
    for (Multi& m : parts) {
      specs.push_back(m.spec);
      results.push_back(m.Result());
    }
    VelmoraReadMultiRequestInit(&list, specs.data(), uint32_t(specs.size()));
  }
};

// m->results must hold one result per specification in m->list. With no callback, context or
// handle pointer the call returns only once the whole answer is in.
VelmoraStatus ReadMultiple(const VelmoraAddress& at, MultiRequest* m,
                           VelmoraFailure* failure = nullptr,
                           VelmoraAllocator* allocator = nullptr) {
  return VelmoraReadPropertyMultipleByAddress(0, &at, &m->list, nullptr, nullptr, nullptr,
                                              m->results.data(), failure, allocator);
}

// Linux limits thread names to 15 characters plus the terminator, hence the 16-byte buffer.
std::string ThreadName() {
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

// What the callbacks were given.
struct Completion {
  // The addresses are copied out of the pointers the callback receives, so they can still be
  // checked after it has returned.
  VelmoraRequestHandle handle;
  VelmoraAddress remote, local;
  VelmoraStatus status;
  const void* record;  // the request, or the results
  // This is 1 for single reads, and the number of results for ReadPropertyMultiple.
  uint32_t count;
  VelmoraFailure* failure;
  std::string thread;
};

struct Inbox {
  std::mutex lock;
  std::condition_variable arrived;
  std::vector<Completion> done;
  // Run by a callback before it returns (with the lock not held).
  std::function<void(const Completion&)> then;

  // then runs before the lock is taken, so it may call Taken or start a read without deadlocking.
  // Its effects therefore happen before the completion becomes visible to WaitFor.
  void Add(const Completion& c) {
    if (then) then(c);
    std::lock_guard<std::mutex> g(lock);
    done.push_back(c);
    arrived.notify_all();
  }
  // Returns false when kTestWait passes before n completions have arrived, so a missing callback
  // fails the test instead of hanging it.
  bool WaitFor(size_t n) {
    std::unique_lock<std::mutex> g(lock);
    return arrived.wait_for(g, kTestWait, [&] { return done.size() >= n; });
  }
  std::vector<Completion> Taken() {
    std::lock_guard<std::mutex> g(lock);
    return done;
  }
};
// The callbacks are plain functions and every read passes a null context, so they reach the test's
// inbox through this pointer. SetUp sets it, and TearDown clears it.
Inbox* g_inbox = nullptr;

// The value argument is ignored; the request pointer recorded as record is what tells which read
// completed.
void OnRead(VelmoraRequestHandle h, const VelmoraAddress* remote, const VelmoraAddress* local,
            VelmoraStatus status, const VelmoraReadPropertyRequest* what, VelmoraAnyValue*,
            VelmoraFailure* failure) {
  g_inbox->Add({h, *remote, *local, status, what, 1, failure, ThreadName()});
}

// record is the caller's results array, which identifies the ReadPropertyMultiple; count is its
// length.
void OnReadMultiple(VelmoraRequestHandle h, const VelmoraAddress* remote,
                    const VelmoraAddress* local, VelmoraStatus status,
                    VelmoraReadMultiResult* results, uint32_t count, VelmoraFailure* failure) {
  g_inbox->Add({h, *remote, *local, status, results, count, failure, ThreadName()});
}

class ApilReadAddrTest : public ApilTest {
 protected:
  void SetUp() override {
    ApilTest::SetUp();
    g_inbox = &inbox_;
  }
  // The pointer is cleared only after the base tear-down, so any callback run during that
  // tear-down still finds the inbox.
  void TearDown() override {
    ApilTest::TearDown();
    g_inbox = nullptr;
  }
  // The time-out chosen here decides how long reads to the silent and absent sites take to fail.
  // The shut-down test passes a much larger one so that its reads are still out when it
  // terminates.
  void Start(uint32_t apduTimeout = 300) {
    StartProgram(kVelmorad, ReadTestSite(apduTimeout));
    ASSERT_EQ(Init(), VELMORA_STATUS_OK);
  }
  Inbox inbox_;
};

TEST_F(ApilReadAddrTest, ReadsAPropertyAtAnAddress) {
  TestDeadline deadline(std::chrono::seconds(60));
  Start();
  float real[2] = {};
  // The value starts with type -1 and count 0, and the read fills in both. Two floats give eight
  // bytes of room.
  VelmoraAnyValue value{-1, real, sizeof real, 0};
  ASSERT_EQ(Read(kSiteOne, Request(kInput, BACNET_PROP_PRESENT_VALUE), &value), VELMORA_STATUS_OK);
  EXPECT_EQ(value.type, ASN_TYPE_REAL);
  EXPECT_EQ(real[0], 21.5f);
  VelmoraPriorityValue slot{};
  VelmoraAnyValue priority{-1, &slot, sizeof slot, 0};
  // Index 16 reads the last slot of the priority array.
  ASSERT_EQ(Read(kSiteOne, Request(kValue, BACNET_PROP_PRIORITY_ARRAY, 16), &priority),
            VELMORA_STATUS_OK);
  EXPECT_EQ(priority.type, ASN_TYPE_PRIORITY_VALUE);
  EXPECT_EQ(VelmoraPriorityValueGetReal(&slot), 3.0f);
  uint32_t length[2] = {};
  VelmoraAnyValue count{-1, length, sizeof length, 0};
  // Index 0 reads the array's length rather than an element, so it comes back as one unsigned, 16.
  ASSERT_EQ(Read(kSiteOne, Request(kValue, BACNET_PROP_PRIORITY_ARRAY, 0), &count),
            VELMORA_STATUS_OK);
  EXPECT_EQ(count.type, ASN_TYPE_UNSIGNED);
  EXPECT_EQ(length[0], 16u);

  // The wildcard instance reaches whichever device is there; through an
  // allocator the storage is the caller's.
  for (const auto& [at, name] :
       {std::pair{kSiteOne, "Local One"}, std::pair{kSiteFive, "Remote Five"}}) {
    // A fresh allocator for each site lets live show exactly the one allocation made for the name.
    // VelmoraAnyValueFree hands it back before the allocator goes out of scope.
    CountingAllocator counting;
    VelmoraAnyValue text{-1, nullptr, 0, 0};
    ASSERT_EQ(
        Read(at, Request(kAnyDevice, BACNET_PROP_OBJECT_NAME), &text, nullptr, &counting.base),
        VELMORA_STATUS_OK)
        << name;
    EXPECT_STREQ(static_cast<const char*>(text.buffer), name);
    EXPECT_EQ(counting.live, 1);
    VelmoraAnyValueFree(&counting.base, &text);
  }

  // Neither a buffer nor an allocator: only what the value is.
  VelmoraAnyValue bare{-1, nullptr, 0, 0};
  // With no storage at all the read still succeeds and reports the type and element count, which
  // lets a caller size a buffer.
  ASSERT_EQ(Read(kSiteOne, Request(kInput, BACNET_PROP_OBJECT_NAME), &bare), VELMORA_STATUS_OK);
  EXPECT_EQ(bare.type, ASN_TYPE_TEXT_ANSI);
  EXPECT_EQ(bare.count, 1u);
  // Three bytes are too few for the object's name, so the read fails with out-of-space rather than
  // truncating.
  char small[3];
  VelmoraAnyValue tight{-1, small, sizeof small, 0};
  EXPECT_EQ(Read(kSiteOne, Request(kInput, BACNET_PROP_OBJECT_NAME), &tight),
            VELMORA_STATUS_VALUE_OUT_OF_SPACE);
}

struct FailureCase {
  const char* what;
  VelmoraAddress at;
  VelmoraReadPropertyRequest request;
  VelmoraStatus status;
  VelmoraFailure failure;  // kind 99: left untouched
};

TEST_F(ApilReadAddrTest, FailuresComeBackWithTheirDetail) {
  TestDeadline deadline(std::chrono::seconds(60));
  Start();
  // 99 in every field is a sentinel. The time-out cases expect it unchanged, which shows failure
  // is written only when the device answers with an error or abort.
  const VelmoraFailure untouched{99, 99, 99};
  const FailureCase cases[] = {
      {"unknown property",
       kSiteOne,
       Request(kInput, kUnknownProperty),
       VELMORA_STATUS_BACNET_ERROR,
       {VELMORA_FAILURE_ERROR, 2, 32}},
      {"unknown object",
       kSiteOne,
       Request({0, 7}, BACNET_PROP_PRESENT_VALUE),
       VELMORA_STATUS_BACNET_ERROR,
       {VELMORA_FAILURE_ERROR, 1, 31}},
      {"past the array",
       kSiteOne,
       Request(kValue, BACNET_PROP_PRIORITY_ARRAY, 17),
       VELMORA_STATUS_BACNET_ERROR,
       {VELMORA_FAILURE_ERROR, 2, 42}},
      {"longer than the device sends",
       kSiteFive,
       Request(kAnyDevice, BACNET_PROP_DESCRIPTION),
       VELMORA_STATUS_BACNET_ABORT,
       {VELMORA_FAILURE_ABORT, 4, 0}},
      {"a silent device", kSiteSilent, Request(kAnyDevice, BACNET_PROP_OBJECT_NAME),
       VELMORA_STATUS_TIMEOUT, untouched},
      {"nobody there", kSiteNobody, Request(kAnyDevice, BACNET_PROP_OBJECT_NAME),
       VELMORA_STATUS_TIMEOUT, untouched},
  };
  // failure is reset from the sentinel for every case, so a value left from an earlier case cannot
  // pass.
  for (const FailureCase& c : cases) {
    uint8_t buffer[16];
    VelmoraAnyValue value{-1, buffer, sizeof buffer, 0};
    VelmoraFailure failure = untouched;
    EXPECT_EQ(Read(c.at, c.request, &value, &failure), c.status) << c.what;
    EXPECT_EQ(failure.kind, c.failure.kind) << c.what;
    EXPECT_EQ(failure.reason, c.failure.reason) << c.what;
    // error_code is compared only for errors; for aborts, kind and reason carry the whole detail.
    if (c.failure.kind == VELMORA_FAILURE_ERROR) {
      EXPECT_EQ(failure.error_code, c.failure.error_code) << c.what;
    }
  }
}

TEST_F(ApilReadAddrTest, ReadsSeveralPropertiesOfSeveralObjects) {
  TestDeadline deadline(std::chrono::seconds(60));
  Start();
  std::vector<Multi> parts;
  parts.emplace_back(kInput,
                     std::vector<VelmoraPropRef>{{BACNET_PROP_PRESENT_VALUE, VELMORA_NO_INDEX},
                                                 {kUnknownProperty, VELMORA_NO_INDEX},
                                                 {BACNET_PROP_STATUS_FLAGS, VELMORA_NO_INDEX}},
                     3);
  parts.emplace_back(kValue, std::vector<VelmoraPropRef>{{BACNET_PROP_PRIORITY_ARRAY, 16}}, 1);
  parts.emplace_back(kAnyDevice,
                     std::vector<VelmoraPropRef>{{BACNET_PROP_OBJECT_NAME, VELMORA_NO_INDEX}}, 1);
  MultiRequest m(parts);
  ASSERT_EQ(ReadMultiple(kSiteOne, &m), VELMORA_STATUS_OK);
  const VelmoraReadResult* input = parts[0].elements.data();
  // The count is 3 even though one property failed. The error sits in its element, beside the
  // other values, while the call as a whole still returns OK.
  EXPECT_EQ(m.results[0].count, 3u);
  EXPECT_EQ(input[0].value.type, ASN_TYPE_REAL);
  EXPECT_EQ(*static_cast<const float*>(input[0].value.buffer), 21.5f);
  EXPECT_EQ(input[1].property, kUnknownProperty);
  EXPECT_EQ(input[1].success, 0);
  EXPECT_EQ(input[1].error.error_class, 2u);
  EXPECT_EQ(input[1].error.error_code, 32u);
  EXPECT_EQ(input[2].success, 1);
  EXPECT_EQ(input[2].value.type, ASN_TYPE_BIT_STRING);
  EXPECT_EQ(parts[1].elements[0].array_index, 16u);
  EXPECT_EQ(VelmoraPriorityValueGetReal(
                static_cast<const VelmoraPriorityValue*>(parts[1].elements[0].value.buffer)),
            3.0f);
  // The device names itself.
  EXPECT_EQ(m.results[2].object_id.type, 8u);
  EXPECT_EQ(m.results[2].object_id.instance, 1001u);
  EXPECT_STREQ(static_cast<const char*>(parts[2].elements[0].value.buffer), "Local One");

  // All of the input: room for two, five there.
  std::vector<Multi> all;
  // A capacity of two against five properties: the COUNT query gives 5 and the STORED query gives
  // 2, and the call still returns OK.
  all.emplace_back(kInput, std::vector<VelmoraPropRef>{{BACNET_PROP_ALL, VELMORA_NO_INDEX}}, 2);
  MultiRequest a(all);
  ASSERT_EQ(ReadMultiple(kSiteOne, &a), VELMORA_STATUS_OK);
  EXPECT_EQ(VelmoraReadMultiResultGetCount(&a.results[0], VELMORA_RESULT_COUNT), 5u);
  EXPECT_EQ(VelmoraReadMultiResultGetCount(&a.results[0], VELMORA_RESULT_STORED), 2u);
  EXPECT_EQ(all[0].elements[0].property, 75u);

  // Through an allocator every array and value is the caller's.
  CountingAllocator counting;
  // whole has no buffer and the allocator is given, so both the result array (capacity 5) and its
  // values come from counting. Six allocations are live until the single FreeAll, with a count of
  // 1, gives them all back.
  VelmoraReadMultiResult whole{};
  VelmoraReadMultiRequest list{};
  // list is built on the spec of the Multi used just above, so the same all-properties request is
  // sent again.
  VelmoraReadMultiRequestInit(&list, &all[0].spec, 1);
  ASSERT_EQ(VelmoraReadPropertyMultipleByAddress(0, &kSiteOne, &list, nullptr, nullptr, nullptr,
                                                 &whole, nullptr, &counting.base),
            VELMORA_STATUS_OK);
  ASSERT_EQ(whole.capacity, 5u);
  EXPECT_STREQ(static_cast<const char*>(whole.results[2].value.buffer), "Supply");
  EXPECT_EQ(counting.live, 6);
  EXPECT_TRUE(VelmoraReadMultiResultFreeAll(&counting.base, &whole, 1));
  EXPECT_EQ(counting.live, 0);
}

TEST_F(ApilReadAddrTest, ReadPropertyMultipleFailures) {
  TestDeadline deadline(std::chrono::seconds(60));
  Start();
  std::vector<Multi> parts;
  parts.emplace_back(kAnyDevice, std::vector<VelmoraPropRef>{{BACNET_PROP_ALL, VELMORA_NO_INDEX}},
                     4);
  MultiRequest m(parts);
  VelmoraFailure failure{};
  EXPECT_EQ(ReadMultiple(kSiteFive, &m, &failure), VELMORA_STATUS_BACNET_ABORT);
  EXPECT_EQ(failure.kind, VELMORA_FAILURE_ABORT);
  EXPECT_EQ(failure.reason, 4u);  // segmentation not supported
  // m is reused after the abort. Its buffers are only written by answers, so a failed call leaves
  // them reusable.
  EXPECT_EQ(ReadMultiple(kSiteSilent, &m), VELMORA_STATUS_TIMEOUT);
  // Nothing is left allocated after a failure.
  CountingAllocator counting;
  // A time-out through an allocator leaves nothing allocated.
  EXPECT_EQ(ReadMultiple(kSiteNobody, &m, nullptr, &counting.base), VELMORA_STATUS_TIMEOUT);
  EXPECT_EQ(counting.live, 0);
}

TEST_F(ApilReadAddrTest, AsynchronousReadsCompleteOnTheDeliveryThread) {
  TestDeadline deadline(std::chrono::seconds(90));
  Start();
  VelmoraAddress local{};
  ASSERT_TRUE(VelmoraGetLocalAddress(&local));
  // kEach of each kind makes 2 * kEach, that is 32, completions in all, one callback per read.
  constexpr int kEach = 16;
  struct Single {
    VelmoraReadPropertyRequest request;
    float value[2];
    VelmoraAnyValue any;
    VelmoraFailure failure;
    VelmoraRequestHandle handle;
  };
  // Every container whose elements are handed to the library is sized before the first read, or,
  // for multis, holds its objects behind pointers. This keeps the request, value, failure and
  // handle addresses fixed until the callbacks have run.
  std::vector<Single> singles(kEach);
  std::vector<std::vector<Multi>> parts(kEach);
  std::vector<std::unique_ptr<MultiRequest>> multis;
  std::vector<VelmoraFailure> multiFailures(kEach);
  std::vector<VelmoraRequestHandle> multiHandles(kEach);
  for (int i = 0; i < kEach; ++i) {
    // Every fourth read asks for a property the input does not have.
    Single& s = singles[i];
    // i % 4 == 3 selects i = 3, 7, 11 and 15, so four of the sixteen single reads end in the
    // unknown-property error.
    s.request = Request(kInput, i % 4 == 3 ? kUnknownProperty : BACNET_PROP_PRESENT_VALUE);
    s.any = {-1, s.value, sizeof s.value, 0};
    s.failure = {};
    ASSERT_EQ(VelmoraReadPropertyByAddress(0, &kSiteOne, &s.request, OnRead, nullptr, &s.handle,
                                           &s.any, &s.failure, nullptr),
              VELMORA_STATUS_OK);
    // The handle is written when the request is accepted, before any callback, so it can be
    // matched against the handle each callback receives.
    EXPECT_NE(s.handle, nullptr);
    parts[i].emplace_back(
        kAnyDevice, std::vector<VelmoraPropRef>{{BACNET_PROP_OBJECT_NAME, VELMORA_NO_INDEX}}, 1);
    multis.push_back(std::make_unique<MultiRequest>(parts[i]));
    ASSERT_EQ(VelmoraReadPropertyMultipleByAddress(
                  0, &kSiteFive, &multis[i]->list, OnReadMultiple, nullptr, &multiHandles[i],
                  multis[i]->results.data(), &multiFailures[i], nullptr),
              VELMORA_STATUS_OK);
  }
  ASSERT_TRUE(inbox_.WaitFor(2 * kEach));
  for (const Completion& c : inbox_.Taken()) {
    // All completions arrive on the delivery thread, whose name is compared as it stands.
    EXPECT_EQ(c.thread, "confimed async ");
    EXPECT_TRUE(SameAddress(c.local, local));
    // A single read is recognized by the address of its request; anything else must be one of the
    // ReadPropertyMultiples, recognized by its results array.
    auto single = std::find_if(singles.begin(), singles.end(),
                               [&](const Single& s) { return &s.request == c.record; });
    if (single != singles.end()) {
      const int i = int(single - singles.begin());
      EXPECT_EQ(c.handle, single->handle) << i;
      EXPECT_EQ(c.failure, &single->failure) << i;
      EXPECT_TRUE(SameAddress(c.remote, kSiteOne)) << i;
      if (i % 4 == 3) {
        EXPECT_EQ(c.status, VELMORA_STATUS_BACNET_ERROR) << i;
        EXPECT_EQ(single->failure.error_code, 32u) << i;
      } else {
        EXPECT_EQ(c.status, VELMORA_STATUS_OK) << i;
        EXPECT_EQ(single->value[0], 21.5f) << i;
      }
      continue;
    }
    int i = 0;
    while (i < kEach && c.record != multis[i]->results.data())
      ++i;
    ASSERT_LT(i, kEach) << "a callback with records of no request";
    EXPECT_EQ(c.handle, multiHandles[i]) << i;
    EXPECT_EQ(c.count, 1u) << i;
    EXPECT_EQ(c.failure, &multiFailures[i]) << i;
    EXPECT_TRUE(SameAddress(c.remote, kSiteFive)) << i;
    EXPECT_EQ(c.status, VELMORA_STATUS_OK) << i;
    // Site five's device answers the wildcard with its own instance, 2001.
    EXPECT_EQ(multis[i]->results[0].object_id.instance, 2001u) << i;
    EXPECT_STREQ(static_cast<const char*>(parts[i][0].elements[0].value.buffer), "Remote Five");
  }
  // After 32 completions no further callback may have arrived, so each read was completed exactly
  // once.
  EXPECT_EQ(inbox_.Taken().size(), size_t(2 * kEach));
}

// With one client transaction and one request context, each callback
// starts the next read: both are given back before the callback runs. While
// one read is out, another finds no room.
TEST_F(ApilReadAddrTest, CallbacksMayStartTheNextRead) {
  TestDeadline deadline(std::chrono::seconds(60));
  // The pool size is set before Start, so the program runs with a single client transaction.
  ASSERT_TRUE(SetCfgDword("Cli\\Cli_Tsm_Pool_Size", 1));
  Start();
  constexpr size_t kChain = 20;
  const VelmoraReadPropertyRequest request = Request(kInput, BACNET_PROP_PRESENT_VALUE);
  float real[2] = {};
  VelmoraAnyValue value{-1, real, sizeof real, 0};
  std::vector<VelmoraStatus> next;
  // The chain stops once next holds kChain - 1 statuses: after the first read and nineteen more,
  // 20 completions in all. It also stops at the first failure, which would leave WaitFor short.
  inbox_.then = [&](const Completion& c) {
    if (c.status != VELMORA_STATUS_OK || next.size() + 1 >= kChain) return;
    // Each new read is started from inside the callback. It can be accepted only if the finishing
    // read's transaction and context were released before the callback ran. value is shared
    // because the reads never overlap.
    next.push_back(VelmoraReadPropertyByAddress(0, &kSiteOne, &request, OnRead, nullptr, nullptr,
                                                &value, nullptr, nullptr));
  };
  ASSERT_EQ(VelmoraReadPropertyByAddress(0, &kSiteOne, &request, OnRead, nullptr, nullptr, &value,
                                         nullptr, nullptr),
            VELMORA_STATUS_OK);
  ASSERT_TRUE(inbox_.WaitFor(kChain));
  for (const Completion& c : inbox_.Taken())
    EXPECT_EQ(c.status, VELMORA_STATUS_OK);
  EXPECT_EQ(next, std::vector<VelmoraStatus>(kChain - 1, VELMORA_STATUS_OK));
  inbox_.then = nullptr;

  // The silent device keeps the one transaction until its time-out.
  ASSERT_EQ(VelmoraReadPropertyByAddress(0, &kSiteSilent, &request, OnRead, nullptr, nullptr,
                                         &value, nullptr, nullptr),
            VELMORA_STATUS_OK);
  // While the silent read holds the one transaction, a synchronous read is refused at once rather
  // than waiting for room.
  EXPECT_EQ(Read(kSiteOne, request, &value), VELMORA_STATUS_OUT_OF_RESOURCES);
  ASSERT_TRUE(inbox_.WaitFor(kChain + 1));
  EXPECT_EQ(inbox_.Taken().back().status, VELMORA_STATUS_TIMEOUT);
  // After the time-out completes, the transaction is free again.
  EXPECT_EQ(Read(kSiteOne, request, &value), VELMORA_STATUS_OK);
}

// Reads still out at the shut-down are called back, ended, before it
// returns; nothing of theirs stays allocated.
TEST_F(ApilReadAddrTest, TerminateEndsTheReadsStillOut) {
  TestDeadline deadline(std::chrono::seconds(60));
  // The very long time-out keeps every read to the silent site outstanding until the shut-down.
  StartProgram(kVelmorad, ReadTestSite(600000));
  // The counters are taken before Init, so equality after the shut-down means Init and Terminate
  // together left nothing behind.
  const OsaCounters before = OsaCountersNow();
  ASSERT_EQ(Init(), VELMORA_STATUS_OK);
  constexpr int kEach = 4;
  CountingAllocator counting;
  const VelmoraReadPropertyRequest request = Request(kAnyDevice, BACNET_PROP_OBJECT_NAME);
  std::vector<VelmoraAnyValue> values(kEach, VelmoraAnyValue{-1, nullptr, 0, 0});
  std::vector<Multi> parts;
  // Capacity 0 leaves the result without a buffer, so values would come from the allocator.
  // results[i] below gives each request its own result while all of them share m.list.
  parts.emplace_back(kAnyDevice, std::vector<VelmoraPropRef>{{BACNET_PROP_ALL, VELMORA_NO_INDEX}},
                     0);
  MultiRequest m(parts);
  std::vector<VelmoraReadMultiResult> results(kEach);
  std::vector<VelmoraStatus> during;
  // A read started from a callback during the shut-down is refused. All 2 * kEach callbacks try,
  // and all of them record NOT_INITIALIZED.
  inbox_.then = [&](const Completion&) {
    during.push_back(VelmoraReadPropertyByAddress(0, &kSiteOne, &request, OnRead, nullptr, nullptr,
                                                  &values[0], nullptr, &counting.base));
  };
  for (int i = 0; i < kEach; ++i) {
    ASSERT_EQ(VelmoraReadPropertyByAddress(0, &kSiteSilent, &request, OnRead, nullptr, nullptr,
                                           &values[i], nullptr, &counting.base),
              VELMORA_STATUS_OK);
    ASSERT_EQ(
        VelmoraReadPropertyMultipleByAddress(0, &kSiteSilent, &m.list, OnReadMultiple, nullptr,
                                             nullptr, &results[i], nullptr, &counting.base),
        VELMORA_STATUS_OK);
  }
  // Nothing has completed yet, so every callback counted below comes from the shut-down.
  EXPECT_TRUE(inbox_.Taken().empty());
  VelmoraTerminate();
  const std::vector<Completion> done = inbox_.Taken();
  ASSERT_EQ(done.size(), size_t(2 * kEach));
  for (const Completion& c : done) {
    // Reads ended by the shut-down report NOT_INITIALIZED, and they are still delivered on the
    // delivery thread.
    EXPECT_EQ(c.status, VELMORA_STATUS_NOT_INITIALIZED);
    EXPECT_EQ(c.thread, "confimed async ");
  }
  EXPECT_EQ(during, std::vector<VelmoraStatus>(2 * kEach, VELMORA_STATUS_NOT_INITIALIZED));
  // No value or result allocation survives the ended reads.
  EXPECT_EQ(counting.live, 0);
  EXPECT_EQ(OsaCountersNow(), before);
  inbox_.then = nullptr;
}

// The in-process core: what it was sent, and answers a device would not
// give.
class ApilReadAddrCoreTest : public ApilReadAddrTest {
 protected:
  void StartCore() {
    ApilTest::StartCore(ReadTestSite(300));
    ASSERT_EQ(Init(), VELMORA_STATUS_OK);
  }
  // Counts the confirmed-request frames the core has received, which is how the test sees whether
  // anything was sent.
  size_t RequestsSent() {
    size_t n = 0;
    for (const VmdFrame& f : VmdFrames(core_))
      n += f.inbound && f.kind == IPC_KIND_CONF_REQUEST;
    return n;
  }
  // The rule is used once, so each scripted answer serves exactly one request of the given
  // service.
  void Answer(uint8_t service, const Bytes& answer) {
    VmdScriptRule rule;
    rule.service = service;
    rule.answer = answer;
    rule.uses = 1;
    VmdScriptAdd(core_, rule);
  }
};

TEST_F(ApilReadAddrCoreTest, ArgumentsAreCheckedBeforeAnythingIsSent) {
  TestDeadline deadline(std::chrono::seconds(60));
  const VelmoraReadPropertyRequest request = Request(kInput, BACNET_PROP_PRESENT_VALUE);
  uint8_t buffer[8];
  VelmoraAnyValue value{-1, buffer, sizeof buffer, 0};
  std::vector<Multi> parts;
  parts.emplace_back(kInput,
                     std::vector<VelmoraPropRef>{{BACNET_PROP_PRESENT_VALUE, VELMORA_NO_INDEX}}, 1);
  MultiRequest m(parts);
  // Before any start, both calls are refused as not initialized.
  EXPECT_EQ(Read(kSiteOne, request, &value), VELMORA_STATUS_NOT_INITIALIZED);
  EXPECT_EQ(ReadMultiple(kSiteOne, &m), VELMORA_STATUS_NOT_INITIALIZED);
  StartCore();

  VelmoraAddress tooLong = kSiteOne;
  // A MAC length of 8 is refused as an invalid address, by both the single and the multiple read.
  tooLong.mac_length = 8;
  // A nonzero size with no buffer is refused, whereas a zero size with no buffer is the legal
  // size-only read.
  VelmoraAnyValue noBuffer{-1, nullptr, 8, 0};
  EXPECT_EQ(VelmoraReadPropertyByAddress(0, &tooLong, &request, OnRead, nullptr, nullptr, &value,
                                         nullptr, nullptr),
            VELMORA_STATUS_INVALID_ADDRESS);
  EXPECT_EQ(VelmoraReadPropertyByAddress(0, &kSiteOne, nullptr, nullptr, nullptr, nullptr, &value,
                                         nullptr, nullptr),
            VELMORA_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(Read(kSiteOne, request, nullptr), VELMORA_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(Read(kSiteOne, request, &noBuffer), VELMORA_STATUS_INVALID_PARAMETER);

  EXPECT_EQ(VelmoraReadPropertyMultipleByAddress(0, &kSiteOne, nullptr, nullptr, nullptr, nullptr,
                                                 m.results.data(), nullptr, nullptr),
            VELMORA_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(VelmoraReadPropertyMultipleByAddress(0, &tooLong, &m.list, nullptr, nullptr, nullptr,
                                                 m.results.data(), nullptr, nullptr),
            VELMORA_STATUS_INVALID_ADDRESS);
  EXPECT_EQ(VelmoraReadPropertyMultipleByAddress(0, &kSiteOne, &m.list, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr),
            VELMORA_STATUS_INVALID_PARAMETER);
  // A specification without references, a count of none, a result that
  // claims room it has not, a value buffer missing.
  const auto refused = [&](const std::function<void(MultiRequest*)>& spoil) {
    MultiRequest copy(parts);
    spoil(&copy);
    return ReadMultiple(kSiteOne, &copy);
  };
  EXPECT_EQ(refused([](MultiRequest* r) { r->specs[0].count = 0; }),
            VELMORA_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(refused([](MultiRequest* r) { r->list.count = 0; }), VELMORA_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(refused([](MultiRequest* r) { r->results[0].results = nullptr; }),
            VELMORA_STATUS_INVALID_PARAMETER);
  EXPECT_EQ(refused([&](MultiRequest*) { parts[0].elements[0].value.buffer = nullptr; }),
            VELMORA_STATUS_INVALID_PARAMETER);
  // None of the refused calls sent a request or ran a callback.
  EXPECT_EQ(RequestsSent(), 0u);
  EXPECT_TRUE(inbox_.Taken().empty());
}

TEST_F(ApilReadAddrCoreTest, AnAnswerThatDoesNotEchoTheRequestIsRefused) {
  TestDeadline deadline(std::chrono::seconds(60));
  StartCore();
  // Object-name of device 1001 and of device 1002, and the description of
  // device 1001, each "Ten".
  const Bytes kName1001 = {0x0C, 0x02, 0x00, 0x03, 0xE9, 0x19, 0x4D,
                           0x3E, 0x74, 0x00, 'T',  'e',  'n',  0x3F};
  // Each variant differs from kName1001 in a single byte.
  Bytes name1002 = kName1001;
  name1002[4] = 0xEA;
  Bytes description = kName1001;
  description[6] = 0x1C;
  const VelmoraReadPropertyRequest exact = Request({8, 1001}, BACNET_PROP_OBJECT_NAME);
  const VelmoraReadPropertyRequest any = Request(kAnyDevice, BACNET_PROP_OBJECT_NAME);
  const struct {
    const char* what;
    Bytes answer;
    const VelmoraReadPropertyRequest* request;
    VelmoraStatus status;
  } cases[] = {
      {"the device asked for", kName1001, &exact, VELMORA_STATUS_OK},
      {"another device", name1002, &exact, VELMORA_STATUS_INVALID_PACKET},
      {"any device for the wildcard", name1002, &any, VELMORA_STATUS_OK},
      {"another property", description, &exact, VELMORA_STATUS_INVALID_PACKET},
      {"another property for the wildcard", description, &any, VELMORA_STATUS_INVALID_PACKET},
  };
  for (const auto& c : cases) {
    // Each answer is checked both synchronously and through a callback, and both paths must give
    // the same verdict.
    for (bool async : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (async ? ", asynchronously" : ""));
      // A new one-use rule is added for every read, so each read is given exactly this answer.
      Answer(12, c.answer);
      CountingAllocator counting;
      VelmoraAnyValue value{-1, nullptr, 0, 0};
      VelmoraStatus status;
      if (!async) {
        status = Read(kSiteOne, *c.request, &value, nullptr, &counting.base);
      } else {
        // The count taken before the read tells WaitFor to wait for exactly one more completion.
        const size_t before = inbox_.Taken().size();
        ASSERT_EQ(VelmoraReadPropertyByAddress(0, &kSiteOne, c.request, OnRead, nullptr, nullptr,
                                               &value, nullptr, &counting.base),
                  VELMORA_STATUS_OK);
        ASSERT_TRUE(inbox_.WaitFor(before + 1));
        status = inbox_.Taken().back().status;
      }
      EXPECT_EQ(status, c.status);
      // A refused value is given back at once.
      EXPECT_EQ(counting.live, status == VELMORA_STATUS_OK ? 1 : 0);
      if (status != VELMORA_STATUS_OK) {
        EXPECT_EQ(value.buffer, nullptr);
      }
      // This is also called for refused reads, whose buffer is already null.
      VelmoraAnyValueFree(&counting.base, &value);
    }
  }

  // A ReadPropertyMultiple answered for one object of two.
  std::vector<Multi> parts;
  parts.emplace_back(kInput,
                     std::vector<VelmoraPropRef>{{BACNET_PROP_PRESENT_VALUE, VELMORA_NO_INDEX}}, 0);
  parts.emplace_back(kValue,
                     std::vector<VelmoraPropRef>{{BACNET_PROP_PRESENT_VALUE, VELMORA_NO_INDEX}}, 0);
  MultiRequest m(parts);
  // This answer covers only one of the two requested objects.
  Answer(14, {0x0C, 0x00, 0x00, 0x00, 0x01, 0x1E, 0x29, 0x55, 0x4E, 0x44, 0x41, 0xAC, 0x00, 0x00,
              0x4F, 0x1F});
  CountingAllocator counting;
  EXPECT_EQ(ReadMultiple(kSiteOne, &m, nullptr, &counting.base), VELMORA_STATUS_INVALID_PACKET);
  // Two allocations were made while the answer was decoded, and both were given back before the
  // call returned INVALID_PACKET.
  EXPECT_EQ(counting.taken, 2);
  EXPECT_EQ(counting.live, 0);
}

}  // namespace
