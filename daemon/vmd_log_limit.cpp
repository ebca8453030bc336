// Log lines that anyone on the network can make the daemon write: a few a
// second for each kind of event and sender, and for the rest one line that
// counts them, so that a flood of datagrams cannot fill the log's disk.
// The host's address changes are told at the same rate, the rest of a
// second's in one line of what they changed in all.
#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "daemon/vmd_internal.h"

namespace {

constexpr auto kRunLength = std::chrono::seconds(1);

bool Same(const VmdLogRun& r, const char* kind, const VmdBipAddress& sender, bool others) {
  return r.others == others && strcmp(r.kind, kind) == 0 && (others || r.sender == sender);
}

// The line that ends a run: the last line left out, and how many more
// there were besides it.
std::string Closing(const VmdLogRun& r) {
  std::string t = r.last;
  if (r.left_out > 1)
    t += " (and " + std::to_string(r.left_out - 1) + " more like it" +
         (r.others ? " from other senders" : "") + " in the last second)";
  return t;
}

// Ends the runs whose second is over (every run with `all`); their closing
// lines go to `lines`.
void EndRuns(std::vector<VmdLogRun>* runs, bool all, std::vector<std::string>* lines) {
  const auto now = VmdClock::now();
  std::erase_if(*runs, [&](const VmdLogRun& r) {
    if (!all && now < r.since + kRunLength) return false;
    if (r.left_out > 0) lines->push_back(Closing(r));
    return true;
  });
}

void Write(VmdLogBook* log, const std::vector<std::string>& lines) PLAT_REQUIRES(!g_plat_leaf) {
  for (const std::string& l : lines)
    VmdLogTo(log, "%s", l.c_str());
}

}  // namespace

void VmdLogLimited(VmdLogBook* log, const char* kind, const VmdBipAddress& sender, const char* fmt,
                   ...) {
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  VmdLogFormat(text, fmt, ap);
  va_end(ap);
  std::vector<std::string> lines;
  {
    PlatMutexGuard lock(log->limit_mu);
    std::vector<VmdLogRun>& runs = log->runs;
    EndRuns(&runs, false, &lines);
    auto it = std::find_if(runs.begin(), runs.end(),
                           [&](const VmdLogRun& r) { return Same(r, kind, sender, false); });
    if (it == runs.end()) {
      // Past the senders followed one by one, the others share a run.
      const bool others = size_t(std::count_if(runs.begin(), runs.end(), [](const VmdLogRun& r) {
                            return !r.others;
                          })) >= kVmdLogSenders;
      if (others)
        it = std::find_if(runs.begin(), runs.end(),
                          [&](const VmdLogRun& r) { return Same(r, kind, sender, true); });
      if (it == runs.end())
        it = runs.insert(runs.end(), VmdLogRun{kind, sender, others, VmdClock::now(), 0, 0, {}});
    }
    if (it->logged < kVmdLogBurst) {
      ++it->logged;
      lines.emplace_back(text);
    } else {
      ++it->left_out;
      it->last = text;
    }
  }
  Write(log, lines);
}

std::optional<VmdClock::time_point> VmdLogLimitedFlush(VmdLogBook* log, bool all) {
  std::vector<std::string> lines;
  std::optional<VmdClock::time_point> next;
  {
    PlatMutexGuard lock(log->limit_mu);
    EndRuns(&log->runs, all, &lines);
    for (const VmdLogRun& r : log->runs)
      if (r.left_out > 0 && (!next || r.since + kRunLength < *next)) next = r.since + kRunLength;
  }
  Write(log, lines);
  return next;
}

std::optional<std::string> VmdAddressChanged(VmdAddressLog* log, std::vector<VmdInterface> now,
                                             VmdClock::time_point t) {
  if (VmdSameInterfaces(now, log->now)) return std::nullopt;
  log->now = std::move(now);
  if (log->untold == 0 && t >= log->since + kRunLength) {
    log->since = t;
    log->lines = 0;
  }
  if (log->lines >= kVmdLogBurst) {
    ++log->untold;
    return std::nullopt;
  }
  ++log->lines;
  std::string line =
      "B/IP port: the host's addresses changed: " + VmdInterfacesChangeText(log->told, log->now);
  log->told = log->now;
  return line;
}

std::optional<std::string> VmdAddressChangesUntold(VmdAddressLog* log, VmdClock::time_point t,
                                                   bool all) {
  if (log->untold == 0 || (!all && t < log->since + kRunLength)) return std::nullopt;
  const std::string change = VmdInterfacesChangeText(log->told, log->now);
  std::string line = "B/IP port: the host's addresses changed " + std::to_string(log->untold) +
                     " more time" + (log->untold == 1 ? "" : "s") + " in the last second";
  line += change.empty() ? ", back to what the last line told" : ": " + change;
  log->told = log->now;
  log->untold = 0;
  // The next change starts a second of its own.
  log->since = {};
  log->lines = 0;
  return line;
}

std::optional<VmdClock::time_point> VmdAddressLogDue(const VmdAddressLog& log) {
  if (log.untold == 0) return std::nullopt;
  return log.since + kRunLength;
}
