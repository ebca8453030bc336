/*
 * Runs the delivery threads that take received work from the transaction layer and hand it to the
 * installed hooks. It also carries the small user-word steps by which the interface moves client
 * and server transactions along. ApilInstallHooks stores the hooks in g_hooks before any thread
 * starts, and each thread runs Run with its kThreads row. ApilRemoveHooks drains the layer, then
 * stops the threads in reverse order. The alternate completion hook, the end hook and the
 * private-transfer setter are atomics, because they can change while the threads run. The I-Am and
 * I-Have handlers feed what devices announce into the device image table while holding the image
 * lock.
 */
#include "runtime/apil/apil_hooks.h"

#include <atomic>

#include "bacnet/asn_status.h"
#include "bacnet/asn_tag.h"
#include "bacnet/bacnet_enums.h"
#include "runtime/apil/apil.h"
#include "runtime/apil/apil_dispatch.h"
#include "runtime/apil/apil_image.h"
#include "runtime/apil/apil_status.h"
#include "runtime/ipc/ipc_status.h"
#include "runtime/osa/osa.h"

namespace {

// These are compared with the int statuses the waits return, hence the casts.
constexpr int kNotOpen = int(IPC_STATUS_BUSY);
constexpr int kClosing = int(IPC_STATUS_CLOSING);

// Holds one slot per delivery thread plus the start hook. A null slot means that thread is never
// started, so the bodies can call their slot without testing it.
struct Hooks {
  ApilUnconfirmedHook unconfirmed;
  ApilServerHook server;
  ApilServerMultiHook server_multi;
  ApilAsyncHook async;
  ApilThreadStartHook thread_start;
};
// Written before the threads start, read by them.
Hooks g_hooks{};
// Set only after every requested thread has started. ApilSetAsyncHooks and
// ApilSetPrivateTransferHandler refuse while it is false.
std::atomic<bool> g_installed{false};
// Any thread may ask for it while the hooks come and go.
std::atomic<ApilPrivateTransferSetter> g_privateTransfer{nullptr};
// AsyncBody loads this for each completion and uses it instead of g_hooks.async when the
// transaction's user word is TSM_WORD_IOCTL.
std::atomic<ApilAsyncHook> g_altCompletion{nullptr};
// ApilRemoveHooks exchanges this with null, so a second removal finds nothing to run.
std::atomic<ApilEndHook> g_endHook{nullptr};

// A wait that reports the layer closing (or already closed) ends a thread.
bool Ends(int status) { return status == kClosing || status == kNotOpen; }

// Runs the optional start hook on the new thread before its first wait. AsyncBody does not call
// it.
void Started() {
  if (g_hooks.thread_start) g_hooks.thread_start();
}

// Waits without limit (-1) for each message, hands it to the hook, then frees it, so the hook must
// not keep the message. Any other non-zero status is skipped and the wait repeats.
void UnconfirmedBody() {
  Started();
  for (;;) {
    IpcMsg* m = nullptr;
    int status = TsmlUnconfirmedWait(&m, -1);
    if (Ends(status)) return;
    if (status != 0) continue;
    g_hooks.unconfirmed(m);
    IpcMsgFree(m);
  }
}

// The hook's return value becomes the timeout of the next wait, and every status except closing
// reaches the hook. The first wait has no limit.
void ServerBody() {
  Started();
  int32_t wait = -1;
  for (;;) {
    SrvTsm* t = nullptr;
    int status = TsmlSrvWait(&t, wait);
    if (Ends(status)) return;
    wait = g_hooks.server(status, t);
  }
}

// Ends only when the layer closes: a failed or empty wait is waited again.
void ServerMultiBody() {
  Started();
  for (;;) {
    SrvTsm* t = nullptr;
    int status = TsmlSrvMultiWait(&t, -1);
    if (Ends(status)) return;
    // Only statuses 0 and 61 reach the hook; any other is dropped.
    if (status == 0 || status == 61) g_hooks.server_multi(status, t);
  }
}

// Delivers each finished asynchronous client transaction with its outcome. Unlike the other three
// bodies, it does not run the start hook.
void AsyncBody() {
  for (;;) {
    CliTsm* t = nullptr;
    int status = TsmlAsyncWait(&t, -1);
    if (Ends(status)) return;
    // ASN_NO_ROOM from encoding is reported as a too-long response, so the hooks see one status
    // for both.
    if (status == ASN_NO_ROOM) status = int(IPC_STATUS_RESPONSE_TOO_LONG);
    // Only OK, no-memory and too-long outcomes are delivered; any other is skipped.
    if (status != int(IPC_STATUS_OK) && status != int(IPC_STATUS_NO_MEMORY) &&
        status != int(IPC_STATUS_RESPONSE_TOO_LONG))
      continue;
    ApilAsyncHook alt = g_altCompletion.load();
    // Swapping TSM_WORD_IOCTL for itself tests the word without changing it. An ioctl transaction
    // goes to the alternate hook when one is set; every other one goes to the installed async
    // hook.
    if (alt && TsmCliUserWordSwap(t, TSM_WORD_IOCTL, TSM_WORD_IOCTL) == TSM_WORD_IOCTL)
      alt(status, t);
    else
      g_hooks.async(status, t);
  }
}

// Pairs a thread name with its body. The index in kThreads matches g_threads and the order of the
// hooks in ApilInstallHooks.
struct ThreadRow {
  const char* name;
  void (*body)();
};
constexpr ThreadRow kThreads[4] = {
    {APIL_THREAD_UNCONFIRMED, UnconfirmedBody},
    {APIL_THREAD_SERVER, ServerBody},
    {APIL_THREAD_SERVER_MULTI, ServerMultiBody},
    {APIL_THREAD_ASYNC, AsyncBody},
};
// A slot is null where no thread runs, and StopThread tests that.
OsaThread g_threads[4] = {};

// Entry point of every delivery thread: it names the platform thread after its row, then runs the
// body until that returns.
void Run(void* arg) {
  const auto* row = static_cast<const ThreadRow*>(arg);
  PlatThreadSetName(row->name);
  row->body();
}

// Waits up to APIL_THREAD_STOP_MS for thread i to end, then forgets the handle. A second stop of
// the same index returns at once.
void StopThread(int i) {
  if (!g_threads[i]) return;
  OsaThreadWaitStop(g_threads[i], APIL_THREAD_STOP_MS, kThreads[i].name);
  g_threads[i] = nullptr;
}

// The install half of APIL_HOOK_BINDING. It passes all four of the layer's handlers, so all four
// threads start, and uses ApilThreadStart as the start hook.
bool InstallLibraryHooks() {
  return ApilInstallHooks(TsmlHookUnconfirmed, TsmlHookServer, TsmlHookServerMulti, TsmlHookAsync,
                          TsmlSetPrivateTransferHandler, ApilThreadStart);
}

// The element at p of the payload, when it lies inside it.
uint32_t ElementIn(const uint8_t* p, const uint8_t* end) {
  // Zero means both "no element" and a failed skip, so callers treat a zero length as absent. For
  // example, p == end gives 0 without reading anything.
  if (p >= end) return 0;
  int32_t n = AsnTagSkipElement(p, end);
  return n > 0 ? uint32_t(n) : 0;
}

LinkAddress Sender(const uint8_t* header) {
  LinkAddress a{};
  // The sender's address sits at IPC_OFF_REMOTE_ADDR inside the fixed-size IPC header.
  LinkAddressRead({header, IPC_HEADER_SIZE}, IPC_OFF_REMOTE_ADDR, &a);
  return a;
}

// The instance of the device identifier the payload opens with.
bool DeviceInstance(const uint8_t* payload, uint32_t length, uint32_t* instance) {
  // Requires at least five octets with 0xC4 as the first, and reads the instance from the four
  // octets after it.
  if (length < 5 || payload[0] != 0xC4) return false;
  *instance = AsnPackedObjectInstance(payload + 1);
  return true;
}

}  // namespace

