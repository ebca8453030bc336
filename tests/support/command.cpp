/*
 * Forks a child that sends its output to /dev/null and execs the command found on PATH, then maps
 * the wait status to true or to a reason in why.
 */
#include "tests/support/command.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool RunCommand(std::vector<std::string> argv, std::string* why) {
  std::string line;
  std::vector<char*> args;
  for (std::string& a : argv) {
    line += (line.empty() ? "" : " ") + a;
    args.push_back(a.data());
  }
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(args[0], args.data());
    // An exit code of 127 after a failed exec is what the parent reads as no such program.
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) {
    *why = "cannot run '" + line + "': " + strerror(errno);
    return false;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  *why = WIFEXITED(status) && WEXITSTATUS(status) == 127
             ? "no program '" + argv[0] + "' to run '" + line + "'"
             : "'" + line + "' failed";
  return false;
}
