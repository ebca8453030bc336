// What the daemon does with each client message: the registration, an
// acknowledgement of the same kind for everything, confirmations of
// confirmed requests, and the control requests.
#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "daemon/vmd_internal.h"

namespace {

// What one client may make the daemon keep.
constexpr size_t kMaxProcessIds = 65535;
constexpr size_t kMaxAddressValues = 4096;
constexpr size_t kMaxUnanswered = 65536;

// One incoming message, with its connection, its server, its bytes, its kind and a copy of the
// behaviour rule for its kind's slot.
struct Msg {
  VmdConn* c;
  VmdServer* s;
  std::span<const uint8_t> m;
  uint16_t kind;
  VmdKindRule rule;
};

bool Fail(std::string* why, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Formats into 256 bytes (longer text is cut) and stores the result in why; returning false lets
// callers write `return Fail(...)`.
bool Fail(std::string* why, const char* fmt, ...) {
  char text[256];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  *why = text;
  return false;
}

// A rule status of 0 or more replaces the daemon's own status. Handlers change state only when the
// resulting status is OK, so an override to a failure blocks the change.
uint16_t StatusOf(const Msg& x, uint16_t own) {
  return x.rule.status >= 0 ? uint16_t(x.rule.status) : own;
}

// A reply of the message's kind: `len` bytes, the status, and the request's
// words at 4 and 8 where the reply reaches that far.
std::vector<uint8_t> Reply(const Msg& x, uint16_t status, size_t len) {
  std::vector<uint8_t> r(len, 0);
  IpcPut16(r, IPC_OFF_KIND, x.kind);
  IpcPut16(r, IPC_OFF_STATUS, status);
  // The two words at offsets 4 and 8 are four bytes each, so a reply needs 12 bytes to hold them.
  if (len >= 12) {
    IpcPut32(r, IPC_OFF_TSM_INDEX, IpcGet32(x.m, IPC_OFF_TSM_INDEX));
    IpcPut32(r, IPC_OFF_TSM_ID, IpcGet32(x.m, IPC_OFF_TSM_ID));
  }
  return r;
}

void Send(const Msg& x, const std::vector<uint8_t>& reply, VmdWriteBy by = VmdWriteBy::Here) {
  VmdQueue(x.c, VmdFrameOut(reply), x.rule.delay_ms, x.rule.withhold, by);
}

// The plain acknowledgement with the shortest length a reply of the kind has.
void Ack(const Msg& x, uint16_t own) {
  Send(x, Reply(x, StatusOf(x, own), IpcReplyLength(x.kind, 0)));
}

// Registers the connection's client once, then replies with the site's version, APDU size, local
// address and the new user id; behaviour settings can override each of these. The function always
// returns true, even when the registration is refused.
bool Registration(const Msg& x) PLAT_REQUIRES(!g_plat_leaf) {
  VmdConn* c = x.c;
  VmdServer* s = x.s;
  IpcRegisterRequest rq;
  IpcRegisterRequestRead(x.m, &rq);
  VmdBehaviour b;
  {
    // Behaviour is copied once under links.mu, so the whole reply uses one consistent snapshot.
    PlatMutexGuard lock(s->links.mu);
    b = s->links.behaviour;
  }
  uint16_t own = IPC_DAEMON_OK;
  const char* refused = nullptr;
  {
    PlatMutexGuard lock(c->mu);
    if (c->client.registered) {
      own = IPC_DAEMON_EXISTS;
      refused = "already registered";
    }
  }
  // Only the first two version octets must match the library's.
  if (!refused &&
      (rq.version[0] != IPC_LIBRARY_VERSION[0] || rq.version[1] != IPC_LIBRARY_VERSION[1])) {
    own = IPC_DAEMON_OLD_RUNTIME;
    refused = "library version mismatch";
  } else if (!refused && (memcmp(rq.fixed, IPC_REGISTER_FIXED, sizeof rq.fixed) != 0 ||
                          rq.flag39 != IPC_REGISTER_FLAG39)) {
    own = IPC_DAEMON_BAD_PARAMETER;
    refused = "unexpected fixed registration bytes";
  }
  uint16_t status = StatusOf(x, own);
  uint32_t user = 0;
  // Both the daemon's own status and the rule's status must be OK: a rule that forces OK on a bad
  // request sends OK but registers nothing, and a rule that forces a failure stops a good request.
  if (status == IPC_DAEMON_OK && own == IPC_DAEMON_OK) {
    {
      PlatMutexGuard lock(s->links.mu);
      user = s->links.next_user++;
    }
    std::string name = VmdPeerProgram(c);
    PlatMutexGuard lock(c->mu);
    VmdClient& cl = c->client;
    cl.registered = true;
    cl.user = user;
    cl.port_id = rq.port_id;
    cl.cli_pool = rq.cli_pool_size;
    cl.srv_pool = rq.srv_pool_size;
    cl.apdu_timeout = rq.apdu_timeout;
    cl.retries = rq.num_retries;
    cl.segmentation = rq.segmentation;
    cl.window = rq.seg_window_size;
    cl.max_seg_accepted = rq.max_seg_accepted;
    cl.seg_timeout = rq.seg_timeout;
    cl.max_process_ids = rq.max_process_ids;
    std::copy(rq.version, rq.version + sizeof cl.version, cl.version);
    std::copy(rq.fixed, rq.fixed + sizeof cl.services, cl.services);
    cl.name = std::move(name);
  } else {
    PlatMutexGuard lock(c->mu);
    // A refused registration replies with whatever user the connection already holds.
    user = c->client.user;
  }
  IpcRegisterReply rp{};
  rp.status = status;
  const uint8_t* v = b.reg_version_override ? b.reg_version : s->config.site.version;
  rp.major = v[0];
  rp.minor = v[1];
  rp.third = v[2];
  rp.max_apdu = b.reg_max_apdu >= 0 ? uint32_t(b.reg_max_apdu) : s->config.site.max_apdu;
  rp.local = s->config.site.local;
  // An overridden MAC length is normalised, so the reply's address stays consistent with its new
  // length.
  if (b.reg_mac_len >= 0) {
    rp.local.mac_len = uint8_t(b.reg_mac_len);
    LinkAddressNormalise(&rp.local);
  }
  rp.user_id = user;
  // The buffer is at least IPC_REGISTER_REPLY_MIN long so the whole reply can be written, then it
  // is resized to reg_length, which can cut the reply short or pad it with zeros.
  std::vector<uint8_t> reply(std::max<size_t>(IPC_REGISTER_REPLY_MIN, b.reg_length));
  IpcRegisterReplyWrite(reply, rp);
  reply.resize(b.reg_length);
  // Registered before the reply leaves: the client may ask about itself on
  // another link at once.
  const bool registered = status == IPC_DAEMON_OK && own == IPC_DAEMON_OK;
  if (registered) {
    c->frame_cap = IpcFrameCap(s->config.site.max_apdu, rq.max_seg_accepted);
    s->links.registered++;
    c->user = user;
  }
  Send(x, reply);
  if (registered) {
    VmdLog(s,
           "connection %u: registered user %u (port %u, %u client and %u server TSMs, "
           "%u process ids)",
           c->id, user, rq.port_id, rq.cli_pool_size, rq.srv_pool_size, rq.max_process_ids);
    { PlatMutexGuard lock(s->links.mu); }  // a waiter is in its predicate or asleep
    s->links.cv.notify_all();
  } else {
    VmdLog(s, "connection %u: registration answered with status %u%s%s", c->id, status,
           refused ? ": " : "", refused ? refused : "");
  }
  return true;
}

// Checks the MAC lengths of the addresses a message carries.
bool AddressesFit(const Msg& x, std::string* why) {
  // Both the local and the remote address are checked; the first MAC that is too long fails the
  // message.
  for (size_t off : {IPC_OFF_LOCAL_ADDR, IPC_OFF_REMOTE_ADDR}) {
    uint8_t n = IpcGet8(x.m, off + LINK_OFF_MAC_LEN);
    if (n > LINK_MAC_MAX)
      return Fail(why, "MAC length %u at offset %zu of kind 0x%04X", n, off + LINK_OFF_MAC_LEN,
                  x.kind);
  }
  return true;
}

// The answer that the first live script rule, else the handler, gives a
// confirmed request; false when neither does.
bool Scripted(VmdServer* s, const VmdConfirmed& rq, VmdAnswer* out) {
  VmdAnswer& a = *out;
  VmdConfirmedHandler handler;
  {
    PlatMutexGuard lock(s->links.mu);
    // Rules are tried in order: a service of -1 matches any service, a destination is normalised
    // before it is compared, and request bytes must match exactly.
    for (auto it = s->links.scripts.begin(); it != s->links.scripts.end(); ++it) {
      const VmdScriptRule& r = *it;
      if (r.service >= 0 && r.service != rq.params.service) continue;
      if (r.match_destination) {
        LinkAddress want = r.destination;
        LinkAddressNormalise(&want);
        if (!VmdSameAddress(want, rq.params.remote)) continue;
      }
      if (r.match_request &&
          !std::equal(r.request.begin(), r.request.end(), rq.request.begin(), rq.request.end()))
        continue;
      a.outcome = r.outcome;
      a.answer = r.answer;
      a.delay_ms = r.delay_ms;
      a.no_answer = r.no_answer;
      // A positive use count goes down on each match and the rule is removed when it reaches 0; a
      // count of 0 or less never runs out.
      if (r.uses > 0 && --it->uses == 0) s->links.scripts.erase(it);
      return true;
    }
    handler = s->links.confirmed_handler;
  }
  // The handler is copied under the lock and called after it is released.
  return handler && handler(rq, &a);
}

}  // namespace

void VmdAwaitConfirmation(VmdConn* c, uint32_t index, uint32_t identifier) {
  // One transaction per TSM index, and no more of them than a pool can
  // have: a client that reuses indexes or invents them cannot grow the list.
  PlatMutexGuard lock(c->mu);
  auto& un = c->client.unanswered;
  // Any earlier entry with the same index is removed first, so each index has at most one entry.
  un.erase(std::remove_if(un.begin(), un.end(), [&](const auto& e) { return e.first == index; }),
           un.end());
  // When the list holds kMaxUnanswered entries, the oldest is dropped to make room.
  if (un.size() >= kMaxUnanswered) un.erase(un.begin());
  un.emplace_back(index, identifier);
}

bool VmdTakeAwaited(VmdConn* c, uint32_t index, uint32_t identifier) {
  PlatMutexGuard lock(c->mu);
  auto& un = c->client.unanswered;
  // Both the index and the identifier must match, so a cancel that carries a stale identifier
  // finds nothing.
  auto it = std::find(un.begin(), un.end(), std::make_pair(index, identifier));
  if (it == un.end()) return false;
  un.erase(it);
  return true;
}

VmdOut VmdConfirmationOut(const VmdConfirmed& rq, uint16_t outcome,
                          std::span<const uint8_t> answer) {
  std::vector<uint8_t> conf(IPC_PAYLOAD_OFFSET + answer.size(), 0);
  IpcPut16(conf, IPC_OFF_KIND, IPC_KIND_CONFIRMATION);
  IpcPut32(conf, IPC_OFF_TSM_INDEX, rq.index);
  IpcPut32(conf, IPC_OFF_TSM_ID, rq.identifier);
  IpcPut16(conf, IPC_OFF_OUTCOME, outcome);
  // Only the two low bits of the priority are kept.
  IpcPut8(conf, IPC_OFF_CONF_PRIORITY, rq.params.priority & 3);
  LinkAddressWrite(conf, IPC_OFF_LOCAL_ADDR, rq.params.local);
  LinkAddressWrite(conf, IPC_OFF_REMOTE_ADDR, rq.params.remote);
  IpcPut32(conf, IPC_OFF_PAYLOAD_LEN, uint32_t(answer.size()));
  std::copy(answer.begin(), answer.end(), conf.begin() + IPC_PAYLOAD_OFFSET);
  VmdOut out = VmdFrameOut(conf);
  // The marks tie the queued frame to its transaction by index and identifier.
  out.is_confirmation = true;
  out.index = rq.index;
  out.identifier = rq.identifier;
  return out;
}

namespace {

// An unregistered client gets a BUSY acknowledgement and a remote MAC length of 0 gets
// BAD_ADDRESS; neither counts as a malformed message. Only an oversized MAC returns false.
bool ConfirmedRequest(const Msg& x, std::string* why) PLAT_REQUIRES(!g_plat_leaf) {
  if (!AddressesFit(x, why)) return false;
  VmdConn* c = x.c;
  VmdConfirmed rq{};
  rq.conn = c->id;
  rq.index = IpcGet32(x.m, IPC_OFF_TSM_INDEX);
  rq.identifier = IpcGet32(x.m, IPC_OFF_TSM_ID);
  IpcTxnParamsRead(x.m, &rq.params);
  rq.request = IpcPayload(x.m);
  bool registered;
  {
    PlatMutexGuard lock(c->mu);
    registered = c->client.registered;
  }
  uint16_t own = !registered                     ? IPC_DAEMON_BUSY
                 : rq.params.remote.mac_len == 0 ? IPC_DAEMON_BAD_ADDRESS
                                                 : IPC_DAEMON_OK;
  uint16_t status = StatusOf(x, own);
  // An accepted request's acknowledgement waits for its confirmation, so
  // that the client reads both at once.
  Send(x, Reply(x, status, IpcReplyLength(x.kind, 0)),
       status == IPC_DAEMON_OK ? VmdWriteBy::WithNext : VmdWriteBy::Here);
  // A refused request gets no confirmation at all.
  if (status != IPC_DAEMON_OK) return true;

  // What no script or handler answers goes to the site's devices (a
  // time-out where none answers); a request for a B/IP station the site
  // does not simulate waits as an unanswered one until the station's
  // answer or the time-out confirms it.
  VmdAnswer a;
  // The answer is chosen in order: script or handler first, then a relay to a B/IP station outside
  // the simulation, then the site's simulated devices.
  if (!Scripted(x.s, rq, &a)) {
    if (VmdBipRelay(c, rq, x.rule.delay_ms)) {
      // The acknowledgement held with WithNext is written now, because no confirmation follows it
      // yet.
      VmdWriteHeld(c);
      return true;
    }
    VmdDevicesConfirmed(x.s, rq, &a);
  }
  if (a.no_answer) {
    VmdWriteHeld(c);
    // The transaction is recorded so that a later cancel or answer can find it.
    VmdAwaitConfirmation(c, rq.index, rq.identifier);
    return true;
  }
  VmdOut out = VmdConfirmationOut(rq, a.outcome, a.answer);
  // Never ahead of its own acknowledgement.
  VmdQueue(c, std::move(out), std::max(a.delay_ms, x.rule.delay_ms), x.rule.withhold,
           VmdWriteBy::Here);
  return true;
}

// The acknowledgement was already sent by VmdHandleMessage; a rule status that is not OK makes
// this step drop the request without telling the client.
void Unconfirmed(const Msg& x) PLAT_REQUIRES(!g_plat_leaf) {
  VmdUnconfirmedHandler handler;
  {
    PlatMutexGuard lock(x.s->links.mu);
    handler = x.s->links.unconfirmed_handler;
  }
  if (StatusOf(x, IPC_DAEMON_OK) != IPC_DAEMON_OK) return;
  VmdUnconfirmed rq{};
  rq.conn = x.c->id;
  IpcTxnParamsRead(x.m, &rq.params);
  rq.request = IpcPayload(x.m);
  if (handler)
    handler(rq);
  else
    VmdDevicesUnconfirmed(x.c, rq, x.rule);
}

// A cancel takes back a confirmation that has not left yet.
void Cancel(const Msg& x) PLAT_REQUIRES(!g_plat_leaf) {
  VmdConn* c = x.c;
  uint32_t index = IpcGet32(x.m, IPC_OFF_TSM_INDEX), id = IpcGet32(x.m, IPC_OFF_TSM_ID);
  // A confirmation still in the queue is looked for first, then one still awaited; if neither is
  // found, the cancel is refused with BAD_PARAMETER.
  bool found = VmdTakeBackConfirmation(c, index, id) || VmdTakeAwaited(c, index, id);
  VmdLog(x.s, "connection %u: cancel of (%u,%u) %s", c->id, index, id,
         found ? "accepted" : "refused: already confirmed or unknown");
  Ack(x, found ? IPC_DAEMON_OK : IPC_DAEMON_BAD_PARAMETER);
}

// Answers (0x0E02-0x0E05) and drops (0x0E00) of server transactions.
void ServerAnswer(const Msg& x) PLAT_REQUIRES(!g_plat_leaf) {
  VmdConn* c = x.c;
  uint32_t index = IpcGet32(x.m, IPC_OFF_TSM_INDEX), id = IpcGet32(x.m, IPC_OFF_TSM_ID);
  bool known;
  {
    PlatMutexGuard lock(c->mu);
    auto it = c->client.server_open.find(index);
    // A transaction is known only while its index is open with the same identifier.
    known = it != c->client.server_open.end() && it->second == id;
  }
  uint16_t status = StatusOf(x, known ? IPC_DAEMON_OK : IPC_DAEMON_BAD_PARAMETER);
  if (x.kind == IPC_KIND_SERVER_DROP)
    VmdLog(x.s, "connection %u: server transaction (%u,%u) dropped%s", c->id, index, id,
           known ? "" : " (unknown)");
  else
    VmdLog(x.s, "connection %u: server transaction (%u,%u) answered with 0x%04X, %u bytes%s", c->id,
           index, id, x.kind, IpcPayloadLength(x.m), known ? "" : " (unknown)");
  // server_index_mu is held from the erase through the Send, so the two steps form one unit for
  // anyone else who takes that lock.
  PlatMutexGuard order(c->server_index_mu);
  // A rule status that is not OK leaves the transaction open.
  if (known && status == IPC_DAEMON_OK) {
    PlatMutexGuard lock(c->mu);
    c->client.server_open.erase(index);
  }
  Send(x, Reply(x, status, IpcReplyLength(x.kind, 0)));
}

void SetParams(const Msg& x) {
  IpcTransferParams p;
  IpcTransferParamsRead(x.m, &p);
  uint16_t own = IPC_DAEMON_OK;
  // The APDU length must lie between 50 and the site's max_apdu, and segmentation between 0 and 3;
  // one bad field refuses the whole message.
  if ((p.mask & IPC_PARAM_APDU_LENGTH) &&
      (p.apdu_length < 50 || p.apdu_length > x.s->config.site.max_apdu))
    own = IPC_DAEMON_BAD_PARAMETER;
  if ((p.mask & IPC_PARAM_SEGMENTATION) && p.segmentation > 3) own = IPC_DAEMON_BAD_PARAMETER;
  if (StatusOf(x, own) == IPC_DAEMON_OK) {
    PlatMutexGuard lock(x.c->mu);
    IpcTransferParams& q = x.c->client.params;
    // The mask is ORed in, so a field once set stays set, and only the fields in this message's
    // mask are overwritten.
    q.mask |= p.mask;
    if (p.mask & IPC_PARAM_APDU_LENGTH) q.apdu_length = p.apdu_length;
    if (p.mask & IPC_PARAM_SEGMENTATION) q.segmentation = p.segmentation;
    if (p.mask & IPC_PARAM_MAX_SEGS) q.max_segs = p.max_segs;
    if (p.mask & IPC_PARAM_WINDOW) q.window = p.window;
    if (p.mask & IPC_PARAM_SEG_TIMEOUT) q.seg_timeout = p.seg_timeout;
    if (p.mask & IPC_PARAM_APDU_TIMEOUT) q.apdu_timeout = p.apdu_timeout;
    if (p.mask & IPC_PARAM_RETRIES) q.retries = p.retries;
  }
  Ack(x, own);
}

void ProcessIds(const Msg& x) {
  // The reference is taken before the lock, but the list is read and changed only while c->mu is
  // held.
  VmdClient& cl = x.c->client;
  uint32_t pid = IpcGet32(x.m, IPC_OFF_PID);
  uint16_t own = IPC_DAEMON_OK;
  {
    PlatMutexGuard lock(x.c->mu);
    auto it = std::find(cl.process_ids.begin(), cl.process_ids.end(), pid);
    bool known = it != cl.process_ids.end();
    // The cap is the smaller of the client's registered limit and kMaxProcessIds.
    bool full = cl.process_ids.size() >= std::min<size_t>(cl.max_process_ids, kMaxProcessIds);
    switch (x.kind) {
      case IPC_KIND_ADD_PID:
        own = known ? IPC_DAEMON_EXISTS : full ? IPC_DAEMON_FULL : IPC_DAEMON_OK;
        if (StatusOf(x, own) == IPC_DAEMON_OK && !known && !full) cl.process_ids.push_back(pid);
        break;
      case IPC_KIND_REMOVE_PID:
        own = known ? IPC_DAEMON_OK : IPC_DAEMON_BAD_PARAMETER;
        if (StatusOf(x, own) == IPC_DAEMON_OK && known) cl.process_ids.erase(it);
        break;
      default:  // IPC_KIND_NEW_PID
        own = full ? IPC_DAEMON_FULL : IPC_DAEMON_OK;
        // A NEW_PID reply carries 0 when no id was made.
        pid = 0;
        if (StatusOf(x, own) == IPC_DAEMON_OK && !full) {
          // The search skips 0 and ids already in use; because the list is below its cap, a free
          // id exists and the loop ends.
          do {
            pid = cl.next_pid++;
          } while (pid == 0 || std::find(cl.process_ids.begin(), cl.process_ids.end(), pid) !=
                                   cl.process_ids.end());
          cl.process_ids.push_back(pid);
        }
        break;
    }
  }
  std::vector<uint8_t> reply = Reply(x, StatusOf(x, own), IpcReplyLength(x.kind, 0));
  if (x.kind == IPC_KIND_NEW_PID) IpcPut32(reply, IPC_OFF_PID, pid);
  Send(x, reply);
}

bool Values(const Msg& x, std::string* why) {
  VmdClient& cl = x.c->client;
  LinkAddress a{};
  bool one = x.kind == IPC_KIND_SET_VALUE || x.kind == IPC_KIND_GET_VALUE;
  // Only the single-address kinds read an address; for the "all" kinds a stays zeroed.
  if (one) {
    LinkAddressRead(x.m, IPC_OFF_VALUE_ADDR, &a);
    if (a.mac_len > LINK_MAC_MAX)
      return Fail(why, "MAC length %u in the address of kind 0x%04X", a.mac_len, x.kind);
    LinkAddressNormalise(&a);
  }
  uint16_t value = 0;
  uint16_t own = IPC_DAEMON_OK;
  bool set = x.kind == IPC_KIND_SET_VALUE_ALL || x.kind == IPC_KIND_SET_VALUE;
  {
    PlatMutexGuard lock(x.c->mu);
    auto it = std::find_if(cl.values.begin(), cl.values.end(),
                           [&](const auto& e) { return VmdSameAddress(e.first, a); });
    if (!set) {
      // A get returns the address's own value when one is stored, and value_all otherwise.
      value = one && it != cl.values.end() ? it->second : cl.value_all;
    } else if (one && it == cl.values.end() && cl.values.size() >= kMaxAddressValues) {
      own = IPC_DAEMON_FULL;
    } else if (StatusOf(x, IPC_DAEMON_OK) == IPC_DAEMON_OK) {
      if (!one) {
        cl.value_all = IpcGet16(x.m, IPC_OFF_VALUE_ALL);
        // Setting all clears the per-address values, so every address falls back to the new
        // value_all.
        cl.values.clear();
      } else if (it != cl.values.end()) {
        it->second = IpcGet16(x.m, IPC_OFF_VALUE);
      } else {
        cl.values.emplace_back(a, IpcGet16(x.m, IPC_OFF_VALUE));
      }
    }
  }
  std::vector<uint8_t> reply = Reply(x, StatusOf(x, own), IpcReplyLength(x.kind, 0));
  // Both get kinds return the value in the IPC_OFF_VALUE_ALL field.
  if (!set) IpcPut16(reply, IPC_OFF_VALUE_ALL, value);
  Send(x, reply);
  return true;
}

void Ioctl(const Msg& x) PLAT_REQUIRES(!g_plat_leaf) {
  VmdIoctlHandler handler;
  {
    PlatMutexGuard lock(x.s->links.mu);
    handler = x.s->links.ioctl_handler;
  }
  std::span<const uint8_t> body = IpcPayload(x.m);
  std::vector<uint8_t> answer;
  uint16_t own;
  if (handler) {
    // A registered ioctl handler takes priority over the built-in VmdIoctlAnswer.
    own = handler(x.c->id, body, &answer);
  } else {
    uint8_t reject = 0;
    own = IPC_DAEMON_OK;
    if (!VmdIoctlAnswer(x.s, x.c->id, nullptr, body, &answer, &reject)) {
      own = IPC_DAEMON_BAD_PARAMETER;
      VmdLog(x.s, "connection %u: ioctl refused: %s", x.c->id,
             reject ? "a malformed parameter block" : "not an ioctl body");
    }
  }
  std::vector<uint8_t> reply = Reply(x, StatusOf(x, own), IPC_PAYLOAD_OFFSET + answer.size());
  // This clears the transaction words that Reply copied from the request, so the ioctl reply does
  // not echo them.
  IpcZero(reply, IPC_OFF_TSM_INDEX, IPC_OFF_PAYLOAD_LEN);
  IpcPut32(reply, IPC_OFF_PAYLOAD_LEN, uint32_t(answer.size()));
  std::copy(answer.begin(), answer.end(), reply.begin() + IPC_PAYLOAD_OFFSET);
  Send(x, reply);
}

}  // namespace

// Rejects a message by returning false, with the reason in why, when its kind is unknown, its
// status is not zero or its length is wrong. Refusals made by a handler are answered with a status
// and return true.
bool VmdHandleMessage(VmdConn* c, std::span<const uint8_t> m, std::string* why) {
  Msg x{c, c->server, m, IpcGet16(m, IPC_OFF_KIND), {}};
  int slot = VmdKindSlot(x.kind);
  if (slot < 0) return Fail(why, "unknown message kind 0x%04X", x.kind);
  if (IpcGet16(m, IPC_OFF_STATUS) != 0)
    return Fail(why, "kind 0x%04X with status %u in a request", x.kind,
                IpcGet16(m, IPC_OFF_STATUS));
  // Kinds whose fixed length equals the payload offset carry a payload, and the total must be that
  // offset plus the stated payload length; the sum is done in 64 bits so a huge stated length
  // cannot wrap.
  bool payload = IpcSentLength(x.kind, 0) == IPC_PAYLOAD_OFFSET;
  if (payload) {
    if (m.size() < IPC_PAYLOAD_OFFSET ||
        m.size() != IPC_PAYLOAD_OFFSET + uint64_t(IpcPayloadLength(m)))
      return Fail(why, "kind 0x%04X: length %zu does not match 68 + payload length %u", x.kind,
                  m.size(), IpcPayloadLength(m));
  } else if (m.size() != IpcSentLength(x.kind, 0)) {
    return Fail(why, "kind 0x%04X: length %zu where %u is expected", x.kind, m.size(),
                IpcSentLength(x.kind, 0));
  }
  {
    PlatMutexGuard lock(c->server->links.mu);
    // The rule for the kind's slot is copied once, so the whole message uses one snapshot of it.
    x.rule = c->server->links.behaviour.rules[slot];
  }
  // Registration is handled before the registration check, because it is the message that
  // registers.
  if (x.kind == IPC_KIND_REGISTER) return Registration(x);
  bool registered;
  {
    PlatMutexGuard lock(c->mu);
    registered = c->client.registered;
  }
  // A confirmed request is handled even when unregistered, because ConfirmedRequest answers BUSY
  // itself.
  if (x.kind == IPC_KIND_CONF_REQUEST) return ConfirmedRequest(x, why);
  if (!registered) {
    // An unconfirmed request from an unregistered client still has its addresses checked, so a bad
    // MAC length returns false rather than BUSY.
    if (x.kind == IPC_KIND_UNCONF_REQUEST && !AddressesFit(x, why)) return false;
    Ack(x, IPC_DAEMON_BUSY);
    return true;
  }
  switch (x.kind) {
    case IPC_KIND_SET_PARAMS:
      SetParams(x);
      return true;
    case IPC_KIND_ADD_PID:
    case IPC_KIND_REMOVE_PID:
    case IPC_KIND_NEW_PID:
      ProcessIds(x);
      return true;
    case IPC_KIND_SET_VALUE_ALL:
    case IPC_KIND_GET_VALUE_ALL:
    case IPC_KIND_SET_VALUE:
    case IPC_KIND_GET_VALUE:
      return Values(x, why);
    case IPC_KIND_IOCTL:
      Ioctl(x);
      return true;
    case IPC_KIND_CANCEL:
      Cancel(x);
      return true;
    case IPC_KIND_UNCONF_REQUEST:
      if (!AddressesFit(x, why)) return false;
      // The acknowledgement is queued before the request is acted on, so it goes out whatever
      // Unconfirmed then does.
      Ack(x, IPC_DAEMON_OK);
      Unconfirmed(x);
      return true;
    default:  // 0x0E00, 0x0E02 to 0x0E05
      ServerAnswer(x);
      return true;
  }
}
