// Everything the daemon sends arrives here on the reader thread: routing by
// kind, server TSMs and the priority queues, link loss and the final close.
#include <algorithm>

#include "bacnet/asn_service.h"
#include "runtime/osa/osa.h"
#include "runtime/tsml/tsml_internal.h"

namespace {

// A state at or past SRV_STATE_COUNT is logged as a bad state in its own right; any other state is
// logged as one that refuses the event named by `what`.
void LogSrvState(const char* what, uint32_t state) {
  if (state >= SRV_STATE_COUNT)
    OsaLog(OSA_LOG_ERROR, "TSML(High): PipeRead: Invalid Srv TSM state=%u", state);
  else
    OsaLog(OSA_LOG_ERROR, "TSML(High): PipeRead: Invalid %s from Low in TSM state=%u", what, state);
}

// As the client side's (tsml_client.cpp).
SrvTsm* FindForMessage(std::span<const uint8_t> m) PLAT_REQUIRES(g_tsml.srv_pool_lock) {
  // The slot is bounds-checked by TsmSlotForMessage. The identifier must equal the one OnRequest
  // stored, so a message meant for an earlier use of a reused slot is refused. Once srv_closed is
  // set, no TSM is returned at all; the callers then return false and PipeRead treats the link as
  // lost.
  SrvTsm* t = TsmSlotForMessage(m, g_tsml.srv_pool.get(), g_tsml.srv_pool_size);
  if (!t || g_tsml.srv_closed) return nullptr;
  const uint32_t id = IpcGet32(m, IPC_OFF_TSM_ID);
  if (t->identifier != id) {
    TsmLogUnexpectedId(id);
    return nullptr;
  }
  return t;
}

// The services a server-multi delivery thread takes.
bool IsMultiService(uint8_t service) {
  return service == BACNET_SERVICE_READ_PROPERTY_MULTIPLE ||
         service == BACNET_SERVICE_WRITE_PROPERTY_MULTIPLE;
}

// A requester's maximum segments: all ones when it gives none, else at most
// this many.
constexpr uint32_t kAnySegments = 0xFFFFFFFFu;
constexpr uint32_t kMostSegments = 65535;

// Own sending limit: max_segs_to_send when nonzero, else max_segs_accepted. OnRequest reads it
// before taking srv_pool_lock, because the lock order allows defaults_lock only after
// cli_pool_lock.
uint32_t OwnMaxSegs() {
  PlatMutexGuard d(g_tsml.defaults_lock);
  return g_tsml.max_segs_to_send ? g_tsml.max_segs_to_send : g_tsml.max_segs_accepted;
}

// A confirmed request from the daemon. It is checked, written into the slot its index names, and
// queued on the multi or ordinary queue. On true the message belongs to the TSM. On false PipeRead
// frees it and declares the link lost.
bool OnRequest(IpcMsg* m) {
  std::span<const uint8_t> h = IpcMsgData(m);
  IpcMsgHeader head{};
  IpcTxnParams p{};
  // The receive check has seen the whole header.
  if (!IpcHeaderRead(h, &head) || !IpcTxnParamsRead(h, &p)) return false;
  const LinkAddress& local = p.local;
  // Accepted: no network at all (both fields 0), or the global network. For example, net_present 1
  // with net 5 is refused unless 5 is VELMORA_GLOBAL_NETWORK.
  bool localOk = (local.net_present == 0 && local.net == 0) || local.net == VELMORA_GLOBAL_NETWORK;
  // Below the smallest APDU BACnet allows, the answer's room would wrap.
  if (p.service >= BACNET_CONFIRMED_SERVICE_COUNT || p.max_apdu < IPC_APDU_MIN ||
      p.max_apdu > IPC_APDU_MAX || (p.max_segs != kAnySegments && p.max_segs > kMostSegments) ||
      !localOk) {
    OsaLog(OSA_LOG_ERROR, "TSML(High): PipeRead: Invalid parameters in Low request %u, userID=%u",
           IPC_KIND_CONF_INDICATION, g_tsml.user_id.load());
    return false;
  }
  uint32_t ownMax = OwnMaxSegs();
  PlatUniqueLock lock(g_tsml.srv_pool_lock);
  // Only the index is checked here, not the identifier, because a request brings the identifier
  // that the slot takes at the line that sets it.
  SrvTsm* t = TsmSlotForMessage(h, g_tsml.srv_pool.get(), g_tsml.srv_pool_size);
  if (!t || g_tsml.srv_closed) return false;
  if (SrvTransition(t->state, SRV_EV_REQUEST).action == TsmAction::Reject) {
    LogSrvState("Request", t->state);
    return false;
  }
  // The message's buffer now belongs to the TSM. SrvFreeLocked, TsmSrvBufTake or a respond from
  // the request's own buffer release it later.
  PduDescFromMsg(&t->data, m);
  // The "SRVA" tag is what SrvInUse accepts. SrvFreeLocked decrements active_srv only for this
  // tag, pairing with the increment just below.
  std::memcpy(t->tag, "SRVA", 5);
  t->local = p.local;
  t->remote = p.remote;
  t->priority = p.priority & 3;
  t->service = p.service;
  t->max_apdu = p.max_apdu;
  t->segmentation = p.segmentation;
  t->max_segs_accepted = p.max_segs;
  t->own_max_segs = ownMax;
  t->decoded = nullptr;
  t->identifier = head.tsm_id;
  t->flag = 0;
  g_tsml.active_srv.fetch_add(1);
  bool multi = IsMultiService(p.service);
  // Pushed and marked queued under the lock, so a worker that pops it sees SRV_QUEUED, or
  // SRV_ABORTED if an abort arrives first.
  QueuePush(multi ? g_tsml.srv_multi_queue : g_tsml.srv_queue, t, t->priority, &SrvTsm::next);
  t->state = SRV_QUEUED;
  t->user_word = 0;
  lock.unlock();
  (multi ? g_tsml.srv_multi_sem : g_tsml.srv_sem).Post();
  return true;
}

// An unconfirmed request is queued as the message itself, linked through its own next field and
// kept at priority level p. There is no TSM for it. After close it is refused, and PipeRead frees
// it.
bool OnUnconfirmed(IpcMsg* m) {
  const uint32_t p = IpcGet8(IpcMsgData(m), IPC_OFF_PRIORITY) & 3;
  PlatUniqueLock lock(g_tsml.srv_pool_lock);
  if (g_tsml.srv_closed) return false;
  IpcMsgSetNext(m, nullptr);
  auto& q = g_tsml.unconf_queue;
  if (q.tail[p])
    IpcMsgSetNext(q.tail[p], m);
  else
    q.head[p] = m;
  q.tail[p] = m;
  lock.unlock();
  g_tsml.unconf_sem.Post();
  return true;
}

// Same order as QueuePop: the highest level first, FIFO within a level. With entries at levels 1
// and 3, the head of level 3 comes out.
IpcMsg* PopUnconfirmedLocked() PLAT_REQUIRES(g_tsml.srv_pool_lock) {
  auto& q = g_tsml.unconf_queue;
  for (int p = 3; p >= 0; --p) {
    IpcMsg* m = q.head[p];
    if (!m) continue;
    q.head[p] = IpcMsgGetNext(m);
    if (!q.head[p]) q.tail[p] = nullptr;
    IpcMsgSetNext(m, nullptr);
    return m;
  }
  return nullptr;
}

// The daemon reports that the request was aborted. Only the state moves, and the TSM keeps its
// request buffer. If the TSM is still queued, SrvQueueWait later sees SRV_ABORTED and answers with
// a drop.
bool OnAbort(IpcMsg* m) {
  PlatUniqueLock lock(g_tsml.srv_pool_lock);
  SrvTsm* t = FindForMessage(IpcMsgData(m));
  if (!t) return false;
  TsmStep s = SrvTransition(t->state, SRV_EV_ABORT);
  if (s.action == TsmAction::Reject) {
    if (t->state >= SRV_STATE_COUNT)
      LogSrvState("", t->state);
    else
      OsaLog(OSA_LOG_ERROR, "TSML(High): PipeRead: Invalid Cli Abort from Low in TSM state=%u",
             t->state);
    return false;
  }
  t->state = s.next;
  lock.unlock();
  IpcMsgFree(m);
  return true;
}

// The daemon acknowledges a drop sent by WriteDropLocked (state SRV_DROP_SENT). The TSM is freed
// only now.
bool OnDropAck(IpcMsg* m) {
  PlatUniqueLock lock(g_tsml.srv_pool_lock);
  SrvTsm* t = FindForMessage(IpcMsgData(m));
  if (!t) return false;
  if (SrvTransition(t->state, SRV_EV_DROP_ACK).action == TsmAction::Reject) {
    LogSrvState("ReqACK", t->state);
    return false;
  }
  SrvFreeLocked(t);
  lock.unlock();
  IpcMsgFree(m);
  return true;
}

// The acknowledgement of a response. Its status picks the OK or FAIL event, and the transition
// either frees the TSM or moves it on. The pool lock's scope ends before the frame goes to
// TsmlReqAckMatch, which settles the control exchange that TsmlSrvRespond waits in.
bool OnResponseAck(IpcMsg* m) {
  std::span<const uint8_t> h = IpcMsgData(m);
  {
    PlatMutexGuard lock(g_tsml.srv_pool_lock);
    SrvTsm* t = FindForMessage(h);
    if (!t) return false;
    SrvEvent ev = IpcGet16(h, IPC_OFF_STATUS) == IPC_DAEMON_OK ? SRV_EV_RESPONSE_ACK_OK
                                                               : SRV_EV_RESPONSE_ACK_FAIL;
    TsmStep s = SrvTransition(t->state, ev);
    if (s.action == TsmAction::Reject) {
      LogSrvState("ReqACK", t->state);
      return false;
    }
    if (s.action == TsmAction::Free)
      SrvFreeLocked(t);
    else
      t->state = s.next;
  }
  return TsmlReqAckMatch(h, m);
}

// Makes m the drop of a server TSM, which then awaits its acknowledgement.
void WriteDropLocked(IpcMsg* m, SrvTsm* t) PLAT_REQUIRES(g_tsml.srv_pool_lock) {
  // The header is rewritten in place. The index and identifier let FindForMessage match the
  // daemon's acknowledgement.
  IpcHeaderWrite(IpcMsgArea(m),
                 IpcMsgHeader{IPC_KIND_SERVER_DROP, IPC_DAEMON_OK, t->index, t->identifier, {}});
  t->state = SRV_DROP_SENT;
}

// The common wait of the server and server-multi delivery threads.
int SrvQueueWait(bool multi, SrvTsm** out, int32_t timeoutMs) {
  // A return of IPC_STATUS_OK hands the TSM in SRV_TAKEN to the caller. Each other status means
  // there is nothing to serve.
  TsmlSem& sem = multi ? g_tsml.srv_multi_sem : g_tsml.srv_sem;
  if (!g_tsml.open.load()) return IPC_STATUS_BUSY;
  bool got = sem.Wait(timeoutMs);
  // TsmlMarkClosed posts each semaphore once. Every waiter that wakes while closing posts again,
  // so all waiters on the same semaphore wake in turn.
  if (g_tsml.closing) {
    sem.Post();
    return IPC_STATUS_CLOSING;
  }
  if (!got) return IPC_STATUS_WAIT_TIMEOUT;
  PlatUniqueLock lock(g_tsml.srv_pool_lock);
  SrvTsm* t = QueuePop(multi ? g_tsml.srv_multi_queue : g_tsml.srv_queue, &SrvTsm::next);
  // TsmlFailAll empties the queues without taking their posts, so a post can outlive its entry.
  if (!t) return IPC_STATUS_QUEUE_EMPTY;
  *out = t;
  if (t->state == SRV_QUEUED) {
    t->state = SRV_TAKEN;
    return IPC_STATUS_OK;
  }
  // *out is already set. Any state other than queued or aborted is refused.
  if (t->state != SRV_ABORTED) return IPC_STATUS_FAILED;
  // Aborted while queued: answer the daemon with a drop from the request's
  // own buffer.
  IpcMsg* m = t->data.msg;
  PduDescClear(&t->data);
  WriteDropLocked(m, t);
  lock.unlock();
  // A drop that cannot be written is the lost link's business.
  if (IpcConnection* c = g_tsml.connection.load())
    PipeWrite(c, m);
  else
    IpcMsgFree(m);
  // The TSM stays in SRV_DROP_SENT until OnDropAck frees it.
  return IPC_STATUS_REQUEST_DROPPED;
}

}  // namespace

