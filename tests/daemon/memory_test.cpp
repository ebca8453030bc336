// What frames being read may hold: a daemon-wide budget that refuses the
// frame that would pass it and serves the rest, and memory that goes back
// once a burst of large frames is over.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <random>
#include <string>

#include "runtime/ipc/ipc_frame.h"
#include "support/daemon_fixture.h"
#include "tests/support/program_run.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A sanitizer keeps freed memory in quarantine and shadows the rest, so the
// daemon's resident memory says little about what it holds: those builds
// run the bursts without the check.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr uint32_t kSegments = 1000;  // frames of up to 1476000 payload bytes

// A registration that lets the link's frames be `segments` APDUs long.
Bytes RegistrationFor(uint32_t segments) {
  Bytes reg = RegistrationRequest();
  IpcPut32(reg, 40, segments);
  return reg;
}

// The frame of an unconfirmed request carrying `payload` bytes.
Bytes RequestFrame(size_t payload) {
  Bytes m = Message(IPC_KIND_UNCONF_REQUEST, 0, Bytes(payload, 0x33));
  Bytes f(4);
  IpcPut32(f, 0, uint32_t(m.size()));
  f.insert(f.end(), m.begin(), m.end());
  return f;
}

// The request's acknowledgement arrives with status 0.
void ExpectAcknowledged(RawClient* c) {
  Bytes r;
  ASSERT_EQ(RawReadFrame(c, &r), 1);
  EXPECT_EQ(IpcGet16(r, IPC_OFF_KIND), IPC_KIND_UNCONF_REQUEST);
  EXPECT_EQ(IpcGet16(r, IPC_OFF_STATUS), 0);
}

class ReadBudget : public DaemonTest {};

// The budget is shared: a frame that fits it alone is refused while another
// link's partly read frame holds the rest, and served once that one is done.
TEST_F(ReadBudget, AFrameBeyondTheBudgetEndsOnlyItsLink) {
  TestDeadline deadline(std::chrono::seconds(90));
  VmdConfig config = BaseConfig();
  config.read_budget = 1500000;
  config.frame_log = false;
  Start(config);
  const Bytes large = RequestFrame(1100000), medium = RequestFrame(600000);
  ASSERT_LT(medium.size(), config.read_budget);
  ASSERT_LT(large.size(), config.read_budget);
  ASSERT_GT(1000000 + medium.size(), config.read_budget);

  RawClient small, holding, refused, later;
  ConnectRegistered(&small);
  for (RawClient* c : {&holding, &refused, &later}) {
    Connect(c);
    ASSERT_EQ(Ask(c, RegistrationFor(kSegments)).size(), 28u);
  }
  // One million bytes of the large frame wait in the daemon.
  ASSERT_TRUE(RawSend(&holding, std::span(large).first(1000000)));
  ASSERT_TRUE(WaitUntil([&] {
    for (const VmdAppStats& a : VmdGetStats(server_).apps)
      if (a.bytes_read >= 1000000) return true;
    return false;
  }));
  RawSend(&refused, medium);  // the link may end before all of it is written
  EXPECT_TRUE(RawWaitClosed(&refused));
  EXPECT_TRUE(VmdWaitLog(server_, "that the frames being read on other links leave", kWaitMs));
  EXPECT_TRUE(Answers(&small));

  ASSERT_TRUE(RawSend(&holding, std::span(large).subspan(1000000)));
  ExpectAcknowledged(&holding);
  // Its next answer comes after the frame's room went back.
  EXPECT_TRUE(Answers(&holding));
  ASSERT_TRUE(RawSend(&later, medium));
  ExpectAcknowledged(&later);
  EXPECT_EQ(VmdGetStats(server_).lost, 1u);
}

// The daemon's resident memory, as the kernel counts it; 0 when unknown.
size_t ResidentBytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  return 0;
}

// The daemon's resident memory comes below `bound` (it may take a moment
// to give back what it freed); not checked under a sanitizer.
void ExpectResidentBelow(pid_t pid, size_t bound, size_t idle) {
  if (kSanitized) return;
  EXPECT_TRUE(WaitUntil([&] { return ResidentBytes(pid) < bound; }))
      << ResidentBytes(pid) << " bytes resident, " << idle << " when idle";
}

size_t Count(const std::string& text, const std::string& fragment) {
  size_t n = 0;
  for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
    ++n;
  return n;
}

const std::string kDemoSite = ReadTextFile(VELMORA_SOURCE_DIR "/daemon/sites/demo.site");

