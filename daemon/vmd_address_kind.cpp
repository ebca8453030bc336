#include "daemon/vmd_address_kind.h"

#include <iterator>

namespace {

// The addresses no station has whatever the host's subnets, the first
// that holds taken.
struct Block {
  uint32_t first;
  int bits;  // of the prefix
  VmdAddressKind kind;
};
constexpr Block kBlocks[] = {
    {0xFFFFFFFF, 32, VmdAddressKind::Broadcast},  // the limited broadcast
    {0x7FFFFFFF, 32, VmdAddressKind::Broadcast},  // the loopback network's
    {0x7F000000, 32, VmdAddressKind::Network},    // 127.0.0.0
    {0x00000000, 32, VmdAddressKind::Unspecified},
    {0x00000000, 8, VmdAddressKind::NetworkZero},  // "this network"
    {0xE0000000, 4, VmdAddressKind::Multicast},
    {0xF0000000, 4, VmdAddressKind::Reserved},
};

constexpr const char* kTexts[] = {
    nullptr,
    "a broadcast address",
    "a multicast address",
    "a reserved address",
    "the unspecified address",
    "an address of network 0",
    "a subnet's network address",
};
static_assert(std::size(kTexts) == size_t(VmdAddressKind::Network) + 1);

constexpr bool In(uint32_t address, const Block& b) {
  const uint32_t mask = b.bits == 0 ? 0 : ~uint32_t(0) << (32 - b.bits);
  return (address & mask) == b.first;
}

}  // namespace

VmdAddressKind VmdAddressKindOf(std::span<const VmdInterface> interfaces, uint32_t address) {
  for (const Block& b : kBlocks)
    if (In(address, b)) return b.kind;
  for (const VmdInterface& i : interfaces) {
    // Set on the interface, it is one whatever the mask.
    if (i.broadcast != 0 && address == i.broadcast) return VmdAddressKind::Broadcast;
    const uint32_t station = ~i.netmask;
    if (station <= 1) continue;
    if (address == (i.address | station)) return VmdAddressKind::Broadcast;
    if (address == (i.address & i.netmask)) return VmdAddressKind::Network;
  }
  return VmdAddressKind::Station;
}

const char* VmdAddressKindText(VmdAddressKind kind) { return kTexts[size_t(kind)]; }
