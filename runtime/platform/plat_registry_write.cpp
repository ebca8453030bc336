#include "runtime/platform/plat_registry_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "runtime/platform/plat_ascii.h"
#include "runtime/platform/plat_fd.h"
#include "runtime/platform/plat_file.h"
#include "runtime/platform/plat_hash.h"
#include "runtime/platform/plat_time.h"

namespace {

// A link planted beside the store would have a write create, lock or fill a
// file wherever it leads; a FIFO would hold the write up.
constexpr int kBeside = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The store as written, in the lock file: the stamp's four numbers and the
// checksum in hex of fixed width, so that each write of it replaces the last
// whole (the four alone of earlier versions read as none).
constexpr size_t kWrittenLine = 5 * 17;

// The lock file, made when missing (and only then); another user's is
// opened for reading, which is all a lock needs. -1 with errno, or with
// *cause for a lock file that is no regular file.
int OpenLock(const std::string& path, bool* writable, std::string* cause) {
  for (int tries = 0; tries < 8; ++tries) {
    int fd = PlatOpen(path.c_str(), O_RDWR | kBeside);
    *writable = fd >= 0;
    if (fd < 0 && errno == EACCES) fd = PlatOpen(path.c_str(), O_RDONLY | kBeside);
    if (fd < 0 && errno == ENOENT) {
      fd = PlatOpen(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kBeside, 0644);
      *writable = fd >= 0;
      if (fd < 0 && errno == EEXIST) continue;  // made meanwhile by another writer
    }
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      *cause = "not a regular file";
      close(fd);
      errno = EINVAL;
      return -1;
    }
    // A file that came into the folder as a hard link is not written to.
    *writable = *writable && st.st_uid == geteuid() && st.st_nlink == 1;
    return fd;
  }
  errno = EEXIST;
  return -1;
}

// PATH.new.PID.RANDOM: a name of this writer's own, which nobody can make
// first (a file there already fails the create, and the next name is
// tried), and whose process tells when it was left by a writer that is gone.
constexpr std::string_view kTempMark = ".new";

std::string TempName(const std::string& path) {
  static std::atomic<uint64_t> made{0};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  PlatSipHash h;
  PlatSipHashInit(&h, PlatSipProcessKey());
  PlatSipHashWord(&h, static_cast<uint64_t>(getpid()));
  PlatSipHashWord(&h, made++);
  PlatSipHashWord(&h, static_cast<uint64_t>(now.tv_sec) << 30 ^ static_cast<uint64_t>(now.tv_nsec));
  char tail[64];
  snprintf(tail, sizeof tail, ".%ld.%016" PRIx64, static_cast<long>(getpid()), PlatSipHashEnd(&h));
  return path + std::string(kTempMark) + tail;
}

// The process a temporary file's name after PATH.new gives; 0 for the one
// name older versions used (no process), -1 for a name not of ours.
long TempProcess(std::string_view rest) {
  if (rest.empty()) return 0;
  if (rest.front() != '.') return -1;
  rest.remove_prefix(1);
  long pid = 0;
  size_t at = 0;
  for (; at < rest.size() && rest[at] >= '0' && rest[at] <= '9' && pid < (1L << 31); ++at)
    pid = pid * 10 + (rest[at] - '0');
  if (at == 0 || pid <= 0 || pid >= (1L << 31) || rest.size() != at + 17 || rest[at] != '.')
    return -1;
  for (const char c : rest.substr(at + 1)) {
    if (PlatHexDigit(c) < 0) return -1;
  }
  return pid;
}

// The temporary files beside path of writers that are gone (killed between
// their temporary file and its rename). With the lock held no writer is
// inside a write, but a file is taken away only when its process no longer
// exists (or is this one); one that cannot be (another user's, in a shared
// folder) stays. The one name of older versions had no process: only a
// writer holding the lock wrote it.
void RemoveLeftovers(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  const std::string mark =
      path.substr(slash == std::string::npos ? 0 : slash + 1) + std::string(kTempMark);
  DIR* d = PlatDirOpen(dir.c_str());
  if (!d) return;
  while (const dirent* e = readdir(d)) {
    const std::string_view name = e->d_name;
    if (name.substr(0, mark.size()) != mark) continue;
    const long pid = TempProcess(name.substr(mark.size()));
    const bool gone = pid == 0 || pid == getpid() ||
                      (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
    if (gone) unlinkat(dirfd(d), e->d_name, 0);
  }
  closedir(d);
}

// Takes the lock of fd, waiting up to waitMs while another holds it: 0, or
// the system's error number (EWOULDBLOCK: still held).
int LockWithin(int fd, uint32_t waitMs) {
  const uint64_t until = PlatTickCount64() + waitMs;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    if (PlatTickCount64() >= until) return EWOULDBLOCK;
    PlatSleep(1);
  }
}

}  // namespace