const TsmlHookBinding APIL_HOOK_BINDING = {InstallLibraryHooks, ApilRemoveHooks};

// The image lock is released only if ApilLock took it. If it cannot be taken, the thread goes on
// without waiting.
void ApilThreadStart() {
  if (ApilLock()) ApilUnlock();
}

bool ApilInstallHooks(ApilUnconfirmedHook unconfirmed, ApilServerHook server,
                      ApilServerMultiHook serverMulti, ApilAsyncHook async,
                      ApilPrivateTransferSetter privateTransfer, ApilThreadStartHook threadStart) {
  // Stored before any thread starts, so each body finds its slot already set.
  g_hooks = {unconfirmed, server, serverMulti, async, threadStart};
  const bool given[4] = {unconfirmed != nullptr, server != nullptr, serverMulti != nullptr,
                         async != nullptr};
  for (int i = 0; i < 4; ++i) {
    if (!given[i]) continue;
    // The kThreads row is the thread argument. The const_cast only fits the void* parameter; Run
    // reads the row as const.
    g_threads[i] = OsaThreadCreate(Run, const_cast<ThreadRow*>(&kThreads[i]));
    if (g_threads[i]) continue;
    // On a failed start, the layer is drained first and then the threads already started are
    // stopped in reverse order. g_installed stays false.
    TsmlDrain();
    for (int k = i - 1; k >= 0; --k)
      StopThread(k);
    return false;
  }
  // Set only after every thread has started, so a partial install never exposes the
  // private-transfer setter.
  g_privateTransfer = privateTransfer;
  g_installed = true;
  return true;
}

