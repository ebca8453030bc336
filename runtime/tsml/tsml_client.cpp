// Client TSMs: allocation, sending, waiting, cancelling and release, and the
// acknowledgements and confirmations the reader thread applies to them.
#include <algorithm>

#include "bacnet/asn_check.h"
#include "bacnet/asn_status.h"
#include "runtime/osa/osa.h"
#include "runtime/tsml/tsml_internal.h"

namespace {

// The local-MAC rule: a local address on our own network must have our MAC length.
bool LocalMacRule(const LinkAddress& a) {
  const LinkAddress& l = g_tsml.local;
  if (l.mac_len == 0) return true;
  if (a.net_present == 0 && a.mac_len != 0 && a.mac_len != l.mac_len) return false;
  return true;
}

int CheckAddresses(const LinkAddress* source, const LinkAddress* destination, bool confirmed,
                   LinkAddress* localOut) {
  if (source) {
    if (source->mac_len == 0 || source->mac_len > LINK_MAC_MAX || !LocalMacRule(*source))
      return IPC_STATUS_INVALID_ADDRESS;
    *localOut = *source;
  } else {
    if (g_tsml.local.mac_len == 0) return IPC_STATUS_INVALID_ADDRESS;
    *localOut = g_tsml.local;
  }
  if (!destination || destination->mac_len > LINK_MAC_MAX || !LocalMacRule(*destination))
    return IPC_STATUS_INVALID_ADDRESS;
  if (confirmed && destination->mac_len == 0) return IPC_STATUS_INVALID_ADDRESS;
  return IPC_STATUS_OK;
}

CliTsm* PopFreeLocked() PLAT_REQUIRES(g_tsml.cli_pool_lock) {
  CliTsm* t = g_tsml.cli_free;
  if (t) {
    g_tsml.cli_free = t->next;
    t->next = nullptr;
  }
  return t;
}

void PushFreeLocked(CliTsm* t) PLAT_REQUIRES(g_tsml.cli_pool_lock) {
  t->next = g_tsml.cli_free;
  g_tsml.cli_free = t;
}

// An acknowledged request whose sender waits on for the confirmation: the
// confirmation (or a lost link) wakes it, once.
bool AckLeavesSenderWaiting(const CliTsm* t) PLAT_REQUIRES(g_tsml.cli_pool_lock) {
  return t->send_waits_conf && t->state == CLI_AWAIT_CONF;
}

void ChainLocked(CliTsm* t) PLAT_REQUIRES(g_tsml.cli_pool_lock) {
  t->chained = 1;
  t->wake_next = nullptr;
  (g_tsml.wake_first != nullptr ? g_tsml.wake_last->wake_next : g_tsml.wake_first) = t;
  g_tsml.wake_last = t;
}

// Takes `t` off the wake chain (a sender that left its wait unwoken).
void UnchainLocked(CliTsm* t) PLAT_REQUIRES(g_tsml.cli_pool_lock) {
  if (!t->chained) return;
  CliTsm* before = nullptr;
  for (CliTsm* at = g_tsml.wake_first; at != t; at = at->wake_next)
    before = at;
  (before != nullptr ? before->wake_next : g_tsml.wake_first) = t->wake_next;
  if (g_tsml.wake_last == t) g_tsml.wake_last = before;
  t->chained = 0;
  t->wake_next = nullptr;
}

// Takes up to `room` senders off the front of the wake chain into `out`;
// how many. They are woken after the lock is left: a slot outlives its
// request, and a waiter woken late only looks at its state again.
size_t UnchainLocked(CliTsm** out, size_t room) PLAT_REQUIRES(g_tsml.cli_pool_lock) {
  size_t n = 0;
  for (; n < room && g_tsml.wake_first != nullptr; ++n) {
    out[n] = g_tsml.wake_first;
    UnchainLocked(out[n]);
  }
  return n;
}

// The most senders one woken sender wakes; those beyond stay on the chain
// for the first of them to leave its wait.
constexpr size_t kWakeAtOnce = 32;

// Hands a confirmation to its waiter: an asynchronous one goes on the async
// queue here, and WakeDelivered then wakes the waiter, under the lock or
// after it is left (see CliOnAck). Whether it was asynchronous, read under
// the lock: once it is left the slot may already be another request's.
bool DeliverLocked(CliTsm* t) PLAT_REQUIRES(g_tsml.cli_pool_lock) {
  const bool async = t->async != 0;
  if (async) QueuePush(g_tsml.async_queue, t, t->priority, &CliTsm::next);
  return async;
}

void WakeDelivered(CliTsm* t, bool async) {
  if (async) g_tsml.async_sem.Post();
  t->wake.NotifyAll();
}

// Never more than the link sends, and never wrapped: a request's own
// parameters may ask for any number of segments.
uint32_t MaxPayload(uint32_t apdu, uint32_t segmentation, uint32_t maxSegsToSend,
                    uint8_t* segmented) {
  uint64_t room;
  if (segmentation == 0 || segmentation == 1) {
    *segmented = 1;
    room = uint64_t{apdu > 6 ? apdu - 6 : 0} * maxSegsToSend;
  } else {
    *segmented = 0;
    room = apdu > 4 ? apdu - 4 : 0;
  }
  return uint32_t(std::min<uint64_t>(room, g_tsml.send_payload_cap.load()));
}

void FillInfoLocked(const CliTsm* t, TsmCliInfo* info) PLAT_REQUIRES(g_tsml.cli_pool_lock) {
  info->local = t->local;
  info->remote = t->remote;
  info->data = t->data.data;
  info->length = t->data.length;
  info->capacity = t->data.capacity;
  info->service = t->service;
  info->context = t->context;
  info->outcome = t->outcome;
  info->max_payload =
      MaxPayload(t->apdu_length, t->segmentation, t->max_segs_to_send, &info->segmented);
}

void LogBadState(const char* what, uint32_t state) {
  if (state >= CLI_STATE_COUNT)
    OsaLog(OSA_LOG_ERROR, "TSML(High): PipeRead: Invalid Cli TSM state=%u", state);
  else
    OsaLog(OSA_LOG_ERROR, "TSML(High): PipeRead: Invalid %s from Low in TSM state=%u", what, state);
}

// The TSM a daemon message names by its index and identifier; none (after a
// log line) for an index outside the pool or another identifier, and none
// once the client side is closed.
CliTsm* FindForMessage(std::span<const uint8_t> m) PLAT_REQUIRES(g_tsml.cli_pool_lock) {
  CliTsm* t = TsmSlotForMessage(m, g_tsml.cli_pool.get(), g_tsml.cli_pool_size);
  if (!t || g_tsml.cli_closed) return nullptr;
  const uint32_t id = IpcGet32(m, IPC_OFF_TSM_ID);
  if (t->identifier != id) {
    TsmLogUnexpectedId(id);
    return nullptr;
  }
  return t;
}

// The common start of both allocations: the layer open, the parameters in
// range and both addresses accepted; the local address in *local.
int CheckRequest(const TsmCliRequest& rq, bool confirmed, LinkAddress* local) {
  if (!g_tsml.open.load()) return IPC_STATUS_BUSY;
  if (const CommParams* p = rq.params) {
    if ((p->mask & COMM_APDU_LENGTH) &&
        (p->apdu_length < IPC_APDU_MIN || p->apdu_length > g_tsml.runtime_max_apdu))
      return IPC_STATUS_BAD_CONFIGURATION;
    // Only a confirmed request carries the other parameters.
    if (confirmed && (p->mask & COMM_MAX_SEGS_ACCEPTED) && p->max_segs_accepted == 0)
      return IPC_STATUS_INVALID_PARAMETER;
  }
  return CheckAddresses(rq.source, rq.destination, confirmed, local);
}

// A free slot, which comes back in use with its addresses, priority and
// service; none when the pool is used up.
CliTsm* TakeSlotLocked(const TsmCliRequest& rq, const LinkAddress& local)
    PLAT_REQUIRES(g_tsml.cli_pool_lock) {
  CliTsm* t = PopFreeLocked();
  if (!t) {
    OsaLog(OSA_LOG_ERROR, "TSML: Cannot allocate a client TSM; userID=%u", g_tsml.user_id.load());
    return nullptr;
  }
  std::memcpy(t->tag, "CLIA", 5);
  t->local = local;
  t->remote = *rq.destination;
  t->priority = rq.priority & 3;
  t->service = rq.service;
  t->send_result = IPC_STATUS_NO_LINK;
  return t;
}

// Applies one event; false when the table refuses the pair.
bool ApplyLocked(CliTsm* t, CliEvent ev) PLAT_REQUIRES(g_tsml.cli_pool_lock) {
  TsmStep s = CliTransition(t->state, ev);
  if (s.action == TsmAction::Reject) return false;
  if (s.action == TsmAction::Free)
    CliFreeLocked(t);
  else
    t->state = s.next;
  return true;
}

}  // namespace

