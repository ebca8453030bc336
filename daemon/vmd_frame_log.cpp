// The frame log: every frame of every link, both ways, the last of them
// kept for tests.
#include "daemon/vmd_internal.h"
#include "runtime/ipc/ipc_frame.h"

namespace {

// The frame log never holds more than this many frames; the oldest go first.
constexpr size_t kFramesKeep = 4000;
// The byte bound is 32 MiB of message bytes over all kept frames. It yields to the rule that the
// newest frame is always kept, however large.
constexpr size_t kFrameBytesKeep = 32u << 20;

}  // namespace

// The frame is counted even when the configuration keeps no log. Its header fields are read and
// its bytes copied before the lock is taken, so the lock covers only the append and the trim.
void VmdRecordFrame(VmdServer* s, VmdConn* conn, bool inbound, std::span<const uint8_t> m) {
  VmdCountFrame(conn, inbound, m);
  if (!s->config.frame_log) return;
  VmdFrame f{};
  f.conn = conn->id;
  f.user = conn->user.load();
  f.inbound = inbound;
  f.length = uint32_t(m.size());
  f.kind = IpcGet16(m, IPC_OFF_KIND);
  f.status = IpcGet16(m, IPC_OFF_STATUS);
  f.index = IpcGet32(m, IPC_OFF_TSM_INDEX);
  f.identifier = IpcGet32(m, IPC_OFF_TSM_ID);
  f.bytes.assign(m.begin(), m.end());
  PlatMutexGuard lock(s->frames.mu);
  // Sequence numbers start at 1, so a waiter passing `after` 0 matches every kept frame.
  f.seq = ++s->frames.seq;
  s->frames.bytes += f.bytes.size();
  s->frames.items.push_back(std::move(f));
  // Trimming from the front stops at one frame. A single frame larger than the byte bound stays
  // until the next one arrives.
  while (s->frames.items.size() > kFramesKeep ||
         (s->frames.items.size() > 1 && s->frames.bytes > kFrameBytesKeep)) {
    s->frames.bytes -= s->frames.items.front().bytes.size();
    s->frames.items.pop_front();
  }
  s->frames.cv.notify_all();
}

std::vector<VmdFrame> VmdFrames(VmdServer* s) {
  PlatMutexGuard lock(s->frames.mu);
  return {s->frames.items.begin(), s->frames.items.end()};
}

// `match` runs with the log's lock held, so it must not take that lock. Frames are tried oldest
// first and the first match is returned. The result is false when none matched within
// `timeout_ms`, including frames already trimmed away.
bool VmdWaitFrame(VmdServer* s, const std::function<bool(const VmdFrame&)>& match, int timeout_ms,
                  VmdFrame* out, uint64_t after) {
  PlatUniqueLock lock(s->frames.mu);
  return s->frames.cv.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                               [&]() PLAT_REQUIRES(s->frames.mu) {
                                 for (const VmdFrame& f : s->frames.items) {
                                   if (f.seq > after && match(f)) {
                                     if (out) *out = f;
                                     return true;
                                   }
                                 }
                                 return false;
                               });
}
