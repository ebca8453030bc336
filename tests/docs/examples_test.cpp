// The examples of the pages in docs/, of the README and of velmorad's own
// page run as they are written: each block that starts with "$ COMMAND" is
// run against velmorad on the demo site (or as its row sets up) and its
// output compared with the page's text, so that the pages cannot drift from
// the programs.
//
// A page's block is the program's standard output, the lines of its
// standard error that the page shows among them (a skipped option, a
// refused setting; the library's other log lines are left out), "..."
// for lines left out (none or more), and a last line "(exit status N)"
// where the status is not 0. A block of velmorad shows its log, on
// standard error, up to the end of its start-up (or its exit). What changes
// from run to run is marked in the row: the page's text and the pattern it
// stands for ({N}, {*}).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/deadline.h"
#include "tests/support/netns.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

namespace {

using Vary = std::vector<std::pair<std::string, std::string>>;

struct Example {
  const char* page;               // from the source root
  const char* command;            // as the page writes it after "$ "
  Vary vary;                      // the page's text, and the pattern that stands for it
  bool daemon = true;             // velmorad on the demo site
  const char* store = nullptr;    // the configuration store's text
  const char* skipped = nullptr;  // why the block is not run
  // A network namespace of the block's own, where the UDP ports it names
  // are its alone: kOwnLoopback, or an address on its loopback besides
  // ("10.0.0.5/24", as AddLoopbackAddress takes it); nullptr: the test's.
  const char* host = nullptr;
  const char* file = nullptr;  // a file the command reads, which the page writes (PageFile)
};

// The namespace's loopback alone.
const char kOwnLoopback[] = "";

const char kStarted[] = "Thu Dec 10 15:32:25 2026";

// What changes from run to run in quelon's report of the daemon.
const Vary kQuelonVaries = {{"compiler 12.2.0", "compiler {*}"},
                            {kStarted, "{*}"},
                            {"Uptime            : 0", "Uptime            : {N}"},
                            {"threads : 3", "threads : {N}"},
                            {"(Kbytes): 4300", "(Kbytes): {N}"},
                            {" 2  6.2  2026-12-10 15:32:25", "{N}  6.2  {*}"},
                            {"  2 cli", "{N} cli"},
                            {"App 2:", "App {N}:"},
                            {"allocated 22", "allocated {N}"}};

// What changes from run to run in velmorad's log: the time of its lines
// (written "..." where the page leaves it out) and its devices' UDP ports.
const Vary kVelmoradVaries = {
    {"2026-12-10 15:32:25.113 velmorad:", "{N}-{N}-{N} {N}:{N}:{N}.{N} velmorad:"},
    {"... velmorad:", "{N}-{N}-{N} {N}:{N}:{N}.{N} velmorad:"},
    {"127.0.0.1:40217", "127.0.0.1:{N}"},
    {"127.0.0.1:51533", "127.0.0.1:{N}"}};

// In the order of the pages (by path) and of the blocks in each.
const Example kExamples[] = {
    {"README.md", "velmorad", kVelmoradVaries, false},
    {"README.md", "velmora-ping", {}},
    {"README.md", "quelon", kQuelonVaries},
    {"README.md", "quelon -s", {}},
    {"README.md", "pexil -a C0A8010ABAC0 -t analog-input -o 1 -p present-value", {}},
    {"README.md", "pexil -n 5 -a 14 -t device -o 4194303 -p object-list", {}},
    {"README.md", "pexil -a C0A8010ABAC0 -t analog-input -o 7 -p present-value", {}},
    {"README.md", "morbane", {}},
    {"README.md", "zel -d 0", {}},
    {"README.md", "quelon -a", {}, false},
    {"README.md",
     "velmorad --site plant.site --bip 10.77.0.1:47808 --bip-broadcast 10.77.0.255:47808",
     kVelmoradVaries, false, nullptr, nullptr, "10.77.0.1/24", "plant.site"},
    {"README.md", "velmorad --pipe /tmp/network.sock --bip 127.0.0.1:47808", kVelmoradVaries, false,
     nullptr, nullptr, kOwnLoopback},
    {"README.md",
     "velmorad --site plant.site --bip 127.0.0.1:47809 --bip-broadcast 127.0.0.1:47808",
     kVelmoradVaries, false, nullptr, nullptr, kOwnLoopback, "plant.site"},
    {"README.md",
     "pexil -a 7F0000019D19 -t device -o 4194303 -p object-name",
     {},
     false,
     nullptr,
     "it needs two daemons at once, and its MAC is a UDP port that the first one picks"},
    {"daemon/README.md", "velmorad", kVelmoradVaries, false},
    {"daemon/README.md", "velmorad --bip-broadcast 127.0.0.255:4e4", {}, false},
    {"daemon/README.md",
     "velmorad --bip 10.0.0.255:0          # on a host with 10.0.0.5/24",
     {},
     false,
     nullptr,
     nullptr,
     "10.0.0.5/24"},
    {"daemon/README.md", "velmorad --pipe /tmp/bip.sock --bip 47808", kVelmoradVaries, false,
     nullptr, nullptr, kOwnLoopback},
    {"daemon/README.md", "velmorad --bip 10.77.0.1:47808 --bip-broadcast 10.77.0.255:47808",
     kVelmoradVaries, false, nullptr, nullptr, "10.77.0.1/24"},
    {"daemon/README.md", "velmorad --bip 10.77.9.1:47808 --bip-broadcast 10.77.9.77:47808",
     kVelmoradVaries, false, nullptr, nullptr, "10.77.9.1/24 broadcast 10.77.9.77"},
    {"docs/configuration.md", "quelon -a", {}, false},
    {"docs/morbane.md", "morbane -i 1001 -w 5 -i 1002", {}},
    {"docs/morbane.md", "morbane", {}},
    {"docs/pexil.md", "pexil -a C0A8010ABAC0 -t analog-input -o 1 -p present value -o 2 -q", {}},
    {"docs/pexil.md", "pexil -a C0A8010ABAC0 -t analog-input -o 1 -p present-value", {}},
    {"docs/pexil.md", "pexil -a C0A8010ABAC0 -t multi-state-input -o 1 -p state-text -i 5", {}},
    {"docs/pexil.md", "pexil -n 5 -a 14 -t device -o 4194303 -p object-list", {}},
    {"docs/pexil.md", "pexil -a C0A8010ABAC0 -t analog-input -o 7 -p present-value", {}},
    {"docs/quelon.md", "quelon --conect --port 2", {}},
    {"docs/quelon.md", "quelon", kQuelonVaries},
    {"docs/quelon.md",
     "quelon -s",
     {{kStarted, "{*}"},
      {"Uptime            : 2", "Uptime            : {N}"},
      {"packets: 10, sent packets: 9", "packets: {N}, sent packets: {N}"},
      {"allocated 11", "allocated {N}"}}},
    {"docs/quelon.md", "quelon -b --port 1", {}},
    {"docs/quelon.md",
     "quelon --fdt --port 1",
     {{"remaining time 43 sec", "remaining time {N} sec"}}},
    {"docs/quelon.md", "quelon --connect --port 2", {}},
    {"docs/quelon.md", "quelon -m C0:A8:00:01:BA:C0", {}},
    {"docs/velmora-ping.md", "velmora-ping", {}},
    {"docs/velmora-ping.md",
     "velmora-ping",
     {},
     true,
     "[SYSTEM\\CurrentControlSet\\Services\\Velmora\\Parameters\\Cli]\n\"Apdu_Timeout\"="
     "\"3000\"\n"},
    {"docs/velmora-ping.md",
     "velmora-ping",
     {},
     true,
     "[SYSTEM\\CurrentControlSet\\Services\\Velmora\\Parameters\\Cli\n"},
    {"docs/zel.md", "zel -d 0 -d 5 -x", {}},
    {"docs/zel.md", "zel -d 0", {}},
};

const std::map<std::string, std::string> kPrograms = {
    {"quelon", "/quelon/quelon"},
    {"pexil", "/demos/pexil/pexil"},
    {"morbane", "/demos/morbane/morbane"},
    {"zel", "/demos/zel/zel"},
    {"velmora-ping", "/daemon/velmora-ping"},
    {"velmorad", "/daemon/velmorad"},
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  while (!lines.empty() && lines.back().empty())
    lines.pop_back();
  return lines;
}

// A command's words, up to a comment.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word && word[0] != '#';)
    words.push_back(word);
  return words;
}

