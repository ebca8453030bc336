/*
 * Keeps the application's handlers for confirmed and unconfirmed services, plus one
 * private-transfer handler, in tables under one mutex, and routes incoming requests to them. An
 * unconfirmed message is checked, filtered by process identifier if it is a notification, decoded
 * into a heap record and given to the application's handler. The built-in handler for that service
 * then runs when the application's handler returns 1 or none is set. A confirmed request passes
 * through lookup, checks and TsmlConfirmedHandlerCall, and Answer sends the outcome from the
 * request's own buffer. Handlers are copied out of the tables and called with the mutex released.
 */
#include "runtime/apil/apil_dispatch.h"

#include <cstring>

#include "bacnet/asn_check.h"
#include "bacnet/bacnet_enums.h"
#include "runtime/apil/apil_addr.h"
#include "runtime/apil/apil_hooks.h"
#include "runtime/osa/osa.h"
#include "runtime/platform/plat_mutex.h"

namespace {

constexpr uint16_t kKindAck = IPC_KIND_SERVER_ACK;
constexpr uint16_t kKindError = IPC_KIND_SERVER_ERROR;
constexpr uint16_t kKindReject = IPC_KIND_SERVER_REJECT;
constexpr uint16_t kKindAbort = IPC_KIND_SERVER_ABORT;
constexpr ServerResult kRejectUnrecognized = ApilRejectResult(BACNET_REJECT_UNRECOGNIZED_SERVICE);
constexpr ServerResult kRejectOutOfRange = ApilRejectResult(BACNET_REJECT_PARAMETER_OUT_OF_RANGE);
constexpr ServerResult kErrorServicesOther =
    ApilErrorResult(BACNET_ERROR_CLASS_SERVICES, BACNET_ERROR_CODE_OTHER);
constexpr ServerResult kErrorResourcesOther =
    ApilErrorResult(BACNET_ERROR_CLASS_RESOURCES, BACNET_ERROR_CODE_OTHER);
// Internal outcomes of a handler: abort for want of segmentation, drop.
constexpr ServerResult kAbortSegmentation = 21;
constexpr ServerResult kDrop = 22;
// A status equal to this hands the request to the application: the dispatch only moves the user
// word from queued to with-dispatch and returns the status.
constexpr ServerResult kTakenForApplication = 61;
// A served request's buffer holds at least a short Error.
constexpr uint32_t kLeastAnswerRoom = 25;
// A descriptor's size function returns this to refuse a request. An unconfirmed request is then
// dropped, and a confirmed one is rejected as out of range.
constexpr uint32_t kSizeRefused = 0xFFFFFFFF;
// Room at the head of a confirmed request's block for the sender's address and then the local
// address, ahead of the decoded record.
constexpr uint32_t kAddressSlots = 2 * sizeof(VelmoraAddress);

constexpr ApilBuiltinHandler kBuiltins[APIL_UNCONFIRMED_ROWS] = {ApilOnIAm, ApilOnIHave};

struct Tables {
  PlatMutex lock;
  ApilHandlerRow confirmed[APIL_CONFIRMED_ROWS] PLAT_GUARDED_BY(lock) = {};
  ApilHandlerRow unconfirmed[APIL_UNCONFIRMED_ROWS] PLAT_GUARDED_BY(lock) = {};
  ApilPrivateTransferHandler private_transfer PLAT_GUARDED_BY(lock) = nullptr;
  void* private_context PLAT_GUARDED_BY(lock) = nullptr;
};
Tables g_tables;

// Returns null for an unknown table or a service past its rows. Callers hold g_tables.lock.
ApilHandlerRow* RowOf(uint8_t table, uint32_t service) {
  if (table == APIL_TABLE_CONFIRMED)
    return service < APIL_CONFIRMED_ROWS ? &g_tables.confirmed[service] : nullptr;
  if (table == APIL_TABLE_UNCONFIRMED)
    return service < APIL_UNCONFIRMED_ROWS ? &g_tables.unconfirmed[service] : nullptr;
  return nullptr;
}

bool AcceptsAllProcessIds() { return TsmlConfigActive()->All_Process_IDs != 0; }

// A notification names its subscriber's process identifier first: a tag
// whose low three bits give the length of the unsigned value behind it.
uint32_t ProcessIdOf(const uint8_t* data, uint32_t length) {
  if (length == 0) return 0;
  // For example, octets 21 05 give n = 1 and identifier 5. A length above 4 or a short payload
  // returns 0. An unconfirmed notification then goes to any process, while a confirmed one is
  // rejected.
  uint32_t n = data[0] & 0x07;
  if (n > 4 || length < 1 + n) return 0;
  return AsnUnpackUnsigned(n, data + 1);
}

uint32_t DecodedSize(const VelmoraHookDescriptor* d, const uint8_t* data, uint32_t length) {
  if (!d) return 0;
  // A size function, when set, overrides the fixed size. No descriptor means nothing to decode.
  return d->size ? d->size(data, length) : d->decoded_size;
}

void Decode(const VelmoraHookDescriptor* d, const uint8_t* data, uint32_t length, uint8_t* record,
            uint32_t size) {
  if (!d || !d->decode || size == 0) return;
  AsnCursor cursor = AsnCursorOver(const_cast<uint8_t*>(data), length);
  uint8_t* arena = record + size;
  d->decode(&cursor, record, &arena);
}

VelmoraAddress PublicOf(const LinkAddress& a) {
  VelmoraAddress p{};
  AddrToPublic(&a, &p);
  return p;
}

// Makes sure the request's buffer can take the answer; false when the
// request had to be dropped.
bool AnswerRoom(SrvTsm* tsm, TsmSrvInfo* info) {
  // For example, a 10-octet request in a 12-octet buffer is copied into a new 25-octet PDU that
  // the transaction then holds. Info is then read again so it names the new buffer. If the
  // allocation fails, the transaction is discarded.
  if (info->capacity >= kLeastAnswerRoom) return true;
  PduDesc bigger{};
  if (!PduDescAlloc(kLeastAnswerRoom, &bigger)) {
    TsmlSrvDiscard(tsm);
    return false;
  }
  std::memcpy(bigger.data, info->data, info->length);
  bigger.length = info->length;
  return TsmSrvBufSet(tsm, &bigger) && TsmSrvInfoGet(tsm, info);
}

// Sends the outcome from the request's own buffer; a send that fails
// drops the request.
int Answer(SrvTsm* tsm, const TsmSrvInfo& info, ServerResult r) {
  // A result of 0 sends nothing and leaves the transaction as it is.
  if (r == 0) return 0;
  PduDesc data{nullptr, info.data, 0, info.capacity};
  uint16_t kind = 0;
  auto oneOctet = [&](uint16_t k, uint32_t octet) {
    data.data[0] = uint8_t(octet);
    data.length = 1;
    kind = k;
  };
  if (ApilIsErrorResult(r)) {
    data.length = ApilEncodeStatusError(r, {info.data, info.capacity});
    kind = kKindError;
  } else if (ApilIsAbortResult(r)) {
    oneOctet(kKindAbort, ApilResultReason(r));
  } else if (ApilIsRejectResult(r)) {
    oneOctet(kKindReject, ApilResultReason(r));
  } else if (r == kKindAck || r == kKindError) {
    // A handler's Ack or Error is already in the buffer, so the buffer's current length is sent
    // unchanged.
    data.length = info.length;
    kind = uint16_t(r);
    ApilNoRelease(tsm, data.data);
  } else if (r == kAbortSegmentation) {
    // The abort reason depends only on whether the request arrived segmented.
    oneOctet(kKindAbort, info.segmented ? 1 : 4);
  } else if (r == kDrop) {
    TsmSrvBufTake(tsm, nullptr);
    return TsmlSrvDiscard(tsm);
  }
  // Any other result has no kind: the send refuses it.
  int status = TsmlSend(tsm, kind, &data);
  if (status != 0) TsmlSrvDiscard(tsm);
  return status;
}

}  // namespace

