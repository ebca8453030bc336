// The build-time check that the codec's named numbers (bacnet/bacnet_enums.h)
// and the name lists agree: a constant's name spells the list's name at its
// value, in any case, with '_' for '-' or ' '.
#pragma once

#include <cstddef>
#include <string_view>

#include "runtime/platform/plat_ascii.h"

consteval bool EnumNameSpells(std::string_view name, std::string_view constant) {
  if (name.size() != constant.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i] == '-' || name[i] == ' ' ? '_' : PlatAsciiLower(name[i]);
    if (c != PlatAsciiLower(constant[i])) return false;
  }
  return true;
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
