#include "runtime/platform/plat_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

#include "runtime/platform/plat_fd.h"

struct PlatAppendFile {
  int fd;
  bool pipe_like;  // not a regular file: written without waiting
};

PlatAppendFile* PlatAppendFileOpen(const char* path, int32_t* error, std::string* why) {
  // O_NONBLOCK: a FIFO with no reader fails with ENXIO instead of waiting
  // for one.
  const int fd =
      path ? PlatOpen(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644)
           : -1;
  if (fd < 0) {
    const auto err = path ? static_cast<int32_t>(errno) : EINVAL;
    if (error) *error = err;
    if (why) {
      struct stat st;
      if (err == ENXIO && path && stat(path, &st) == 0 && S_ISFIFO(st.st_mode)) {
        *why = "a FIFO with no reader";
      } else {
        *why = strerror(err);
      }
    }
    return nullptr;
  }
  // A regular file never blocks a write for long: write it as usual. Others
  // (a FIFO, a terminal) stay non-blocking, so a stalled reader costs lines,
  // not the writer.
  struct stat st;
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (regular) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  auto* file = new (std::nothrow) PlatAppendFile{fd, !regular};
  if (!file) {
    close(fd);
    if (error) *error = ENOMEM;
    if (why) *why = strerror(ENOMEM);
  }
  return file;
}

bool PlatWriteAll(int fd, const void* data, size_t size, size_t* written) {
  const auto* bytes = static_cast<const char*>(data);
  if (written) *written = 0;
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
    if (written) *written += static_cast<size_t>(n);
  }
  return true;
}

bool PlatAppendFileWrite(PlatAppendFile* file, const void* data, size_t size, size_t* written) {
  if (written) *written = 0;
  if (!file) return false;
  const auto* bytes = static_cast<const char*>(data);
  if (!file->pipe_like) return PlatWriteAll(file->fd, bytes, size, written);
  // A FIFO whose reader has gone raises SIGPIPE in the writing thread: a log
  // line must not end the process, so the signal is held back for the write
  // and taken if the write raised it.
  sigset_t pipe, old, pending;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &old);
  sigpending(&pending);
  const bool before = sigismember(&pending, SIGPIPE) == 1;
  const bool ok = PlatWriteAll(file->fd, bytes, size, written);
  const int error = errno;
  if (!ok && error == EPIPE && !before) {
    const timespec none{};
    while (sigtimedwait(&pipe, nullptr, &none) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = error;
  return ok;
}

void PlatAppendFileClose(PlatAppendFile* file) {
  if (!file) return;
  close(file->fd);
  delete file;
}

namespace {

int32_t ReadFailure(int32_t status, const std::string& text, std::string* why) {
  if (why) *why = text;
  return status;
}

// Reads until the end or past max; 0, or the error number of the failed read.
int32_t ReadBounded(int fd, size_t max, std::string* text) {
  char chunk[65536];
  while (text->size() <= max) {
    const size_t want =
        max + 1 - text->size() < sizeof chunk ? max + 1 - text->size() : sizeof chunk;
    const ssize_t n = read(fd, chunk, want);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return static_cast<int32_t>(errno);
    }
    text->append(chunk, static_cast<size_t>(n));
  }
  return 0;
}

}  // namespace

namespace {

std::atomic<PlatFileReadHookFn> g_read_hook{nullptr};

PlatFileStamp StampOf(const struct stat& st) {
  return PlatFileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                       static_cast<uint64_t>(st.st_size),
                       static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace

bool PlatFileStampOf(const char* path, PlatFileStamp* stamp) {
  struct stat st;
  *stamp = PlatFileStamp{};
  if (!path || stat(path, &st) != 0) return false;
  *stamp = StampOf(st);
  return true;
}

bool PlatFileStampOfOpen(int fd, PlatFileStamp* stamp) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  *stamp = StampOf(st);
  return true;
}

int32_t PlatFileReadAll(const char* path, size_t max, std::string* text, std::string* why,
                        PlatFileStamp* stamp) {
  // The last read that gave other than the file's size, and its stamp.
  std::string odd;
  PlatFileStamp oddStamp{};
  for (int attempt = 0; attempt < PLAT_FILE_READ_TRIES; ++attempt) {
    text->clear();
    const int fd = PlatOpen(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      const auto err = static_cast<int32_t>(errno);
      return ReadFailure(err, std::string("cannot open: ") + strerror(err), why);
    }
    struct stat st;
    int32_t status = fstat(fd, &st) == 0 ? 0 : static_cast<int32_t>(errno);
    if (status == 0 && S_ISDIR(st.st_mode)) status = EISDIR;
    if (status == 0 && !S_ISREG(st.st_mode)) {
      close(fd);
      return ReadFailure(PLAT_FILE_NOT_REGULAR, "not a regular file", why);
    }
    // The size is only a first answer: the file may grow while it is read.
    if (status == 0 && static_cast<uint64_t>(st.st_size) <= max) {
      if (PlatFileReadHookFn hook = g_read_hook.load()) hook(path);
      status = ReadBounded(fd, max, text);
    }
    // The stamp after the read: a rewrite in place meanwhile moved it. A
    // read cut short by one tells the same within a tick of the file's
    // clock. But a file's size may be no count of its bytes: 0 for a /proc
    // file, 4096 for a sysfs file that holds 23; the same bytes read again
    // under the same stamp are that file's.
    struct stat after;
    const bool same = status == 0 && fstat(fd, &after) == 0 && StampOf(after) == StampOf(st);
    bool steady = same && (text->size() == uint64_t(st.st_size) || st.st_size == 0);
    if (same && !steady) {
      steady = StampOf(st) == oddStamp && *text == odd;
      odd = *text;
      oddStamp = StampOf(st);
    }
    close(fd);
    if (status != 0) {
      text->clear();
      return ReadFailure(status, std::string("cannot read: ") + strerror(status), why);
    }
    if (static_cast<uint64_t>(st.st_size) > max || text->size() > max) {
      text->clear();
      return ReadFailure(PLAT_FILE_TOO_LARGE, "larger than " + std::to_string(max) + " bytes", why);
    }
    if (steady) {
      if (stamp) *stamp = StampOf(st);
      return 0;
    }
  }
  text->clear();
  return ReadFailure(
      PLAT_FILE_CHANGING,
      "changed while it was read, " + std::to_string(PLAT_FILE_READ_TRIES) + " times", why);
}

PlatFileReadHookFn PlatSetFileReadHook(PlatFileReadHookFn fn) { return g_read_hook.exchange(fn); }
