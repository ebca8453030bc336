// quelon's long options: names and aliases, prefixes, values and their readings.
#include "quelon/long_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/written_to.h"
#include "tests/text/support/args.h"

namespace {

// Each case runs through both OptionSpecFind and OptionIsSet, which must agree on whether any
// alias in the spec is present. Only OptionSpecFind reports a value.
TEST(LongOptions, FindAndValue) {
  struct Case {
    const char* line;
    const char* spec;
    bool present;
    const char* value;  // NULL: none
  };
  // The cases show these rules. A value follows ':' or '=', or is the next argument. '/' works
  // like a dash. Names match whatever their case. A dash followed by a digit marks a value ("-12x"
  // is one, "-x" and "--1" are not). The first matching argument wins ("--port 5 --port 6" gives
  // 5). A longer name such as "portx" is no match. Spaces after a spec's comma are skipped. A spec
  // with no usable name finds nothing.
  constexpr Case kCases[] = {
      {"-m:C0A8", "m,mac", true, "C0A8"},
      {"--mac=C0A8", "m,mac", true, "C0A8"},
      {"-m C0A8", "m,mac", true, "C0A8"},
      {"/m=C0A8", "m,mac", true, "C0A8"},
      {"-m -n 2", "m,mac", true, nullptr},
      {"-m /n", "m,mac", true, nullptr},
      {"--aid -1 -a", "aid", true, "-1"},  // a negative number is a value
      {"--port -12x", "port", true, "-12x"},
      {"--port -x", "port", true, nullptr},
      {"--port --1", "port", true, nullptr},
      {"--mac=", "m,mac", true, ""},
      {"/Help", "?,h,help", true, nullptr},
      {"--HELP", "?,h,help", true, nullptr},
      {"-?", "?,h,help", true, nullptr},
      {"-help", "help", false, nullptr},  // a long name takes two dashes
      {"--h", "h", false, nullptr},       // a letter takes one
      {"-dx", "d", false, nullptr},
      {"-d", "d,daemon,f,full", true, nullptr},
      {"-f", "d,daemon,f,full", true, nullptr},
      {"--full", "d,daemon,f,full", true, nullptr},
      {"-w", "w, write", true, nullptr},
      {"--write x", "w, write", true, "x"},
      {"--port", "port", true, nullptr},
      {"--port 5 --port 6", "port", true, "5"},
      {"--portx=5 --port=6", "port", true, "6"},
      {"--help-internal", "help", false, nullptr},
      {"--help-internal", "help-internal", true, nullptr},
      {"port", "port", false, nullptr},
      {"-m!", "m!", false, nullptr},  // not a valid name: never found
      {"-m", "", false, nullptr},
      {"-m", " , ", false, nullptr},
      // Aliases are tried in the alias list's order, not the arguments'.
      {"--full=1 -d=2", "d,f,full", true, "2"},
  };
  // Every case checks presence and value together, so a found option with the wrong value still
  // fails.
  for (const Case& c : kCases) {
    // The cases share their assertions, so the trace names the command line and spec of any
    // failure.
    SCOPED_TRACE(std::string(c.line) + " / " + c.spec);
    Args a(c.line);
    // "unset" is no expected value. A case expecting nullptr therefore proves the function writes
    // null rather than leaving the pointer untouched.
    const char* value = "unset";
    // OptionSpecFind takes the spec first and argv last, while OptionIsSet takes argv first and
    // the spec last. A swap of these arguments is easy to make.
    EXPECT_EQ(OptionSpecFind(c.spec, a.argc(), &value, a.v()), c.present);
    EXPECT_EQ(OptionIsSet(a.v(), a.argc(), c.spec), c.present);
    if (c.value)
      EXPECT_STREQ(value, c.value);
    else
      EXPECT_EQ(value, nullptr);
  }
  // OptionFindName looks up a single name, not a comma-separated spec.
  Args a("--mac=1");
  // "MAC" still finds "--mac=1", because the comparison ignores case.
  EXPECT_TRUE(OptionFindName(a.v(), a.argc(), "MAC"));
  // "m" is no prefix match for "--mac": names compare whole.
  EXPECT_FALSE(OptionFindName(a.v(), a.argc(), "m"));
  // A null name gives false for both lookups.
  EXPECT_FALSE(OptionFindName(a.v(), a.argc(), nullptr));
  EXPECT_FALSE(OptionIsSet(a.v(), a.argc(), nullptr));
  // The program's own name is no option.
  const char* argv[] = {"--mac", nullptr};
  // With argc 1 only the first element exists, and it is never scanned as an option.
  EXPECT_FALSE(OptionFindName(argv, 1, "mac"));
}

// The accepted names show that letters, digits, '-', '_' and '?' can form a name. Space, ',', ':',
// '=' and '!' are refused, as is the empty string. This is why the spec "m!" in FindAndValue never
// matches.
TEST(LongOptions, NameValidity) {
  for (const char* name : {"a", "help-internal", "?", "x_1", "Z9"})
    EXPECT_TRUE(OptionNameIsValid(name)) << name;
  for (const char* name : {"", "a b", "a,b", "a:b", "a=b", "m!"})
    EXPECT_FALSE(OptionNameIsValid(name)) << name;
  EXPECT_FALSE(OptionNameIsValid(nullptr));
}

// Numbers take a C-style base: "010" is octal 8 and "0x1F" is 31. "08" is refused as a bad octal
// digit. 2147483648 is refused because it is one past INT32_MAX. Every refused case expects out to
// be 0.
TEST(LongOptions, GetInt) {
  struct Case {
    const char* line;
    bool ok;
    int32_t value;
  };
  constexpr Case kCases[] = {
      {"--port=010", true, 8},
      {"--port=0x1F", true, 31},
      {"--port:12", true, 12},
      {"--port 12", true, 12},
      {"--port=-1", true, -1},
      {"--port=2147483647", true, INT32_MAX},
      {"--port", false, 0},
      {"--port -1", true, -1},
      {"--port -0x10", true, -16},
      {"--port -x", false, 0},
      {"--port=abc", false, 0},
      {"--port=12x", false, 0},
      {"--port=", false, 0},
      {"--port=0x", false, 0},
      {"--port=08", false, 0},
      {"--port=2147483648", false, 0},
      {"", false, 0},
  };
  for (const Case& c : kCases) {
    Args a(c.line);
    // 77 is never an expected result, so the check shows the function writes out on failure as
    // well as on success.
    int32_t out = 77;
    EXPECT_EQ(OptionGetInt(a.v(), a.argc(), "port", &out), c.ok) << c.line;
    EXPECT_EQ(out, c.value) << c.line;
  }
  Args a("--aid=abc");
  int32_t aid = 77;
  EXPECT_FALSE(OptionGetInt(a.v(), a.argc(), "aid", &aid));
  EXPECT_EQ(aid, 0);
  // A null output pointer is refused, not written through.
  EXPECT_FALSE(OptionGetInt(a.v(), a.argc(), "aid", nullptr));
}

// A quoted value may hold commas, and "" inside the quotes stands for one quote. An unclosed quote
// takes the rest of the argument. An unquoted value ends at a comma. The size counts the
// terminator: with size 3, "hello" becomes "he", and with size 1 the result is "".
TEST(LongOptions, GetString) {
  struct Case {
    const char* line;
    uint32_t size;
    bool ok;
    const char* text;
  };
  constexpr Case kCases[] = {
      {R"(-w="a""b")", 16, true, "a\"b"}, {R"(-w="a,b" x)", 16, true, "a,b"},
      {R"(-w="abc)", 16, true, "abc"},    {R"(-w="")", 16, true, ""},
      {"-w=ab_1,cd", 16, true, "ab_1"},   {"-w hello", 3, true, "he"},
      {R"(-w="hello")", 3, true, "he"},   {"-w hello", 1, true, ""},
      {"-w", 16, false, "old"},           {"-x=1", 16, false, "old"},
  };
  for (const Case& c : kCases) {
    Args a(c.line);
    // 16 bytes covers the largest size any case passes. "old" shows whether a failed call left the
    // buffer alone.
    char out[16] = "old";
    EXPECT_EQ(OptionGetString(a.v(), a.argc(), "w, write", out, c.size), c.ok) << c.line;
    EXPECT_STREQ(out, c.text) << c.line;
  }
  Args a("-w x");
  char out[4] = "old";
  // A size of 0 fails and leaves the buffer unwritten.
  EXPECT_FALSE(OptionGetString(a.v(), a.argc(), "w", out, 0));
  EXPECT_STREQ(out, "old");
}

// Hex digits pair into bytes, and an odd count pads the first nibble: "abc" gives 0A BC. Eight
// bytes into a buffer of 7 fail, while seven fit exactly.
TEST(LongOptions, GetHex) {
  struct Case {
    const char* line;
    uint32_t n;
    bool ok;
    std::vector<uint8_t> bytes;
  };
  const Case kCases[] = {
      {"-m:C0A8", 7, true, {0xC0, 0xA8}},
      {"--mac=c0a8010abac0", 7, true, {0xC0, 0xA8, 0x01, 0x0A, 0xBA, 0xC0}},
      {"-m abc", 7, true, {0x0A, 0xBC}},
      {"-m:c0:a8", 7, true, {0xC0}},  // a separator ends the value
      {"-m:0102030405060708", 7, false, {}},
      {"-m:01020304050607", 7, true, {1, 2, 3, 4, 5, 6, 7}},
      {"-m:xyz", 7, false, {}},
      {"-m", 7, false, {}},
      {"-n:12", 7, false, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    Args a(c.line);
    // Only the first count bytes are compared, so the fill value is never checked.
    std::vector<uint8_t> buffer(c.n, 0xEE);
    uint32_t count = 0;
    // ASSERT stops the whole test at the first case whose result differs, so the byte comparison
    // never reads an unfilled buffer.
    ASSERT_EQ(OptionGetHex(a.v(), a.argc(), "m,mac", buffer.data(), c.n, &count), c.ok);
    if (c.ok) {
      EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + count), c.bytes);
    }
  }
  Args a("-m:12");
  uint8_t b[1];
  uint32_t count;
  EXPECT_FALSE(OptionGetHex(a.v(), a.argc(), "m", b, 0, &count));
  // A null count pointer is refused even when the buffer has room.
  EXPECT_FALSE(OptionGetHex(a.v(), a.argc(), "m", b, 1, nullptr));
}

