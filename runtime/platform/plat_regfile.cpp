/*
 * Reads and writes registry export text. The parser turns it line by line into a RegStore: flat
 * arrays of keys and values whose names and data sit in one byte pool, with open-addressing slot
 * tables that find an entry by its owner's index and its name, case ignored. Section lines find or
 * add each key on their path, and value lines add to the current key, refusing a name it already
 * has. Once all text is read, GatherRuns lays each key's subkeys and values out as contiguous
 * runs, which RegStoreToTree copies into a RegTree that RegFormat writes back as text.
 */
#include "runtime/platform/plat_regfile.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "runtime/platform/plat_ascii.h"
#include "runtime/platform/plat_hash.h"
#include "runtime/platform/plat_registry.h"

namespace {

// Names that stand for the root: Section drops one at a path's start, and RegIsRootName tests for
// one, case ignored.
constexpr std::string_view kRootNames[] = {"HKEY_LOCAL_MACHINE", "HKLM"};

// Tab is the one byte below 0x20 let through; bytes from 0x7f up pass, so non-ASCII text is
// accepted.
bool HasControl(std::string_view s) {
  for (unsigned char c : s) {
    if (c < 0x20 && c != '\t') return true;
  }
  return false;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && RegNameEqual(s.substr(0, prefix.size()), prefix);
}

// The text form of a string or multi-string element, with the terminator
// dropped; false when the data cannot be written that way.
bool PlainString(const std::vector<unsigned char>& data, std::string* out) {
  // A string must end in its terminator and hold no NUL or control byte before it; other data is
  // written by FormatData as hex(N) instead, so the text reads back to the same bytes.
  if (data.empty() || data.back() != 0) return false;
  out->assign(data.begin(), data.end() - 1);
  return out->find('\0') == std::string::npos && !HasControl(*out);
}

bool PlainMulti(const std::vector<unsigned char>& data, std::vector<std::string>* out) {
  // Non-empty strings, each terminated, then one more terminator.
  if (data.empty() || data.back() != 0) return false;
  out->clear();
  size_t i = 0;
  // Walks string by string; the inner scan stops at the final terminator at worst. For "a\0b\0\0"
  // it takes "a" and "b" and stops with i at 4, the last byte; "\0" alone is the empty list.
  while (i + 1 < data.size()) {
    size_t end = i;
    while (data[end] != 0)
      ++end;
    // An empty string would read back as the list's end, so such data stays hex.
    if (end == i) return false;
    std::string s(data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(end));
    if (HasControl(s)) return false;
    out->push_back(std::move(s));
    i = end + 1;
  }
  // False when the last string's terminator is the last byte: for "a\0" i ends at 2, with no
  // closing terminator.
  return i + 1 == data.size();
}

std::string Quote(std::string_view s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') q += '\\';
    q += c;
  }
  return q + '"';
}

void AppendHex(std::string* out, const std::vector<unsigned char>& data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < data.size(); ++i) {
    if (i) *out += ',';
    *out += kDigits[data[i] >> 4];
    *out += kDigits[data[i] & 15];
  }
}

// Picks the plainest form the type and data allow, and falls back to hex, so any value of any type
// and bytes can be written.
std::string FormatData(const RegValue& v) {
  std::string s;
  std::vector<std::string> multi;
  if (v.type == PLAT_REG_SZ && PlainString(v.data, &s)) return Quote(s);
  if (v.type == PLAT_REG_EXPAND_SZ && PlainString(v.data, &s)) return "expand:" + Quote(s);
  if (v.type == PLAT_REG_MULTI_SZ && PlainMulti(v.data, &multi)) {
    std::string out = "multi:";
    for (size_t i = 0; i < multi.size(); ++i) {
      if (i) out += ',';
      out += Quote(multi[i]);
    }
    return out;
  }
  if (v.type == PLAT_REG_DWORD && v.data.size() == 4) {
    // The four bytes are little-endian: 78 56 34 12 gives dword:12345678, the form the parser's
    // dword: reads back.
    const uint32_t n = uint32_t{v.data[0]} | uint32_t{v.data[1]} << 8 | uint32_t{v.data[2]} << 16 |
                       uint32_t{v.data[3]} << 24;
    char text[16];
    snprintf(text, sizeof text, "dword:%08x", n);
    return text;
  }
  std::string out;
  if (v.type == PLAT_REG_BINARY) {
    out = "hex:";
  } else {
    char text[24];
    snprintf(text, sizeof text, "hex(%x):", v.type);
    out = text;
  }
  AppendHex(&out, v.data);
  return out;
}

