// The same locks taken as the rules say, which must compile: the
// connection's index lock, the links', the connection's, then one lock
// taken last, alone; a limited log line once it is given back; the image
// functions under the image lock, which is re-entrant.
#include "daemon/vmd_internal.h"
#include "runtime/apil/apil_image.h"

void InOrder(VmdServer* s, VmdConn* c, const VmdBipAddress& from) PLAT_REQUIRES(!g_plat_leaf) {
  {
    PlatMutexGuard index(c->server_index_mu);
    PlatMutexGuard links(s->links.mu);
    PlatMutexGuard connection(c->mu);
    c->closing = true;
    PlatMutexGuard port(s->bip.mu);
    s->bip.next_invoke = 0;
  }
  {
    PlatUniqueLock site(s->sim.mu);
    s->sim.ready = true;
    site.unlock();
    PlatMutexGuard port(s->bip.mu);
  }
  VmdLogLimited(&s->log, "stray", from, "B/IP: stray answer");
  VmdWithPorts(s, nullptr, [](std::vector<VmdPortLive>& ports) { ports.clear(); });
}

bool ImageLocked(const DeviceImage* d) {
  ApilImageGuard image(ApilImageLock());
  return DeviceImageInUse(d);
}
