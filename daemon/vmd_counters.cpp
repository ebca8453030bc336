// What the daemon counts as it goes, for the ioctls that report it: the
// message buffers of its PDU pool and each application's traffic.
#include <sys/socket.h>

#include <cstdio>
#include <string>

#include "daemon/vmd_internal.h"
#include "runtime/platform/plat_fd.h"

// Counts one allocation and raises in_use. The compare-exchange loop lifts peak to the new count
// unless another thread has already stored a higher one; a failed exchange reloads peak, so the
// loop ends once peak is at least now.
VmdPduHold::VmdPduHold(VmdPduCounts* counts) : counts_(counts) {
  counts->allocated++;
  uint32_t now = ++counts->in_use;
  uint32_t peak = counts->peak.load();
  while (now > peak && !counts->peak.compare_exchange_weak(peak, now)) {
  }
}

// Releases this hold's own count before taking over the other's, and leaves the other empty so
// that only one destructor decrements for it.
VmdPduHold& VmdPduHold::operator=(VmdPduHold&& other) noexcept {
  if (this != &other) {
    if (counts_) counts_->in_use--;
    counts_ = other.counts_;
    other.counts_ = nullptr;
  }
  return *this;
}

// A moved-from hold has no counts and changes nothing.
VmdPduHold::~VmdPduHold() {
  if (counts_) counts_->in_use--;
}

namespace {

// n is cast to 32 bits before it is added to the connection's slot for that stat.
void Add(VmdConn* c, VmdAppStat stat, uint64_t n = 1) { c->app_stats[size_t(stat)] += uint32_t(n); }

}  // namespace

// A client's requests and their outcomes are its client side; the requests
// it receives and its answers to them its server side.
void VmdCountFrame(VmdConn* c, bool inbound, std::span<const uint8_t> m) {
  // A message shorter than four bytes is not counted at all.
  if (m.size() < 4) return;
  const uint16_t kind = IpcGet16(m, IPC_OFF_KIND);
  const bool ok = IpcGet16(m, IPC_OFF_STATUS) == 0;
  const size_t payload = IpcPayload(m).size();
  using S = VmdAppStat;
  // From the client, its requests count on its client side and its answers to indications on its
  // server side. An abort counts as aborted and then, by fallthrough, also as a sent PDU with its
  // payload bytes.
  if (inbound) {
    switch (kind) {
      case IPC_KIND_CONF_REQUEST:
      case IPC_KIND_UNCONF_REQUEST:
        Add(c, S::CliPduTr);
        Add(c, S::CliBytesTr, payload);
        break;
      case IPC_KIND_SERVER_ABORT:
        Add(c, S::SrvAborted);
        [[fallthrough]];
      case IPC_KIND_SERVER_ACK:
      case IPC_KIND_SERVER_ERROR:
      case IPC_KIND_SERVER_REJECT:
        Add(c, S::SrvPduTr);
        Add(c, S::SrvBytesTr, payload);
        break;
      default:
        break;
    }
    return;
  }
  switch (kind) {
    case IPC_KIND_CONF_REQUEST:  // its acknowledgement
      // A client transaction is counted only when the reply's status is 0.
      if (ok) Add(c, S::CliTransactions);
      break;
    case IPC_KIND_CANCEL:
      if (ok) Add(c, S::CliAborted);
      break;
    // Each confirmation is one received PDU; an abort or no-answer outcome also counts it as
    // aborted or as a timeout.
    case IPC_KIND_CONFIRMATION: {
      Add(c, S::CliPduRx);
      Add(c, S::CliBytesRx, payload);
      uint16_t outcome = IpcGet16(m, IPC_OFF_OUTCOME);
      if (outcome == IPC_OUTCOME_ABORT) Add(c, S::CliAborted);
      if (outcome == IPC_OUTCOME_NO_ANSWER) Add(c, S::CliTimeouts);
      break;
    }
    // A confirmed indication opens a server transaction and is then counted as a PDU, just like an
    // unconfirmed one.
    case IPC_KIND_CONF_INDICATION:
      Add(c, S::SrvTransactions);
      [[fallthrough]];
    case IPC_KIND_UNCONF_INDICATION:
      Add(c, S::SrvPduRx);
      Add(c, S::SrvBytesRx, payload);
      break;
    case IPC_KIND_SERVER_ABORTED:
      Add(c, S::SrvAborted);
      break;
    default:
      break;
  }
}

// The peer process's name, found from the SO_PEERCRED pid through /proc/<pid>/comm. It is empty
// for TCP links, when the credentials or the pid are unusable, or when the file cannot be read; at
// most 63 characters are read.
std::string VmdPeerProgram(const VmdConn* c) {
  if (c->tcp) return "";
  ucred peer{};
  socklen_t len = sizeof peer;
  if (getsockopt(c->fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.pid <= 0) return "";
  std::string path = "/proc/" + std::to_string(peer.pid) + "/comm";
  std::string name;
  if (FILE* f = PlatFileOpenRead(path.c_str())) {
    char text[64] = {};
    if (fgets(text, sizeof text, f)) name = text;
    fclose(f);
  }
  // The comm file ends in a newline, which is dropped.
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}
