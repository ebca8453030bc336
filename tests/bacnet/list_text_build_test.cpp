// Lists written as text are read at compile time, and a word they cannot
// read fails the build with the fault and the word in the error: the
// property table with one entry spoilt, and a list of properties with a
// misspelt name, compiled by this tree's compiler.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kPropertyTable = VELMORA_SOURCE_DIR "/bacnet/asn_property_table.cpp";

// A list of properties written for the test: `{}` stands for its names.
constexpr char kPropertyList[] = R"(#include "bacnet/bacnet_property_names.h"
constexpr auto kList = BACNET_PROPERTIES("{}");
static_assert(kList.size() == 3);
)";

struct Spoilt {
  const char* name;
  bool table;        // the property table, else kPropertyList
  const char* good;  // text of the source, once
  const char* bad;   // what it becomes; null: the sound source
  const char* fault;
  const char* word;  // the word the error names
};

constexpr Spoilt kCases[] = {
    {"sound table", true, "", nullptr, "", ""},
    {"misspelt property", true, "node-type:NodeType", "node-typ:NodeType", "NoPropertyHasThisName",
     "node-typ:NodeType"},
    {"misspelt row", true, "subordinate-list:DevObjRef/al", "subordinate-list:DevObjRf/al",
     "NoSchemaRowHasThisName", "subordinate-list:DevObjRf/al"},
    {"unknown flag", true, "shed-duration:Unsigned ", "shed-duration:Unsigned/x ", "NoSuchFlag",
     "shed-duration:Unsigned/x"},
    {"no colon", true, "object-name:CharString object-type:ObjectType\")",
     "object-name-CharString object-type:ObjectType\")", "NoColonAfterTheProperty",
     "object-name-CharString"},
    {"out of order", true, "object-name:CharString object-type:ObjectType\")",
     "object-type:ObjectType object-name:CharString\")", "NotInPropertyNumberOrder",
     "object-name:CharString"},
    {"sound list", false, "{}", "object-identifier object-name object-type", "", ""},
    {"misspelt name", false, "{}", "object-identifier objet-name object-type",
     "NoPropertyHasThisName", "objet-name"},
};

// As both compilers print a character pack: 'a', 'b', 'c'.
std::string Spelled(const std::string& word) {
  std::string text;
  for (char c : word)
    text += std::string(text.empty() ? "" : ", ") + "'" + c + "'";
  return text;
}

// The source with `good` (found once) replaced by `bad`.
std::string Spoil(std::string source, const Spoilt& c) {
  if (!c.bad) return source;
  const size_t at = source.find(c.good);
  if (at == std::string::npos || source.find(c.good, at + 1) != std::string::npos) return "";
  return source.replace(at, std::string(c.good).size(), c.bad);
}

void PrintTo(const Spoilt& c, std::ostream* out) { *out << c.name; }

class ListTextBuild : public testing::TestWithParam<Spoilt> {};

TEST_P(ListTextBuild, AWrongWordFailsTheBuildNamingIt) {
  const Spoilt& c = GetParam();
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string source = Spoil(c.table ? ReadTextFile(kPropertyTable) : kPropertyList, c);
  ASSERT_FALSE(source.empty()) << "the text to spoil is not in the source once: " << c.good;
  WriteTextFile(dir.File("list.cpp"), source);

  const ProgramRun run =
      RunProgram(VELMORA_CXX, dir.path(),
                 {"-std=c++20", "-fsyntax-only", "-I" VELMORA_BINARY_DIR "/include/velmora_bacnet",
                  dir.File("list.cpp")});
  const std::string& errors = run.err;
  if (std::string(c.fault).empty()) {
    EXPECT_EQ(run.status, 0) << errors;
    return;
  }
  EXPECT_NE(run.status, 0);
  EXPECT_NE(errors.find(std::string("BacnetListFault::") + c.fault), std::string::npos) << errors;
  EXPECT_NE(errors.find(Spelled(c.word)), std::string::npos) << "no " << Spelled(c.word) << " in:\n"
                                                             << errors;
}

INSTANTIATE_TEST_SUITE_P(Lists, ListTextBuild, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Spoilt>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

}  // namespace