void ApilNoRelease(void*, void*) {}

// A null handler clears the row. A set row keeps its descriptor, which later supplies the size and
// the decoder for that service's requests.
bool ApilHandlerSet(const VelmoraHookDescriptor* descriptor, VelmoraServiceHook handler) {
  if (!descriptor) return false;
  PlatMutexGuard g(g_tables.lock);
  ApilHandlerRow* row = RowOf(descriptor->table, descriptor->service);
  if (!row) return false;
  *row = handler ? ApilHandlerRow{handler, descriptor} : ApilHandlerRow{};
  return true;
}

ApilHandlerRow ApilHandlerGet(uint8_t table, uint32_t service) {
  PlatMutexGuard g(g_tables.lock);
  ApilHandlerRow* row = RowOf(table, service);
  return row ? *row : ApilHandlerRow{};
}

void TsmlHandlerTablesClear() {
  PlatMutexGuard g(g_tables.lock);
  for (auto& row : g_tables.confirmed)
    row = {};
  for (auto& row : g_tables.unconfirmed)
    row = {};
  g_tables.private_transfer = nullptr;
  g_tables.private_context = nullptr;
}

bool TsmlSetPrivateTransferHandler(ApilPrivateTransferHandler handler, void* context) {
  PlatMutexGuard g(g_tables.lock);
  g_tables.private_transfer = handler;
  g_tables.private_context = context;
  return true;
}

