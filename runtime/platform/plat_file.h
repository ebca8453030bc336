#pragma once
// Append-only files, for logs that several processes share, and whole
// files read from wherever a user points.

#include <cstddef>
#include <cstdint>
#include <string>

struct PlatAppendFile;

// Opens path for appending, creating it (mode 0644) when missing; NULL with
// the system's error number in error and its text in why (either may be
// NULL) when it cannot: the system's text ("No such file or directory"), or
// "a FIFO with no reader" for ENXIO. Every file the system writes is opened here:
// the open never blocks, so a FIFO without a reader fails at once instead
// of holding up whoever opens it, and a FIFO with one is a fair target.
PlatAppendFile* PlatAppendFileOpen(const char* path, int32_t* error, std::string* why = nullptr);
// Appends the bytes with one write, so that lines of processes appending to
// the same file stay whole; false when not all of them were written (errno
// tells why), with those that were in *written (may be NULL). A
// FIFO, terminal or other device is written without waiting: when its
// reader does not keep up (or is gone) the write fails at once rather than
// holding up the writer. Up to PIPE_BUF bytes reach a FIFO whole or not at
// all.
bool PlatAppendFileWrite(PlatAppendFile* file, const void* data, size_t size,
                         size_t* written = nullptr);
// NULL is no file.
void PlatAppendFileClose(PlatAppendFile* file);

// Writes all size bytes to fd, again after an interrupted or short write;
// false on the first error (errno tells it), with the bytes written before
// it in *written (may be NULL).
bool PlatWriteAll(int fd, const void* data, size_t size, size_t* written = nullptr);

// What tells one state of a file from another: a rewrite in place moves its
// size or its modification time, a replacement its inode. All zero for no
// file.
struct PlatFileStamp {
  uint64_t device;
  uint64_t inode;
  uint64_t size;
  int64_t modified_ns;  // since the epoch
  bool operator==(const PlatFileStamp&) const = default;
};

// The stamp of the file at path (links followed); false, and the stamp all
// zero, when there is none (errno tells why).
bool PlatFileStampOf(const char* path, PlatFileStamp* stamp);
// The same of an open file.
bool PlatFileStampOfOpen(int fd, PlatFileStamp* stamp);

// Results of PlatFileReadAll besides the system's error numbers.
inline constexpr int32_t PLAT_FILE_NOT_REGULAR = -1;
inline constexpr int32_t PLAT_FILE_TOO_LARGE = -2;
inline constexpr int32_t PLAT_FILE_CHANGING = -3;
// Reads of a file that changed while it was read, before PLAT_FILE_CHANGING.
inline constexpr int PLAT_FILE_READ_TRIES = 8;

// Reads the whole regular file at path, of at most max bytes, into text:
// 0, or the system's error number (ENOENT: no such file; EISDIR: a
// directory), PLAT_FILE_NOT_REGULAR (a FIFO, a device, a socket),
// PLAT_FILE_TOO_LARGE or PLAT_FILE_CHANGING, with why (may be NULL) telling
// it: "cannot open: No such file or directory", "cannot read: Is a
// directory", "not a regular file", "larger than 4194304 bytes", "changed
// while it was read, 8 times". The open never blocks, so a FIFO is refused
// instead of waited for, and no more than max + 1 bytes are read whatever
// the file's size said. A file that another program changes in place while
// it is read (its stamp before and after differ, or it gave other than its
// size) is read again, up to PLAT_FILE_READ_TRIES times; stamp (may be
// NULL) gets the stamp of the read that text holds. A file is read to its
// end whatever size it reports: one that reports 0 and has bytes (a /proc
// file) is read whole like any other, and one that gives other than its
// size twice alike under one stamp (a sysfs file: 4096, and 23 read) holds
// what it gave.
int32_t PlatFileReadAll(const char* path, size_t max, std::string* text, std::string* why,
                        PlatFileStamp* stamp = nullptr);

// Called by PlatFileReadAll with the path once it has taken the file's stamp
// and before it reads the bytes: there a test changes the file as another
// program that rewrites it would. NULL (the default) calls nothing. Returns
// the hook it replaces.
using PlatFileReadHookFn = void (*)(const char* path);
PlatFileReadHookFn PlatSetFileReadHook(PlatFileReadHookFn fn);
