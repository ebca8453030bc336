// Opening and closing the transaction layer: pools, locks, the link,
// registration with the daemon and the optional APDU-length request.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <new>
#include <thread>

#include "runtime/ipc/ipc_name.h"
#include "runtime/ipc/link_names.h"
#include "runtime/osa/osa.h"
#include "runtime/osa/pool.h"
#include "runtime/platform/plat_sync.h"
#include "runtime/tsml/tsml_internal.h"

TsmlState& g_tsml = *new TsmlState;

namespace {

const TsmlHookBinding* g_binding = nullptr;
std::atomic<uint32_t> g_drainWait{TSML_DRAIN_WAIT_MS};

// Asked only when no connection could be made: a live older service in the
// socket directory tells "the wrong service" from "no service at all".
bool OlderServicePresent(char (&path)[512]) {
  int n = std::snprintf(path, sizeof path, "%s/%s", IpcPipeDir(), IPC_OLDER_SERVICE_OBJECT);
  if (n < 0 || static_cast<size_t>(n) >= sizeof path) return false;
  return PlatNamedObjectHeld(path);
}

void PoolsFree() {
  {
    PlatMutexGuard c(g_tsml.cli_pool_lock);
    g_tsml.cli_pool.reset();
    g_tsml.cli_pool_size = 0;
    g_tsml.cli_free = nullptr;
  }
  {
    PlatMutexGuard s(g_tsml.srv_pool_lock);
    g_tsml.srv_pool.reset();
    g_tsml.srv_pool_size = 0;
  }
  PlatMutexGuard g(g_tsml.defaults_lock);
  g_tsml.pids.reset();
  g_tsml.pid_count = 0;
  g_tsml.pid_capacity = 0;
}

// Makes both TSM pools and the process-identifier list, free and threaded
// as a start-up finds them; false (nothing kept) when memory is short.
bool PoolsMake(const TsmlOpenRecord& rec) {
  std::unique_ptr<CliTsm[]> cli(new (std::nothrow) CliTsm[rec.cli_tsm_pool_size]());
  std::unique_ptr<SrvTsm[]> srv(new (std::nothrow) SrvTsm[rec.srv_tsm_pool_size]());
  std::unique_ptr<uint32_t[]> pids;
  if (rec.max_process_ids > 0) pids.reset(new (std::nothrow) uint32_t[rec.max_process_ids]);
  if (!cli || !srv || (rec.max_process_ids > 0 && !pids)) return false;
  // No other thread sees the pools yet; their locks are taken for the
  // analysis's sake, at no cost.
  {
    PlatMutexGuard c(g_tsml.cli_pool_lock);
    for (uint32_t i = 0; i < rec.cli_tsm_pool_size; ++i) {
      CliTsm& t = cli[i];
      std::memcpy(t.tag, "CLIP", 5);
      t.index = i;
      t.next = i + 1 < rec.cli_tsm_pool_size ? &cli[i + 1] : nullptr;
    }
    g_tsml.cli_free = &cli[0];
    g_tsml.cli_pool = std::move(cli);
    g_tsml.cli_pool_size = rec.cli_tsm_pool_size;
  }
  {
    PlatMutexGuard s(g_tsml.srv_pool_lock);
    for (uint32_t i = 0; i < rec.srv_tsm_pool_size; ++i) {
      std::memcpy(srv[i].tag, "SRVP", 5);
      srv[i].index = i;
    }
    g_tsml.srv_pool = std::move(srv);
    g_tsml.srv_pool_size = rec.srv_tsm_pool_size;
  }
  PlatMutexGuard g(g_tsml.defaults_lock);
  g_tsml.pids = std::move(pids);
  g_tsml.pid_capacity = rec.max_process_ids;
  g_tsml.pid_count = 0;
  return true;
}

// What TsmlLibOpen has set up, undone in the reverse order on every return
// but the successful one: each step it reaches is marked, so that a failure
// returns with nothing left to undo by hand.
class OpenUnwind {
 public:
  OpenUnwind() = default;
  OpenUnwind(const OpenUnwind&) = delete;
  OpenUnwind& operator=(const OpenUnwind&) = delete;
  ~OpenUnwind() {
    if (step_ == Step::Done) return;
    if (step_ >= Step::Opened) {
      TsmlMarkClosed();
      g_tsml.open = false;
    }
    // Closing the link joins its reader before the pools go.
    if (step_ >= Step::Linked) TlIPCClose();
    if (step_ >= Step::Pools) PoolsFree();
    TsmlParamsFree(&g_tsml.params);
  }
  void PoolsMade() { step_ = Step::Pools; }
  void Linked() { step_ = Step::Linked; }
  void Opened() { step_ = Step::Opened; }
  void Done() { step_ = Step::Done; }