// A key without values that has subkeys gets no section of its own: its
// subkeys' sections imply it.
void FormatKey(const RegTree& key, const std::string& path, std::string* out) {
  // The root, with an empty path, never gets a section; a key with neither values nor subkeys
  // does, so an empty leaf key survives a round trip.
  if (!path.empty() && (!key.values.empty() || key.subkeys.empty())) {
    if (!out->empty()) *out += '\n';
    *out += '[' + path + "]\n";
    for (const RegValue& v : key.values) {
      *out += (v.name.empty() ? std::string("@") : Quote(v.name)) + '=' + FormatData(v) + '\n';
    }
  }
  for (const auto& sub : key.subkeys) {
    // Paths start at the root's children with no root name, which Section accepts as they are.
    FormatKey(*sub, path.empty() ? sub->name : path + '\\' + sub->name, out);
  }
}

// Reads a quoted string at the start of s; the rest after it in *rest. On
// failure *why says what was wrong and what was expected.
bool ParseQuoted(std::string_view s, std::string* out, std::string_view* rest, std::string* why) {
  if (s.empty() || s.front() != '"') {
    *why = "expected a string in quotes";
    return false;
  }
  out->clear();
  size_t i = 1;
  while (i < s.size() && s[i] != '"') {
    if (s[i] == '\\' && i + 1 < s.size()) {
      if (s[i + 1] != '\\' && s[i + 1] != '"') {
        *why = std::string("\\") + s[i + 1] +
               " is not an escape (in quotes a backslash is written \\\\, a quote \\\")";
        return false;
      }
      ++i;
    } else if (s[i] == '\\') {
      break;
    }
    *out += s[i++];
  }
  if (i >= s.size() || s[i] != '"') {
    *why = "no closing quote";
    return false;
  }
  *rest = s.substr(i + 1);
  return true;
}

// A piece of the text for a message: long ones are cut.
std::string Shown(std::string_view s) {
  constexpr size_t kMost = 60;
  return s.size() <= kMost ? std::string(s) : std::string(s.substr(0, kMost - 3)) + "...";
}

// A value as a message names it: its name as the file writes it.
std::string ValueLabel(std::string_view name) {
  return name.empty() ? "value @" : "value " + Quote(Shown(name));
}

// Eight characters at once, as PlatAsciiLower folds each: a byte of 'A'
// to 'Z' gets 0x20 added. No byte's sum carries into the next.
constexpr uint64_t LowerWord(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  const uint64_t low = word & ~kHigh;
  const uint64_t fromA = low + (0x80 - 'A') * kOnes;
  const uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes;
  // low clears each byte's top bit, so adding at most 0x3f per byte never carries; fromA's top bit
  // is set when the byte is at least 'A', pastZ's when it is past 'Z', and ~word drops bytes that
  // had the top bit set. That 0x80 shifted right by 2 is 0x20.
  return word | ((fromA & ~pastZ & ~word & kHigh) >> 2);
}
// From the lowest byte: 0x41 and 0x5a become 0x61 and 0x7a, while 0x40 and 0x5b, just outside the
// range, and 0x80 and up stay as they are.
static_assert(LowerWord(0x5a41405b617a7f80ull) == 0x7a61405b617a7f80ull);

