/*
 * Threads whose handles can be waited on with a time-out, closed only once the routine has
 * returned, or detached. The handle and the running thread share a ThreadEnd: the thread marks it
 * after its routine returns, and waits read that mark under its mutex rather than joining.
 */
#include "runtime/platform/plat_thread.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "runtime/platform/plat_mutex.h"

namespace {

// Shared by the handle and the thread: a detached thread still marks its
// end here after its handle is gone.
struct ThreadEnd {
  PlatMutex m;
  std::condition_variable cv;
  bool ended PLAT_GUARDED_BY(m) = false;
};

}  // namespace

struct PlatThread {
  std::thread thread;
  std::shared_ptr<ThreadEnd> end;
};

PlatThread* PlatThreadStart(PlatThreadRoutine routine, void* arg) {
  if (!routine) return nullptr;
  auto* handle = new (std::nothrow) PlatThread();
  if (!handle) return nullptr;
  try {
    handle->end = std::make_shared<ThreadEnd>();
    // The lambda holds its own shared_ptr to the ThreadEnd, so the end mark stays valid after
    // PlatThreadDetach deletes the handle.
    handle->thread = std::thread([routine, arg, end = handle->end] {
      routine(arg);
      PlatMutexGuard guard(end->m);
      end->ended = true;
      end->cv.notify_all();
    });
  } catch (const std::exception&) {
    delete handle;
    return nullptr;
  }
  return handle;
}

PlatWaitResult PlatThreadWait(PlatThread* thread, uint32_t ms) {
  if (!thread || !thread->end) return PLAT_WAIT_FAILED;
  ThreadEnd& end = *thread->end;
  PlatUniqueLock guard(end.m);
  if (end.ended) return PLAT_WAIT_OBJECT_0;
  // A thread that waits on itself could never see its own end, so the wait reports a time-out at
  // once.
  if (thread->thread.get_id() == std::this_thread::get_id()) return PLAT_WAIT_TIMEOUT;
  if (ms == PLAT_INFINITE) {
    end.cv.wait(guard, [&end]() PLAT_REQUIRES(end.m) { return end.ended; });
    return PLAT_WAIT_OBJECT_0;
  }
  return end.cv.wait_for(guard, std::chrono::milliseconds(ms),
                         [&end]() PLAT_REQUIRES(end.m) { return end.ended; })
             ? PLAT_WAIT_OBJECT_0
             : PLAT_WAIT_TIMEOUT;
}

bool PlatThreadHasEnded(PlatThread* thread) {
  if (!thread || !thread->end) return false;
  PlatMutexGuard guard(thread->end->m);
  return thread->end->ended;
}

bool PlatThreadClose(PlatThread* thread) {
  // While the routine still runs, Close returns false and leaves the handle valid.
  if (!PlatThreadHasEnded(thread)) return false;
  // Ended: the join only waits for the few instructions after the mark.
  if (thread->thread.joinable()) thread->thread.join();
  delete thread;
  return true;
}

void PlatThreadDetach(PlatThread* thread) {
  if (!thread) return;
  if (thread->thread.joinable()) thread->thread.detach();
  delete thread;
}

void PlatThreadSetName(const char* name) {
  if (!name) return;
  // Linux thread names hold at most 16 bytes including the terminator, and pthread_setname_np
  // refuses longer ones, so the name is cut to 15 characters.
  char cut[16] = {};
  std::strncpy(cut, name, sizeof cut - 1);
  pthread_setname_np(pthread_self(), cut);
}
