// The transaction and link parameters read from the configuration store.
#include <gtest/gtest.h>

#include <string>

#include "runtime/osa/cfg.h"
#include "runtime/osa/osa.h"
#include "runtime/tsml/tsml_config.h"
#include "tests/runtime/support/osa_fixture.h"

namespace {

using TsmlConfigTest = OsaTest;

// The bounds of the Cli values: the first value out of bounds fails the read.
TEST_F(TsmlConfigTest, BoundsOfTheCliValues) {
  // The configuration store is only usable after OsaInit.
  ASSERT_NE(OsaInit(), nullptr);
  struct Case {
    const char* name;
    uint32_t value;
    bool ok;
  } cases[] = {
      {"Seg_Window_Size", 127, true},
      {"Seg_Window_Size", 128, false},
      {"Max_Seg_Accepted", 2684353, true},
      {"Max_Seg_Accepted", 2684354, false},
      {"Max_Seg_Accepted", 1, true},
      {"Max_Seg_Accepted", 0, false},
      {"Max_Seg_To_Send", 0, true},
      {"Max_Seg_To_Send", 2684354, false},
      {"Apdu_Length", 1497, true},
      {"Apdu_Length", 1498, false},
      {"Apdu_Length", 0, true},
      {"Apdu_Length", 1, false},
      {"Apdu_Length", 49, false},
      {"Apdu_Length", 50, true},
      {"Cli_Tsm_Pool_Size", 65535, true},
      {"Cli_Tsm_Pool_Size", 65536, false},
      {"Cli_Tsm_Pool_Size", 1, true},
      {"Cli_Tsm_Pool_Size", 0, false},
      {"Srv_Tsm_Pool_Size", 1, true},
      {"Srv_Tsm_Pool_Size", 0, false},
      {"All_Process_IDs", 1, true},
      {"All_Process_IDs", 2, false},
      {"Segmentation", 3, true},
      {"Segmentation", 4, false},
  };
  // Each case sets one value, reads the whole Cli section, then deletes the entry, so every read
  // differs from the defaults in that value alone; the table shows Apdu_Length accepts 0 or 50 to
  // 1497, and both pool sizes start at 1.
  for (const Case& c : cases) {
    std::string path = std::string("Cli\\") + c.name;
    ASSERT_TRUE(SetCfgDword(path.c_str(), c.value));
    TsmlConfig cfg{};
    EXPECT_EQ(TsmlConfigRead("Cli\\", &cfg), c.ok) << c.name << "=" << c.value;
    ASSERT_TRUE(DeleteCfgEntry(path.c_str()));
  }
  // With every entry deleted the read falls back to the defaults: 150 client TSMs, 32 segments
  // accepted and a window of 16.
  TsmlConfig cfg{};
  ASSERT_TRUE(TsmlConfigRead("Cli\\", &cfg));
  EXPECT_EQ(cfg.Cli_Tsm_Pool_Size, 150u);
  EXPECT_EQ(cfg.Max_Seg_Accepted, 32u);
  EXPECT_EQ(cfg.Seg_Window_Size, 16u);
  OsaTerm();
}

// Without a stored ConnIPC the default pipe name is used and conn_ipc_stored is false;
// TsmlParamsFree frees the string and nulls the pointer, so the struct can be read again.
TEST_F(TsmlConfigTest, LinkParametersAndTheConnectionName) {
  ASSERT_NE(OsaInit(), nullptr);
  TsmlParams p{};
  ASSERT_TRUE(TsmlParamsRead(&p));
  EXPECT_STREQ(p.ConnIPC, "\\\\.\\pipe\\velmora");
  EXPECT_FALSE(p.conn_ipc_stored);
  EXPECT_EQ(p.Pdu_Pool_Size, 200u);
  TsmlParamsFree(&p);
  EXPECT_EQ(p.ConnIPC, nullptr);

  ASSERT_TRUE(SetCfgString("Tsml\\ConnIPC", "tcp:localhost:500"));
  ASSERT_TRUE(TsmlParamsRead(&p));
  EXPECT_STREQ(p.ConnIPC, "tcp:localhost:500");
  EXPECT_TRUE(p.conn_ipc_stored);
  TsmlParamsFree(&p);
  // The default's own text, stored, is the store's all the same.
  ASSERT_TRUE(SetCfgString("Tsml\\ConnIPC", "\\\\.\\pipe\\velmora"));
  ASSERT_TRUE(TsmlParamsRead(&p));
  EXPECT_TRUE(p.conn_ipc_stored);
  TsmlParamsFree(&p);

  struct Case {
    const char* path;
    uint32_t value;
    bool ok;
  } cases[] = {
      {"Tsml\\Apdu_Max_Segs_Present", 2, false}, {"Tsml\\Pdu_Pool_Size", 0, false},
      {"Tsml\\Pdu_Pool_Size", 2684354, true},    {"Tsml\\Pdu_Pool_Size", 2684355, false},
      {"Tsml\\Max_Processes", 65536, false},
  };
  // Each bad value fails the whole read; the entry is deleted afterwards so later cases start from
  // the defaults.
  for (const Case& c : cases) {
    ASSERT_TRUE(SetCfgDword(c.path, c.value));
    EXPECT_EQ(TsmlParamsRead(&p), c.ok) << c.path << "=" << c.value;
    TsmlParamsFree(&p);
    ASSERT_TRUE(DeleteCfgEntry(c.path));
  }
  OsaTerm();
}

// Only major 6 with minor 2 passes; a neighbouring minor, another major or the pair swapped all
// fail.
TEST(TsmlVersion, OnlySixTwo) {
  EXPECT_TRUE(TsmlVersionCheck(6, 2));
  EXPECT_FALSE(TsmlVersionCheck(6, 1));
  EXPECT_FALSE(TsmlVersionCheck(6, 3));
  EXPECT_FALSE(TsmlVersionCheck(7, 2));
  EXPECT_FALSE(TsmlVersionCheck(2, 6));
}

}  // namespace