// Keys and values are found by their owner and their name without regard
// to case, through open-addressing tables of their indexes. The hash is
// keyed with this process's random key: names that all land in one run of
// slots cannot be worked out in advance, so finding one stays constant-time
// however many a store has, whoever chose them.
uint64_t NameHash(uint32_t owner, std::string_view name) {
  // One key for the process, so the hash a slot was placed by is computed alike at every later
  // lookup.
  static const PlatSipKey key = PlatSipProcessKey();
  PlatSipHash h;
  PlatSipHashInit(&h, key);
  // The owner goes first as a whole word, so the name starts on a word boundary as PlatSipHashWord
  // needs, and one name under two owners hashes apart.
  PlatSipHashWord(&h, owner);
  size_t at = 0;
  // Whole words are folded by LowerWord, the rest byte by byte by PlatAsciiLower; both fold alike,
  // so "ABC" and "abc" hash the same.
  for (; at + 8 <= name.size(); at += 8) {
    uint64_t word = 0;
    for (size_t i = 0; i < 8; ++i)
      word |= uint64_t{static_cast<unsigned char>(name[at + i])} << (8 * i);
    PlatSipHashWord(&h, LowerWord(word));
  }
  for (; at < name.size(); ++at)
    PlatSipHashByte(&h, static_cast<uint8_t>(PlatAsciiLower(name[at])));
  return PlatSipHashEnd(&h);
}

// The slot that holds the entry same() accepts, else the empty slot where it
// would go; the slots looked at are added to *probes. The table is never
// full.
template <class Same>
size_t FindSlot(const std::vector<uint32_t>& slots, uint64_t hash, Same same, uint64_t* probes) {
  // The size is a power of two (Reserve's bit_ceil, MakeRoom's doubling from 16), so the mask
  // wraps the linear probe; MakeRoom keeps slots empty, which ends each probe. A match at the
  // third slot looked at adds 3 to *probes.
  const size_t mask = slots.size() - 1;
  size_t i = hash & mask;
  for (uint64_t n = 1;; ++n, i = (i + 1) & mask) {
    if (slots[i] == REG_NO_ENTRY || same(slots[i])) {
      *probes += n;
      return i;
    }
  }
}

bool NoEntryIsSame(uint32_t) { return false; }

// Room for one more entry, at most half the slots used. hashOf(id) gives an
// entry's hash.
template <class HashOf>
void MakeRoom(std::vector<uint32_t>* slots, size_t count, HashOf hashOf, uint64_t* probes) {
  // Grows before the table would be more than half full: with 8 slots, 3 entries leave room
  // ((3+1)*2 = 8), 4 do not, and every entry is placed again by its hash in 16 slots.
  if ((count + 1) * 2 <= slots->size()) return;
  std::vector<uint32_t> grown(slots->empty() ? 16 : slots->size() * 2, REG_NO_ENTRY);
  for (uint32_t id : *slots) {
    if (id != REG_NO_ENTRY) grown[FindSlot(grown, hashOf(id), NoEntryIsSame, probes)] = id;
  }
  slots->swap(grown);
}

uint64_t KeyHash(const RegStore& store, uint32_t id) {
  return NameHash(store.keys[id].parent, RegStoreText(store, store.keys[id].name));
}

uint64_t ValueHash(const RegStore& store, uint32_t id) {
  return NameHash(store.values[id].key, RegStoreText(store, store.values[id].name));
}

size_t KeySlot(const RegStore& store, uint32_t parent, std::string_view name, uint64_t* probes) {
  return FindSlot(
      store.key_slots, NameHash(parent, name),
      [&](uint32_t id) {
        // An entry matches only under the same parent with the same name, case ignored, which
        // keeps names unique per key.
        return store.keys[id].parent == parent &&
               RegNameEqual(RegStoreText(store, store.keys[id].name), name);
      },
      probes);
}

size_t ValueSlot(const RegStore& store, uint32_t key, std::string_view name, uint64_t* probes) {
  return FindSlot(
      store.value_slots, NameHash(key, name),
      [&](uint32_t id) {
        return store.values[id].key == key &&
               RegNameEqual(RegStoreText(store, store.values[id].name), name);
      },
      probes);
}

RegSpan AddToPool(RegStore* store, const void* data, size_t size) {
  // Offsets and sizes into the one pool holding every name and piece of data; RegStoreText reads
  // them back.
  const RegSpan span{static_cast<uint32_t>(store->pool.size()), static_cast<uint32_t>(size)};
  store->pool.append(static_cast<const char*>(data), size);
  return span;
}