// The value must be read whole, so any characters left after it make the result false. Quotes and
// a doubled quote inside them do not count toward the size. The size includes the terminator: 20
// characters fit 21, and "abc" fits 4 but "abcd" does not. An empty value counts as whole. A
// missing option, a missing value or a size of 0 does not.
TEST(LongOptions, ValueIsWhole) {
  struct Case {
    const char* line;
    uint32_t size;
    bool whole;
  };
  constexpr Case kCases[] = {
      {"-m:C0A80001BAC0", 21, true},
      {"-m:C0:A8:00:01:BA:C0", 21, false},  // only "C0" is read
      {"-m C0A8,", 21, false},
      {R"(-m="C0A8")", 21, true},
      {R"(-m="C0""A8")", 21, true},
      {R"(-m="C0,A8")", 21, true},
      {R"(-m="C0A8"x)", 21, false},
      {R"(-m="C0A8)", 21, false},  // the rest of the value is in other arguments
      {R"(-m="C0A8"")", 21, false},
      {"-m:01234567890123456789", 21, true},
      {"-m:012345678901234567890", 21, false},  // 21 characters do not fit 20
      {R"(-m="abc")", 4, true},
      {R"(-m="abcd")", 4, false},
      {"-m=", 21, true},
      {"-m", 21, false},
      {"-x=1", 21, false},
      {"-m=ab", 0, false},
  };
  for (const Case& c : kCases) {
    Args a(c.line);
    EXPECT_EQ(OptionValueIsWhole(a.v(), a.argc(), "m,mac", c.size), c.whole) << c.line;
  }
}

