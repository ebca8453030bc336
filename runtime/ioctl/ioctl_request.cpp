// Request objects behind their handles: the module's table, the growing
// body, creation, deletion, cloning and the per-request settings.
#include "runtime/ioctl/ioctl_request.h"

#include <atomic>
#include <cstring>

#include "bacnet/asn_check.h"
#include "bacnet/asn_service.h"
#include "bacnet/asn_status.h"
#include "runtime/apil/apil_hooks.h"
#include "runtime/ioctl/ioctl_body.h"
#include "runtime/osa/handle_table.h"
#include "runtime/osa/osa.h"
#include "runtime/platform/plat_mutex.h"
#include "runtime/platform/plat_sync.h"

namespace {

constexpr uint32_t kTableHint = 16;

// The table lives from the first request (or server registration) after a
// start-up until the library's end hook.
PlatMutex g_initLock;
// Published by IoctlModuleInit under g_initLock and swapped to null by cleanup; other readers load
// it unlocked and treat null as a module not yet started.
std::atomic<HandleTable*> g_table{nullptr};
std::atomic<bool> g_ready{false};

}  // namespace

// What takes the table's lock. Only this file can hold it, and its headers
// cannot name it: the rule is declared here, ahead of every caller.
bool IoctlModuleInit() PLAT_REQUIRES(!g_initLock);
// Callers must not hold g_initLock, since this reaches IoctlModuleInit, which takes it.
VelmoraIoctlHandle VelmoraIoctlCreate() PLAT_REQUIRES(!g_initLock);

namespace {

// Free callback given to the table at creation: drops both message buffers, then the request
// itself.
void RequestFree(void* object) {
  auto* r = static_cast<IoctlRequest*>(object);
  PduDescFree(&r->request.pdu);
  PduDescFree(&r->reply);
  OsaMemFree(r);
}

// End hook: clears g_ready first, and the exchange makes a repeat run find null and destroy
// nothing.
void IoctlModuleCleanup() PLAT_REQUIRES(!g_initLock) {
  PlatMutexGuard guard(g_initLock);
  g_ready = false;
  if (HandleTable* table = g_table.exchange(nullptr)) HandleTableDestroy(table);
}

// Sums in 64 bits so the length cannot wrap, and grows to the next step above the need: with a
// step of 256, length 250 plus 10 bytes needs 260 and gets 512. The writer must lie at the start
// of an IoctlBuffer for the cast to reach its pdu.
bool BufferWrite(TagStreamWriter* writer, const uint8_t* bytes, uint32_t count) {
  if (count == 0) return true;
  PduDesc& d = reinterpret_cast<IoctlBuffer*>(writer)->pdu;
  const uint64_t need = uint64_t(d.length) + count;
  if (!d.msg || need > d.capacity) {
    const uint64_t capacity = (need / IOCTL_BUFFER_STEP + 1) * IOCTL_BUFFER_STEP;
    if (capacity > IPC_MSG_PAYLOAD_LIMIT || !PduDescGrow(uint32_t(capacity), &d)) return false;
  }
  std::memcpy(d.data + d.length, bytes, count);
  d.length += count;
  return true;
}

// A copy in a new message of the same capacity.
bool PduCopy(const PduDesc& from, PduDesc* to) {
  *to = {};
  // A source without a message gives an empty target and counts as success; otherwise the capacity
  // is the larger of the source's capacity and length.
  if (!from.msg) return true;
  if (!PduDescAlloc(from.capacity > from.length ? from.capacity : from.length, to)) return false;
  if (from.length) std::memcpy(to->data, from.data, from.length);
  to->length = from.length;
  return true;
}

// A value outside the enum matches nothing.
bool StateMatches(uint32_t state, uint32_t wanted, IoctlMatch match) {
  switch (match) {
    case IoctlMatch::AnyBit:
      return (state & wanted) != 0;
    case IoctlMatch::Exactly:
      return state == wanted;
    case IoctlMatch::AnyState:
      return true;
  }
  return false;
}

}  // namespace

