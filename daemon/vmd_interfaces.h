// The host's IPv4 interface addresses: as they are now, and a watch that
// tells when they change, so that what depends on them is read again then
// and not for every datagram.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// An IPv4 address of one of the host's interfaces, its netmask and a
// broadcast address set on it, each as VmdBipHost gives an address.
struct VmdInterface {
  uint32_t address;
  uint32_t netmask;
  // Besides the mask's (address | ~netmask on a subnet of more than two
  // addresses), which the system broadcasts to whatever is set, one given
  // apart ("ip addr add 10.0.0.5/24 broadcast 10.0.0.77"); 0: none.
  uint32_t broadcast = 0;
  bool operator==(const VmdInterface&) const = default;
  auto operator<=>(const VmdInterface&) const = default;
};

// "10.77.9.1" for an address as VmdBipHost gives it.
std::string VmdDottedText(uint32_t address);

// Where the system delivers the broadcasts of the subnet of `i` to a
// socket bound to one address, each once: a broadcast set on its interface
// apart from its mask's, then its mask's (the system delivers at both, and
// stations may use either); else its mask's alone. 0 where there is no
// more: a /31 or /32 mask has no broadcast of its own.
std::array<uint32_t, 2> VmdInterfaceBroadcasts(const VmdInterface& i);

// The host's IPv4 interface addresses now, as the system has them (not
// as getifaddrs gives them, which cannot tell a broadcast from a peer's
// or the address itself); false, with `why` and `out` no list to keep,
// when they cannot be read ("they changed during each of 4 reads").
bool VmdReadInterfaces(std::vector<VmdInterface>* out, std::string* why = nullptr);
// Whether `a` and `b` hold the same addresses, in any order: a dump lists
// last an address removed and added again since the dump before.
bool VmdSameInterfaces(std::span<const VmdInterface> a, std::span<const VmdInterface> b);
// "127.0.0.1/8, 10.77.0.1/24, 10.77.9.1/24 broadcast 10.77.9.77". Past
// `room` characters the rest are counted instead (", and 480 more").
std::string VmdInterfacesText(std::span<const VmdInterface> interfaces, size_t room = SIZE_MAX);
// What changed from `before` to `after`: "added 10.77.3.1/24; removed
// 10.77.2.1/24", either part alone, or "" when nothing did; each list as
// VmdInterfacesText with kVmdInterfacesChangeRoom, so that a line of it
// has a bound.
std::string VmdInterfacesChangeText(std::span<const VmdInterface> before,
                                    std::span<const VmdInterface> after);
inline constexpr size_t kVmdInterfacesChangeRoom = 160;

// A socket that becomes readable when an IPv4 address of the host is added
// or removed (netlink; non-blocking); -1 where the system offers none.
int VmdInterfaceWatchOpen();
// Takes what the watch holds: true when it told of a change, or lost news
// of one (the addresses are to be read again).
bool VmdInterfaceWatchDrain(int fd);
