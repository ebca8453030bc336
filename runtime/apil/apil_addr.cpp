/*
 * Converts addresses between the public VelmoraAddress and the link layer's LinkAddress, checks a
 * public address, compares two link addresses and prints one as text. Each conversion zeroes its
 * output first and copies the MAC only when its length is nonzero, so fields left unset read as
 * zero.
 */
#include "runtime/apil/apil_addr.h"

#include <cstdio>
#include <cstring>

bool AddrValidate(const VelmoraAddress* address) {
  if (!address || address->mac_length > VELMORA_MAC_MAX) return false;
  // A remote address on the global network may carry no MAC.
  return !(address->remote && address->network == VELMORA_GLOBAL_NETWORK &&
           address->mac_length != 0);
}

bool AddrFromPublic(const VelmoraAddress* address, LinkAddress* link) {
  if (!AddrValidate(address) || !link) return false;
  *link = LinkAddress{};
  link->kind = APIL_LINK_ADDRESS_KIND;
  // A network of 0 stays absent even on a remote address, so it converts back as a local one.
  if (address->remote && address->network != 0) {
    link->net_present = 1;
    link->net = address->network;
  }
  link->mac_len = address->mac_length;
  if (address->mac_length != 0) std::memcpy(link->mac, address->mac, LINK_MAC_MAX);
  return true;
}

bool AddrToPublic(const LinkAddress* link, VelmoraAddress* address) {
  if (!link || !address || link->mac_len > LINK_MAC_MAX) return false;
  *address = VelmoraAddress{};
  address->remote = link->net_present;
  address->network = link->net;
  address->mac_length = link->mac_len;
  if (link->mac_len != 0) std::memcpy(address->mac, link->mac, VELMORA_MAC_MAX);
  return true;
}

bool AddrEqual(const LinkAddress* a, const LinkAddress* b) {
  if (a->net_present != b->net_present || a->mac_len != b->mac_len) return false;
  if (a->net_present && a->net != b->net) return false;
  // Only the first mac_len octets are compared, so octets past them never make two addresses
  // differ.
  return a->mac_len <= LINK_MAC_MAX && std::memcmp(a->mac, b->mac, a->mac_len) == 0;
}

void AddrToText(char* buffer, const LinkAddress* link) {
  int n = 0;
  if (link->net_present) n = std::snprintf(buffer, APIL_ADDR_TEXT_SIZE, "NET: %u; ", link->net);
  n += std::snprintf(buffer + n, APIL_ADDR_TEXT_SIZE - size_t(n), "MAC: ");
  // At most 17 + 5 + 7 * 3 characters: everything fits.
  for (uint8_t i = 0; i < link->mac_len && i < LINK_MAC_MAX; ++i)
    n += std::snprintf(buffer + n, APIL_ADDR_TEXT_SIZE - size_t(n), i == 0 ? "%02X" : ":%02X",
                       link->mac[i]);
}
