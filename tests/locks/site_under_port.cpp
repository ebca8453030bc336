// The site's lock taken while the B/IP port's is held: both are taken last
// and alone.
// expect: acquiring mutex 'g_plat_leaf' that is already held
// expect: acquiring mutex 'g_plat_leaf' requires negative capability '!g_plat_leaf'
#include "daemon/vmd_internal.h"

bool SiteUnderPort(VmdServer* s) PLAT_REQUIRES(!g_plat_leaf) {
  PlatMutexGuard port(s->bip.mu);
  PlatMutexGuard site(s->sim.mu);
  return s->sim.ready;
}
