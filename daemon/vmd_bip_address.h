// A B/IP address, as the port's datagrams and the options name one.
#pragma once
#include <cstdint>
#include <string>

// A B/IP address: IPv4 address and UDP port, in network order.
struct VmdBipAddress {
  uint8_t octets[6];
};
bool operator==(const VmdBipAddress& a, const VmdBipAddress& b);
// The address of IPv4 address `host` (as VmdBipHost gives it) and `port`.
VmdBipAddress VmdBipAddressOf(uint32_t host, uint16_t port);
// "a.b.c.d:port"
std::string VmdBipAddressText(const VmdBipAddress& address);
// The IPv4 address a.b.c.d as a << 24 | b << 16 | c << 8 | d.
uint32_t VmdBipHost(const VmdBipAddress& address);
uint16_t VmdBipUdpPort(const VmdBipAddress& address);
