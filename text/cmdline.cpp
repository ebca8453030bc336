// Short-option rows, their conversions and the usage text store.
#include "text/cmdline.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text/hex_bytes.h"

namespace {

// The usage text: set once by the program before it parses.
const char* gUsageText = nullptr;
// Stays zero whenever the text pointer is null, so CmdLinePrintUsage prints nothing until
// CmdLineSetUsage has given both a text and a length.
uint32_t gUsageLength = 0;

// Output sizes by type; a string's size is its buffer's.
constexpr uint32_t kOutputSize[] = {sizeof(uint8_t), sizeof(VelmoraOctetString), sizeof(float),
                                    sizeof(int32_t), sizeof(uint32_t)};

// Value examples of the option list, by type.
constexpr const char* kExample[] = {" T       - ", " 0xabba  - ", " 3.14159 - ",
                                    " -5      - ", " 42      - ", " hello   - "};

// The lines of CmdLinePrintSkipped, by CmdLineSkip.
constexpr const char* kSkippedLine[] = {
    "%s: unknown option '%s%s%s' skipped\n",
    "%s: repeated option '%s%s%s' skipped, the first one counts\n",
    "%s: argument '%s%s%s' skipped, no option takes it\n",
};

// The long form of a help request, which every user tries first.
constexpr char kLongHelp[] = "--help";

// The index of the first option argument of the letter, 0 when none.
int FindOptionIndex(int argc, const char* const* argv, char letter) {
  // Index 0 is the program name and is never searched, so 0 can mean "not found". Only the first
  // match counts: with "-d0" "-d" "5" the result is the index of "-d0".
  if (!argv || letter == '\0') return 0;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg && CmdLineIsPrefix(arg[0]) && arg[1] == letter) return i;
  }
  return 0;
}

// Whether the option argument at i takes the next argument as its value.
bool TakesNext(int argc, const char* const* argv, int i) {
  // Only a bare option such as "-r" takes a value from the next argument, and only when that
  // argument does not start with a prefix. With "-r" "x", "x" is taken. With "-n" "-1", "-1" is
  // not taken and is looked at as an option of its own.
  return argv[i][2] == '\0' && i + 1 < argc && argv[i + 1] && !CmdLineIsPrefix(argv[i + 1][0]);
}

// Skips space and the characters '\t' through '\r' (tab, newline, vertical tab, form feed and
// carriage return).
const char* SkipBlanks(const char* p) {
  while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
    ++p;
  return p;
}

}  // namespace

// The output size comes from kOutputSize by type. Strings are refused here because only the caller
// knows their buffer size.
bool CmdLineOptionInit(CmdLineOption* row, CmdLineOptionType type, void* output, char letter,
                       const char* description) {
  // A string needs its buffer's size, which only the string initialiser takes.
  if (!row || !output || type >= CMDLINE_OPTION_STRING) return false;
  *row = {type, output, kOutputSize[type], letter, description};
  return true;
}

// A zero size is refused because CmdLineParseString always needs one byte for the terminator.
bool CmdLineStringOptionInit(CmdLineOption* row, char* output, uint32_t size, char letter,
                             const char* description) {
  if (!row || !output || size == 0) return false;
  *row = {CMDLINE_OPTION_STRING, output, size, letter, description};
  return true;
}

bool CmdLineIsPrefix(char c) { return c == '+' || c == '-' || c == '/'; }

// Returns text attached to the option ("-d0" gives "0"), else the next argument if TakesNext
// allows it. Otherwise it returns the option argument itself, so a bare "-v" hands "-v" to the
// conversion.
const char* CmdLineFindOption(int argc, const char* const* argv, char letter) {
  const int i = FindOptionIndex(argc, argv, letter);
  if (i == 0) return nullptr;
  if (argv[i][2] != '\0') return argv[i] + 2;
  return TakesNext(argc, argv, i) ? argv[i + 1] : argv[i];
}

// The prefix characters are accepted because a bare flag converts its own text. "-v" or "/v"
// starts with '-' or '/' and gives 1, while "+v" gives 0.
bool CmdLineParseBoolean(uint8_t* out, const char* text) {
  if (!out || !text) return false;
  switch (text[0]) {
    case '+':
    case 'F':
    case 'f':
      *out = 0;
      return true;
    case '-':
    case '/':
    case 'T':
    case 't':
      *out = 1;
      return true;
  }
  return false;
}

