#include "daemon/vmd_interfaces.h"

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "runtime/platform/plat_fd.h"

namespace {

// A dump cut by a change is read again, a few times at most: the change
// is news at the watch as well, so the addresses are read once more then.
constexpr int kDumpAttempts = 4;
// Larger than any message of a dump (the kernel fills pages of 4 to 32 KiB).
constexpr size_t kDumpBuffer = 32768;

// The address of one RTM_NEWADDR message, `message` whole (its header
// too), if it is an IPv4 one. IFA_LOCAL is the interface's own address;
// IFA_ADDRESS is the same, or the peer's on a point-to-point link, where
// IFA_LOCAL is always given.
bool TakeAddress(std::span<const char> message, VmdInterface* out) {
  const size_t head = NLMSG_HDRLEN;
  ifaddrmsg m{};
  if (message.size() < head + sizeof m) return false;
  memcpy(&m, message.data() + head, sizeof m);
  if (m.ifa_family != AF_INET || m.ifa_prefixlen > 32) return false;
  bool local = false, address = false;
  *out = {};
  for (size_t at = head + NLMSG_ALIGN(sizeof m); at + sizeof(rtattr) <= message.size();) {
    rtattr a{};
    memcpy(&a, message.data() + at, sizeof a);
    if (a.rta_len < sizeof a || at + a.rta_len > message.size()) break;
    uint32_t v = 0;
    if (a.rta_len == RTA_LENGTH(sizeof v)) {
      memcpy(&v, message.data() + at + RTA_LENGTH(0), sizeof v);
      v = ntohl(v);
      if (a.rta_type == IFA_LOCAL) {
        out->address = v;
        local = true;
      } else if (a.rta_type == IFA_ADDRESS && !local) {
        out->address = v;
        address = true;
      } else if (a.rta_type == IFA_BROADCAST) {
        out->broadcast = v;
      }
    }
    at += RTA_ALIGN(a.rta_len);
  }
  out->netmask = m.ifa_prefixlen == 0 ? 0 : ~uint32_t(0) << (32 - m.ifa_prefixlen);
  // The mask's is a broadcast whether set or not (on a subnet with a
  // station part), and an address set as its own broadcast stays the
  // host's own address.
  const uint32_t station = ~out->netmask;
  if (out->broadcast == out->address || (station > 1 && out->broadcast == (out->address | station)))
    out->broadcast = 0;
  return local || address;
}

// How a dump ended.
enum class Dumped {
  Whole,
  Cut,  // by a change (NLM_F_DUMP_INTR): what it holds may be neither list
  Failed,
};

// One dump of the IPv4 addresses into `out`; `why` one that failed.
Dumped Dump(int fd, uint32_t seq, std::vector<VmdInterface>* out, std::string* why) {
  struct {
    nlmsghdr h;
    ifaddrmsg m;
  } rq{};
  rq.h.nlmsg_len = sizeof rq;
  rq.h.nlmsg_type = RTM_GETADDR;
  rq.h.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  rq.h.nlmsg_seq = seq;
  rq.m.ifa_family = AF_INET;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  auto failed = [&](const std::string& what) {
    *why = "netlink: " + what;
    return Dumped::Failed;
  };
  if (sendto(fd, &rq, sizeof rq, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0)
    return failed(strerror(errno));
  out->clear();
  bool cut = false;
  std::vector<char> buf(kDumpBuffer);
  for (;;) {
    iovec v{buf.data(), buf.size()};
    msghdr msg{};
    msg.msg_iov = &v;
    msg.msg_iovlen = 1;
    const ssize_t n = recvmsg(fd, &msg, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed(strerror(errno));
    if (n == 0 || (msg.msg_flags & MSG_TRUNC)) return failed("an answer cut short");
    for (size_t at = 0; at + sizeof(nlmsghdr) <= size_t(n);) {
      nlmsghdr h{};
      memcpy(&h, buf.data() + at, sizeof h);
      if (h.nlmsg_len < sizeof h || at + h.nlmsg_len > size_t(n))
        return failed("an answer cut short");
      const std::span<const char> message(buf.data() + at, h.nlmsg_len);
      at += NLMSG_ALIGN(h.nlmsg_len);
      if (h.nlmsg_seq != seq) continue;
      if (h.nlmsg_flags & NLM_F_DUMP_INTR) cut = true;
      if (h.nlmsg_type == NLMSG_DONE) return cut ? Dumped::Cut : Dumped::Whole;
      if (h.nlmsg_type == NLMSG_ERROR) {
        nlmsgerr e{};
        if (message.size() >= NLMSG_HDRLEN + sizeof e)
          memcpy(&e, message.data() + NLMSG_HDRLEN, sizeof e);
        return failed(e.error < 0 ? strerror(-e.error) : "an error");
      }
      VmdInterface i;
      if (h.nlmsg_type == RTM_NEWADDR && TakeAddress(message, &i)) out->push_back(i);
    }
  }
}

std::string Text(const VmdInterface& i) {
  std::string t = VmdDottedText(i.address) + "/" + std::to_string(std::popcount(i.netmask));
  if (i.broadcast != 0) t += " broadcast " + VmdDottedText(i.broadcast);
  return t;
}

std::vector<VmdInterface> Sorted(std::span<const VmdInterface> interfaces) {
  std::vector<VmdInterface> v(interfaces.begin(), interfaces.end());
  std::sort(v.begin(), v.end());
  return v;
}

// What is in `a` and not in `b`, both sorted.
std::vector<VmdInterface> Without(const std::vector<VmdInterface>& a,
                                  const std::vector<VmdInterface>& b) {
  std::vector<VmdInterface> d;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(d));
  return d;
}

}  // namespace

std::string VmdDottedText(uint32_t address) {
  in_addr n{htonl(address)};
  char t[INET_ADDRSTRLEN];
  inet_ntop(AF_INET, &n, t, sizeof t);
  return t;
}

std::array<uint32_t, 2> VmdInterfaceBroadcasts(const VmdInterface& i) {
  const uint32_t mask = ~i.netmask > 1 ? i.address | ~i.netmask : 0;
  if (i.broadcast != 0 && i.broadcast != mask) return {i.broadcast, mask};
  return {mask, 0};
}

bool VmdReadInterfaces(std::vector<VmdInterface>* out, std::string* why) {
  std::string reason;
  Dumped dumped = Dumped::Failed;
  const int fd = PlatFdAboveStandard(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
  if (fd < 0) {
    reason = std::string("no netlink socket: ") + strerror(errno);
  } else {
    for (uint32_t seq = 1; seq <= kDumpAttempts; ++seq) {
      dumped = Dump(fd, seq, out, &reason);
      if (dumped != Dumped::Cut) break;
    }
    close(fd);
  }
  if (dumped == Dumped::Cut)
    reason = "they changed during each of " + std::to_string(kDumpAttempts) + " reads";
  if (why && dumped != Dumped::Whole) *why = reason;
  return dumped == Dumped::Whole;
}

bool VmdSameInterfaces(std::span<const VmdInterface> a, std::span<const VmdInterface> b) {
  return a.size() == b.size() && Sorted(a) == Sorted(b);
}

std::string VmdInterfacesText(std::span<const VmdInterface> interfaces, size_t room) {
  std::string text;
  for (size_t i = 0; i < interfaces.size(); ++i) {
    const std::string t = Text(interfaces[i]);
    if (i > 0 && text.size() + 2 + t.size() > room)
      return text + ", and " + std::to_string(interfaces.size() - i) + " more";
    text += (i > 0 ? ", " : "") + t;
  }
  return text;
}

std::string VmdInterfacesChangeText(std::span<const VmdInterface> before,
                                    std::span<const VmdInterface> after) {
  const std::vector<VmdInterface> b = Sorted(before), a = Sorted(after);
  const std::vector<VmdInterface> added = Without(a, b), removed = Without(b, a);
  std::string text;
  if (!added.empty()) text = "added " + VmdInterfacesText(added, kVmdInterfacesChangeRoom);
  if (!removed.empty())
    text += (text.empty() ? "removed " : "; removed ") +
            VmdInterfacesText(removed, kVmdInterfacesChangeRoom);
  return text;
}

int VmdInterfaceWatchOpen() {
  int fd = PlatFdAboveStandard(
      socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE));
  if (fd < 0) return -1;
  sockaddr_nl sa{};
  sa.nl_family = AF_NETLINK;
  sa.nl_groups = RTMGRP_IPV4_IFADDR;
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool VmdInterfaceWatchDrain(int fd) {
  // Whatever the messages say, the list is read again whole: they are
  // only the news that it changed.
  bool news = false;
  char buf[8192];
  for (;;) {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n > 0) {
      news = true;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // ENOBUFS: the kernel dropped news it could not queue.
      return news || (n < 0 && errno == ENOBUFS);
    }
  }
}
