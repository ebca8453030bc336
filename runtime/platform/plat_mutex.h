#pragma once
// The mutex of the daemon and the runtime, and its two guards: a
// std::mutex that the thread-safety analysis knows as a lock (libstdc++'s
// carries no annotations), at no cost beyond the standard one's.
#include <mutex>

#include "runtime/platform/plat_thread_safety.h"

class PLAT_CAPABILITY("mutex") PlatMutex {
 public:
  PlatMutex() = default;
  PlatMutex(const PlatMutex&) = delete;
  PlatMutex& operator=(const PlatMutex&) = delete;

  void lock() PLAT_ACQUIRE() { mu_.lock(); }
  void unlock() PLAT_RELEASE() { mu_.unlock(); }
  std::mutex& Native() PLAT_RETURN_CAPABILITY(this) { return mu_; }

 private:
  std::mutex mu_;
};

// Holds the mutex for its scope, as std::lock_guard.
class PLAT_SCOPED_CAPABILITY PlatMutexGuard {
 public:
  explicit PlatMutexGuard(PlatMutex& mu) PLAT_ACQUIRE(mu) : mu_(mu) { mu.lock(); }
  ~PlatMutexGuard() PLAT_RELEASE() { mu_.unlock(); }
  PlatMutexGuard(const PlatMutexGuard&) = delete;
  PlatMutexGuard& operator=(const PlatMutexGuard&) = delete;

 private:
  PlatMutex& mu_;
};

// As std::unique_lock, which it is underneath: it can leave the mutex and
// take it back, be left by a function it is handed to (one declared
// PLAT_RELEASE of the mutex), and be waited on by a std::condition_variable
// or a PlatCondition.
class PLAT_SCOPED_CAPABILITY PlatUniqueLock {
 public:
  explicit PlatUniqueLock(PlatMutex& mu) PLAT_ACQUIRE(mu) : lock_(mu.Native()) {}
  ~PlatUniqueLock() PLAT_RELEASE() = default;
  PlatUniqueLock(const PlatUniqueLock&) = delete;
  PlatUniqueLock& operator=(const PlatUniqueLock&) = delete;

  void lock() PLAT_ACQUIRE() { lock_.lock(); }
  void unlock() PLAT_RELEASE() { lock_.unlock(); }
  bool owns_lock() const { return lock_.owns_lock(); }
  // What a std::condition_variable or a PlatCondition waits on.
  operator std::unique_lock<std::mutex>&() { return lock_; }

 private:
  std::unique_lock<std::mutex> lock_;
};