// Gathers each key's subkeys (in the order they were made) and values (in
// file order) into runs, and indexes the values at their new places.
void GatherRuns(RegStore* store) {
  // For each key: its count, then its run's start, then its next free place.
  std::vector<uint32_t> next(store->keys.size(), 0);
  for (size_t id = 1; id < store->keys.size(); ++id)
    ++next[store->keys[id].parent];
  uint32_t at = 0;
  // Counts become run starts: with counts 2, 0, 0 for keys 0 to 2, the runs are {0,2}, {2,0},
  // {2,0}, and next then holds each run's start.
  for (size_t k = 0; k < store->keys.size(); ++k) {
    store->keys[k].subkeys = {at, next[k]};
    next[k] = at;
    at += store->keys[k].subkeys.size;
  }
  store->subkeys.assign(at, 0);
  for (uint32_t id = 1; id < store->keys.size(); ++id)
    store->subkeys[next[store->keys[id].parent]++] = id;

  std::fill(next.begin(), next.end(), 0);
  uint32_t last = 0;
  bool gathered = true;
  for (const RegStoreValue& v : store->values) {
    // Values already sorted by key need no move; within a key, file order is kept either way.
    gathered = gathered && v.key >= last;
    last = v.key;
  }
  for (const RegStoreValue& v : store->values)
    ++next[v.key];
  at = 0;
  for (size_t k = 0; k < store->keys.size(); ++k) {
    store->keys[k].values = {at, next[k]};
    next[k] = at;
    at += store->keys[k].values.size;
  }
  // Values in key order are already gathered, and their index holds.
  if (gathered) return;
  std::vector<RegStoreValue> runs(store->values.size());
  for (const RegStoreValue& v : store->values)
    runs[next[v.key]++] = v;
  store->values.swap(runs);
  // Values have moved, so their slots are filled again; the table keeps its size, as the count is
  // unchanged.
  std::fill(store->value_slots.begin(), store->value_slots.end(), REG_NO_ENTRY);
  for (uint32_t id = 0; id < store->values.size(); ++id) {
    store->value_slots[FindSlot(store->value_slots, ValueHash(*store, id), NoEntryIsSame,
                                &store->probes)] = id;
  }
}

// Holds its place in the text (pos_, line_), the key value lines go to (key_) and the last
// section's path; every failure goes through Fail, which records the line and message and stops
// the parse.
class Parser {
 public:
  Parser(std::string_view text, RegStore* store, RegParseError* error)
      : text_(text), store_(store), error_(error) {}

  bool Run() {
    *store_ = RegStore{};
    Reserve();
    store_->keys.push_back(RegStoreKey{REG_NO_ENTRY, {}, {}, {}});
    bool first = true;
    std::string_view line;
    while (NextLine(&line)) {
      if (line.empty() || line.front() == ';') continue;
      // A header counts only as the first line that is not blank or a comment; anywhere later it
      // is an error.
      if (first && (line == "Windows Registry Editor Version 5.00" || line == "REGEDIT4")) {
        first = false;
        continue;
      }
      first = false;
      if (line.front() == '[') {
        if (!Section(line)) return false;
      } else if (line.front() == '"' || line.front() == '@') {
        if (!Value(line)) return false;
      } else {
        return Fail("expected a [key] line, a \"name\"=value line or a ; comment, not '" +
                    Shown(line) + "'");
      }
    }
    // Runs are laid out only after the whole text is read; a failed parse returns before, leaving
    // a store without them.
    GatherRuns(store_);
    return true;
  }

