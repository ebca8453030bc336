/*
 * Builds an 8 MiB ext4 image, formats it with 128-byte inodes and loop-mounts it in a private
 * mount namespace on a dedicated thread. There it checks that a fresh file's modification time has
 * no nanoseconds before calling fn. Any failure leaves a reason in `why`, returns false and skips
 * fn; the mount is detached when the thread's work ends.
 */
#include "tests/runtime/support/whole_seconds_fs.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "tests/support/command.h"
#include "tests/support/temp_dir.h"

bool RunOnWholeSecondsFileSystem(const std::function<void(const std::string& dir)>& fn,
                                 std::string* why) {
  TempDir scratch;
  if (scratch.path().empty()) {
    *why = "no temporary directory";
    return false;
  }
  const std::string image = scratch.File("fs.img"), dir = scratch.File("fs");
  WriteTextFile(image, "");
  // 8 << 20 is 8388608 bytes; truncate extends the empty file to that size.
  if (truncate(image.c_str(), 8 << 20) != 0 || mkdir(dir.c_str(), 0755) != 0) {
    *why = std::string("cannot make the file system's image: ") + strerror(errno);
    return false;
  }
  if (!RunCommand({"mkfs.ext4", "-q", "-I", "128", image}, why)) return false;
  bool made = false;
  // A namespace is a thread's: the test's own thread sees nothing of it.
  std::thread t([&] {
    if (unshare(CLONE_NEWNS) != 0) {
      *why = std::string("cannot make a mount namespace: ") + strerror(errno);
      return;
    }
    // Making every mount private keeps the loop mount from propagating into the host's shared
    // mounts.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      *why = std::string("cannot keep mounts to the namespace: ") + strerror(errno);
      return;
    }
    if (!RunCommand({"mount", "-o", "loop", image, dir}, why)) return;
    const std::string probe = dir + "/probe";
    WriteTextFile(probe, "probe\n");
    struct stat st;
    // Nonzero nanoseconds would mean the file system keeps sub-second times, which defeats the
    // purpose.
    if (stat(probe.c_str(), &st) != 0 || st.st_mtim.tv_nsec != 0) {
      *why = "ext4 with 128-byte inodes keeps more than whole seconds here";
    } else {
      unlink(probe.c_str());
      made = true;
      fn(dir);
    }
    // A lazy detach succeeds even while fn's files are still open.
    umount2(dir.c_str(), MNT_DETACH);
  });
  t.join();
  return made;
}