// Links that each announce the largest frame a length word allows and send
// 2 MiB of it hold no more than the budget, and after they close the
// daemon is about as large as it was idle: after the first burst and after
// each later one alike (the allocator serves those from its heap, not from
// mappings of their own).
TEST(DaemonMemory, BurstsOfLargeFramesAreGivenBack) {
  TestDeadline deadline(std::chrono::seconds(120));
  constexpr size_t kLinks = 100, kSent = 2u << 20, kBursts = 3;
  static_assert(kLinks * kSent > 2 * kVmdReadBudget, "the burst is beyond the budget");
  TempDir temp;
  Velmorad daemon(temp.path(), kDemoSite);
  ASSERT_TRUE(daemon.ready());
  const size_t idle = ResidentBytes(daemon.pid());
  ASSERT_GT(idle, 0u);
  const size_t bound = 4 * idle + (32u << 20);
  // What stays after a burst: the log lines kept for tests, and what the
  // links' threads left in the allocator's arenas.
  const size_t after = idle + (16u << 20);
  size_t read = 0, refused = 0;
  for (size_t burst = 1; burst <= kBursts; ++burst) {
    SCOPED_TRACE(burst);
    {
      std::vector<RawClient> links(kLinks);
      for (RawClient& c : links) {
        ASSERT_TRUE(RawConnectUnix(&c, temp.path() + "/velmora"));
        ASSERT_EQ(Ask(&c, RegistrationFor(0xFFFFFFFFu)).size(), 28u);
      }
      Bytes head(4);
      IpcPut32(head, 0, 0x7FFFFFFFu);
      const Bytes body(kSent, 0x33);
      for (RawClient& c : links)
        if (RawSend(&c, head)) RawSend(&c, body);  // a refused link ends while it is written
      ExpectResidentBelow(daemon.pid(), bound + kVmdReadBudget, idle);
    }
    ASSERT_TRUE(WaitUntil([&] {
      const std::string log = daemon.Log();
      read = Count(log, "link ended inside a frame");
      refused = Count(log, "frames being read on other links leave");
      return read + refused == burst * kLinks;
    }));
    ExpectResidentBelow(daemon.pid(), after, idle);
  }
  EXPECT_GT(read, 0u);
  EXPECT_GT(refused, 0u);
}

// The UDP ports of the B/IP port's router and its devices, as the log names
// them ("B/IP port at 127.0.0.1:N", "B/IP device D at 127.0.0.1:N"). Scanned by
// hand: GCC 12's <regex> trips -Wmaybe-uninitialized under the sanitizers.
std::vector<uint16_t> BipPorts(const std::string& log) {
  static const std::string kAt = " at 127.0.0.1:";
  std::vector<uint16_t> ports;
  for (size_t at = log.find("B/IP "); at != std::string::npos; at = log.find("B/IP ", at + 1)) {
    size_t name = at + 5;
    if (log.compare(name, 4, "port") == 0) {
      name += 4;
    } else if (log.compare(name, 7, "device ") == 0) {
      name += 7;
      size_t digits = name;
      while (name < log.size() && std::isdigit(static_cast<unsigned char>(log[name])))
        ++name;
      if (name == digits) continue;
    } else {
      continue;
    }
    if (log.compare(name, kAt.size(), kAt) != 0) continue;
    size_t digits = name + kAt.size(), end = digits;
    while (end < log.size() && std::isdigit(static_cast<unsigned char>(log[end])))
      ++end;
    if (end > digits && end - digits <= 5)
      ports.push_back(uint16_t(std::stoul(log.substr(digits, end - digits))));
  }
  return ports;
}

// A ReadProperty of the receiving device's own Object_Name, as a B/IP datagram.
Bytes ReadPropertyDatagram(uint8_t invoke) {
  return {0x81, 0x0A, 0x00, 0x11, 0x01, 0x04, 0x00, 0x05, invoke,
          0x0C, 0x0C, 0x02, 0x3F, 0xFF, 0xFF, 0x19, 0x4D};
}

// Waits for a device's ComplexACK with this invoke id.
bool Acknowledged(int fd, uint8_t invoke) {
  const Bytes ack = {0x30, invoke, 0x0C};
  return WaitUntil([&] {
    pollfd p{fd, POLLIN, 0};
    uint8_t d[2048];
    while (poll(&p, 1, 0) > 0) {
      ssize_t n = recv(fd, d, sizeof d, 0);
      if (n > 0 && std::search(d, d + n, ack.begin(), ack.end()) != d + n) return true;
    }
    return false;
  });
}

// Floods at the B/IP port from this host (hostile datagrams, ReadProperty
// requests, Who-Is, at the router and every device) leave the daemon about
// as large as it was before.
TEST(DaemonMemory, BipFloodsAreNotKept) {
  TestDeadline deadline(std::chrono::seconds(90));
  constexpr int kEach = 20000, kBatch = 8;
  TempDir temp;
  Velmorad daemon(temp.path(), kDemoSite,
                  {"--bip", "127.0.0.1:0", "--bip-broadcast", "127.0.0.1:9"});
  ASSERT_TRUE(daemon.ready());
  std::vector<uint16_t> ports;
  ASSERT_TRUE(WaitUntil([&] {
    ports = BipPorts(daemon.Log());
    return ports.size() > 1;
  }));
  const size_t idle = ResidentBytes(daemon.pid());
  ASSERT_GT(idle, 0u);
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  auto send = [&](const Bytes& d, uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  };
  const Bytes whoIs = {0x81, 0x0B, 0x00, 0x08, 0x01, 0x00, 0x10, 0x08};
  std::mt19937 rng(20261211);
  for (int i = 0; i < kEach; ++i) {
    const uint16_t port = ports[size_t(i) % ports.size()];
    Bytes junk(1 + rng() % 600);
    for (uint8_t& b : junk)
      b = uint8_t(rng());
    send(junk, port);
    send(whoIs, port);
    // The answer to a batch's last request says that the daemon has taken
    // the batch, and keeps its replies within this socket's buffer.
    const uint8_t invoke = uint8_t(i);
    send(ReadPropertyDatagram(invoke), ports[1 + size_t(i) % (ports.size() - 1)]);
    if (i % kBatch == kBatch - 1) {
      ASSERT_TRUE(Acknowledged(fd, invoke)) << "datagram " << i;
    }
  }
  close(fd);
  RawClient c;
  ASSERT_TRUE(RawConnectUnix(&c, temp.path() + "/velmora"));
  EXPECT_EQ(Register(&c).size(), 28u);
  const size_t bound = 4 * idle + (32u << 20);
  ExpectResidentBelow(daemon.pid(), bound, idle);
}

}  // namespace
