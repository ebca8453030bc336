// The host's IPv4 interface addresses: as they are now, and a watch that
// tells when they change, so that what depends on them is read again then
// and not for every datagram.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// An IPv4 address of one of the host's interfaces and its netmask, each as
// VmdBipHost gives an address.
struct VmdInterface {
  uint32_t address;
  uint32_t netmask;
  bool operator==(const VmdInterface&) const = default;
};

// The host's IPv4 interface addresses now; false when they cannot be read.
bool VmdReadInterfaces(std::vector<VmdInterface>* out);
// "127.0.0.1/8, 10.77.0.1/24"
std::string VmdInterfacesText(std::span<const VmdInterface> interfaces);

// A socket that becomes readable when an IPv4 address of the host is added
// or removed (netlink; non-blocking); -1 where the system offers none.
int VmdInterfaceWatchOpen();
// Takes what the watch holds: true when it told of a change, or lost news
// of one (the addresses are to be read again).
bool VmdInterfaceWatchDrain(int fd);
