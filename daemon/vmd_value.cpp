// Typed value text of the site file, encoded element by element through the
// codec's application-tag encoders.
#include "daemon/vmd_value.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "bacnet/asn_primitive.h"
#include "daemon/vmd_names.h"
#include "runtime/platform/plat_ascii.h"

namespace {

// Bounds that keep a mistyped repeat from eating the machine.
constexpr uint64_t kMaxRepeat = 10000;
// The limit on one value's elements after repeats are expanded, checked in Items before they are
// inserted.
constexpr size_t kMaxElements = 100000;

// Listed in error messages when no known form is found.
constexpr const char* kElementForms =
    "null, true, false, \"text\", real, unsigned, signed, enumerated, boolean, string, bits, "
    "object, date, time or hex";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Word stops at these, so a comma or an opening quote ends a word even with no blank before it.
bool IsBreak(char c) { return IsBlank(c) || c == ',' || c == '"'; }

// Turns the codec's status codes into words for messages; any other status is shown as its number.
std::string StatusText(int32_t status) {
  switch (status) {
    case ASN_OUT_OF_RANGE:
      return "a field is out of range";
    case ASN_INVALID_VALUE:
      return "not a valid object identifier";
    case ASN_NO_ROOM:
      return "too long";
    default:
      return "codec status " + std::to_string(status);
  }
}

// A cursor over one value's text. Word returns views into `text`, so Offset can find a word's
// position by pointer difference. `error` and `at` keep the message and offset of the failure that
// ended the parse.
struct Reader {
  std::string_view text;
  size_t pos = 0;
  std::string error;
  size_t at = 0;