void CliFreeLocked(CliTsm* t) {
  PduDescFree(&t->data);
  t->context = nullptr;
  std::memcpy(t->tag, "CLIP", 5);
  t->state = CLI_FREE;
  t->user_word = 0;
  if (!t->sending) PushFreeLocked(t);
}

CliTsm* CliInUse(CliTsm* tsm) {
  const bool slot = TsmIsSlot(tsm, g_tsml.cli_pool.get(), g_tsml.cli_pool_size);
  return slot && std::memcmp(tsm->tag, "CLIA", sizeof tsm->tag) == 0 ? tsm : nullptr;
}

int32_t TsmCliState(CliTsm* tsm) {
  PlatMutexGuard lock(g_tsml.cli_pool_lock);
  return CliInUse(tsm) ? int32_t(tsm->state) : TSM_NOT_IN_USE;
}

int TsmCliAllocConfirmed(const TsmCliRequest& rq, bool async, int32_t userWord, CliTsm** out,
                         TsmCliInfo* info) {
  LinkAddress local{};
  if (int s = CheckRequest(rq, true, &local)) return s;
  PlatMutexGuard lock(g_tsml.cli_pool_lock);
  CliTsm* t = TakeSlotLocked(rq, local);
  if (!t) return IPC_STATUS_NO_RESOURCES;
  t->identifier = t->identifier == 0xFFFFFFFFu ? 1 : t->identifier + 1;
  t->async = async ? 1 : 0;
  t->user_word = userWord;
  t->outcome = 0;
  {
    PlatMutexGuard d(g_tsml.defaults_lock);
    auto pick = [p = rq.params](uint32_t bit, uint32_t CommParams::*f, uint32_t fallback) {
      return p && (p->mask & bit) ? p->*f : fallback;
    };
    t->apdu_length = pick(COMM_APDU_LENGTH, &CommParams::apdu_length, g_tsml.apdu_length);
    t->segmentation = pick(COMM_SEGMENTATION, &CommParams::segmentation, g_tsml.segmentation);
    t->max_segs_accepted =
        pick(COMM_MAX_SEGS_ACCEPTED, &CommParams::max_segs_accepted, g_tsml.max_segs_accepted);
    t->window_size = uint8_t(pick(COMM_WINDOW_SIZE, &CommParams::window_size, g_tsml.window_size));
    t->seg_timeout = pick(COMM_SEG_TIMEOUT, &CommParams::seg_timeout, g_tsml.seg_timeout);
    t->apdu_timeout = pick(COMM_APDU_TIMEOUT, &CommParams::apdu_timeout, g_tsml.apdu_timeout);
    t->retries = pick(COMM_RETRIES, &CommParams::retries, g_tsml.retries);
    t->max_segs_to_send =
        pick(COMM_MAX_SEGS_TO_SEND, &CommParams::max_segs_to_send, g_tsml.max_segs_to_send);
    if (t->max_segs_to_send == 0) t->max_segs_to_send = t->max_segs_accepted;
  }
  TsmlLinkAdmit(t->max_segs_accepted);
  t->context = rq.context;
  ApplyLocked(t, CLI_EV_ALLOC_CONFIRMED);
  if (info) FillInfoLocked(t, info);
  *out = t;
  return IPC_STATUS_OK;
}

