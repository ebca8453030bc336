// The B/IP port's sockets and its thread: datagrams in, each handled whole
// (vmd_bip.cpp), and what they ask for sent now or, for a slow device,
// once it is due.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "daemon/vmd_address_kind.h"
#include "daemon/vmd_internal.h"
#include "runtime/platform/plat_fd.h"

namespace {

// The largest datagram taken: a B/IP message is at most 1497 octets, and a
// longer one is dropped, not cut.
constexpr size_t kDatagramMax = 2048;
// Answers waiting for a slow device, at most; more are dropped.
constexpr size_t kPendingMax = 4096;

VmdBipAddress FromSockaddr(const sockaddr_in& sa) {
  VmdBipAddress a;
  memcpy(a.octets, &sa.sin_addr.s_addr, 4);
  memcpy(a.octets + 4, &sa.sin_port, 2);
  return a;
}

sockaddr_in ToSockaddr(const VmdBipAddress& a) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  memcpy(&sa.sin_addr.s_addr, a.octets, 4);
  memcpy(&sa.sin_port, a.octets + 4, 2);
  return sa;
}

struct Option {
  int option;
  const char* name;
};
constexpr Option kReuseAddress{SO_REUSEADDR, "SO_REUSEADDR"};
constexpr Option kBroadcast{SO_BROADCAST, "SO_BROADCAST"};

// False, with `error`, when `o` cannot be set to `value` on the socket of
// `what`.
bool SetOption(int fd, Option o, int value, const std::string& what, std::string* error) {
  if (setsockopt(fd, SOL_SOCKET, o.option, &value, sizeof value) == 0) return true;
  *error = VmdErrno(std::string("cannot set ") + o.name + " on " + what);
  return false;
}

// `options` kReuseAddress for a socket that hears a subnet's broadcasts
// beside other B/IP nodes of this host, kBroadcast for the one that sends
// the port's own broadcasts.
int Bind(const std::string& host, uint16_t port, std::initializer_list<Option> options,
         VmdBipAddress* bound, std::string* error) {
  sockaddr_in sa{};
  int fd = VmdInetSocket("B/IP", host, port, SOCK_DGRAM, &sa, error);
  if (fd < 0) return -1;
  const std::string what = "B/IP " + host + ":" + std::to_string(port);
  bool set = true;
  for (Option o : options)
    set = set && SetOption(fd, o, 1, what, error);
  if (!set || bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    if (set) *error = VmdErrno("cannot bind " + what);
    close(fd);
    return -1;
  }
  socklen_t len = sizeof sa;
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  *bound = FromSockaddr(sa);
  return fd;
}

// Logs the host's address changes left out once their second is over
// (every one with `all`); when the next line of them is due.
std::optional<VmdClock::time_point> TellAddressChanges(VmdServer* s, bool all = false)
    PLAT_REQUIRES(!g_plat_leaf) {
  if (auto line = VmdAddressChangesUntold(&s->bip.address_log, VmdClock::now(), all))
    VmdLog(s, "%s", line->c_str());
  return VmdAddressLogDue(s->bip.address_log);
}

// Makes `interfaces` the port's list; logs what changed since the list
// before, but at the port's opening, at the rate of VmdAddressChanged.
void Publish(VmdServer* s, std::vector<VmdInterface> interfaces, bool opening = false)
    PLAT_REQUIRES(!g_plat_leaf) {
  auto list = std::make_shared<const std::vector<VmdInterface>>(std::move(interfaces));
  {
    PlatMutexGuard lock(s->bip.mu);
    s->bip.interfaces = list;
  }
  VmdAddressLog& log = s->bip.address_log;
  if (opening) {
    log = {};
    log.told = log.now = *list;
    return;
  }
  TellAddressChanges(s);
  if (auto line = VmdAddressChanged(&log, *list, VmdClock::now())) VmdLog(s, "%s", line->c_str());
}

// VmdReadInterfaces, or the tests' stand-in.
bool ReadHostAddresses(VmdServer* s, std::vector<VmdInterface>* out, std::string* why) {
  const VmdBipReadInterfaces& instead = s->config.bip_read_interfaces;
  return instead ? instead(out, why) : VmdReadInterfaces(out, why);
}

