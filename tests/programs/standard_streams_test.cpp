// Every program with its standard output lost or its standard error
// closed, against velmorad on the demo site. A lost output (a full disk, a
// pipe whose reader has gone with SIGPIPE ignored, a closed descriptor) is
// said once on standard error, naming the error, and ends the program with
// 74, its pages' status for it: one that repeats for ever stops too. No
// descriptor of the library or of velmorad takes the place of a closed
// standard one, so the daemon link stays the link.
#include <errno.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/deadline.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

namespace {

// The pages' exit status of a program whose output was lost.
constexpr int kOutputLost = 74;

const std::string kDemoSite = VELMORA_SOURCE_DIR "/daemon/sites/demo.site";

struct Row {
  const char* name;
  const char* path;  // below the build tree
  std::vector<std::string> args;
  std::vector<std::string> for_ever;  // added: passes until it is stopped
  const char* shows;                  // a line of its output, the daemon reached
};

const Row kRows[] = {
    {"zel", "/demos/zel/zel", {"-d0"}, {"-r-1"}, "Found (device, 1001) on local network{*}"},
    {"morbane",
     "/demos/morbane/morbane",
     {"-d0", "-t1"},
     {"-r-1"},
     "{*}object-name : \"Boiler House\""},
    {"pexil",
     "/demos/pexil/pexil",
     {"-a", "C0A8010ABAC0", "-t", "device", "-o", "1001", "-p", "object-name"},
     {},
     "Value : \"Boiler House\""},
    {"quelon", "/quelon/quelon", {"-d"}, {}, " Build info      : velmorad{*}"},
    {"velmora-ping", "/daemon/velmora-ping", {}, {}, "disconnect answered"},
    {"velmorad", "/daemon/velmorad", {"--version"}, {}, "velmorad {N}.{N}.{N}{*}"},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

std::string RowName(const testing::TestParamInfo<Row>& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

// Whether a line of the text matches the pattern (OutputMatches's marks).
bool HasLine(const std::string& text, const std::string& pattern) {
  for (size_t pos = 0, end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1) {
    std::string why;
    if (OutputMatches(pattern, text.substr(pos, end - pos), &why)) return true;
  }
  return false;
}

class Programs : public testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.empty());
    setenv("VELMORA_TEST_WHOIS_WAIT_MS", "500", 1);
    ASSERT_TRUE(daemon_.ready()) << daemon_.Log();
  }
  std::string Program() const { return std::string(VELMORA_BINARY_DIR) + GetParam().path; }

  TestDeadline deadline_{std::chrono::seconds(100)};
  TempDir temp_;
  std::string dir_ = temp_.path();
  Velmorad daemon_{dir_, ReadTextFile(kDemoSite)};
};

TEST_P(Programs, ALostOutputIsSaidOnceAndEndsThemWith74) {
  const Row& row = GetParam();
  std::vector<std::string> args = row.args;
  args.insert(args.end(), row.for_ever.begin(), row.for_ever.end());
  const struct {
    ProgramStream out;
    int error;
  } cases[] = {
      {ProgramStream::Full, ENOSPC},
      {ProgramStream::GonePipe, EPIPE},
      {ProgramStream::Closed, EBADF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(strerror(c.error));
    const ProgramRun r = RunProgram(Program(), dir_, args, {c.out, ProgramStream::File});
    EXPECT_EQ(r.status, kOutputLost) << r.err;
    EXPECT_EQ(LinesBeginningWith(r.err, std::string(row.name) + ": "),
              std::string(row.name) + ": cannot write the output: " + strerror(c.error) + "\n");
  }
  // The closed output was no frame of the link's.
  EXPECT_EQ(daemon_.Log().find("bad input"), std::string::npos) << daemon_.Log();
}

TEST_P(Programs, AClosedStandardErrorLeavesTheLinkAndTheOutputAlone) {
  const ProgramRun r =
      RunProgram(Program(), dir_, GetParam().args, {ProgramStream::File, ProgramStream::Closed});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(HasLine(r.out, GetParam().shows)) << r.out;
  EXPECT_EQ(daemon_.Log().find("bad input"), std::string::npos) << daemon_.Log();
}

INSTANTIATE_TEST_SUITE_P(Each, Programs, testing::ValuesIn(kRows), RowName);

// Whether the process has the descriptor open.
bool HasDescriptor(pid_t pid, int fd) {
  return access(("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd)).c_str(), F_OK) == 0;
}

// velmorad started with standard output and error closed, serving a B/IP
// port as well, and zel with standard error closed, linked to it: neither
// has a descriptor at 1 or 2 (velmorad) or 2 (zel) while they serve and pass.
TEST(StandardDescriptors, NoneOfTheLibrarysOrTheDaemonsTakesTheirPlace) {
  TestDeadline deadline{std::chrono::seconds(100)};
  setenv("VELMORA_TEST_WHOIS_WAIT_MS", "500", 1);
  TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  Velmorad daemon(temp.path(), ReadTextFile(kDemoSite), {"--bip", "127.0.0.1:0"},
                  {ProgramStream::Closed, ProgramStream::Closed});
  ASSERT_TRUE(daemon.ready()) << daemon.Log();
  StartedProgram zel(VELMORA_BINARY_DIR "/demos/zel/zel", temp.path(), {"-d0", "-r-1"},
                     {ProgramStream::File, ProgramStream::Closed});
  ASSERT_TRUE(WaitUntil([&] { return HasLine(zel.Output(), "}"); })) << daemon.Log();
  EXPECT_FALSE(HasDescriptor(daemon.pid(), 1));
  EXPECT_FALSE(HasDescriptor(daemon.pid(), 2));
  EXPECT_FALSE(HasDescriptor(zel.pid(), 2));
  EXPECT_TRUE(HasDescriptor(zel.pid(), 1));
  EXPECT_TRUE(HasLine(zel.Output(), "Found (device, 1001) on local network{*}")) << zel.Output();
}

}  // namespace
