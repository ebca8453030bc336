// Output kept whole when an interrupt ends the program (demo_output.h): a
// piece caught by SIGINT, SIGTERM or SIGHUP in the middle of its write, into
// a pipe nobody reads, is written whole before the signal ends the program;
// a second signal does not wait.
#include "demos/common/demo_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/deadline.h"
#include "tests/support/wait.h"

namespace {

// Whether the signal waits for the process to take it (its handler not yet
// run).
bool Pending(pid_t pid, int sig) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("ShdPnd:", 0) == 0)
      return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
  return false;
}

// A process that writes the piece as one piece of output to standard
// output, the pipe's write end.
pid_t StartWriter(int writeEnd, const std::string& piece) {
  std::fflush(stdout);  // none of the test's own output goes along
  const pid_t pid = fork();
  if (pid != 0) return pid;
  dup2(writeEnd, STDOUT_FILENO);
  for (int sig : {SIGINT, SIGTERM, SIGHUP})
    signal(sig, SIG_DFL);
  if (!DemoOutputGuard()) _exit(2);
  DemoOutputText text;
  DemoOutputTextOpen(&text);
  std::fputs(piece.c_str(), text.stream);
  DemoOutputTextWrite(&text);
  _exit(0);
}

std::string ReadToEnd(int fd) {
  std::string all;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    all.append(buffer, size_t(n));
  return all;
}

TEST(DemoOutput, APieceCaughtInItsWriteIsWrittenWhole) {
  TestDeadline deadline{std::chrono::seconds(60)};
  const struct {
    std::vector<int> signals;
    bool whole;
  } cases[] = {
      {{SIGINT}, true},           {{SIGTERM}, true},         {{SIGHUP}, true},
      {{SIGINT, SIGTERM}, false}, {{SIGHUP, SIGINT}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "signals " << c.signals.size() << ", last " << c.signals.back());
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    // The pipe as small as it gets, the piece four times as large.
    const int room = fcntl(fds[1], F_SETPIPE_SZ, 4096);
    ASSERT_GT(room, 0);
    std::string piece;
    for (int i = 0; piece.size() < size_t(room) * 4; ++i)
      piece += "      present-value : " + std::to_string(i) + ".25\n";
    const pid_t writer = StartWriter(fds[1], piece);
    ASSERT_GT(writer, 0);
    close(fds[1]);
    // A full pipe: the writer is inside the piece's write.
    ASSERT_TRUE(WaitUntil([&] {
      int held = 0;
      return ioctl(fds[0], FIONREAD, &held) == 0 && held >= room;
    }));
    for (int sig : c.signals) {
      kill(writer, sig);
      EXPECT_TRUE(WaitUntil([&] { return !Pending(writer, sig); }));
    }
    const std::string written = ReadToEnd(fds[0]);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signals.back());
    if (c.whole)
      EXPECT_TRUE(written == piece) << written.size() << " bytes of " << piece.size();
    else
      EXPECT_LT(written.size(), piece.size());
  }
}

}  // namespace