 private:
  // The link parameters are read when the unwinding starts.
  enum class Step {
    Params,
    Pools,
    Linked,
    Opened,
    Done
  };
  Step step_ = Step::Params;
};

void ConfParamPoolDestroy() {
  PlatMutexGuard g(g_tsml.conf_param_lock);
  if (g_tsml.conf_param_pool) PoolDestroy(static_cast<Pool*>(g_tsml.conf_param_pool));
  g_tsml.conf_param_pool = nullptr;
}

// Registers on a fresh link and sets its frame caps from what the daemon
// answers; the caller closes the link when this fails.
int Register(IpcConnection* c, const IpcRegisterRequest& reg, TsmlRegistrationReply* reply) {
  // A confirmation may carry as many segments as we accept, of any APDU.
  const uint32_t readCap = IpcFrameCap(IPC_APDU_MAX, reg.max_seg_accepted);
  IpcConnectionSetFrameCaps(c, readCap, IPC_MAX_FRAME);
  IpcMsg* m = IpcMsgAlloc(0);
  if (!m) return IPC_STATUS_NO_MEMORY;
  IpcRegisterRequestWrite(IpcMsgArea(m), reg);
  IpcMsg* r = nullptr;
  if (int status = TsmlControlRoundTrip(m, IPC_KIND_REGISTER, 0, 0, true, &r)) return status;
  IpcRegisterReply rr{};
  IpcRegisterReplyRead(IpcMsgData(r), &rr);
  IpcMsgFree(r);
  // Every payload size of the layer is reckoned from it.
  if (rr.max_apdu < IPC_APDU_MIN || rr.max_apdu > IPC_APDU_MAX) {
    OsaLog(OSA_LOG_ERROR, "TSML: registration reply: maximum APDU length %lu is outside %u to %u",
           static_cast<unsigned long>(rr.max_apdu), IPC_APDU_MIN, IPC_APDU_MAX);
    return IPC_STATUS_FAILED;
  }
  // What we send may carry as many segments as we registered, of the
  // runtime's APDU: the daemon reads as much.
  const uint32_t writeCap = IpcFrameCap(rr.max_apdu, reg.max_seg_accepted);
  IpcConnectionSetFrameCaps(c, readCap, writeCap);
  g_tsml.send_payload_cap = writeCap - IPC_PAYLOAD_OFFSET;
  reply->version[0] = rr.major;
  reply->version[1] = rr.minor;
  reply->version[2] = rr.third;
  reply->max_apdu = rr.max_apdu;
  reply->local = rr.local;
  reply->user_id = rr.user_id;
  g_tsml.closing = false;
  return IPC_STATUS_OK;
}

}  // namespace

void TsmlLinkAdmit(uint32_t maxSegsAccepted) {
  IpcConnectionRaiseReadCap(g_tsml.connection.load(), IpcFrameCap(IPC_APDU_MAX, maxSegsAccepted));
}

bool TsmlIsOpen() { return g_tsml.open.load(); }
bool TsmlIsStarted() { return g_tsml.started.load(); }
uint32_t TsmlUserId() { return g_tsml.user_id.load(); }
uint32_t TsmlRuntimeMaxApdu() { return g_tsml.runtime_max_apdu; }
void TsmlRuntimeVersion(uint8_t out[3]) { std::memcpy(out, g_tsml.runtime_version, 3); }

int TsmlLocalAddressGet(LinkAddress* out) {
  if (!g_tsml.open.load()) return IPC_STATUS_BUSY;
  if (out) *out = g_tsml.local;
  return IPC_STATUS_OK;
}

void* TsmlConfParamAlloc() {
  PlatMutexGuard g(g_tsml.conf_param_lock);
  if (!g_tsml.conf_param_pool) return nullptr;
  return PoolGet(static_cast<Pool*>(g_tsml.conf_param_pool));
}

void TsmlConfParamFree(void* context) {
  if (!context) return;
  PlatMutexGuard g(g_tsml.conf_param_lock);
  if (g_tsml.conf_param_pool) PoolPut(static_cast<Pool*>(g_tsml.conf_param_pool), context);
}