 private:
  // Room for about as many keys and values as the text has lines of each,
  // so that a large store is not copied as its arrays grow. The pool holds
  // no more than the text; room it does not use is never touched.
  void Reserve() {
    size_t sections = 0;
    size_t values = 0;
    // Looks only at each line's first character, untrimmed: an estimate, which MakeRoom makes up
    // for when short. After counting, at jumps to the line's '\n' and ++at to the next line.
    for (size_t at = 0; at < text_.size(); ++at) {
      const char c = text_[at];
      sections += c == '[';
      values += c == '"' || c == '@';
      at = text_.find('\n', at);
      if (at == std::string_view::npos) break;
    }
    RegStore& s = *store_;
    s.pool.reserve(text_.size());
    s.keys.reserve(sections + 1);
    s.values.reserve(values);
    // 5 sections give bit_ceil(12) = 16 slots, enough for the root and the 5 keys without growing.
    s.key_slots.assign(std::bit_ceil(2 * sections + 2), REG_NO_ENTRY);
    s.value_slots.assign(std::bit_ceil(2 * values + 2), REG_NO_ENTRY);
  }

  bool NextLine(std::string_view* line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    *line = Trim(text_.substr(pos_, end - pos_));
    // Past the last '\n' pos_ reaches the text's size, so a final newline yields no extra empty
    // line.
    pos_ = end + 1;
    // Continuation lines are counted too, so a failure names the line where reading stopped.
    ++line_;
    return true;
  }

  bool Fail(std::string message) {
    error_->line = line_;
    error_->message = std::move(message);
    return false;
  }

  bool Section(std::string_view line) {
    // A failure of this key, named in the message.
    const auto failKey = [&](const std::string& message) {
      return Fail("key " + Shown(line) + ": " + message);
    };
    if (line.back() != ']') return failKey("expected ']' at the line's end");
    std::string_view path = line.substr(1, line.size() - 2);
    if (path.empty()) return failKey("empty key name (expected a path such as [Name\\Sub])");
    if (!path.empty() && path.front() == '-')
      return failKey("key deletion lines are not supported");
    // A path that is just a root name becomes empty; one starting with a root name and a backslash
    // loses both.
    for (std::string_view root : kRootNames) {
      if (RegNameEqual(path, root)) {
        path = {};
      } else if (StartsWithNoCase(path, root) && path.size() > root.size() &&
                 path[root.size()] == '\\') {
        path.remove_prefix(root.size() + 1);
      }
    }
    constexpr char kEmpty[] = "empty key name (expected names separated by one \\)";
    uint32_t key = 0;
    bool same = true;  // so far the path of the section before
    for (uint32_t depth = 1; !path.empty(); ++depth) {
      if (depth > PLAT_REG_DEPTH_MAX)
        return failKey("deeper than " + std::to_string(PLAT_REG_DEPTH_MAX) + " keys");
      const size_t cut = path.find('\\');
      const std::string_view name = path.substr(0, cut);
      if (name.empty()) return failKey(kEmpty);
      // Steps spelled exactly as the last section's at the same depth reuse its keys until the
      // first difference: after [A\B\C], [A\B\D] looks up only D. A step differing only in case
      // goes through FindOrAddKey, which finds the same key.
      same = same && depth <= last_path_.size() && last_path_[depth - 1].name == name;
      if (same) {
        key = last_path_[depth - 1].key;
      } else {
        if (!RegKeyNameValid(name)) {
          return failKey("bad key name '" + Shown(name) + "' (expected at most " +
                         std::to_string(PLAT_REG_KEY_NAME_MAX) +
                         " characters, no control character, no blank at either end)");
        }
        key = FindOrAddKey(key, name);
        last_path_.resize(depth - 1);
        last_path_.push_back(PathStep{name, key});
      }
      if (cut == std::string_view::npos) break;
      path.remove_prefix(cut + 1);
      if (path.empty()) return failKey(kEmpty);
    }
    // Values cannot sit at the root: after "[HKEY_LOCAL_MACHINE]" they fail.
    key_ = key == 0 ? REG_NO_ENTRY : key;
    return true;
  }

  uint32_t FindOrAddKey(uint32_t parent, std::string_view name) {
    RegStore& s = *store_;
    // Room is made before the slot is found: growing moves every entry, and a slot found earlier
    // would be stale.
    MakeRoom(
        &s.key_slots, s.keys.size(), [&](uint32_t id) { return KeyHash(s, id); }, &s.probes);
    const size_t slot = KeySlot(s, parent, name, &s.probes);
    // An existing key is returned, so a section repeated later adds its values to the same key.
    if (s.key_slots[slot] != REG_NO_ENTRY) return s.key_slots[slot];
    const auto id = static_cast<uint32_t>(s.keys.size());
    s.keys.push_back(RegStoreKey{parent, AddToPool(&s, name.data(), name.size()), {}, {}});
    s.key_slots[slot] = id;
    return id;
  }

