#pragma once
// State shared by the files of the operating-system layer.

#include <cstdint>
#include <string>

// Indexed by OSA_STAT_*; changed only by interlocked operations.
extern int32_t g_osa_stats[3];

// Logs the registry's explanation of its last failure, when it has one.
void OsaLogRegistryDetail(void);
// Logs that the configuration store as a whole cannot be read, and why.
void OsaLogStoreError(int32_t status);
// How the store's file writes a value of that type and size, for a message
// about a setting: "a DWORD (dword:...)".
std::string OsaRegTypeText(uint32_t type, uint32_t size);
