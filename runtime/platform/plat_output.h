#pragma once
// A program's standard output with every write checked: a write that fails
// (a full disk, a closed standard output, a reader that has gone, whether
// SIGPIPE is ignored or not) ends the program at once, after one line on
// standard error that names the error, with PLAT_EXIT_OUTPUT_LOST. Without
// it a lost output would pass for success and a program that repeats would
// go on writing into nothing.

// The exit status of a program whose output was lost: EX_IOERR of
// sysexits.h, which no program gives for anything else.
inline constexpr int PLAT_EXIT_OUTPUT_LOST = 74;

// Makes stdout such a stream on standard output, buffered as the standard
// one is (by lines on a terminal, else by blocks); `program`, a text that
// lives as long as the process, names the program in the line
// ("zel: cannot write the output: No space left on device"). Called first
// in main, before anything is written; without the memory for the stream
// stdout stays as it was.
void PlatOutputCheck(const char* program);
