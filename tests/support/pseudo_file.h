#pragma once
// Files of the kernel's pseudo file systems, whose size is no count of
// their bytes.

#include <string>

// A sysfs file whose size says more than it holds (4096, and a few bytes
// read); "" where there is none.
std::string SysfsFileLargerThanItsBytes();
