#pragma once
// The store's file as a write replaces it (see docs/configuration.md): the
// writers' lock file beside it and the temporary file of each write, renamed
// over it. Internal to the platform layer. Nothing is opened beside the
// store through a link, nor created where a file is already: the store's
// folder may be one that others write to (/tmp).

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/platform/plat_file.h"

// The store as a write left it: its stamp, and a checksum of its bytes,
// which tells them where the stamp cannot (a time of whole seconds keeps a
// rewrite in place of the same size within its second).
struct RegWritten {
  PlatFileStamp stamp;
  uint64_t checksum;
};

// The checksum of RegWritten, the same in every process.
uint64_t RegChecksum(std::string_view text);

// The exclusive lock of the writers of the store file at path, on
// path.lock (the store itself is replaced by each write, so it cannot carry
// the lock), held while it lives. The lock file also keeps the store as the
// last write left it. A write holds the lock only while it reads and
// replaces the store, so the lock is waited for waitMs at most: one held
// longer is another process's doing (one stopped while it writes, another
// user's in a shared folder), and is not taken (EWOULDBLOCK, "PATH.lock:
// held by another process for N ms").
class RegFileLock {
 public:
  RegFileLock(const std::string& path, uint32_t waitMs);
  ~RegFileLock();
  RegFileLock(const RegFileLock&) = delete;
  RegFileLock& operator=(const RegFileLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // When not held: the system's error number and "PATH.lock: why".
  int error() const { return error_; }
  const std::string& why() const { return why_; }

  // The store as the last write left it; all zero when not known.
  RegWritten Written() const;
  // Kept only in a lock file of this user's own; false when not kept (a
  // record half written reads as none: the next write then waits for the
  // store to settle).
  bool SetWritten(const RegWritten& written);

 private:
  int fd_ = -1;
  bool keeps_ = false;
  int error_ = 0;
  std::string why_;
};

enum class RegReplaced {
  Done,
  Moved,
  Failed
};

// Writes text to a temporary file of this writer's own beside path, then
// renames it over path, so that a reader sees the old file or the new one:
// Done, with the stamp of the file written. Moved, and path untouched, when
// path no longer has the stamp `read` it was read with (another program
// wrote it meanwhile). Failed with the system's error number and "PATH: why".
// Called with the lock held: first takes away the temporary files that
// writers which no longer exist left.
RegReplaced RegReplaceFile(const std::string& path, const std::string& text,
                           const PlatFileStamp& read, PlatFileStamp* written, int* error,
                           std::string* why);
