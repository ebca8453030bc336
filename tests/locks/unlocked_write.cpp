// A connection's guarded state written without its lock, and the device
// image table used without the image lock.
// expect: writing variable 'closing' requires holding mutex 'c->mu' exclusively
// expect: calling function 'DeviceImageInUse' requires holding mutex 'ApilImageLock()'
#include "daemon/vmd_internal.h"
#include "runtime/apil/apil_image.h"

void CloseUnlocked(VmdConn* c) { c->closing = true; }

bool ImageUnlocked(const DeviceImage* d) { return DeviceImageInUse(d); }