// Reads the host's addresses again; a failed read keeps the list there is.
void ReadInterfaces(VmdServer* s) PLAT_REQUIRES(!g_plat_leaf) {
  std::vector<VmdInterface> interfaces;
  std::string why;
  if (ReadHostAddresses(s, &interfaces, &why)) Publish(s, std::move(interfaces));
}

// Bound to one address, the router hears its subnet's broadcasts on
// sockets of their own, as a B/IP node does: a socket bound to a unicast
// address gets none. Bound to every interface, it hears them all, and its
// own datagrams come from the interfaces' addresses. Where a broadcast is
// set on the interface apart from its mask's, the system broadcasts to
// both, and a station may use either: a socket hears each.
void HearBroadcasts(VmdServer* s, std::span<const VmdInterface> interfaces)
    PLAT_REQUIRES(!g_plat_leaf) {
  const VmdBipAddress& own = s->bip.endpoints[0].address;
  const uint32_t host = VmdBipHost(own);
  const uint16_t port = VmdBipUdpPort(own);
  if (host == INADDR_ANY) {
    std::string text;
    for (const VmdInterface& i : interfaces)
      text += (text.empty() ? "" : ", ") + VmdDottedText(i.address);
    VmdLog(s, "B/IP port on every interface: %s", text.c_str());
    return;
  }
  std::array<uint32_t, 2> broadcasts{};
  for (const VmdInterface& i : interfaces) {
    if (i.address != host) continue;
    broadcasts = VmdInterfaceBroadcasts(i);
    break;
  }
  if (broadcasts[0] == 0) {
    VmdLog(s, "B/IP port hears no broadcasts: %s is no interface's address on a subnet",
           VmdDottedText(host).c_str());
    return;
  }
  std::string heard, errors;
  for (size_t k = 0; k < broadcasts.size() && broadcasts[k] != 0; ++k) {
    VmdBipAddress at{};
    std::string error;
    s->bip.hear_fds[k] = Bind(VmdDottedText(broadcasts[k]), port, {kReuseAddress}, &at, &error);
    if (s->bip.hear_fds[k] < 0)
      errors += (errors.empty() ? "" : "; ") + error;
    else
      heard += (heard.empty() ? "" : " and ") + VmdBipAddressText(at);
  }
  if (heard.empty())
    VmdLog(s, "B/IP port hears no broadcasts: %s", errors.c_str());
  else
    VmdLog(s, "B/IP port hears broadcasts at %s%s%s", heard.c_str(), errors.empty() ? "" : "; ",
           errors.c_str());
}

// The router's own broadcasts go out of a socket of their own, which alone
// may broadcast. Bound to the broadcast address at the port's UDP port, it
// shares no unicast datagram with the port's socket, and the broadcasts it
// is sent reach the port's other sockets as well (the system gives a
// broadcast to every socket bound to it): the port's thread reads and
// drops what it gets. Beside a port bound to every interface, the port's
// socket takes SO_REUSEADDR for the moment of the bind alone, so that no
// other socket shares its UDP port.
void OpenBroadcastSocket(VmdServer* s, std::span<const VmdInterface> interfaces)
    PLAT_REQUIRES(!g_plat_leaf) {
  const uint32_t to = VmdBipHost(s->bip.broadcast);
  if (VmdAddressKindOf(interfaces, to) != VmdAddressKind::Broadcast) return;
  const int own = s->bip.fds[0];
  const std::string what = "the port's own socket";
  const bool every = VmdBipHost(s->bip.endpoints[0].address) == INADDR_ANY;
  std::string error;
  VmdBipAddress bound{};
  if (!every || SetOption(own, kReuseAddress, 1, what, &error))
    s->bip.broadcast_fd =
        Bind(VmdDottedText(to), VmdBipPort(s), {kReuseAddress, kBroadcast}, &bound, &error);
  if (s->bip.broadcast_fd < 0) VmdLog(s, "B/IP port cannot broadcast: %s", error.c_str());
  if (every && !SetOption(own, kReuseAddress, 0, what, &error))
    VmdLog(s, "B/IP port: %s", error.c_str());
}

