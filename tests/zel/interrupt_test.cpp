// zel interrupted (SIGTERM) while it reads a pass's devices, its output in a
// file: the file ends on the last whole pass.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "daemon/vmd_core.h"
#include "tests/support/deadline.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"
#include "tests/zel/support/zel_run.h"

namespace {

// Three devices of 19 analog inputs, whose pass is larger than standard
// output's buffer, and a fourth, read last, at MAC 14.
std::string Site() {
  std::string site = "[daemon]\nmac = 01\n";
  for (int d = 1; d <= 4; ++d) {
    site += "\n[device " + std::to_string(100 + d) + "]\nmac = 1" + std::to_string(d) + "\n";
    for (int i = 1; i <= (d < 4 ? 19 : 1); ++i)
      site += "[object analog-input " + std::to_string(i) +
              "]\npresent-value = real 16.25\nstatus-flags = bits 0000\n";
  }
  return site;
}

// Holds the requests to the last device, once armed, until it is opened:
// zel stands still inside a pass, its first three devices read.
struct LastDeviceGate {
  std::mutex mu;
  std::condition_variable opened;
  bool armed = false;
  bool held = false;
  bool open = false;

  void Pass(const VmdConfirmed& rq) {
    if (rq.params.remote.mac_len != 1 || rq.params.remote.mac[0] != 0x14) return;
    std::unique_lock lock(mu);
    if (!armed) return;
    held = true;
    opened.wait(lock, [this] { return open; });
  }
  void Arm() {
    std::lock_guard lock(mu);
    armed = true;
  }
  bool Held() {
    std::lock_guard lock(mu);
    return held;
  }
  void Open() {
    {
      std::lock_guard lock(mu);
      open = true;
    }
    opened.notify_all();
  }
};

TEST(ZelInterrupted, TheFileEndsOnAWholePass) {
  TestDeadline deadline{std::chrono::seconds(100)};
  TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  VmdConfig config;
  config.pipe_path = temp.File("velmora");
  config.log_quiet = true;
  std::string error;
  ASSERT_TRUE(VmdSiteParse(&config.site, Site(), "zel.site", &error)) << error;
  VmdServer* server = VmdStart(config, &error);
  ASSERT_NE(server, nullptr) << error;
  LastDeviceGate gate;
  VmdSetConfirmedHandler(server, [&gate](const VmdConfirmed& rq, VmdAnswer*) {
    gate.Pass(rq);
    return false;  // the site's device answers
  });

  const ProgramRun one = RunProgram(kZelProgram, temp.path(), {"-d0"});
  EXPECT_EQ(one.status, 0);
  const std::string pass = one.out.substr(kZelBanner.size());
  EXPECT_GT(pass.size(), 4096u);
  EXPECT_NE(pass.find("(device, 104)"), std::string::npos) << one.out;

  // Passes until the signal, which comes while a pass after the first one
  // written waits for the last device.
  StartedProgram zel(kZelProgram, temp.path(), {"-d0", "-r-1"});
  EXPECT_TRUE(WaitUntil([&] { return !zel.Output().empty(); }));
  gate.Arm();
  EXPECT_TRUE(WaitUntil([&] { return gate.Held(); }));
  kill(zel.pid(), SIGTERM);
  const ProgramRun r = zel.Finish();
  gate.Open();
  VmdStop(server);
  EXPECT_EQ(r.status, 128 + SIGTERM);
  EXPECT_TRUE(r.out == kZelBanner + pass)
      << r.out.size() << " bytes of " << kZelBanner.size() + pass.size() << ", ending:\n"
      << r.out.substr(r.out.size() - std::min<size_t>(r.out.size(), 160));
}

}  // namespace