  void Skip() {
    while (pos < text.size() && IsBlank(text[pos]))
      ++pos;
  }
  bool AtEnd() {
    Skip();
    return pos >= text.size();
  }
  // The next word (up to a blank, a comma or a quote); empty when none.
  std::string_view Word() {
    // Leading blanks are skipped. At a comma or quote the word is empty and pos does not move.
    Skip();
    size_t b = pos;
    while (pos < text.size() && !IsBreak(text[pos]))
      ++pos;
    return text.substr(b, pos - b);
  }
  std::string_view PeekWord() {
    // Reads the word and puts the cursor back, to decide on a form before consuming it.
    size_t keep = pos;
    std::string_view w = Word();
    pos = keep;
    return w;
  }
  // Records where and why, and returns false so callers can write return r->Fail(...).
  bool Fail(size_t where, const std::string& message) {
    at = where;
    error = message;
    return false;
  }
  // The word's offset, for messages about it.
  size_t Offset(std::string_view word) const { return size_t(word.data() - text.data()); }
};

// Encodes one application element of `value` with `encode` into `out`.
template <typename T>
bool Encode(Reader* r, size_t where, std::string_view what, AsnEncoder encode, const T& value,
            std::vector<uint8_t>* out, size_t room = 16) {
  // Encodes into a zeroed buffer of `room` octets, then trims it to what the encoder wrote (the
  // cursor's end minus the start). A codec failure such as running out of room is reported at
  // `where`.
  out->assign(room, 0);
  AsnCursor c = AsnCursorOver(out->data(), uint32_t(room));
  int32_t status = encode(&value, &c);
  if (status != ASN_OK)
    return r->Fail(where, std::string(what) + " cannot be encoded: " + StatusText(status));
  out->resize(size_t(c.current - out->data()));
  return true;
}

bool Number(Reader* r, std::string_view type, uint64_t max, uint64_t* out) {
  std::string_view w = r->Word();
  // The message names the leading word that called for the number, such as unsigned or enum.
  if (VmdParseUnsigned(w, max, out)) return true;
  return r->Fail(r->Offset(w), "expected a number from 0 to " + std::to_string(max) + " after '" +
                                   std::string(type) + "'");
}

bool Signed(Reader* r, int32_t* out) {
  std::string_view w = r->Word();
  bool negative = !w.empty() && w[0] == '-';
  // One optional sign, then only decimal digits. The limit is one larger for a negative number, so
  // "-2147483648" gives n = 2147483648, which negated in 64 bits fits INT32_MIN; "+5" gives 5.
  std::string_view digits = !w.empty() && (w[0] == '-' || w[0] == '+') ? w.substr(1) : w;
  bool decimal =
      !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  uint64_t n = 0;
  if (decimal && VmdParseUnsigned(digits, negative ? 2147483648u : 2147483647u, &n)) {
    *out = negative ? int32_t(-int64_t(n)) : int32_t(n);
    return true;
  }
  return r->Fail(r->Offset(w), "expected a number from -2147483648 to 2147483647 after 'signed'");
}

bool Real(Reader* r, float* out) {
  std::string_view w = r->Word();
  std::string s(w);
  char* end = nullptr;
  errno = 0;
  // Read as a float at once: a number rounds to the nearest float, so the
  // printed maximum 3.40282347e38, a little above FLT_MAX, is FLT_MAX, and
  // only one that rounds beyond it overflows (strtof gives inf with ERANGE,
  // "inf" itself without).
  float f = s.empty() ? 0 : strtof(s.c_str(), &end);
  bool whole = !s.empty() && end == s.c_str() + s.size();
  // strtof sets ERANGE on an overflow; a written "inf" gives an infinity without ERANGE and is
  // accepted.
  bool overflow = std::isinf(f) && errno == ERANGE;
  // Parsed whole but overflowed, for example "1e39".
  if (whole && overflow) return r->Fail(r->Offset(w), "'" + s + "' is out of range for a real");
  // An empty word or trailing characters such as "1.5x".
  if (!whole) return r->Fail(r->Offset(w), "expected a number (or nan, inf, -inf) after 'real'");
  *out = f;
  return true;
}

bool Boolean(Reader* r, std::string_view word, uint8_t* out) {
  // Case is ignored, so TRUE and False are accepted.
  if (PlatSameIgnoringCase(word, "true")) {
    *out = 1;
    return true;
  }
  if (PlatSameIgnoringCase(word, "false")) {
    *out = 0;
    return true;
  }
  return r->Fail(r->Offset(word), "expected true or false");
}

// A double-quoted text at the reader: \" and \\ stand for themselves, \xHH
// for any octet.
bool Quoted(Reader* r, std::string* out) {
  // For example the text "a\"b" gives the three characters a, " and b. A backslash as the last
  // character ends the loop and is reported as an unclosed text.
  r->Skip();
  size_t start = r->pos;
  if (r->pos >= r->text.size() || r->text[r->pos] != '"')
    return r->Fail(start, "expected a text in double quotes");
  ++r->pos;
  while (r->pos < r->text.size()) {
    char c = r->text[r->pos++];
    if (c == '"') return true;
    if (c != '\\') {
      out->push_back(c);
      continue;
    }
    if (r->pos >= r->text.size()) break;
    char e = r->text[r->pos++];
    if (e == '"' || e == '\\') {
      out->push_back(e);
    } else if (e == 'x' && r->pos + 2 <= r->text.size() && PlatHexDigit(r->text[r->pos]) >= 0 &&
               PlatHexDigit(r->text[r->pos + 1]) >= 0) {
      out->push_back(char(PlatHexDigit(r->text[r->pos]) << 4 | PlatHexDigit(r->text[r->pos + 1])));
      r->pos += 2;
    } else {
      // pos has passed the backslash and the escape letter, so pos - 2 points at the backslash.
      return r->Fail(r->pos - 2, "unknown escape in a text (expected \\\", \\\\ or \\xHH)");
    }
  }
  return r->Fail(start, "text without its closing '\"'");
}

bool CharString(Reader* r, std::vector<uint8_t>* out) {
  size_t where = r->pos;
  std::string text;
  if (!Quoted(r, &text)) return false;
  // The text is encoded with the ANSI character set. Room is its length plus 16 octets, where the
  // default room is a fixed 16.
  VelmoraCharString s{text.data(), int32_t(text.size()), 0, VELMORA_CHARSET_ANSI};
  return Encode(r, where, "the text", AsnEncodeCharString, s, out, text.size() + 16);
}

// Words made only of the given characters, joined; stops before any other.
std::string Run(Reader* r, bool (*accept)(char)) {
  // Joins consecutive words whose characters all pass `accept`, so "10 01" gives "1001". It stops
  // at the first word with any other character, or at a comma or the end, where Word is empty, and
  // rewinds the cursor to that word.
  std::string joined;
  while (true) {
    size_t keep = r->pos;
    std::string_view w = r->Word();
    bool ok = !w.empty();
    for (char c : w)
      ok = ok && accept(c);
    if (!ok) {
      r->pos = keep;
      return joined;
    }
    joined += w;
  }
}

bool Bits(Reader* r, std::vector<uint8_t>* out) {
  r->Skip();
  size_t where = r->pos;
  std::string bits = Run(r, [](char c) { return c == '0' || c == '1'; });
  // No bits at all is allowed and gives a bit string of count 0.
  if (bits.size() > VELMORA_BIT_STRING_MAX_BITS)
    return r->Fail(where, "a bit string holds at most 80 bits");
  VelmoraBitString bs{};
  bs.count = uint32_t(bits.size());
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') bs.bits[i / 8] |= uint8_t(0x80 >> (i % 8));
  return Encode(r, where, "the bit string", AsnEncodeBitString, bs, out);
}

// Unlike the other forms, the octets go into `out` as written and are not encoded through the
// codec.
bool Hex(Reader* r, std::vector<uint8_t>* out) {
  r->Skip();
  size_t where = r->pos;
  std::string digits = Run(r, [](char c) { return PlatHexDigit(c) >= 0; });
  // Blanks may fall anywhere in the digits, since Run joins words: "ab cd" and "a bcd" both give
  // {0xab, 0xcd}, while "abc" has an odd count and fails.
  if (digits.empty() || digits.size() % 2 != 0)
    return r->Fail(where,
                   "expected hex octets after 'hex' (two digits each, blanks between "
                   "octets allowed)");
  out->clear();
  for (size_t i = 0; i < digits.size(); i += 2)
    out->push_back(uint8_t(PlatHexDigit(digits[i]) << 4 | PlatHexDigit(digits[i + 1])));
  return true;
}

bool ObjectId(Reader* r, std::vector<uint8_t>* out) {
  std::string_view type = r->Word();
  int32_t t = VmdObjectTypeFromName(type);
  if (t < 0)
    return r->Fail(r->Offset(type),
                   "expected an object type (a name such as analog-input, or 0 to 1023) after "
                   "'object'");
  uint64_t instance = 0;
  size_t where = r->Offset(type);
  // Any 32-bit instance passes here; the limits of an object identifier are left to the encoder,
  // whose failure is reported at the type word.
  if (!Number(r, "object " + std::string(type), 0xFFFFFFFF, &instance)) return false;
  VelmoraObjectId id{uint32_t(t), uint32_t(instance)};
  return Encode(r, where, "the object identifier", AsnEncodeObjectId, id, out);
}

// One field of a date or time: '*' (unspecified) or a number up to max.
bool Field(std::string_view text, uint64_t max, uint64_t any, uint64_t* out) {
  if (text == "*") {
    *out = any;
    return true;
  }
  return VmdParseUnsigned(text, max, out);
}

// 1 Monday to 7 Sunday, for a Gregorian date.
uint32_t Weekday(uint32_t y, uint32_t m, uint32_t d) {
  static const int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  uint32_t sunday0 = (y + y / 4 - y / 100 + y / 400 + uint32_t(kOffsets[m - 1]) + d) % 7;
  return sunday0 == 0 ? 7 : sunday0;
}

bool Date(Reader* r, std::vector<uint8_t>* out) {
  std::string_view w = r->Word();
  size_t where = r->Offset(w);
  // d2 is searched for only after a first '-', so fewer than two dashes fail below.
  size_t d1 = w.find('-'), d2 = d1 == std::string_view::npos ? d1 : w.find('-', d1 + 1);
  uint64_t y = 0, m = 0, d = 0;
  // Year up to 65534 with '*' as 0xFFFF, month up to 255 with '*' as 0, day up to 255 with '*' as
  // 255.
  if (d2 == std::string_view::npos || !Field(w.substr(0, d1), 65534, 0xFFFF, &y) ||
      !Field(w.substr(d1 + 1, d2 - d1 - 1), 255, 0, &m) || !Field(w.substr(d2 + 1), 255, 255, &d))
    return r->Fail(where, "expected YEAR-MONTH-DAY after 'date' (each a number or '*')");
  VelmoraDate date{uint16_t(y), uint32_t(m), uint8_t(d), 0};
  // A weekday may follow; '*' followed by a number is a repeat, not a weekday.
  size_t keep = r->pos;
  std::string_view wd = r->Word();
  int32_t day = VmdWeekdayFromName(wd);
  uint64_t n = 0;
  if (day > 0) {
    date.day_of_week = uint32_t(day);
  } else if (wd.size() == 1 && wd[0] >= '1' && wd[0] <= '7') {
    date.day_of_week = uint32_t(wd[0] - '0');
  } else if (wd == "*" && !VmdParseUnsigned(r->PeekWord(), kMaxRepeat, &n)) {
    date.day_of_week = 0;
  } else {
    // No weekday was written, so the word is put back. The weekday is computed only for a
    // specified year, a month 1 to 12 and a day 1 to 31, and otherwise stays 0; "*-*-*" keeps 0.
    r->pos = keep;
    if (y != 0xFFFF && m >= 1 && m <= 12 && d >= 1 && d <= 31)
      date.day_of_week = Weekday(uint32_t(y), uint32_t(m), uint32_t(d));
  }
  return Encode(r, where, "the date", AsnEncodeDate, date, out);
}

// For example "12:30" gives {12, 30, 0, 0} and "12:30:15.50" gives {12, 30, 15, 50}. A '*' field
// is 255. Hundredths need seconds, so "12:30.5" fails, and so do a fourth ':' field and a single
// field.
bool Time(Reader* r, std::vector<uint8_t>* out) {
  std::string_view w = r->Word();
  size_t where = r->Offset(w);
  uint64_t f[4] = {0, 0, 0, 0};
  std::string_view rest = w;
  size_t dot = rest.find('.');
  std::string_view hundredths = dot == std::string_view::npos ? "" : rest.substr(dot + 1);
  rest = rest.substr(0, dot);
  size_t fields = 0;
  bool ok = !rest.empty();
  while (ok && fields < 3) {
    size_t colon = rest.find(':');
    ok = Field(rest.substr(0, colon), 255, 255, &f[fields++]);
    if (colon == std::string_view::npos) break;
    rest = rest.substr(colon + 1);
    // A third ':' fails here, because the loop would need a fourth field.
    ok = ok && fields < 3;
  }
  ok = ok && fields >= 2 && (dot == std::string_view::npos || fields == 3);
  if (ok && dot != std::string_view::npos) ok = Field(hundredths, 255, 255, &f[3]);
  if (!ok)
    return r->Fail(where,
                   "expected HOUR:MINUTE[:SECOND[.HUNDREDTHS]] after 'time' (each a number or "
                   "'*')");
  VelmoraTime t{uint8_t(f[0]), uint8_t(f[1]), uint8_t(f[2]), uint8_t(f[3])};
  return Encode(r, where, "the time", AsnEncodeTime, t, out);
}

// One element, by its leading word.
bool Element(Reader* r, std::vector<uint8_t>* out) {
  r->Skip();
  // A leading quote is a string even without the word string.
  if (r->pos < r->text.size() && r->text[r->pos] == '"') return CharString(r, out);
  std::string_view w = r->Word();
  size_t where = r->Offset(w);
  uint64_t n = 0;
  if (PlatSameIgnoringCase(w, "null")) return Encode(r, where, "null", AsnEncodeNull, 0, out);
  if (PlatSameIgnoringCase(w, "true") || PlatSameIgnoringCase(w, "false") ||
      PlatSameIgnoringCase(w, "boolean")) {
    // "boolean" takes the following word; a bare true or false is itself the value.
    std::string_view b = PlatSameIgnoringCase(w, "boolean") ? r->Word() : w;
    uint8_t v = 0;
    return Boolean(r, b, &v) && Encode(r, where, "the boolean", AsnEncodeBoolean, v, out);
  }
  if (PlatSameIgnoringCase(w, "unsigned"))
    return Number(r, w, 0xFFFFFFFF, &n) &&
           Encode(r, where, "the unsigned", AsnEncodeUnsigned, uint32_t(n), out);
  if (PlatSameIgnoringCase(w, "enumerated") || PlatSameIgnoringCase(w, "enum"))
    return Number(r, w, 0xFFFFFFFF, &n) &&
           Encode(r, where, "the enumerated", AsnEncodeEnumerated, uint32_t(n), out);
  if (PlatSameIgnoringCase(w, "signed")) {
    int32_t v = 0;
    return Signed(r, &v) && Encode(r, where, "the signed", AsnEncodeSigned, v, out);
  }
  if (PlatSameIgnoringCase(w, "real")) {
    float v = 0;
    return Real(r, &v) && Encode(r, where, "the real", AsnEncodeReal, v, out);
  }
  if (PlatSameIgnoringCase(w, "string")) return CharString(r, out);
  if (PlatSameIgnoringCase(w, "bits")) return Bits(r, out);
  if (PlatSameIgnoringCase(w, "object")) return ObjectId(r, out);
  if (PlatSameIgnoringCase(w, "date")) return Date(r, out);
  if (PlatSameIgnoringCase(w, "time")) return Time(r, out);
  if (PlatSameIgnoringCase(w, "hex")) return Hex(r, out);
  return r->Fail(where, std::string("expected a value: ") + kElementForms);
}

// An array or list with nothing after its keyword has no elements. Each element may be followed by
// "* COUNT" to repeat it, so "unsigned 0 * 3, null" gives four elements. Elements are separated by
// ','; a trailing ',' and a count of 0 both fail.
bool Items(Reader* r, VmdValue* value) {
  if (r->AtEnd()) return true;
  while (true) {
    std::vector<uint8_t> element;
    if (!Element(r, &element)) return false;
    uint64_t count = 1;
    // `keep` lets the cursor rewind when no '*' follows, and places the too-many-elements error.
    size_t keep = r->pos;
    std::string_view star = r->Word();
    if (star == "*") {
      std::string_view w = r->Word();
      if (!VmdParseUnsigned(w, kMaxRepeat, &count) || count == 0)
        return r->Fail(r->Offset(w),
                       "expected a count from 1 to " + std::to_string(kMaxRepeat) + " after '*'");
    } else {
      r->pos = keep;
    }
    // Checked before the insert, so a value never grows past kMaxElements.
    if (value->elements.size() + count > kMaxElements)
      return r->Fail(keep, "more than " + std::to_string(kMaxElements) + " elements");
    value->elements.insert(value->elements.end(), count, element);
    if (r->AtEnd()) return true;
    if (r->text[r->pos] != ',') return r->Fail(r->pos, "expected ',' or the end of the value");
    ++r->pos;
    if (r->AtEnd()) return r->Fail(r->pos, "expected a value after ','");
  }
}

}  // namespace

