/*
 * Returns the first of three sysfs paths whose stat size exceeds what reading it yields, skipping
 * paths that are absent or read empty; "" when none qualifies.
 */
#include "tests/support/pseudo_file.h"

#include <sys/stat.h>

#include "tests/support/temp_dir.h"

std::string SysfsFileLargerThanItsBytes() {
  for (const char* path : {"/sys/devices/system/cpu/possible", "/sys/devices/system/cpu/online",
                           "/sys/kernel/mm/transparent_hugepage/enabled"}) {
    struct stat st;
    if (stat(path, &st) != 0) continue;
    const std::string text = ReadTextFile(path);
    if (!text.empty() && static_cast<uint64_t>(st.st_size) > text.size()) return path;
  }
  return "";
}