int TsmCliAllocUnconfirmed(const TsmCliRequest& rq, CliTsm** out, TsmCliUnconfInfo* info) {
  LinkAddress local{};
  if (int s = CheckRequest(rq, false, &local)) return s;
  PlatMutexGuard lock(g_tsml.cli_pool_lock);
  CliTsm* t = TakeSlotLocked(rq, local);
  if (!t) return IPC_STATUS_NO_RESOURCES;
  t->async = 0;
  {
    const CommParams* p = rq.params;
    PlatMutexGuard d(g_tsml.defaults_lock);
    t->apdu_length = p && (p->mask & COMM_APDU_LENGTH) ? p->apdu_length : g_tsml.apdu_length;
  }
  t->segmentation = t->max_segs_accepted = t->seg_timeout = t->max_segs_to_send = 0;
  t->window_size = 0;
  t->apdu_timeout = t->retries = 0;
  ApplyLocked(t, CLI_EV_ALLOC_UNCONFIRMED);
  if (info) {
    info->local = t->local;
    info->remote = t->remote;
    info->data = t->data.data;
    info->length = t->data.length;
    info->capacity = t->data.capacity;
    info->priority = t->priority;
    info->max_payload = t->apdu_length - 2;
    info->service = rq.service;
  }
  *out = t;
  return IPC_STATUS_OK;
}

