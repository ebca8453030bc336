/*
 * Counting semaphores and events built from a PlatMutex and a condition variable each, plus a
 * probe that tells whether some process holds a lock on a file. Both kinds of object keep their
 * state under their own mutex and share WaitFor, which waits on that state's predicate with or
 * without a limit. Create returns nullptr on refused arguments or when memory runs out, and an
 * object lives until its Destroy call. A waiter removes the token it was woken for (one semaphore
 * unit, or an auto-reset event's set flag) under the same lock that its predicate read.
 */
#include "runtime/platform/plat_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <string>

#include "runtime/platform/plat_fd.h"
#include "runtime/platform/plat_mutex.h"

namespace {

// Waits for ready() under guard for at most ms (PLAT_INFINITE: no limit).
template <class Ready>
bool WaitFor(std::condition_variable& cv, PlatUniqueLock& guard, uint32_t ms, Ready ready) {
  // With a limit, wait_for returns the predicate's final value, so a token that arrives just as
  // the time runs out still counts as success.
  if (ms == PLAT_INFINITE) {
    cv.wait(guard, ready);
    return true;
  }
  return cv.wait_for(guard, std::chrono::milliseconds(ms), ready);
}

}  // namespace

struct PlatSemaphore {
  PlatSemaphore(int32_t initial, int32_t most) : count(initial), maximum(most) {}
  PlatMutex m;
  std::condition_variable cv;
  int32_t count PLAT_GUARDED_BY(m);
  int32_t maximum;
};

PlatSemaphore* PlatSemaphoreCreate(int32_t initial, int32_t maximum) {
  // For example, (0, 1) and (1, 1) are accepted, while (2, 1) and (0, 0) give nullptr.
  if (initial < 0 || maximum < 1 || initial > maximum) return nullptr;
  return new (std::nothrow) PlatSemaphore(initial, maximum);
}

void PlatSemaphoreDestroy(PlatSemaphore* sem) { delete sem; }

bool PlatSemaphoreRelease(PlatSemaphore* sem, int32_t count, int32_t* previous) {
  if (!sem || count < 1) return false;
  PlatMutexGuard guard(sem->m);
  // The check is written as a subtraction so that count plus count cannot overflow. With maximum 5
  // and count 4, a release of 2 is refused because 2 > 1, and then neither the count nor *previous
  // changes.
  if (count > sem->maximum - sem->count) return false;
  if (previous) *previous = sem->count;
  sem->count += count;
  // A single unit wakes one waiter. A larger release wakes them all, and each one checks the count
  // again under the lock; those that find zero wait again.
  if (count == 1) {
    sem->cv.notify_one();
  } else {
    sem->cv.notify_all();
  }
  return true;
}

PlatWaitResult PlatSemaphoreWait(PlatSemaphore* sem) {
  return PlatSemaphoreWaitTimed(sem, PLAT_INFINITE);
}

PlatWaitResult PlatSemaphoreWaitTimed(PlatSemaphore* sem, uint32_t ms) {
  if (!sem) return PLAT_WAIT_FAILED;
  PlatUniqueLock guard(sem->m);
  if (!WaitFor(sem->cv, guard, ms, [sem]() PLAT_REQUIRES(sem->m) { return sem->count > 0; }))
    return PLAT_WAIT_TIMEOUT;
  --sem->count;
  return PLAT_WAIT_OBJECT_0;
}

bool PlatNamedObjectHeld(const char* path) {
  if (!path || !*path) return false;
  int fd = PlatOpen(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  // An exclusive lock would conflict with any holder's shared lock.
  bool held = fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  close(fd);
  return held;
}

struct PlatEvent {
  PlatEvent(bool manual, bool initially_set) : manual_reset(manual), set(initially_set) {}
  PlatMutex m;
  std::condition_variable cv;
  bool manual_reset;
  bool set PLAT_GUARDED_BY(m);
};

PlatEvent* PlatEventCreate(bool manual_reset, bool initially_set) {
  return new (std::nothrow) PlatEvent(manual_reset, initially_set);
}

void PlatEventDestroy(PlatEvent* event) { delete event; }

bool PlatEventSet(PlatEvent* event) {
  if (!event) return false;
  PlatMutexGuard guard(event->m);
  event->set = true;
  // A manual-reset event stays set and lets every waiter through. An auto-reset event is consumed
  // by the one waiter it wakes.
  if (event->manual_reset) {
    event->cv.notify_all();
  } else {
    event->cv.notify_one();
  }
  return true;
}

bool PlatEventReset(PlatEvent* event) {
  if (!event) return false;
  PlatMutexGuard guard(event->m);
  event->set = false;
  return true;
}

PlatWaitResult PlatEventWait(PlatEvent* event, uint32_t ms) {
  if (!event) return PLAT_WAIT_FAILED;
  PlatUniqueLock guard(event->m);
  if (!WaitFor(event->cv, guard, ms, [event]() PLAT_REQUIRES(event->m) { return event->set; }))
    return PLAT_WAIT_TIMEOUT;
  // Clearing the flag here, under the lock, lets exactly one waiter through per set of an
  // auto-reset event.
  if (!event->manual_reset) event->set = false;
  return PLAT_WAIT_OBJECT_0;
}
