// Short options: finding, converting, parsing rows, usage and the option list.
#include "text/cmdline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/written_to.h"
#include "tests/text/support/args.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// The value after a letter given with -, / or + is found attached (-p5) or in the next argument.
// When the next argument is itself an option, or there is none, the option's own text is the
// value. The letter is case-sensitive and the first occurrence wins.
TEST(CmdLine, FindOption) {
  struct Case {
    const char* line;
    char letter;
    const char* value;  // NULL: absent
  };
  // "x -p" shows that a lone option at the end yields its own text; "-P 5" and "p 5" show that
  // neither an upper-case letter nor a bare word counts.
  constexpr Case kCases[] = {
      {"-t -p 5", 'p', "5"},     {"-t -p 5", 't', "-t"}, {"-p5", 'p', "5"},
      {"-p -t", 'p', "-p"},      {"x -p", 'p', "-p"},    {"/p 7", 'p', "7"},
      {"+p off", 'p', "off"},    {"-p +t", 'p', "-p"},   {"-p /t", 'p', "-p"},
      {"-P 5", 'p', nullptr},    {"p 5", 'p', nullptr},  {"", 'p', nullptr},
      {"-q1 -p2 -p3", 'p', "2"}, {"-", 'p', nullptr},
  };
  for (const Case& c : kCases) {
    Args a(c.line);
    const char* v = CmdLineFindOption(a.argc(), a.v(), c.letter);
    SCOPED_TRACE(std::string(c.line) + " " + c.letter);
    if (!c.value)
      EXPECT_EQ(v, nullptr);
    else
      EXPECT_STREQ(v, c.value);
  }
  // The program's own name is no option.
  const char* argv[] = {"-p9", nullptr};
  // With argc 1 only argv[0] exists, so "-p9" is never searched.
  EXPECT_EQ(CmdLineFindOption(1, argv, 'p'), nullptr);
}