// The tag check keeps active_srv from dropping twice. Freeing can reach a TSM more than once, for
// example when TsmlFailAll frees queued TSMs and then steps every slot. The decoded block handed
// over by TsmSrvUserWordSwapBlock is freed here too.
void SrvFreeLocked(SrvTsm* t) {
  if (std::memcmp(t->tag, "SRVA", 5) == 0) g_tsml.active_srv.fetch_sub(1);
  std::memcpy(t->tag, "SRVP", 5);
  PduDescFree(&t->data);
  OsaMemFree(t->decoded);
  t->decoded = nullptr;
  t->state = SRV_FREE;
}

// A pointer is accepted only if it falls on a slot boundary inside the server pool and its slot is
// tagged "SRVA". The caller holds srv_pool_lock for as long as it uses the result.
SrvTsm* SrvInUse(SrvTsm* tsm) {
  const bool slot = TsmIsSlot(tsm, g_tsml.srv_pool.get(), g_tsml.srv_pool_size);
  return slot && std::memcmp(tsm->tag, "SRVA", sizeof tsm->tag) == 0 ? tsm : nullptr;
}

void TsmLogUnexpectedId(uint32_t id) {
  OsaLog(OSA_LOG_ERROR, "TSML(High): Unexpected TSM identifier = %lu",
         static_cast<unsigned long>(id));
}

