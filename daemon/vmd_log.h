// The daemon's log: the file or stderr it writes to, the last lines it
// keeps for tests (vmd_log.cpp), and the runs of lines a sender on the
// network can repeat at will and the host's address changes, each told at
// a bounded rate (vmd_log_limit.cpp).
//
// Lock order: `VmdLogBook::mu` and `limit_mu` are taken last and alone; a
// line is written after `limit_mu` is given back.
#pragma once
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "daemon/vmd_bip.h"
#include "daemon/vmd_core.h"
#include "runtime/platform/plat_file.h"
#include "runtime/platform/plat_mutex.h"

// The lines of one kind of event from one sender (or from the senders past
// those followed) in the second since `since` (vmd_log_limit.cpp).
struct VmdLogRun {
  const char* kind;
  VmdBipAddress sender;
  bool others;
  VmdClock::time_point since;
  int logged;
  uint64_t left_out;
  std::string last;  // the last line left out
};
// Lines of a kind logged a second for each sender, at most; and the
// senders followed one by one at once.
inline constexpr int kVmdLogBurst = 3;
inline constexpr size_t kVmdLogSenders = 64;

struct VmdLogBook {
  PlatLeafMutex mu;
  std::condition_variable cv;
  // Set before the server's threads start, and after they end.
  PlatAppendFile* file = nullptr;         // owned when opened from config.log_path
  std::string path;                       // the file's, as standard error names it
  size_t keep = 4000;                     // lines kept in `lines`
  bool quiet = false;                     // without a file, nothing goes to stderr
  uint64_t lost PLAT_GUARDED_BY(mu) = 0;  // lines the file did not take
  // Why the file cannot be written (a full disk), told on stderr; 0 while
  // it can, or while only its reader lags.
  int failed PLAT_GUARDED_BY(mu) = 0;
  bool cut PLAT_GUARDED_BY(mu) = false;  // a failed write left its line unfinished
  std::deque<std::string> lines PLAT_GUARDED_BY(mu);
  PlatLeafMutex limit_mu;
  std::vector<VmdLogRun> runs PLAT_GUARDED_BY(limit_mu);
};

// The log of the host's address changes, which a sender on the network
// cannot make but which can come hundreds a second, the port's thread's
// own (vmd_log_limit.cpp): the addresses as its last line told them and as
// they are, and its lines in the second since `since`.
struct VmdAddressLog {
  std::vector<VmdInterface> told;
  std::vector<VmdInterface> now;
  VmdClock::time_point since{};
  int lines = 0;
  uint64_t untold = 0;  // changes since the last line
};

// Formats a log line into `text`; one longer than it holds is cut with
// kVmdLogCutMark at its end, never silently.
void VmdLogFormat(std::span<char> text, const char* fmt, va_list ap);
inline constexpr char kVmdLogCutMark[] = " ... [line cut]";

// VmdLog on the log alone.
void VmdLogTo(VmdLogBook* log, const char* fmt, ...) PLAT_REQUIRES(!g_plat_leaf)
    __attribute__((format(printf, 2, 3)));

// Logs a line of an event that a sender on the network can repeat at will,
// `kind` (a literal) naming the event: at most kVmdLogBurst a second for
// each kind and sender. The rest are counted, and once the second is over
// the last of them is logged with "(and N more like it in the last
// second)" for the others.
void VmdLogLimited(VmdLogBook* log, const char* kind, const VmdBipAddress& sender, const char* fmt,
                   ...) PLAT_REQUIRES(!g_plat_leaf) __attribute__((format(printf, 4, 5)));
// Logs the counts of the seconds that are over (of every one with `all`);
// when the next one that left lines out is over.
std::optional<VmdClock::time_point> VmdLogLimitedFlush(VmdLogBook* log, bool all = false)
    PLAT_REQUIRES(!g_plat_leaf);

// The host's addresses are `now` at `t`: the line that tells what changed
// since the last one (VmdInterfacesChangeText), or none when nothing did
// or kVmdLogBurst lines told this second's changes already (it is counted
// then).
std::optional<std::string> VmdAddressChanged(VmdAddressLog* log, std::vector<VmdInterface> now,
                                             VmdClock::time_point t);
// At `t`, once the second of the changes left out is over (with `all`, at
// once): the line that tells what they changed in all, with their count.
std::optional<std::string> VmdAddressChangesUntold(VmdAddressLog* log, VmdClock::time_point t,
                                                   bool all = false);
// When that line is due; none while every change is told.
std::optional<VmdClock::time_point> VmdAddressLogDue(const VmdAddressLog& log);
