// The B/IP port on a host of several subnets, in a network namespace of
// the test's own: 10.77.1.0/24 and 10.77.2.0/24 on its loopback, one with a
// broadcast address set apart from its mask's (10.77.9.1/24 broadcast
// 10.77.9.77), and subnets added and removed while the port runs. The
// port hears a subnet's broadcasts wherever the system delivers them. A
// Forwarded-NPDU whose original source is a broadcast address of the host,
// the loopback network's, or one of the host's own addresses forwarded
// from elsewhere, is dropped with its line whatever the port is bound to,
// and nothing goes out to that address; what the check does not judge the
// system refuses to broadcast; and the log tells what changed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "daemon/vmd_bip_address.h"
#include "daemon/vmd_device.h"
#include "daemon/vmd_interfaces.h"
#include "runtime/ipc/ipc_frame.h"
#include "support/daemon_fixture.h"
#include "tests/support/netns.h"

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

const std::vector<std::string> kHost = {"10.77.1.1/24", "10.77.2.1/24",
                                        "10.77.9.1/24 broadcast 10.77.9.77"};
// An address of the host, and one of another host: the kernel takes the
// loopback's whole subnet for its own, so a test's socket can be bound
// there, but only 10.77.1.1 is an address of the host.
constexpr uint32_t kHostStation = 0x0A4D0101;
constexpr uint32_t kOtherHost = 0x0A4D0102;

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

// Whether a datagram waits at `fd`, or comes within `ms`.
bool Heard(int fd, int ms = 0) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, ms) == 1;
}

// Whether `octets` come to `fd` in time, past any other datagram; `from`
// the sender.
bool Received(int fd, const Bytes& octets, sockaddr_in* from) {
  uint8_t buf[2048];
  while (Heard(fd, kWaitMs)) {
    socklen_t len = sizeof *from;
    const ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(from), &len);
    if (n >= 0 && Bytes(buf, buf + n) == octets) return true;
  }
  return false;
}

// The APDU of the I-Am that reaches the client `c` from the B/IP address of
// `device`, past the other frames; empty when none comes.
Bytes IAmFrom(RawClient* c, int device) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  getsockname(device, reinterpret_cast<sockaddr*>(&sa), &len);
  const VmdBipAddress at = VmdBipAddressOf(ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port));
  const uint8_t* o = at.octets;
  Bytes f;
  while (RawReadFrame(c, &f) == 1) {
    IpcTxnParams p{};
    if (IpcGet16(f, 0) == IPC_KIND_UNCONF_INDICATION && IpcTxnParamsRead(f, &p) && p.service == 0 &&
        VmdSameAddress(p.remote, Mac({o[0], o[1], o[2], o[3], o[4], o[5]})))
      return Bytes(f.begin() + 68, f.end());
  }
  return {};
}