int32_t TsmSrvState(SrvTsm* tsm) {
  PlatMutexGuard lock(g_tsml.srv_pool_lock);
  return SrvInUse(tsm) ? int32_t(tsm->state) : TSM_NOT_IN_USE;
}

// The reader's callback. A null message means the link ended. After link loss, frames are dropped
// unread. If any handler returns false, the frame is freed here and the whole link is treated as
// lost.
void PipeRead(IpcConnection* c, IpcMsg* m) {
  if (!m) {
    TsmlLinkLost();
    return;
  }
  if (g_tsml.link_lost) {
    IpcMsgFree(m);
    return;
  }
  // The senders confirmed by the frames of one read are woken after the
  // last of them is handled.
  struct WakeAtEnd {
    // Runs at every return from PipeRead, after the frame is handled. With three confirmations in
    // one read, the chain is woken once, after the third.
    IpcConnection* c;
    ~WakeAtEnd() {
      if (!IpcConnectionFrameFollows(c)) CliWakeChained();
    }
  } wakeAtEnd{c};
  const uint16_t kind = IpcMsgGetKind(m);
  bool ok;
  switch (kind) {
    case IPC_KIND_CONFIRMATION:
      ok = CliOnConfirmation(m);
      break;
    case IPC_KIND_CANCEL:
    case IPC_KIND_CONF_REQUEST:
    case IPC_KIND_UNCONF_REQUEST:
      ok = CliOnAck(m);
      break;
    case IPC_KIND_SERVER_ABORTED:
      ok = OnAbort(m);
      break;
    case IPC_KIND_CONF_INDICATION:
      ok = OnRequest(m);
      break;
    case IPC_KIND_UNCONF_INDICATION:
      ok = OnUnconfirmed(m);
      break;
    case IPC_KIND_SERVER_DROP:
      ok = OnDropAck(m);
      break;
    case IPC_KIND_SERVER_ACK:
    case IPC_KIND_SERVER_ERROR:
    case IPC_KIND_SERVER_REJECT:
    case IPC_KIND_SERVER_ABORT:
      ok = OnResponseAck(m);
      break;
    default:
      // A control reply goes to the pending control exchange. Any other unknown kind is a protocol
      // error.
      if (IpcKindIsControl(kind)) {
        ok = TsmlReqAckMatch(IpcMsgData(m), m);
      } else {
        OsaLog(OSA_LOG_ERROR, "TSML(High): PipeRead: Invalid Low request %u, userID=%u", kind,
               g_tsml.user_id.load());
        ok = false;
      }
  }
  if (!ok) {
    IpcMsgFree(m);
    TsmlLinkLost();
  }
}

