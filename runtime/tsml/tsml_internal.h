// The one-per-process state of the transaction layer, shared by its sources.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "runtime/ipc/ipc_frame.h"
#include "runtime/osa/osa.h"
#include "runtime/platform/plat_condition.h"
#include "runtime/platform/plat_mutex.h"
#include "runtime/tsml/tsml.h"
#include "runtime/tsml/tsml_fsm.h"

// Counting semaphore for the delivery queues: one post per queued entry.
class TsmlSem {
 public:
  void Post() PLAT_REQUIRES(!m_) {
    {
      PlatMutexGuard g(m_);
      ++count_;
    }
    cv_.notify_one();
  }
  // timeoutMs < 0 waits without limit; false on time-out.
  bool Wait(int32_t timeoutMs) PLAT_REQUIRES(!m_) {
    PlatUniqueLock g(m_);
    auto ready = [this]() PLAT_REQUIRES(m_) { return count_ > 0; };
    if (timeoutMs < 0) {
      cv_.wait(g, ready);
    } else if (!cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), ready)) {
      return false;
    }
    --count_;
    return true;
  }
  void Reset() PLAT_REQUIRES(!m_) {
    PlatMutexGuard g(m_);
    count_ = 0;
  }

 private:
  PlatMutex m_;
  std::condition_variable cv_;
  uint32_t count_ PLAT_GUARDED_BY(m_) = 0;
};

// Four priority levels, first in first out within a level, level 3 first.
template <typename T>
struct TsmlQueue {
  std::array<T*, 4> head{};
  std::array<T*, 4> tail{};
};

struct CliTsm;
struct SrvTsm;

struct TsmlState {
  // Lock order. Take them only in these orders, never the reverse:
  //   daemon_request_lock -> cli_pool_lock -> srv_pool_lock
  //   cli_pool_lock -> defaults_lock
  // control_lock (the pending control reply), conf_param_lock, the
  // message-pool lock and a transport's locks are taken last and alone.
  // No pool lock is held across PipeWrite or a wait for the daemon, and
  // defaults_lock is never held across a control exchange.
  //
  // A caller takes a pool's lock itself and then finds the TSM in it
  // (CliInUse, SrvInUse, the FindForMessage of each side).
  PlatMutex daemon_request_lock PLAT_ACQUIRED_BEFORE(cli_pool_lock);  // one control exchange
  // Client TSMs, their free list, the async queue.
  PlatMutex cli_pool_lock PLAT_ACQUIRED_BEFORE(srv_pool_lock, defaults_lock);
  PlatMutex srv_pool_lock;  // server TSMs, server and unconfirmed queues
  PlatMutex defaults_lock;  // transfer defaults, process-identifier list
  PlatMutex conf_param_lock;
  PlatMutex control_lock;
  std::condition_variable control_replied;

  // Pools: each, its slots, its free list and its queues under its lock.
  std::unique_ptr<CliTsm[]> cli_pool PLAT_GUARDED_BY(cli_pool_lock);
  uint32_t cli_pool_size PLAT_GUARDED_BY(cli_pool_lock) = 0;
  CliTsm* cli_free PLAT_GUARDED_BY(cli_pool_lock) = nullptr;
  // Confirmed TSMs whose senders wait in their sends, in the order
  // confirmed, under cli_pool_lock. The reader wakes the first once the
  // frames it has read are all handled, and that sender wakes the others:
  // the reader, through which every answer goes, pays for one wake-up of
  // another core per read instead of one per answer.
  CliTsm* wake_first PLAT_GUARDED_BY(cli_pool_lock) = nullptr;
  CliTsm* wake_last PLAT_GUARDED_BY(cli_pool_lock) = nullptr;
  std::unique_ptr<SrvTsm[]> srv_pool PLAT_GUARDED_BY(srv_pool_lock);
  uint32_t srv_pool_size PLAT_GUARDED_BY(srv_pool_lock) = 0;
  void* conf_param_pool PLAT_GUARDED_BY(conf_param_lock) = nullptr;

  // Queues and their worker semaphores.
  TsmlQueue<SrvTsm> srv_queue PLAT_GUARDED_BY(srv_pool_lock);
  TsmlQueue<SrvTsm> srv_multi_queue PLAT_GUARDED_BY(srv_pool_lock);
  TsmlQueue<IpcMsg> unconf_queue PLAT_GUARDED_BY(srv_pool_lock);
  TsmlQueue<CliTsm> async_queue PLAT_GUARDED_BY(cli_pool_lock);
  TsmlSem srv_sem, srv_multi_sem, unconf_sem, async_sem;
  std::atomic<uint32_t> active_srv{0};

  // Control exchange (under control_lock).
  uint16_t pending_kind PLAT_GUARDED_BY(control_lock) = 0;
  uint32_t expected_index PLAT_GUARDED_BY(control_lock) = 0;
  uint32_t expected_id PLAT_GUARDED_BY(control_lock) = 0;
  IpcMsg* pending_reply PLAT_GUARDED_BY(control_lock) = nullptr;

