// Library start-up and shut-down against the velmorad program (and the
// in-process core where the registration reply must be bent): a failed
// start-up leaves the heap and the threads as they were, and the library
// can always be started again.
#include <gtest/gtest.h>

#include "bacnet/asn_datatype_code.h"
#include "bacnet/asn_property.h"
#include "runtime/apil/apil.h"
#include "runtime/apil/velmora.h"
#include "runtime/osa/cfg.h"
#include "runtime/osa/osa.h"
#include "tests/runtime/support/apil_fixture.h"
#include "tests/support/deadline.h"

namespace {

// The site has one device, 17, which the start-up tests need only for velmorad to run.
constexpr char kSite[] = R"(
[daemon]
mac = 7f:00:00:01:ba:c0
[device 17]
mac = 0a
)";

// This debug line is expected exactly once for a version mismatch and never for the other bad
// start-ups.
constexpr char kVersionLine[] = "APIL: Velmora version is older than required by appication";

class ApilStartTest : public ApilTest {};

TEST_F(ApilStartTest, StartsOnceStopsOnceAndStartsAgain) {
  TestDeadline deadline(std::chrono::seconds(60));
  StartProgram(kVelmorad, kSite);
  // The counters are taken after velmorad is running and before Init, so the comparisons after
  // each shut-down cover only what the library itself created.
  const OsaCounters before = OsaCountersNow();
  ASSERT_EQ(Init(), VELMORA_STATUS_OK);
  // A second Init is refused with REJECT and leaves the first start-up working, as the device list
  // call below shows.
  EXPECT_EQ(Init(), VELMORA_STATUS_REJECT);
  // The first start-up is intact.
  uint32_t total = 99;
  // With a null list and zero room, only the total is written. It is 0 because no Who-Is has been
  // sent.
  EXPECT_TRUE(VelmoraGetDeviceList(nullptr, 0, &total));
  EXPECT_EQ(total, 0u);
  VelmoraTerminate();
  EXPECT_EQ(OsaCountersNow(), before);
  EXPECT_FALSE(VelmoraGetDeviceList(nullptr, 0, &total));
  // A second VelmoraTerminate after the first changes nothing: the reference count still reads 1.
  VelmoraTerminate();
  EXPECT_EQ(OsaRefCount(), 1u);

  ASSERT_EQ(Init(), VELMORA_STATUS_OK);
  // The image lock is taken only while started, and left as it was taken;
  // the codec's datatype query (the text utilities') answers only then too.
  const bool taken = ApilLock();
  EXPECT_TRUE(taken);
  if (taken) ApilUnlock();
  // While the library is up, property 85 of object type 0 reports ASN_TYPE_REAL; after shut-down
  // the same query gives -1.
  EXPECT_EQ(AsnPropertyQuery(0, 85, nullptr), ASN_TYPE_REAL);
  VelmoraTerminate();
  const bool retaken = ApilLock();
  EXPECT_FALSE(retaken);
  if (retaken) ApilUnlock();
  EXPECT_EQ(AsnPropertyQuery(0, 85, nullptr), -1);
  EXPECT_EQ(OsaCountersNow(), before);
  EXPECT_EQ(OsaRefCount(), 1u);
}

TEST_F(ApilStartTest, TerminateWithoutStartDoesNothing) {
  VelmoraTerminate();
  EXPECT_EQ(OsaRefCount(), 1u);
  VelmoraAddress any = LocalBroadcast();
  EXPECT_EQ(VelmoraWhoIs(&any, -1, -1), VELMORA_STATUS_NOT_INITIALIZED);
  EXPECT_EQ(VelmoraGetPropertyType(0, 85, nullptr), -1);
  EXPECT_EQ(VelmoraGetDefaultApduLength(), -1);
}

// status has no default, so every row of the instantiation lists all of its fields in order.
struct BadStart {
  const char* name;
  uint8_t major = 6, minor = 2;
  uint32_t devices = 32, objects = 32, reserved = 0;
  bool no_record = false;
  VelmoraStatus status;
  bool version_line = false;
};

class ApilBadStartTest : public ApilTest, public ::testing::WithParamInterface<BadStart> {};

