/*
 * Starts test programs and velmorad as child processes with a set environment and redirected
 * standard streams, waits for them against the test deadline, and compares their output line by
 * line against patterns. Spawn does the fork and exec for both StartedProgram and Velmorad;
 * RunProgram is a StartedProgram finished at once. Each run writes standard output to a numbered
 * file of its own but appends to a NAME.err shared with earlier runs, remembering where its part
 * starts. A child still alive is killed or stopped by the destructor of its owner; Finish reaps it
 * first, so the destructor then does nothing.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <sstream>

#include "tests/support/socket_probe.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

extern char** environ;

namespace {

const std::string kVelmoradProgram = VELMORA_BINARY_DIR "/daemon/velmorad";

// The environment of the test with the link's directory, configuration
// file and time zone replaced; built before the fork, so that the child
// only calls what is safe there.
std::vector<std::string> Environment(const std::string& dir) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (entry.rfind("VELMORA_PIPE_DIR=", 0) == 0 || entry.rfind("VELMORA_REGISTRY=", 0) == 0 ||
        entry.rfind("TZ=", 0) == 0)
      continue;
    env.push_back(entry);
  }
  env.push_back("VELMORA_PIPE_DIR=" + dir);
  env.push_back("VELMORA_REGISTRY=" + dir + "/registry.reg");
  env.push_back("TZ=UTC");
  return env;
}

// The pointers point into texts, so texts must stay alive and unchanged until execve; the trailing
// null ends the array as execve requires.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> p;
  for (std::string& t : texts)
    p.push_back(t.data());
  p.push_back(nullptr);
  return p;
}

// What the child's descriptor becomes, opened here (close-on-exec): -1 for
// none (closed), -2 when it cannot be opened.
int StreamTarget(ProgramStream stream, const std::string& path, int fileFlags) {
  switch (stream) {
    case ProgramStream::File:
      // Standard output is truncated for each run while standard error is appended, which is why
      // ErrorOutput skips what earlier runs left.
      return open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | fileFlags, 0644);
    case ProgramStream::Full:
      return open("/dev/full", O_WRONLY | O_CLOEXEC);
    case ProgramStream::GonePipe: {
      int ends[2];
      if (pipe2(ends, O_CLOEXEC) != 0) return -2;
      // Only the write end stays open, so with SIGPIPE ignored the child's writes fail with EPIPE
      // instead of blocking.
      close(ends[0]);
      return ends[1];
    }
    case ProgramStream::Closed:
      return -1;
  }
  return -2;
}

pid_t Spawn(const std::string& program, std::vector<std::string> args, const std::string& dir,
            const std::string& outPath, const std::string& errPath, ProgramStreams streams) {
  args.insert(args.begin(), program);
  std::vector<std::string> env = Environment(dir);
  std::vector<char*> argv = Pointers(args), envp = Pointers(env);
  // Opened before the fork so the child only duplicates descriptors; O_CLOEXEC keeps the originals
  // out of the new program, leaving it just 1 and 2.
  const int targets[] = {StreamTarget(streams.out, outPath, O_TRUNC),
                         StreamTarget(streams.err, errPath, O_APPEND)};
  const bool gonePipe =
      streams.out == ProgramStream::GonePipe || streams.err == ProgramStream::GonePipe;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  pid_t pid = fork();
  if (pid == 0) {
    for (int i = 0; i < 2; ++i) {
      if (targets[i] == -2) _exit(126);
      // Target i goes to descriptor 1 + i, so out becomes 1 and err 2; a Closed stream closes that
      // descriptor, and any failure exits with 126, set apart from exec's 127.
      if (targets[i] >= 0 ? dup2(targets[i], 1 + i) < 0 : close(1 + i) != 0) _exit(126);
    }
    // Ignored, it stays so across the exec.
    if (gonePipe) sigaction(SIGPIPE, &ignore, nullptr);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  for (int target : targets)
    if (target >= 0) close(target);
  return pid;
}

// The exit status, or -1 when the child is still running at the deadline.
int WaitExit(pid_t pid) {
  int status = 0;
  // WaitUntil polls until waitpid reaps the child or its deadline passes; waitpid with WNOHANG
  // returns 0 while the child runs.
  if (!WaitUntil([&] { return waitpid(pid, &status, WNOHANG) != 0; })) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  // A child ended by SIGKILL (9) gives 128 + 9 = 137, as a shell reports it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  // getline drops a final newline, so a last line without one is marked, making "a" and "a\n"
  // differ; non-empty text always yields at least one line here.
  if (!text.empty() && text.back() != '\n') lines.back() += "<no line end>";
  return lines;
}

// One line against its pattern.
bool LineMatches(const char* pattern, const char* text) {
  if (*pattern == '\0') return *text == '\0';
  // {*} tries the rest of the pattern at every position of the text, the end included, so it may
  // match nothing.
  if (pattern[0] == '{' && pattern[1] == '*' && pattern[2] == '}') {
    for (const char* t = text;; ++t) {
      if (LineMatches(pattern + 3, t)) return true;
      if (*t == '\0') return false;
    }
  }
  // {N} skips leading blanks, then needs at least one digit and tries the rest after each digit:
  // "{N} ms" against "  42 ms" fails after 4 and matches after 2.
  if (pattern[0] == '{' && pattern[1] == 'N' && pattern[2] == '}') {
    const char* t = text;
    while (*t == ' ')
      ++t;
    while (*t >= '0' && *t <= '9') {
      ++t;
      if (LineMatches(pattern + 3, t)) return true;
    }
    return false;
  }
  // At the text's end *text is '\0', so a longer pattern fails here before reading past it.
  return *pattern == *text && LineMatches(pattern + 1, text + 1);
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::string& dir,
                      const std::vector<std::string>& args, ProgramStreams streams) {
  return StartedProgram(program, dir, args, streams).Finish();
}

std::string LinesBeginningWith(const std::string& text, const std::string& start) {
  std::string lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(start, 0) == 0) lines += line + "\n";
  return lines;
}

std::string CommandLine(const std::string& name, const std::vector<std::string>& args) {
  std::string shown = name;
  for (const std::string& a : args)
    shown += " " + a;
  return shown;
}

StartedProgram::StartedProgram(const std::string& program, const std::string& dir,
                               const std::vector<std::string>& args, ProgramStreams streams) {
  // Numbers each run in the process, so two runs of one program in one directory get separate
  // output files.
  static std::atomic<int> runs{0};
  const std::string name = program.substr(program.rfind('/') + 1);
  out_path_ = dir + "/" + name + "-" + std::to_string(++runs) + ".out";
  err_path_ = dir + "/" + name + ".err";
  // The error file is shared by all runs of that name in dir; its size now marks where this run's
  // part begins.
  err_start_ = ReadTextFile(err_path_).size();
  pid_ = Spawn(program, args, dir, out_path_, err_path_, streams);
}

StartedProgram::~StartedProgram() {
  // Finish sets pid_ to -1, so only an unfinished program is killed and reaped here.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

std::string StartedProgram::Output() const { return ReadTextFile(out_path_); }

std::string StartedProgram::ErrorOutput() const {
  const std::string err = ReadTextFile(err_path_);
  return err.size() > err_start_ ? err.substr(err_start_) : "";
}

bool StartedProgram::Ended() const {
  siginfo_t info{};
  // WNOWAIT looks without reaping, so the exit status stays for Finish to collect.
  return pid_ <= 0 ||
         (waitid(P_PID, pid_, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_);
}

ProgramRun StartedProgram::Finish() {
  const int status = pid_ > 0 ? WaitExit(pid_) : -1;
  pid_ = -1;
  return {status, ReadTextFile(out_path_), ErrorOutput()};
}

Velmorad::Velmorad(const std::string& dir, const std::string& siteText,
                   const std::vector<std::string>& options, ProgramStreams streams)
    : dir_(dir) {
  WriteTextFile(dir + "/test.site", siteText);
  std::vector<std::string> args = {"--pipe",           "velmora", "--site",
                                   dir + "/test.site", "--log",   dir + "/velmorad.log"};
  args.insert(args.end(), options.begin(), options.end());
  pid_ = Spawn(kVelmoradProgram, args, dir, dir + "/velmorad.out", dir + "/velmorad.err", streams);
  std::string socket = dir + "/velmora";
  bool ended = false;
  ready_ = WaitUntil([&] {
    // Checking for an early end stops the wait when velmorad exits before its socket appears,
    // instead of polling until the deadline.
    ended = waitpid(pid_, nullptr, WNOHANG) != 0;
    return ended || UnixSocketListening(socket);
  });
  // The waitpid above has already reaped the ended child, so pid_ is cleared to keep the
  // destructor from signalling it.
  if (ended) {
    ready_ = false;
    pid_ = -1;
  }
}

Velmorad::~Velmorad() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // WaitExit sends SIGKILL if SIGTERM has not ended it by the deadline.
  WaitExit(pid_);
}

std::string Velmorad::Log() const {
  return ReadTextFile(dir_ + "/velmorad.log") + ReadTextFile(dir_ + "/velmorad.err");
}

bool OutputMatches(const std::string& expected, const std::string& actual, std::string* why) {
  std::vector<std::string> want = Lines(expected), got = Lines(actual);
  // Runs to the longer list, so a missing or extra line shows as <end> on one side.
  for (size_t i = 0; i < want.size() || i < got.size(); ++i) {
    const char* w = i < want.size() ? want[i].c_str() : nullptr;
    const char* g = i < got.size() ? got[i].c_str() : nullptr;
    if (w && g && LineMatches(w, g)) continue;
    *why = "line " + std::to_string(i + 1) + ": expected '" + (w ? w : "<end>") + "', got '" +
           (g ? g : "<end>") + "'";
    return false;
  }
  return true;
}
