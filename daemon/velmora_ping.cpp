// velmora-ping: registers with a stack daemon the way the library does,
// prints what the daemon answered, and disconnects. A quick check that a
// daemon is there and speaks the link, through the library's own transport
// and frame functions; by default the daemon that the library's programs
// would reach, found as the library finds it, after the settings the
// library reads from the configuration store are checked as it checks them.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/apil/velmora_status.h"
#include "runtime/ipc/ipc_frame.h"
#include "runtime/ipc/ipc_msg.h"
#include "runtime/ipc/ipc_name.h"
#include "runtime/ipc/ipc_transport.h"
#include "runtime/ipc/link_names.h"
#include "runtime/osa/osa.h"
#include "runtime/platform/plat_output.h"
#include "runtime/platform/plat_registry.h"
#include "runtime/platform/plat_time.h"
#include "runtime/tsml/tsml_config.h"
#include "text/status_text.h"

namespace {

// The whole exchange, from the connect to the last byte of the last
// reply: a daemon that stalls anywhere (a full listen queue, half a frame)
// ends the ping instead of hanging it. The tests of the time-out shorten it.
constexpr unsigned kTimeoutSeconds = 5;
constexpr char kTimeoutEnv[] = "VELMORA_TEST_PING_TIMEOUT_S";

// What the time-out prints, made before the alarm is armed.
char g_timeoutLine[512];
size_t g_timeoutLength = 0;

void OnTimeout(int) {
  // Nothing but what a signal handler may do.
  ssize_t written = write(STDERR_FILENO, g_timeoutLine, g_timeoutLength);
  (void)written;
  _exit(1);
}

bool ArmTimeout(const char* name) {
  const unsigned seconds = PlatTestWait(kTimeoutEnv, kTimeoutSeconds);
  int n = snprintf(g_timeoutLine, sizeof g_timeoutLine,
                   "velmora-ping: '%s' did not finish the exchange within %u s\n", name, seconds);
  if (n < 0) return false;
  g_timeoutLength = std::min(size_t(n), sizeof g_timeoutLine - 1);
  struct sigaction action {};
  action.sa_handler = OnTimeout;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGALRM, &action, nullptr) != 0) return false;
  alarm(seconds);
  return true;
}

// Writes the registration and returns the daemon's reply; false when the
// link closed or the reply was refused.
bool Register(IpcTransport* t, IpcRegisterReply* reply) {
  IpcMsg* m = IpcMsgAlloc(0);
  if (m == nullptr) return false;
  IpcRegisterRequest rq;
  IpcRegisterRequestInit(&rq);
  rq.cli_pool_size = rq.srv_pool_size = 1;
  rq.apdu_timeout = 6000;
  rq.num_retries = 3;
  rq.seg_window_size = 16;
  rq.max_seg_accepted = 32;
  rq.seg_timeout = 5000;
  rq.max_process_ids = 1;
  IpcRegisterRequestWrite(IpcMsgArea(m), rq);
  if (IpcFrameLength(m) == 0 || !IpcWriteFrame(t, m)) return false;
  IpcMsg* r = IpcTransportReadFrame(t, nullptr);
  bool ok = r != nullptr && IpcRegisterReplyRead(IpcMsgData(r), reply);
  IpcMsgFree(r);
  return ok;
}

// Writes the disconnect frame; true when the daemon answered with its own.
bool Disconnect(IpcTransport* t) {
  IpcMsg* m = IpcMsgPoolGet();
  if (m == nullptr || !IpcWriteFrame(t, m)) return false;  // a new message has length 0
  IpcMsg* r = IpcTransportReadFrame(t, nullptr);
  bool answered = r != nullptr && IpcMsgGetFrameLength(r) == 0;
  IpcMsgFree(r);
  return answered;
}

// A start-up the library refuses, said as the programs say it: their status
// line, after the library's own log lines on what it refused; the exit
// status.
int LibraryRefuses(VelmoraStatus status) {
  VelmoraWriteStatus(stderr, status, nullptr, "velmora-ping: the library does not start");
  return 1;
}

// The configuration store's file, as the messages name it.
std::string StoreName() {
  char path[4096];
  return PlatRegPath(path, sizeof path) > 0 ? path : "the configuration store";
}

// "NAME = WHERE (ORIGIN)": the name, the socket or host it leads to, and
// where the name came from.
std::string Describe(const char* name, const IpcConnTarget& target, const std::string& origin) {
  std::string where = target.kind == IpcNameKind::Tcp
                          ? std::string(target.host) + " port " + std::to_string(target.port)
                          : std::string(target.path);
  return std::string(name) + " = " + where + " (" + origin + ")";
}