namespace {

// The daemon's header of a request: a cancel carries only the priority; an
// unconfirmed request also the service and the addresses; a confirmed one
// every transfer parameter.
void WriteRequestHeadLocked(const CliTsm* t, uint16_t kind, IpcMsg* m)
    PLAT_REQUIRES(g_tsml.cli_pool_lock) {
  IpcTxnParams p{};
  p.priority = uint8_t(t->priority);
  if (kind != IPC_KIND_CANCEL) {
    p.service = t->service;
    p.local = t->local;
    p.remote = t->remote;
  }
  if (kind == IPC_KIND_CONF_REQUEST) {
    p.apdu_timeout = t->apdu_timeout;
    p.retries = t->retries;
    p.max_apdu = t->apdu_length;
    p.window = t->window_size;
    p.segmentation = uint16_t(t->segmentation);
    p.max_segs = t->max_segs_accepted;
    p.seg_timeout = t->seg_timeout;
  }
  std::span<uint8_t> area = IpcMsgArea(m);
  IpcHeaderWrite(area, IpcMsgHeader{kind, IPC_DAEMON_OK, t->index, t->identifier, {}});
  IpcTxnParamsWrite(area, p);
}

// Applies the send's event and marks the slot as sending, its request in m;
// otherwise the status (m is then the caller's to free).
int BeginSendLocked(CliTsm* t, uint16_t kind, TsmlSendWait wait, IpcMsg* m)
    PLAT_REQUIRES(g_tsml.cli_pool_lock) {
  if (g_tsml.cli_closed) return IPC_STATUS_NO_LINK;
  const CliEvent ev = kind == IPC_KIND_CONF_REQUEST     ? CLI_EV_SEND_REQUEST
                      : kind == IPC_KIND_CANCEL         ? CLI_EV_SEND_CANCEL
                      : kind == IPC_KIND_UNCONF_REQUEST ? CLI_EV_SEND_UNCONFIRMED
                                                        : CLI_EVENT_COUNT;
  if (t->sending || !ApplyLocked(t, ev)) {
    OsaLog(OSA_LOG_ERROR, "TSML(High): Unexpected APIL request");
    return IPC_STATUS_UNEXPECTED;
  }
  WriteRequestHeadLocked(t, kind, m);
  t->send_result = IPC_STATUS_NO_LINK;
  t->sending = 1;
  t->ack_pending = 1;
  t->send_waits_conf = kind == IPC_KIND_CONF_REQUEST && wait == TsmlSendWait::Confirmation;
  return IPC_STATUS_OK;
}

// The senders of the wake chain that one sender wakes once it has left the lock.
struct Woken {
  CliTsm* at[kWakeAtOnce];
  size_t count = 0;
};

// A written request: waits on `lock` (the client pool's) for its
// acknowledgement (or its confirmation), and takes the senders of the wake
// chain into *woken, for the caller to wake after it has left the lock.
int AwaitAckLocked(CliTsm* t, std::unique_lock<std::mutex>& lock, Woken* woken)
    PLAT_REQUIRES(g_tsml.cli_pool_lock) {
  t->wake.Wait(lock, [t]() PLAT_REQUIRES(g_tsml.cli_pool_lock) {
    return !t->ack_pending && !AckLeavesSenderWaiting(t);
  });
  // The other senders on the wake chain are this one's to wake (it may
  // also have left its wait before its own turn came).
  UnchainLocked(t);
  woken->count = UnchainLocked(woken->at, kWakeAtOnce);
  t->sending = 0;
  t->send_waits_conf = 0;
  if (t->state == CLI_FREE) PushFreeLocked(t);
  // A release that came before this sender woke waits for the slot.
  t->wake.NotifyAll();
  return int(t->send_result);
}

// A request that did not reach the daemon.
int SendFailedLocked(CliTsm* t, IpcWriteError why) PLAT_REQUIRES(g_tsml.cli_pool_lock) {
  const int status = TsmlWriteStatus(why);
  if (status == IPC_STATUS_NO_LINK && !g_tsml.link_lost && !g_tsml.closing)
    OsaLog(OSA_LOG_ERROR, "TSML(High): PipeWrite failed, userID=%u", g_tsml.user_id.load());
  UnchainLocked(t);
  t->sending = 0;
  t->ack_pending = 0;
  t->send_waits_conf = 0;
  uint32_t before = t->state;
  TsmStep s = CliTransition(before, CLI_EV_WRITE_FAILED);
  if (before == CLI_FREE)
    PushFreeLocked(t);
  else if (s.action == TsmAction::Free)
    CliFreeLocked(t);
  else if (s.action == TsmAction::Go)
    t->state = s.next;
  return status;
}

}  // namespace

