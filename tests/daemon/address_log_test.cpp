// The log of the host's address changes: what changed (added, removed),
// in lines of a bounded length, at most three a second, the rest of a
// second's told in one line of what they changed in all; and a log line
// longer than the log takes is cut with a mark, never silently.
#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "daemon/vmd_log.h"
#include "support/daemon_fixture.h"

namespace {

using namespace std::chrono_literals;

uint32_t Ip(const std::string& dotted) {
  in_addr a{};
  EXPECT_EQ(inet_pton(AF_INET, dotted.c_str(), &a), 1) << dotted;
  return ntohl(a.s_addr);
}

// "10.77.1.1/24", or "10.77.9.1/24 broadcast 10.77.9.77".
VmdInterface If(const std::string& text) {
  const size_t slash = text.find('/'), blank = text.find(' ');
  const int bits = std::stoi(text.substr(slash + 1));
  return {Ip(text.substr(0, slash)), bits == 0 ? 0 : ~uint32_t(0) << (32 - bits),
          blank == std::string::npos ? 0 : Ip(text.substr(text.rfind(' ') + 1))};
}

std::vector<VmdInterface> Ifs(std::initializer_list<const char*> texts) {
  std::vector<VmdInterface> v;
  for (const char* t : texts)
    v.push_back(If(t));
  return v;
}

TEST(AddressLog, TellsWhatChanged) {
  const struct {
    const char* what;
    std::vector<VmdInterface> before, after;
    const char* text;
  } cases[] = {
      {"an address added", Ifs({"127.0.0.1/8", "10.77.1.1/24"}),
       Ifs({"127.0.0.1/8", "10.77.1.1/24", "10.77.3.1/24"}), "added 10.77.3.1/24"},
      {"an address removed", Ifs({"127.0.0.1/8", "10.77.2.1/24", "10.77.1.1/24"}),
       Ifs({"127.0.0.1/8", "10.77.1.1/24"}), "removed 10.77.2.1/24"},
      {"both, in another order", Ifs({"10.77.2.1/24", "127.0.0.1/8"}),
       Ifs({"127.0.0.1/8", "10.77.4.1/24", "10.77.3.1/24"}),
       "added 10.77.3.1/24, 10.77.4.1/24; removed 10.77.2.1/24"},
      {"a broadcast set apart", Ifs({"127.0.0.1/8"}),
       Ifs({"127.0.0.1/8", "10.77.9.1/24 broadcast 10.77.9.77"}),
       "added 10.77.9.1/24 broadcast 10.77.9.77"},
      {"a broadcast set anew", Ifs({"10.77.9.1/24 broadcast 10.77.9.77"}),
       Ifs({"10.77.9.1/24 broadcast 10.77.9.0"}),
       "added 10.77.9.1/24 broadcast 10.77.9.0; removed 10.77.9.1/24 broadcast 10.77.9.77"},
      {"a netmask changed", Ifs({"10.77.1.1/24"}), Ifs({"10.77.1.1/16"}),
       "added 10.77.1.1/16; removed 10.77.1.1/24"},
      {"nothing", Ifs({"127.0.0.1/8", "10.77.1.1/24"}), Ifs({"10.77.1.1/24", "127.0.0.1/8"}), ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(VmdInterfacesChangeText(k.before, k.after), k.text);
  }
}

// 503 addresses added at once and 503 removed: a bounded line that counts
// the ones it does not name.
TEST(AddressLog, ManyChangesMakeALineOfBoundedLength) {
  std::vector<VmdInterface> before, after;
  for (uint32_t i = 0; i < 503; ++i) {
    before.push_back({Ip("10.0.0.1") + (i << 8), 0xFFFFFF00});
    after.push_back({Ip("11.0.0.1") + (i << 8), 0xFFFFFF00});
  }
  const std::string text = VmdInterfacesChangeText(before, after);
  SCOPED_TRACE(text);
  const size_t removed = text.find("; removed ");
  ASSERT_NE(removed, std::string::npos);
  for (const std::string& part : {text.substr(0, removed), text.substr(removed + 2)}) {
    // Each address named, and the count of the others, make 503.
    const size_t more = part.rfind(", and ");
    ASSERT_NE(more, std::string::npos) << part;
    EXPECT_EQ(part.compare(part.size() - 5, 5, " more"), 0) << part;
    const size_t named = size_t(std::count(part.begin(), part.begin() + more, ',')) + 1;
    EXPECT_EQ(named + std::stoul(part.substr(more + 6)), 503u) << part;
    EXPECT_LE(more, kVmdInterfacesChangeRoom + strlen("removed "));
  }
  EXPECT_LT(("B/IP port: the host's addresses changed: " + text).size(), 511u)
      << "a line the log takes whole";
}

// Three lines a second tell each change; the rest of the second's are told
// once it is over, in one line of what they changed in all; the next change
// starts a second of its own.
TEST(AddressLog, ThreeLinesASecondAndTheRestInOne) {
  const auto t0 = VmdClock::time_point{} + 1h;
  const std::string changed = "B/IP port: the host's addresses changed";
  std::vector<VmdInterface> host = Ifs({"127.0.0.1/8"});
  VmdAddressLog log;
  log.told = log.now = host;
  EXPECT_FALSE(VmdAddressChanged(&log, host, t0)) << "no change";
  std::vector<std::string> lines;
  for (int n = 1; n <= 10; ++n) {
    host.push_back(If("10.77." + std::to_string(n) + ".1/24"));
    if (auto line = VmdAddressChanged(&log, host, t0 + n * 1ms)) lines.push_back(*line);
    EXPECT_FALSE(VmdAddressChangesUntold(&log, t0 + n * 1ms));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{changed + ": added 10.77.1.1/24",
                                             changed + ": added 10.77.2.1/24",
                                             changed + ": added 10.77.3.1/24"}));
  EXPECT_EQ(VmdAddressLogDue(log), t0 + 1ms + 1s);
  EXPECT_FALSE(VmdAddressChangesUntold(&log, t0 + 1000ms));
  EXPECT_EQ(VmdAddressChangesUntold(&log, t0 + 1001ms),
            changed +
                " 7 more times in the last second: added 10.77.4.1/24, 10.77.5.1/24, "
                "10.77.6.1/24, 10.77.7.1/24, 10.77.8.1/24, 10.77.9.1/24, 10.77.10.1/24");
  EXPECT_FALSE(VmdAddressLogDue(log));
  EXPECT_FALSE(VmdAddressChangesUntold(&log, t0 + 5s, true)) << "nothing left untold";

  // A second of changes that end where its third line left the host, told
  // at the port's close.
  const std::vector<VmdInterface> at = host;
  for (int n = 0; n < 3; ++n) {
    host.pop_back();
    EXPECT_TRUE(VmdAddressChanged(&log, host, t0 + 2s + n * 1ms));
  }
  const std::vector<VmdInterface> told = host;
  host.pop_back();
  EXPECT_FALSE(VmdAddressChanged(&log, host, t0 + 2s + 3ms));
  EXPECT_FALSE(VmdAddressChanged(&log, told, t0 + 2s + 4ms));
  EXPECT_EQ(VmdAddressChangesUntold(&log, t0 + 2s + 5ms, true),
            changed + " 2 more times in the last second, back to what the last line told");
  // The next change begins a second of its own.
  EXPECT_EQ(VmdAddressChanged(&log, at, t0 + 2s + 6ms),
            changed + ": added 10.77.8.1/24, 10.77.9.1/24, 10.77.10.1/24");
}

// An address removed and added again between two reads comes last in the
// second: the same addresses in another order are no change, and take
// none of the second's lines.
TEST(AddressLog, TheSameAddressesInAnotherOrderAreNoChange) {
  const auto t0 = VmdClock::time_point{} + 1h;
  VmdAddressLog log;
  log.told = log.now = Ifs({"127.0.0.1/8", "10.77.1.1/24", "10.77.2.1/24"});
  EXPECT_FALSE(VmdAddressChanged(&log, Ifs({"127.0.0.1/8", "10.77.2.1/24", "10.77.1.1/24"}), t0));
  std::vector<VmdInterface> host = log.now;
  for (int n = 3; n <= 5; ++n) {
    host.push_back(If("10.77." + std::to_string(n) + ".1/24"));
    EXPECT_TRUE(VmdAddressChanged(&log, host, t0 + n * 1ms));
  }
  std::rotate(host.begin(), host.begin() + 1, host.end());
  EXPECT_FALSE(VmdAddressChanged(&log, host, t0 + 6ms));
  EXPECT_FALSE(VmdAddressLogDue(log)) << "no change left to tell";
}

class LogLines : public DaemonTest {};

TEST_F(LogLines, ALineTooLongIsCutWithAMark) {
  const std::string text(700, 'x');
  VmdLog(server_, "%s", text.c_str());
  VmdLog(server_, "%s", text.substr(0, 511).c_str());
  const std::vector<std::string> lines = VmdLogLines(server_);
  ASSERT_GE(lines.size(), 2u);
  const std::string& cut = lines[lines.size() - 2];
  EXPECT_EQ(cut, text.substr(0, 511 - strlen(kVmdLogCutMark)) + kVmdLogCutMark);
  EXPECT_EQ(lines.back(), text.substr(0, 511)) << "a line that fits is whole";
}

}  // namespace
