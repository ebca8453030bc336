#pragma once
// The descriptors the runtime and velmorad open, never 0, 1 or 2: a program
// started with its standard input, output or error closed (`>&-`, as
// launchers and cron-like tools start them) would otherwise have its output
// or its log lines written into its daemon link, its store or its lock
// files. Every open of theirs goes through here.
#include <dirent.h>
#include <sys/types.h>

#include <cstdio>

// fd itself when it is above 2, or negative (a failed open: errno kept);
// else a close-on-exec copy of it above 2, fd closed. -1 with errno, fd
// closed, when no copy can be made.
int PlatFdAboveStandard(int fd);

// open(2) and pipe2(2) with their descriptors above 2; false from PlatPipe,
// with errno and nothing left open, when it fails.
int PlatOpen(const char* path, int flags, mode_t mode = 0);
bool PlatPipe(int fds[2], int flags);
// fopen(path, "r") and opendir(path), close-on-exec, the same way.
std::FILE* PlatFileOpenRead(const char* path);
DIR* PlatDirOpen(const char* path);