  // Link.
  std::atomic<IpcConnection*> connection{nullptr};
  TsmlParams params{};
  // The largest payload the link sends (its write cap less the header).
  std::atomic<uint32_t> send_payload_cap{IPC_MAX_PAYLOAD};

  // Registration.
  std::atomic<uint32_t> user_id{0};
  uint32_t runtime_max_apdu = 0;
  uint8_t runtime_version[3] = {};
  LinkAddress local{};

  // Transfer defaults (under defaults_lock).
  uint32_t apdu_length PLAT_GUARDED_BY(defaults_lock) = 0;
  uint32_t apdu_timeout PLAT_GUARDED_BY(defaults_lock) = 0;
  uint32_t retries PLAT_GUARDED_BY(defaults_lock) = 0;
  uint32_t segmentation PLAT_GUARDED_BY(defaults_lock) = 0;
  uint32_t max_segs_accepted PLAT_GUARDED_BY(defaults_lock) = 0;
  uint32_t max_segs_to_send PLAT_GUARDED_BY(defaults_lock) = 0;
  uint32_t window_size PLAT_GUARDED_BY(defaults_lock) = 0;
  uint32_t seg_timeout PLAT_GUARDED_BY(defaults_lock) = 0;

  // Process identifiers (under defaults_lock).
  std::unique_ptr<uint32_t[]> pids PLAT_GUARDED_BY(defaults_lock);
  uint32_t pid_count PLAT_GUARDED_BY(defaults_lock) = 0;
  uint32_t pid_capacity PLAT_GUARDED_BY(defaults_lock) = 0;

  // Flags.
  std::atomic<bool> open{false};
  std::atomic<bool> started{false};
  std::atomic<bool> accept_all_pids{false};
  std::atomic<bool> closing{false};
  std::atomic<bool> link_lost{false};
  std::atomic<bool> cli_closed{false};  // under cli_pool_lock for writers
  std::atomic<bool> srv_closed{false};  // under srv_pool_lock for writers
  std::atomic<bool> marked_closed{false};
};

// Built once and never torn down: a program may end (exit(), a return from
// main) while the library runs, and its delivery threads, its reader and the
// calls in flight still wait on these semaphores and read these pools then.
extern TsmlState& g_tsml;

// A TSM's fields are its pool's lock's: the client pool's, the server
// pool's. Only a TSM's wake is used with the lock left (after a wake-up
// made outside it, a waiter only looks at its state again).
struct CliTsm {
  CliTsm* next PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  uint32_t priority PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  char tag[5] PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  uint32_t index PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  uint32_t identifier PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  LinkAddress local PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  LinkAddress remote PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  uint8_t service PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  uint32_t apdu_length PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  uint32_t segmentation PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  uint32_t max_segs_accepted PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  uint8_t window_size PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  uint32_t seg_timeout PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  uint32_t max_segs_to_send PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  PduDesc data PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  int32_t user_word PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  uint32_t send_result PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  uint32_t state PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  uint32_t apdu_timeout PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  uint32_t retries PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  uint32_t outcome PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  // Wakes waiters on this TSM; they wait on its state under the client-pool
  // lock, so a wake-up is never lost, doubled or left for the next user.
  PlatCondition wake;
  void* context PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  uint8_t async PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  uint8_t sending PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  uint8_t ack_pending
      PLAT_GUARDED_BY(g_tsml.cli_pool_lock);  // a send of this TSM awaits its acknowledgement
  // Its sender waits on through to the confirmation: an acknowledgement
  // that leaves it awaiting one does not wake the sender.
  uint8_t send_waits_conf PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  // Confirmed, its sender still to be woken: on the wake chain (below).
  uint8_t chained PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
  CliTsm* wake_next PLAT_GUARDED_BY(g_tsml.cli_pool_lock);
};

struct SrvTsm {
  SrvTsm* next PLAT_GUARDED_BY(g_tsml.srv_pool_lock);
  uint32_t priority PLAT_GUARDED_BY(g_tsml.srv_pool_lock);
  char tag[5] PLAT_GUARDED_BY(g_tsml.srv_pool_lock);
  uint32_t index PLAT_GUARDED_BY(g_tsml.srv_pool_lock);
  uint32_t identifier PLAT_GUARDED_BY(g_tsml.srv_pool_lock);
  LinkAddress local PLAT_GUARDED_BY(g_tsml.srv_pool_lock);
  LinkAddress remote PLAT_GUARDED_BY(g_tsml.srv_pool_lock);
  uint8_t service PLAT_GUARDED_BY(g_tsml.srv_pool_lock);
  uint32_t max_apdu PLAT_GUARDED_BY(g_tsml.srv_pool_lock);
  uint32_t segmentation PLAT_GUARDED_BY(g_tsml.srv_pool_lock);
  uint32_t max_segs_accepted PLAT_GUARDED_BY(g_tsml.srv_pool_lock);
  uint32_t own_max_segs PLAT_GUARDED_BY(g_tsml.srv_pool_lock);
  void* decoded PLAT_GUARDED_BY(g_tsml.srv_pool_lock);
  PduDesc data PLAT_GUARDED_BY(g_tsml.srv_pool_lock);
  int32_t user_word PLAT_GUARDED_BY(g_tsml.srv_pool_lock);
  uint8_t flag PLAT_GUARDED_BY(g_tsml.srv_pool_lock);
  uint32_t state PLAT_GUARDED_BY(g_tsml.srv_pool_lock);
};

