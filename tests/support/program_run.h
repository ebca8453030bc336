#pragma once
// A program run as a user runs it: against a velmorad in a directory of its
// own, with its output and exit status, and outputs compared whole with
// the parts that change from run to run marked.

#include <sys/types.h>

#include <string>
#include <vector>

// What a run printed on standard output and its exit status (-1: it did
// not end in time and was killed; 128 + N: signal N ended it), and what it
// wrote on standard error.
struct ProgramRun {
  int status;
  std::string out;
  std::string err;
};

// Where a program's standard output or error goes: the file a run reads
// (the default); /dev/full, a full disk; a pipe whose reader has gone, with
// SIGPIPE ignored (as a shell's `trap '' PIPE` leaves it); or nowhere, the
// descriptor closed (as `>&-` leaves it).
enum class ProgramStream {
  File,
  Full,
  GonePipe,
  Closed
};
struct ProgramStreams {
  ProgramStream out = ProgramStream::File;
  ProgramStream err = ProgramStream::File;
};

// Runs the program with the arguments, its link pointed at the socket
// `dir`/velmora and its configuration at `dir`/registry.reg, TZ=UTC; its
// standard error goes to `dir`/NAME.err, after what earlier runs wrote there.
ProgramRun RunProgram(const std::string& program, const std::string& dir,
                      const std::vector<std::string>& args, ProgramStreams streams = {});

// The lines of text that begin with start, each with its line end: a
// program's own lines among the library's log lines on standard error.
std::string LinesBeginningWith(const std::string& text, const std::string& start);

// A command line as a failure message shows it: "name arg1 arg2".
std::string CommandLine(const std::string& name, const std::vector<std::string>& args);

// A program started as RunProgram starts it and left running, for a test
// that acts on it meanwhile (a signal); killed when it ends unfinished.
class StartedProgram {
 public:
  StartedProgram(const std::string& program, const std::string& dir,
                 const std::vector<std::string>& args, ProgramStreams streams = {});
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;
  pid_t pid() const { return pid_; }
  // What it has written on standard output so far, and on standard error.
  std::string Output() const;
  std::string ErrorOutput() const;
  // Whether it has ended; Finish still has its status.
  bool Ended() const;
  // Waits for its end, at most kTestWait (then it is killed: status -1).
  ProgramRun Finish();

 private:
  pid_t pid_ = -1;
  std::string out_path_;
  std::string err_path_;
  size_t err_start_ = 0;
};

// velmorad serving `dir`/velmora with a site file (and `options` besides),
// its log in `dir`; it is stopped (SIGTERM) when this ends.
class Velmorad {
 public:
  Velmorad(const std::string& dir, const std::string& siteText,
           const std::vector<std::string>& options = {}, ProgramStreams streams = {});
  ~Velmorad();
  Velmorad(const Velmorad&) = delete;
  Velmorad& operator=(const Velmorad&) = delete;
  // It listens on its socket.
  bool ready() const { return ready_; }
  pid_t pid() const { return pid_; }
  std::string Log() const;

 private:
  std::string dir_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

// Whether `actual` is `expected` line by line, where in `expected` "{N}"
// stands for a number (one or more digits, blanks before them allowed) and
// "{*}" for any text. On a difference *why names the first line that differs.
bool OutputMatches(const std::string& expected, const std::string& actual, std::string* why);

// Expects the output to match, showing the whole output when it does not.
#define EXPECT_OUTPUT(expected, actual)                                                       \
  do {                                                                                        \
    std::string why_;                                                                         \
    const std::string actual_ = (actual);                                                     \
    EXPECT_TRUE(OutputMatches((expected), actual_, &why_)) << why_ << "\n--- whole output:\n" \
                                                           << actual_;                        \
  } while (0)