// Each failure undoes every step before it; a good start-up then works.
TEST_P(ApilBadStartTest, FailsLeavesNothingAndStartsAfter) {
  TestDeadline deadline(std::chrono::seconds(60));
  const BadStart& c = GetParam();
  StartProgram(kVelmorad, kSite);
  const OsaCounters before = OsaCountersNow();
  VelmoraInitParams p;
  VelmoraInitDefaults(&p, c.major, c.minor);
  VelmoraInitSetMaxDevices(&p, c.devices);
  VelmoraInitSetMaxObjects(&p, c.objects);
  // no_record passes a null record in place of the filled one, which tests refusal of a missing
  // record.
  EXPECT_EQ(VelmoraInit(c.no_record ? nullptr : &p, c.reserved), c.status);
  EXPECT_EQ(debug_.Count(kVersionLine), c.version_line ? 1u : 0u);
  EXPECT_EQ(OsaCountersNow(), before);
  EXPECT_EQ(OsaRefCount(), 1u);
  uint32_t total = 0;
  EXPECT_FALSE(VelmoraGetDeviceList(nullptr, 0, &total));
  // A good Init right after the failed one must succeed, which shows the failure left nothing
  // behind that blocks a start.
  EXPECT_EQ(Init(), VELMORA_STATUS_OK);
}

// Only version 6.2 passes among these rows; 6.1, 6.3 and 5.2 are all refused with the version
// line. Zero and 0x400000 (4194304) devices or objects, a non-zero reserved argument and a null
// record are refused without it. The name field becomes each test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Records, ApilBadStartTest,
    ::testing::Values(BadStart{"Version61", 6, 1, 32, 32, 0, false, 85, true},
                      BadStart{"Version63", 6, 3, 32, 32, 0, false, 85, true},
                      BadStart{"Version52", 5, 2, 32, 32, 0, false, 85, true},
                      BadStart{"NoDevices", 6, 2, 0, 32, 0, false, 16},
                      BadStart{"TooManyDevices", 6, 2, 0x400000, 32, 0, false, 16},
                      BadStart{"NoObjects", 6, 2, 32, 0, 0, false, 16},
                      BadStart{"TooManyObjects", 6, 2, 32, 0x400000, 0, false, 16},
                      BadStart{"Reserved", 6, 2, 32, 32, 1, false, 16},
                      BadStart{"NoRecord", 6, 2, 32, 32, 0, true, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// A daemon that gives no address of ours: 73, and nothing stays.
TEST_F(ApilStartTest, NoLocalAddressIsRefused) {
  TestDeadline deadline(std::chrono::seconds(60));
  // The in-process core is told to answer registration with a zero-length MAC, so the library gets
  // no local address.
  StartCore("", [](VmdBehaviour* b) { b->reg_mac_len = 0; });
  const OsaCounters before = OsaCountersNow();
  EXPECT_EQ(Init(), VELMORA_STATUS_CANNOT_BIND_PORT);
  EXPECT_EQ(OsaCountersNow(), before);
  EXPECT_TRUE(VmdWaitEnded(core_, 1, 10000));
  // The default behaviour is restored before Init is tried again, so the second start-up can
  // succeed.
  VmdSetBehaviour(core_, VmdBehaviour{});
  EXPECT_EQ(Init(), VELMORA_STATUS_OK);
}

TEST_F(ApilStartTest, BadTransactionParametersAreRefused) {
  TestDeadline deadline(std::chrono::seconds(60));
  StartProgram(kVelmorad, kSite);
  // A segmentation window of 128 fails the start-up with OUT_OF_RESOURCES, while 127 is accepted,
  // so 127 is the largest value that passes here.
  ASSERT_TRUE(SetCfgDword("Cli\\Seg_Window_Size", 128));
  const OsaCounters before = OsaCountersNow();
  EXPECT_EQ(Init(), VELMORA_STATUS_OUT_OF_RESOURCES);
  EXPECT_EQ(OsaCountersNow(), before);
  ASSERT_TRUE(SetCfgDword("Cli\\Seg_Window_Size", 127));
  EXPECT_EQ(Init(), VELMORA_STATUS_OK);
}

TEST_F(ApilStartTest, NoDaemonFailsAndLeavesNothing) {
  TestDeadline deadline(std::chrono::seconds(60));
  const OsaCounters before = OsaCountersNow();
  // With no daemon started, any status other than OK is accepted; only the absence of leftovers is
  // checked.
  EXPECT_NE(Init(), VELMORA_STATUS_OK);
  EXPECT_EQ(OsaCountersNow(), before);
  EXPECT_EQ(OsaRefCount(), 1u);
}

}  // namespace
