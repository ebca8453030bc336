#include "tests/support/netns.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <thread>

namespace {

// Runs `ip` with the arguments in the calling thread's namespace.
bool Ip(std::vector<std::string> args, std::string* why) {
  std::string line = "ip";
  for (const std::string& a : args)
    line += " " + a;
  std::vector<char*> argv{const_cast<char*>("ip")};
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp("ip", argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) {
    *why = "cannot run '" + line + "': " + strerror(errno);
    return false;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  *why = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "no program 'ip' to run '" + line + "'"
                                                         : "'" + line + "' failed";
  return false;
}

}  // namespace

bool AddLoopbackAddress(const std::string& address, std::string* why) {
  std::vector<std::string> args = {"addr", "add"};
  std::istringstream words(address);
  for (std::string w; words >> w;)
    args.push_back(w);
  if (args.size() == 3) args.insert(args.end(), {"broadcast", "+"});
  args.insert(args.end(), {"dev", "lo"});
  return Ip(std::move(args), why);
}

bool RemoveLoopbackAddress(const std::string& address, std::string* why) {
  return Ip({"addr", "del", address, "dev", "lo"}, why);
}

bool RunInNetworkNamespace(const std::vector<std::string>& addresses,
                           const std::function<void()>& fn, std::string* why) {
  bool made = false;
  // A namespace is a thread's: the test's own thread stays where it is.
  std::thread t([&] {
    if (unshare(CLONE_NEWNET) != 0) {
      *why = std::string("cannot make a network namespace: ") + strerror(errno);
      return;
    }
    if (!Ip({"link", "set", "lo", "up"}, why)) return;
    for (const std::string& a : addresses)
      if (!AddLoopbackAddress(a, why)) return;
    made = true;
    fn();
  });
  t.join();
  return made;
}