uint32_t TsmlPrivateTransferCall(SrvTsm* tsm, const TsmSrvInfo* description) {
  ApilPrivateTransferHandler handler;
  void* context;
  {
    PlatMutexGuard g(g_tables.lock);
    handler = g_tables.private_transfer;
    context = g_tables.private_context;
  }
  // The pair is copied under the lock and the handler is called outside it. With no handler, the
  // result is 1, the same as a handler that lets the request go on.
  return handler ? handler(context, tsm, description) : 1;
}

void TsmlHookUnconfirmed(IpcMsg* message) {
  const uint8_t* h = IpcMsgGetHeader(message);
  const uint8_t service = h[IPC_OFF_SERVICE];
  LinkAddress local{}, sender{};
  LinkAddressRead({h, IPC_HEADER_SIZE}, IPC_OFF_LOCAL_ADDR, &local);
  LinkAddressRead({h, IPC_HEADER_SIZE}, IPC_OFF_REMOTE_ADDR, &sender);
  // The local address must carry neither a network nor a nonzero net, or else have net 0xFFFF. Any
  // other address, or a service past the table, is logged and drained.
  const bool localOk = (!local.net_present && local.net == 0) || local.net == 0xFFFF;
  if (service >= APIL_UNCONFIRMED_ROWS || !localOk) {
    OsaLog(OSA_LOG_ERROR, "Invalid parameters of unconfirmed TSM");
    TsmlDrain();
    return;
  }
  const ApilHandlerRow row = ApilHandlerGet(APIL_TABLE_UNCONFIRMED, service);
  const ApilBuiltinHandler builtin = kBuiltins[service];
  if (!row.handler && !builtin) return;
  const uint8_t* data = IpcMsgGetPayload(message);
  const uint32_t length = IpcMsgGetPayloadLength(message);
  if (!AsnCheckUnconfirmedRequest(service, data, length)) return;
  // COV and event notifications reach only the process they name (0: any).
  if ((service == BACNET_UNCONFIRMED_COV_NOTIFICATION ||
       service == BACNET_UNCONFIRMED_EVENT_NOTIFICATION) &&
      !AcceptsAllProcessIds()) {
    uint32_t pid = ProcessIdOf(data, length);
    if (pid != 0 && !TsmlProcessIdKnown(pid)) return;
  }
  if (row.handler) {
    const uint32_t size = DecodedSize(row.descriptor, data, length);
    if (size == kSizeRefused) return;
    uint8_t* block = nullptr;
    // A zero size gives the handler a null record. A failed allocation drops the message, and the
    // built-in handler does not run either.
    if (size != 0) {
      block = static_cast<uint8_t*>(OsaMemAlloc(size));
      if (!block) return;
      Decode(row.descriptor, data, length, block, size);
    }
    const VelmoraAddress from = PublicOf(sender), at = PublicOf(local);
    const uint32_t result = row.handler(nullptr, &from, &at, block);
    // The record is freed as soon as the handler returns, so the handler must not keep the
    // pointer. Only a result of 1 lets the built-in handler run as well.
    OsaMemFree(block);
    if (result != 1) return;
  }
  if (builtin) builtin(h, data, length);
}

int32_t TsmlHookServer(int status, SrvTsm* tsm) {
  TsmlServerDispatch(status, tsm);
  // The single-transaction hook always reports -1, whatever the dispatch did. The multi hook
  // passes the dispatch's status on.
  return -1;
}

int TsmlHookServerMulti(int status, SrvTsm* tsm) { return TsmlServerDispatch(status, tsm); }

