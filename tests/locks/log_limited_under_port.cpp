// A limited log line written while the B/IP port's lock is held: the
// port's lock is taken last and alone.
// expect: cannot call function 'VmdLogLimited' while mutex 'g_plat_leaf' is held
#include "daemon/vmd_internal.h"

void LogLimitedUnderPort(VmdServer* s, const VmdBipAddress& from) PLAT_REQUIRES(!g_plat_leaf) {
  PlatMutexGuard port(s->bip.mu);
  VmdLogLimited(&s->log, "stray", from, "B/IP: stray answer from %s",
                VmdBipAddressText(from).c_str());
}
