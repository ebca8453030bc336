// Control exchanges with the daemon: one outstanding at a time, each a
// message written and its reply of the same kind waited for.
#include "runtime/osa/osa.h"
#include "runtime/tsml/tsml_internal.h"

namespace {

bool IsResponseKind(uint16_t kind) { return (kind & IPC_KIND_RESPONSE_BIT) != 0; }

struct DefaultField {
  uint32_t bit;
  uint32_t CommParams::*field;
  uint32_t TsmlState::*slot;
};
constexpr DefaultField kDefaults[] = {
    {COMM_APDU_LENGTH, &CommParams::apdu_length, &TsmlState::apdu_length},
    {COMM_SEGMENTATION, &CommParams::segmentation, &TsmlState::segmentation},
    {COMM_MAX_SEGS_ACCEPTED, &CommParams::max_segs_accepted, &TsmlState::max_segs_accepted},
    {COMM_WINDOW_SIZE, &CommParams::window_size, &TsmlState::window_size},
    {COMM_SEG_TIMEOUT, &CommParams::seg_timeout, &TsmlState::seg_timeout},
    {COMM_APDU_TIMEOUT, &CommParams::apdu_timeout, &TsmlState::apdu_timeout},
    {COMM_RETRIES, &CommParams::retries, &TsmlState::retries},
    {COMM_MAX_SEGS_TO_SEND, &CommParams::max_segs_to_send, &TsmlState::max_segs_to_send},
};

// The mask bits that travel in a set-parameters message: the same bits in
// CommParams and on the link.
constexpr uint32_t kWireParams = COMM_APDU_LENGTH | COMM_SEGMENTATION | COMM_MAX_SEGS_ACCEPTED |
                                 COMM_WINDOW_SIZE | COMM_SEG_TIMEOUT | COMM_APDU_TIMEOUT |
                                 COMM_RETRIES;
static_assert(COMM_APDU_LENGTH == uint32_t{IPC_PARAM_APDU_LENGTH} &&
              COMM_SEGMENTATION == uint32_t{IPC_PARAM_SEGMENTATION} &&
              COMM_MAX_SEGS_ACCEPTED == uint32_t{IPC_PARAM_MAX_SEGS} &&
              COMM_WINDOW_SIZE == uint32_t{IPC_PARAM_WINDOW} &&
              COMM_SEG_TIMEOUT == uint32_t{IPC_PARAM_SEG_TIMEOUT} &&
              COMM_APDU_TIMEOUT == uint32_t{IPC_PARAM_APDU_TIMEOUT} &&
              COMM_RETRIES == uint32_t{IPC_PARAM_RETRIES});

}  // namespace

