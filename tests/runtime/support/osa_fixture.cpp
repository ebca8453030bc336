/*
 * Gives the runtime tests a configuration store of their own and clean global state between tests,
 * plus helpers that write a LogFile setting and run work in forked children. SetUp points
 * VELMORA_REGISTRY at a file in the fixture's temporary directory. TearDown releases every OsaInit
 * still counted and clears the platform hooks, so the next test starts uninitialised whatever this
 * one left behind.
 */
#include "tests/runtime/support/osa_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "runtime/osa/osa.h"
#include "runtime/platform/plat_debug.h"
#include "runtime/platform/plat_file.h"
#include "runtime/platform/plat_time.h"

void OsaTest::SetUp() {
  // A fatal failure in SetUp keeps the test body from running.
  ASSERT_FALSE(dir_.path().empty());
  registry_ = dir_.File("registry.reg");
  setenv("VELMORA_REGISTRY", registry_.c_str(), 1);
}

void OsaTest::TearDown() {
  // One OsaTerm per outstanding reference, because each OsaInit adds one.
  while (OsaRefCount() > 0)
    OsaTerm();
  PlatSetTickCountFn(nullptr);
  PlatSetProcessIdFn(nullptr);
  PlatSetRealTimeFn(nullptr);
  PlatSetPlatformCheckFn(nullptr);
  PlatSetFileReadHook(nullptr);
  unsetenv("VELMORA_REGISTRY");
}

// Backslashes and quotes get a backslash in front, as the store's quoted strings require: C:\a"b
// becomes C:\\a\"b.
std::string RegistryWithLogFile(const std::string& log_path) {
  std::string escaped;
  for (char c : log_path) {
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return "[SYSTEM\\CurrentControlSet\\Services\\Velmora\\Parameters\\OSA]\n\"LogFile\"=\"" +
         escaped + "\"\n";
}

::testing::AssertionResult RunInChildren(int count, const std::function<int(int index)>& body,
                                         std::chrono::seconds deadline) {
  std::vector<pid_t> children;
  std::string failures;
  for (int i = 0; i < count; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      // SIGALRM kills a hung child after the deadline. _exit makes body's return value the exit
      // status and skips the test framework's exit handlers in the copy.
      alarm(static_cast<unsigned>(deadline.count()));
      _exit(body(i));
    }
    if (child < 0) {
      failures += " child " + std::to_string(i) + " could not be started;";
      // A failed fork stops further starts, but children already running are still waited for
      // below.
      break;
    }
    children.push_back(child);
  }
  // One end, counted from after the forks, bounds every wait. A late child is killed and then
  // reaped, so none is left behind as a zombie.
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (size_t i = 0; i < children.size(); ++i) {
    int status = 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (!WaitUntil([&] { return waitpid(children[i], &status, WNOHANG) == children[i]; },
                   std::max(left, std::chrono::milliseconds(0)))) {
      kill(children[i], SIGKILL);
      waitpid(children[i], &status, 0);
      failures += " child " + std::to_string(i) + " passed the deadline;";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      failures +=
          " child " + std::to_string(i) + " ended with status " + std::to_string(status) + ";";
    }
  }
  if (failures.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << failures;
}