int TsmlCliSend(PduDesc* d, CliTsm* tsm, uint16_t kind, TsmlSendWait wait) {
  IpcMsg* m = d ? d->msg : nullptr;
  if (!m) return IPC_STATUS_INVALID_PARAMETER;
  IpcMsgSetPayloadLength(m, d->length);
  PduDescClear(d);

  PlatUniqueLock lock(g_tsml.cli_pool_lock);
  CliTsm* t = CliInUse(tsm);
  const int status = t ? BeginSendLocked(t, kind, wait, m) : IPC_STATUS_INVALID_PARAMETER;
  if (status != IPC_STATUS_OK) {
    IpcMsgFree(m);
    return status;
  }
  lock.unlock();

  IpcConnection* c = g_tsml.connection.load();
  IpcWriteError why = IpcWriteError::NoLink;
  bool written = c && PipeWrite(c, m, &why);
  if (!c) IpcMsgFree(m);

  lock.lock();
  if (!written) return SendFailedLocked(t, why);
  Woken woken;
  const int result = AwaitAckLocked(t, lock, &woken);
  lock.unlock();
  for (size_t i = 0; i < woken.count; ++i)
    woken.at[i]->wake.NotifyAll();
  return result;
}

int TsmlSend(void* tsm, uint16_t kind, PduDesc* d, TsmlSendWait wait) {
  PduDesc empty{};
  if (!d) {
    if (!PduDescAlloc(0, &empty)) return IPC_STATUS_NO_MEMORY;
    d = &empty;
  }
  if (!g_tsml.open.load()) {
    PduDescFree(d);
    return IPC_STATUS_BUSY;
  }
  if (kind == IPC_KIND_CANCEL || kind == IPC_KIND_CONF_REQUEST || kind == IPC_KIND_UNCONF_REQUEST)
    return TsmlCliSend(d, static_cast<CliTsm*>(tsm), kind, wait);
  if (IpcKindIsServerResponse(kind)) return TsmlSrvRespond(static_cast<SrvTsm*>(tsm), d, kind);
  PduDescFree(d);
  return IPC_STATUS_FAILED;
}

int TsmCliTakeConfirmation(CliTsm* tsm) {
  PlatUniqueLock lock(g_tsml.cli_pool_lock);
  CliTsm* t = CliInUse(tsm);
  if (!t) return IPC_STATUS_INVALID_PARAMETER;
  if (t->state != CLI_CONFIRMED && t->state != CLI_CANCEL_CONF) return IPC_STATUS_FAILED;
  ApplyLocked(t, CLI_EV_TAKE);
  return IPC_STATUS_OK;
}

int TsmCliWait(CliTsm* tsm, int32_t timeoutMs) {
  if (!g_tsml.open.load()) return IPC_STATUS_BUSY;
  PlatUniqueLock lock(g_tsml.cli_pool_lock);
  CliTsm* t = CliInUse(tsm);
  if (!t) return IPC_STATUS_INVALID_PARAMETER;
  // Woken by the confirmation, by a lost link or by a cancel that ended it.
  auto done = [t]() PLAT_REQUIRES(g_tsml.cli_pool_lock) {
    return t->state != CLI_AWAIT_CONF && t->state != CLI_CANCEL_SENT && t->state != CLI_REQ_SENT;
  };
  if (timeoutMs < 0)
    t->wake.Wait(lock, done);
  else if (!t->wake.WaitFor(lock, std::chrono::milliseconds(timeoutMs), done))
    return IPC_STATUS_WAIT_TIMEOUT;
  if (t->state != CLI_CONFIRMED && t->state != CLI_CANCEL_CONF) return IPC_STATUS_FAILED;
  ApplyLocked(t, CLI_EV_TAKE);
  return IPC_STATUS_OK;
}

int TsmlAsyncWait(CliTsm** out, int32_t timeoutMs) {
  if (!g_tsml.open.load()) return IPC_STATUS_BUSY;
  if (!g_tsml.async_sem.Wait(timeoutMs)) return IPC_STATUS_WAIT_TIMEOUT;
  PlatMutexGuard lock(g_tsml.cli_pool_lock);
  CliTsm* t = QueuePop(g_tsml.async_queue, &CliTsm::next);
  if (!t) {
    // Closing posts once per waiter: pass it on so every waiter wakes.
    if (g_tsml.closing) g_tsml.async_sem.Post();
    return IPC_STATUS_CLOSING;
  }
  *out = t;
  if (t->state != CLI_CONFIRMED && t->state != CLI_CANCEL_CONF) return IPC_STATUS_FAILED;
  ApplyLocked(t, CLI_EV_TAKE);
  return IPC_STATUS_OK;
}