// The value text of each type and what it leaves in the output.
TEST(CmdLine, Conversions) {
  struct Case {
    CmdLineOptionType type;
    const char* text;
    bool ok;
    std::vector<uint8_t> bytes;  // the output's bytes on success
  };
  // Both helpers copy the value's native bytes, so the expected bytes follow the host's byte
  // order, as the conversion writes them.
  auto u32 = [](uint32_t v) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
  };
  auto f32 = [](float v) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
  };
  // Signed takes C prefixes (0x10 is 16, 010 is 8) and must fit in int32; unsigned accepts "-1" as
  // 0xFFFFFFFF yet rejects 4294967296, one past the maximum.
  const Case kCases[] = {
      {CMDLINE_OPTION_BOOLEAN, "-v", true, {1}},
      {CMDLINE_OPTION_BOOLEAN, "/v", true, {1}},
      {CMDLINE_OPTION_BOOLEAN, "+v", true, {0}},
      {CMDLINE_OPTION_BOOLEAN, "F", true, {0}},
      {CMDLINE_OPTION_BOOLEAN, "false", true, {0}},
      {CMDLINE_OPTION_BOOLEAN, "T", true, {1}},
      {CMDLINE_OPTION_BOOLEAN, "yes", false, {}},
      {CMDLINE_OPTION_BOOLEAN, "", false, {}},
      {CMDLINE_OPTION_REAL, "3.5", true, f32(3.5f)},
      {CMDLINE_OPTION_REAL, "-1e3", true, f32(-1000.0f)},
      {CMDLINE_OPTION_REAL, "x", false, {}},
      {CMDLINE_OPTION_SIGNED, "-5", true, u32(uint32_t(-5))},
      {CMDLINE_OPTION_SIGNED, "0x10", true, u32(16)},
      {CMDLINE_OPTION_SIGNED, "010", true, u32(8)},
      {CMDLINE_OPTION_SIGNED, "2147483647", true, u32(0x7FFFFFFF)},
      {CMDLINE_OPTION_SIGNED, "-2147483648", true, u32(0x80000000)},
      {CMDLINE_OPTION_SIGNED, "2147483648", false, {}},
      {CMDLINE_OPTION_SIGNED, "-p", false, {}},
      {CMDLINE_OPTION_SIGNED, "abc", false, {}},
      {CMDLINE_OPTION_UNSIGNED, "42", true, u32(42)},
      {CMDLINE_OPTION_UNSIGNED, "4294967295", true, u32(0xFFFFFFFF)},
      {CMDLINE_OPTION_UNSIGNED, "-1", true, u32(0xFFFFFFFF)},
      {CMDLINE_OPTION_UNSIGNED, "4294967296", false, {}},
      {CMDLINE_OPTION_UNSIGNED, "x1", false, {}},
      {CMDLINE_OPTION_UNSIGNED, "--1", false, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " type " + std::to_string(c.type));
    // 0xEE in every byte shows whether a conversion wrote anything: on failure all four bytes must
    // keep it.
    uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    uint32_t size = c.type == CMDLINE_OPTION_BOOLEAN ? 1 : 4;
    ASSERT_EQ(CmdLineConvertValue(c.type, out, size, c.text), c.ok);
    if (c.ok)
      EXPECT_EQ(std::vector<uint8_t>(out, out + size), c.bytes);
    else  // a failed conversion stores nothing
      EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>(4, 0xEE));
  }
  uint8_t any[16] = {};
  // Type 6 lies outside the known types, so it is refused even with ample room.
  EXPECT_FALSE(CmdLineConvertValue(CmdLineOptionType(6), any, 16, "1"));
  EXPECT_FALSE(CmdLineConvertValue(CMDLINE_OPTION_SIGNED, any, 2, "1"));  // output too small
  EXPECT_FALSE(CmdLineConvertValue(CMDLINE_OPTION_SIGNED, nullptr, 4, "1"));
  EXPECT_FALSE(CmdLineConvertValue(CMDLINE_OPTION_SIGNED, any, 4, nullptr));
}

