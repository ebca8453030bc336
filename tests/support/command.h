#pragma once
// A system tool run by a test that sets up what it needs (`ip`, `mkfs.ext4`,
// `mount`), in the calling thread's namespaces.

#include <string>
#include <vector>

// Runs argv (the first the program, found on PATH) with its output thrown
// away and waits for its end: whether it exited with 0; else `why` says
// "no program 'NAME' to run 'LINE'", "'LINE' failed" or that it could not
// be started.
bool RunCommand(std::vector<std::string> argv, std::string* why);
