// The daemon's BACnet/IP port: the UDP socket of the site's first port, a
// router to the networks the site reaches behind it, and one UDP socket per
// simulated device of the local network, at which that device answers. A
// datagram is handled whole, with no socket in sight, so that tests and the
// fuzz target can feed any octets to it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "daemon/vmd_bip_address.h"
#include "daemon/vmd_device.h"
#include "daemon/vmd_interfaces.h"
#include "runtime/platform/plat_mutex.h"

struct VmdServer;

// A whole BVLL message of `function` around `body`.
std::vector<uint8_t> VmdBipMessage(uint8_t function, std::span<const uint8_t> body);

// A socket of the port: the router's own (no device), or a local device's.
struct VmdBipEndpoint {
  const VmdDevice* device;
  VmdBipAddress address;
};

// Whether `source` is one of the port's own sockets, `endpoints`: the
// address one is bound to, or the UDP port of one bound to every interface
// (0.0.0.0) at an address of this host, one of `interfaces` or of the
// loopback network; never 0.0.0.0, which the port sends from at no time.
// What the port sends itself (a broadcast that comes back, its devices'
// answers) is not news to it.
bool VmdBipIsOwn(std::span<const VmdBipEndpoint> endpoints,
                 std::span<const VmdInterface> interfaces, const VmdBipAddress& source);

// What `address` is when it can be no station's, so that an answer to it
// would reach every station or none: its IPv4 address's kind on a host with
// `interfaces` (VmdAddressKindText: "a broadcast address", "a multicast
// address", ...) or "UDP port 0"; null for a station's.
const char* VmdBipNoStation(std::span<const VmdInterface> interfaces, const VmdBipAddress& address);

// What the address that a datagram is answered at is to the port.
enum class VmdBipOriginKind : uint8_t {
  Station,
  Own,
  NoStation
};
struct VmdBipOrigin {
  VmdBipOriginKind kind;
  const char* what;  // what a NoStation one is; null otherwise
};
// `origin`, where a datagram from `from` is answered (its source, or a
// Forwarded-NPDU's original source), to a port of `endpoints` on a host
// with `interfaces`, in this order:
// - a loopback address (127.0.0.0/8) in a datagram that did not come over
//   loopback (from a loopback address or one of the host's) is none: a
//   station elsewhere would have the answers sent into this host, to any
//   UDP port it names;
// - none when VmdBipNoStation says so (whatever the port is bound to: the
//   port sends from none of these);
// - one of the port's own sockets (VmdBipIsOwn): a BBMD passes the port's
//   own broadcasts back to it;
// - another address of this host (one of `interfaces`) in a datagram that
//   did not come from the host is none, as a loopback address is;
// - else a station's.
VmdBipOrigin VmdBipJudgeOrigin(std::span<const VmdBipEndpoint> endpoints,
                               std::span<const VmdInterface> interfaces,
                               const VmdBipAddress& origin, const VmdBipAddress& from);

// A datagram to send from endpoint `from` (an index into the endpoints).
struct VmdBipDatagram {
  size_t from;
  VmdBipAddress to;
  std::vector<uint8_t> octets;
  int delay_ms;
};

// The BVLC function by which a BDT is sent to a BBMD.
inline constexpr uint8_t kVmdBvlcWriteBdtFunction = 0x01;

// The BVLC result codes.
inline constexpr uint16_t kVmdBvlcSuccess = 0x0000;
inline constexpr uint16_t kVmdBvlcWriteBdtNak = 0x0010;
inline constexpr uint16_t kVmdBvlcReadBdtNak = 0x0020;
inline constexpr uint16_t kVmdBvlcRegisterNak = 0x0030;
inline constexpr uint16_t kVmdBvlcReadFdtNak = 0x0040;
inline constexpr uint16_t kVmdBvlcDeleteNak = 0x0050;
inline constexpr uint16_t kVmdBvlcDistributeNak = 0x0060;

// Handles one datagram that arrived at endpoint `at` from `source`: what it
// asks for is appended to `out`. Malformed datagrams, and those to be
// answered at an address that is no station's (VmdBipJudgeOrigin, with the
// host's addresses as the port last read them), are dropped with a log
// line, and what the port sent itself without one; the lines a sender can
// repeat at will are rate limited (VmdLogLimited).
void VmdBipHandle(VmdServer* server, size_t at, const VmdBipAddress& source,
                  std::span<const uint8_t> datagram, std::vector<VmdBipDatagram>* out)
    PLAT_REQUIRES(!g_plat_leaf);

struct VmdBipRelayed;
// Confirms a relayed request to its client, unless the client cancelled it.
void VmdBipConfirm(VmdServer* server, const VmdBipRelayed& relayed, uint16_t outcome,
                   std::span<const uint8_t> data);