// The client side is failed first, then the server side, each under its own lock, never both at
// once. Queued unconfirmed messages and queued TSMs are freed. Every slot then takes the link-lost
// step. srv_closed makes FindForMessage, OnRequest, OnUnconfirmed, respond and discard refuse from
// then on.
void TsmlFailAll() {
  {
    PlatMutexGuard g(g_tsml.cli_pool_lock);
    TsmlCliFailAllLocked();
  }
  PlatMutexGuard g(g_tsml.srv_pool_lock);
  while (IpcMsg* m = PopUnconfirmedLocked())
    IpcMsgFree(m);
  for (auto* q : {&g_tsml.srv_queue, &g_tsml.srv_multi_queue})
    while (SrvTsm* t = QueuePop(*q, &SrvTsm::next))
      SrvFreeLocked(t);
  for (uint32_t i = 0; i < g_tsml.srv_pool_size; ++i) {
    SrvTsm* t = &g_tsml.srv_pool[i];
    TsmStep s = SrvTransition(t->state, SRV_EV_LINK_LOST);
    if (s.action == TsmAction::Free)
      SrvFreeLocked(t);
    else if (s.action == TsmAction::Go)
      t->state = s.next;
  }
  g_tsml.srv_closed = true;
}

// The exchange lets only the first caller proceed. Taking and leaving control_lock before
// notify_all means a waiter that checked link_lost under that lock is already waiting, so the
// wake-up is not lost.
void TsmlLinkLost() {
  if (g_tsml.link_lost.exchange(true)) return;
  TsmlFailAll();
  { PlatMutexGuard g(g_tsml.control_lock); }
  g_tsml.control_replied.notify_all();
}