bool TsmCliInfoGet(CliTsm* tsm, TsmCliInfo* info) {
  PlatUniqueLock lock(g_tsml.cli_pool_lock);
  CliTsm* t = CliInUse(tsm);
  if (!t || !info) return false;
  FillInfoLocked(t, info);
  return true;
}

bool TsmCliBufTake(CliTsm* tsm, PduDesc* out) {
  PlatUniqueLock lock(g_tsml.cli_pool_lock);
  CliTsm* t = CliInUse(tsm);
  if (!t || !out) return false;
  *out = t->data;
  PduDescClear(&t->data);
  return true;
}

int32_t TsmCliUserWordSwap(CliTsm* tsm, int32_t expected, int32_t value) {
  PlatUniqueLock lock(g_tsml.cli_pool_lock);
  CliTsm* t = CliInUse(tsm);
  if (!t) return TSM_NOT_IN_USE;
  int32_t was = t->user_word;
  if (was == expected) t->user_word = value;
  return was;
}

bool TsmCliRelease(CliTsm* tsm) {
  PlatUniqueLock lock(g_tsml.cli_pool_lock);
  CliTsm* t = CliInUse(tsm);
  if (!t) return false;
  t->user_word = 0;
  if (!ApplyLocked(t, CLI_EV_RELEASE)) return false;
  // A parked slot is no longer the caller's to use.
  if (t->state == CLI_ABANDONED) std::memcpy(t->tag, "CLIP", 5);
  // A sender that has its acknowledgement but has not yet left the send
  // (the confirmation may overtake its wake-up) keeps a freed slot off the
  // free list: it is only moments away, so wait for it. The slot is then
  // free when this returns, and a completion's callback may start the next
  // request in it.
  if (t->state == CLI_FREE)
    t->wake.Wait(
        lock, [t]() PLAT_REQUIRES(g_tsml.cli_pool_lock) { return !t->sending || t->ack_pending; });
  return true;
}

bool TsmCliReleaseUnconfirmed(CliTsm* tsm) {
  PlatUniqueLock lock(g_tsml.cli_pool_lock);
  CliTsm* t = CliInUse(tsm);
  if (!t) return false;
  return ApplyLocked(t, CLI_EV_RELEASE_UNCONFIRMED);
}

bool CliOnAck(IpcMsg* m) {
  std::span<const uint8_t> h = IpcMsgData(m);
  const uint16_t kind = IpcGet16(h, IPC_OFF_KIND);
  const uint16_t status = IpcGet16(h, IPC_OFF_STATUS);
  PlatUniqueLock lock(g_tsml.cli_pool_lock);
  CliTsm* t = FindForMessage(h);
  if (!t) return false;
  const bool ok = status == IPC_DAEMON_OK;
  CliEvent ev = kind == IPC_KIND_CONF_REQUEST
                    ? (ok ? CLI_EV_REQUEST_ACK_OK : CLI_EV_REQUEST_ACK_FAIL)
                : kind == IPC_KIND_CANCEL ? (ok ? CLI_EV_CANCEL_ACK_OK : CLI_EV_CANCEL_ACK_FAIL)
                                          : CLI_EV_UNCONFIRMED_ACK;
  if (!t->ack_pending || !ApplyLocked(t, ev)) {
    LogBadState("ReqACK", t->state);
    return false;
  }
  t->send_result = uint32_t(IpcDaemonStatusMap(status));
  t->ack_pending = 0;
  const bool wake = !AckLeavesSenderWaiting(t);
  lock.unlock();
  // Woken after the lock is left, so that the sender does not wake only to
  // block on the lock this thread still holds: the reader serves every
  // caller of the process, and each wake-up made under the lock costs it a
  // second one. The slot outlives the reader, and a waiter that sees the
  // wake-up late only checks its state again.
  if (wake) t->wake.NotifyAll();
  IpcMsgFree(m);
  return true;
}