void ApilRemoveHooks() {
  // Cleared first, so the setters refuse during shut-down.
  g_installed = false;
  g_privateTransfer = nullptr;
  // Drained before the threads are joined, so that their waits can end. Threads stop in the
  // reverse of their start order.
  TsmlDrain();
  for (int i = 3; i >= 0; --i)
    StopThread(i);
  // The completion hook of this start-up is none of the next one's.
  g_altCompletion = nullptr;
  // The exchange runs the end hook at most once for each ApilSetAsyncHooks call, even if removal
  // is repeated.
  if (ApilEndHook end = g_endHook.exchange(nullptr)) end();
}

bool ApilSetAsyncHooks(ApilAsyncHook completion, ApilEndHook end) {
  if (!g_installed) return false;
  g_altCompletion = completion;
  g_endHook = end;
  return true;
}

bool ApilSetPrivateTransferHandler(ApilPrivateTransferHandler handler, void* context) {
  ApilPrivateTransferSetter set = g_privateTransfer.load();
  // Loads the setter once, so a removal in between cannot null it between the test and the call.
  // The result is false when the hooks are not installed, no setter is stored, or the setter
  // refuses.
  return g_installed && set && set(handler, context);
}

// Narrows the layer's outcome to the statuses the interface reports. OK, too-long and timeout pass
// through, closing becomes not-started, and anything else becomes a general failure.
int ApilWaitResponse(CliTsm* tsm, int32_t timeoutMs) {
  int status = TsmCliWait(tsm, timeoutMs);
  switch (status) {
    case int(IPC_STATUS_OK):
    case int(IPC_STATUS_RESPONSE_TOO_LONG):
    case int(IPC_STATUS_WAIT_TIMEOUT):
      return status;
    case 18:  // the encoder's end of room
      return int(IPC_STATUS_RESPONSE_TOO_LONG);
    case kClosing:
      return int(IPC_STATUS_NOT_STARTED);
    default:
      return int(IPC_STATUS_FAILED);
  }
}

// Caches the two elements after the five-octet device identifier, Max_APDU_Length_Accepted and
// Segmentation_Supported, in the sender's image. The device is bound as learnt, not static, at the
// address the message came from.
void ApilOnIAm(const uint8_t* header, const uint8_t* payload, uint32_t length) {
  uint32_t instance = 0;
  if (!DeviceInstance(payload, length, &instance)) return;
  const uint8_t* end = payload + length;
  const uint8_t* apdu = payload + 5;
  const uint32_t apduLength = ElementIn(apdu, end);
  const uint8_t* segmentation = apdu + apduLength;
  // Segmentation is read only when the APDU element parsed, because it lies after it. For example,
  // a payload of just the identifier gives both lengths 0 and only binds the device.
  const uint32_t segmentationLength = apduLength ? ElementIn(segmentation, end) : 0;
  const LinkAddress from = Sender(header);
  // The guard holds the image lock through binding and caching, and releases it on every return.
  ApilImageGuard g(ApilImageLock());
  DeviceImage* d = nullptr;
  uint32_t status = DeviceImageBind(&d, &from, instance, false);
  // APIL_DEVICE_EXISTS counts as success, so an existing image is updated.
  if (status != 0 && status != APIL_DEVICE_EXISTS) return;
  ObjectImage* device = DeviceImageFirstObject(d);
  if (segmentationLength)
    DeviceImageCacheProperty(device, BACNET_PROP_SEGMENTATION_SUPPORTED, segmentation,
                             segmentationLength);
  if (apduLength)
    DeviceImageCacheProperty(device, BACNET_PROP_MAX_APDU_LENGTH_ACCEPTED, apdu, apduLength);
}

