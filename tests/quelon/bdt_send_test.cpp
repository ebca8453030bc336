// quelon's BDT send against velmorad with a B/IP port: the table leaves
// the port for the address given, and the peer's Result, or its absence,
// is in the daemon's log; a port the daemon only simulates sends nothing
// and says so. A UDP socket of the test on the loopback network plays the
// peer BBMD.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/quelon/support/quelon_run.h"
#include "tests/support/deadline.h"
#include "tests/support/wait.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Port 1 is the daemon's B/IP port; port 2 a B/IP BBMD it simulates.
const char kSite[] = R"(
[daemon]
mac = 7f:00:00:01:ba:c0
apdu_timeout = 300

[port 1]
type = physical
protocol = bip
network = 1
bbmd = yes
bdt = 7F000001BAC0 FFFFFFFF
bdt = 7F000002BAC1 FFFFFF00

[port 2]
type = physical
protocol = bip
network = 2
bbmd = yes
bdt = 7F000003BAC0 FFFFFFFF
)";

// Write-Broadcast-Distribution-Table (BVLC function 0x01) of port 1's
// table: each entry its B/IP address and its mask.
const Bytes kWriteBdt = {0x81, 0x01, 0x00, 0x18, 0x7F, 0x00, 0x00, 0x01, 0xBA, 0xC0, 0xFF, 0xFF,
                         0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x02, 0xBA, 0xC1, 0xFF, 0xFF, 0xFF, 0x00};

class Peer {
 public:
  Peer() {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    socklen_t len = sizeof sa;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
  }
  ~Peer() { close(fd_); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Its B/IP address as quelon's -r takes it, and as the log writes it.
  std::string Mac() const {
    char t[16];
    snprintf(t, sizeof t, "7F000001%04X", unsigned(port_));
    return t;
  }
  std::string Text() const { return "127.0.0.1:" + std::to_string(port_); }

  // The next datagram and where it came from; empty when none comes.
  Bytes Receive(sockaddr_in* from) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, int(kTestWait.count())) != 1) return {};
    uint8_t buf[2048];
    socklen_t len = sizeof *from;
    ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(from), &len);
    return n > 0 ? Bytes(buf, buf + n) : Bytes{};
  }
  void Answer(const sockaddr_in& to, const Bytes& d) {
    EXPECT_EQ(sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
              ssize_t(d.size()));
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

TEST(QuelonBdtSend, LeavesTheBipPortAndThePeersResultIsLogged) {
  TestDeadline deadline{std::chrono::seconds(100)};
  TempDir temp;
  Velmorad daemon(temp.path(), kSite, {"--bip", "127.0.0.1:0"});
  ASSERT_TRUE(daemon.ready()) << daemon.Log();
  Peer peer;
  auto logged = [&](const std::string& line) {
    return WaitUntil([&] { return daemon.Log().find(line) != std::string::npos; });
  };

  // First the simulated port: had it sent anything, the peer would have
  // it before port 1's table.
  QuelonRun r = RunQuelon(temp.path(), {"-b", "--port", "2", "--send", "-r", peer.Mac()});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(logged("BDT of 1 entries (the port's) for " + peer.Mac() +
                     " counted at port 2, not sent: a simulated port"))
      << daemon.Log();

  const struct {
    const char* what;
    Bytes result;  // the peer's BVLC-Result; empty: none
    std::string line;
  } cases[] = {
      {"a successful completion",
       {0x81, 0x00, 0x00, 0x06, 0x00, 0x00},
       "its Result is 0x0000, successful completion"},
      {"a NAK",
       {0x81, 0x00, 0x00, 0x06, 0x00, 0x10},
       "its Result is 0x0010, Write-Broadcast-Distribution-Table NAK"},
      {"no Result", {}, "no Result within 300 ms"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    r = RunQuelon(temp.path(), {"-b", "--port", "1", "--send", "-r", peer.Mac()});
    EXPECT_EQ(r.status, 0) << r.out;
    sockaddr_in port{};
    const Bytes got = peer.Receive(&port);
    ASSERT_EQ(got, kWriteBdt);
    EXPECT_EQ(port.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    if (!k.result.empty()) peer.Answer(port, k.result);
    EXPECT_TRUE(logged("B/IP: BDT of 2 entries sent to " + peer.Text() + ": " + k.line))
        << daemon.Log();
  }
  EXPECT_TRUE(logged("BDT of 2 entries (the port's) sent from port 1 to " + peer.Text()))
      << daemon.Log();
}

}  // namespace