// Sends through the broadcast socket, from the port's own address (the
// socket has none of its own: the system picks the source of what a
// socket bound to a broadcast address sends).
ssize_t SendBroadcast(VmdServer* s, const VmdBipDatagram& d) {
  sockaddr_in sa = ToSockaddr(d.to);
  iovec v{const_cast<uint8_t*>(d.octets.data()), d.octets.size()};
  msghdr m{};
  m.msg_name = &sa;
  m.msg_namelen = sizeof sa;
  m.msg_iov = &v;
  m.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
  const uint32_t source = VmdBipHost(s->bip.endpoints[0].address);
  if (source != INADDR_ANY) {
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_spec_dst.s_addr = htonl(source);
    memcpy(CMSG_DATA(c), &info, sizeof info);
  }
  return sendmsg(s->bip.broadcast_fd, &m, 0);
}

// Sends through the socket that may broadcast with `broadcast`, else
// through the one of `d.from` (in tests, through the configuration's
// stand-in); false, errno set, when the datagram did not go.
bool Transmit(VmdServer* s, const VmdBipDatagram& d, bool broadcast) {
  if (s->config.bip_send) return s->config.bip_send(s, d.to, d.octets);
  if (broadcast && s->bip.broadcast_fd >= 0) return SendBroadcast(s, d) >= 0;
  sockaddr_in sa = ToSockaddr(d.to);
  return sendto(s->bip.fds[d.from], d.octets.data(), d.octets.size(), 0,
                reinterpret_cast<sockaddr*>(&sa), sizeof sa) >= 0;
}

// Whether `to` is a broadcast address of the port's own link, where a
// station's request to it goes out as a broadcast: the limited broadcast,
// the port's broadcast address, and those of its subnet (of every subnet
// of the host when it is bound to every interface). The system refuses
// another subnet's from the port's address.
bool ReachesBroadcast(VmdServer* s, const VmdBipAddress& to) PLAT_REQUIRES(!g_plat_leaf) {
  const uint32_t host = VmdBipHost(to);
  const std::shared_ptr<const std::vector<VmdInterface>> interfaces = VmdBipInterfaces(&s->bip);
  if (VmdAddressKindOf(*interfaces, host) != VmdAddressKind::Broadcast) return false;
  if (host == INADDR_BROADCAST || host == VmdBipHost(s->bip.broadcast)) return true;
  const uint32_t own = VmdBipHost(s->bip.endpoints[0].address);
  return std::any_of(interfaces->begin(), interfaces->end(), [&](const VmdInterface& i) {
    const std::array<uint32_t, 2> b = VmdInterfaceBroadcasts(i);
    return (own == INADDR_ANY || i.address == own) && (host == b[0] || host == b[1]);
  });
}

struct Pending {
  VmdClock::time_point due;
  VmdBipDatagram datagram;
};

// Transmit, and a log line for a datagram that did not go. `broadcast`
// for the router's own broadcasts alone.
bool SendNow(VmdServer* s, const VmdBipDatagram& d, bool broadcast = false)
    PLAT_REQUIRES(!g_plat_leaf) {
  if (Transmit(s, d, broadcast)) return true;
  const int err = errno;
  if (err == EACCES && !broadcast) {
    const uint64_t n = ++s->bip.refused;
    VmdLogLimited(&s->log, "broadcast refused", d.to,
                  "B/IP: send to %s refused: the system takes it for a broadcast address (%llu "
                  "refused)",
                  VmdBipAddressText(d.to).c_str(), static_cast<unsigned long long>(n));
  } else {
    VmdLogLimited(&s->log, "send failed", d.to, "B/IP: send to %s failed: %s",
                  VmdBipAddressText(d.to).c_str(), strerror(err));
  }
  errno = err;
  return false;
}

void Wake(VmdBipPortState* port) {
  char c = 1;
  while (write(port->wake[1], &c, 1) < 0 && errno == EINTR) {
  }
}

int MsUntil(VmdClock::time_point t) {
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(t - VmdClock::now());
  return int(std::clamp<int64_t>(wait.count(), 0, 600000));
}

