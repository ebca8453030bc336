// The daemon's log lines: to its file, or to stderr unless it is quiet, and
// the last of them kept for tests.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "daemon/vmd_internal.h"

namespace {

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
    // A FIFO whose reader stalls costs lines, not the daemon; the first
    // line that gets through again says how many were lost.
    if (log->lost > 0) {
      char note[160];
      const int m =
          snprintf(note, sizeof note,
                   "%s.%03ld velmorad: %llu log lines lost (the log's reader did not "
                   "keep up)\n",
                   stamp, ts.tv_nsec / 1000000, static_cast<unsigned long long>(log->lost));
      if (m > 0 && PlatAppendFileWrite(log->file, note, std::min(size_t(m), sizeof note - 1)))
        log->lost = 0;
    }
    if (log->lost > 0 || !PlatAppendFileWrite(log->file, line, length)) ++log->lost;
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
