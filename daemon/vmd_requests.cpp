// Requests the daemon sends to a client (0x0700, 0x0701, 0x0600), the
// answer scripts and handlers, and the per-client state tests read back.
#include <algorithm>

#include "bacnet/bacnet_enums.h"
#include "daemon/vmd_internal.h"

namespace {

// Lays out a message as a header of IPC_PAYLOAD_OFFSET octets followed by the payload, with any
// header field not written here left zero; a 10-octet payload gives a vector of IPC_PAYLOAD_OFFSET
// + 10 octets.
std::vector<uint8_t> Indication(uint16_t kind, const VmdIncoming& rq) {
  std::vector<uint8_t> m(IPC_PAYLOAD_OFFSET + rq.payload.size(), 0);
  IpcPut16(m, IPC_OFF_KIND, kind);
  IpcTxnParamsWrite(m, rq.params);
  IpcPut32(m, IPC_OFF_PAYLOAD_LEN, uint32_t(rq.payload.size()));
  std::copy(rq.payload.begin(), rq.payload.end(), m.begin() + IPC_PAYLOAD_OFFSET);
  return m;
}

}  // namespace

// Returns false when no connection has the id `conn`. Otherwise it fills `out` from a copy of the
// client taken under the connection's lock, so all fields come from one moment.
bool VmdGetClient(VmdServer* s, uint32_t conn, VmdClientInfo* out) {
  std::shared_ptr<VmdConn> c = VmdFindConn(&s->links, conn);
  if (!c) return false;
  PlatMutexGuard lock(c->mu);
  const VmdClient cl = c->client;
  *out = VmdClientInfo{};
  out->registered = cl.registered;
  out->user = cl.user;
  out->port_id = cl.port_id;
  out->cli_pool = cl.cli_pool;
  out->srv_pool = cl.srv_pool;
  out->apdu_timeout = cl.apdu_timeout;
  out->retries = cl.retries;
  out->segmentation = cl.segmentation;
  out->window = cl.window;
  out->max_seg_accepted = cl.max_seg_accepted;
  out->seg_timeout = cl.seg_timeout;
  out->max_process_ids = cl.max_process_ids;
  out->params_mask = cl.params.mask;
  out->param_segmentation = cl.params.segmentation;
  out->param_apdu_length = cl.params.apdu_length;
  out->param_max_segs = cl.params.max_segs;
  out->param_window = cl.params.window;
  out->param_seg_timeout = cl.params.seg_timeout;
  out->param_apdu_timeout = cl.params.apdu_timeout;
  out->param_retries = cl.params.retries;
  out->process_ids = cl.process_ids;
  out->value_all = cl.value_all;
  out->values = cl.values;
  // Counts the server-side transactions that are reserved and not yet released.
  out->open_server_transactions = cl.server_open.size();
  return true;
}

// Rules are appended in the order they are added, and duplicates are kept; VmdScriptClear drops
// all of them.
void VmdScriptAdd(VmdServer* s, const VmdScriptRule& rule) {
  PlatMutexGuard lock(s->links.mu);
  s->links.scripts.push_back(rule);
}

void VmdScriptClear(VmdServer* s) {
  PlatMutexGuard lock(s->links.mu);
  s->links.scripts.clear();
}

// Each setter replaces the handler stored before it, under the links lock.
void VmdSetConfirmedHandler(VmdServer* s, VmdConfirmedHandler handler) {
  PlatMutexGuard lock(s->links.mu);
  s->links.confirmed_handler = std::move(handler);
}

void VmdSetUnconfirmedHandler(VmdServer* s, VmdUnconfirmedHandler handler) {
  PlatMutexGuard lock(s->links.mu);
  s->links.unconfirmed_handler = std::move(handler);
}

void VmdSetIoctlHandler(VmdServer* s, VmdIoctlHandler handler) {
  PlatMutexGuard lock(s->links.mu);
  s->links.ioctl_handler = std::move(handler);
}

