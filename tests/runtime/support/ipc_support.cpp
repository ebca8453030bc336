/*
 * Gives the link tests a scripted peer end. IpcWireFrame and IpcTestMessage build the bytes, the
 * write, read and wait helpers drive a connected socket, and IpcTestListener gives the code under
 * test a socket to connect to. Every timed helper turns its deadline into one absolute
 * steady-clock end and polls against the time that is left, so retries after signals or short
 * reads never stretch the total wait. A local listener publishes its directory through
 * VELMORA_PIPE_DIR, so it has to be constructed before anything resolves the connection name it
 * hands out.
 */
#include "tests/runtime/support/ipc_support.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "runtime/ipc/ipc_frame.h"

namespace {

using Clock = std::chrono::steady_clock;

// Clamps at 0 because poll treats a negative timeout as "wait forever"; with 0 it only checks
// readiness and returns at once.
int Remaining(Clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// After an EINTR the timeout is computed again from `end`, so interruptions do not lengthen the
// wait. revents is not inspected, so a hang-up or error on the socket also counts as ready, and
// the recv that follows reports it.
bool WaitFd(int fd, short events, Clock::time_point end) {
  pollfd p{fd, events, 0};
  int rc;
  do
    rc = poll(&p, 1, Remaining(end));
  while (rc < 0 && errno == EINTR);
  return rc > 0;
}

}  // namespace

// The length word counts only the message, not itself: a 10-byte message gives IPC_LENGTH_WORD +
// 10 bytes, with 10 stored at offset 0 in IpcPut32's byte order.
IpcBytes IpcWireFrame(std::span<const uint8_t> message) {
  IpcBytes out(IPC_LENGTH_WORD + message.size());
  IpcPut32(out, 0, static_cast<uint32_t>(message.size()));
  std::memcpy(out.data() + IPC_LENGTH_WORD, message.data(), message.size());
  return out;
}

// Bytes from IPC_OFF_PAYLOAD onward get their own index times 7, truncated to a byte, so a reader
// can tell whether bytes moved. For example, index 40 gives 280, stored as 0x18.
IpcBytes IpcTestMessage(uint16_t kind, size_t size, uint32_t payloadLen) {
  IpcBytes m(size, 0);
  IpcPut16(m, IPC_OFF_KIND, kind);
  IpcPut32(m, IPC_OFF_PAYLOAD_LEN, payloadLen);
  for (size_t i = IPC_OFF_PAYLOAD; i < size; ++i)
    m[i] = static_cast<uint8_t>(i * 7);
  return m;
}

// Loops over partial sends. MSG_NOSIGNAL turns a write to a closed peer into an error return
// instead of a SIGPIPE that would kill the test process. On false, the bytes already sent stay
// sent.
bool IpcTestWriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<size_t>(w);
  }
  return true;
}

bool IpcTestWriteBytewise(int fd, std::span<const uint8_t> bytes,
                          std::chrono::milliseconds deadline) {
  // One end for the whole buffer, not a fresh deadline per byte.
  auto end = Clock::now() + deadline;
  for (uint8_t b : bytes) {
    if (!IpcTestWriteAll(fd, {&b, 1})) return false;
    // Our send queue empties only once the reader has taken the byte.
    for (;;) {
      int queued = 0;
      // A failing ioctl ends the write with false rather than spinning until the deadline.
      if (ioctl(fd, TIOCOUTQ, &queued) != 0) return false;
      if (queued == 0) break;
      if (Clock::now() > end) return false;
      // A short sleep keeps the check cheap without slowing a frame of a few hundred bytes much.
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  }
  return true;
}

// Each recv asks only for what is still missing, so bytes past n stay in the socket for the next
// call. A short result means the deadline passed, the stream ended or recv failed; callers compare
// the size.
IpcBytes IpcTestReadExactly(int fd, size_t n, std::chrono::milliseconds deadline) {
  auto end = Clock::now() + deadline;
  IpcBytes out;
  uint8_t buf[4096];
  while (out.size() < n && WaitFd(fd, POLLIN, end)) {
    ssize_t r = recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    out.insert(out.end(), buf, buf + r);
  }
  return out;
}

// Received data is thrown away. A recv error other than EINTR is treated as the end, like 0. False
// only when the deadline passes with the stream still open.
bool IpcTestWaitForEnd(int fd, std::chrono::milliseconds deadline) {
  auto end = Clock::now() + deadline;
  uint8_t buf[256];
  while (WaitFd(fd, POLLIN, end)) {
    ssize_t r = recv(fd, buf, sizeof buf, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return true;
  }
  return false;
}

IpcTestListener::IpcTestListener() : IpcTestListener(false) {}

IpcTestListener::IpcTestListener(bool tcp) {
  if (tcp) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(fd_, 4) != 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      if (fd_ >= 0) close(fd_);
      fd_ = -1;
      return;
    }
    conn_name_ = "tcp:127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    return;
  }
  // Without a temporary directory, fd_ stays -1 and the name stays empty. path_ is set only past
  // this point, and the destructor relies on that.
  if (dir_.path().empty()) return;
  path_ = dir_.File("link");
  // The variable is process-wide, so the local listener constructed last decides where pipe names
  // resolve.
  setenv("VELMORA_PIPE_DIR", dir_.path().c_str(), 1);
  conn_name_ = "\\\\.\\pipe\\link";
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // snprintf bounds the copy to sun_path and always terminates it.
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path_.c_str());
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(fd_, 4) != 0) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
}

// Only the listening socket is closed; descriptors returned by Accept belong to the caller. The
// variable is unset only by a local listener that got as far as setting it.
IpcTestListener::~IpcTestListener() {
  if (fd_ >= 0) close(fd_);
  if (!path_.empty()) unsetenv("VELMORA_PIPE_DIR");
}

// The wait is for a pending connection on the listening socket. The result is -1 when not ok, on
// timeout, or when accept4 fails. The new descriptor is close-on-exec, so programs the test starts
// do not inherit it.
int IpcTestListener::Accept(std::chrono::milliseconds deadline) {
  if (fd_ < 0 || !WaitFd(fd_, POLLIN, Clock::now() + deadline)) return -1;
  return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}