// --- shared internals -------------------------------------------------------

// Every message field is read and written through the frame codec
// (ipc_frame.h), which holds the layout: a received message as the bytes its
// frame carries (IpcMsgData: a field beyond them reads as 0), one being
// built as its whole area (IpcMsgArea).

// Whether a pointer handed in from another layer is a slot boundary inside
// its pool (the pointer's value alone: the caller checks the slot's tag).
template <typename T>
bool TsmIsSlot(const T* tsm, const T* pool, uint32_t count) {
  auto a = reinterpret_cast<uintptr_t>(tsm);
  auto b = reinterpret_cast<uintptr_t>(pool);
  return pool && a >= b && a < b + size_t(count) * sizeof(T) && (a - b) % sizeof(T) == 0;
}

// The slot a daemon message names by its index; none, after a log line, for
// an index outside the pool. The caller checks the identifier.
template <typename T>
T* TsmSlotForMessage(std::span<const uint8_t> m, T* pool, uint32_t count) {
  const uint32_t index = IpcGet32(m, IPC_OFF_TSM_INDEX);
  if (index >= count) {
    OsaLog(OSA_LOG_ERROR, "TSML(High): PipeRead: TSM index = %lu out of range, userID=%u",
           static_cast<unsigned long>(index), g_tsml.user_id.load());
    return nullptr;
  }
  return &pool[index];
}
void TsmLogUnexpectedId(uint32_t id);

// A TSM pointer handed in from another layer, when it is a TSM in use; its
// pool's lock is taken first, and held for as long as the TSM is used.
CliTsm* CliInUse(CliTsm* tsm) PLAT_REQUIRES(g_tsml.cli_pool_lock);
SrvTsm* SrvInUse(SrvTsm* tsm) PLAT_REQUIRES(g_tsml.srv_pool_lock);

// Free a client TSM (client-pool lock held); it goes on the free list unless
// its sender is still inside its send.
void CliFreeLocked(CliTsm* tsm) PLAT_REQUIRES(g_tsml.cli_pool_lock);
void SrvFreeLocked(SrvTsm* tsm) PLAT_REQUIRES(g_tsml.srv_pool_lock);
// Link loss for client TSMs (TsmlFailAll).
void TsmlCliFailAllLocked() PLAT_REQUIRES(g_tsml.cli_pool_lock);

bool CliOnAck(IpcMsg* m);           // cancel, confirmed and unconfirmed request
bool CliOnConfirmation(IpcMsg* m);  // confirmation
// Wakes the sender first on the wake chain; the reader calls it once no
// frame it has read is left to handle.
void CliWakeChained();
void TsmlLinkLost();  // once only
void TsmlFailAll();   // the link-lost processing
void TsmlCliPoolRelease();
void TsmlSrvPoolRelease();
// What a send that PipeWrite did not write returns: a frame above the
// link's cap is too long, one its message cannot hold a bad argument;
// anything else is the link's.
inline int TsmlWriteStatus(IpcWriteError why) {
  switch (why) {
    case IpcWriteError::TooLong:
      return IPC_STATUS_REQUEST_TOO_LONG;
    case IpcWriteError::Unframed:
      return IPC_STATUS_INVALID_PARAMETER;
    default:
      return IPC_STATUS_NO_LINK;
  }
}
// Lets the link read what transactions accepting this many segments may
// bring back (the read cap only grows).
void TsmlLinkAdmit(uint32_t maxSegsAccepted);
// Sends the fields of p that travel on the link (bits 0x01 to 0x40 of its
// mask) as the daemon's transfer defaults.
int TsmlTransferParamsSend(const CommParams& p);
// Writes a control message and waits for its reply. `reply` gets the message.
int TsmlControlRoundTrip(IpcMsg* m, uint16_t kind, uint32_t index, uint32_t id,
                         bool evenWhenClosing, IpcMsg** reply);

template <typename T>
void QueuePush(TsmlQueue<T>& q, T* e, uint32_t priority, T* T::*next) {
  uint32_t p = priority & 3;
  e->*next = nullptr;
  if (q.tail[p])
    q.tail[p]->*next = e;
  else
    q.head[p] = e;
  q.tail[p] = e;
}
template <typename T>
T* QueuePop(TsmlQueue<T>& q, T* T::*next) {
  for (int p = 3; p >= 0; --p) {
    T* e = q.head[p];
    if (!e) continue;
    q.head[p] = e->*next;
    if (!q.head[p]) q.tail[p] = nullptr;
    e->*next = nullptr;
    return e;
  }
  return nullptr;
}
