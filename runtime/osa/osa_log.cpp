#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "runtime/osa/osa.h"
#include "runtime/osa/osa_internal.h"
#include "runtime/platform/plat_debug.h"
#include "runtime/platform/plat_file.h"
#include "runtime/platform/plat_mutex.h"
#include "runtime/platform/plat_registry.h"
#include "runtime/platform/plat_time.h"

namespace {

// Indexed by level, OSA_LOG_EMERGENCY to OSA_LOG_INFO.
constexpr const char* kLevelText[] = {"EMERGENCY", "ERROR", "WARNING", "INFO"};
static_assert(std::size(kLevelText) == OSA_LOG_DEBUG);

// Always usable, so that lines logged before start-up or after shut-down go
// to the debug output instead of a dead lock.
PlatMutex g_log_lock;
PlatAppendFile* g_log_file PLAT_GUARDED_BY(g_log_lock) = nullptr;
char g_line[OSA_LOG_LINE_SIZE] PLAT_GUARDED_BY(g_log_lock);

// The message is cut so that prefix, message and line end (CR LF, or LF and
// the terminator) always fit the buffer.
constexpr size_t kMaxText = OSA_LOG_LINE_SIZE - 2;

}  // namespace

// What takes the log's lock. Only this file can hold it, and its headers
// cannot name it: the rule is declared here, ahead of every caller.
void OsaLogV(int level, const char* format, va_list args) PLAT_REQUIRES(!g_log_lock);
void OsaLog(int level, const char* format, ...) PLAT_REQUIRES(!g_log_lock);
void OsaLogRegistryDetail(void) PLAT_REQUIRES(!g_log_lock);
void OsaLogStoreError(int32_t status) PLAT_REQUIRES(!g_log_lock);
bool OsaLogOpen(void) PLAT_REQUIRES(!g_log_lock);
bool OsaLogClose(void) PLAT_REQUIRES(!g_log_lock);

void OsaLogV(int level, const char* format, va_list args) {
  if (level == OSA_LOG_DEBUG) return;
  const char* text = (level >= OSA_LOG_EMERGENCY && level < OSA_LOG_DEBUG) ? kLevelText[level] : "";
  PlatMutexGuard guard(g_log_lock);
  int n;
  if (g_log_file) {
    n = snprintf(g_line, sizeof g_line, "%9" PRIu32 ": [%" PRIu32 "] %s: ", PlatTickCount(),
                 PlatProcessId(), text);
  } else {
    n = snprintf(g_line, sizeof g_line, "VELMORA %s: ", text);
  }
  size_t length =
      n < 0 ? 0 : (static_cast<size_t>(n) > kMaxText ? kMaxText : static_cast<size_t>(n));
  const int m = format ? vsnprintf(g_line + length, kMaxText - length + 1, format, args) : 0;
  if (m > 0)
    length +=
        static_cast<size_t>(m) > kMaxText - length ? kMaxText - length : static_cast<size_t>(m);
  if (g_log_file) {
    g_line[length++] = '\r';
    g_line[length++] = '\n';
    // One write: lines of processes appending to the same file stay whole.
    PlatAppendFileWrite(g_log_file, g_line, length);
  } else {
    g_line[length++] = '\n';
    g_line[length] = '\0';
    PlatDebugOutput(g_line);
  }
}

void OsaLog(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  OsaLogV(level, format, args);
  va_end(args);
}

void OsaLogRegistryDetail(void) {
  char detail[512];
  if (PlatRegErrorDetail(detail, sizeof detail) > 0) OsaLog(OSA_LOG_ERROR, "Registry: %s", detail);
}

void OsaLogStoreError(int32_t status) {
  OsaLog(OSA_LOG_ERROR, "Can't read the configuration store. error = %" PRId32, status);
  OsaLogRegistryDetail();
}

bool OsaLogOpen(void) {
  char name[OSA_LOG_LINE_SIZE];
  uint32_t size = sizeof name;
  uint32_t type = PLAT_REG_NONE;
  // Where the value is written, for a message about it.
  char place[OSA_LOG_LINE_SIZE] = "";
  PlatRegKey* key = nullptr;
  PlatRegStatus status = PlatRegOpenKey(PLAT_HKEY_LOCAL_MACHINE, OSA_LOG_KEY, PLAT_KEY_READ, &key);
  if (status == PLAT_ERROR_SUCCESS) {
    status = PlatRegQueryValue(key, OSA_LOG_VALUE, &type, name, &size);
    if (status == PLAT_ERROR_SUCCESS || status == PLAT_ERROR_MORE_DATA)
      PlatRegValuePlace(key, OSA_LOG_VALUE, place, sizeof place);
    PlatRegCloseKey(key);
  }
  if (status == PLAT_ERROR_FILE_NOT_FOUND) return true;
  if (status == PLAT_ERROR_SUCCESS && type != PLAT_REG_SZ) {
    OsaLog(OSA_LOG_ERROR, "Invalid LogFile parameter. Type: %" PRId32, static_cast<int32_t>(type));
    OsaLog(OSA_LOG_ERROR, "%s: OSA\\%s: expected %s, found %s", place, OSA_LOG_VALUE,
           OsaRegTypeText(PLAT_REG_SZ, 0).c_str(), OsaRegTypeText(type, size).c_str());
    return false;
  }
  // A name that fills the buffer without its terminator is too long.
  if (status == PLAT_ERROR_SUCCESS && (size == 0 || name[size - 1] != '\0')) {
    if (size == sizeof name) {
      status = PLAT_ERROR_MORE_DATA;
    } else {
      name[size] = '\0';
    }
  }
  if (status == PLAT_ERROR_MORE_DATA) {
    OsaLog(OSA_LOG_ERROR, "Can't read LOG_FILE. error = %" PRId32, status);
    OsaLog(OSA_LOG_ERROR,
           "%s: OSA\\%s: expected a file name of at most %zu characters, found %" PRIu32 " bytes",
           place, OSA_LOG_VALUE, sizeof name - 1, size);
    return false;
  }
  // Not the value: the store itself, which holds no LogFile to blame.
  if (status != PLAT_ERROR_SUCCESS) {
    OsaLogStoreError(status);
    return false;
  }
  // Opened under the machine-wide start-up lock: the open never waits (a
  // FIFO without a reader fails here), so no other process's start-up
  // waits on this one's log.
  int32_t error = 0;
  std::string why;
  PlatAppendFile* file = PlatAppendFileOpen(name, &error, &why);
  if (!file) {
    OsaLog(OSA_LOG_ERROR, "Cannot open specified log file: Error=%" PRId32, error);
    OsaLog(OSA_LOG_ERROR, "Log file: %s: %s", name, why.c_str());
    return false;
  }
  PlatMutexGuard guard(g_log_lock);
  PlatAppendFileClose(g_log_file);
  g_log_file = file;
  return true;
}

bool OsaLogClose(void) {
  PlatMutexGuard guard(g_log_lock);
  PlatAppendFileClose(g_log_file);
  g_log_file = nullptr;
  return true;
}
