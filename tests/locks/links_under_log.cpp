// The links' lock taken while the log's is held: nothing is taken after a
// lock that is taken last.
// expect: mutex 'mu' must be acquired before 'g_plat_leaf'
#include "daemon/vmd_internal.h"

void LinksUnderLog(VmdServer* s) PLAT_REQUIRES(!g_plat_leaf) {
  PlatMutexGuard log(s->log.mu);
  PlatMutexGuard links(s->links.mu);
}
