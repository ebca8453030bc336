// The links' lock taken while a connection's is held: the links' comes
// first.
// expect: mutex 'mu' must be acquired before 'mu'
#include "daemon/vmd_internal.h"

void LinksUnderConnection(VmdServer* s, VmdConn* c) {
  PlatMutexGuard connection(c->mu);
  PlatMutexGuard links(s->links.mu);
}
