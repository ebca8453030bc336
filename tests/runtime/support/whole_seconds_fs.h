#pragma once
// A file system whose files' times are whole seconds, for what the store
// judges by files' times.

#include <functional>
#include <string>

// Runs fn(dir) on a thread of its own in a mount namespace of its own, dir a
// fresh ext4 file system made with 128-byte inodes (which keep whole
// seconds) and mounted through a loop device: nothing mounted is seen
// outside the thread, and it goes with the thread; what fn starts (threads,
// programs) sees it too. False, with `why` and fn not run, where it cannot
// be made here (not root, no mkfs.ext4, no loop devices).
bool RunOnWholeSecondsFileSystem(const std::function<void(const std::string& dir)>& fn,
                                 std::string* why);
