// What an IPv4 address is to this host: one a station may have, or one no
// station has, by the address itself and by the subnets of the host's
// interfaces.
#pragma once
#include <cstdint>
#include <span>

#include "daemon/vmd_interfaces.h"

enum class VmdAddressKind : uint8_t {
  Station,
  Broadcast,    // 255.255.255.255, the loopback network's, a subnet's, one set apart
  Multicast,    // 224.0.0.0/4
  Reserved,     // 240.0.0.0/4 but the limited broadcast
  Unspecified,  // 0.0.0.0
  NetworkZero,  // 0.0.0.0/8 but 0.0.0.0
  Network,      // the loopback network's or a subnet's network address
};

// The kind of `address` (as VmdBipHost gives it) on a host with
// `interfaces`. A subnet of one or two addresses (a /31 or /32 mask) has
// no broadcast or network address by its mask, but may have a broadcast
// set on its interface; a subnet the host is not on is not known.
VmdAddressKind VmdAddressKindOf(std::span<const VmdInterface> interfaces, uint32_t address);
// "a broadcast address", "a multicast address", ...; null for a station's.
const char* VmdAddressKindText(VmdAddressKind kind);
