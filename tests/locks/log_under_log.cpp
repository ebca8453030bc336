// A log line written under the log's own lock: OsaLog takes it again. The
// mistake is put in OsaLogV, ahead of OsaLog's definition, where only the
// rule declared before any caller can catch it: the debug output OsaLogV
// writes under the lock is made a log line.
// expect: cannot call function 'OsaLog' while mutex 'g_log_lock' is held
#include "runtime/osa/osa.h"
#include "runtime/platform/plat_debug.h"
#define PlatDebugOutput(text) OsaLog(OSA_LOG_ERROR, "%s", text)
#include "runtime/osa/osa_log.cpp"
