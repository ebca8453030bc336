/*
 * Supplies the process-wide SipHash key: sixteen bytes from getrandom, built once on the first
 * call through a function-local static, with the clock, process id and a stack address mixed in
 * when random bytes run short.
 */
#include "runtime/platform/plat_hash.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace {

PlatSipKey MakeKey() {
  uint64_t words[2] = {0, 0};
  auto* bytes = reinterpret_cast<unsigned char*>(words);
  size_t done = 0;
  while (done < sizeof words) {
    // Short reads continue and EINTR retries; any other error ends the loop and the fallback
    // below.
    const ssize_t n = getrandom(bytes + done, sizeof words - done, 0);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  if (done < sizeof words) {
    // No random source: a key outsiders cannot know in advance still beats
    // a fixed one.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    words[0] ^= static_cast<uint64_t>(now.tv_nsec) << 20 ^ static_cast<uint64_t>(now.tv_sec);
    words[1] ^= static_cast<uint64_t>(getpid()) << 32 ^ reinterpret_cast<uintptr_t>(&now);
  }
  return PlatSipKey{words[0], words[1]};
}

}  // namespace

PlatSipKey PlatSipProcessKey(void) {
  static const PlatSipKey key = MakeKey();
  return key;
}
