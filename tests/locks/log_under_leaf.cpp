// A log line written under a lock taken last and alone, by a program that
// sees the daemon through vmd_core.h alone, as velmorad's main does.
// expect: cannot call function 'VmdLog' while mutex 'g_plat_leaf' is held
#include "daemon/vmd_core.h"

void LogUnderLeaf(VmdServer* s, PlatLeafMutex& mu) PLAT_REQUIRES(!g_plat_leaf) {
  PlatMutexGuard lock(mu);
  VmdLog(s, "stopping");
}