// The relayed requests whose time ran out are confirmed with a time-out;
// returns the next deadline of those left.
std::optional<VmdClock::time_point> Expire(VmdServer* s) PLAT_REQUIRES(!g_plat_leaf) {
  std::vector<VmdBipRelayed> expired;
  std::vector<VmdBipBdtSent> unanswered;
  std::optional<VmdClock::time_point> next;
  {
    PlatMutexGuard lock(s->bip.mu);
    const auto now = VmdClock::now();
    for (auto it = s->bip.relayed.begin(); it != s->bip.relayed.end();) {
      if (it->second.deadline <= now) {
        expired.push_back(it->second);
        it = s->bip.relayed.erase(it);
        continue;
      }
      if (!next || it->second.deadline < *next) next = it->second.deadline;
      ++it;
    }
    std::vector<VmdBipBdtSent>& sent = s->bip.bdt_sent;
    for (const VmdBipBdtSent& b : sent) {
      if (b.deadline <= now)
        unanswered.push_back(b);
      else if (!next || b.deadline < *next)
        next = b.deadline;
    }
    std::erase_if(sent, [&](const VmdBipBdtSent& b) { return b.deadline <= now; });
  }
  for (const VmdBipRelayed& r : expired) {
    VmdLog(s, "B/IP: no answer from %s: time-out", VmdBipAddressText(r.to).c_str());
    VmdBipConfirm(s, r, IPC_OUTCOME_NO_ANSWER, {});
  }
  for (const VmdBipBdtSent& b : unanswered)
    VmdLog(s, "B/IP: BDT of %zu entries sent to %s: no Result within %u ms", b.entries,
           VmdBipAddressText(b.to).c_str(), s->config.site.apdu_timeout_ms);
  return next;
}

void Loop(VmdServer* s) PLAT_REQUIRES(!g_plat_leaf) {
  std::vector<Pending> pending;  // ordered by due
  std::vector<pollfd> p;
  std::vector<VmdBipDatagram> out;
  uint8_t buf[kDatagramMax];
  VmdClock::time_point interfaces_read = VmdClock::now();
  for (;;) {
    std::optional<VmdClock::time_point> next = Expire(s);
    if (!pending.empty() && (!next || pending.front().due < *next)) next = pending.front().due;
    for (std::optional<VmdClock::time_point> due :
         {VmdLogLimitedFlush(&s->log), TellAddressChanges(s)})
      if (due && (!next || *due < *next)) next = due;
    int timeout = next ? MsUntil(*next) : -1;
    p.clear();
    p.push_back({s->bip.wake[0], POLLIN, 0});
    // The watch and the broadcast socket may be -1, which poll passes over.
    p.push_back({s->bip.watch_fd, POLLIN, 0});
    p.push_back({s->bip.broadcast_fd, POLLIN, 0});
    constexpr size_t kFirstSocket = 3;
    for (int fd : s->bip.fds)
      p.push_back({fd, POLLIN, 0});
    for (int fd : s->bip.hear_fds)
      if (fd >= 0) p.push_back({fd, POLLIN, 0});
    if (poll(p.data(), p.size(), timeout) < 0 && errno != EINTR) return;
    if (p[0].revents) {
      char drain[64];
      while (read(s->bip.wake[0], drain, sizeof drain) > 0) {
      }
      if (s->bip.stop.load()) return;
    }
    // Before the datagrams that came with it: news of an address added is
    // queued before any datagram that could come from its subnet.
    if (p[1].revents && VmdInterfaceWatchDrain(s->bip.watch_fd)) ReadInterfaces(s);
    // What the broadcast socket is sent, the port's other sockets are sent
    // as well: it is read and dropped, which the host counts as no receive
    // error (a socket filter's drops it does).
    if (p[2].revents) recv(s->bip.broadcast_fd, buf, sizeof buf, MSG_DONTWAIT);
    for (size_t i = kFirstSocket; i < p.size(); ++i) {
      if (!(p[i].revents & POLLIN)) continue;
      if (s->bip.watch_fd < 0 && VmdClock::now() - interfaces_read >= kVmdInterfacesMaxAge) {
        ReadInterfaces(s);
        interfaces_read = VmdClock::now();
      }
      sockaddr_in sa{};
      socklen_t len = sizeof sa;
      ssize_t n =
          recvfrom(p[i].fd, buf, sizeof buf, MSG_TRUNC, reinterpret_cast<sockaddr*>(&sa), &len);
      if (n < 0 || sa.sin_family != AF_INET) continue;
      const VmdBipAddress from = FromSockaddr(sa);
      if (size_t(n) > sizeof buf) {
        VmdLogLimited(&s->log, "long datagram", from,
                      "B/IP: datagram of %zd octets from %s dropped: longer than a B/IP message", n,
                      VmdBipAddressText(from).c_str());
        continue;
      }
      out.clear();
      // The broadcasts heard apart are the router's.
      const size_t at = i - kFirstSocket < s->bip.fds.size() ? i - kFirstSocket : 0;
      VmdBipHandle(s, at, from, {buf, size_t(n)}, &out);
      for (VmdBipDatagram& d : out) {
        if (d.delay_ms <= 0) {
          SendNow(s, d);
        } else if (pending.size() < kPendingMax) {
          Pending w{VmdClock::now() + std::chrono::milliseconds(d.delay_ms), std::move(d)};
          auto at = std::upper_bound(pending.begin(), pending.end(), w.due,
                                     [](auto due, const Pending& q) { return due < q.due; });
          pending.insert(at, std::move(w));
        } else {
          VmdLogLimited(&s->log, "answers waiting", d.to,
                        "B/IP: %zu answers wait already: one more to %s dropped", pending.size(),
                        VmdBipAddressText(d.to).c_str());
        }
      }
    }
    auto now = VmdClock::now();
    while (!pending.empty() && pending.front().due <= now) {
      SendNow(s, pending.front().datagram);
      pending.erase(pending.begin());
    }
  }
}

