// A network namespace of the test's own, where the host's addresses are
// the test's to choose: subnets on its loopback, added while a daemon runs.
#pragma once
#include <functional>
#include <string>
#include <vector>

// Runs fn on a thread of its own in a new network namespace, its loopback
// up with `addresses` (AddLoopbackAddress) besides 127.0.0.1/8; what fn starts
// (threads, programs) is in the namespace too. False, with `why` and fn not
// run, when no namespace can be made here (not permitted, no `ip`).
bool RunInNetworkNamespace(const std::vector<std::string>& addresses,
                           const std::function<void()>& fn, std::string* why);
// Adds an address to the loopback of the calling thread's namespace, with
// its subnet's broadcast ("10.0.0.5/24") or the one given ("10.0.0.5/24
// broadcast 10.0.0.77"); false with `why`.
bool AddLoopbackAddress(const std::string& address, std::string* why);
// Removes an address ("10.0.0.5/24") from that loopback; false with `why`.
bool RemoveLoopbackAddress(const std::string& address, std::string* why);