// Same wait, close and empty-queue rules as SrvQueueWait. On OK the caller owns the message.
int TsmlUnconfirmedWait(IpcMsg** out, int32_t timeoutMs) {
  if (!g_tsml.open.load()) return IPC_STATUS_BUSY;
  bool got = g_tsml.unconf_sem.Wait(timeoutMs);
  if (g_tsml.closing) {
    g_tsml.unconf_sem.Post();
    return IPC_STATUS_CLOSING;
  }
  if (!got) return IPC_STATUS_WAIT_TIMEOUT;
  PlatMutexGuard g(g_tsml.srv_pool_lock);
  IpcMsg* m = PopUnconfirmedLocked();
  if (!m) return IPC_STATUS_QUEUE_EMPTY;
  *out = m;
  return IPC_STATUS_OK;
}

int TsmlSrvWait(SrvTsm** out, int32_t timeoutMs) { return SrvQueueWait(false, out, timeoutMs); }

int TsmlSrvMultiWait(SrvTsm** out, int32_t timeoutMs) { return SrvQueueWait(true, out, timeoutMs); }

// Never more than the link sends, and never wrapped.
uint32_t TsmSrvMaxPayloadLocked(const SrvTsm* t, uint8_t* segmented)
    PLAT_REQUIRES(g_tsml.srv_pool_lock) {
  // A requester giving 0 or all ones, or more than own_max_segs, gets own_max_segs. The product is
  // computed in 64 bits and capped by send_payload_cap. For example, max_apdu 480 and n 4 give
  // 475*4 = 1900 segmented, or 477 unsegmented.
  uint32_t n = t->max_segs_accepted;
  if (n == 0 || n == kAnySegments || n > t->own_max_segs) n = t->own_max_segs;
  uint64_t room;
  if (t->segmentation == 0 || t->segmentation == 1) {
    *segmented = 1;
    room = uint64_t{t->max_apdu > 5 ? t->max_apdu - 5 : 0} * n;
  } else {
    *segmented = 0;
    room = t->max_apdu > 3 ? t->max_apdu - 3 : 0;
  }
  return uint32_t(std::min<uint64_t>(room, g_tsml.send_payload_cap.load()));
}

// A snapshot of the TSM. info->data points into the TSM's buffer, which the TSM still owns.
bool TsmSrvInfoGet(SrvTsm* tsm, TsmSrvInfo* info) {
  PlatUniqueLock lock(g_tsml.srv_pool_lock);
  SrvTsm* t = SrvInUse(tsm);
  if (!t || !info) return false;
  info->local = t->local;
  info->remote = t->remote;
  info->data = t->data.data;
  info->length = t->data.length;
  info->capacity = t->data.capacity;
  info->service = t->service;
  info->flag = t->flag;
  info->max_payload = TsmSrvMaxPayloadLocked(t, &info->segmented);
  return true;
}