// Makes `wait` the Result its peer waits for: a peer sent the table again
// waits for one, the last send's. The wait it replaces.
std::optional<VmdBipBdtSent> AwaitBdtResult(VmdBipPortState* port, const VmdBipBdtSent& wait)
    PLAT_REQUIRES(!g_plat_leaf) {
  PlatMutexGuard lock(port->mu);
  std::vector<VmdBipBdtSent>& waiting = port->bdt_sent;
  auto it = std::find_if(waiting.begin(), waiting.end(),
                         [&](const VmdBipBdtSent& b) { return b.to == wait.to; });
  if (it != waiting.end()) return std::exchange(*it, wait);
  waiting.push_back(wait);
  return std::nullopt;
}

// Takes back the wait of a send that failed, `before` in its place, unless
// the peer waits for another send's Result by now, or had it already.
void TakeBackBdtWait(VmdBipPortState* port, const VmdBipBdtSent& wait,
                     const std::optional<VmdBipBdtSent>& before) PLAT_REQUIRES(!g_plat_leaf) {
  PlatMutexGuard lock(port->mu);
  std::vector<VmdBipBdtSent>& waiting = port->bdt_sent;
  auto it = std::find(waiting.begin(), waiting.end(), wait);
  if (it == waiting.end()) return;
  if (before)
    *it = *before;
  else
    waiting.erase(it);
}

}  // namespace

bool VmdBipOpen(VmdServer* s, std::string* error) {
  const VmdConfig& c = s->config;
  VmdBipAddress bound{};
  int fd = Bind(c.bip_host, c.bip_port, {}, &bound, error);
  if (fd < 0) return false;
  s->bip.fds.push_back(fd);
  s->bip.endpoints.push_back({nullptr, bound});
  for (const VmdDevice& d : c.site.devices) {
    if (d.address.net_present) continue;
    fd = Bind(c.bip_host, 0, {}, &bound, error);
    if (fd < 0) return false;
    s->bip.fds.push_back(fd);
    s->bip.endpoints.push_back({&d, bound});
  }
  s->bip.broadcast = c.bip_broadcast;
  if (s->bip.broadcast == VmdBipAddress{})
    s->bip.broadcast = VmdBipAddressOf(INADDR_BROADCAST, VmdBipPort(s));
  if (VmdBipUdpPort(s->bip.broadcast) == 0) {
    *error = "bad B/IP broadcast address " + VmdBipAddressText(s->bip.broadcast) + ": UDP port 0";
    return false;
  }
  if (!PlatPipe(s->bip.wake, O_CLOEXEC | O_NONBLOCK)) {
    *error = VmdErrno("pipe");
    return false;
  }
  // Watched before they are read: no change falls between. What the port
  // hears and where it broadcasts are chosen from them, once: from no
  // list but a whole one.
  s->bip.watch_fd = VmdInterfaceWatchOpen();
  std::vector<VmdInterface> interfaces;
  std::string why;
  if (!ReadHostAddresses(s, &interfaces, &why)) {
    *error = "B/IP port: cannot read the host's addresses: " + why;
    return false;
  }
  VmdLog(s, "B/IP port at %s, broadcasts to %s",
         VmdBipAddressText(s->bip.endpoints[0].address).c_str(),
         VmdBipAddressText(s->bip.broadcast).c_str());
  OpenBroadcastSocket(s, interfaces);
  HearBroadcasts(s, interfaces);
  Publish(s, std::move(interfaces), true);
  for (size_t i = 1; i < s->bip.endpoints.size(); ++i)
    VmdLog(s, "B/IP device %u at %s", s->bip.endpoints[i].device->instance,
           VmdBipAddressText(s->bip.endpoints[i].address).c_str());
  s->bip.thread = std::thread(Loop, s);
  return true;
}