int TsmlServerDispatch(int status, SrvTsm* tsm) {
  if (status == int(kTakenForApplication)) {
    TsmSrvUserWordSwap(tsm, APIL_SRV_QUEUED, APIL_SRV_WITH_DISPATCH);
    return status;
  }
  if (status != 0) return status;
  TsmSrvInfo info{};
  // If the hook cannot begin, the transaction is discarded here. If AnswerRoom fails, the
  // transaction was already discarded, so 0 is returned.
  if (!ApilSrvHookBegin(tsm, &info)) return TsmlSrvDiscard(tsm);
  if (!AnswerRoom(tsm, &info)) return 0;
  ApilHandlerRow row{};
  ServerResult r = TsmlHandlerLookup(&row, info.service);
  // APIL_RESULT_ACK from the lookup means a handler is there to run, not an answer to send.
  if (r == APIL_RESULT_ACK) r = TsmlDispatchConfirmed(tsm, &info, &row);
  return Answer(tsm, info, r);
}

ServerResult TsmlHandlerLookup(ApilHandlerRow* row, uint32_t service) {
  *row = ApilHandlerGet(APIL_TABLE_CONFIRMED, service);
  if (row->handler) return APIL_RESULT_ACK;
  if (service == BACNET_SERVICE_PRIVATE_TRANSFER) {
    PlatMutexGuard g(g_tables.lock);
    if (g_tables.private_transfer) return APIL_RESULT_ACK;
  }
  // The library serves no confirmed service of its own.
  return kRejectUnrecognized;
}

ServerResult TsmlDispatchConfirmed(SrvTsm* tsm, const TsmSrvInfo* d, const ApilHandlerRow* row) {
  if (uint32_t check = AsnCheckConfirmedRequest(d->service, d->data, d->length))
    return ApilServerResultOf(check);
  if ((d->service == BACNET_SERVICE_COV_NOTIFICATION ||
       d->service == BACNET_SERVICE_EVENT_NOTIFICATION) &&
      !AcceptsAllProcessIds()) {
    uint32_t pid = ProcessIdOf(d->data, d->length);
    // Unlike on the unconfirmed path, a confirmed notification naming no process is rejected, and
    // one naming an unknown process gets an Error.
    if (pid == 0) return kRejectOutOfRange;
    if (!TsmlProcessIdKnown(pid)) return kErrorServicesOther;
  }
  // A private-transfer handler that returns anything but 1 ends the dispatch with 0, so Answer
  // sends nothing.
  if (d->service == BACNET_SERVICE_PRIVATE_TRANSFER && TsmlPrivateTransferCall(tsm, d) != 1)
    return 0;
  if (row->handler) {
    ServerResult r = TsmlConfirmedHandlerCall(row, tsm, d);
    // A row handler's result of 1 comes back as APIL_RESULT_ACK. Like having no row handler, it
    // ends in a reject as unrecognized.
    if (r != APIL_RESULT_ACK) return r;
  }
  return kRejectUnrecognized;
}

ServerResult TsmlConfirmedHandlerCall(const ApilHandlerRow* row, SrvTsm* tsm, const TsmSrvInfo* d) {
  const uint32_t size = DecodedSize(row->descriptor, d->data, d->length);
  if (size == kSizeRefused) return kRejectOutOfRange;
  // The block holds the sender's address, the local address, then the decoded record of size
  // octets. If allocation fails, the request is answered with a resources Error.
  auto* block = static_cast<uint8_t*>(OsaMemAlloc(size_t(kAddressSlots) + size));
  if (!block) return kErrorResourcesOther;
  Decode(row->descriptor, d->data, d->length, block + kAddressSlots, size);
  const VelmoraAddress from = PublicOf(d->remote), at = PublicOf(d->local);
  std::memcpy(block, &from, sizeof from);
  std::memcpy(block + sizeof from, &at, sizeof at);
  // From here the block goes with the transaction.
  if (ApilSrvHookReturn(tsm, block) != 1) {
    OsaMemFree(block);
    return 0;
  }
  const uint32_t result = row->handler(tsm, reinterpret_cast<VelmoraAddress*>(block),
                                       reinterpret_cast<VelmoraAddress*>(block + sizeof from),
                                       size != 0 ? block + kAddressSlots : nullptr);
  // The end hook is told whether the result was nonzero. If the hook fails, nothing is sent.
  if (!ApilSrvHookEnd(tsm, result != 0)) return 0;
  if (result == 1) {
    // A result of 1 swaps a null block into the user word and frees the block, then continues as
    // not handled. Any other result keeps the block with the transaction and goes to Answer.
    TsmSrvUserWordSwapBlock(tsm, APIL_SRV_WITH_DISPATCH, APIL_SRV_WITH_DISPATCH, nullptr);
    OsaMemFree(block);
    return APIL_RESULT_ACK;
  }
  return result;
}