// Each argument that a program's options leave unused is named on a line
// of its own: the options here are a part of quelon's.
TEST(LongOptions, SkippedArgumentsAreNamed) {
  // Each row holds an alias spec and whether the option takes a value. Only "port" and "m,mac"
  // take one.
  constexpr OptionRow kRows[] = {
      {"?,h,help", false}, {"d,daemon,f,full", false}, {"a,appl,f,full", false}, {"port", true},
      {"m,mac", true},     {"connect,up", false},
  };
  struct Case {
    const char* line;
    const char* lines;
  };
  // A repeat is named with its value as written, for example "--port 2". The alias order decides
  // which repeat counts: "m" comes before "mac", so "-m 02" counts. An option without a value
  // leaves a following number unused. "-x" after "--port" is no value, so "--port" gets none and
  // "-x" is reported.
  constexpr Case kCases[] = {
      {"-d --full --port 2 -m:C0A8 --up /help", ""},
      {"--conect --port 2", "prog: unknown option '--conect' skipped\n"},
      {"-help", "prog: unknown option '-help' skipped\n"},  // a long name takes two dashes
      {"-dx", "prog: unknown option '-dx' skipped\n"},
      {"-d --daemon", "prog: repeated option '--daemon' skipped, the first one counts\n"},
      {"--port 1 --port 2", "prog: repeated option '--port 2' skipped, the first one counts\n"},
      {"--port=1 --PORT:2", "prog: repeated option '--PORT:2' skipped, the first one counts\n"},
      // The alias list's order decides which one counts, not the arguments'.
      {"--mac=01 -m 02", "prog: repeated option '--mac=01' skipped, the first one counts\n"},
      {"--connect 2", "prog: argument '2' skipped, no option takes it\n"},
      {"--port -1 -d", ""},  // a negative number is a value
      {"--connect -1", "prog: argument '-1' skipped, no option takes it\n"},
      {"--port -x", "prog: unknown option '-x' skipped\n"},
      {"x -d y",
       "prog: argument 'x' skipped, no option takes it\n"
       "prog: argument 'y' skipped, no option takes it\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    Args a(c.line);
    uint32_t count = 0;
    // WrittenTo returns the text the callback writes to the stream it is given.
    const std::string lines = WrittenTo([&](std::FILE* out) {
      count = OptionReportSkipped(out, a.v(), a.argc(), kRows, std::size(kRows));
    });
    EXPECT_EQ(lines, c.lines);
    // The returned count must equal the number of lines written, so each skipped argument gets
    // exactly one line.
    EXPECT_EQ(count, size_t(std::count(lines.begin(), lines.end(), '\n')));
  }
}

}  // namespace