TEST(CmdLine, OctetText) {
  struct Case {
    const char* text;
    uint32_t room;
    bool ok;
    std::vector<uint8_t> octets;
  };
  // An odd count of hex digits is padded on the left: "0xabc" becomes 0x0A 0xBC. "0x123456" needs
  // three octets but has room for two, so it fails.
  const Case kCases[] = {
      {"0xabc", 4, true, {0x0A, 0xBC}},
      {"0XABBA", 2, true, {0xAB, 0xBA}},
      {"0x", 4, true, {}},
      {"0xag", 4, false, {}},
      {"abc", 4, false, {}},
      {"0x123456", 2, false, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    uint8_t data[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // length starts at 99 so a failure can be seen to leave it unchanged.
    VelmoraOctetString s = {data, c.room, 99};
    ASSERT_EQ(CmdLineConvertValue(CMDLINE_OPTION_OCTETS, &s, sizeof s, c.text), c.ok);
    if (!c.ok) {
      EXPECT_EQ(s.length, 99u);
      continue;
    }
    EXPECT_EQ(std::vector<uint8_t>(data, data + s.length), c.octets);
  }
  VelmoraOctetString noBuffer = {nullptr, 4, 0};
  // A room size with no buffer is refused by the octet parser itself.
  EXPECT_FALSE(CmdLineParseOctets(&noBuffer, "0x12"));
}

TEST(CmdLine, Strings) {
  char out[4];
  // With four bytes the copy keeps three characters and the terminator; one byte leaves just "",
  // and zero is refused without writing.
  EXPECT_TRUE(CmdLineConvertValue(CMDLINE_OPTION_STRING, out, 4, "hello"));
  EXPECT_STREQ(out, "hel");
  EXPECT_TRUE(CmdLineParseString(out, 1, "hello"));
  EXPECT_STREQ(out, "");
  out[0] = 'x';
  EXPECT_FALSE(CmdLineParseString(out, 0, "hello"));
  EXPECT_EQ(out[0], 'x');
}

TEST(CmdLine, OptionRows) {
  CmdLineOption row;
  uint8_t flag;
  VelmoraOctetString octets;
  float real;
  char text[8];
  EXPECT_TRUE(CmdLineOptionInit(&row, CMDLINE_OPTION_BOOLEAN, &flag, 'v', "verbose"));
  // output_size follows from the type: 1 for boolean, 4 for real, and the struct's size for
  // octets.
  EXPECT_EQ(row.output_size, 1u);
  EXPECT_TRUE(CmdLineOptionInit(&row, CMDLINE_OPTION_OCTETS, &octets, 'a', "address"));
  EXPECT_EQ(row.output_size, sizeof(VelmoraOctetString));
  EXPECT_TRUE(CmdLineOptionInit(&row, CMDLINE_OPTION_REAL, &real, 'r', "rate"));
  EXPECT_EQ(row.output_size, 4u);
  // A string row needs its buffer size, so only the string initialiser makes one.
  EXPECT_FALSE(CmdLineOptionInit(&row, CMDLINE_OPTION_STRING, text, 's', "name"));
  EXPECT_FALSE(CmdLineOptionInit(&row, CmdLineOptionType(6), &real, 'r', "rate"));
  EXPECT_FALSE(CmdLineOptionInit(&row, CMDLINE_OPTION_REAL, nullptr, 'r', "rate"));
  EXPECT_FALSE(CmdLineOptionInit(nullptr, CMDLINE_OPTION_REAL, &real, 'r', "rate"));
  EXPECT_TRUE(CmdLineStringOptionInit(&row, text, sizeof text, 's', "name"));
  EXPECT_EQ(row.type, CMDLINE_OPTION_STRING);
  EXPECT_EQ(row.output_size, sizeof text);
  EXPECT_FALSE(CmdLineStringOptionInit(&row, text, 0, 's', "name"));
  EXPECT_FALSE(CmdLineStringOptionInit(&row, nullptr, 8, 's', "name"));
}

// A program's rows: t boolean, p signed or boolean, n signed, s string.
struct Parsed {
  bool ok;
  std::string printed;
  std::string skipped;  // on standard error
  uint8_t t = 0xEE;
  int32_t p = -7;
  int32_t n = -7;
  char s[4] = "old";
};

// Builds rows t, p (of type pType), n and s over a fresh Parsed, so each call starts from the
// sentinels.
Parsed Parse(const std::string& line, CmdLineOptionType pType = CMDLINE_OPTION_SIGNED) {
  Parsed r;
  CmdLineOption rows[4];
  EXPECT_TRUE(CmdLineOptionInit(&rows[0], CMDLINE_OPTION_BOOLEAN, &r.t, 't', "flag"));
  EXPECT_TRUE(CmdLineOptionInit(&rows[1], pType, &r.p, 'p', "number"));
  EXPECT_TRUE(CmdLineOptionInit(&rows[2], CMDLINE_OPTION_SIGNED, &r.n, 'n', "network"));
  EXPECT_TRUE(CmdLineStringOptionInit(&rows[3], r.s, sizeof r.s, 's', "name"));
  Args a(line);
  // Both streams are captured around the parse: usage and the invalid-parameters text go to
  // standard output, and skipped-argument lines go to standard error.
  CaptureStdout();
  CaptureStderr();
  r.ok = CmdLineParse(a.argc(), a.v(), rows, 4);
  r.skipped = GetCapturedStderr();
  r.printed = GetCapturedStdout();
  return r;
}

constexpr const char* kInvalid = "Invalid command line parameters.\n\n";

TEST(CmdLine, Parse) {
  Parsed r = Parse("-t -p 5");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.t, 1);
  EXPECT_EQ(r.p, 5);
  EXPECT_EQ(r.n, -7);  // absent: untouched
  EXPECT_STREQ(r.s, "old");
  EXPECT_EQ(r.printed, "");

  // p takes the following "-p" as its value, which fails as a signed number, so the whole parse
  // fails although t is set.
  r = Parse("-p -t");  // p's value is "-p" itself
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.printed, kInvalid);
  EXPECT_EQ(r.p, -7);
  EXPECT_EQ(r.t, 1);  // the other rows are still converted

  // Typed as boolean, the same "-p" value converts to 1.
  r = Parse("-p -t", CMDLINE_OPTION_BOOLEAN);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(uint8_t(r.p), 1);

  // "-px" fails to convert and "unrelated" is reported on standard error, yet n, t and s are still
  // written; s keeps three characters of "hello".
  r = Parse("-px -n7 -tF -s hello unrelated");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.n, 7);
  EXPECT_EQ(r.t, 0);
  EXPECT_STREQ(r.s, "hel");
  // Still skipped, but named.
  EXPECT_EQ(r.skipped, "prog: argument 'unrelated' skipped, no option takes it\n");
}