// Takes ownership of m, which is freed here when the exchange is refused. On IPC_STATUS_OK, *reply
// holds the daemon's reply and the caller must free it; on every other result *reply stays null.
// The daemon-request lock is held for the whole exchange, so only one control message is ever
// outstanding. control_lock guards the pending state that TsmlReqAckMatch fills in from the
// reading side.
int TsmlControlRoundTrip(IpcMsg* m, uint16_t kind, uint32_t index, uint32_t id,
                         bool evenWhenClosing, IpcMsg** reply) {
  *reply = nullptr;
  PlatMutexGuard one(g_tsml.daemon_request_lock);
  IpcConnection* c = g_tsml.connection.load();
  {
    PlatMutexGuard g(g_tsml.control_lock);
    // A request already pending, a closing library (unless evenWhenClosing), a lost link or no
    // connection each refuse the exchange before anything is written.
    if (g_tsml.pending_kind != 0 || (g_tsml.closing && !evenWhenClosing) || g_tsml.link_lost ||
        !c) {
      IpcMsgFree(m);
      return IPC_STATUS_NO_LINK;
    }
    // The expected kind, index and identifier are recorded before the write, so a reply that
    // arrives as soon as the message leaves already finds them.
    g_tsml.pending_kind = kind;
    g_tsml.expected_index = index;
    g_tsml.expected_id = id;
    g_tsml.pending_reply = nullptr;
  }
  IpcWriteError why = IpcWriteError::None;
  if (!PipeWrite(c, m, &why)) {
    // Nothing went out, so no reply will come: the channel is free again.
    if (why != IpcWriteError::Failed) {
      PlatMutexGuard g(g_tsml.control_lock);
      g_tsml.pending_kind = 0;
    }
    // TooLong and Unframed are not logged here.
    if (why != IpcWriteError::TooLong && why != IpcWriteError::Unframed)
      OsaLog(OSA_LOG_ERROR, "TSML(High): PipeWrite failed, userID=%u", g_tsml.user_id.load());
    return TsmlWriteStatus(why);
  }
  PlatUniqueLock g(g_tsml.control_lock);
  // Wakes on either a handed-over reply or a lost link; a lost link with no reply gives
  // IPC_STATUS_NO_LINK below.
  g_tsml.control_replied.wait(g, []() PLAT_REQUIRES(g_tsml.control_lock) {
    return g_tsml.pending_reply != nullptr || g_tsml.link_lost.load();
  });
  IpcMsg* r = g_tsml.pending_reply;
  // The slot is emptied so the next exchange starts without a stale reply.
  g_tsml.pending_reply = nullptr;
  g.unlock();
  if (!r) return IPC_STATUS_NO_LINK;
  const uint16_t status = IpcMsgGetStatus(r);
  // A daemon status other than OK is mapped to the library's status and the reply is freed, so the
  // caller gets no message.
  if (status != IPC_DAEMON_OK) {
    IpcMsgFree(r);
    return int(IpcDaemonStatusMap(status));
  }
  *reply = r;
  return IPC_STATUS_OK;
}

// Fills the header of data's message with kind, an OK status and the control part of params'
// header, then runs the round trip. From the reply it copies back only the fields its kind answers
// with: index and identifier for a response, the PID for NEW_PID, and the value for either
// GET_VALUE kind.
int TsmlControlExchange(uint16_t kind, PduDesc* data, TsmlControlParams* params,
                        PduDesc* replyOut) {
  IpcMsg* m = data->msg;
  if (!m) return IPC_STATUS_NO_MEMORY;
  std::span<uint8_t> area = IpcMsgArea(m);
  IpcPut16(area, IPC_OFF_KIND, kind);
  IpcPut16(area, IPC_OFF_STATUS, IPC_DAEMON_OK);
  if (params)
    std::memcpy(&area[IPC_OFF_CONTROL], &params->header[IPC_OFF_CONTROL],
                IPC_HEADER_SIZE - IPC_OFF_CONTROL);
  // Only kinds that carry a payload get data->length. The others go out with the header alone.
  if (IpcKindCarriesPayload(kind)) IpcMsgSetPayloadLength(m, data->length);
  // For a response kind, the transaction's index and identifier come from params, so
  // TsmlReqAckMatch can check that the reply belongs to it.
  const bool response = params && IsResponseKind(kind);
  const uint32_t index = response ? IpcGet32(params->header, IPC_OFF_TSM_INDEX) : 0;
  const uint32_t id = response ? IpcGet32(params->header, IPC_OFF_TSM_ID) : 0;
  // The descriptor is cleared because the message now passes to the round trip.
  PduDescClear(data);
  IpcMsg* r = nullptr;
  int status = TsmlControlRoundTrip(m, kind, index, id, false, &r);
  if (status != IPC_STATUS_OK) return status;
  std::span<const uint8_t> rb = IpcMsgData(r);
  if (params) {
    std::span<uint8_t> p = params->header;
    if (response) {
      IpcPut32(p, IPC_OFF_TSM_INDEX, IpcGet32(rb, IPC_OFF_TSM_INDEX));
      IpcPut32(p, IPC_OFF_TSM_ID, IpcGet32(rb, IPC_OFF_TSM_ID));
    } else if (kind == IPC_KIND_NEW_PID) {
      IpcPut32(p, IPC_OFF_PID, IpcGet32(rb, IPC_OFF_PID));
    } else if (kind == IPC_KIND_GET_VALUE_ALL || kind == IPC_KIND_GET_VALUE) {
      IpcPut16(p, IPC_OFF_VALUE_ALL, IpcGet16(rb, IPC_OFF_VALUE_ALL));
    }
  }
  // With replyOut, the reply's ownership passes to the caller through the descriptor. Without it,
  // the reply is freed here.
  if (replyOut)
    PduDescFromMsg(replyOut, r);
  else
    IpcMsgFree(r);
  return IPC_STATUS_OK;
}

