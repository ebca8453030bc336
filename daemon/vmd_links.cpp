// The daemon's links as tests and ioctls see them: finding and waiting for
// connections, dropping one, the behaviour the links are answered with, and
// the counters.
#include "daemon/vmd_internal.h"

// With a nonzero id this returns the first connection with that id, even one that has ended. With
// 0 it returns the live connection with the highest id, or null when none is live.
std::shared_ptr<VmdConn> VmdFindConn(VmdLinks* links, uint32_t id) {
  PlatMutexGuard lock(links->mu);
  std::shared_ptr<VmdConn> best;
  for (auto& c : links->conns) {
    if (id != 0 && c->id == id) return c;
    if (id == 0 && !c->ended.load() && (!best || c->id > best->id)) best = c;
  }
  return best;
}

// Each accepted link takes `next_conn` as its id, so the wait ends once link `n` has been
// numbered. For example, n=3 is met when `next_conn` reaches 4. Returns false on timeout.
bool VmdWaitAccepted(VmdServer* s, uint32_t n, int timeout_ms) {
  PlatUniqueLock lock(s->links.mu);
  return s->links.cv.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                              [&]() PLAT_REQUIRES(s->links.mu) { return s->links.next_conn > n; });
}

bool VmdWaitEnded(VmdServer* s, uint32_t id, int timeout_ms) {
  PlatUniqueLock lock(s->links.mu);
  return s->links.cv.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                              [&]() PLAT_REQUIRES(s->links.mu) {
                                // An id of 0, or one not yet handed out, never counts as ended.
                                if (id == 0 || id >= s->links.next_conn) return false;
                                for (auto& c : s->links.conns)
                                  if (c->id == id) return c->ended.load();
                                // The id was handed out but is no longer in `conns`, so its reader
                                // was joined after it ended.
                                return true;  // reaped
                              });
}

bool VmdDrop(VmdServer* s, uint32_t id) {
  std::shared_ptr<VmdConn> c = VmdFindConn(&s->links, id);
  // Fails for an unknown id and for a link that has already ended. An id of 0 drops the newest
  // live link.
  if (!c || c->ended.load()) return false;
  c->dropped = true;
  VmdConnShutdown(c.get());
  return true;
}

VmdBehaviour VmdGetBehaviour(VmdServer* s) {
  PlatMutexGuard lock(s->links.mu);
  return s->links.behaviour;
}

void VmdSetBehaviour(VmdServer* s, const VmdBehaviour& b) {
  PlatMutexGuard lock(s->links.mu);
  s->links.behaviour = b;
}

VmdStats VmdGetStats(VmdServer* s) {
  VmdStats st{};
  st.start_time = s->start_time;
  PlatMutexGuard lock(s->links.mu);
  st.accepted = s->links.accepted.load();
  st.closed = s->links.closed.load();
  st.lost = s->links.lost.load();
  st.incoming = s->links.incoming.load();
  st.registered = s->links.registered.load();
  st.disconnected = s->links.disconnected.load();
  st.link_threads = s->links.threads.load();
  for (auto& c : s->links.conns) {
    // Ended links whose reader is not yet joined are counted above but get no `apps` entry.
    if (c->ended.load()) continue;
    st.apps.push_back({c->id, c->user.load(), c->bytes_read.load(), c->bytes_written.load(),
                       c->buffers_read.load(), c->buffers_written.load(), c->calls_read.load(),
                       c->calls_written.load()});
  }
  return st;
}

int VmdKindSlot(uint16_t kind) {
  for (size_t i = 0; i < kVmdClientKindCount; ++i)
    if (kVmdClientKinds[i] == kind) return int(i);
  return -1;
}

VmdKindRule& VmdRule(VmdBehaviour* b, uint16_t kind) {
  int slot = VmdKindSlot(kind);
  // A kind missing from `kVmdClientKinds` falls back to the rule in slot 0.
  return b->rules[slot < 0 ? 0 : slot];
}