bool CliOnConfirmation(IpcMsg* m) {
  std::span<const uint8_t> h = IpcMsgData(m);
  PlatUniqueLock lock(g_tsml.cli_pool_lock);
  CliTsm* t = FindForMessage(h);
  if (!t) return false;
  uint32_t before = t->state;
  if (before == CLI_ABANDONED) {
    ApplyLocked(t, CLI_EV_CONFIRMATION);
    lock.unlock();
    IpcMsgFree(m);
    return true;
  }
  if (!ApplyLocked(t, CLI_EV_CONFIRMATION)) {
    LogBadState("Request", before);
    return false;
  }
  t->outcome = IpcOutcomeMap(IpcGet16(h, IPC_OFF_OUTCOME));
  t->priority = IpcGet8(h, IPC_OFF_CONF_PRIORITY) & 3;
  PduDescFree(&t->data);
  PduDescFromMsg(&t->data, m);
  // A sender waiting in its send is woken through the wake chain, once the
  // other frames of the same read are handled.
  if (t->async == 0 && t->sending && t->send_waits_conf) {
    ChainLocked(t);
    return true;
  }
  const bool async = DeliverLocked(t);
  lock.unlock();
  WakeDelivered(t, async);
  return true;
}

void CliWakeChained() {
  CliTsm* first = nullptr;
  {
    PlatMutexGuard lock(g_tsml.cli_pool_lock);
    if (UnchainLocked(&first, 1) == 0) return;
  }
  first->wake.NotifyAll();
}

// Every waiter of every state returns, with the link's status as the send
// result or as the confirmation's outcome.
void TsmlCliFailAllLocked() {
  // Every sender is woken here, those on the wake chain too.
  for (CliTsm* t = nullptr; UnchainLocked(&t, 1) != 0;) {
  }
  for (uint32_t i = 0; i < g_tsml.cli_pool_size; ++i) {
    CliTsm* t = &g_tsml.cli_pool[i];
    uint32_t before = t->state;
    TsmStep s = CliTransition(before, CLI_EV_LINK_LOST);
    if (s.action == TsmAction::Free)
      CliFreeLocked(t);
    else
      t->state = s.next;
    t->ack_pending = 0;
    if ((before == CLI_AWAIT_CONF || before == CLI_CANCEL_SENT) && t->state == CLI_CONFIRMED) {
      t->outcome = IPC_STATUS_NO_LINK;
      WakeDelivered(t, DeliverLocked(t));
    } else {
      t->wake.NotifyAll();
    }
  }
  g_tsml.cli_closed = true;
}

int TsmlEncodeAndSend(const TsmlServiceDescriptor* row, const void* request, CliTsm* tsm,
                      const TsmCliInfo* info, TsmlSendWait wait) {
  PduDesc d{};
  if (row->size) {
    uint32_t size = row->size(request);
    if (info && size > info->max_payload) size = info->max_payload;
    if (!PduDescAlloc(size, &d)) return IPC_STATUS_NO_MEMORY;
    TsmlStream s{d.data, d.data + size};
    int status = row->encode(request, &s);
    if (status != IPC_STATUS_OK) {
      PduDescFree(&d);
      if (status != ASN_NO_ROOM) return status;
      return info && info->segmented ? IPC_STATUS_REQUEST_TOO_LONG
                                     : IPC_STATUS_SEGMENTATION_NOT_SUPPORTED;
    }
    d.length = uint32_t(s.cursor - d.data);
  } else if (!PduDescAlloc(0, &d)) {
    return IPC_STATUS_NO_MEMORY;
  }
  return TsmlSend(tsm, IPC_KIND_CONF_REQUEST, &d, wait);
}

namespace {

// The answer's syntax is checked before anyone decodes it: a ComplexACK by
// its service's schema, an Error PDU by its form.
int CheckAnswer(CliTsm* t) {
  TsmCliInfo info{};
  if (!TsmCliInfoGet(t, &info)) return IPC_STATUS_INVALID_PARAMETER;
  int outcome = int(info.outcome);
  if (outcome == IPC_STATUS_OK) {
    if (uint32_t s = AsnCheckComplexAck(info.service, info.data, info.length)) outcome = int(s);
  } else if (outcome == IPC_STATUS_BACNET_ERROR &&
             !AsnCheckErrorPdu(info.service, info.data, info.length)) {
    outcome = IPC_STATUS_INVALID_PACKET;
  }
  return outcome;
}

// Allocates a confirmed TSM with the interface's user word for a
// synchronous or asynchronous request and sends the encoded request. A
// request that does not go out gets the user word TSM_WORD_DONE and its TSM
// back.
// The TSM is handed out before the send: an asynchronous request may
// complete on another thread before the send returns, and its caller may
// look for its handle there.
int StartRequest(const TsmCliRequest& rq, const TsmlServiceDescriptor* row, const void* request,
                 bool async, CliTsm** out) {
  const int32_t word = async ? TSM_WORD_ASYNC : TSM_WORD_SYNC;
  CliTsm* t = nullptr;
  TsmCliInfo info{};
  int status = TsmCliAllocConfirmed(rq, async, word, &t, &info);
  if (status != IPC_STATUS_OK) return status;
  *out = t;
  // A synchronous caller waits for the confirmation next, without limit.
  status = TsmlEncodeAndSend(row, request, t, &info,
                             async ? TsmlSendWait::Ack : TsmlSendWait::Confirmation);
  if (status != IPC_STATUS_OK) {
    *out = nullptr;
    TsmCliUserWordSwap(t, word, TSM_WORD_DONE);
    TsmCliRelease(t);
    return status;
  }
  return IPC_STATUS_OK;
}

}  // namespace