// An exchange with an empty payload, whose results come back only through params->header.
int TsmlControl(uint16_t kind, TsmlControlParams* params) {
  PduDesc d{};
  if (!PduDescAlloc(0, &d)) return IPC_STATUS_NO_MEMORY;
  return TsmlControlExchange(kind, &d, params, nullptr);
}

// The request is freed when the library is not open. Without params, no header fields are copied
// back, and the whole reply goes to the caller.
int TsmlIoctlLocal(PduDesc* request, PduDesc* reply) {
  if (!g_tsml.open.load()) {
    PduDescFree(request);
    return IPC_STATUS_BUSY;
  }
  return TsmlControlExchange(IPC_KIND_IOCTL, request, nullptr, reply);
}

// Returns true only when the acknowledgement answers the pending request; the reply then belongs
// to the waiting caller. On false, the caller keeps the reply.
bool TsmlReqAckMatch(std::span<const uint8_t> header, IpcMsg* reply) {
  const uint16_t kind = IpcGet16(header, IPC_OFF_KIND);
  const uint32_t index = IpcGet32(header, IPC_OFF_TSM_INDEX);
  const uint32_t id = IpcGet32(header, IPC_OFF_TSM_ID);
  {
    PlatMutexGuard g(g_tsml.control_lock);
    if (kind != g_tsml.pending_kind) {
      OsaLog(OSA_LOG_ERROR, "TSML(High): Unexpected ReqACK from Low; expected %d but was %d",
             g_tsml.pending_kind, kind);
      return false;
    }
    // Both must match: an answer for another transaction that shares
    // only its index or only its identifier is not this one's.
    if (IsResponseKind(kind) && (index != g_tsml.expected_index || id != g_tsml.expected_id)) {
      OsaLog(
          OSA_LOG_ERROR,
          "TSML(High): Unexpected TsmID in ReqACK from Low; expected (%lu,%lu) but was (%lu,%lu)",
          static_cast<unsigned long>(g_tsml.expected_index),
          static_cast<unsigned long>(g_tsml.expected_id), static_cast<unsigned long>(index),
          static_cast<unsigned long>(id));
      return false;
    }
    // Clearing the pending kind frees the channel for the next request as soon as the waiter takes
    // the reply.
    g_tsml.pending_kind = 0;
    g_tsml.pending_reply = reply;
  }
  g_tsml.control_replied.notify_all();
  return true;
}

// Only the wire bits of the mask are sent. For example, COMM_APDU_LENGTH|COMM_MAX_SEGS_TO_SEND
// goes out with COMM_APDU_LENGTH alone.
int TsmlTransferParamsSend(const CommParams& p) {
  IpcTransferParams set{};
  set.mask = uint16_t(p.mask & kWireParams);
  set.segmentation = uint16_t(p.segmentation);
  set.apdu_length = p.apdu_length;
  set.max_segs = p.max_segs_accepted;
  set.window = p.window_size;
  set.seg_timeout = p.seg_timeout;
  set.apdu_timeout = p.apdu_timeout;
  set.retries = p.retries;
  TsmlControlParams c{};
  IpcTransferParamsWrite(c.header, set);  // a field whose bit is clear goes as 0
  return TsmlControl(IPC_KIND_SET_PARAMS, &c);
}

