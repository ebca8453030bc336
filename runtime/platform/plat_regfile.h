#pragma once
// The registry's tree in memory and its text form (see
// docs/configuration.md). Internal to the platform layer.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct RegValue {
  std::string name;
  uint32_t type;
  std::vector<unsigned char> data;
};

struct RegTree {
  std::string name;
  std::vector<RegValue> values;
  std::vector<std::unique_ptr<RegTree>> subkeys;
};

// ASCII case-insensitive, as names are compared.
bool RegNameEqual(std::string_view a, std::string_view b);
RegTree* RegFindSubkey(const RegTree& key, std::string_view name);
RegValue* RegFindValue(RegTree& key, std::string_view name);

// A name that the text form can hold: no control characters, for keys no
// backslash and not empty, within the length limits.
bool RegKeyNameValid(std::string_view name);
bool RegValueNameValid(std::string_view name);
// A name that a section line takes for the root itself (HKEY_LOCAL_MACHINE).
bool RegIsRootName(std::string_view name);

// The whole tree read-only in a few flat arrays, for the readers of a
// store of any size: names and data are spans of one pool, a key's subkeys
// and values are runs of the arrays, and two hash indexes find a subkey or
// a value by name in constant time, whatever the names (the hash is keyed
// with a random key of the process). Keys and values keep the order of
// RegTree; key 0 is the root.

// No such key or value; an empty slot of an index; the root's parent.
inline constexpr uint32_t REG_NO_ENTRY = UINT32_MAX;

struct RegSpan {
  uint32_t at;
  uint32_t size;
};

struct RegStoreKey {
  uint32_t parent;
  RegSpan name;
  RegSpan subkeys;  // in RegStore::subkeys
  RegSpan values;   // in RegStore::values
};

struct RegStoreValue {
  uint32_t key;
  uint32_t type;
  RegSpan name;
  RegSpan data;
  uint32_t line;  // where it starts in the text, from 1
};

struct RegStore {
  std::string pool;
  std::vector<RegStoreKey> keys;
  std::vector<uint32_t> subkeys;
  std::vector<RegStoreValue> values;
  std::vector<uint32_t> key_slots;
  std::vector<uint32_t> value_slots;
  // Slots the parse looked at to build the indexes: about two a name for
  // any names; what a test of the indexes counts.
  uint64_t probes = 0;
};

inline std::string_view RegStoreText(const RegStore& store, RegSpan span) {
  return std::string_view(store.pool).substr(span.at, span.size);
}
// REG_NO_ENTRY when key has no subkey of that name.
uint32_t RegStoreFindSubkey(const RegStore& store, uint32_t key, std::string_view name);
const RegStoreValue* RegStoreFindValue(const RegStore& store, uint32_t key, std::string_view name);

struct RegParseError {
  unsigned line;
  std::string message;
};

// Replaces root's contents with the tree the text describes; false with the
// line and cause on the first error (root is then unspecified).
bool RegParse(std::string_view text, RegTree* root, RegParseError* error);
// The same into the flat form; RegParse is this and RegStoreToTree.
bool RegParseStore(std::string_view text, RegStore* store, RegParseError* error);
// Replaces root's contents with the tree of store.
void RegStoreToTree(const RegStore& store, RegTree* root);
// The text form of the tree; RegParse of it gives the same tree.
std::string RegFormat(const RegTree& root);