struct Block {
  std::string page;
  std::string command;
  std::vector<std::string> lines;
};

std::vector<std::string> PageLines(const std::string& page) {
  return Lines(ReadTextFile(std::string(VELMORA_SOURCE_DIR "/") + page));
}

// The indented lines from lines[*i] on, up to the next command or text,
// without their indent; *i is left at the last.
std::vector<std::string> IndentedBlock(const std::vector<std::string>& lines, size_t* i) {
  std::vector<std::string> block;
  for (; *i < lines.size() && (lines[*i].empty() || lines[*i].rfind("    ", 0) == 0) &&
         lines[*i].rfind("    $ ", 0) != 0;
       ++*i)
    block.push_back(lines[*i].empty() ? "" : lines[*i].substr(4));
  --*i;
  while (!block.empty() && block.back().empty())
    block.pop_back();
  return block;
}

// Every block of the pages (the README, velmorad's and docs/) whose command
// is one of the programs.
std::vector<Block> PageBlocks() {
  std::vector<std::string> pages = {"README.md", "daemon/README.md"};
  for (const auto& entry : std::filesystem::directory_iterator(VELMORA_SOURCE_DIR "/docs"))
    if (entry.path().extension() == ".md")
      pages.push_back("docs/" + entry.path().filename().string());
  std::sort(pages.begin(), pages.end());
  std::vector<Block> blocks;
  for (const std::string& page : pages) {
    const std::vector<std::string> lines = PageLines(page);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind("    $ ", 0) != 0) continue;
      Block b{page, lines[i].substr(6), {}};
      ++i;
      b.lines = IndentedBlock(lines, &i);
      if (kPrograms.count(Words(b.command)[0])) blocks.push_back(b);
    }
  }
  return blocks;
}

