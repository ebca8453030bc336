#include "daemon/vmd_interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <cerrno>

namespace {

uint32_t HostOrder(const sockaddr* a) {
  return ntohl(reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr);
}

}  // namespace

bool VmdReadInterfaces(std::vector<VmdInterface>* out) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  out->clear();
  for (ifaddrs* i = list; i; i = i->ifa_next)
    if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET && i->ifa_netmask)
      out->push_back({HostOrder(i->ifa_addr), HostOrder(i->ifa_netmask)});
  freeifaddrs(list);
  return true;
}

std::string VmdInterfacesText(std::span<const VmdInterface> interfaces) {
  std::string text;
  for (const VmdInterface& i : interfaces) {
    in_addr a{htonl(i.address)};
    char t[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &a, t, sizeof t);
    text += (text.empty() ? "" : ", ") + std::string(t) + "/" +
            std::to_string(std::popcount(i.netmask));
  }
  return text;
}

int VmdInterfaceWatchOpen() {
  int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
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
