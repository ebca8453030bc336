/*
 * Keeps the runtime's descriptors off 0, 1 and 2: each open, pipe and stream helper passes its new
 * descriptor through PlatFdAboveStandard, which swaps a low one for a close-on-exec copy at 3 or
 * above. On failure the caller gets the errno of the call that failed.
 */
#include "runtime/platform/plat_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kFirstFree = STDERR_FILENO + 1;

// Closes fd keeping the errno of what failed.
void CloseKeepingError(int fd) {
  // Saved because close may change errno, which would hide the failure's cause.
  const int error = errno;
  close(fd);
  errno = error;
}

}  // namespace

int PlatFdAboveStandard(int fd) {
  if (fd < 0 || fd >= kFirstFree) return fd;
  // The copy takes the lowest free number from 3 up: fd 1 becomes 3 when 3 is free.
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, kFirstFree);
  CloseKeepingError(fd);
  return moved;
}

int PlatOpen(const char* path, int flags, mode_t mode) {
  return PlatFdAboveStandard(open(path, flags, mode));
}

bool PlatPipe(int fds[2], int flags) {
  if (pipe2(fds, flags) != 0) return false;
  fds[0] = PlatFdAboveStandard(fds[0]);
  fds[1] = PlatFdAboveStandard(fds[1]);
  if (fds[0] >= 0 && fds[1] >= 0) return true;
  // Only the descriptor whose move succeeded is still open, so only that one is closed.
  for (int i = 0; i < 2; ++i)
    if (fds[i] >= 0) CloseKeepingError(fds[i]);
  return false;
}

std::FILE* PlatFileOpenRead(const char* path) {
  const int fd = PlatOpen(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "r");
  if (!file) CloseKeepingError(fd);
  return file;
}

DIR* PlatDirOpen(const char* path) {
  const int fd = PlatOpen(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* dir = fdopendir(fd);
  if (!dir) CloseKeepingError(fd);
  return dir;
}