// The text of a file that the page writes: the block after the line that
// ends with its name ("write one, `plant.site`:").
std::string PageFile(const std::string& page, const std::string& name) {
  const std::vector<std::string> lines = PageLines(page);
  const std::string intro = "`" + name + "`:";
  std::string text;
  for (size_t i = 0; i < lines.size() && text.empty(); ++i) {
    if (lines[i].size() < intro.size() ||
        lines[i].compare(lines[i].size() - intro.size(), intro.size(), intro) != 0)
      continue;
    ++i;
    for (const std::string& line : IndentedBlock(lines, &i))
      text += line + "\n";
  }
  return text;
}

bool LineMatches(const std::string& pattern, const std::string& line) {
  std::string why;
  return OutputMatches(pattern + "\n", line + "\n", &why);
}

// "...", indented or not.
bool IsElision(const std::string& line) {
  const size_t at = line.find_first_not_of(' ');
  return at != std::string::npos && line.compare(at, std::string::npos, "...") == 0;
}

// Whether got matches want from the given lines on, where "..." stands for
// any lines; memo holds what is known (0 unknown, 1 no, 2 yes).
bool LinesMatch(const std::vector<std::string>& want, size_t w, const std::vector<std::string>& got,
                size_t g, std::vector<char>& memo) {
  char& known = memo[w * (got.size() + 1) + g];
  if (known == 0) {
    bool match;
    if (w == want.size()) {
      match = g == got.size();
    } else if (IsElision(want[w])) {
      match = false;
      for (size_t k = g; k <= got.size() && !match; ++k)
        match = LinesMatch(want, w + 1, got, k, memo);
    } else {
      match = g < got.size() && LineMatches(want[w], got[g]) &&
              LinesMatch(want, w + 1, got, g + 1, memo);
    }
    known = match ? 2 : 1;
  }
  return known == 2;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string Varied(std::string text, const Vary& vary) {
  for (const auto& [from, to] : vary)
    text = Replaced(text, from, to);
  return text;
}

// Whether the text's lines are the page's, where "..." stands for any lines.
bool Shows(const std::vector<std::string>& page, const std::string& text) {
  const std::vector<std::string> got = Lines(text);
  std::vector<char> memo((page.size() + 1) * (got.size() + 1), 0);
  return LinesMatch(page, 0, got, 0, memo);
}

std::string Text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\n";
  return text;
}

// The last line of velmorad's start-up, once it serves.
const char kServing[] = " velmorad: site ";

// velmorad run until it serves (or ends), and then stopped as its user
// stops it: its standard error is its log up to then, what its blocks show.
ProgramRun RunVelmorad(const std::string& program, const std::string& dir,
                       const std::vector<std::string>& args) {
  StartedProgram velmorad(program, dir, args);
  const auto serving = [](const std::string& log) {
    const size_t at = log.find(kServing);
    return at != std::string::npos && log.find('\n', at) != std::string::npos;
  };
  WaitUntil([&] { return velmorad.Ended() || serving(velmorad.ErrorOutput()); });
  const std::string log = velmorad.ErrorOutput();
  if (velmorad.pid() > 0) kill(velmorad.pid(), SIGTERM);
  ProgramRun r = velmorad.Finish();
  r.err = log;
  return r;
}

class DocsExample : public ::testing::TestWithParam<size_t> {};