  bool Value(std::string_view line) {
    // One record for every line: its name and data keep their room.
    RegValue& v = value_;
    v.name.clear();
    v.data.clear();
    // Taken before Data, which may read continuation lines; a later duplicate's message names this
    // line.
    const unsigned first = line_;
    std::string_view rest;
    std::string why;
    if (line.front() == '@') {
      rest = line.substr(1);
    } else if (!ParseQuoted(line, &v.name, &rest, &why)) {
      return Fail("bad value name " + Shown(line.substr(0, line.find('='))) + ": " + why);
    }
    if (!RegValueNameValid(v.name)) {
      return Fail(ValueLabel(v.name) + ": bad name (expected at most " +
                  std::to_string(PLAT_REG_VALUE_NAME_MAX) + " characters, no control character)");
    }
    rest = Trim(rest);
    if (rest.empty() || rest.front() != '=') return FailValue("expected '=' after the name");
    rest = Trim(rest.substr(1));
    if (key_ == REG_NO_ENTRY) return FailValue("outside a key (expected a [key] line before it)");
    RegStore& s = *store_;
    MakeRoom(
        &s.value_slots, s.values.size(), [&](uint32_t id) { return ValueHash(s, id); }, &s.probes);
    const size_t slot = ValueSlot(s, key_, v.name, &s.probes);
    // Checked before the data is read, so the duplicate is reported first and nothing goes into
    // the pool.
    if (s.value_slots[slot] != REG_NO_ENTRY) {
      return FailValue("its key has a value of that name already (line " +
                       std::to_string(s.values[s.value_slots[slot]].line) + "; names ignore case)");
    }
    if (!Data(rest, &v)) return false;
    s.value_slots[slot] = static_cast<uint32_t>(s.values.size());
    s.values.push_back(RegStoreValue{key_, v.type, AddToPool(&s, v.name.data(), v.name.size()),
                                     AddToPool(&s, v.data.data(), v.data.size()), first});
    return true;
  }

  // A failure of the value being read, named in the message.
  bool FailValue(const std::string& message) {
    return Fail(ValueLabel(value_.name) + ": " + message);
  }

  bool Strings(std::string_view s, std::vector<std::string>* out) {
    out->clear();
    // No strings at all is accepted: "multi:" alone becomes the empty list, while "expand:" alone
    // fails on its count.
    s = Trim(s);
    while (!s.empty()) {
      std::string one;
      std::string why;
      if (!ParseQuoted(s, &one, &s, &why)) return FailValue(why);
      out->push_back(std::move(one));
      s = Trim(s);
      if (s.empty()) break;
      if (s.front() != ',') return FailValue("expected ',' between strings");
      s = Trim(s.substr(1));
      if (s.empty()) return FailValue("string expected after ','");
    }
    return true;
  }

