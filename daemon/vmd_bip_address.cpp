/*
 * Converts a B/IP address between its six network-order octets, an IPv4 value with a UDP port, and
 * "a.b.c.d:port" text.
 */
#include "daemon/vmd_bip_address.h"

#include <algorithm>
#include <cstdio>

bool operator==(const VmdBipAddress& a, const VmdBipAddress& b) {
  return std::equal(a.octets, a.octets + sizeof a.octets, b.octets);
}

VmdBipAddress VmdBipAddressOf(uint32_t host, uint16_t port) {
  // Big-endian split: host 0xC0A80001 and port 0xBAC0 give octets C0 A8 00 01 BA C0.
  return {{uint8_t(host >> 24), uint8_t(host >> 16), uint8_t(host >> 8), uint8_t(host),
           uint8_t(port >> 8), uint8_t(port)}};
}

std::string VmdBipAddressText(const VmdBipAddress& a) {
  char t[32];
  snprintf(t, sizeof t, "%u.%u.%u.%u:%u", a.octets[0], a.octets[1], a.octets[2], a.octets[3],
           unsigned(VmdBipUdpPort(a)));
  return t;
}

uint32_t VmdBipHost(const VmdBipAddress& a) {
  const uint8_t* o = a.octets;
  return uint32_t(o[0]) << 24 | uint32_t(o[1]) << 16 | uint32_t(o[2]) << 8 | o[3];
}

// Octet 4 is the port's high byte.
uint16_t VmdBipUdpPort(const VmdBipAddress& a) { return uint16_t(a.octets[4] << 8 | a.octets[5]); }