// A leading "array" or "list" sets the form and reads any number of elements; otherwise exactly
// one element must fill the text. The result is stored only on success. On failure the message and
// the offset in `text` go to error and at, when given.
bool VmdValueParse(std::string_view text, VmdValue* value, std::string* error, size_t* at) {
  Reader r;
  r.text = text;
  VmdValue v;
  std::string_view first = r.PeekWord();
  bool ok;
  if (PlatSameIgnoringCase(first, "array") || PlatSameIgnoringCase(first, "list")) {
    v.form = PlatSameIgnoringCase(first, "array") ? VmdValueForm::Array : VmdValueForm::List;
    r.Word();
    ok = Items(&r, &v);
  } else if (r.AtEnd()) {
    ok = r.Fail(r.pos, std::string("expected a value: ") + kElementForms + ", or array or list");
  } else {
    v.elements.emplace_back();
    ok = Element(&r, &v.elements.back());
    if (ok && !r.AtEnd())
      ok = r.PeekWord() == "*" ? r.Fail(r.pos, "a repeat ('* COUNT') belongs in an array or a list")
                               : r.Fail(r.pos, "expected the end of the value");
  }
  if (!ok) {
    if (error) *error = r.error;
    if (at) *at = r.at;
    return false;
  }
  *value = std::move(v);
  return true;
}

bool VmdTextParse(std::string_view text, std::string* out, std::string* error) {
  Reader r;
  r.text = text;
  std::string t;
  // Exactly one quoted text with nothing after it; the result is stored only on success.
  if (!Quoted(&r, &t) || (!r.AtEnd() && !r.Fail(r.pos, "expected the end of the text"))) {
    if (error) *error = r.error;
    return false;
  }
  *out = std::move(t);
  return true;
}

// Concatenates the elements' encoded octets in order; the form (array, list or single) adds
// nothing to them.
std::vector<uint8_t> VmdValueOctets(const VmdValue& value) {
  std::vector<uint8_t> out;
  for (const std::vector<uint8_t>& e : value.elements)
    out.insert(out.end(), e.begin(), e.end());
  return out;
}
