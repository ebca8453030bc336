// A confirmed request from the B/IP port answered while the port's lock is
// held: Confirmed asks the site's devices, which takes the site's lock, and
// the port's is taken last and alone. Confirmed is vmd_bip.cpp's own, so
// the mistake is parsed together with that file.
// expect: cannot call function 'Confirmed' while mutex 'g_plat_leaf' is held
#include "daemon/vmd_bip.cpp"

void ConfirmedUnderPort(VmdServer* s, const VmdBipAddress& from, const Npdu& n,
                        std::vector<VmdBipDatagram>* out) PLAT_REQUIRES(!g_plat_leaf) {
  PlatMutexGuard port(s->bip.mu);
  Confirmed(s, 0, from, n, out);
}