// Returns at once after an earlier success; if the hooks cannot be set, the table is unpublished
// and destroyed so a later call starts over.
bool IoctlModuleInit() {
  PlatMutexGuard guard(g_initLock);
  if (g_ready) return true;
  HandleTable* table = HandleTableCreate(kTableHint, RequestFree);
  if (!table) return false;
  g_table = table;
  if (!ApilSetAsyncHooks(IoctlTsmEvent, IoctlModuleCleanup)) {
    g_table = nullptr;
    HandleTableDestroy(table);
    return false;
  }
  g_ready = true;
  return true;
}

bool IoctlModuleReady() { return g_ready.load(); }

// Null before the table exists, on allocation failure or on handle 0. The request comes back held
// by its caller (try_lock 0) with one reference.
IoctlRequest* IoctlRequestNew(uint32_t state) {
  HandleTable* table = g_table.load();
  if (!table) return nullptr;
  auto* r = static_cast<IoctlRequest*>(OsaMemAlloc(sizeof(IoctlRequest)));
  if (!r) return nullptr;
  std::memset(r, 0, sizeof *r);
  // Taken by its creator until it is ready for others.
  r->try_lock = 0;
  r->state = state;
  r->request.writer.write = BufferWrite;
  r->refs = 1;
  const VelmoraIoctlHandle handle = HandleTableInsert(table, r);
  // Not in the table yet, so it is freed directly.
  if (handle == 0) {
    RequestFree(r);
    return nullptr;
  }
  r->handle = handle;
  return r;
}

void IoctlRequestDelete(IoctlRequest* r) {
  PduDescFree(&r->request.pdu);
  PduDescFree(&r->reply);
  r->cursor = {};
  HandleTableRemove(g_table.load(), r->handle);
}

// Undoes a take: try_lock goes back up by one, then the table reference is released.
void IoctlRequestGive(IoctlRequest* r) {
  PlatAtomicIncrement(&r->try_lock);
  HandleTableRelease(g_table.load(), r);
}

bool IoctlRequestCloseBlock(IoctlRequest* r, uint32_t tagNumber) {
  // Tag numbers above 254 are refused before anything is written.
  if (tagNumber > 254) return false;
  return TagStreamWriteHeader(&r->request.writer, TagClosing(tagNumber), 0);
}

bool IoctlSkipReplyFrame(IoctlRequest* r) { return IoctlSkipFrame(&r->cursor); }

// Takes by decrement: a request given back sits at try_lock 1, so the first taker reaches 0 and
// any other result fails at once. Each failure after the lookup gives back both the decrement and
// the lookup, leaving request_ null.
IoctlTaken::IoctlTaken(VelmoraIoctlHandle handle, uint32_t state, IoctlMatch match) {
  HandleTable* table = g_table.load();
  if (!call_ || !table) return;
  auto* r = static_cast<IoctlRequest*>(HandleTableLookup(table, handle));
  if (!r) return;
  // A second user fails at once instead of waiting.
  if (PlatAtomicDecrement(&r->try_lock) != 0) {
    IoctlRequestGive(r);
    return;
  }
  if (!StateMatches(r->state, state, match)) {
    IoctlRequestGive(r);
    return;
  }
  request_ = r;
}

// A second call does nothing, since request_ is cleared.
void IoctlTaken::Give() {
  if (request_) IoctlRequestGive(request_);
  request_ = nullptr;
}

// A reply starting with opening tag 0 is a private-transfer Error PDU; anything else must begin
// with two enumerated values, class then code. Null or empty data gives false.
bool IoctlErrorPair(const uint8_t* data, uint32_t length, uint32_t* errorClass,
                    uint32_t* errorCode) {
  if (!data || length == 0) return false;
  if (data[0] == TagOpening(0)) {
    return AsnCheckErrorPdu(BACNET_SERVICE_PRIVATE_TRANSFER, data, length) &&
           AsnDecodePrivateTransferError(data, length, errorClass, errorCode, nullptr, nullptr) ==
               ASN_OK;
  }
  TagCursor c{data, length};
  return TagCursorReadU32(&c, TAG_ENUMERATED, errorClass) &&
         TagCursorReadU32(&c, TAG_ENUMERATED, errorCode);
}