bool TsmlLinkInit() {
  g_tsml.srv_sem.Reset();
  g_tsml.srv_multi_sem.Reset();
  g_tsml.unconf_sem.Reset();
  g_tsml.async_sem.Reset();
  {
    PlatMutexGuard c(g_tsml.cli_pool_lock);
    g_tsml.async_queue = {};
  }
  {
    PlatMutexGuard s(g_tsml.srv_pool_lock);
    g_tsml.srv_queue = {};
    g_tsml.srv_multi_queue = {};
    g_tsml.unconf_queue = {};
  }
  {
    PlatMutexGuard g(g_tsml.control_lock);
    g_tsml.pending_kind = 0;
    g_tsml.pending_reply = nullptr;
  }
  g_tsml.send_payload_cap = IPC_MAX_PAYLOAD;
  g_tsml.link_lost = false;
  g_tsml.cli_closed = false;
  g_tsml.srv_closed = false;
  g_tsml.marked_closed = false;
  return true;
}

int TsmlConnect(const IpcRegisterRequest* reg, TsmlRegistrationReply* reply) {
  g_tsml.active_srv = 0;
  IpcConnection* c = VelmoraIpcConnect(g_tsml.params.ConnIPC, PipeRead);
  if (!c) {
    OsaLog(OSA_LOG_WARNING, "TSML(High): VelmoraIpcConnect(\"%s\") failed", g_tsml.params.ConnIPC);
    char older[512];
    if (OlderServicePresent(older)) {
      OsaLog(OSA_LOG_ERROR, "TSML: Inconsistent versions: Velmora Service 3.x was detected");
      OsaLog(OSA_LOG_ERROR, "TSML: the older service holds %s", older);
      return IPC_STATUS_VERSION_MISMATCH;
    }
    return IPC_STATUS_NO_LINK;
  }
  g_tsml.connection = c;
  const int status = Register(c, *reg, reply);
  if (status != IPC_STATUS_OK) {
    g_tsml.connection = nullptr;
    VelmoraIpcClose(c);
  }
  return status;
}

namespace {

// The record comes from a configuration TsmlOpen has found in range.
int TsmlLibOpen(const TsmlOpenRecord* rec) {
  if (!TsmlParamsRead(&g_tsml.params)) return IPC_STATUS_NO_LINK;
  OpenUnwind unwind;
  if (!PoolsMake(*rec)) return IPC_STATUS_NO_MEMORY;
  unwind.PoolsMade();
  if (!TsmlLinkInit()) return IPC_STATUS_NO_RESOURCES;
  unwind.Linked();

  IpcRegisterRequest reg;
  IpcRegisterRequestInit(&reg);
  reg.port_id = rec->port_id;
  std::memcpy(reg.fixed, rec->fixed, sizeof reg.fixed);
  reg.cli_pool_size = rec->cli_tsm_pool_size;
  reg.srv_pool_size = rec->srv_tsm_pool_size;
  reg.apdu_timeout = rec->apdu_timeout;
  reg.num_retries = rec->num_retries;
  reg.segmentation = uint16_t(rec->segmentation);
  reg.seg_window_size = rec->seg_window_size;
  reg.max_seg_accepted = rec->max_seg_accepted;
  reg.seg_timeout = rec->seg_timeout;
  reg.max_process_ids = rec->max_process_ids;
  TsmlRegistrationReply reply{};
  if (int status = TsmlConnect(&reg, &reply)) return status;

  OsaLog(OSA_LOG_INFO, "TSML: Library: registered with Velmora runtime v%u.%u.%u, userID=%lu",
         reply.version[0], reply.version[1], reply.version[2],
         static_cast<unsigned long>(reply.user_id));
  g_tsml.local = reply.local;
  g_tsml.local.net_present = 0;
  g_tsml.local.net = 0;
  g_tsml.user_id = reply.user_id;
  g_tsml.runtime_max_apdu = reply.max_apdu;
  std::memcpy(g_tsml.runtime_version, reply.version, 3);

  // The open flag goes up first: the control exchange below needs it.
  g_tsml.open = true;
  unwind.Opened();
  const bool shorterApdu = rec->apdu_length != 0 && rec->apdu_length < reply.max_apdu;
  {
    // The layer is open: a request may read the defaults already.
    PlatMutexGuard g(g_tsml.defaults_lock);
    g_tsml.apdu_length = shorterApdu ? rec->apdu_length : reply.max_apdu;
  }
  if (shorterApdu) {
    CommParams shorter{};
    shorter.mask = COMM_APDU_LENGTH;
    shorter.apdu_length = rec->apdu_length;
    if (int status = TsmlTransferParamsSend(shorter)) return status;
  }
  {
    PlatMutexGuard g(g_tsml.defaults_lock);
    g_tsml.apdu_timeout = rec->apdu_timeout;
    g_tsml.retries = rec->num_retries;
    g_tsml.segmentation = rec->segmentation;
    g_tsml.max_segs_accepted = rec->max_seg_accepted;
    g_tsml.max_segs_to_send = rec->max_seg_to_send;
    g_tsml.window_size = rec->seg_window_size;
    g_tsml.seg_timeout = rec->seg_timeout;
  }
  unwind.Done();
  return IPC_STATUS_OK;
}

}  // namespace