  bool Data(std::string_view s, RegValue* v) {
    std::vector<std::string> strings;
    if (!s.empty() && s.front() == '"') {
      std::string text;
      std::string_view rest;
      std::string why;
      if (!ParseQuoted(s, &text, &rest, &why)) return FailValue(why);
      if (!Trim(rest).empty()) {
        return FailValue("expected the line's end after the closing quote, not '" +
                         Shown(Trim(rest)) + "'");
      }
      v->type = PLAT_REG_SZ;
      v->data.assign(text.begin(), text.end());
      v->data.push_back(0);
      return true;
    }
    if (StartsWithNoCase(s, "expand:")) {
      if (!Strings(s.substr(7), &strings)) return false;
      if (strings.size() != 1) return FailValue("expand: takes one string");
      v->type = PLAT_REG_EXPAND_SZ;
      v->data.assign(strings[0].begin(), strings[0].end());
      v->data.push_back(0);
      return true;
    }
    if (StartsWithNoCase(s, "multi:")) {
      if (!Strings(s.substr(6), &strings)) return false;
      v->type = PLAT_REG_MULTI_SZ;
      for (const std::string& one : strings) {
        // Refused, as an empty element would end the list early once written with terminators.
        if (one.empty()) return FailValue("multi: strings cannot be empty");
        v->data.insert(v->data.end(), one.begin(), one.end());
        v->data.push_back(0);
      }
      v->data.push_back(0);
      return true;
    }
    if (StartsWithNoCase(s, "dword:")) {
      const std::string_view digits = s.substr(6);
      uint32_t n = 0;
      const auto bad = [&] {
        return FailValue("dword: takes 1 to 8 hex digits, not '" + Shown(digits) + "'");
      };
      // At most 8 digits, so the value fits 32 bits: "dword:ff" gives 255, stored as ff 00 00 00.
      if (digits.empty() || digits.size() > 8) return bad();
      for (char c : digits) {
        if (PlatHexDigit(c) < 0) return bad();
        n = n << 4 | static_cast<uint32_t>(PlatHexDigit(c));
      }
      v->type = PLAT_REG_DWORD;
      v->data = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                 static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
      return true;
    }
    if (StartsWithNoCase(s, "hex:")) {
      v->type = PLAT_REG_BINARY;
      return HexBytes(s.substr(4), v);
    }
    if (StartsWithNoCase(s, "hex(")) {
      const size_t close = s.find("):");
      constexpr char kBadType[] = "hex(N): takes the type N in 1 to 8 hex digits, as in hex(7):";
      // close is where "):" starts: 4 means no digits between the parentheses, past 12 more than
      // 8.
      if (close == std::string_view::npos || close == 4 || close > 12) return FailValue(kBadType);
      uint32_t type = 0;
      for (char c : s.substr(4, close - 4)) {
        if (PlatHexDigit(c) < 0) return FailValue(kBadType);
        type = type << 4 | static_cast<uint32_t>(PlatHexDigit(c));
      }
      // Any type is taken, including those with forms of their own: hex(1): stores text as bytes.
      v->type = type;
      return HexBytes(s.substr(close + 2), v);
    }
    if (s == "-") return FailValue("value deletion lines are not supported");
    return FailValue("unknown data '" + Shown(s) +
                     "' (expected \"text\", dword:, hex:, hex(N):, multi: or expand:)");
  }

  // Comma-separated bytes; a trailing backslash continues on the next line.
  bool HexBytes(std::string_view s, RegValue* v) {
    for (;;) {
      s = Trim(s);
      bool more = false;
      // The backslash is cut before the bytes are read, and more makes the loop read the next
      // line.
      if (!s.empty() && s.back() == '\\') {
        more = true;
        s = Trim(s.substr(0, s.size() - 1));
      }
      while (!s.empty()) {
        size_t n = 0;
        int byte = 0;
        // Digits are taken as long as they run, so "123" fails on its count rather than splitting;
        // "a,ff" gives 0a ff.
        while (n < s.size() && PlatHexDigit(s[n]) >= 0)
          byte = byte << 4 | PlatHexDigit(s[n++]);
        if (n == 0 || n > 2) return FailValue("hex bytes are 1 or 2 hex digits, separated by ','");
        v->data.push_back(static_cast<unsigned char>(byte));
        s = Trim(s.substr(n));
        if (s.empty()) break;
        if (s.front() != ',') return FailValue("hex bytes are 1 or 2 hex digits, separated by ','");
        s = Trim(s.substr(1));
        // A trailing comma is allowed only before a continuation, where export lines break after a
        // comma.
        if (s.empty() && !more) return FailValue("hex byte expected after ','");
      }
      if (!more) return true;
      // The next line comes trimmed from NextLine; a ';' line there is read as bytes and fails, a
      // blank one ends the data.
      if (!NextLine(&s)) return FailValue("hex line continued past the end of the file");
    }
  }