TEST_P(DocsExample, RunsAsThePageShows) {
  TestDeadline deadline{std::chrono::seconds(100)};
  const Example& e = kExamples[GetParam()];
  const std::vector<Block> blocks = PageBlocks();
  ASSERT_LT(GetParam(), blocks.size());
  const Block& block = blocks[GetParam()];
  ASSERT_EQ(block.page + ": " + block.command, std::string(e.page) + ": " + e.command);
  if (e.skipped) GTEST_SKIP() << e.skipped;
  TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  std::optional<Velmorad> daemon;
  if (e.daemon) {
    daemon.emplace(temp.path(), ReadTextFile(VELMORA_SOURCE_DIR "/daemon/sites/demo.site"));
    ASSERT_TRUE(daemon->ready()) << daemon->Log();
  }
  if (e.store) WriteTextFile(temp.File("registry.reg"), e.store);
  // The user's paths, in the command and in the page's text.
  Vary paths = {{"/tmp/", temp.path() + "/"},
                {"/home/you/.config/velmora/registry.reg", temp.File("registry.reg")}};
  if (e.file) {
    const std::string text = PageFile(e.page, e.file);
    ASSERT_FALSE(text.empty()) << e.page << " writes no " << e.file;
    WriteTextFile(temp.File(e.file), text);
    paths.push_back({e.file, temp.File(e.file)});
  }
  std::vector<std::string> args = Words(e.command);
  const bool velmorad = args[0] == "velmorad";
  const std::string program = VELMORA_BINARY_DIR + kPrograms.at(args[0]);
  args.erase(args.begin());
  for (std::string& arg : args)
    arg = Varied(arg, paths);
  ProgramRun r{};
  const auto run = [&] {
    r = velmorad ? RunVelmorad(program, temp.path(), args) : RunProgram(program, temp.path(), args);
  };
  if (e.host) {
    std::string why;
    std::vector<std::string> addresses;
    if (*e.host) addresses.push_back(e.host);
    if (!RunInNetworkNamespace(addresses, run, &why))
      GTEST_SKIP() << "it needs a network namespace of its own: " << why;
  } else {
    run();
  }

  // The page's text with the user's paths and what changes marked.
  Vary vary = e.vary;
  vary.insert(vary.end(), paths.begin(), paths.end());
  std::vector<std::string> expected = block.lines;
  int status = 0;
  if (!expected.empty() && std::sscanf(expected.back().c_str(), "(exit status %d)", &status) == 1)
    expected.pop_back();
  for (std::string& line : expected)
    line = Varied(line, vary);
  EXPECT_EQ(r.status, status);
  std::vector<std::string> out;
  if (velmorad) {
    // Its log, whole.
    EXPECT_TRUE(Shows(expected, r.err)) << "--- the page:\n"
                                        << Text(expected) << "--- velmorad's log:\n"
                                        << r.err;
  } else {
    // The lines of standard error it shows, in their order among those
    // written; the others are standard output's.
    const std::vector<std::string> err = Lines(r.err);
    size_t e_at = 0;
    for (const std::string& line : expected) {
      size_t k = e_at;
      while (k < err.size() && !LineMatches(line, err[k]))
        ++k;
      if (k < err.size())
        e_at = k + 1;
      else
        out.push_back(line);
    }
  }
  EXPECT_TRUE(Shows(out, r.out)) << "--- the page (standard output's lines):\n"
                                 << Text(out) << "--- the program's:\n"
                                 << r.out << "--- its standard error:\n"
                                 << r.err;
}

std::string ExampleName(const ::testing::TestParamInfo<size_t>& info) {
  std::string name =
      std::filesystem::path(kExamples[info.param].page).replace_extension().string() + "_" +
      std::to_string(info.param);
  for (char& c : name)
    if (c == '-' || c == '/') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Pages, DocsExample, ::testing::Range<size_t>(0, std::size(kExamples)),
                         ExampleName);

// A block added to a page, or one taken away, needs its row.
TEST(DocsExamples, EveryBlockHasARow) {
  std::string pages, rows;
  for (const Block& b : PageBlocks())
    pages += b.page + ": " + b.command + "\n";
  for (const Example& e : kExamples)
    rows += std::string(e.page) + ": " + e.command + "\n";
  EXPECT_EQ(pages, rows);
}

// zel waits half a second for the I-Ams of the demo site's devices, which
// answer at once, instead of the two seconds a user's network gets.
const bool kShortWhoIsWait = setenv("VELMORA_TEST_WHOIS_WAIT_MS", "500", 1) == 0;

}  // namespace