// Needs a "0x" or "0X" lead-in. The length is written only when the hex conversion succeeds.
bool CmdLineParseOctets(VelmoraOctetString* out, const char* text) {
  if (!out || !text || !out->data || out->buffer_size == 0) return false;
  if (text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  uint32_t count = 0;
  if (!VelmoraHexToBytes(text + 2, out->data, out->buffer_size, &count)) return false;
  out->length = count;
  return true;
}

// Trailing text after the number is ignored. Only a text with no number at all (end == text)
// fails.
bool CmdLineParseReal(float* out, const char* text) {
  if (!out || !text) return false;
  char* end = nullptr;
  float v = std::strtof(text, &end);
  if (end == text) return false;
  *out = v;
  return true;
}

// Base 0 reads "0x1f" as hex and "017" as octal. The range check refuses values that fit a long
// long but not int32_t. *end is set only on success.
bool CmdLineScanSigned(const char* text, int32_t* out, const char** end) {
  if (!out || !text) return false;
  char* stop = nullptr;
  errno = 0;
  long long v = std::strtoll(text, &stop, 0);
  if (stop == text || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  *out = int32_t(v);
  if (end) *end = stop;
  return true;
}

// Trailing text is ignored, as "%li" does.
bool CmdLineParseSigned(int32_t* out, const char* text) {
  return CmdLineScanSigned(text, out, nullptr);
}

// As "%lu" with 32-bit longs: a leading decimal number, a minus sign negating
// it modulo 2^32; a magnitude beyond 32 bits fails.
bool CmdLineParseUnsigned(uint32_t* out, const char* text) {
  // "-1" reads magnitude 1 and gives 0u - 1 = 4294967295. "4294967296" fails because it is above
  // UINT32_MAX. Text after the digits is ignored, and a second sign is refused because a digit
  // must follow the first one.
  if (!out || !text) return false;
  const char* p = SkipBlanks(text);
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  errno = 0;
  unsigned long long v = std::strtoull(p, nullptr, 10);
  if (errno == ERANGE || v > UINT32_MAX) return false;
  *out = negative ? 0u - uint32_t(v) : uint32_t(v);
  return true;
}

// Copies at most size - 1 bytes and always terminates, so size 4 with "hello" stores "hel".
bool CmdLineParseString(char* out, uint32_t size, const char* text) {
  if (!out || !text || size == 0) return false;
  size_t n = strnlen(text, size - 1);
  std::memcpy(out, text, n);
  out[n] = '\0';
  return true;
}

// Types below string must fit their fixed size. For strings, size is the buffer length handed to
// CmdLineParseString.
bool CmdLineConvertValue(CmdLineOptionType type, void* output, uint32_t size, const char* text) {
  if (!output || !text) return false;
  if (type < CMDLINE_OPTION_STRING && size < kOutputSize[type]) return false;
  switch (type) {
    case CMDLINE_OPTION_BOOLEAN:
      return CmdLineParseBoolean(static_cast<uint8_t*>(output), text);
    case CMDLINE_OPTION_OCTETS:
      return CmdLineParseOctets(static_cast<VelmoraOctetString*>(output), text);
    case CMDLINE_OPTION_REAL:
      return CmdLineParseReal(static_cast<float*>(output), text);
    case CMDLINE_OPTION_SIGNED:
      return CmdLineParseSigned(static_cast<int32_t*>(output), text);
    case CMDLINE_OPTION_UNSIGNED:
      return CmdLineParseUnsigned(static_cast<uint32_t*>(output), text);
    case CMDLINE_OPTION_STRING:
      return CmdLineParseString(static_cast<char*>(output), size, text);
  }
  return false;
}

// Matches any prefixed argument whose second character is 'h' or '?', such as "-h", "/?" or "-hx".
// "--help" has '-' there, so it is compared whole. Usage is printed once for each matching
// argument.
bool CmdLineHelpRequested(int argc, const char* const* argv) {
  if (!argv) return false;
  bool asked = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg && ((CmdLineIsPrefix(arg[0]) && (arg[1] == 'h' || arg[1] == '?')) ||
                std::strcmp(arg, kLongHelp) == 0)) {
      CmdLinePrintUsage();
      asked = true;
    }
  }
  return asked;
}

// The four %s take the program name, the argument, then " " and the value only when a value is
// given. Repeated "-d" "5" prints '-d 5'.
void CmdLinePrintSkipped(std::FILE* out, const char* program, CmdLineSkip why, const char* arg,
                         const char* value) {
  if (!out || !arg) return;
  std::fprintf(out, kSkippedLine[static_cast<int>(why)], program ? program : "", arg,
               value ? " " : "", value ? value : "");
}

