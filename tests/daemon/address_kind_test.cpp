// What an IPv4 address is to a host, by the address-space rules (RFC 1122,
// RFC 5771, RFC 1112's class E) and by the subnets of the host's
// interfaces, and the broadcasts set on them, as the host has them at the
// time; and where the system delivers each subnet's broadcasts.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "daemon/vmd_address_kind.h"

namespace {

uint32_t Ip(const char* dotted) {
  in_addr a{};
  EXPECT_EQ(inet_pton(AF_INET, dotted, &a), 1) << dotted;
  return ntohl(a.s_addr);
}

TEST(AddressKind, ByTheAddressAndTheHostsSubnets) {
  using K = VmdAddressKind;
  const VmdInterface host[] = {
      {Ip("127.0.0.1"), Ip("255.0.0.0")},
      {Ip("10.77.1.1"), Ip("255.255.255.0")},
      {Ip("10.77.2.1"), Ip("255.255.255.0")},
      {Ip("172.16.0.1"), Ip("255.240.0.0")},
      {Ip("192.0.2.6"), Ip("255.255.255.254")},
      {Ip("198.51.100.9"), Ip("255.255.255.255")},
      // Broadcasts set apart from the mask's: another station part, the
      // all-zeros form, one on a subnet of one address.
      {Ip("10.77.9.1"), Ip("255.255.255.0"), Ip("10.77.9.77")},
      {Ip("10.77.10.1"), Ip("255.255.255.0"), Ip("10.77.10.0")},
      {Ip("203.0.113.5"), Ip("255.255.255.255"), Ip("203.0.113.255")},
  };
  const struct {
    const char* address;
    K kind;      // on the host
    K isolated;  // on a host without interfaces
  } cases[] = {
      {"255.255.255.255", K::Broadcast, K::Broadcast},
      {"127.255.255.255", K::Broadcast, K::Broadcast},
      {"127.0.0.0", K::Network, K::Network},
      {"127.0.0.1", K::Station, K::Station},
      {"127.1.2.3", K::Station, K::Station},
      {"10.77.1.255", K::Broadcast, K::Station},
      {"10.77.2.255", K::Broadcast, K::Station},
      {"10.77.2.0", K::Network, K::Station},
      {"10.77.2.9", K::Station, K::Station},
      // A subnet the host is not on: a station's, as far as it can tell.
      {"10.77.3.255", K::Station, K::Station},
      {"172.31.255.255", K::Broadcast, K::Station},
      {"172.16.0.0", K::Network, K::Station},
      {"172.16.0.255", K::Station, K::Station},
      // Subnets of one and two addresses have stations alone.
      {"192.0.2.6", K::Station, K::Station},
      {"192.0.2.7", K::Station, K::Station},
      {"198.51.100.9", K::Station, K::Station},
      {"224.0.0.1", K::Multicast, K::Multicast},
      {"239.255.255.250", K::Multicast, K::Multicast},
      {"223.255.255.254", K::Station, K::Station},
      {"240.0.0.1", K::Reserved, K::Reserved},
      {"255.255.255.254", K::Reserved, K::Reserved},
      {"0.0.0.0", K::Unspecified, K::Unspecified},
      {"0.1.2.3", K::NetworkZero, K::NetworkZero},
      {"0.255.255.255", K::NetworkZero, K::NetworkZero},
      {"1.0.0.0", K::Station, K::Station},
      {"10.77.9.77", K::Broadcast, K::Station},
      {"10.77.9.255", K::Broadcast, K::Station},
      {"10.77.9.0", K::Network, K::Station},
      {"10.77.9.76", K::Station, K::Station},
      {"10.77.10.0", K::Broadcast, K::Station},
      {"10.77.10.255", K::Broadcast, K::Station},
      {"203.0.113.255", K::Broadcast, K::Station},
      {"203.0.113.5", K::Station, K::Station},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.address);
    EXPECT_EQ(VmdAddressKindOf(host, Ip(k.address)), k.kind);
    EXPECT_EQ(VmdAddressKindOf({}, Ip(k.address)), k.isolated);
  }
}

// The system delivers a subnet's broadcasts at the broadcast set on its
// interface and at its mask's, whatever the mask; without one set, a
// subnet of one or two addresses has none.
TEST(AddressKind, WhereASubnetBroadcasts) {
  const struct {
    VmdInterface subnet;
    const char* broadcasts[2];
  } cases[] = {
      {{Ip("10.77.1.1"), Ip("255.255.255.0")}, {"10.77.1.255", "0.0.0.0"}},
      {{Ip("172.16.0.1"), Ip("255.240.0.0")}, {"172.31.255.255", "0.0.0.0"}},
      {{Ip("127.0.0.1"), Ip("255.0.0.0")}, {"127.255.255.255", "0.0.0.0"}},
      {{Ip("10.77.9.1"), Ip("255.255.255.0"), Ip("10.77.9.77")}, {"10.77.9.77", "10.77.9.255"}},
      {{Ip("10.77.10.1"), Ip("255.255.255.0"), Ip("10.77.10.0")}, {"10.77.10.0", "10.77.10.255"}},
      {{Ip("10.77.11.1"), Ip("255.255.255.0"), Ip("10.77.11.255")}, {"10.77.11.255", "0.0.0.0"}},
      {{Ip("203.0.113.5"), Ip("255.255.255.255"), Ip("203.0.113.255")},
       {"203.0.113.255", "0.0.0.0"}},
      {{Ip("192.0.2.8"), Ip("255.255.255.254"), Ip("192.0.2.77")}, {"192.0.2.77", "0.0.0.0"}},
      {{Ip("192.0.2.6"), Ip("255.255.255.254")}, {"0.0.0.0", "0.0.0.0"}},
      {{Ip("198.51.100.9"), Ip("255.255.255.255")}, {"0.0.0.0", "0.0.0.0"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &k - cases);
    const std::array<uint32_t, 2> want = {Ip(k.broadcasts[0]), Ip(k.broadcasts[1])};
    EXPECT_EQ(VmdInterfaceBroadcasts(k.subnet), want);
  }
}

}  // namespace
