// The build-time check that the codec's named numbers (bacnet/bacnet_enums.h)
// and the name lists agree: a constant's name spells the list's name at its
// value, in any case, with '_' for '-' or ' ' and without parentheses
// ("buffer-ready (deprecated)": BUFFER_READY_DEPRECATED).
#pragma once

#include <cstddef>
#include <string_view>

#include "runtime/platform/plat_ascii.h"

consteval bool EnumNameSpells(std::string_view name, std::string_view constant) {
  size_t k = 0;
  for (char n : name) {
    if (n == '(' || n == ')') continue;
    const char c = n == '-' || n == ' ' ? '_' : PlatAsciiLower(n);
    if (k == constant.size() || c != PlatAsciiLower(constant[k++])) return false;
  }
  return k == constant.size();
}

// A list whose names start with the word of their kind ("confirmed-",
// "unconfirmed-") spells constants whose prefix says that word already.
template <size_t N>
consteval bool EnumListNames(const char* const (&list)[N], size_t value, std::string_view constant,
                             std::string_view kind = {}) {
  if (value >= N || !list[value]) return false;
  std::string_view name = list[value];
  if (!kind.empty() && name.starts_with(kind)) name.remove_prefix(kind.size());
  return EnumNameSpells(name, constant);
}

// ENUM_NAME_CHECK(kProperties, BACNET_PROP_, OBJECT_LIST)
#define ENUM_NAME_CHECK(list, prefix, name) \
  static_assert(EnumListNames(list, prefix##name, #name), #prefix #name " is not named so")
// ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, COV_NOTIFICATION)
#define ENUM_NAME_CHECK_KIND(list, kind, prefix, name) \
  static_assert(EnumListNames(list, prefix##name, #name, kind), #prefix #name " is not named so")
