#include "runtime/osa/cfg.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/osa/osa.h"
#include "runtime/osa/osa_internal.h"
#include "runtime/platform/plat_registry.h"

namespace {

constexpr uint32_t kWalkWriteAccess = PLAT_KEY_READ | PLAT_KEY_SET_VALUE | PLAT_KEY_CREATE_SUB_KEY;

// Set by InitCfg (under the OSA mutex) or lazily by a writer; read anywhere.
std::atomic<PlatRegKey*> g_store{nullptr};

enum class Walk {
  kRead,
  kWrite,
  kDelete
};

// Follows path below key: each component but the last opens (reads,
// deletes) or creates (writes) a subkey, and op(key, value name) runs at the
// last one. Components are cut to CFG_NAME_MAX characters.
template <class Op>
PlatRegStatus WalkPath(PlatRegKey* key, const char* path, Walk mode, Op op) {
  std::string name;
  bool cut = false;
  const char* p = path;
  for (; *p && *p != '\\'; ++p) {
    if (name.size() < CFG_NAME_MAX) {
      name += *p;
    } else {
      cut = true;
    }
  }
  if (cut) OsaLog(OSA_LOG_ERROR, "Internal: Configuration entry name is too long, truncating.");
  if (*p != '\\') return op(key, name.c_str());
  PlatRegKey* sub = nullptr;
  PlatRegStatus status;
  if (mode == Walk::kWrite) {
    status = PlatRegCreateKey(key, name.c_str(), kWalkWriteAccess, &sub, nullptr);
  } else {
    status = PlatRegOpenKey(key, name.c_str(),
                            mode == Walk::kRead ? PLAT_KEY_READ : kWalkWriteAccess, &sub);
  }
  if (status != PLAT_ERROR_SUCCESS) return status;
  status = WalkPath(sub, p + 1, mode, op);
  PlatRegCloseKey(sub);
  return status;
}

// The whole value; a value growing between the two reads is read again.
// type and place (may be NULL) get its type and where the file writes it
// ("FILE:LINE").
PlatRegStatus ReadValue(const char* path, std::vector<unsigned char>* data,
                        uint32_t* type = nullptr, std::string* place = nullptr) {
  PlatRegKey* store = g_store.load();
  if (!store) return PLAT_ERROR_FILE_NOT_FOUND;
  return WalkPath(store, path, Walk::kRead, [&](PlatRegKey* key, const char* name) {
    PlatRegStatus status = PLAT_ERROR_MORE_DATA;
    for (int attempt = 0; attempt < 4 && status == PLAT_ERROR_MORE_DATA; ++attempt) {
      uint32_t size = 0;
      status = PlatRegQueryValue(key, name, type, nullptr, &size);
      if (status != PLAT_ERROR_SUCCESS) return status;
      data->resize(size);
      status = PlatRegQueryValue(key, name, type, data->data(), &size);
      data->resize(size);
    }
    if (status == PLAT_ERROR_SUCCESS && place) {
      char where[OSA_LOG_LINE_SIZE];
      *place = PlatRegValuePlace(key, name, where, sizeof where) > 0 ? where : "";
    }
    return status;
  });
}

// How the store's file writes a value of a type, for the messages about
// settings.
struct TypeText {
  uint32_t type;
  const char* text;
};

constexpr TypeText kTypeTexts[] = {
    {PLAT_REG_SZ, "a string (\"...\")"},
    {PLAT_REG_EXPAND_SZ, "an expandable string (expand:\"...\")"},
    {PLAT_REG_BINARY, "bytes (hex:...)"},
    {PLAT_REG_DWORD, "a DWORD (dword:...)"},
    {PLAT_REG_MULTI_SZ, "a list of strings (multi:...)"},
};

// A setting that cannot be read as the library needs it: where the store
// lost its way, or the setting's place, path and what was wrong with it.
bool RefuseSetting(PlatRegStatus status, const std::string& place, const char* path,
                   const std::string& problem) {
  if (status != PLAT_ERROR_SUCCESS) {
    OsaLogStoreError(status);
  } else {
    OsaLog(OSA_LOG_ERROR, "%s: %s: %s", place.c_str(), path, problem.c_str());
  }
  return false;
}

// Terminators to add so that stored data reads as a text (one) or a
// multi-string (a final empty string); a value without data is empty.
size_t MissingTerminators(const std::vector<unsigned char>& data, bool multi) {
  const size_t n = data.size();
  if (n == 0) return 1;
  if (data[n - 1] != 0) return multi ? 2 : 1;
  if (!multi || n == 1 || data[n - 2] == 0) return 0;
  return 1;
}

size_t MultiSize(const char* multi) {
  size_t size = 0;
  while (multi[size] != '\0')
    size += strlen(multi + size) + 1;
  return size + 1;
}

bool GetText(const char* path, char* buffer, uint32_t* size, const char* def, bool multi) {
  if (!path || !size) return false;
  std::vector<unsigned char> data;
  const PlatRegStatus status = ReadValue(path, &data);
  if (status == PLAT_ERROR_SUCCESS) {
    const size_t need = data.size() + MissingTerminators(data, multi);
    const uint32_t room = *size;
    *size = static_cast<uint32_t>(need);
    if (!buffer) return true;
    if (need > room) return false;
    if (!data.empty()) memcpy(buffer, data.data(), data.size());
    memset(buffer + data.size(), 0, need - data.size());
    return true;
  }
  if (!multi) OsaLog(OSA_LOG_DEBUG, "GetCfgString(%s) failed. error = %" PRId32, path, status);
  if (status == PLAT_ERROR_MORE_DATA) {
    // Only reached when the value kept growing while being read.
    *size = data.size() > 0 ? static_cast<uint32_t>(data.size()) : 1;
    return false;
  }
  static constexpr char kEmpty[2] = {0, 0};
  if (!def) def = kEmpty;
  const size_t need = multi ? MultiSize(def) : strlen(def) + 1;
  if (!buffer) {
    *size = static_cast<uint32_t>(need);
    return true;
  }
  if (*size < need) return false;
  memcpy(buffer, def, need);
  return true;
}

PlatRegKey* WritableStore() {
  PlatRegKey* store = g_store.load();
  if (store) return store;
  return CreateCfg() ? g_store.load() : nullptr;
}

bool SetValue(const char* path, uint32_t type, const void* data, size_t size) {
  if (!path) return false;
  PlatRegKey* store = WritableStore();
  if (!store) return false;
  return WalkPath(store, path, Walk::kWrite, [&](PlatRegKey* key, const char* name) {
           return PlatRegSetValue(key, name, type, data, static_cast<uint32_t>(size));
         }) == PLAT_ERROR_SUCCESS;
}

// Every failure ends the deletion at once: a value or subkey that cannot be
// deleted would otherwise come back at index 0 for ever.
PlatRegStatus DeleteTree(PlatRegKey* parent, const char* name) {
  // An empty name would open parent itself and empty it.
  if (*name == '\0') return PLAT_ERROR_FILE_NOT_FOUND;
  PlatRegKey* key = nullptr;
  PlatRegStatus status = PlatRegOpenKey(parent, name, kWalkWriteAccess, &key);
  if (status != PLAT_ERROR_SUCCESS) return status;
  std::vector<char> entry(PLAT_REG_KEY_NAME_MAX + 1);
  for (bool values = true;;) {
    uint32_t room = static_cast<uint32_t>(entry.size());
    status = values ? PlatRegEnumValue(key, 0, entry.data(), &room, nullptr, nullptr, nullptr)
                    : PlatRegEnumKey(key, 0, entry.data(), &room);
    if (status == PLAT_ERROR_MORE_DATA && room > entry.size()) {
      entry.resize(room);
      continue;
    }
    if (status == PLAT_ERROR_NO_MORE_ITEMS) {
      if (!values) break;
      values = false;
      continue;
    }
    if (status == PLAT_ERROR_SUCCESS) {
      status = values ? PlatRegDeleteValue(key, entry.data()) : DeleteTree(key, entry.data());
    }
    if (status != PLAT_ERROR_SUCCESS) {
      PlatRegCloseKey(key);
      return status;
    }
  }
  PlatRegCloseKey(key);
  return PlatRegDeleteKey(parent, name);
}

}  // namespace