// On a failed frame write the request is deleted and 0 returned, but the take is given back either
// way.
VelmoraIoctlHandle VelmoraIoctlCreate() {
  ApilCall call;
  if (!call || !IoctlModuleInit()) return 0;
  IoctlRequest* r = IoctlRequestNew(IOCTL_STATE_BUILT);
  if (!r) return 0;
  r->completion = IoctlSkipReplyFrame;
  VelmoraIoctlHandle handle = r->handle;
  if (!IoctlWriteFrame(&r->request.writer)) {
    IoctlRequestDelete(r);
    handle = 0;
  }
  IoctlRequestGive(r);
  return handle;
}

bool VelmoraIoctlDelete(VelmoraIoctlHandle handle) {
  IoctlTaken r(handle, IOCTL_BIT_DELETE);
  if (!r) return false;
  IoctlRequestDelete(r.get());
  return true;
}

VelmoraIoctlHandle VelmoraIoctlClone(VelmoraIoctlHandle handle) {
  IoctlTaken r(handle, IOCTL_BIT_CLONE);
  if (!r) return 0;
  IoctlRequest* c = IoctlRequestNew(r->state);
  if (!c) return 0;
  c->completion = r->completion;
  c->callback = r->callback;
  c->user_data = r->user_data;
  c->creator_word = r->creator_word;
  c->result = r->result;
  VelmoraIoctlHandle clone = c->handle;
  if (PduCopy(r->request.pdu, &c->request.pdu) && PduCopy(r->reply, &c->reply)) {
    // The cursor keeps its offset: 10 bytes into the source reply becomes 10 bytes into the copy,
    // with the same remaining count.
    if (r->cursor.next && r->reply.data)
      c->cursor = {c->reply.data + (r->cursor.next - r->reply.data), r->cursor.remaining};
  } else {
    IoctlRequestDelete(c);
    clone = 0;
  }
  IoctlRequestGive(c);
  return clone;
}

bool VelmoraIoctlSetCallback(VelmoraIoctlHandle handle, IoctlUserCallback callback,
                             uint32_t userData) {
  // Only while the state is exactly IOCTL_STATE_BUILT.
  IoctlTaken r(handle, IOCTL_STATE_BUILT, IoctlMatch::Exactly);
  if (!r) return false;
  r->callback = callback;
  r->user_data = userData;
  return true;
}

uint32_t VelmoraIoctlGetUserData(VelmoraIoctlHandle handle) {
  // A handle that cannot be taken yields 0, the same as stored user data 0.
  IoctlTaken r(handle, 0, IoctlMatch::AnyState);
  return r ? r->user_data : 0;
}

bool VelmoraIoctlGetStatus(VelmoraIoctlHandle handle, VelmoraStatus* status) {
  IoctlTaken r(handle, IOCTL_BIT_GET);
  if (!r || !status) return false;
  *status = r->result;
  return true;
}

bool IoctlGetFailure(VelmoraIoctlHandle handle, VelmoraFailure* failure) {
  IoctlTaken r(handle, IOCTL_STATE_DONE, IoctlMatch::Exactly);
  if (!r || !failure) return false;
  const uint8_t* data = r->reply.data;
  // Without a reply message both the length and the reason are 0.
  const uint32_t length = r->reply.msg ? r->reply.length : 0;
  const uint32_t reason = length ? data[0] : 0;
  // Reject and abort pass the reply's first byte as the reason; results other than these three
  // give false.
  switch (r->result) {
    case VELMORA_STATUS_BACNET_ERROR: {
      uint32_t errorClass, errorCode;
      return IoctlErrorPair(data, length, &errorClass, &errorCode) &&
             VelmoraFailureInitError(failure, errorClass, errorCode);
    }
    case VELMORA_STATUS_BACNET_REJECT:
      return VelmoraFailureInitReject(failure, reason);
    case VELMORA_STATUS_BACNET_ABORT:
      return VelmoraFailureInitAbort(failure, reason);
    default:
      return false;
  }
}