void VmdBipClose(VmdServer* s) {
  if (s->bip.thread.joinable()) {
    s->bip.stop = true;
    Wake(&s->bip);
    s->bip.thread.join();
  }
  {
    // The link's clients are going too: what still waits is not confirmed.
    PlatMutexGuard lock(s->bip.mu);
    s->bip.relayed.clear();
  }
  for (int fd : s->bip.fds)
    close(fd);
  s->bip.fds.clear();
  s->bip.endpoints.clear();
  TellAddressChanges(s, true);
  for (int* fd :
       {&s->bip.hear_fds[0], &s->bip.hear_fds[1], &s->bip.broadcast_fd, &s->bip.watch_fd}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  VmdLogLimitedFlush(&s->log, true);
  for (int& fd : s->bip.wake) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

std::shared_ptr<const std::vector<VmdInterface>> VmdBipInterfaces(VmdBipPortState* port) {
  {
    PlatMutexGuard lock(port->mu);
    if (port->interfaces) return port->interfaces;
  }
  // Before the port opens, or after it closed: a host of no interfaces.
  static const auto none = std::make_shared<const std::vector<VmdInterface>>();
  return none;
}

bool VmdBipOwn(VmdBipPortState* port, const VmdBipAddress& source) {
  return VmdBipIsOwn(port->endpoints, *VmdBipInterfaces(port), source);
}

const char* VmdBipNoStation(VmdBipPortState* port, const VmdBipAddress& address) {
  return VmdBipNoStation(*VmdBipInterfaces(port), address);
}

uint16_t VmdBipPort(const VmdServer* s) {
  return s->bip.endpoints.empty() ? 0 : VmdBipUdpPort(s->bip.endpoints[0].address);
}

uint16_t VmdBipDevicePort(const VmdServer* s, uint32_t instance) {
  for (const VmdBipEndpoint& e : s->bip.endpoints)
    if (e.device && e.device->instance == instance) return VmdBipUdpPort(e.address);
  return 0;
}

bool VmdBipRelay(VmdConn* c, const VmdConfirmed& rq, int ack_delay_ms) {
  VmdServer* s = c->server;
  const LinkAddress& to = rq.params.remote;
  if (s->bip.fds.empty() || to.net_present || to.mac_len != kVmdBipAddressSize) return false;
  for (const VmdDevice& d : s->config.site.devices)
    if (VmdSameAddress(d.address, to)) return false;
  VmdBipRelayed r{c->id, rq, {}, {}, {}};
  r.request.request = {};
  std::copy_n(to.mac, kVmdBipAddressSize, r.to.octets);
  // The port's own sockets are no station: the request would come back in.
  if (VmdBipOwn(&s->bip, r.to)) return false;
  const auto now = VmdClock::now();
  r.deadline = now + std::chrono::milliseconds(s->config.site.apdu_timeout_ms);
  r.not_before = now + std::chrono::milliseconds(std::max(0, ack_delay_ms));
  // The largest APDU the client takes, by its code; the port takes no
  // segments.
  uint8_t code = 0;
  for (uint32_t limit : {128u, 206u, 480u, 1024u, 1476u})
    if (rq.params.max_apdu >= limit) ++code;
  VmdAwaitConfirmation(c, rq.index, rq.identifier);
  uint8_t invoke = 0;
  bool full = false;
  {
    PlatMutexGuard lock(s->bip.mu);
    full = s->bip.relayed.size() >= 256;
    if (!full) {
      while (s->bip.relayed.count(s->bip.next_invoke))
        ++s->bip.next_invoke;
      invoke = s->bip.next_invoke++;
      s->bip.relayed.emplace(invoke, r);
    }
  }
  if (full) {
    // Every invoke id is taken: the request times out at once.
    VmdLog(s, "connection %u: 256 requests wait at the B/IP port: time-out", c->id);
    VmdBipConfirm(s, r, IPC_OUTCOME_NO_ANSWER, {});
    return true;
  }
  std::vector<uint8_t> npdu = {
      0x01, uint8_t(0x04 | (rq.params.priority & 3)), 0x00, code, invoke, rq.params.service};
  npdu.insert(npdu.end(), rq.request.begin(), rq.request.end());
  SendNow(s, {0, r.to, VmdBipMessage(0x0A, npdu), 0});
  VmdLog(s, "connection %u: request (%u,%u) sent to B/IP %s with invoke id %u", c->id, rq.index,
         rq.identifier, VmdBipAddressText(r.to).c_str(), invoke);
  Wake(&s->bip);
  return true;
}

void VmdBipConfirm(VmdServer* s, const VmdBipRelayed& r, uint16_t outcome,
                   std::span<const uint8_t> data) {
  std::shared_ptr<VmdConn> c = VmdFindConn(&s->links, r.conn);
  if (!c || !VmdTakeAwaited(c.get(), r.request.index, r.request.identifier)) return;
  VmdQueue(c.get(), VmdConfirmationOut(r.request, outcome, data), MsUntil(r.not_before), false);
}

size_t VmdBipSendBdt(VmdServer* s, std::span<const VmdBipAddress> to,
                     std::span<const VmdBdtEntry> bdt, std::string* error) {
  if (s->bip.fds.empty()) {
    *error = "no B/IP port";
    return 0;
  }
  std::vector<uint8_t> body;
  for (const VmdBdtEntry& e : bdt)
    body.insert(body.end(), e.octets, e.octets + sizeof e.octets);
  const std::vector<uint8_t> message = VmdBipMessage(kVmdBvlcWriteBdtFunction, body);
  size_t sent = 0;
  for (const VmdBipAddress& a : to) {
    // Waited for before it goes: a peer on the link answers before the
    // send returns.
    const VmdBipBdtSent wait{
        a, bdt.size(), VmdClock::now() + std::chrono::milliseconds(s->config.site.apdu_timeout_ms)};
    const std::optional<VmdBipBdtSent> before = AwaitBdtResult(&s->bip, wait);
    if (SendNow(s, {0, a, message, 0})) {
      ++sent;
      continue;
    }
    if (error->empty()) *error = VmdErrno("send to " + VmdBipAddressText(a));
    TakeBackBdtWait(&s->bip, wait, before);
  }
  Wake(&s->bip);
  return sent;
}

void VmdBipUnconfirmed(VmdServer* s, const IpcTxnParams& p, std::span<const uint8_t> request) {
  if (s->bip.fds.empty()) return;
  const LinkAddress& to = p.remote;
  const uint8_t priority = p.priority & 3;
  std::vector<uint8_t> npdu = {0x01, priority};
  VmdBipAddress dest = s->bip.broadcast;
  bool broadcast = true;
  if (to.net_present && to.net == 0xFFFF) {
    npdu = {0x01, uint8_t(0x20 | priority), 0xFF, 0xFF, 0x00, 0xFF};
  } else if (to.net_present || (to.mac_len != 0 && to.mac_len != kVmdBipAddressSize)) {
    return;  // a network the site has, or no B/IP station
  } else if (to.mac_len == kVmdBipAddressSize) {
    for (const VmdDevice& d : s->config.site.devices)
      if (VmdSameAddress(d.address, to)) return;
    std::copy_n(to.mac, kVmdBipAddressSize, dest.octets);
    if (VmdBipOwn(&s->bip, dest)) return;
    broadcast = ReachesBroadcast(s, dest);
  }
  npdu.push_back(0x10);
  npdu.push_back(p.service);
  npdu.insert(npdu.end(), request.begin(), request.end());
  SendNow(s, {0, dest, VmdBipMessage(broadcast ? 0x0B : 0x0A, npdu), 0}, broadcast);
}
