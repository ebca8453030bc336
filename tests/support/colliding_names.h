#pragma once
// Names aimed at the configuration store's old name index, for the test and
// the benchmark that show the keyed index is not slowed by them.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The name hash the indexes once had: FNV-1a of the folded name, seeded by
// the owner's number, the same in every process. Anyone could compute names
// that all fall into one run of slots, and each insert then walked the
// whole run.
inline uint64_t FixedNameHash(uint32_t owner, std::string_view name) {
  uint64_t h = 0xcbf29ce484222325ull ^ (owner * 0x9e3779b97f4a7c15ull);
  for (char c : name) {
    const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    h = (h ^ static_cast<unsigned char>(lower)) * 0x100000001b3ull;
  }
  return h ^ (h >> 31);
}

// count names of owner whose fixed hash falls into the first `window` of
// `slots` slots (a power of two), as an attacker builds them.
inline std::vector<std::string> CollidingNames(uint32_t owner, size_t count, size_t slots,
                                               size_t window) {
  std::vector<std::string> names;
  char name[24];
  for (uint64_t n = 0; names.size() < count; ++n) {
    snprintf(name, sizeof name, "v%llx", static_cast<unsigned long long>(n));
    if ((FixedNameHash(owner, name) & (slots - 1)) < window) names.push_back(name);
  }
  return names;
}
