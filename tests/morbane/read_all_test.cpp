// morbane's ReadPropertyMultiple of all against a device of a current
// revision, whose answer holds properties above 4194303 beside the others:
// every property is dumped from that one answer. Where the answer cannot
// be read, the dump says so in one line and falls back to one
// ReadProperty per property of the type's list.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/morbane/support/morbane_run.h"
#include "tests/support/deadline.h"
#include "tests/support/temp_dir.h"

namespace {

// A lighting output (type 54) with tracking-value, in-progress (378),
// lighting-command (380, constructed) and two properties of the numbers
// newer revisions use, one of them constructed; and an analog value one of
// whose properties is a malformed encoding (an opening tag left open), so
// that no answer holding it can be read.
const char kSite[] = R"(
[daemon]
mac = 7f:00:00:01:ba:c0
apdu_timeout = 300

[port 1]
type = physical
protocol = bip
network = 1

[device 3001]
mac = c0:a8:01:0c:ba:c0
object-name = "Lighting Panel"

[object 54 1]
object-name = "Corridor Lights"
present-value = real 100.0
tracking-value = real 100.0
378 = enumerated 0
380 = hex 09 01 1C 42 C8 00 00
4194342 = enumerated 1
4194343 = hex 0E 21 05 0F

[object analog-value 1]
object-name = "Broken"
present-value = real 1.5
1000 = hex 0E
)";

// Names the tables do not have print as the text writers print them:
// 378 and 380 are reserved below 512, 4194342 lies past the proprietary
// range; a value no tag types prints as its encoded octets.
const std::string kDump =
    "\n"
    "Found (device, 3001) on local network at MAC Address = 0xc0a8010cbac0\n"
    "\n"
    "{\n"
    "   {\n"
    "      object-identifier : (device,3001)\n"
    "      object-type : device\n"
    "      object-name : \"Lighting Panel\"\n"
    "      object-list : {(device,3001),(reserved-object-54,1),(analog-value,1)}\n"
    "      vendor-identifier : 0\n"
    "      max-apdu-length-accepted : 1476\n"
    "      segmentation-supported : segmented-both\n"
    "   },\n"
    "\n"
    "   {\n"
    "      object-identifier : (reserved-object-54,1)\n"
    "      object-type : reserved-object-54\n"
    "      object-name : \"Corridor Lights\"\n"
    "      present-value : 100.0\n"
    "      tracking-value : 100.0\n"
    "      reserved-property-378 : enumeration-0\n"
    "      reserved-property-380 : (ASN.1) X'09011c42c80000'\n"
    "      unknown-property-4194342 : enumeration-1\n"
    "      unknown-property-4194343 : (ASN.1) X'0e21050f'\n"
    "   },\n"
    "\n"
    "   ReadPropertyMultiple failed (Velmora Status Code 67: Invalid packet), reading property "
    "by property\n"
    "   {\n"
    "      object-identifier : (analog-value,1)\n"
    "      object-name : \"Broken\"\n"
    "      object-type : analog-value\n"
    "      present-value : 1.5\n"
    "   }\n"
    "}\n";

TEST(MorbaneReadAll, EveryPropertyOfACurrentRevisionObjectIsDumped) {
  TestDeadline deadline{std::chrono::seconds(60)};
  TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  Velmorad daemon(temp.path(), kSite);
  ASSERT_TRUE(daemon.ready()) << daemon.Log();
  ProgramRun r = RunMorbane(temp.path(), {"-i", "3001", "-t", "1", "-d", "0"});
  EXPECT_EQ(r.status, 0);
  EXPECT_OUTPUT(kMorbaneBanner + kDump, r.out);
}

}  // namespace
