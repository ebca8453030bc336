#pragma once
// The mutex of the daemon and the runtime, and its two guards: a
// std::mutex that the thread-safety analysis knows as a lock (libstdc++'s
// carries no annotations), at no cost beyond the standard one's. And a
// mutex taken last and alone, whose rule the analysis checks too.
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
  // The negative capability, PLAT_REQUIRES(!mu): not held.
  const PlatMutex& operator!() const { return *this; }

 private:
  std::mutex mu_;
};

// Held whenever a PlatLeafMutex is: never locked itself, it only tells
// the analysis that some leaf lock is held. So a second leaf lock taken
// under the first is the same capability acquired twice, and a function
// that takes one, itself or through its calls, is declared
// PLAT_REQUIRES(!g_plat_leaf): -Wthread-safety-negative refuses one that
// takes a leaf lock without saying so, and a call of one from a function
// that does not say so, or under a leaf lock. A lock that comes before
// the leaves is declared PLAT_ACQUIRED_BEFORE(g_plat_leaf).
class PLAT_CAPABILITY("leaf lock") PlatLeafHeld {
 public:
  // The negative capability, !g_plat_leaf: no leaf lock is held.
  const PlatLeafHeld& operator!() const { return *this; }
};
inline PlatLeafHeld g_plat_leaf;

// A mutex taken last and alone: no other lock is taken while it is held.
// It is held only through PlatMutexGuard and PlatUniqueLock, which hold
// g_plat_leaf with it.
class PLAT_CAPABILITY("mutex") PlatLeafMutex {
 public:
  PlatLeafMutex() = default;
  PlatLeafMutex(const PlatLeafMutex&) = delete;
  PlatLeafMutex& operator=(const PlatLeafMutex&) = delete;

  std::mutex& Native() PLAT_RETURN_CAPABILITY(this) { return mu_; }

 private:
  std::mutex mu_;
};

// Holds the mutex for its scope, as std::lock_guard.
class PLAT_SCOPED_CAPABILITY PlatMutexGuard {
 public:
  explicit PlatMutexGuard(PlatMutex& mu) PLAT_ACQUIRE(mu) : mu_(mu.Native()) { mu.lock(); }
  explicit PlatMutexGuard(PlatLeafMutex& mu) PLAT_ACQUIRE(mu, g_plat_leaf) : mu_(mu.Native()) {
    mu_.lock();
  }
  ~PlatMutexGuard() PLAT_RELEASE() { mu_.unlock(); }
  PlatMutexGuard(const PlatMutexGuard&) = delete;
  PlatMutexGuard& operator=(const PlatMutexGuard&) = delete;

 private:
  std::mutex& mu_;
};

// As std::unique_lock, which it is underneath: it can leave the mutex and
// take it back, be left by a function it is handed to (one declared
// PLAT_RELEASE of the mutex), and be waited on by a std::condition_variable
// or a PlatCondition.
class PLAT_SCOPED_CAPABILITY PlatUniqueLock {
 public:
  explicit PlatUniqueLock(PlatMutex& mu) PLAT_ACQUIRE(mu) : lock_(mu.Native()) {}
  explicit PlatUniqueLock(PlatLeafMutex& mu) PLAT_ACQUIRE(mu, g_plat_leaf) : lock_(mu.Native()) {}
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
