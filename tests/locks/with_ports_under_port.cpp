// The site's ports visited while the B/IP port's lock is held: VmdWithPorts
// takes the site's lock, and the port's is taken last and alone.
// expect: cannot call function 'VmdWithPorts' while mutex 'g_plat_leaf' is held
#include "daemon/vmd_internal.h"

void WithPortsUnderPort(VmdServer* s) PLAT_REQUIRES(!g_plat_leaf) {
  PlatUniqueLock port(s->bip.mu);
  VmdWithPorts(s, nullptr, [](std::vector<VmdPortLive>& ports) { ports.clear(); });
}