// Reads the device identifier, a second identifier whose first octet at payload+5 must be 0xC4,
// and the name element at offset 10. It then adds that object to the device's image and caches the
// name.
void ApilOnIHave(const uint8_t* header, const uint8_t* payload, uint32_t length) {
  uint32_t instance = 0;
  if (!DeviceInstance(payload, length, &instance) || length < 11 || payload[5] != 0xC4) return;
  const uint8_t* name = payload + 10;
  const uint32_t nameLength = ElementIn(name, payload + length);
  const LinkAddress from = Sender(header);
  ApilImageGuard g(ApilImageLock());
  DeviceImage* d = nullptr;
  uint32_t bound = DeviceImageBind(&d, &from, instance, false);
  if (bound != 0 && bound != APIL_DEVICE_EXISTS) return;
  ObjectImage* o = nullptr;
  // The packed object identifier follows its tag octet at offset 6.
  uint32_t added = DeviceImageAddObject(d, &o, payload + 6);
  if (added == 0 || added == APIL_OBJECT_EXISTS) {
    if (nameLength) DeviceImageCacheProperty(o, BACNET_PROP_OBJECT_NAME, name, nameLength);
  } else if (bound == 0) {
    DeviceImageRelease(d);
  }
}

// The synchronous allocation starts the transaction with TSM_WORD_SYNC as its user word.
int ApilAllocSyncTsm(const TsmCliRequest& request, CliTsm** out, TsmCliInfo* info) {
  return TsmCliAllocConfirmed(request, false, TSM_WORD_SYNC, out, info);
}

// The word moves from SYNC to DONE before the release. A zero status leaves the transaction with
// the caller.
int ApilSyncSendEnd(CliTsm* tsm, int status) {
  if (status != 0) {
    TsmCliUserWordSwap(tsm, TSM_WORD_SYNC, TSM_WORD_DONE);
    TsmCliRelease(tsm);
  }
  return status;
}

int ApilAllocAsyncTsm(const TsmCliRequest& request, CliTsm** out, TsmCliInfo* info) {
  return TsmCliAllocConfirmed(request, true, TSM_WORD_ASYNC, out, info);
}

int ApilAsyncSendEnd(CliTsm* tsm, int status, CliTsm** handle) {
  if (status != 0) {
    TsmCliUserWordSwap(tsm, TSM_WORD_ASYNC, TSM_WORD_DONE);
    TsmCliRelease(tsm);
  } else if (handle) {
    *handle = tsm;
  }
  return status;
}

// Only the caller that swaps ASYNC for COMPLETING succeeds, so a second take of the same
// transaction fails. The description is filled only after a successful swap.
bool ApilAsyncTake(CliTsm* tsm, TsmCliInfo* description) {
  return TsmCliUserWordSwap(tsm, TSM_WORD_ASYNC, TSM_WORD_COMPLETING) == TSM_WORD_ASYNC &&
         TsmCliInfoGet(tsm, description);
}

// The second half of a take: COMPLETING becomes DONE, then the transaction is released. The result
// is false when the word was not COMPLETING, for example without an earlier ApilAsyncTake.
bool ApilAsyncRelease(CliTsm* tsm) {
  return TsmCliUserWordSwap(tsm, TSM_WORD_COMPLETING, TSM_WORD_DONE) == TSM_WORD_COMPLETING &&
         TsmCliRelease(tsm);
}

// The unconfirmed transaction is released right after the send, whatever the send's status. If
// allocation fails, the data is freed here.
int ApilSendUnconfirmed(const LinkAddress* source, const LinkAddress* destination,
                        uint32_t priority, uint8_t service, PduDesc* data) {
  CliTsm* t = nullptr;
  const TsmCliRequest rq{source, destination, priority, service, nullptr, nullptr};
  int status = TsmCliAllocUnconfirmed(rq, &t, nullptr);
  if (status != 0) {
    PduDescFree(data);
    return status;
  }
  status = TsmlSend(t, IPC_KIND_UNCONF_REQUEST, data);
  TsmCliReleaseUnconfirmed(t);
  return status;
}

// Moves a server transaction from QUEUED to WITH_DISPATCH. Only one caller can win, and only the
// winner gets the description.
bool ApilSrvHookBegin(SrvTsm* tsm, TsmSrvInfo* description) {
  return TsmSrvUserWordSwap(tsm, APIL_SRV_QUEUED, APIL_SRV_WITH_DISPATCH) == APIL_SRV_QUEUED &&
         TsmSrvInfoGet(tsm, description);
}

