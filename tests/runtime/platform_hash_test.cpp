// The keyed hash against the published SipHash-2-4 test vectors (key 00 to
// 0f, messages 00, 01, ... of each length).
#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/platform/plat_hash.h"

namespace {

uint64_t HashOfCounting(size_t length) {
  PlatSipHash h;
  PlatSipHashInit(&h, PlatSipKey{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull});
  for (size_t i = 0; i < length; ++i)
    PlatSipHashByte(&h, static_cast<uint8_t>(i));
  return PlatSipHashEnd(&h);
}

TEST(PlatformHash, PublishedVectors) {
  EXPECT_EQ(HashOfCounting(0), 0x726fdb47dd0e0e31ull);
  EXPECT_EQ(HashOfCounting(15), 0xa129ca6149be45e5ull);
}

}  // namespace