uint32_t TsmSrvMaxPayload(SrvTsm* tsm) {
  PlatUniqueLock lock(g_tsml.srv_pool_lock);
  SrvTsm* t = SrvInUse(tsm);
  uint8_t seg = 0;
  return t ? TsmSrvMaxPayloadLocked(t, &seg) : 0;
}

// The buffer either goes to out or is freed. Either way the TSM's descriptor is cleared, so
// SrvFreeLocked does not free it again.
bool TsmSrvBufTake(SrvTsm* tsm, PduDesc* out) {
  PlatUniqueLock lock(g_tsml.srv_pool_lock);
  SrvTsm* t = SrvInUse(tsm);
  if (!t) return false;
  if (out)
    *out = t->data;
  else
    PduDescFree(&t->data);
  PduDescClear(&t->data);
  return true;
}

// The old buffer is freed and d's buffer moves into the TSM. d is cleared so the caller cannot
// free it.
bool TsmSrvBufSet(SrvTsm* tsm, PduDesc* d) {
  PlatUniqueLock lock(g_tsml.srv_pool_lock);
  SrvTsm* t = SrvInUse(tsm);
  if (!t || !d) return false;
  PduDescFree(&t->data);
  t->data = *d;
  PduDescClear(d);
  return true;
}

// Gives pointers into the TSM's buffer, not a copy, and only while user_word equals expected.
bool TsmSrvBufPeek(SrvTsm* tsm, const uint8_t** data, uint32_t* length, int32_t expected) {
  PlatUniqueLock lock(g_tsml.srv_pool_lock);
  SrvTsm* t = SrvInUse(tsm);
  if (!t || t->user_word != expected) return false;
  if (data) *data = t->data.data;
  if (length) *length = t->data.length;
  return true;
}

// Compare-and-swap: the old value comes back either way. With word 0, expected 0 and value 2, the
// call returns 0 and stores 2. A repeat call returns 2 and changes nothing.
int32_t TsmSrvUserWordSwap(SrvTsm* tsm, int32_t expected, int32_t value) {
  PlatUniqueLock lock(g_tsml.srv_pool_lock);
  SrvTsm* t = SrvInUse(tsm);
  if (!t) return TSM_NOT_IN_USE;
  int32_t was = t->user_word;
  if (was == expected) t->user_word = value;
  return was;
}

// When the swap succeeds, the TSM also takes decoded, which SrvFreeLocked frees.
int32_t TsmSrvUserWordSwapBlock(SrvTsm* tsm, int32_t expected, int32_t value, void* decoded) {
  PlatUniqueLock lock(g_tsml.srv_pool_lock);
  SrvTsm* t = SrvInUse(tsm);
  if (!t) return TSM_NOT_IN_USE;
  int32_t was = t->user_word;
  if (was == expected) {
    t->user_word = value;
    t->decoded = decoded;
  }
  return was;
}

