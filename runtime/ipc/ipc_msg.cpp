/*
 * Keeps messages for the IPC link: small ones come from fixed-size slots carved out of heap
 * blocks, larger ones from their own allocation, and IpcMsgFree tells the two apart by capacity.
 * Each message is an IpcMsg header followed directly by its area, whose fields the accessors read
 * and write at fixed offsets. The pool takes an operating-system-layer reference with its first
 * block, and drops it and frees every block only when no user is registered and no pooled message
 * is out. Callers register with IpcMsgPoolAcquire and leave with IpcMsgPoolRelease.
 */
#include "runtime/ipc/ipc_msg.h"

#include <algorithm>
#include <cstring>

#include "runtime/osa/osa.h"
#include "runtime/platform/plat_mutex.h"

namespace {

// A block: a link to the next block, then 16 messages of 232-byte areas.
struct IpcMsgBlock {
  IpcMsgBlock* link;
};

// Each slot is the IpcMsg header plus its area, laid end to end after the block's link; the assert
// keeps every slot start aligned for IpcMsg.
constexpr size_t kSlotSize = sizeof(IpcMsg) + IPC_POOL_MSG_AREA;
constexpr size_t kBlockSize = sizeof(IpcMsgBlock) + IPC_POOL_BLOCK_MSGS * kSlotSize;
static_assert(sizeof(IpcMsgBlock) % alignof(IpcMsg) == 0 && kSlotSize % alignof(IpcMsg) == 0);

// The pool. Its lock is a plain constant-initialised mutex so that it lives
// as long as the process: messages may come back after the last user left.
struct Pool {
  PlatMutex lock;
  IpcMsg* free_list PLAT_GUARDED_BY(lock) = nullptr;
  IpcMsgBlock* blocks PLAT_GUARDED_BY(lock) = nullptr;
  // users counts registered callers and held counts pooled messages handed out and not yet freed;
  // either being nonzero keeps the blocks alive.
  uint32_t users PLAT_GUARDED_BY(lock) = 0;
  uint32_t block_count PLAT_GUARDED_BY(lock) = 0;
  uint32_t free_count PLAT_GUARDED_BY(lock) = 0;
  uint32_t held PLAT_GUARDED_BY(lock) = 0;
  // The blocks live in the private heap, which goes with the last
  // operating-system-layer reference: the pool keeps one while it has any.
  bool osa_held PLAT_GUARDED_BY(lock) = false;
};

Pool g_pool;

// The area sits right after the IpcMsg header in the same allocation, for pooled slots and large
// messages alike.
uint8_t* AreaOf(IpcMsg* msg) { return reinterpret_cast<uint8_t*>(msg) + sizeof(IpcMsg); }

// A new message starts with a zero header and payload length, so that a
// field its builder leaves alone goes out as 0, never as stale bytes.
void InitMsg(IpcMsg* msg, uint32_t capacity) {
  msg->next = nullptr;
  msg->capacity = capacity;
  IpcMsgSetFrameLength(msg, 0);
  std::memset(AreaOf(msg), 0, IPC_PAYLOAD_OFFSET);
}

bool Grow() PLAT_REQUIRES(g_pool.lock) {
  auto* raw = static_cast<uint8_t*>(OsaMemAlloc(kBlockSize));
  if (raw == nullptr) return false;
  auto* block = reinterpret_cast<IpcMsgBlock*>(raw);
  block->link = g_pool.blocks;
  g_pool.blocks = block;
  ++g_pool.block_count;
  // Slots are pushed from last to first so the free list starts at slot 0: for a block of four
  // slots, i runs 3, 2, 1, 0 and slot 0 ends at the head.
  for (uint32_t i = IPC_POOL_BLOCK_MSGS; i-- > 0;) {
    auto* msg = reinterpret_cast<IpcMsg*>(raw + sizeof(IpcMsgBlock) + i * kSlotSize);
    InitMsg(msg, IPC_POOL_MSG_AREA);
    msg->next = g_pool.free_list;
    g_pool.free_list = msg;
  }
  g_pool.free_count += IPC_POOL_BLOCK_MSGS;
  return true;
}

// True when the caller must drop the pool's reference of the
// operating-system layer (after leaving the lock).
bool TearDownIfIdle() PLAT_REQUIRES(g_pool.lock) {
  // Tears down only when there is no user, no message out, and the pool still owns its layer
  // reference; otherwise nothing changes.
  if (g_pool.users != 0 || g_pool.held != 0 || !g_pool.osa_held) return false;
  while (g_pool.blocks != nullptr) {
    IpcMsgBlock* next = g_pool.blocks->link;
    OsaMemFree(g_pool.blocks);
    g_pool.blocks = next;
  }
  g_pool.free_list = nullptr;
  g_pool.block_count = 0;
  g_pool.free_count = 0;
  g_pool.osa_held = false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- pool

bool IpcMsgPoolAcquire() {
  {
    PlatMutexGuard guard(g_pool.lock);
    // Counted first: a user keeps the blocks from being torn down.
    ++g_pool.users;
    // Later users find the blocks and the reference already in place and return at once.
    if (g_pool.osa_held) return true;
  }
  if (OsaInit() == nullptr) {
    PlatMutexGuard guard(g_pool.lock);
    --g_pool.users;
    return false;
  }
  bool ok = true;
  bool extraRef = false;
  {
    PlatMutexGuard guard(g_pool.lock);
    // Another first user took its reference and grew the pool meanwhile, so the reference just
    // taken is surplus and is dropped after the lock.
    if (g_pool.osa_held) {
      extraRef = true;
    } else if (Grow()) {
      g_pool.osa_held = true;
    } else {
      // No first block: this user's count is undone and the reference given back, so a failed
      // acquire leaves the pool as it was.
      --g_pool.users;
      extraRef = true;
      ok = false;
    }
  }
  if (extraRef) OsaTerm();
  return ok;
}

void IpcMsgPoolRelease() {
  bool term;
  {
    PlatMutexGuard guard(g_pool.lock);
    if (g_pool.users == 0) return;
    --g_pool.users;
    term = TearDownIfIdle();
  }
  if (term) OsaTerm();
}

IpcMsg* IpcMsgPoolGet() {
  PlatMutexGuard guard(g_pool.lock);
  // An empty free list grows a new block only while the pool holds its layer reference; after
  // teardown, or when allocation fails, the result is null.
  if (g_pool.free_list == nullptr && (!g_pool.osa_held || !Grow())) return nullptr;
  IpcMsg* msg = g_pool.free_list;
  g_pool.free_list = msg->next;
  --g_pool.free_count;
  ++g_pool.held;
  InitMsg(msg, IPC_POOL_MSG_AREA);
  return msg;
}

IpcMsg* IpcMsgAllocLarge(uint32_t n) {
  // n counts the whole area, header included; up to IPC_POOL_MSG_AREA the result is a pooled slot
  // whose capacity is the full area, not n.
  if (n <= IPC_POOL_MSG_AREA) return IpcMsgPoolGet();
  void* raw = OsaMemAlloc(sizeof(IpcMsg) + static_cast<size_t>(n));
  if (raw == nullptr) return nullptr;
  auto* msg = static_cast<IpcMsg*>(raw);
  InitMsg(msg, n);
  return msg;
}

IpcMsg* IpcMsgAlloc(uint32_t payloadSize) {
  // A payload of IPC_POOL_MSG_AREA minus IPC_PAYLOAD_OFFSET bytes gives n equal to the area and
  // still fits a pooled slot; one byte more goes to the heap.
  if (payloadSize > IPC_MSG_PAYLOAD_LIMIT) return nullptr;
  return IpcMsgAllocLarge(payloadSize + IPC_PAYLOAD_OFFSET);
}

IpcMsg* IpcMsgAllocFrame(uint32_t frameSize) { return IpcMsgAllocLarge(frameSize); }

void IpcMsgFree(IpcMsg* msg) {
  if (msg == nullptr) return;
  // Only pooled slots have exactly IPC_POOL_MSG_AREA, since a large message is allocated only
  // above it.
  if (msg->capacity != IPC_POOL_MSG_AREA) {
    OsaMemFree(msg);
    return;
  }
  bool term;
  {
    PlatMutexGuard guard(g_pool.lock);
    msg->next = g_pool.free_list;
    g_pool.free_list = msg;
    ++g_pool.free_count;
    --g_pool.held;
    // Returning the last outstanding message after the last user left tears the pool down here,
    // with OsaTerm called once the lock is released.
    term = TearDownIfIdle();
  }
  if (term) OsaTerm();
}

void IpcMsgFreeChain(IpcMsg* msg) {
  while (msg != nullptr) {
    // next is read first because freeing a pooled message overwrites its link with the free list.
    IpcMsg* next = msg->next;
    IpcMsgFree(msg);
    msg = next;
  }
}

IpcMsgPoolStats IpcMsgPoolGetStats() {
  PlatMutexGuard guard(g_pool.lock);
  return {g_pool.users, g_pool.block_count, g_pool.free_count, g_pool.held};
}

// ---------------------------------------------------------------- accessors

std::span<uint8_t> IpcMsgArea(IpcMsg* msg) {
  if (msg == nullptr) return {};
  return {AreaOf(msg), msg->capacity};
}

std::span<uint8_t> IpcMsgData(IpcMsg* msg) {
  if (msg == nullptr) return {};
  // Clamped to capacity so that a frame length read from the wire never spans past the allocation.
  return {AreaOf(msg), std::min(IpcMsgGetFrameLength(msg), msg->capacity)};
}

uint8_t* IpcMsgFrame(IpcMsg* msg) { return msg == nullptr ? nullptr : msg->frame_length; }

uint32_t IpcMsgGetFrameLength(const IpcMsg* msg) {
  return msg == nullptr ? 0 : IpcGet32(msg->frame_length, 0);
}

void IpcMsgSetFrameLength(IpcMsg* msg, uint32_t length) {
  if (msg != nullptr) IpcPut32(msg->frame_length, 0, length);
}

uint8_t* IpcMsgGetHeader(IpcMsg* msg) { return msg == nullptr ? nullptr : AreaOf(msg); }

uint8_t* IpcMsgGetLength(IpcMsg* msg) {
  return msg == nullptr ? nullptr : AreaOf(msg) + IPC_OFF_PAYLOAD_LEN;
}

uint8_t* IpcMsgGetPayload(IpcMsg* msg) {
  return msg == nullptr ? nullptr : AreaOf(msg) + IPC_OFF_PAYLOAD;
}

uint32_t IpcMsgGetCapacity(const IpcMsg* msg) {
  return msg == nullptr ? 0 : msg->capacity - IPC_PAYLOAD_OFFSET;
}

IpcMsg* IpcMsgGetNext(const IpcMsg* msg) { return msg == nullptr ? nullptr : msg->next; }

void IpcMsgSetNext(IpcMsg* msg, IpcMsg* next) {
  if (msg != nullptr) msg->next = next;
}

uint16_t IpcMsgGetKind(IpcMsg* msg) { return IpcGet16(IpcMsgArea(msg), IPC_OFF_KIND); }

void IpcMsgSetKind(IpcMsg* msg, uint16_t kind) { IpcPut16(IpcMsgArea(msg), IPC_OFF_KIND, kind); }

uint16_t IpcMsgGetStatus(IpcMsg* msg) { return IpcGet16(IpcMsgArea(msg), IPC_OFF_STATUS); }

uint32_t IpcMsgGetPayloadLength(IpcMsg* msg) {
  return IpcGet32(IpcMsgArea(msg), IPC_OFF_PAYLOAD_LEN);
}

void IpcMsgSetPayloadLength(IpcMsg* msg, uint32_t length) {
  IpcPut32(IpcMsgArea(msg), IPC_OFF_PAYLOAD_LEN, length);
}

uint32_t IpcFrameLength(IpcMsg* msg) {
  // The normalised length is stored in the message and returned; PipeWrite treats 0 as a message
  // that cannot be framed.
  uint32_t length = IpcFrameNormalise(IpcMsgArea(msg));
  IpcMsgSetFrameLength(msg, length);
  return length;
}

bool IpcFrameCheck(IpcMsg* msg) {
  if (msg == nullptr) return false;
  uint32_t length = IpcMsgGetFrameLength(msg);
  if (length > msg->capacity) {
    OsaLog(OSA_LOG_ERROR, "%s", IPC_TEXT_BAD_LENGTH);
    return false;
  }
  std::span<uint8_t> m = IpcMsgData(msg);
  switch (IpcFrameVerify(m)) {
    case IpcCheck::Ok:
      return true;
    // A reply from an older runtime is logged with both versions but still accepted.
    case IpcCheck::OldRuntime:
      OsaLog(OSA_LOG_ERROR, IPC_TEXT_VERSIONS, IPC_LIBRARY_VERSION[0], IPC_LIBRARY_VERSION[1],
             m[IPC_OFF_REPLY_MAJOR], m[IPC_OFF_REPLY_MINOR]);
      return true;
    case IpcCheck::BadLength:
      OsaLog(OSA_LOG_ERROR, "%s", IPC_TEXT_BAD_LENGTH);
      return false;
    case IpcCheck::MacTooLong:
      OsaLog(OSA_LOG_ERROR, "%s", IPC_TEXT_MAC_TOO_LONG);
      return false;
    case IpcCheck::BadKind:
      OsaLog(OSA_LOG_ERROR, IPC_TEXT_BAD_KIND, IpcGet16(m, IPC_OFF_KIND));
      return false;
  }
  return false;
}

// ---------------------------------------------------------------- descriptors

bool PduDescAlloc(uint32_t size, PduDesc* desc) {
  if (desc == nullptr) return false;
  IpcMsg* msg = IpcMsgAlloc(size);
  if (msg == nullptr) return false;
  *desc = {msg, IpcMsgGetPayload(msg), 0, size};
  return true;
}

bool PduDescGrow(uint32_t size, PduDesc* desc) {
  if (desc == nullptr) return false;
  // When the current message already has room, only the recorded capacity changes, even downward,
  // and nothing is copied.
  if (desc->msg != nullptr && IpcMsgGetCapacity(desc->msg) >= size) {
    desc->capacity = size;
    return true;
  }
  IpcMsg* msg = IpcMsgAlloc(size);
  if (msg == nullptr) return false;
  if (desc->msg != nullptr) {
    // The header is copied along with the kept payload, clamped to the old message's room; if
    // allocation fails above, the descriptor is left untouched.
    uint32_t keep = std::min(desc->length, IpcMsgGetCapacity(desc->msg));
    std::memcpy(IpcMsgGetHeader(msg), IpcMsgGetHeader(desc->msg), IPC_PAYLOAD_OFFSET + keep);
    IpcMsgFree(desc->msg);
  }
  desc->msg = msg;
  desc->data = IpcMsgGetPayload(msg);
  desc->capacity = size;
  return true;
}

void PduDescFromMsg(PduDesc* desc, IpcMsg* msg) {
  if (desc == nullptr) return;
  *desc = {msg, IpcMsgGetPayload(msg), IpcMsgGetPayloadLength(msg), IpcMsgGetCapacity(msg)};
}

void PduDescClear(PduDesc* desc) {
  if (desc != nullptr) *desc = PduDesc{};
}

void PduDescFree(PduDesc* desc) {
  // The descriptor is cleared after the free, so a second call finds no message and does nothing.
  if (desc == nullptr || desc->msg == nullptr) return;
  IpcMsgFree(desc->msg);
  PduDescClear(desc);
}