uint64_t RegChecksum(std::string_view text) {
  PlatSipHash h;
  // A fixed key: what one process writes, another checks.
  PlatSipHashInit(&h, PlatSipKey{0, 0});
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word = 0;
    for (size_t i = 0; i < 8; ++i)
      word |= uint64_t{static_cast<unsigned char>(text[at + i])} << (8 * i);
    PlatSipHashWord(&h, word);
  }
  for (; at < text.size(); ++at)
    PlatSipHashByte(&h, static_cast<uint8_t>(text[at]));
  return PlatSipHashEnd(&h);
}

RegFileLock::RegFileLock(const std::string& path, uint32_t waitMs) {
  const std::string name = path + ".lock";
  std::string cause;
  const int fd = OpenLock(name, &keeps_, &cause);
  const int err = fd >= 0 ? LockWithin(fd, waitMs) : errno;
  if (err == 0) {
    fd_ = fd;
    return;
  }
  error_ = err;
  if (fd >= 0) close(fd);
  if (err == EWOULDBLOCK) {
    why_ = name + ": held by another process for " + std::to_string(waitMs) + " ms";
  } else {
    why_ = name + ": " + (cause.empty() ? strerror(err) : cause);
  }
}

RegFileLock::~RegFileLock() {
  if (fd_ >= 0) close(fd_);
}

RegWritten RegFileLock::Written() const {
  char line[kWrittenLine + 1] = {};
  if (fd_ < 0 || pread(fd_, line, kWrittenLine, 0) != static_cast<ssize_t>(kWrittenLine) ||
      line[kWrittenLine - 1] != '\n')
    return {};
  RegWritten written{};
  PlatFileStamp& stamp = written.stamp;
  uint64_t modified = 0;
  if (sscanf(line, "%16" SCNx64 " %16" SCNx64 " %16" SCNx64 " %16" SCNx64 " %16" SCNx64,
             &stamp.device, &stamp.inode, &stamp.size, &modified, &written.checksum) != 5)
    return {};
  stamp.modified_ns = static_cast<int64_t>(modified);
  return written;
}

bool RegFileLock::SetWritten(const RegWritten& written) {
  if (fd_ < 0 || !keeps_) return false;
  const PlatFileStamp& stamp = written.stamp;
  char line[kWrittenLine + 1];
  snprintf(line, sizeof line,
           "%016" PRIx64 " %016" PRIx64 " %016" PRIx64 " %016" PRIx64 " %016" PRIx64 "\n",
           stamp.device, stamp.inode, stamp.size, static_cast<uint64_t>(stamp.modified_ns),
           written.checksum);
  return pwrite(fd_, line, kWrittenLine, 0) == static_cast<ssize_t>(kWrittenLine);
}

RegReplaced RegReplaceFile(const std::string& path, const std::string& text,
                           const PlatFileStamp& read, PlatFileStamp* written, int* error,
                           std::string* why) {
  RemoveLeftovers(path);
  std::string temp;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 8; ++tries) {
    temp = TempName(path);
    fd = PlatOpen(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | kBeside, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *error = errno;
    *why = temp + ": " + strerror(*error);
    return RegReplaced::Failed;
  }
  struct stat st;
  const mode_t mode = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  bool ok = fchmod(fd, mode) == 0 && PlatWriteAll(fd, text.data(), text.size()) && fsync(fd) == 0 &&
            PlatFileStampOfOpen(fd, written);
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  PlatFileStamp now;
  PlatFileStampOf(path.c_str(), &now);
  if (ok && !(now == read)) {
    unlink(temp.c_str());
    return RegReplaced::Moved;
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    *error = err;
    *why = path + ": " + strerror(err);
    return RegReplaced::Failed;
  }
  return RegReplaced::Done;
}