int TsmlSrvRespond(SrvTsm* tsm, PduDesc* d, uint16_t kind) {
  PlatUniqueLock lock(g_tsml.srv_pool_lock);
  SrvTsm* t = SrvInUse(tsm);
  if (!t) {
    PduDescFree(d);
    return IPC_STATUS_INVALID_PARAMETER;
  }
  // With no message of its own, d must point at the request's data. The request message then moves
  // to d, and the TSM's descriptor is cleared.
  if (!d->msg) {
    // Answer from the request's own buffer.
    if (!t->data.msg || d->data != t->data.data) return IPC_STATUS_INVALID_PARAMETER;
    d->msg = t->data.msg;
    PduDescClear(&t->data);
  }
  if (SrvTransition(t->state, SRV_EV_RESPONSE_SENT).action == TsmAction::Reject) {
    OsaLog(OSA_LOG_ERROR, "TSML(High): Unexpected APIL request");
    PduDescFree(d);
    return IPC_STATUS_UNEXPECTED;
  }
  // Set before the lock is left, so a second respond in the meantime is refused by the transition.
  t->state = SRV_RESP_SENT;
  if (g_tsml.srv_closed) {
    PduDescFree(d);
    t->state = SRV_TAKEN;
    return IPC_STATUS_NO_LINK;
  }
  // The parameters travel in a copy: the message itself is consumed by the write.
  TsmlControlParams params{};
  // Copied under the lock because the TSM can be freed by OnResponseAck once the lock is left.
  IpcPut32(params.header, IPC_OFF_TSM_INDEX, t->index);
  IpcPut32(params.header, IPC_OFF_TSM_ID, t->identifier);
  IpcPut8(params.header, IPC_OFF_PRIORITY, uint8_t(t->priority));
  lock.unlock();
  int status = TsmlControlExchange(kind, d, &params, nullptr);
  // A response refused or lost on the way leaves the request with the
  // application, which may answer it again.
  if (status != IPC_STATUS_OK) {
    // The TSM is checked again because it may have been freed or reused while the lock was not
    // held.
    PlatMutexGuard again(g_tsml.srv_pool_lock);
    if (SrvInUse(tsm) && tsm->state == SRV_RESP_SENT) tsm->state = SRV_TAKEN;
  }
  return status;
}

int TsmlSrvDiscard(SrvTsm* tsm) {
  // Allocated before the lock is taken, so a lack of memory changes no state.
  IpcMsg* m = IpcMsgAlloc(0);
  if (!m) return IPC_STATUS_NO_MEMORY;
  PlatUniqueLock lock(g_tsml.srv_pool_lock);
  SrvTsm* t = SrvInUse(tsm);
  if (!t) {
    IpcMsgFree(m);
    return IPC_STATUS_INVALID_PARAMETER;
  }
  if (SrvTransition(t->state, SRV_EV_DROP).action == TsmAction::Reject) {
    OsaLog(OSA_LOG_ERROR, "TSML(High): Unexpected APIL request");
    IpcMsgFree(m);
    return IPC_STATUS_UNEXPECTED;
  }
  // With the link closed, no acknowledgement will come, so the TSM is freed at once.
  if (g_tsml.srv_closed) {
    SrvFreeLocked(t);
    IpcMsgFree(m);
    return IPC_STATUS_NO_LINK;
  }
  WriteDropLocked(m, t);
  t->user_word = -1;
  lock.unlock();
  IpcConnection* c = g_tsml.connection.load();
  if (!c) {
    IpcMsgFree(m);
    return IPC_STATUS_NO_LINK;
  }
  PipeWrite(c, m);
  return IPC_STATUS_OK;
}

// Final release: the reader is stopped first (closing the link joins it), so
// nothing touches the TSMs while their data is freed.
void TlIPCClose() {
  // The exchange makes only one caller close the link. After that no frame reaches PipeRead, so
  // each server TSM not yet free is logged and freed. Client TSMs only lose their data, and their
  // states are left as they are.
  IpcConnection* c = g_tsml.connection.exchange(nullptr);
  if (c) VelmoraIpcClose(c);
  {
    PlatMutexGuard g(g_tsml.srv_pool_lock);
    for (uint32_t i = 0; i < g_tsml.srv_pool_size; ++i) {
      SrvTsm* t = &g_tsml.srv_pool[i];
      if (t->state == SRV_FREE) continue;
      OsaLog(OSA_LOG_ERROR, "TSML(High): TlIPCClose: Invalid Srv TSM state=%u", t->state);
      SrvFreeLocked(t);
    }
    while (IpcMsg* m = PopUnconfirmedLocked())
      IpcMsgFree(m);
  }
  {
    PlatMutexGuard g(g_tsml.cli_pool_lock);
    for (uint32_t i = 0; i < g_tsml.cli_pool_size; ++i) {
      CliTsm* t = &g_tsml.cli_pool[i];
      if (t->state == CLI_FREE) continue;
      PduDescFree(&t->data);
      OsaLog(OSA_LOG_ERROR, "TSML(High): TlIPCClose: Invalid Cli TSM state=%u", t->state);
    }
  }
  PlatMutexGuard g(g_tsml.control_lock);
  if (g_tsml.pending_reply) IpcMsgFree(g_tsml.pending_reply);
  g_tsml.pending_reply = nullptr;
}
