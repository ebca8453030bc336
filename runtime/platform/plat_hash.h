#pragma once
// SipHash-2-4, a keyed hash: without the key nobody can compute inputs
// that collide, so a table indexed by it stays fast for names that come
// from anywhere (a file, the wire). Fed a byte at a time, so that callers
// can fold or frame what they hash without a copy.

#include <cstddef>
#include <cstdint>

struct PlatSipKey {
  uint64_t k0;
  uint64_t k1;
};

// This process's key: random, made on the first call.
PlatSipKey PlatSipProcessKey(void);

struct PlatSipHash {
  uint64_t v0, v1, v2, v3;
  uint64_t word;    // the bytes of the word being filled, the first lowest
  uint64_t length;  // bytes fed so far
};

namespace plat_sip_detail {

constexpr uint64_t Rotate(uint64_t x, int n) { return (x << n) | (x >> (64 - n)); }

inline void Round(PlatSipHash* h) {
  h->v0 += h->v1;
  h->v1 = Rotate(h->v1, 13);
  h->v1 ^= h->v0;
  h->v0 = Rotate(h->v0, 32);
  h->v2 += h->v3;
  h->v3 = Rotate(h->v3, 16);
  h->v3 ^= h->v2;
  h->v0 += h->v3;
  h->v3 = Rotate(h->v3, 21);
  h->v3 ^= h->v0;
  h->v2 += h->v1;
  h->v1 = Rotate(h->v1, 17);
  h->v1 ^= h->v2;
  h->v2 = Rotate(h->v2, 32);
}

inline void Compress(PlatSipHash* h, uint64_t m) {
  h->v3 ^= m;
  Round(h);
  Round(h);
  h->v0 ^= m;
}

}  // namespace plat_sip_detail

inline void PlatSipHashInit(PlatSipHash* h, PlatSipKey key) {
  h->v0 = key.k0 ^ 0x736f6d6570736575ull;
  h->v1 = key.k1 ^ 0x646f72616e646f6dull;
  h->v2 = key.k0 ^ 0x6c7967656e657261ull;
  h->v3 = key.k1 ^ 0x7465646279746573ull;
  h->word = 0;
  h->length = 0;
}

inline void PlatSipHashByte(PlatSipHash* h, uint8_t byte) {
  const unsigned at = static_cast<unsigned>(h->length & 7);
  h->word |= uint64_t{byte} << (8 * at);
  ++h->length;
  if (at == 7) {
    plat_sip_detail::Compress(h, h->word);
    h->word = 0;
  }
}

// Eight bytes at once, the first lowest; only where the bytes fed so far
// are a whole number of words.
inline void PlatSipHashWord(PlatSipHash* h, uint64_t word) {
  plat_sip_detail::Compress(h, word);
  h->length += 8;
}

inline uint64_t PlatSipHashEnd(PlatSipHash* h) {
  plat_sip_detail::Compress(h, h->word | h->length << 56);
  h->v2 ^= 0xff;
  for (int i = 0; i < 4; ++i)
    plat_sip_detail::Round(h);
  return h->v0 ^ h->v1 ^ h->v2 ^ h->v3;
}
