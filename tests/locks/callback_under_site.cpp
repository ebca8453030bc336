// Callbacks that log, run on the BBMD's tables and on the site's ports
// under the site's lock, which is taken last and alone.
// expect: calling function 'operator()' requires negative capability '!g_plat_leaf'
// expect: cannot call function 'operator()' while mutex 'g_plat_leaf' is held
#include "daemon/vmd_bip.cpp"

void LogUnderSite(VmdServer* s) PLAT_REQUIRES(!g_plat_leaf) {
  WithBbmd(s, [&](VmdPort&) PLAT_REQUIRES(!g_plat_leaf) { VmdLog(s, "BBMD"); });
  VmdWithPorts(s, nullptr,
               [&](std::vector<VmdPortLive>&) PLAT_REQUIRES(!g_plat_leaf) { VmdLog(s, "ports"); });
}