int TsmlOpen(uint32_t portId, const TsmlHookBinding* binding) {
  const TsmlConfig& c = *TsmlConfigActive();
  TsmlOpenRecord rec{};
  rec.port_id = portId;
  std::memcpy(rec.fixed, IPC_REGISTER_FIXED, sizeof rec.fixed);
  rec.cli_tsm_pool_size = c.Cli_Tsm_Pool_Size;
  rec.srv_tsm_pool_size = c.Srv_Tsm_Pool_Size;
  rec.apdu_length = c.Apdu_Length;
  rec.num_retries = c.Num_Retries;
  rec.apdu_timeout = c.Apdu_Timeout;
  rec.segmentation = c.Segmentation;
  rec.max_seg_accepted = c.Max_Seg_Accepted;
  rec.max_seg_to_send = c.Max_Seg_To_Send;
  rec.seg_window_size = uint8_t(c.Seg_Window_Size);
  rec.seg_timeout = c.Seg_Timeout;
  rec.max_process_ids = c.Max_Process_IDs;
  // VelmoraInit has read it in range; a configuration set without the read
  // (a test's) would otherwise make pools of no TSMs.
  if (!TsmlConfigInRange(&c)) return IPC_STATUS_BAD_CONFIGURATION;

  g_tsml.accept_all_pids = c.All_Process_IDs != 0;
  {
    PlatMutexGuard g(g_tsml.conf_param_lock);
    g_tsml.conf_param_pool =
        PoolCreate(sizeof(TsmlRequestContext), c.Cli_Tsm_Pool_Size, "ConfParam");
    if (!g_tsml.conf_param_pool) return IPC_STATUS_NO_RESOURCES;
  }
  int status = TsmlLibOpen(&rec);
  if (status != IPC_STATUS_OK) {
    ConfParamPoolDestroy();
    return status;
  }
  // Without a local MAC the daemon has given no address to send from.
  if (g_tsml.local.mac_len == 0) {
    TsmlClose();
    ConfParamPoolDestroy();
    return IPC_STATUS_NO_LOCAL_ADDRESS;
  }
  if (binding && binding->install && !binding->install()) {
    TsmlClose();
    ConfParamPoolDestroy();
    return IPC_STATUS_NO_RESOURCES;
  }
  g_binding = binding;
  g_tsml.started = true;
  return IPC_STATUS_OK;
}

void TsmlMarkClosed() {
  PlatMutexGuard g(g_tsml.daemon_request_lock);
  if (g_tsml.marked_closed.exchange(true)) return;
  g_tsml.closing = true;
  TsmlFailAll();
  g_tsml.srv_sem.Post();
  g_tsml.srv_multi_sem.Post();
  g_tsml.unconf_sem.Post();
  g_tsml.async_sem.Post();
}

uint32_t TsmlSetDrainWait(uint32_t ms) { return g_drainWait.exchange(ms); }

bool TsmlDrain() {
  if (!g_tsml.open.load()) return true;
  TsmlMarkClosed();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_drainWait.load());
  while (g_tsml.active_srv.load() != 0) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

namespace {

bool PoolsMade() {
  {
    PlatMutexGuard c(g_tsml.cli_pool_lock);
    if (g_tsml.cli_pool) return true;
  }
  PlatMutexGuard s(g_tsml.srv_pool_lock);
  return g_tsml.srv_pool != nullptr;
}

}  // namespace

void TsmlClose() {
  if (!PoolsMade()) return;
  TsmlMarkClosed();
  TlIPCClose();
  PoolsFree();
  TsmlParamsFree(&g_tsml.params);
  OsaLog(OSA_LOG_INFO, "TSML(High): Close, userID=%u", g_tsml.user_id.load());
  g_tsml.open = false;
}

void TsmlShutdown() {
  if (g_binding && g_binding->remove) g_binding->remove();
  g_binding = nullptr;
  g_tsml.started = false;
  TsmlClose();
  ConfParamPoolDestroy();
}
