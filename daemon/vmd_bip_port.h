// The daemon's B/IP port: its sockets, the thread that reads them
// (vmd_bip_port.cpp) and the requests it relays for clients.
//
// Lock order: `VmdBipPortState::mu` is taken last and alone.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "daemon/vmd_bip.h"
#include "daemon/vmd_core.h"
#include "daemon/vmd_log.h"
#include "runtime/platform/plat_mutex.h"

struct VmdConn;

// A request the port relays for a client, by the port's invoke id.
struct VmdBipRelayed {
  uint32_t conn;
  VmdConfirmed request;  // its span not kept
  VmdBipAddress to;
  VmdClock::time_point deadline;
  VmdClock::time_point not_before;  // its acknowledgement's time
};

// A BDT the port sent a peer, waiting for the peer's Result.
struct VmdBipBdtSent {
  VmdBipAddress to;
  size_t entries;
  VmdClock::time_point deadline;
  bool operator==(const VmdBipBdtSent&) const = default;
};

struct VmdBipPortState {
  // Its endpoints (the router's first, then each local device's), fixed
  // once it is open, their sockets, and its thread. None of them may
  // broadcast (SO_BROADCAST): the system refuses (EACCES) whatever the
  // port's check of an address misses.
  std::vector<VmdBipEndpoint> endpoints;
  std::vector<int> fds;
  // Bound to one address, the router also hears its subnet's broadcasts on
  // sockets of their own, one for each address the system delivers them to
  // (VmdInterfaceBroadcasts; -1: none).
  int hear_fds[2] = {-1, -1};
  // The router's own broadcasts (a client's Who-Is to `broadcast`) go out
  // of a socket of their own, which may broadcast and hears nothing (-1:
  // `broadcast` is no broadcast address of the host when the port opens).
  int broadcast_fd = -1;
  // The host's addresses change while the port runs: its thread reads them
  // again when the watch (-1: none) says they changed, or without a watch
  // once they are kVmdInterfacesMaxAge old, and publishes each list whole.
  int watch_fd = -1;
  int wake[2] = {-1, -1};
  std::thread thread;
  std::atomic<uint64_t> dropped{0};  // malformed datagrams
  std::atomic<uint64_t> refused{0};  // sends the system took for broadcasts
  std::atomic<bool> stop{false};
  VmdBipAddress broadcast{};  // where a client's Who-Is goes
  PlatLeafMutex mu;
  std::map<uint8_t, VmdBipRelayed> relayed PLAT_GUARDED_BY(mu);
  uint8_t next_invoke PLAT_GUARDED_BY(mu) = 0;
  std::vector<VmdBipBdtSent> bdt_sent PLAT_GUARDED_BY(mu);  // one for each peer at most
  std::shared_ptr<const std::vector<VmdInterface>> interfaces PLAT_GUARDED_BY(mu);
  // How they changed, as the log tells it: the port's thread's own once it
  // runs.
  VmdAddressLog address_log;
};

// Without a watch of the host's addresses, how old the port's list may be
// when a datagram comes.
inline constexpr std::chrono::seconds kVmdInterfacesMaxAge{1};

// The host's interface addresses as the port last read them; never null.
std::shared_ptr<const std::vector<VmdInterface>> VmdBipInterfaces(VmdBipPortState* port)
    PLAT_REQUIRES(!g_plat_leaf);
// VmdBipIsOwn and VmdBipNoStation for the server's B/IP port as it is open,
// on the host as the port last read it.
bool VmdBipOwn(VmdBipPortState* port, const VmdBipAddress& source) PLAT_REQUIRES(!g_plat_leaf);
const char* VmdBipNoStation(VmdBipPortState* port, const VmdBipAddress& address)
    PLAT_REQUIRES(!g_plat_leaf);

// The B/IP port (vmd_bip_port.cpp): opened at start when the configuration
// asks for it, closed at the stop.
bool VmdBipOpen(VmdServer* server, std::string* error) PLAT_REQUIRES(!g_plat_leaf);
void VmdBipClose(VmdServer* server) PLAT_REQUIRES(!g_plat_leaf);
// Sends a client's confirmed request to a B/IP station of the local
// network that the site does not simulate, with an invoke id of the port's
// own; the station's answer, or a time-out after the site's apdu_timeout,
// confirms it. False when the request is not one for the port.
bool VmdBipRelay(VmdConn* conn, const VmdConfirmed& request, int ack_delay_ms)
    PLAT_REQUIRES(!g_plat_leaf);
// Sends `bdt` out of the port in a Write-Broadcast-Distribution-Table to
// each of `to`; each peer's Result is logged when it comes, or its absence
// after the site's apdu_timeout. The number sent; `error` says why the
// others were not.
size_t VmdBipSendBdt(VmdServer* server, std::span<const VmdBipAddress> to,
                     std::span<const VmdBdtEntry> bdt, std::string* error)
    PLAT_REQUIRES(!g_plat_leaf);
// Sends a client's unconfirmed request out of the port: a broadcast to the
// port's broadcast address (with DNET 65535 for the global one), or to the
// one station its MAC names; a MAC that is a broadcast address of the
// port's own link is broadcast to, as a station's request to it is.
void VmdBipUnconfirmed(VmdServer* server, const IpcTxnParams& params,
                       std::span<const uint8_t> request) PLAT_REQUIRES(!g_plat_leaf);
