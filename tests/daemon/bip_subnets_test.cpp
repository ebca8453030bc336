// The B/IP port on a host of several subnets, in a network namespace of
// the test's own: 10.77.1.0/24 and 10.77.2.0/24 on its loopback, and a
// third subnet added while the port runs. A Forwarded-NPDU whose original
// source is another subnet's broadcast, or the loopback network's, is
// dropped with its line whatever the port is bound to, and nothing goes
// out to that broadcast address.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "daemon/vmd_bip_address.h"
#include "support/daemon_fixture.h"
#include "support/netns.h"

namespace {

using Bytes = std::vector<uint8_t>;

const char* kSite = R"(
[port 1]
type = physical
protocol = bip
network = 1
[device 17]
mac = c0:a8:01:11:ba:c0
[device 18]
mac = c0:a8:01:12:ba:c0
)";

// A Who-Is to the local network, in an Original-Unicast-NPDU and forwarded
// from `origin`.
const Bytes kWhoIs = {0x81, 0x0A, 0x00, 0x08, 0x01, 0x00, 0x10, 0x08};
Bytes Forwarded(const VmdBipAddress& origin) {
  Bytes d = {0x81, 0x04, 0x00, 0x0E};
  d.insert(d.end(), origin.octets, origin.octets + 6);
  d.insert(d.end(), {0x01, 0x00, 0x10, 0x08});
  return d;
}

int Udp(uint32_t host, uint16_t port) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(host);
  sa.sin_port = htons(port);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  return fd;
}

class BipSubnets : public DaemonTest {
 protected:
  void TearDown() override {
    Stop();
    DaemonTest::TearDown();
  }
  void Stop() {
    for (int* fd : {&station_, &listener_}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
    VmdStop(server_);
    server_ = nullptr;
  }

  // The port bound to `host`, a station at 10.77.1.1 and a listener of
  // what is sent to any broadcast address at UDP port 47808.
  void StartPort(const char* host) {
    VmdConfig config = BaseConfig();
    config.tcp = false;
    config.bip = true;
    config.bip_host = host;
    config.bip_port = 0;
    std::string error;
    ASSERT_TRUE(VmdSiteParse(&config.site, kSite, "subnets.site", &error)) << error;
    Start(config);
    port_ = VmdBipPort(server_);
    station_ = Udp(0x0A4D0101, 0);
    listener_ = Udp(INADDR_ANY, 0xBAC0);
  }

  // Sends `d` to the port, then a Who-Is whose two I-Ams mark that the
  // port has handled it; false when they do not come.
  bool SendFenced(const Bytes& d) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(0x0A4D0101);
    sa.sin_port = htons(port_);
    for (const Bytes* b : {&d, &kWhoIs})
      if (sendto(station_, b->data(), b->size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa) !=
          ssize_t(b->size()))
        return false;
    for (int answers = 0; answers < 2; ++answers) {
      pollfd p{station_, POLLIN, 0};
      uint8_t buf[2048];
      if (poll(&p, 1, kWaitMs) != 1 || recv(station_, buf, sizeof buf, 0) < 0) return false;
    }
    return true;
  }

  // Whether a datagram waits at the listener, or comes within `ms`.
  bool Heard(int ms = 0) {
    pollfd p{listener_, POLLIN, 0};
    return poll(&p, 1, ms) == 1;
  }

  // Forwards a Who-Is from `origin`, which is expected to be dropped as a
  // broadcast address.
  void ExpectDropped(const VmdBipAddress& origin) {
    SCOPED_TRACE(VmdBipAddressText(origin));
    ASSERT_TRUE(SendFenced(Forwarded(origin)));
    EXPECT_FALSE(Heard()) << "answered to the broadcast address";
    EXPECT_TRUE(VmdWaitLog(
        server_,
        "dropped: its original source " + VmdBipAddressText(origin) + " is a broadcast address",
        kWaitMs));
  }

  uint16_t port_ = 0;
  int station_ = -1, listener_ = -1;
};

TEST_F(BipSubnets, BroadcastsOfEverySubnetAreNoStations) {
  TestDeadline deadline(std::chrono::seconds(60));
  for (const char* host : {"10.77.1.1", "0.0.0.0"}) {
    SCOPED_TRACE(std::string("bound to ") + host);
    std::string why;
    const bool ran = RunInNetworkNamespace(
        {"10.77.1.1/24", "10.77.2.1/24"},
        [&] {
          StartPort(host);
          ExpectDropped({{10, 77, 2, 255, 0xBA, 0xC0}});
          ExpectDropped({{10, 77, 1, 255, 0xBA, 0xC0}});
          ExpectDropped({{127, 255, 255, 255, 0xBA, 0xC0}});
          // A station of the other subnet is answered.
          const VmdBipAddress station = {{10, 77, 2, 1, 0xBA, 0xC0}};
          ASSERT_TRUE(SendFenced(Forwarded(station)));
          EXPECT_TRUE(Heard(kWaitMs)) << "a station at the listener's port is answered";
        },
        &why);
    if (!ran) GTEST_SKIP() << why;
    Stop();
  }
}

// The host's addresses as they are when the datagram comes: a subnet added
// after the port opened has its broadcast address too.
TEST_F(BipSubnets, ASubnetAddedLaterIsKnownAtOnce) {
  TestDeadline deadline(std::chrono::seconds(60));
  std::string why;
  const bool ran = RunInNetworkNamespace(
      {"10.77.1.1/24"},
      [&] {
        StartPort("0.0.0.0");
        std::string error;
        ASSERT_TRUE(AddLoopbackAddress("10.77.3.1/24", &error)) << error;
        ExpectDropped({{10, 77, 3, 255, 0xBA, 0xC0}});
        EXPECT_TRUE(VmdWaitLog(server_,
                               "the host's addresses are now 127.0.0.1/8, 10.77.1.1/24, "
                               "10.77.3.1/24",
                               kWaitMs));
      },
      &why);
  if (!ran) GTEST_SKIP() << why;
}

}  // namespace