// Gives the text after the last '/', or "" when argv or argv[0] is null.
const char* CmdLineProgramName(const char* const* argv) {
  const char* name = argv && argv[0] ? argv[0] : "";
  const char* slash = std::strrchr(name, '/');
  return slash ? slash + 1 : name;
}

// The first loop marks each row's first option and the value it takes, and the second loop reports
// every unmarked argument. With "-d0" "-t" "1", "-t" is reported as unknown. Because "-t" marks
// nothing, "1" is then reported as a stray. The count is of reported arguments; a repeated
// option's value is marked, not counted.
uint32_t CmdLineReportSkipped(std::FILE* out, int argc, const char* const* argv,
                              const CmdLineOption* rows, uint32_t n) {
  if (!argv || argc < 2) return 0;
  // The first option of each row's letter counts, with the value it takes.
  std::vector<bool> used(size_t(argc), false);
  for (uint32_t r = 0; rows && r < n; ++r) {
    const int i = FindOptionIndex(argc, argv, rows[r].letter);
    if (i == 0) continue;
    used[size_t(i)] = true;
    if (TakesNext(argc, argv, i)) used[size_t(i) + 1] = true;
  }
  const char* program = CmdLineProgramName(argv);
  uint32_t count = 0;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (used[size_t(i)] || !arg) continue;
    ++count;
    if (!CmdLineIsPrefix(arg[0])) {
      CmdLinePrintSkipped(out, program, CmdLineSkip::Stray, arg, nullptr);
      continue;
    }
    bool known = false;
    // A lone "-" has '\0' as its second character, so it is never known and is reported as
    // unknown.
    for (uint32_t r = 0; rows && r < n && !known; ++r)
      known = arg[1] != '\0' && arg[1] == rows[r].letter;
    if (!known) {
      CmdLinePrintSkipped(out, program, CmdLineSkip::Unknown, arg, nullptr);
      continue;
    }
    // The repeated option's value is marked so that it is not reported again as a stray argument.
    const char* value = TakesNext(argc, argv, i) ? argv[i + 1] : nullptr;
    if (value) used[size_t(i) + 1] = true;
    CmdLinePrintSkipped(out, program, CmdLineSkip::Repeated, arg, value);
  }
  return count;
}

// Help is checked first and returns false before anything is reported or converted. Callers
// therefore get false both for help and for a bad value.
bool CmdLineParse(int argc, const char* const* argv, CmdLineOption* rows, uint32_t n) {
  if (CmdLineHelpRequested(argc, argv)) return false;
  CmdLineReportSkipped(stderr, argc, argv, rows, n);
  if (n == 0) return true;
  bool ok = rows != nullptr;
  // Every row is converted, even after a failure.
  for (uint32_t i = 0; rows && i < n; ++i) {
    // A letter that is absent gives nullptr, so the row's output keeps whatever it held before.
    const char* value = CmdLineFindOption(argc, argv, rows[i].letter);
    if (value && !CmdLineConvertValue(rows[i].type, rows[i].output, rows[i].output_size, value))
      ok = false;
  }
  // Printed once on standard output, however many rows failed.
  if (!ok) std::printf("Invalid command line parameters.\n\n");
  return ok;
}

// Only the pointer is stored, so the text must stay valid for later CmdLinePrintUsage calls.
void CmdLineSetUsage(const char* text, uint32_t length) {
  gUsageText = text;
  gUsageLength = text ? length : 0;
}

void CmdLineGetUsage(const char** text, uint32_t* length) {
  if (text) *text = gUsageText;
  if (length) *length = gUsageLength;
}

// Writes exactly the stored length, so the text need not end with a terminator.
void CmdLinePrintUsage() {
  if (gUsageText && gUsageLength) std::fwrite(gUsageText, 1, gUsageLength, stdout);
}

// Each row goes on a new line as "-letter", the example text for its type and the description.
// kExample has an entry for each type up to the string type.
bool CmdLinePrintOptions(const char* name, const char* synopsis, const CmdLineOption* rows,
                         uint32_t n) {
  if (!name || !synopsis || !rows || n == 0) return false;
  std::printf("%s: %s", name, synopsis);
  for (uint32_t i = 0; i < n; ++i) {
    const CmdLineOption& row = rows[i];
    std::printf("\n      -%c%s%s", row.letter,
                row.type <= CMDLINE_OPTION_STRING ? kExample[row.type] : " ",
                row.description ? row.description : "");
  }
  std::printf("\n");
  return true;
}