// A blocking swap from WITH_DISPATCH to WITH_HANDLER that carries the decoded block.
int32_t ApilSrvHookReturn(SrvTsm* tsm, void* decoded) {
  return TsmSrvUserWordSwapBlock(tsm, APIL_SRV_WITH_DISPATCH, APIL_SRV_WITH_HANDLER, decoded);
}

// With the flag set, tries to take the request back from the handler (WITH_HANDLER to
// WITH_DISPATCH). If the handler had already answered or dropped it, or the transaction is free,
// the end is logged as wrong.
int ApilSrvHookEnd(SrvTsm* tsm, bool flag) {
  if (!flag) return 0;
  int32_t was = TsmSrvUserWordSwap(tsm, APIL_SRV_WITH_HANDLER, APIL_SRV_WITH_DISPATCH);
  if (was == APIL_SRV_WITH_HANDLER) return 1;
  if (was == APIL_SRV_ANSWERING || was == APIL_SRV_DISCARDED || was == TSM_NOT_IN_USE)
    OsaLog(OSA_LOG_ERROR, "APIL: Hook termination is incorrect");
  return 0;
}

// Claims the kept request for answering by moving WITH_HANDLER to ANSWERING. A free transaction
// gives invalid-parameter; any other word gives illegal-response.
int ApilSrvReplyBegin(SrvTsm* tsm, TsmSrvInfo* description, uint32_t replyKind, PduDesc* reply) {
  int32_t was = TsmSrvUserWordSwap(tsm, APIL_SRV_WITH_HANDLER, APIL_SRV_ANSWERING);
  if (was == TSM_NOT_IN_USE) return VELMORA_STATUS_INVALID_PARAMETER;
  if (was != APIL_SRV_WITH_HANDLER) return VELMORA_STATUS_ILLEGAL_RESPONSE;
  TsmSrvInfo info{};
  // Not answered after all: the request can still be answered or dropped.
  auto back = [tsm](int status) {
    TsmSrvUserWordSwap(tsm, APIL_SRV_ANSWERING, APIL_SRV_WITH_HANDLER);
    return status;
  };
  if (!TsmSrvInfoGet(tsm, &info)) return back(VELMORA_STATUS_INVALID_PARAMETER);
  if (description) *description = info;
  if (replyKind == APIL_REPLY_NONE) return 0;
  // APIL_REPLY_SHORT allocates 50 octets and any other kind the requester's max_payload.
  // APIL_REPLY_NONE returns before allocating and leaves the word at ANSWERING.
  const uint32_t size = replyKind == APIL_REPLY_SHORT ? 50 : info.max_payload;
  if (!reply || !PduDescAlloc(size, reply)) return back(VELMORA_STATUS_OUT_OF_MEMORY);
  return 0;
}

int ApilSrvHookDiscard(SrvTsm* tsm) {
  // Only a request held by the handler can be dropped; the word is then DISCARDED.
  int32_t was = TsmSrvUserWordSwap(tsm, APIL_SRV_WITH_HANDLER, APIL_SRV_DISCARDED);
  if (was == APIL_SRV_WITH_HANDLER) return 0;
  return was == TSM_NOT_IN_USE ? VELMORA_STATUS_INVALID_PARAMETER : VELMORA_STATUS_ILLEGAL_RESPONSE;
}

// A zero status leaves the word at ANSWERING. On failure the reply is freed and the word goes back
// to WITH_HANDLER, so the request can be answered or discarded again.
int ApilSrvReplyEnd(SrvTsm* tsm, int status, PduDesc* reply) {
  if (status == 0) return 0;
  if (status == ASN_NO_ROOM) {
    TsmSrvInfo info{};
    // An encoder out of room becomes too-long when the request allows segmentation, and
    // segmentation-not-supported otherwise. It becomes failed if the info cannot be read.
    status = int(!TsmSrvInfoGet(tsm, &info) ? IPC_STATUS_FAILED
                 : info.segmented           ? IPC_STATUS_RESPONSE_TOO_LONG
                                            : IPC_STATUS_SEGMENTATION_NOT_SUPPORTED);
  }
  if (reply) PduDescFree(reply);
  TsmSrvUserWordSwap(tsm, APIL_SRV_ANSWERING, APIL_SRV_WITH_HANDLER);
  return ApilMapStatus(uint32_t(status));
}