bool InitCfg(void) {
  if (PlatRegKey* old = g_store.exchange(nullptr)) PlatRegCloseKey(old);
  PlatRegKey* key = nullptr;
  const PlatRegStatus status =
      PlatRegOpenKey(PLAT_HKEY_LOCAL_MACHINE, CFG_PARAMETERS_KEY, PLAT_KEY_READ, &key);
  if (status == PLAT_ERROR_SUCCESS) {
    g_store.store(key);
    return true;
  }
  if (status == PLAT_ERROR_FILE_NOT_FOUND) {
    OsaLog(OSA_LOG_WARNING, "No Velmora configuration is found");
    return true;
  }
  OsaLog(OSA_LOG_ERROR, "InitCfg failed. error = %" PRId32, status);
  OsaLogRegistryDetail();
  return false;
}

bool CloseCfg(void) {
  if (PlatRegKey* key = g_store.exchange(nullptr)) PlatRegCloseKey(key);
  return true;
}

bool CreateCfg(void) {
  PlatRegKey* key = nullptr;
  const PlatRegStatus status = PlatRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, CFG_PARAMETERS_KEY,
                                                kWalkWriteAccess, &key, nullptr);
  if (status != PLAT_ERROR_SUCCESS) {
    OsaLog(OSA_LOG_ERROR, "RegCreateKey failed. error = %" PRId32, status);
    OsaLogRegistryDetail();
    return false;
  }
  if (PlatRegKey* old = g_store.exchange(key)) PlatRegCloseKey(old);
  return true;
}