// The UDP counter `name` ("InErrors") of the calling thread's network
// namespace, as /proc has it: a line of names, then one of values.
uint64_t UdpCounter(const std::string& name) {
  std::istringstream snmp(ReadTextFile("/proc/thread-self/net/snmp"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(snmp, l);)
    if (l.rfind("Udp: ", 0) == 0) lines.push_back(l);
  if (lines.size() >= 2) {
    std::istringstream names(lines[0]), values(lines[1]);
    for (std::string n, v; names >> n && values >> v;)
      if (n == name) return std::stoull(v);
  }
  ADD_FAILURE() << "no UDP counter " << name;
  return 0;
}

class BipSubnets : public DaemonTest {
 protected:
  void TearDown() override {
    Stop();
    DaemonTest::TearDown();
  }
  void Stop() {
    for (int* fd : {&station_, &other_, &listener_}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
    VmdStop(server_);
    server_ = nullptr;
  }

  // The port bound to `host`, broadcasting to 10.77.1.255:47808; a station
  // at an address of the host, one at another host's, and a listener of
  // what is sent to any broadcast address at UDP port 47808.
  void StartPort(const char* host) {
    VmdConfig config = BaseConfig();
    config.tcp = false;
    config.bip = true;
    config.bip_host = host;
    config.bip_port = 0;
    config.bip_broadcast = {{10, 77, 1, 255, 0xBA, 0xC0}};
    std::string error;
    ASSERT_TRUE(VmdSiteParse(&config.site, kSite, "subnets.site", &error)) << error;
    Start(config);
    port_ = VmdBipPort(server_);
    station_ = Udp(kHostStation, 0);
    other_ = Udp(kOtherHost, 0);
    listener_ = Udp(INADDR_ANY, 0xBAC0);
  }

  // Runs `body` on the host of kHost with the port bound to one of its
  // addresses, then to every interface (StartPort).
  void AtEachBinding(const std::function<void()>& body) {
    for (const char* host : {"10.77.1.1", "0.0.0.0"}) {
      SCOPED_TRACE(std::string("bound to ") + host);
      std::string why;
      const bool ran = RunInNetworkNamespace(
          kHost,
          [&] {
            StartPort(host);
            body();
          },
          &why);
      if (!ran) GTEST_SKIP() << why;
      Stop();
    }
  }

  // Sends `d` from `station` to `host` at the port's UDP port.
  bool SendTo(int station, const Bytes& d, uint32_t host) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(host);
    sa.sin_port = htons(port_);
    return sendto(station, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa) ==
           ssize_t(d.size());
  }

  // Whether the two devices' I-Ams come to `station`.
  static bool BothAnswer(int station) {
    for (int answers = 0; answers < 2; ++answers) {
      uint8_t buf[2048];
      if (!Heard(station, kWaitMs) || recv(station, buf, sizeof buf, 0) < 0) return false;
    }
    return true;
  }

  // Sends `d` from `station` to the port, then a Who-Is whose two I-Ams
  // mark that the port has handled it; false when they do not come.
  bool SendFenced(const Bytes& d, int station) {
    return SendTo(station, d, kHostStation) && SendTo(station, kWhoIs, kHostStation) &&
           BothAnswer(station);
  }

  // Forwards a Who-Is from `origin` through `station`: it is expected to be
  // dropped as `what`, and nothing to reach the origin's UDP port.
  void ExpectDropped(const VmdBipAddress& origin, const char* what = "a broadcast address",
                     int station = -1) {
    SCOPED_TRACE(VmdBipAddressText(origin));
    const int listener = Udp(INADDR_ANY, VmdBipUdpPort(origin));
    EXPECT_TRUE(SendFenced(Forwarded(origin), station < 0 ? station_ : station));
    EXPECT_FALSE(Heard(listener)) << "answered at " << VmdBipAddressText(origin);
    close(listener);
    EXPECT_TRUE(VmdWaitLog(
        server_, "dropped: its original source " + VmdBipAddressText(origin) + " is " + what,
        kWaitMs));
  }

  uint16_t port_ = 0;
  int station_ = -1, other_ = -1, listener_ = -1;
};

// The host's addresses as the system has them: a broadcast set apart from
// the mask's (on a /31 too, where the mask has none), none where the
// mask's is set, none set, or the address itself.
TEST(HostAddresses, AsTheSystemHasThem) {
  TestDeadline deadline(std::chrono::seconds(60));
  std::string why;
  std::vector<VmdInterface> read;
  bool readable = false;
  const bool ran = RunInNetworkNamespace(
      {"10.77.1.1/24", "10.77.9.1/24 broadcast 10.77.9.77", "192.0.2.6/31 broadcast 192.0.2.7",
       "10.77.6.1/24 scope global", "10.77.7.1/24 broadcast 10.77.7.1"},
      [&] { readable = VmdReadInterfaces(&read); }, &why);
  if (!ran) GTEST_SKIP() << why;
  ASSERT_TRUE(readable);
  std::vector<VmdInterface> expected = {{0x7F000001, 0xFF000000},
                                        {0x0A4D0101, 0xFFFFFF00},
                                        {0x0A4D0901, 0xFFFFFF00, 0x0A4D094D},
                                        {0xC0000206, 0xFFFFFFFE, 0xC0000207},
                                        {0x0A4D0601, 0xFFFFFF00},
                                        {0x0A4D0701, 0xFFFFFF00}};
  std::sort(read.begin(), read.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(read, expected) << VmdInterfacesText(read);
}

TEST_F(BipSubnets, BroadcastsOfEverySubnetAreNoStations) {
  TestDeadline deadline(std::chrono::seconds(60));
  AtEachBinding([&] {
    ExpectDropped({{10, 77, 2, 255, 0xBA, 0xC0}});
    ExpectDropped({{10, 77, 1, 255, 0xBA, 0xC0}});
    ExpectDropped({{127, 255, 255, 255, 0xBA, 0xC0}});
    // The broadcast set on the interface, and its mask's (from another
    // sender: each sender's lines of a kind are three a second).
    ExpectDropped({{10, 77, 9, 77, 0xBA, 0xC0}}, "a broadcast address", other_);
    ExpectDropped({{10, 77, 9, 255, 0xBA, 0xC0}}, "a broadcast address", other_);
    // A station of the other subnet is answered.
    const VmdBipAddress station = {{10, 77, 2, 1, 0xBA, 0xC0}};
    ASSERT_TRUE(SendFenced(Forwarded(station), station_));
    EXPECT_TRUE(Heard(listener_, kWaitMs)) << "a station at the listener's port is answered";
  });
}

// Bound to one address, the port hears its subnet's broadcasts wherever
// the system delivers them: at the broadcast set on the interface (the
// all-zeros form too) and at its mask's, which the system broadcasts to as
// well, else at the mask's alone.
TEST_F(BipSubnets, BroadcastsAreHeardWhereTheInterfaceHasThem) {
  TestDeadline deadline(std::chrono::seconds(60));
  const struct {
    const char* host;   // the port's
    uint32_t station;   // another address on its subnet
    uint32_t to;        // where the station's Who-Is goes
    uint32_t hears[2];  // where the log says the port hears (0: no more)
  } kCases[] = {
      // Set apart: 10.77.9.77, and the mask's 10.77.9.255.
      {"10.77.9.1", 0x0A4D0902, 0x0A4D094D, {0x0A4D094D, 0x0A4D09FF}},
      {"10.77.9.1", 0x0A4D0902, 0x0A4D09FF, {0x0A4D094D, 0x0A4D09FF}},
      // 10.77.8.0, and the mask's 10.77.8.255.
      {"10.77.8.1", 0x0A4D0802, 0x0A4D0800, {0x0A4D0800, 0x0A4D08FF}},
      {"10.77.8.1", 0x0A4D0802, 0x0A4D08FF, {0x0A4D0800, 0x0A4D08FF}},
      // The mask's alone: 10.77.1.255.
      {"10.77.1.1", 0x0A4D0102, 0x0A4D01FF, {0x0A4D01FF, 0}},
  };
  const Bytes whoIs = {0x81, 0x0B, 0x00, 0x08, 0x01, 0x00, 0x10, 0x08};
  std::vector<std::string> host = kHost;
  // Made in place: GCC 12 warns falsely (-Warray-bounds) about a temporary
  // string moved into the vector.
  host.emplace_back("10.77.8.1/24 broadcast 10.77.8.0");
  std::string why;
  const bool ran = RunInNetworkNamespace(
      host,
      [&] {
        for (const auto& k : kCases) {
          StartPort(k.host);
          SCOPED_TRACE(std::string("bound to ") + k.host + ", a Who-Is to " +
                       VmdBipAddressText(VmdBipAddressOf(k.to, port_)));
          std::string hears = "B/IP port hears broadcasts at ";
          for (uint32_t h : k.hears)
            if (h != 0)
              hears +=
                  (h == k.hears[0] ? "" : " and ") + VmdBipAddressText(VmdBipAddressOf(h, port_));
          EXPECT_TRUE(VmdWaitLog(server_, hears, kWaitMs)) << hears;
          const int station = Udp(k.station, 0);
          int one = 1;
          setsockopt(station, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
          EXPECT_TRUE(SendTo(station, whoIs, k.to));
          EXPECT_TRUE(BothAnswer(station));
          close(station);
          Stop();
        }
      },
      &why);
  if (!ran) GTEST_SKIP() << why;
}

// An address of the host is a station's when the datagram comes from the
// host, never when another host forwards it: the answers would go into
// this host, to any UDP port the sender names.
TEST_F(BipSubnets, TheHostsOwnAddressesForwardedFromElsewhereAreNoStations) {
  TestDeadline deadline(std::chrono::seconds(60));
  AtEachBinding([&] {
    for (const VmdBipAddress& origin :
         {VmdBipAddress{{10, 77, 1, 1, 0x15, 0xB6}}, VmdBipAddress{{10, 77, 2, 1, 0x15, 0xB6}}})
      ExpectDropped(origin, "an address of this host forwarded by another host", other_);
    ExpectDropped({{127, 0, 0, 1, 0x15, 0xB6}}, "a loopback address forwarded by another host",
                  other_);
    // Forwarded by the host itself, it is answered.
    const int listener = Udp(INADDR_ANY, 5558);
    ASSERT_TRUE(SendFenced(Forwarded({{10, 77, 2, 1, 0x15, 0xB6}}), station_));
    EXPECT_TRUE(Heard(listener, kWaitMs)) << "answered at 10.77.2.1:5558";
    close(listener);
  });
}

// Whatever the port's check misses, the system refuses: the port sends
// its answers and a client's requests through a socket that may not
// broadcast, and only its own broadcasts through one that may. A client's
// request to a MAC that is a broadcast address is not judged; it does not
// go out, and the refusal is logged.
TEST_F(BipSubnets, TheSystemRefusesABroadcastThePortDidNotMean) {
  TestDeadline deadline(std::chrono::seconds(60));
  const Bytes rp = {0x0C, 0x02, 0x00, 0x00, 0x63, 0x19, 0x4D};
  AtEachBinding([&] {
    RawClient c;
    ConnectRegistered(&c);
    uint32_t id = 0;
    for (const VmdBipAddress& to : {VmdBipAddress{{10, 77, 1, 255, 0xBA, 0xC0}},
                                    VmdBipAddress{{10, 77, 9, 77, 0xBA, 0xC0}}}) {
      SCOPED_TRACE(VmdBipAddressText(to));
      const uint8_t* o = to.octets;
      const Bytes r =
          Ask(&c, Confirmed(12, Mac({o[0], o[1], o[2], o[3], o[4], o[5]}), rp, 3, ++id));
      ASSERT_EQ(IpcGet16(r, 2), IPC_DAEMON_OK);
      EXPECT_TRUE(VmdWaitLog(server_,
                             "B/IP: send to " + VmdBipAddressText(to) +
                                 " refused: the system takes it for a broadcast address",
                             kWaitMs));
      EXPECT_FALSE(Heard(listener_)) << "a broadcast went out";
    }
    // The port's own broadcast goes out.
    const Bytes r = Ask(&c, Unconfirmed(8, Mac({}), {}));
    ASSERT_EQ(IpcGet16(r, 0), IPC_KIND_UNCONF_REQUEST);
    EXPECT_TRUE(Heard(listener_, kWaitMs)) << "the client's Who-Is went out";
  });
}

// The socket the port broadcasts from is sent the broadcasts at its
// address as the port's other sockets are: it takes them without the host
// counting a UDP receive error for each (which a monitor reads as a fault
// of the host), and the port answers each as before.
TEST_F(BipSubnets, TheBroadcastsTheBroadcastSocketIsSentAreNoReceiveErrors) {
  TestDeadline deadline(std::chrono::seconds(60));
  AtEachBinding([&] {
    for (const std::string& l : VmdLogLines(server_))
      ASSERT_EQ(l.find("cannot broadcast"), std::string::npos) << l;
    const int station = Udp(kOtherHost, 0);
    int one = 1;
    setsockopt(station, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    const Bytes whoIs = {0x81, 0x0B, 0x00, 0x08, 0x01, 0x00, 0x10, 0x08};
    const uint64_t errors = UdpCounter("InErrors");
    for (int n = 0; n < 20; ++n) {
      ASSERT_TRUE(SendTo(station, whoIs, 0x0A4D01FF));
      // Both answers: the port had the broadcast, and every socket bound to
      // its address with it.
      ASSERT_TRUE(BothAnswer(station));
    }
    EXPECT_EQ(UdpCounter("InErrors"), errors);
    close(station);
  });
}

// A client's unconfirmed request to a broadcast address of the port's own
// link goes out as a station's to it does: an Original-Broadcast-NPDU from
// the port's UDP port (from its address, when it is bound to one), which a
// device there answers. To a broadcast address of another subnet it does
// not go out, and the log says why.
TEST_F(BipSubnets, AClientsRequestToABroadcastAddressReachesItsSubnet) {
  TestDeadline deadline(std::chrono::seconds(60));
  const struct {
    const char* host;  // the port's
    VmdBipAddress to;
    uint8_t service;
    bool out;  // goes out as a broadcast, else is refused
  } kCases[] = {
      // The port's broadcast address, the limited broadcast, and one of
      // its subnet's, a Who-Has as well as a Who-Is.
      {"10.77.1.1", {{10, 77, 1, 255, 0xBA, 0xC0}}, 8, true},
      {"10.77.1.1", {{255, 255, 255, 255, 0xBA, 0xC0}}, 8, true},
      {"10.77.1.1", {{10, 77, 1, 255, 0xBA, 0xC1}}, 7, true},
      {"0.0.0.0", {{10, 77, 1, 255, 0xBA, 0xC0}}, 8, true},
      // Another subnet's: the port's own, when it is bound to every
      // interface.
      {"10.77.1.1", {{10, 77, 2, 255, 0xBA, 0xC0}}, 8, false},
      {"10.77.1.1", {{10, 77, 9, 77, 0xBA, 0xC0}}, 8, false},
      {"0.0.0.0", {{10, 77, 2, 255, 0xBA, 0xC0}}, 8, true},
      {"0.0.0.0", {{10, 77, 9, 77, 0xBA, 0xC0}}, 7, true},
  };
  const Bytes whoHas = {0x2C, 0x00, 0x00, 0x00, 0x01};  // analog-input 1
  // Device 1000 answers: I-Am, 480 octets, no segmentation, vendor 7.
  const Bytes iam = {0xC4, 0x02, 0x00, 0x03, 0xE8, 0x22, 0x01, 0xE0, 0x91, 0x03, 0x21, 0x07};
  std::string why;
  const bool ran = RunInNetworkNamespace(
      kHost,
      [&] {
        for (const auto& k : kCases) {
          SCOPED_TRACE(std::string("bound to ") + k.host + ", to " + VmdBipAddressText(k.to) +
                       ", service " + std::to_string(k.service));
          StartPort(k.host);
          const int peer = Udp(INADDR_ANY, VmdBipUdpPort(k.to));
          const int device = Udp(kOtherHost, 0);
          RawClient c;
          ConnectRegistered(&c);
          const uint8_t* o = k.to.octets;
          const Bytes request = k.service == 8 ? Bytes{} : whoHas;
          const Bytes r =
              Ask(&c, Unconfirmed(k.service, Mac({o[0], o[1], o[2], o[3], o[4], o[5]}), request));
          ASSERT_EQ(IpcGet16(r, 2), IPC_DAEMON_OK);
          const Bytes npdu = Cat({{0x01, 0x00, 0x10, k.service}, request});
          const Bytes sent = Cat({{0x81, 0x0B, 0x00, uint8_t(4 + npdu.size())}, npdu});
          if (!k.out) {
            EXPECT_TRUE(VmdWaitLog(server_,
                                   "B/IP: send to " + VmdBipAddressText(k.to) +
                                       " refused: the system takes it for a broadcast address",
                                   kWaitMs));
            EXPECT_FALSE(Heard(peer)) << "a broadcast went out";
          } else if (sockaddr_in from{}; Received(peer, sent, &from)) {
            EXPECT_EQ(ntohs(from.sin_port), port_);
            if (std::string(k.host) != "0.0.0.0") {
              EXPECT_EQ(VmdDottedText(ntohl(from.sin_addr.s_addr)), k.host);
            }
            if (k.service == 8) {
              const Bytes answer =
                  Cat({{0x81, 0x0A, 0x00, uint8_t(8 + iam.size()), 0x01, 0x00, 0x10, 0x00}, iam});
              ASSERT_EQ(sendto(device, answer.data(), answer.size(), 0,
                               reinterpret_cast<sockaddr*>(&from), sizeof from),
                        ssize_t(answer.size()));
              EXPECT_EQ(IAmFrom(&c, device), iam) << "the device is found";
            }
          } else {
            ADD_FAILURE() << "no broadcast went out";
          }
          close(device);
          close(peer);
          Stop();
        }
      },
      &why);
  if (!ran) GTEST_SKIP() << why;
}

// The host's addresses as they are when the datagram comes: a subnet added
// after the port opened has its broadcast address too. Each change is
// logged as what changed.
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
        EXPECT_TRUE(VmdWaitLog(
            server_, "B/IP port: the host's addresses changed: added 10.77.3.1/24", kWaitMs));
        ASSERT_TRUE(AddLoopbackAddress("10.77.4.1/24 broadcast 10.77.4.77", &error)) << error;
        ExpectDropped({{10, 77, 4, 77, 0xBA, 0xC0}});
        EXPECT_TRUE(VmdWaitLog(server_,
                               "B/IP port: the host's addresses changed: added 10.77.4.1/24 "
                               "broadcast 10.77.4.77",
                               kWaitMs));
        ASSERT_TRUE(RemoveLoopbackAddress("10.77.3.1/24", &error)) << error;
        EXPECT_TRUE(VmdWaitLog(
            server_, "B/IP port: the host's addresses changed: removed 10.77.3.1/24", kWaitMs));
      },
      &why);
  if (!ran) GTEST_SKIP() << why;
}

}  // namespace
