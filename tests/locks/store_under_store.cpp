// The store read again under the store's own lock: PlatRegReadAhead takes
// it again. The mistake is put in LoadSnapshot, ahead of PlatRegReadAhead's
// definition, where only the rule declared before any caller can catch it:
// the parse LoadSnapshot runs under the lock is made a read of the store.
// expect: cannot call function 'PlatRegReadAhead' while mutex 'g_snapshot_lock' is held
#include "runtime/platform/plat_regfile.h"
#include "runtime/platform/plat_registry.h"
#define RegParseStore(text, store, error) (PlatRegReadAhead() == PLAT_ERROR_SUCCESS)
#include "runtime/platform/plat_registry.cpp"
