#pragma once
// Clang's thread-safety attributes under names of our own. The clang tree
// (the `tsa` preset, -Wthread-safety) checks with them that state is read
// and written only under the lock that guards it, and that a function that
// needs a lock is called with it; under other compilers they are nothing.
// The locks they name are capabilities: PlatMutex (plat_mutex.h) and
// PlatLock (plat_lock.h).

#if defined(__clang__)
#define PLAT_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define PLAT_THREAD_ATTRIBUTE(x)
#endif

// On a lock type, and on a guard that holds a lock for its scope.
#define PLAT_CAPABILITY(name) PLAT_THREAD_ATTRIBUTE(capability(name))
#define PLAT_SCOPED_CAPABILITY PLAT_THREAD_ATTRIBUTE(scoped_lockable)
// On a field: read and written only with the lock held (PT_: what it
// points to).
#define PLAT_GUARDED_BY(lock) PLAT_THREAD_ATTRIBUTE(guarded_by(lock))
#define PLAT_PT_GUARDED_BY(lock) PLAT_THREAD_ATTRIBUTE(pt_guarded_by(lock))
// On a lock field: the order of the locks of one record.
#define PLAT_ACQUIRED_BEFORE(...) PLAT_THREAD_ATTRIBUTE(acquired_before(__VA_ARGS__))
#define PLAT_ACQUIRED_AFTER(...) PLAT_THREAD_ATTRIBUTE(acquired_after(__VA_ARGS__))
// On a function: called with the locks held, or without them. A lock its
// callers see too (a global one, a record's own in the record's methods) is
// excluded by PLAT_REQUIRES(!lock) instead, which they must then declare
// as well (-Wthread-safety-negative).
#define PLAT_REQUIRES(...) PLAT_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define PLAT_EXCLUDES(...) PLAT_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
// On a function that takes or leaves a lock for its caller.
#define PLAT_ACQUIRE(...) PLAT_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define PLAT_RELEASE(...) PLAT_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define PLAT_TRY_ACQUIRE(...) PLAT_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
#define PLAT_ASSERT_CAPABILITY(lock) PLAT_THREAD_ATTRIBUTE(assert_capability(lock))
#define PLAT_RETURN_CAPABILITY(lock) PLAT_THREAD_ATTRIBUTE(lock_returned(lock))
// On a function whose locking the analysis cannot follow (a lock handed
// over through a parameter); its annotations still bind its callers.
#define PLAT_NO_THREAD_SAFETY_ANALYSIS PLAT_THREAD_ATTRIBUTE(no_thread_safety_analysis)