int TsmlRequestExecute(const LinkAddress* source, const LinkAddress* destination, uint32_t priority,
                       const TsmlServiceDescriptor* row, const void* request, PduDesc* out,
                       const CommParams* params, void* context) {
  CliTsm* t = nullptr;
  const TsmCliRequest rq{source, destination, priority, uint8_t(row->service), params, context};
  int status = StartRequest(rq, row, request, false, &t);
  if (status != IPC_STATUS_OK) return status;
  status = TsmCliWait(t, -1);
  if (status != IPC_STATUS_OK) {
    TsmCliRelease(t);
    return status;
  }
  if (!g_tsml.started) {
    TsmCliRelease(t);
    return IPC_STATUS_NOT_STARTED;
  }
  int outcome = CheckAnswer(t);
  if (out) TsmCliBufTake(t, out);
  TsmCliRelease(t);
  return outcome;
}

int TsmlRequestExecuteAsync(const LinkAddress* source, const LinkAddress* destination,
                            uint32_t priority, const TsmlServiceDescriptor* row,
                            const void* request, const CommParams* params, void* context,
                            CliTsm** out) {
  const TsmCliRequest rq{source, destination, priority, uint8_t(row->service), params, context};
  return StartRequest(rq, row, request, true, out);
}

void TsmlHookAsync(int status, CliTsm* tsm) {
  if (status != IPC_STATUS_OK && status != IPC_STATUS_NO_MEMORY &&
      status != IPC_STATUS_RESPONSE_TOO_LONG)
    return;
  if (TsmCliUserWordSwap(tsm, TSM_WORD_ASYNC, TSM_WORD_COMPLETING) != TSM_WORD_ASYNC) return;
  TsmCliInfo info{};
  if (!TsmCliInfoGet(tsm, &info)) return;
  int outcome = status == IPC_STATUS_OK ? CheckAnswer(tsm) : status;
  auto* context = static_cast<TsmlRequestContext*>(info.context);
  if (context && context->completion) context->completion(tsm, outcome, &info);
  // A completion may have released the TSM itself, and the slot may then
  // be another request's already: only a TSM still completing is ours.
  if (TsmCliUserWordSwap(tsm, TSM_WORD_COMPLETING, TSM_WORD_DONE) == TSM_WORD_COMPLETING)
    TsmCliRelease(tsm);
}

int TsmlUnconfirmedSend(const LinkAddress* source, const LinkAddress* destination,
                        uint32_t priority, TsmlEncodeFn encode, uint8_t service,
                        const void* request, const CommParams* params) {
  CliTsm* t = nullptr;
  TsmCliUnconfInfo info{};
  const TsmCliRequest rq{source, destination, priority, service, params, nullptr};
  int status = TsmCliAllocUnconfirmed(rq, &t, &info);
  if (status != IPC_STATUS_OK) return status;
  PduDesc d{};
  if (!PduDescAlloc(info.max_payload, &d)) {
    TsmCliReleaseUnconfirmed(t);
    return IPC_STATUS_NO_MEMORY;
  }
  TsmlStream s{d.data, d.data + info.max_payload};
  status = encode ? encode(request, &s) : int(IPC_STATUS_OK);
  if (status == IPC_STATUS_OK) {
    d.length = uint32_t(s.cursor - d.data);
    status = TsmlSend(t, IPC_KIND_UNCONF_REQUEST, &d);
  } else if (status == ASN_NO_ROOM) {
    status = IPC_STATUS_REQUEST_TOO_LONG;
  }
  PduDescFree(&d);
  TsmCliReleaseUnconfirmed(t);
  return status;
}
