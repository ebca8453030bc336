// The daemon's log lines: to its file, or to stderr unless it is quiet, and
// the last of them kept for tests.
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "daemon/vmd_internal.h"

namespace {

// Appends text to the file, after the end of a line an earlier write left
// cut; false, errno telling why, when the file did not take it whole.
bool Append(VmdLogBook* log, const char* text, size_t length) PLAT_REQUIRES(log->mu) {
  if (log->cut && !PlatAppendFileWrite(log->file, "\n", 1)) return false;
  log->cut = false;
  size_t written = 0;
  if (PlatAppendFileWrite(log->file, text, length, &written)) return true;
  log->cut = written > 0;
  return false;
}

// A line to the file. A FIFO whose reader stalls costs lines, not the
// daemon; a file that cannot be written (a full disk, a FIFO whose reader
// has gone) costs lines too, and standard error says so once, and once
// again when the file takes lines again. The first line that gets through
// says how many were lost.
void WriteToFile(VmdLogBook* log, const char* stamp, long ms, const char* line, size_t length)
    PLAT_REQUIRES(log->mu) {
  const uint64_t lost = log->lost;
  bool ok = true;
  if (lost > 0) {
    char note[240];
    const int m = snprintf(
        note, sizeof note, "%s.%03ld velmorad: %llu log lines lost (%s%s)\n", stamp, ms,
        static_cast<unsigned long long>(lost),
        log->failed ? "the log file could not be written: " : "the log's reader did not keep up",
        log->failed ? strerror(log->failed) : "");
    ok = m > 0 && Append(log, note, std::min(size_t(m), sizeof note - 1));
    if (ok) log->lost = 0;
  }
  ok = ok && Append(log, line, length);
  if (!ok) {
    ++log->lost;
    if (errno == EAGAIN || log->failed != 0) return;
    log->failed = errno;
    fprintf(stderr, "velmorad: cannot write log file %s: %s\n", log->path.c_str(),
            strerror(log->failed));
    return;
  }
  if (log->failed == 0) return;
  log->failed = 0;
  fprintf(stderr, "velmorad: log file %s written again, %llu lines lost\n", log->path.c_str(),
          static_cast<unsigned long long>(lost));
}

void Write(VmdLogBook* log, const char* fmt, va_list ap) PLAT_REQUIRES(!g_plat_leaf) {
  char msg[512];
  VmdLogFormat(msg, fmt, ap);
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm t;
  localtime_r(&ts.tv_sec, &t);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &t);
  char line[600];
  const int n =
      snprintf(line, sizeof line, "%s.%03ld velmorad: %s\n", stamp, ts.tv_nsec / 1000000, msg);
  const size_t length = n <= 0 ? 0 : std::min(static_cast<size_t>(n), sizeof line - 1);
  if (length > 0) line[length - 1] = '\n';  // kept when the line was cut
  PlatMutexGuard lock(log->mu);
  if (log->file) {
    WriteToFile(log, stamp, ts.tv_nsec / 1000000, line, length);
  } else if (!log->quiet) {
    fputs(line, stderr);
  }
  if (log->keep > 0) {
    log->lines.emplace_back(msg);
    if (log->lines.size() > log->keep) log->lines.pop_front();
  }
  log->cv.notify_all();
}

}  // namespace

void VmdLogFormat(std::span<char> text, const char* fmt, va_list ap) {
  const int n = vsnprintf(text.data(), text.size(), fmt, ap);
  if (n < 0 && !text.empty()) text[0] = '\0';
  if (n < 0 || size_t(n) < text.size()) return;
  const size_t mark = sizeof kVmdLogCutMark;  // with its end
  if (text.size() >= mark) std::copy_n(kVmdLogCutMark, mark, text.end() - mark);
}

void VmdLogTo(VmdLogBook* log, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  Write(log, fmt, ap);
  va_end(ap);
}

void VmdLog(VmdServer* s, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  Write(&s->log, fmt, ap);
  va_end(ap);
}

std::vector<std::string> VmdLogLines(VmdServer* s) {
  PlatMutexGuard lock(s->log.mu);
  return {s->log.lines.begin(), s->log.lines.end()};
}

bool VmdWaitLog(VmdServer* s, const std::string& fragment, int timeout_ms) {
  PlatUniqueLock lock(s->log.mu);
  return s->log.cv.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                            [&]() PLAT_REQUIRES(s->log.mu) {
                              for (const std::string& l : s->log.lines)
                                if (l.find(fragment) != std::string::npos) return true;
                              return false;
                            });
}
