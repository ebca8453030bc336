#include "runtime/platform/plat_socket.h"

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>

namespace {

std::atomic<PlatSocketIdleFn> g_idle_fn{nullptr};

}  // namespace

ssize_t PlatSocketRead(int fd, void* into, size_t room, int waitMs) {
  using Clock = std::chrono::steady_clock;
  // Only a bounded wait reads the clock: the link's reads never do.
  const Clock::time_point end =
      waitMs < 0 ? Clock::time_point{} : Clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    const ssize_t r = recv(fd, into, room, MSG_DONTWAIT);
    if (r >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return r;
    if (errno == EINTR) continue;
    if (const PlatSocketIdleFn idle = g_idle_fn.load(std::memory_order_relaxed)) idle(fd);
    int timeout = -1;
    if (waitMs >= 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) {
        errno = EAGAIN;
        return -1;
      }
      timeout = static_cast<int>(left);
    }
    pollfd p{fd, POLLIN, 0};
    // Readable, the end of the stream and an error all end the wait; the
    // read then tells which.
    const int n = poll(&p, 1, timeout);
    if (n < 0 && errno != EINTR) return -1;
    if (n == 0) {
      errno = EAGAIN;
      return -1;
    }
  }
}

PlatSocketIdleFn PlatSetSocketIdleFn(PlatSocketIdleFn fn) { return g_idle_fn.exchange(fn); }
