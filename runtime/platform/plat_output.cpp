#include "runtime/platform/plat_output.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/platform/plat_debug.h"
#include "runtime/platform/plat_file.h"

namespace {

const char* g_program = "";
char g_buffer[BUFSIZ];

[[noreturn]] void OutputLost(int error) {
  PlatMessageBox(g_program, (std::string("cannot write the output: ") + strerror(error)).c_str());
  // Nothing is flushed: what is left would fail alike. Nor do exit handlers
  // run, as other threads may still be inside the library.
  _exit(PLAT_EXIT_OUTPUT_LOST);
}

ssize_t WriteChecked(void*, const char* data, size_t size) {
  for (size_t done = 0;;) {
    size_t written = 0;
    if (PlatWriteAll(STDOUT_FILENO, data + done, size - done, &written))
      return static_cast<ssize_t>(size);
    done += written;
    // A descriptor made non-blocking by another program that shares it: a
    // reader that is slow has lost nothing.
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    if (errno != EAGAIN || (poll(&out, 1, -1) < 0 && errno != EINTR)) OutputLost(errno);
  }
}

}  // namespace

void PlatOutputCheck(const char* program) {
  g_program = program;
  std::FILE* checked = fopencookie(nullptr, "w", {nullptr, WriteChecked, nullptr, nullptr});
  if (!checked) return;
  // The C library's own choice for its standard output: a block of the
  // file's size, BUFSIZ at most, by lines on a terminal.
  struct stat st;
  const size_t block = fstat(STDOUT_FILENO, &st) == 0 && st.st_blksize > 0 && st.st_blksize < BUFSIZ
                           ? static_cast<size_t>(st.st_blksize)
                           : BUFSIZ;
  setvbuf(checked, g_buffer, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, block);
  std::fflush(stdout);
  stdout = checked;
}
