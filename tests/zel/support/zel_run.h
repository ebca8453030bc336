// zel run as a user runs it (tests/support/program_run.h), with the wait
// for I-Ams shortened.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tests/support/program_run.h"

inline const std::string kZelProgram = VELMORA_BINARY_DIR "/demos/zel/zel";

// What every run prints first.
inline const std::string kZelBanner =
    "ZEL 6.2-13  (Build: Oct 26 2013)\n"
    "Copyright (C) 1998-2013 Velmora. All rights reserved.\n"
    "\n";

// The simulated devices answer a Who-Is at once: zel waits half a second
// for their I-Ams instead of the two seconds a user's network gets.
class ZelShortWhoIsWait : public ::testing::Environment {
 public:
  void SetUp() override { setenv("VELMORA_TEST_WHOIS_WAIT_MS", "500", 1); }
};
inline const ::testing::Environment* const kZelShortWhoIsWait =
    ::testing::AddGlobalTestEnvironment(new ZelShortWhoIsWait);