bool CfgHasEntry(const char* path) {
  std::vector<unsigned char> data;
  return path && ReadValue(path, &data) == PLAT_ERROR_SUCCESS;
}

bool GetCfgDword(const char* path, uint32_t* result, uint32_t def) {
  if (!result) return true;
  *result = def;
  std::vector<unsigned char> data;
  if (path && ReadValue(path, &data) == PLAT_ERROR_SUCCESS && data.size() == 4) {
    *result = uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
              uint32_t{data[3]} << 24;
  }
  return true;
}

namespace {

// A setting the library reads, as the store holds it.
struct Setting {
  std::vector<unsigned char> data;
  std::string place;  // file and line
  bool present = false;
};

// True when the setting is absent or of the type the library reads it as
// (s->present tells which); false, refused with its place, otherwise.
bool ReadSetting(const char* path, uint32_t type, uint32_t size, Setting* s) {
  uint32_t found = PLAT_REG_NONE;
  const PlatRegStatus status = ReadValue(path, &s->data, &found, &s->place);
  if (status == PLAT_ERROR_FILE_NOT_FOUND) return true;
  if (status != PLAT_ERROR_SUCCESS) return RefuseSetting(status, s->place, path, "");
  if (found != type || (type == PLAT_REG_DWORD && s->data.size() != 4)) {
    return RefuseSetting(status, s->place, path,
                         "expected " + OsaRegTypeText(type, size) + ", found " +
                             OsaRegTypeText(found, static_cast<uint32_t>(s->data.size())));
  }
  s->present = true;
  return true;
}

}  // namespace

bool CfgInRange(const CfgRange& range, uint32_t value) {
  return (value >= range.least && value <= range.most) || (range.zero_too && value == 0);
}

bool GetCfgDwordSetting(const char* path, uint32_t* result, uint32_t def, const CfgRange& range) {
  if (!path || !result) return false;
  *result = def;
  Setting s;
  if (!ReadSetting(path, PLAT_REG_DWORD, 4, &s)) return false;
  if (!s.present) return true;
  const uint32_t value = uint32_t{s.data[0]} | uint32_t{s.data[1]} << 8 |
                         uint32_t{s.data[2]} << 16 | uint32_t{s.data[3]} << 24;
  if (!CfgInRange(range, value)) {
    char problem[112];
    snprintf(problem, sizeof problem,
             "dword:%08" PRIx32 " (%" PRIu32 ") is out of range (expected %s%" PRIu32 " to %" PRIu32
             ")",
             value, value, range.zero_too ? "0, or " : "", range.least, range.most);
    return RefuseSetting(PLAT_ERROR_SUCCESS, s.place, path, problem);
  }
  *result = value;
  return true;
}

bool CheckCfgString(const char* path) {
  Setting s;
  return path && ReadSetting(path, PLAT_REG_SZ, 0, &s);
}

std::string OsaRegTypeText(uint32_t type, uint32_t size) {
  if (type == PLAT_REG_DWORD && size != 4)
    return "a DWORD of " + std::to_string(size) + " bytes (hex(4):...)";
  for (const TypeText& row : kTypeTexts) {
    if (row.type == type) return row.text;
  }
  char text[48];
  snprintf(text, sizeof text, "data of type %" PRIx32 " (hex(%" PRIx32 "):...)", type, type);
  return text;
}

bool GetCfgString(const char* path, char* buffer, uint32_t* size, const char* def) {
  return GetText(path, buffer, size, def, false);
}

bool GetCfgMultiString(const char* path, char* buffer, uint32_t* size, const char* def) {
  return GetText(path, buffer, size, def, true);
}

bool SetCfgDword(const char* path, uint32_t value) {
  const unsigned char data[4] = {
      static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
      static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  return SetValue(path, PLAT_REG_DWORD, data, sizeof data);
}

bool SetCfgString(const char* path, const char* text) {
  return text && SetValue(path, PLAT_REG_SZ, text, strlen(text) + 1);
}

bool SetCfgMultiString(const char* path, const char* multi) {
  return multi && SetValue(path, PLAT_REG_MULTI_SZ, multi, MultiSize(multi));
}

bool DeleteCfgEntry(const char* path) {
  PlatRegKey* store = g_store.load();
  if (!store || !path) return false;
  return WalkPath(store, path, Walk::kDelete, [](PlatRegKey* key, const char* name) {
           uint32_t size = 0;
           if (PlatRegQueryValue(key, name, nullptr, nullptr, &size) == PLAT_ERROR_SUCCESS) {
             return PlatRegDeleteValue(key, name);
           }
           return DeleteTree(key, name);
         }) == PLAT_ERROR_SUCCESS;
}