// Each argument the rows t, p, n and s leave unused is named on a line of
// its own, and only those.
TEST(CmdLine, SkippedArgumentsAreNamed) {
  struct Case {
    const char* line;
    const char* lines;
  };
  // In "-p 5 -p 6" FindOption takes the first -p, so the second is reported with its value; "-P 5"
  // reports the unknown letter and then its orphaned argument.
  constexpr Case kCases[] = {
      {"-t -p 5 /n 3 +s x", ""},
      {"-p -t", ""},    // p's value is its own text
      {"-t word", ""},  // t's value, which the conversion then refuses
      {"-x", "prog: unknown option '-x' skipped\n"},
      {"-P 5",
       "prog: unknown option '-P' skipped\n"
       "prog: argument '5' skipped, no option takes it\n"},
      {"-p 5 -p 6", "prog: repeated option '-p 6' skipped, the first one counts\n"},
      {"-p5 /p6 -t", "prog: repeated option '/p6' skipped, the first one counts\n"},
      {"-p 5 extra", "prog: argument 'extra' skipped, no option takes it\n"},
      {"-- - -n 1",
       "prog: unknown option '--' skipped\n"
       "prog: unknown option '-' skipped\n"},
      {"--port 2 -p 1",
       "prog: unknown option '--port' skipped\n"
       "prog: argument '2' skipped, no option takes it\n"},
  };
  uint8_t t = 0;
  int32_t p = 0, n = 0;
  char s[4] = "";
  CmdLineOption rows[4];
  CmdLineOptionInit(&rows[0], CMDLINE_OPTION_BOOLEAN, &t, 't', "flag");
  CmdLineOptionInit(&rows[1], CMDLINE_OPTION_SIGNED, &p, 'p', "number");
  CmdLineOptionInit(&rows[2], CMDLINE_OPTION_SIGNED, &n, 'n', "network");
  CmdLineStringOptionInit(&rows[3], s, sizeof s, 's', "name");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    Args a(c.line);
    uint32_t count = 0;
    // WrittenTo gives the report an in-memory stream, so its lines are compared without touching
    // the real standard error.
    const std::string lines = WrittenTo(
        [&](std::FILE* out) { count = CmdLineReportSkipped(out, a.argc(), a.v(), rows, 4); });
    EXPECT_EQ(lines, c.lines);
    // The returned count equals the number of lines written, one per skipped item.
    EXPECT_EQ(count, size_t(std::count(lines.begin(), lines.end(), '\n')));
  }
}

