// Slips in a hand-written store, as the library's start-up reads it (the
// operating-system layer, the transaction and link parameters): each is
// refused with a message that names the file, the line, the setting and
// what was expected, and none blames a setting that is not there.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "runtime/osa/osa.h"
#include "runtime/tsml/tsml_config.h"
#include "tests/runtime/support/osa_fixture.h"

namespace {

constexpr char kParameters[] = "[SYSTEM\\CurrentControlSet\\Services\\Velmora\\Parameters\\";

enum class Step {
  None,
  Start,
  Transaction,
  Link
};

// Literals alone, put together into the store by the test: GCC 12 warns
// falsely (-Warray-bounds) about a std::string concatenated inside the
// list of cases.
struct Slip {
  const char* name;
  const char* key;     // below the parameters key
  const char* values;  // the key's lines
  Step fails;          // the first step that fails
  // Each logged line after "VELMORA ERROR: "; "{REG}" is the store's path.
  std::vector<std::string> lines;
};

void PrintTo(const Slip& slip, std::ostream* os) { *os << slip.name; }

std::string Replaced(std::string text, const std::string& path) {
  const size_t at = text.find("{REG}");
  if (at != std::string::npos) text.replace(at, 5, path);
  return text;
}

class StoreSlipsTest : public OsaTest, public ::testing::WithParamInterface<Slip> {};

TEST_P(StoreSlipsTest, IsRefusedWithWhereAndWhat) {
  const Slip& slip = GetParam();
  WriteRegistry(std::string(kParameters) + slip.key + "]\n" + slip.values);
  Step failed = Step::None;
  TsmlParams params{};
  if (OsaInit() == nullptr) {
    failed = Step::Start;
  } else {
    TsmlConfig config{};
    if (!TsmlConfigRead("Cli\\", &config)) {
      failed = Step::Transaction;
    } else if (!TsmlParamsRead(&params)) {
      failed = Step::Link;
    }
  }
  EXPECT_EQ(failed, slip.fails);
  std::vector<std::string> expected;
  for (const std::string& line : slip.lines)
    expected.push_back("VELMORA ERROR: " + Replaced(line, registry()) + "\n");
  EXPECT_EQ(debug_.Lines(), expected);
  if (failed == Step::None) {
    EXPECT_STREQ(params.ConnIPC, "\\\\.\\pipe\\site7");
  }
  TsmlParamsFree(&params);
}

INSTANTIATE_TEST_SUITE_P(
    Slips, StoreSlipsTest,
    ::testing::Values(
        Slip{"Written", "Tsml", "\"ConnIPC\"=\"\\\\\\\\.\\\\pipe\\\\site7\"\n", Step::None, {}},
        // A pipe name typed as it is spoken: the store cannot be read, and
        // its line and escape say why; no LogFile is blamed.
        Slip{"SingleBackslashes",
             "Tsml",
             "\"ConnIPC\"=\"\\\\.\\pipe\\velmora\"\n",
             Step::Start,
             {"Can't read the configuration store. error = 1009",
              "Registry: {REG}:2: value \"ConnIPC\": \\p is not an escape (in quotes a backslash "
              "is written \\\\, a quote \\\")"}},
        Slip{"DwordTypo",
             "Cli",
             "; the APDU timeout\n\"Apdu_Timeout\"=dword:bb8h\n",
             Step::Start,
             {"Can't read the configuration store. error = 1009",
              "Registry: {REG}:3: value \"Apdu_Timeout\": dword: takes 1 to 8 hex digits, not "
              "'bb8h'"}},
        // Values of the wrong type for a setting the library reads.
        Slip{"ConnectionNameAsDword",
             "Tsml",
             "\"ConnIPC\"=dword:7\n",
             Step::Link,
             {"{REG}:2: Tsml\\ConnIPC: expected a string (\"...\"), found a DWORD (dword:...)"}},
        Slip{"ConnectionNameExpandable",
             "Tsml",
             "\"Max_Processes\"=dword:5\n\"ConnIPC\"=expand:\"%PIPE%\"\n",
             Step::Link,
             {"{REG}:3: Tsml\\ConnIPC: expected a string (\"...\"), found an expandable string "
              "(expand:\"...\")"}},
        Slip{"TimeoutAsString",
             "Cli",
             "\"Apdu_Timeout\"=\"3000\"\n",
             Step::Transaction,
             {"{REG}:2: Cli\\Apdu_Timeout: expected a DWORD (dword:...), found a string "
              "(\"...\")"}},
        Slip{"PoolSizeInTwoBytes",
             "Tsml",
             "\"Pdu_Pool_Size\"=hex(4):c8,00\n",
             Step::Link,
             {"{REG}:2: Tsml\\Pdu_Pool_Size: expected a DWORD (dword:...), found a DWORD of 2 "
              "bytes (hex(4):...)"}},
        Slip{"RetriesAsBytes",
             "Cli",
             "\"Num_Retries\"=hex:03,00,00,00\n",
             Step::Transaction,
             {"{REG}:2: Cli\\Num_Retries: expected a DWORD (dword:...), found bytes (hex:...)"}},
        Slip{"LogFileAsDword",
             "OSA",
             "\"LogFile\"=dword:1\n",
             Step::Start,
             {"Invalid LogFile parameter. Type: 4",
              "{REG}:2: OSA\\LogFile: expected a string (\"...\"), found a DWORD (dword:...)"}},
        // Values out of their range.
        Slip{"WindowTooLarge",
             "Cli",
             "\"Seg_Window_Size\"=dword:00000080\n",
             Step::Transaction,
             {"{REG}:2: Cli\\Seg_Window_Size: dword:00000080 (128) is out of range (expected 0 "
              "to 127)"}},
        Slip{"NoPduPool",
             "Tsml",
             "\"Pdu_Pool_Size\"=dword:0\n",
             Step::Link,
             {"{REG}:2: Tsml\\Pdu_Pool_Size: dword:00000000 (0) is out of range (expected 1 to "
              "2684354)"}},
        Slip{"NoClientPool",
             "Cli",
             "\"Cli_Tsm_Pool_Size\"=dword:0\n",
             Step::Transaction,
             {"{REG}:2: Cli\\Cli_Tsm_Pool_Size: dword:00000000 (0) is out of range (expected 1 to "
              "65535)"}},
        Slip{"NoServerPool",
             "Cli",
             "\"Apdu_Timeout\"=dword:bb8\n\"Srv_Tsm_Pool_Size\"=dword:0\n",
             Step::Transaction,
             {"{REG}:3: Cli\\Srv_Tsm_Pool_Size: dword:00000000 (0) is out of range (expected 1 to "
              "65535)"}},
        Slip{"NoSegmentsAccepted",
             "Cli",
             "\"Max_Seg_Accepted\"=dword:0\n",
             Step::Transaction,
             {"{REG}:2: Cli\\Max_Seg_Accepted: dword:00000000 (0) is out of range (expected 1 to "
              "2684353)"}},
        // 0 asks for the daemon's length; a length that no APDU has is refused.
        Slip{"ApduTooShort",
             "Cli",
             "\"Apdu_Length\"=dword:31\n",
             Step::Transaction,
             {"{REG}:2: Cli\\Apdu_Length: dword:00000031 (49) is out of range (expected 0, or 50 "
              "to 1497)"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
