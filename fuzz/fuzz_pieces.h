// The pieces a link target writes its input in, one write per piece, each
// only once the reading side has taken the one before: so every read sees at
// most one piece, and a frame arrives whole, several to a read, or split at
// any point the input picks. The reader takes them itself (FuzzFeed): when
// its read finds nothing, it writes the next piece before it waits, so no
// piece waits for another thread to be scheduled.
//
// Input: a length octet n, then n octets of the stream, again and again; an
// octet 0 makes the whole rest of the input one piece.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

inline std::vector<std::span<const uint8_t>> FuzzPieces(std::span<const uint8_t> input) {
  std::vector<std::span<const uint8_t>> pieces;
  size_t at = 0;
  while (at < input.size()) {
    size_t n = input[at++];
    if (n == 0 || n > input.size() - at) n = input.size() - at;
    if (n > 0) pieces.push_back(input.subspan(at, n));
    at += n;
  }
  return pieces;
}

// The stream the pieces make.
inline std::vector<uint8_t> FuzzStream(const std::vector<std::span<const uint8_t>>& pieces) {
  std::vector<uint8_t> stream;
  for (std::span<const uint8_t> p : pieces)
    stream.insert(stream.end(), p.begin(), p.end());
  return stream;
}

// Writes all of a piece on a local stream socket; false when the peer is gone.
inline bool FuzzSend(int fd, std::span<const uint8_t> piece) {
  size_t done = 0;
  while (done < piece.size()) {
    ssize_t w = send(fd, piece.data() + done, piece.size() - done, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += size_t(w);
  }
  return true;
}

// The pieces still to write on `fd`, the peer of the socket a reader
// reads; the reader writes them from PlatSocketRead's idle call
// (plat_socket.h) through FuzzFeedIdle, and the end of the stream after the
// last.
struct FuzzFeed {
  std::mutex mu;
  int fd = -1;
  std::vector<std::span<const uint8_t>> pieces;
  size_t next = 0;  // the piece being written
  size_t done = 0;  // its bytes written
};

inline FuzzFeed g_fuzz_feed;

// Feeds `fd` from now on; -1 stops.
inline void FuzzFeedStart(int fd, std::vector<std::span<const uint8_t>> pieces) {
  std::lock_guard<std::mutex> lock(g_fuzz_feed.mu);
  g_fuzz_feed.fd = fd;
  g_fuzz_feed.pieces = std::move(pieces);
  g_fuzz_feed.next = 0;
  g_fuzz_feed.done = 0;
}

// The reader found nothing: it has taken the piece before. Writes the next
// one (what the socket takes of it without waiting; the rest at the next
// call), or ends the stream.
inline void FuzzFeedIdle(int) {
  std::lock_guard<std::mutex> lock(g_fuzz_feed.mu);
  FuzzFeed& f = g_fuzz_feed;
  if (f.fd < 0) return;
  if (f.next == f.pieces.size()) {
    shutdown(f.fd, SHUT_WR);
    return;
  }
  const std::span<const uint8_t> piece = f.pieces[f.next].subspan(f.done);
  const ssize_t w = send(f.fd, piece.data(), piece.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (w < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (w < 0) {
    // The reader is gone: nothing more goes.
    f.next = f.pieces.size();
    shutdown(f.fd, SHUT_WR);
    return;
  }
  f.done += size_t(w);
  if (f.done == f.pieces[f.next].size()) {
    ++f.next;
    f.done = 0;
  }
}