// Checks the values, admits the new segment count, sends the wire values, and only then stores
// every masked value as the new default. If the send fails, the defaults stay as they were, but
// TsmlLinkAdmit has already run.
bool TsmlNetParamsSet(const CommParams* p) {
  if (!g_tsml.open.load() || !p) return false;
  {
    PlatMutexGuard g(g_tsml.defaults_lock);
    // The APDU length must lie between IPC_APDU_MIN and runtime_max_apdu, which is read under the
    // defaults lock.
    if ((p->mask & COMM_APDU_LENGTH) &&
        (p->apdu_length < IPC_APDU_MIN || p->apdu_length > g_tsml.runtime_max_apdu))
      return false;
  }
  if ((p->mask & COMM_MAX_SEGS_ACCEPTED) && p->max_segs_accepted == 0) return false;
  if (p->mask & COMM_MAX_SEGS_ACCEPTED) TsmlLinkAdmit(p->max_segs_accepted);
  // The exchange runs without the defaults lock: the daemon-request lock
  // already serialises the callers, and TSM allocation must not wait on it.
  if ((p->mask & kWireParams) != 0 && TsmlTransferParamsSend(*p) != IPC_STATUS_OK) return false;
  PlatMutexGuard g(g_tsml.defaults_lock);
  for (const DefaultField& f : kDefaults)
    if (p->mask & f.bit) g_tsml.*f.slot = p->*f.field;
  return true;
}

// Fills only the fields whose bit is set in p->mask and leaves the others untouched.
bool TsmlNetParamsGet(CommParams* p) {
  if (!g_tsml.open.load() || !p) return false;
  PlatMutexGuard g(g_tsml.defaults_lock);
  for (const DefaultField& f : kDefaults)
    if (p->mask & f.bit) p->*f.field = g_tsml.*f.slot;
  return true;
}

namespace {

// Appends under the defaults lock; false (nothing changed) when full.
bool PidAppend(uint32_t id) {
  PlatMutexGuard g(g_tsml.defaults_lock);
  // The list never grows beyond pid_capacity.
  if (g_tsml.pid_count >= g_tsml.pid_capacity) return false;
  g_tsml.pids[g_tsml.pid_count++] = id;
  return true;
}

bool PidFull() {
  PlatMutexGuard g(g_tsml.defaults_lock);
  return g_tsml.pid_count >= g_tsml.pid_capacity;
}

// A process-identifier exchange: the identifier goes out, and for a new
// one comes back, in *id.
int PidControl(uint16_t kind, uint32_t* id) {
  TsmlControlParams p{};
  IpcPut32(p.header, IPC_OFF_PID, *id);
  int status = TsmlControl(kind, &p);
  *id = IpcGet32(p.header, IPC_OFF_PID);
  return status;
}

// Takes back an identifier the daemon accepted that the list had no room for.
void PidTakeBack(uint32_t id) { PidControl(IPC_KIND_REMOVE_PID, &id); }

}  // namespace

// The list is refused locally when full, before the daemon is asked, so that
// the daemon's list and ours stay the same.
int TsmlProcessIdAdd(uint32_t id) {
  if (!g_tsml.open.load()) return IPC_STATUS_BUSY;
  // This early check avoids asking the daemon when the list is already full. A caller that races
  // in between is handled by the PidAppend result.
  if (PidFull()) return IPC_STATUS_NO_RESOURCES;
  uint32_t sent = id;
  int status = PidControl(IPC_KIND_ADD_PID, &sent);
  if (status != IPC_STATUS_OK) return status;
  if (!PidAppend(id)) {
    // Another caller filled the list meanwhile: take ours back.
    PidTakeBack(id);
    return IPC_STATUS_NO_RESOURCES;
  }
  return IPC_STATUS_OK;
}