// Builds a request template that callers then modify. The local address is the site's own, with
// its network cleared.
VmdIncoming VmdIncomingDefaults(VmdServer* s) {
  VmdIncoming rq{};
  IpcTxnParams& p = rq.params;
  p.priority = 0;
  p.service = BACNET_SERVICE_READ_PROPERTY;
  p.local = s->config.site.local;
  p.local.net_present = 0;
  p.local.net = 0;
  p.remote.kind = 130;
  p.remote.mac_len = 1;
  p.remote.mac[0] = 0x0a;
  p.apdu_timeout = 6000;
  p.retries = 3;
  p.max_apdu = 1476;
  p.seg_accepted = 1;
  p.window = 1;
  p.segmentation = 3;
  p.max_segs = 0xFFFFFFFFu;
  p.seg_timeout = 5000;
  return rq;
}

// The lowest index below srv_pool that has no open transaction is reserved. For example, with
// srv_pool 4 and indexes {0,1,3} open, idx becomes 2. The call fails when the client is
// unregistered or all srv_pool indexes are taken.
bool VmdSendConfirmed(VmdServer* s, uint32_t conn, const VmdIncoming& rq, uint32_t* index,
                      uint32_t* identifier) {
  std::shared_ptr<VmdConn> c = VmdFindConn(&s->links, conn);
  if (!c) return false;
  uint32_t idx = 0, id = 0;
  // Held until return, so a send that reserves an index before another send also queues its
  // message before it.
  PlatMutexGuard order(c->server_index_mu);
  {
    PlatMutexGuard lock(c->mu);
    VmdClient& cl = c->client;
    while (idx < cl.srv_pool && cl.server_open.count(idx))
      ++idx;
    if (!cl.registered || idx >= cl.srv_pool) return false;
    // Skipping 0 means that after 0xFFFFFFFF the next identifier is 1, never 0.
    do {
      id = ++cl.next_server_id;
    } while (id == 0);
    cl.server_open[idx] = id;
  }
  std::vector<uint8_t> m = Indication(IPC_KIND_CONF_INDICATION, rq);
  IpcPut32(m, IPC_OFF_TSM_INDEX, idx);
  IpcPut32(m, IPC_OFF_TSM_ID, id);
  // On a failed queue the reserved index is released so it can be taken again, and `index` and
  // `identifier` are left unwritten.
  if (!VmdQueue(c.get(), VmdFrameOut(m), 0, false)) {
    PlatMutexGuard lock(c->mu);
    c->client.server_open.erase(idx);
    return false;
  }
  if (index) *index = idx;
  if (identifier) *identifier = id;
  return true;
}

std::vector<uint8_t> VmdUnconfirmedMessage(const VmdIncoming& rq) {
  std::vector<uint8_t> m = Indication(IPC_KIND_UNCONF_INDICATION, rq);
  // Clears the header span from IPC_OFF_APDU_TIMEOUT up to IPC_OFF_PAYLOAD_LEN, which Indication
  // filled from the request's parameters.
  IpcZero(m, IPC_OFF_APDU_TIMEOUT, IPC_OFF_PAYLOAD_LEN);
  return m;
}

bool VmdSendUnconfirmed(VmdServer* s, uint32_t conn, const VmdIncoming& rq) {
  std::shared_ptr<VmdConn> c = VmdFindConn(&s->links, conn);
  if (!c) return false;
  return VmdQueue(c.get(), VmdFrameOut(VmdUnconfirmedMessage(rq)), 0, false);
}

// Sends a one-octet zero payload for the given index and identifier. It neither checks nor
// releases the index's entry in server_open.
bool VmdSendAbort(VmdServer* s, uint32_t conn, uint32_t index, uint32_t identifier) {
  std::shared_ptr<VmdConn> c = VmdFindConn(&s->links, conn);
  if (!c) return false;
  std::vector<uint8_t> m(IPC_PAYLOAD_OFFSET + 1, 0);
  IpcPut16(m, IPC_OFF_KIND, IPC_KIND_SERVER_ABORTED);
  IpcPut32(m, IPC_OFF_TSM_INDEX, index);
  IpcPut32(m, IPC_OFF_TSM_ID, identifier);
  IpcPut32(m, IPC_OFF_PAYLOAD_LEN, 1);
  return VmdQueue(c.get(), VmdFrameOut(m), 0, false);
}
