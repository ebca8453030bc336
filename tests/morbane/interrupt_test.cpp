// morbane interrupted (SIGINT, SIGTERM) while it dumps a device into a
// file: the file ends on the last whole object, and what it holds is the
// uninterrupted dump up to there.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "tests/morbane/support/morbane_run.h"
#include "tests/support/deadline.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

namespace {

// One device of 60 objects that answers each request after 40 ms: its dump
// takes seconds, long after its first object is out.
std::string SlowSite() {
  std::string site =
      "[daemon]\n"
      "mac = 7f:00:00:01:ba:c0\n"
      "apdu_timeout = 2000\n"
      "\n"
      "[device 1001]\n"
      "mac = c0:a8:01:0a:ba:c0\n"
      "slow = 40\n";
  for (int i = 1; i <= 60; ++i)
    site += "\n[object analog-value " + std::to_string(i) + "]\nobject-name = \"Setpoint " +
            std::to_string(i) + "\"\npresent-value = real " + std::to_string(i) + ".5\n";
  return site;
}

// What ends an object that another follows.
const std::string kObjectEnd = "   },\n\n";

// The interrupt as a user's shell leaves it to the programs it starts:
// ending them. A test run in the background is started with it ignored,
// which morbane, as every program, keeps.
class InterruptNotIgnored {
 public:
  InterruptNotIgnored() {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(SIGINT, &byDefault, &saved_);
  }
  ~InterruptNotIgnored() { sigaction(SIGINT, &saved_, nullptr); }
  InterruptNotIgnored(const InterruptNotIgnored&) = delete;
  InterruptNotIgnored& operator=(const InterruptNotIgnored&) = delete;

 private:
  struct sigaction saved_ {};
};

TEST(MorbaneInterrupted, TheFileEndsOnAWholeObject) {
  TestDeadline deadline{std::chrono::seconds(100)};
  TempDir temp;
  Velmorad daemon(temp.path(), SlowSite());
  ASSERT_TRUE(daemon.ready()) << daemon.Log();
  const std::vector<std::string> args = {"-t", "1"};
  const ProgramRun whole = RunMorbane(temp.path(), args);
  ASSERT_EQ(whole.status, 0) << whole.out;
  ASSERT_NE(whole.out.find("(analog-value,60)\n"), std::string::npos) << whole.out;

  InterruptNotIgnored interrupt;
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig == SIGINT ? "SIGINT" : "SIGTERM");
    StartedProgram morbane(kMorbaneProgram, temp.path(), args);
    // Mid-dump: the device's first object is out, and the file holds the
    // dump in whole objects from then on.
    ASSERT_TRUE(WaitUntil([&] { return morbane.Output().find(kObjectEnd) != std::string::npos; }));
    kill(morbane.pid(), sig);
    const ProgramRun r = morbane.Finish();
    EXPECT_EQ(r.status, 128 + sig);
    EXPECT_TRUE(r.out.ends_with(kObjectEnd)) << r.out;
    EXPECT_LT(r.out.size(), whole.out.size());
    EXPECT_EQ(whole.out.substr(0, r.out.size()), r.out);
  }
}

}  // namespace
