/*
 * Gives tests a raw socket client and a daemon fixture. A RawClient holds a socket and a carry
 * buffer of bytes that have been read but not yet taken as frames. Each frame is a four-byte
 * length, written with IpcPut32, followed by the message. Message, Confirmed and Unconfirmed build
 * IPC messages, and Ask, Register and Answers send one frame and read one back. DaemonTest starts
 * a daemon from BaseConfig in SetUp and stops it in TearDown. Connect and ConnectRegistered need
 * that server running, and Start can replace it with one built from another config.
 */
#include "daemon_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/ipc/ipc_frame.h"

namespace {

// The new connection is made before the old one is dropped. On failure the new fd is closed and
// the client keeps its old socket and carry. On success RawClose discards the old socket and any
// unread bytes, so no stale data mixes into the new stream.
bool Connected(RawClient* c, int fd, const sockaddr* sa, socklen_t len) {
  if (connect(fd, sa, len) != 0) {
    close(fd);
    return false;
  }
  RawClose(c);
  c->fd = fd;
  return true;
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Reads what is there within the time: >0 bytes, 0 EOF, -1 timeout.
int ReadSome(RawClient* c, int timeout_ms) {
  pollfd p{c->fd, POLLIN, 0};
  // A negative remaining time is clamped to 0 because poll would block forever on -1. A deadline
  // that has passed then only checks for data already waiting.
  int r = poll(&p, 1, timeout_ms < 0 ? 0 : timeout_ms);
  if (r <= 0) return -1;
  uint8_t buf[4096];
  ssize_t k = read(c->fd, buf, sizeof buf);
  // A reset from the peer counts as end of stream, like a zero read. A zero read falls through,
  // inserts nothing and returns 0.
  if (k < 0) return errno == ECONNRESET ? 0 : -1;
  c->carry.insert(c->carry.end(), buf, buf + k);
  return int(k);
}

}  // namespace

RawClient::~RawClient() { RawClose(this); }

bool RawConnectUnix(RawClient* c, const std::string& path) {
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  // Paths that leave no room for the terminating NUL are rejected. The memcpy below copies
  // size()+1 bytes so the NUL is included.
  if (path.size() >= sizeof sa.sun_path) return false;
  memcpy(sa.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  return fd >= 0 && Connected(c, fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
}

bool RawConnectTcp(RawClient* c, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  return fd >= 0 && Connected(c, fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
}

void RawClose(RawClient* c) {
  if (c->fd >= 0) close(c->fd);
  c->fd = -1;
  c->carry.clear();
}

bool RawSend(RawClient* c, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL makes a closed peer fail with an error instead of raising SIGPIPE in the test
    // process.
    ssize_t k = send(c->fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (k < 0 && errno == EINTR) continue;
    // A zero return also ends the loop, so a socket that accepts nothing cannot spin here.
    if (k <= 0) return false;
    done += size_t(k);
  }
  return true;
}

bool RawSendFrame(RawClient* c, std::span<const uint8_t> message) {
  return RawSendFrames(c, {message});
}

// All frames go into one buffer and one RawSend, so the daemon can receive them together. For
// example, messages of 3 and 5 bytes give a 16-byte buffer with length headers at offsets 0 and 7.
bool RawSendFrames(RawClient* c, std::initializer_list<std::span<const uint8_t>> messages) {
  std::vector<uint8_t> f;
  for (std::span<const uint8_t> m : messages) {
    const size_t at = f.size();
    f.resize(at + 4 + m.size());
    IpcPut32(f, at, uint32_t(m.size()));
    std::copy(m.begin(), m.end(), f.begin() + at + 4);
  }
  return RawSend(c, f);
}

int RawReadFrame(RawClient* c, std::vector<uint8_t>* message, int timeout_ms) {
  int64_t end = NowMs() + timeout_ms;
  while (true) {
    // Bytes past one complete frame stay in carry for the next call, because a single read may
    // hold several frames or the start of one.
    if (c->carry.size() >= 4) {
      uint32_t len = IpcGet32(c->carry, 0);
      // The widening keeps 4 + len from wrapping. In 32 bits a len of 0xFFFFFFFE would become 2
      // and pass the check.
      if (c->carry.size() >= 4 + uint64_t(len)) {
        message->assign(c->carry.begin() + 4, c->carry.begin() + 4 + len);
        c->carry.erase(c->carry.begin(), c->carry.begin() + 4 + len);
        return 1;
      }
    }
    // The deadline is fixed once before the loop, so repeated partial reads share one overall
    // timeout instead of each restarting it.
    int r = ReadSome(c, int(end - NowMs()));
    if (r == 0) return 0;
    if (r < 0) return -1;
  }
}

namespace {

// One message out and one frame back; empty when either fails.
std::vector<uint8_t> Exchange(RawClient* c, std::span<const uint8_t> message) {
  std::vector<uint8_t> reply;
  if (!RawSendFrame(c, message) || RawReadFrame(c, &reply) != 1) reply.clear();
  return reply;
}

}  // namespace

std::vector<uint8_t> Ask(RawClient* c, std::span<const uint8_t> message) {
  std::vector<uint8_t> reply = Exchange(c, message);
  // ADD_FAILURE is non-fatal: the test goes on and the caller still gets the empty reply. The
  // message names the kind read from the request that went unanswered.
  if (reply.empty())
    ADD_FAILURE() << "no reply to kind 0x" << std::hex << IpcGet16(message, IPC_OFF_KIND);
  return reply;
}

bool Answers(RawClient* c) {
  // A fixed four-byte GET_VALUE_ALL message serves as a probe. The daemon counts as answering only
  // if the reply echoes that kind.
  std::vector<uint8_t> r = Ask(c, Message(IPC_KIND_GET_VALUE_ALL, 4));
  return r.size() >= 4 && IpcGet16(r, IPC_OFF_KIND) == IPC_KIND_GET_VALUE_ALL;
}

bool RawWaitClosed(RawClient* c, int timeout_ms) {
  int64_t end = NowMs() + timeout_ms;
  // Data that arrives while waiting is thrown away. True comes only from end of stream or reset,
  // and running out of time gives false.
  while (NowMs() < end) {
    int r = ReadSome(c, int(end - NowMs()));
    if (r == 0) return true;
    if (r < 0) return false;
    c->carry.clear();
  }
  return false;
}

bool RawQuietFor(RawClient* c, int ms) {
  pollfd p{c->fd, POLLIN, 0};
  // Bytes already held in carry count as not quiet, even when the socket itself has nothing to
  // read.
  return poll(&p, 1, ms) == 0 && c->carry.empty();
}

std::vector<uint8_t> RegistrationRequest(uint32_t port_id, uint32_t srv_pool, uint32_t max_pids) {
  IpcRegisterRequest r;
  IpcRegisterRequestInit(&r);
  r.port_id = port_id;
  r.cli_pool_size = 8;
  r.srv_pool_size = srv_pool;
  r.apdu_timeout = 6000;
  r.num_retries = 3;
  r.seg_window_size = 16;
  r.max_seg_accepted = 32;
  r.seg_timeout = 5000;
  r.max_process_ids = max_pids;
  std::vector<uint8_t> m(IPC_REGISTER_LENGTH);
  IpcRegisterRequestWrite(m, r);
  return m;
}

std::vector<uint8_t> Register(RawClient* c, uint32_t srv_pool, uint32_t max_pids) {
  // Port id 0 is always used. The caller chooses only the server pool size and the process-id
  // limit.
  return Exchange(c, RegistrationRequest(0, srv_pool, max_pids));
}

std::vector<uint8_t> Message(uint16_t kind, size_t fixed, std::span<const uint8_t> payload) {
  // A nonzero fixed size gives a zeroed buffer of that size with only the kind set, and the
  // payload is ignored. With fixed 0 the buffer is the header up to IPC_PAYLOAD_OFFSET plus the
  // payload, and its length field is filled in. For example, Message(kind, 4) is four bytes.
  std::vector<uint8_t> m(fixed ? fixed : IPC_PAYLOAD_OFFSET + payload.size(), 0);
  IpcPut16(m, IPC_OFF_KIND, kind);
  if (!fixed) {
    IpcPut32(m, IPC_OFF_PAYLOAD_LEN, uint32_t(payload.size()));
    std::copy(payload.begin(), payload.end(), m.begin() + IPC_PAYLOAD_OFFSET);
  }
  return m;
}

LinkAddress Mac(std::initializer_list<uint8_t> mac, uint16_t net) {
  LinkAddress a{};
  a.kind = 130;
  // The network counts as present only for a nonzero net. Mac({}) gives a MAC length of 0.
  a.net_present = net != 0;
  a.net = net;
  a.mac_len = uint8_t(mac.size());
  std::copy(mac.begin(), mac.end(), a.mac);
  return a;
}

namespace {

IpcTxnParams RequestParams(uint8_t service, const LinkAddress& to, uint8_t priority) {
  IpcTxnParams p{};
  p.priority = priority;
  p.service = service;
  // Every request built here carries the same six-byte local address.
  p.local = Mac({0x7f, 0, 0, 1, 0xba, 0xc0});
  p.remote = to;
  return p;
}

}  // namespace

std::vector<uint8_t> Confirmed(uint8_t service, const LinkAddress& to,
                               const std::vector<uint8_t>& request, uint32_t index, uint32_t id,
                               uint8_t priority) {
  // Message has to run first, because it sizes the buffer and places the payload. The TSM fields
  // and the params are then written into that buffer's header.
  std::vector<uint8_t> m = Message(IPC_KIND_CONF_REQUEST, 0, request);
  IpcPut32(m, IPC_OFF_TSM_INDEX, index);
  IpcPut32(m, IPC_OFF_TSM_ID, id);
  IpcTxnParams p = RequestParams(service, to, priority);
  p.apdu_timeout = 6000;
  p.retries = 3;
  p.max_apdu = 1476;
  p.seg_accepted = 1;
  p.window = 16;
  p.max_segs = 32;
  p.seg_timeout = 5000;
  IpcTxnParamsWrite(m, p);
  return m;
}

std::vector<uint8_t> Unconfirmed(uint8_t service, const LinkAddress& to,
                                 const std::vector<uint8_t>& request) {
  std::vector<uint8_t> m = Message(IPC_KIND_UNCONF_REQUEST, 0, request);
  // Unconfirmed requests get priority 0 and no TSM index or id.
  IpcTxnParamsWrite(m, RequestParams(service, to, 0));
  return m;
}

void DaemonTest::SetUp() {
  // A fatal assertion here returns only from SetUp, so the daemon is not started without a
  // directory.
  ASSERT_FALSE(dir_.empty());
  Start(BaseConfig());
}

void DaemonTest::TearDown() {
  VmdStop(server_);
  server_ = nullptr;
}

VmdConfig DaemonTest::BaseConfig() const {
  VmdConfig c;
  // The socket lives under the fixture's directory, so each test's daemon gets its own path.
  c.pipe_path = dir_ + "/velmora";
  c.tcp = true;
  c.log_quiet = true;
  c.frame_log = true;
  VmdSiteDefaults(&c.site);
  // Unanswered requests time out at once: the tests wait for that.
  c.site.apdu_timeout_ms = 0;
  return c;
}

void DaemonTest::Start(const VmdConfig& config) {
  // Any running daemon is stopped first, so a test can call Start again with a changed config.
  VmdStop(server_);
  std::string error;
  server_ = VmdStart(config, &error);
  // A fatal failure here ends only this helper. The error text from VmdStart is attached to the
  // failure.
  ASSERT_NE(server_, nullptr) << error;
}

void DaemonTest::Connect(RawClient* c) { ASSERT_TRUE(RawConnectUnix(c, VmdSocketPath(server_))); }

void DaemonTest::ConnectRegistered(RawClient* c, uint32_t srv_pool, uint32_t max_pids) {
  Connect(c);
  std::vector<uint8_t> reply = Register(c, srv_pool, max_pids);
  // Registration must succeed with a reply exactly IPC_REGISTER_REPLY_MIN bytes long and a zero
  // status.
  ASSERT_EQ(reply.size(), IPC_REGISTER_REPLY_MIN);
  ASSERT_EQ(IpcGet16(reply, IPC_OFF_STATUS), 0);
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const std::vector<uint8_t>& p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}
