// What the interface's operations share: the image lock and the guard of a
// call in progress.
//
// Lock order: the image lock is taken before any lock of the transaction
// layer, never after (it is recursive: VelmoraReadObjectList holds it
// across VelmoraReadProperty). A shut-down first refuses new calls, fails
// the ones waiting for the daemon and waits for every call to leave, so
// that no call is inside the transaction layer when it frees its pools.
#pragma once

#include <cstdint>
#include <mutex>

#include "runtime/platform/plat_thread_safety.h"

// The image lock, re-entrant. The analysis knows it as one lock and does
// not follow re-entry through a call (VelmoraReadObjectList into
// VelmoraReadProperty), which it need not: what it checks is that the
// image functions (apil_image.h, PLAT_REQUIRES) are called with it held.
// A function that takes it twice itself fails the `tsa` build.
class PLAT_CAPABILITY("mutex") ApilImageMutex {
 public:
  void lock() PLAT_ACQUIRE() { mu_.lock(); }
  void unlock() PLAT_RELEASE() { mu_.unlock(); }
  std::recursive_mutex& Native() PLAT_RETURN_CAPABILITY(this) { return mu_; }

 private:
  std::recursive_mutex mu_;
};

// The image lock itself, for the library's own code.
ApilImageMutex& ApilImageLock();

class PLAT_SCOPED_CAPABILITY ApilImageGuard {
 public:
  explicit ApilImageGuard(ApilImageMutex& mu) PLAT_ACQUIRE(mu) : mu_(mu) { mu.lock(); }
  ~ApilImageGuard() PLAT_RELEASE() { mu_.unlock(); }
  ApilImageGuard(const ApilImageGuard&) = delete;
  ApilImageGuard& operator=(const ApilImageGuard&) = delete;

 private:
  ApilImageMutex& mu_;
};

// Enters the image lock while the library is started; whether it did. The
// flag may change between the two calls: leave exactly what was entered,
// `if (ApilLock()) ApilUnlock()`.
bool ApilLock() PLAT_TRY_ACQUIRE(true, ApilImageLock());
void ApilUnlock() PLAT_RELEASE(ApilImageLock());

// A call of the interface: false once the library is not started or its
// shut-down has begun. Every public operation holds one while it runs.
class ApilCall {
 public:
  ApilCall();
  ~ApilCall();
  ApilCall(const ApilCall&) = delete;
  ApilCall& operator=(const ApilCall&) = delete;
  explicit operator bool() const { return admitted_; }

 private:
  bool admitted_;
};

// True from the start of VelmoraTerminate until the library is stopped:
// a call that the shut-down failed reports that it was ended.
bool ApilTerminating();
// An internal status as such a call reports it: a lost link during the
// shut-down is the library stopping.
uint32_t ApilEnded(uint32_t status);
