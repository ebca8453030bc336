// What a client sends, through the daemon's side of a link: an in-process
// daemon core takes the stream from a local socket, piece by piece
// (fuzz_pieces.h: the link's reader writes each one itself when it finds
// the socket empty), splits it into frames and handles each request. Whatever
// comes, the link ends within the deadline once the client stops sending,
// and every few inputs a well-behaved client must still be served.
//
// Input: the pieces.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "daemon/vmd_core.h"
#include "fuzz/fuzz_pieces.h"
#include "runtime/ipc/ipc_frame.h"
#include "runtime/platform/plat_socket.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(20);

VmdServer* g_server = nullptr;
std::string g_path;
uint32_t g_links = 0;  // links made so far: the daemon numbers them alike

void Setup() {
  char dir[] = "/tmp/velmora-fuzz.XXXXXX";
  Require(mkdtemp(dir) != nullptr);
  g_path = std::string(dir) + "/velmora";
  VmdConfig c;
  c.pipe_path = g_path;
  c.log_quiet = true;
  // Nothing an input leaves behind for the next one: libFuzzer's leak
  // check after each input that allocated more than it freed scans the
  // whole heap, and those scans took half the time.
  c.log_keep = 0;
  VmdSiteDefaults(&c.site);
  std::string error;
  g_server = VmdStart(c, &error);
  Require(g_server != nullptr);
  PlatSetSocketIdleFn(FuzzFeedIdle);
}

int Socket() {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  Require(fd >= 0);
  return fd;
}

// Connects fd; the link's reader starts only now.
void Connect(int fd) {
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  std::memcpy(sa.sun_path, g_path.c_str(), g_path.size() + 1);
  Require(connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0);
  ++g_links;
}

// Takes what the daemon sent; false once it has ended the link.
bool Drain(int fd, std::vector<uint8_t>* got = nullptr) {
  uint8_t buf[65536];
  for (;;) {
    ssize_t r = recv(fd, buf, sizeof buf, 0);
    if (r > 0) {
      if (got) got->insert(got->end(), buf, buf + r);
      continue;
    }
    if (r == 0) return false;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
    return false;  // reset
  }
}

// Lets the daemon's threads run: a short spin first (they are usually
// about to), then a wait for its next reply.
void Wait(int fd, int* spins) {
  if ((*spins)++ < 1000) {
    std::this_thread::yield();
    return;
  }
  pollfd p{fd, POLLIN, 0};
  poll(&p, 1, 1);
}

// Waits until the link has ended and its threads are joined: nothing of
// it may still run during the next input, whose leak check would find the
// reader's last allocations in flight.
void WaitGone(uint32_t link, Clock::time_point end) {
  Require(VmdWaitEnded(g_server, link, 20000));
  while (VmdGetStats(g_server).link_threads != 0) {
    Require(Clock::now() < end);
    std::this_thread::yield();
  }
}

// A client that registers and reads a value gets both answers.
void Served() {
  int fd = Socket();
  Connect(fd);
  const uint32_t link = g_links;
  IpcRegisterRequest rq;
  IpcRegisterRequestInit(&rq);
  rq.srv_pool_size = 4;
  rq.max_seg_accepted = 32;
  std::vector<uint8_t> out(4 + IPC_REGISTER_LENGTH + 4 + 4);
  IpcPut32(out, 0, IPC_REGISTER_LENGTH);
  IpcRegisterRequestWrite(std::span<uint8_t>(out).subspan(4, IPC_REGISTER_LENGTH), rq);
  IpcPut32(out, 4 + IPC_REGISTER_LENGTH, 4);
  IpcPut16(out, 8 + IPC_REGISTER_LENGTH, IPC_KIND_GET_VALUE_ALL);
  Require(FuzzSend(fd, out));
  std::vector<uint8_t> got;
  const size_t want = 4 + IPC_REGISTER_REPLY_MIN + 4 + 6;
  int spins = 0;
  for (auto end = Clock::now() + kDeadline; got.size() < want;) {
    Require(Drain(fd, &got) && Clock::now() < end);
    Wait(fd, &spins);
  }
  Require(IpcGet16(got, 6) == 0);  // registered
  Require(IpcGet16(got, 4 + IPC_REGISTER_REPLY_MIN + 4) == IPC_KIND_GET_VALUE_ALL);
  close(fd);
  WaitGone(link, Clock::now() + kDeadline);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_server == nullptr) Setup();
  // The feed is in place before the link's reader can look for bytes: it
  // writes the first piece when it first finds none.
  int fd = Socket();
  FuzzFeedStart(fd, FuzzPieces({data, size}));
  Connect(fd);
  const uint32_t link = g_links;
  const auto end = Clock::now() + kDeadline;
  // The link ends once the client stops, at the end of the stream if
  // nothing ended it before. Its replies are taken now and then: the daemon
  // stops reading (and writing to) a client that does not read them.
  while (!VmdWaitEnded(g_server, link, 5)) {
    Drain(fd);
    Require(Clock::now() < end);
  }
  FuzzFeedStart(-1, {});
  close(fd);
  WaitGone(link, end);
  if (link % 64 == 0) Served();
  return 0;
}