TEST(CmdLine, ProgramNameIsTheCommandsLastPart) {
  // The name is what follows the last '/', so a path ending in a slash gives "".
  for (const auto& [argv0, name] : {std::pair{"/usr/local/bin/pexil", "pexil"},
                                    std::pair{"zel", "zel"}, std::pair{"build/quelon/", ""}}) {
    const char* argv[] = {argv0, nullptr};
    EXPECT_STREQ(CmdLineProgramName(argv), name) << argv0;
  }
  EXPECT_STREQ(CmdLineProgramName(nullptr), "");
}

TEST(CmdLine, HelpPrintsUsageAndFails) {
  static const char kUsage[] = "usage: prog [-t] [-p N]\nmore that is not shown";
  // 24 is the length of "usage: prog [-t] [-p N]\n", so only that first line is printed and the
  // rest of the text never is.
  CmdLineSetUsage(kUsage, 24);
  const char* text = nullptr;
  uint32_t length = 0;
  CmdLineGetUsage(&text, &length);
  EXPECT_EQ(text, kUsage);
  EXPECT_EQ(length, 24u);
  // The help words are /?, -h, +help and --help; wherever one appears, it stops the parse before
  // any conversion or skipped-argument report.
  for (const char* line : {"/?", "-p 5 /?", "-h", "+help", "--help", "-p 5 --help -x"}) {
    Parsed r = Parse(line);
    EXPECT_FALSE(r.ok) << line;
    EXPECT_EQ(r.printed, "usage: prog [-t] [-p N]\n") << line;
    EXPECT_EQ(r.p, -7) << line;  // nothing converted
    EXPECT_EQ(r.skipped, "") << line;
  }
  // Only the whole word asks for help.
  Parsed other = Parse("--helpful");
  EXPECT_TRUE(other.ok);
  EXPECT_EQ(other.printed, "");
  EXPECT_EQ(other.skipped, "prog: unknown option '--helpful' skipped\n");
  // Each help word prints the usage once, so two of them print it twice.
  Parsed twice = Parse("-h -?");
  EXPECT_EQ(twice.printed, "usage: prog [-t] [-p N]\nusage: prog [-t] [-p N]\n");
  // A null usage keeps -h failing but prints nothing.
  CmdLineSetUsage(nullptr, 0);
  Parsed silent = Parse("-h");
  EXPECT_FALSE(silent.ok);
  EXPECT_EQ(silent.printed, "");
  Args none("-t");
  CaptureStderr();
  // With no rows the parse still succeeds but reports every option as unknown.
  EXPECT_TRUE(CmdLineParse(none.argc(), none.v(), nullptr, 0));
  EXPECT_EQ(GetCapturedStderr(), "prog: unknown option '-t' skipped\n");  // no rows: none known
}

TEST(CmdLine, PrintOptions) {
  uint8_t flag;
  int32_t number;
  char name[8];
  CmdLineOption rows[3];
  CmdLineOptionInit(&rows[0], CMDLINE_OPTION_BOOLEAN, &flag, 'v', "verbose");
  CmdLineOptionInit(&rows[1], CMDLINE_OPTION_SIGNED, &number, 'n', "network");
  CmdLineStringOptionInit(&rows[2], name, sizeof name, 's', "name");
  CaptureStdout();
  // Each row shows its letter, a sample value by type (T, -5, hello) and its name, indented six
  // spaces to line up under "prog: ".
  EXPECT_TRUE(CmdLinePrintOptions("prog", "[options]", rows, 3));
  EXPECT_EQ(GetCapturedStdout(),
            "prog: [options]\n"
            "      -v T       - verbose\n"
            "      -n -5      - network\n"
            "      -s hello   - name\n");
  // Zero rows or any null argument makes printing fail.
  EXPECT_FALSE(CmdLinePrintOptions("prog", "[options]", rows, 0));
  EXPECT_FALSE(CmdLinePrintOptions(nullptr, "[options]", rows, 3));
  EXPECT_FALSE(CmdLinePrintOptions("prog", nullptr, rows, 3));
  EXPECT_FALSE(CmdLinePrintOptions("prog", "[options]", nullptr, 3));
}

}  // namespace
