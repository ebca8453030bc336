/*
 * Clock, sleep and process-id calls. The tick count, process id and real time each read a
 * replaceable source when one is set, and the system otherwise. The sources are atomics that are
 * read at every call and swapped by the setters, which hand back the previous source so that a
 * test can restore it.
 */
#include "runtime/platform/plat_time.h"

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

std::atomic<PlatTickFn> g_tick_fn{nullptr};
std::atomic<PlatPidFn> g_pid_fn{nullptr};
std::atomic<PlatRealTimeFn> g_real_time_fn{nullptr};

}  // namespace

uint64_t PlatTickCount64(void) {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t PlatTickCount(void) {
  if (PlatTickFn fn = g_tick_fn.load()) return fn();
  // Truncating to 32 bits produces the wrap: 2^32 ms comes to about 49.7 days.
  return static_cast<uint32_t>(PlatTickCount64());
}

void PlatSleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int64_t PlatRealTimeNs(void) {
  if (PlatRealTimeFn fn = g_real_time_fn.load()) return fn();
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // For example, tv_sec 2 and tv_nsec 5 give 2000000005.
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

uint32_t PlatTestWait(const char* name, uint32_t standard) {
  const char* text = std::getenv(name);
  if (text == nullptr) return standard;
  const char* end = text + std::strlen(text);
  uint32_t value = 0;
  const auto [rest, error] = std::from_chars(text, end, value);
  // "250" gives 250. "0", "50ms", an empty value and a number above the uint32_t range each give
  // standard.
  return error == std::errc() && rest == end && value > 0 ? value : standard;
}

uint32_t PlatProcessId(void) {
  if (PlatPidFn fn = g_pid_fn.load()) return fn();
  return static_cast<uint32_t>(getpid());
}

PlatTickFn PlatSetTickCountFn(PlatTickFn fn) { return g_tick_fn.exchange(fn); }
PlatPidFn PlatSetProcessIdFn(PlatPidFn fn) { return g_pid_fn.exchange(fn); }
PlatRealTimeFn PlatSetRealTimeFn(PlatRealTimeFn fn) { return g_real_time_fn.exchange(fn); }