  // The keys of the last section's path, by depth: an export names every
  // key from the root in each section, and the keys a section shares with
  // the one before are not looked up again.
  struct PathStep {
    std::string_view name;  // as the text spells it
    uint32_t key;
  };
  std::vector<PathStep> last_path_;
  std::string_view text_;
  RegStore* store_;
  RegParseError* error_;
  uint32_t key_ = REG_NO_ENTRY;
  RegValue value_;
  size_t pos_ = 0;
  unsigned line_ = 0;
};

}  // namespace

bool RegNameEqual(std::string_view a, std::string_view b) { return PlatSameIgnoringCase(a, b); }

RegTree* RegFindSubkey(const RegTree& key, std::string_view name) {
  for (const auto& sub : key.subkeys) {
    if (RegNameEqual(sub->name, name)) return sub.get();
  }
  return nullptr;
}

RegValue* RegFindValue(RegTree& key, std::string_view name) {
  for (RegValue& v : key.values) {
    if (RegNameEqual(v.name, name)) return &v;
  }
  return nullptr;
}

// Unlike a value name, a key name cannot be empty or hold a backslash, the separator of path
// steps.
bool RegKeyNameValid(std::string_view name) {
  return !name.empty() && name.size() <= PLAT_REG_KEY_NAME_MAX &&
         name.find('\\') == std::string_view::npos && !HasControl(name) && name.front() != ' ' &&
         name.back() != ' ' && name.front() != '\t' && name.back() != '\t';
}

bool RegIsRootName(std::string_view name) {
  for (std::string_view root : kRootNames) {
    if (RegNameEqual(name, root)) return true;
  }
  return false;
}

// The empty name is the default value, written @.
bool RegValueNameValid(std::string_view name) {
  return name.size() <= PLAT_REG_VALUE_NAME_MAX && !HasControl(name);
}

uint32_t RegStoreFindSubkey(const RegStore& store, uint32_t key, std::string_view name) {
  if (store.key_slots.empty()) return REG_NO_ENTRY;
  uint64_t probes = 0;
  return store.key_slots[KeySlot(store, key, name, &probes)];
}

const RegStoreValue* RegStoreFindValue(const RegStore& store, uint32_t key, std::string_view name) {
  if (store.value_slots.empty()) return nullptr;
  uint64_t probes = 0;
  const uint32_t id = store.value_slots[ValueSlot(store, key, name, &probes)];
  return id == REG_NO_ENTRY ? nullptr : &store.values[id];
}

bool RegParseStore(std::string_view text, RegStore* store, RegParseError* error) {
  return Parser(text, store, error).Run();
}

namespace {

// Recurses one level per key, at most PLAT_REG_DEPTH_MAX deep for parsed text, reading the runs
// GatherRuns laid out.
void CopyKey(const RegStore& store, uint32_t id, RegTree* node) {
  const RegStoreKey& key = store.keys[id];
  node->name = std::string(RegStoreText(store, key.name));
  node->values.clear();
  node->subkeys.clear();
  node->values.reserve(key.values.size);
  for (uint32_t i = 0; i < key.values.size; ++i) {
    const RegStoreValue& v = store.values[key.values.at + i];
    const std::string_view data = RegStoreText(store, v.data);
    node->values.push_back(RegValue{std::string(RegStoreText(store, v.name)), v.type,
                                    std::vector<unsigned char>(data.begin(), data.end())});
  }
  node->subkeys.reserve(key.subkeys.size);
  for (uint32_t i = 0; i < key.subkeys.size; ++i) {
    node->subkeys.push_back(std::make_unique<RegTree>());
    CopyKey(store, store.subkeys[key.subkeys.at + i], node->subkeys.back().get());
  }
}

}  // namespace

void RegStoreToTree(const RegStore& store, RegTree* root) { CopyKey(store, 0, root); }

// On a failed parse root is left untouched; only a whole store is copied in.
bool RegParse(std::string_view text, RegTree* root, RegParseError* error) {
  RegStore store;
  if (!RegParseStore(text, &store, error)) return false;
  RegStoreToTree(store, root);
  return true;
}

std::string RegFormat(const RegTree& root) {
  std::string out;
  FormatKey(root, "", &out);
  return out;
}
