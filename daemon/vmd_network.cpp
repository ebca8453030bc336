// The network as the daemon runs it: the site's ports with their live
// state (status, BDT, packet counts) and each simulated device's own port.
#include "daemon/vmd_internal.h"

namespace {

// Builds the live network state on first use, with sim.mu held: every site port starts with both
// counts at 0, and every device gets one port of its own plus a route, which is the index of the
// site port that reaches its address, or -1.
void Ready(VmdServer* s) PLAT_REQUIRES(s->sim.mu) {
  if (s->sim.ready) return;
  const VmdSite& site = s->config.site;
  for (const VmdPort& p : site.ports)
    s->sim.ports.push_back({p, 0, 0});
  // A device address without a network gets the first site port's network, or 0 when the site has
  // no ports.
  uint16_t local = site.ports.empty() ? 0 : site.ports[0].network;
  for (const VmdDevice& d : site.devices)
    s->sim.devices[d.instance] = {{{VmdDevicePort(d, local), 0, 0}},
                                  VmdPortIndexFor(site.ports, d.address)};
  s->sim.ready = true;
}

}  // namespace

std::vector<VmdPortLive>& VmdPortsLocked(VmdServer* s, const VmdDevice* d) {
  Ready(s);
  return d ? s->sim.devices[d->instance].ports : s->sim.ports;
}

void VmdCountPackets(VmdServer* s, const VmdDevice& d, bool to_device) {
  PlatMutexGuard lock(s->sim.mu);
  Ready(s);
  VmdDeviceNet& net = s->sim.devices[d.instance];
  // A route of -1 means no site port carries the device, so only the device's own counter moves.
  if (net.route >= 0) {
    VmdPortLive& p = s->sim.ports[size_t(net.route)];
    (to_device ? p.sent : p.received)++;
  }
  VmdPortLive& own = net.ports[0];
  (to_device ? own.received : own.sent)++;
}

void VmdCountBroadcast(VmdServer* s, const std::vector<const VmdDevice*>& reached) {
  PlatMutexGuard lock(s->sim.mu);
  Ready(s);
  // For a broadcast, each site port counts one sent packet however many reached devices sit behind
  // it.
  std::vector<bool> out(s->sim.ports.size(), false);
  for (const VmdDevice* d : reached) {
    VmdDeviceNet& net = s->sim.devices[d->instance];
    if (net.route >= 0) out[size_t(net.route)] = true;
    net.ports[0].received++;
  }
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i]) s->sim.ports[i].sent++;
}