// Pings once the runtime's message pool is up; the exit status.
int Ping(const char* name, const std::string& daemon) {
  if (!ArmTimeout(name)) {
    fprintf(stderr, "velmora-ping: cannot set its time-out\n");
    return 1;
  }
  // The transport logs where it looked and why it failed.
  IpcTransport* t = IpcTransportOpen(name);
  if (t == nullptr) {
    fprintf(stderr, "velmora-ping: no daemon at %s\n", daemon.c_str());
    return 1;
  }
  IpcRegisterReply rp{};
  if (!Register(t, &rp)) {
    fprintf(stderr, "velmora-ping: no registration reply from %s\n", daemon.c_str());
    IpcTransportClose(t);
    return 1;
  }
  printf("daemon at %s: status %u, runtime %u.%u.%u, max APDU %u, user %u, local MAC",
         daemon.c_str(), rp.status, rp.major, rp.minor, rp.third, rp.max_apdu, rp.user_id);
  for (unsigned i = 0; i < rp.local.mac_len && i < LINK_MAC_MAX; ++i)
    printf("%s%02x", i ? ":" : " ", rp.local.mac[i]);
  printf("\n");
  // Kept if the disconnect runs out of time.
  fflush(stdout);
  bool answered = Disconnect(t);
  alarm(0);
  IpcTransportClose(t);
  if (!answered) {
    fprintf(stderr, "velmora-ping: the disconnect was not answered\n");
    return 1;
  }
  printf("disconnect answered\n");
  return rp.status == IPC_DAEMON_OK ? 0 : 1;
}

// The daemon of the given name, else the one the library would reach, once
// the runtime's operating-system layer (and with it the store) is open; the
// exit status.
int PingDaemon(const char* given) {
  TsmlParams params{};
  std::string origin = "the command line";
  const char* name = given;
  if (name == nullptr) {
    // In the library's order, with the statuses VelmoraInit gives: the
    // transaction values first, then the link's.
    TsmlConfig transactions;
    TsmlConfigDefaults(&transactions);
    if (!TsmlConfigRead("Cli\\", &transactions))
      return LibraryRefuses(VELMORA_STATUS_OUT_OF_RESOURCES);
    if (!TsmlParamsRead(&params)) return LibraryRefuses(VELMORA_STATUS_SERVICE_NOT_FOUND);
    name = params.ConnIPC;
    origin = params.conn_ipc_stored
                 ? std::string(TSML_CONN_IPC_PATH) + " in " + StoreName()
                 : "the default, no " + std::string(TSML_CONN_IPC_PATH) + " in " + StoreName();
  }
  int status = 2;
  IpcConnTarget target;
  if (IpcNameParse(name, &target) != IpcNameError::Ok) {
    fprintf(stderr, "velmora-ping: bad connection name '%s' (%s)\n", name, origin.c_str());
  } else {
    status = Ping(name, Describe(name, target, origin));
  }
  TsmlParamsFree(&params);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  PlatOutputCheck("velmora-ping");
  const char* given = argc > 1 ? argv[1] : nullptr;
  const bool help = given && (!strcmp(given, "--help") || !strcmp(given, "-h"));
  // No connection name starts with '-': one that does is a mistyped option.
  const bool unknown = given && given[0] == '-' && !help;
  if (help || unknown || argc > 2) {
    if (unknown) fprintf(stderr, "velmora-ping: unknown option '%s'\n", given);
    if (!unknown && argc > 2)
      fprintf(stderr, "velmora-ping: argument '%s' not taken: one connection name at most\n",
              argv[2]);
    fprintf(help ? stdout : stderr,
            "Usage: velmora-ping [CONNECTION-NAME]\n"
            "Registers with the daemon that the library's programs reach (the name in the\n"
            "configuration store's %s, default %s), or with the one at\n"
            "CONNECTION-NAME, prints its answer and disconnects.\n",
            TSML_CONN_IPC_PATH, IPC_DEFAULT_CONN_NAME);
    return help ? 0 : 2;
  }
  // A store that does not parse, or an OSA\LogFile that does not open, is
  // refused here.
  PlatLock* osaLock = OsaInit();
  if (osaLock == nullptr) return LibraryRefuses(VELMORA_STATUS_OUT_OF_RESOURCES);
  bool pooled;
  {
    PlatLockGuard guard(osaLock);
    pooled = IpcMsgPoolAcquire();
  }
  int status = 1;
  if (pooled) {
    status = PingDaemon(given);
    PlatLockGuard guard(osaLock);
    IpcMsgPoolRelease();
  } else {
    fprintf(stderr, "velmora-ping: no memory for link messages\n");
  }
  OsaTerm();
  return status;
}
