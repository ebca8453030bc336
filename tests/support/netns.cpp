/*
 * Adds loopback addresses with the ip tool in the calling thread's namespace. It also runs a test
 * function on a new thread, which first unshares into a fresh network namespace, brings lo up and
 * adds the addresses.
 */
#include "tests/support/netns.h"

#include <sched.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <thread>

#include "tests/support/command.h"

namespace {

// Runs `ip` with the arguments in the calling thread's namespace.
bool Ip(std::vector<std::string> args, std::string* why) {
  args.insert(args.begin(), "ip");
  return RunCommand(std::move(args), why);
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
  // Joining keeps made and why, which the thread captures by reference, alive while the thread
  // writes them.
  t.join();
  return made;
}
