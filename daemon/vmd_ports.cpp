/*
 * Checks and derives network-port data: tests of the port kind, validation of a parsed port,
 * foreign-device-table time left, the networks a port serves, the port that reaches a device, and
 * the single port shown by a simulated device. VmdPortFinish must accept a port before it is used,
 * because it also gives a ptp port its starting status. VmdFdtRemaining and VmdFdtExpire take the
 * same running count of seconds that the entries' registration times use.
 */
#include "daemon/vmd_ports.h"

#include <algorithm>

#include "daemon/vmd_names.h"

bool VmdPortIsPtp(const VmdPort& p) { return p.type == kVmdPortPtp; }

bool VmdPortIsBip(const VmdPort& p) {
  return p.type == kVmdPortPhysical && p.protocol == kVmdProtocolBip;
}

// The checks run in a fixed order, and only the first failure is reported in error.
bool VmdPortFinish(VmdPort* p, std::string* error) {
  std::string port = "port " + std::to_string(p->id);
  if (p->type < 0 || p->protocol < 0) {
    *error = port + " has no " + (p->type < 0 ? "type" : "protocol");
    return false;
  }
  if ((p->bbmd || !p->bdt.empty() || !p->fdt.empty()) && !VmdPortIsBip(*p)) {
    *error = port + ": bbmd, bdt and fdt belong to a physical B/IP port";
    return false;
  }
  if ((!p->bdt.empty() || !p->fdt.empty()) && !p->bbmd) {
    *error = port + ": bdt and fdt entries need bbmd = yes";
    return false;
  }
  // A port that is not ptp must keep the permanent status; a ptp port left at permanent is given
  // disconnected instead.
  if (!VmdPortIsPtp(*p) && p->status != kVmdPortPermanent) {
    *error = port + ": only a ptp port has a status";
    return false;
  }
  if (VmdPortIsPtp(*p) && p->status == kVmdPortPermanent) p->status = kVmdPortDisconnected;
  return true;
}

uint16_t VmdFdtRemaining(const VmdFdtEntry& e, uint64_t seconds) {
  // The time left starts at ttl plus the grace seconds, capped at 65535 so that it fits the 16-bit
  // result.
  uint64_t full = std::min<uint64_t>(uint64_t(e.ttl) + kVmdFdtGraceSeconds, 65535);
  // An entry with a negative registration time never reaches zero; its remainder repeats every ttl
  // seconds.
  if (e.registered < 0) return uint16_t(full - seconds % e.ttl);
  // With registered = 100 and seconds = 130, passed is 30 and the result is full - 30. A clock
  // earlier than the registration gives passed 0.
  uint64_t passed = seconds - std::min(seconds, uint64_t(e.registered));
  return uint16_t(passed >= full ? 0 : full - passed);
}

void VmdFdtExpire(VmdPort* p, uint64_t seconds) {
  // Only registered entries expire; those with a negative registration time stay.
  std::erase_if(p->fdt, [&](const VmdFdtEntry& e) {
    return e.registered >= 0 && VmdFdtRemaining(e, seconds) == 0;
  });
}

std::vector<uint16_t> VmdPortNetworks(const VmdPort& p) {
  std::vector<uint16_t> nets;
  // The port's own network comes first and 0 is left out, then the remaining networks follow
  // without duplicates.
  if (p.network != 0) nets.push_back(p.network);
  for (uint16_t n : p.networks)
    if (std::find(nets.begin(), nets.end(), n) == nets.end()) nets.push_back(n);
  return nets;
}

int VmdPortIndexFor(const std::vector<VmdPort>& ports, const LinkAddress& device) {
  // An address without a network belongs to the first (local) port, or to none when there are no
  // ports.
  if (!device.net_present) return ports.empty() ? -1 : 0;
  for (size_t i = 0; i < ports.size(); ++i) {
    std::vector<uint16_t> nets = VmdPortNetworks(ports[i]);
    if (std::find(nets.begin(), nets.end(), device.net) != nets.end()) return int(i);
  }
  return -1;
}

VmdPort VmdDevicePort(const VmdDevice& d, uint16_t local_network) {
  VmdPort p;
  p.id = 1;
  p.network = d.address.net_present ? d.address.net : local_network;
  const uint8_t n = d.address.mac_len;
  // A MAC of B/IP size gives a physical B/IP port, a one-octet MAC gives physical MS/TP, and any
  // other length gives virtual Ethernet.
  p.type = n == kVmdBipAddressSize || n == 1 ? kVmdPortPhysical : kVmdPortVirtual;
  p.protocol = n == kVmdBipAddressSize ? kVmdProtocolBip
               : n == 1                ? kVmdProtocolMstp
                                       : kVmdProtocolEthernet;
  // The length is capped at LINK_MAC_MAX so the hex text never reads past the MAC array.
  p.info = VmdHexText(d.address.mac, std::min<size_t>(n, LINK_MAC_MAX));
  p.label = "device " + std::to_string(d.instance);
  return p;
}