int TsmlProcessIdRemove(uint32_t id) {
  if (!g_tsml.open.load()) return IPC_STATUS_BUSY;
  uint32_t sent = id;
  int status = PidControl(IPC_KIND_REMOVE_PID, &sent);
  if (status != IPC_STATUS_OK) return status;
  PlatMutexGuard g(g_tsml.defaults_lock);
  // Only the first matching entry is removed. An identifier absent from the list still returns OK
  // once the daemon accepted the removal.
  for (uint32_t i = 0; i < g_tsml.pid_count; ++i) {
    if (g_tsml.pids[i] != id) continue;
    // Closes the gap by shifting the later entries down. For example, with a count of 4 and i=1,
    // two entries move.
    std::memmove(&g_tsml.pids[i], &g_tsml.pids[i + 1],
                 (g_tsml.pid_count - i - 1) * sizeof(uint32_t));
    --g_tsml.pid_count;
    break;
  }
  return IPC_STATUS_OK;
}

int TsmlProcessIdNew(uint32_t* out) {
  if (!g_tsml.open.load()) return IPC_STATUS_BUSY;
  if (PidFull()) return IPC_STATUS_NO_RESOURCES;
  uint32_t id = 0;
  int status = PidControl(IPC_KIND_NEW_PID, &id);
  if (status != IPC_STATUS_OK) return status;
  if (!PidAppend(id)) {
    PidTakeBack(id);
    return IPC_STATUS_NO_RESOURCES;
  }
  if (out) *out = id;
  return IPC_STATUS_OK;
}

int TsmlProcessIdList(uint32_t* array, uint32_t n, uint32_t* count) {
  if (!g_tsml.open.load()) return IPC_STATUS_BUSY;
  PlatMutexGuard g(g_tsml.defaults_lock);
  // Copies at most n identifiers but reports the full count, so the caller can see a cut. For
  // example, n=2 with 5 stored copies 2 and sets *count to 5.
  uint32_t k = n < g_tsml.pid_count ? n : g_tsml.pid_count;
  if (array && k) std::memcpy(array, g_tsml.pids.get(), k * sizeof(uint32_t));
  if (count) *count = g_tsml.pid_count;
  return IPC_STATUS_OK;
}

// Unlike the other list calls, this does not check whether the library is open.
bool TsmlProcessIdKnown(uint32_t id) {
  PlatMutexGuard g(g_tsml.defaults_lock);
  for (uint32_t i = 0; i < g_tsml.pid_count; ++i)
    if (g_tsml.pids[i] == id) return true;
  return false;
}

// A value meant for one address goes out as the per-address kind whenever an
// address is given; the all-address kinds only without one.
int TsmlAddrParamSet(const LinkAddress* address, uint16_t value) {
  if (!g_tsml.open.load()) return IPC_STATUS_BUSY;
  TsmlControlParams p{};
  if (address) {
    LinkAddressWrite(p.header, IPC_OFF_VALUE_ADDR, *address);
    IpcPut16(p.header, IPC_OFF_VALUE, value);
    return TsmlControl(IPC_KIND_SET_VALUE, &p);
  }
  IpcPut16(p.header, IPC_OFF_VALUE_ALL, value);
  return TsmlControl(IPC_KIND_SET_VALUE_ALL, &p);
}

int TsmlAddrParamGet(const LinkAddress* address, uint16_t* value) {
  if (!g_tsml.open.load()) return IPC_STATUS_BUSY;
  TsmlControlParams p{};
  if (address) LinkAddressWrite(p.header, IPC_OFF_VALUE_ADDR, *address);
  // Both get kinds return the value at IPC_OFF_VALUE_ALL, which TsmlControlExchange copies back
  // into the header.
  int status = TsmlControl(address ? IPC_KIND_GET_VALUE : IPC_KIND_GET_VALUE_ALL, &p);
  if (status == IPC_STATUS_OK && value) *value = IpcGet16(p.header, IPC_OFF_VALUE_ALL);
  return status;
}
