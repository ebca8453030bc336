// Text to value: the kind a text denotes, the values the value writer's
// notation reads back as (text -> value -> text), the property's datatype
// once the library is started, and texts and rooms that are refused without
// touching the record or its buffer.
#include "text/value_parse.h"
#include "tests/text/support/property_query.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bacnet/any_value_set.h"
#include "bacnet/asn_datatype_code.h"
#include "bacnet/bacnet_enums.h"
#include "text/value_text.h"

namespace {

// Checks text-to-value parsing from both ends: DetectValueKind's kind codes, ParseValueText
// storing into a VelmoraAnyValue whose buffer is a Room, and the standalone TextToOctetString and
// TextToReal readers. Each accepted text is checked through the record's getters or written back
// with VelmoraValueToString, so parser and writer must agree on one notation. A refusal counts
// only if the Room stays in its empty state with every canary byte intact, whether the cause is
// bad notation, too little capacity or a null argument. The last test reuses the PropertyQueryOpen
// fixture, where passing 1 as the final argument yields the property's datatypes. kAny is the
// object type passed when no object should steer the parse.
constexpr uint32_t kAny = VELMORA_ANY_OBJECT_TYPE;
// Fill byte for the whole array; any byte that differs afterwards was written by the library,
// whether it lies inside the capacity or past it.
constexpr uint8_t kCanary = 0xA5;

// A value record over caller memory with canaries behind its room.
struct Room {
  // The array is 128 bytes against a default capacity of 64, which leaves canaries beyond the
  // room. The 8-byte alignment lets the library place a record such as VelmoraOctetString at the
  // start, as StoresTheValueTheTextDenotes expects.
  alignas(8) uint8_t bytes[128];
  VelmoraAnyValue v{};
  explicit Room(uint32_t capacity = 64) {
    std::memset(bytes, kCanary, sizeof bytes);
    // A capacity of 0 passes a null buffer rather than a zero-length one.
    // RefusesAValueTheRoomCannotHold relies on this for NULL and for "T", whose needs-1 is 0.
    VelmoraAnyValueInitEmpty(&v, capacity ? bytes : nullptr, capacity);
  }
  // True only if every byte, inside and past the capacity, still holds the canary and the record
  // reads type -1 and count 0, the state every refused parse must leave.
  bool Unchanged() const {
    for (uint8_t b : bytes)
      if (b != kCanary) return false;
    return v.type == -1 && v.count == 0;
  }
  // Looks only at the bytes from the given offset on. This suits accepted parses, which may write
  // up to that offset but no further; an offset of 64 or more checks only the trailing canaries.
  bool UntouchedFrom(size_t from) const {
    for (size_t i = from; i < sizeof bytes; ++i)
      if (bytes[i] != kCanary) return false;
    return true;
  }
};

// Writes the value back for the same object type and property. A return of 0 becomes "<0>", so a
// failed write never matches an expected text, not even an empty one.
std::string Written(const VelmoraAnyValue& v, uint32_t objectType, uint32_t property) {
  char text[256];
  uint32_t n = VelmoraValueToString(text, sizeof text, &v, objectType, property, 0);
  return n ? std::string(text, n) : std::string("<0>");
}

TEST(ValueKind, ClassifiesByTheFirstCharacters) {
  // Only the leading characters decide. NULLX still gives 0, and 12AB or 1e give 2. Letter case
  // matters: -INF and NAN give 4, but -inf gives 3 and nan gives 9. Code 9 takes whatever no other
  // rule claims, such as false, a lone X and (device,1). Empty and null text give 0.
  const std::vector<std::pair<const char*, int32_t>> cases = {
      {"NULL", 0},   {"NULLX", 0},   {"", 0},       {nullptr, 0},      {"T", 1},    {"True", 1},
      {"F00", 1},    {"false", 9},   {"42", 2},     {"12AB", 2},       {"-42", 3},  {"+7", 3},
      {"-", 3},      {"1.5", 4},     {"-0.5", 4},   {"-INF", 4},       {"+INF", 4}, {"NAN", 4},
      {"nan", 9},    {"-inf", 3},    {"5e3", 4},    {"1e+10.0", 4},    {"1E-5", 4}, {"1e", 2},
      {"INF", 4},    {"X'0A1B'", 6}, {"x'0a'", 6},  {"0x0A1B", 2},     {"X", 9},    {"\"abc\"", 13},
      {"'abc'", 13}, {"`abc'", 13},  {"active", 9}, {"(device,1)", 9},
  };
  for (const auto& [text, kind] : cases) {
    // The streamed text names the failing case; a null pointer is shown as (null) because
    // streaming it as a char pointer would read through null.
    EXPECT_EQ(DetectValueKind(text), kind) << (text ? text : "(null)");
  }
}

// The notation of every kind reads back into the value that writes as the
// same text again.
struct RoundTrip {
  const char* text;
  int32_t type;
  // kAny with the default property lets the text's kind decide; the enumerated cases name a real
  // object type and property so their names can be looked up.
  uint32_t object_type = kAny;
  uint32_t property = 0x3FFFFF;
};

TEST(ValueParse, ReadsBackWhatTheWriterWrites) {
  // Each text is already in the writer's exact form, for example 1e+10.0 and 1.5e-05 rather than
  // other spellings of the same real, because the last check compares the written text to the
  // input character for character.
  const std::vector<RoundTrip> cases = {
      {"NULL", 0},
      {"T", 1},
      {"F", 1},
      {"0", 2},
      {"42", 2},
      {"4294967295", 2},
      {"-42", 3},
      {"-2147483648", 3},
      {"1.5", 4},
      {"-0.5", 4},
      {"-0.0", 4},
      {"1.0", 4},
      {"1e+10.0", 4},
      {"1.5e-05", 4},
      {"3.40282e+38", 4},
      {"INF", 4},
      {"-INF", 4},
      {"NAN", 4},
      {"X'0a1b'", 6},
      {"X''", 6},
      {"\"abc\"", 13},
      {"\"\"", 13},
      {"\"a\\\"b\\x09c\\d\"", 13},  // a quote, a tab and a backslash inside
      {"active", 9, BACNET_OBJ_BINARY_INPUT, BACNET_PROP_PRESENT_VALUE},
      {"degrees-Celsius", 9, BACNET_OBJ_ANALOG_INPUT, BACNET_PROP_UNITS},
      {"unknown-engineering-units--1", 9, BACNET_OBJ_ANALOG_INPUT, BACNET_PROP_UNITS},
      {"proprietary-object-130", 9, BACNET_OBJ_ANALOG_INPUT, BACNET_PROP_OBJECT_TYPE},
      {"enumeration-5", 9, BACNET_OBJ_ANALOG_INPUT, BACNET_PROP_PRESENT_VALUE},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh Room per case, so a value left by the previous case cannot satisfy the checks.
    Room room;
    ASSERT_TRUE(ParseValueText(c.text, &room.v, c.object_type, c.property, 0));
    EXPECT_EQ(room.v.type, c.type);
    // Each accepted text holds exactly one element, the empty octet and character strings
    // included.
    EXPECT_EQ(room.v.count, 1u);
    EXPECT_EQ(Written(room.v, c.object_type, c.property), c.text);
  }
}

TEST(ValueParse, StoresTheValueTheTextDenotes) {
  // One Room serves every parse below; each parse replaces the previous value in the same buffer.
  Room room;
  ASSERT_TRUE(ParseValueText("+7", &room.v, kAny, 0, 0));
  EXPECT_EQ(VelmoraAnyValueGetSigned(&room.v), 7);
  ASSERT_TRUE(ParseValueText("5e3", &room.v, kAny, 0, 0));
  // 5e3 is classified as kind 4, so it is stored as the real 5000 rather than as an unsigned.
  EXPECT_EQ(VelmoraAnyValueGetReal(&room.v), 5000.0f);
  ASSERT_TRUE(ParseValueText("True", &room.v, kAny, 0, 0));
  EXPECT_TRUE(VelmoraAnyValueGetBoolean(&room.v));
  // F00 is still a boolean false by its first letter, matching the kind DetectValueKind gave it.
  ASSERT_TRUE(ParseValueText("F00", &room.v, kAny, 0, 0));
  EXPECT_EQ(room.v.type, 1);
  EXPECT_FALSE(VelmoraAnyValueGetBoolean(&room.v));
  // Trailing characters after NULL are ignored as well.
  ASSERT_TRUE(ParseValueText("NULLX", &room.v, kAny, 0, 0));
  EXPECT_EQ(room.v.type, 0);
  ASSERT_TRUE(
      ParseValueText("active", &room.v, BACNET_OBJ_BINARY_INPUT, BACNET_PROP_PRESENT_VALUE, 0));
  // For binary-input present-value the name active is stored as enumerated 1.
  EXPECT_EQ(VelmoraAnyValueGetEnumerated(&room.v), 1u);

  // A last odd digit is an octet of its own; the record lies before its
  // octets in the buffer.
  ASSERT_TRUE(ParseValueText("X'ABC'", &room.v, kAny, 0, 0));
  const VelmoraOctetString* octets = VelmoraAnyValueGetOctetString(&room.v);
  ASSERT_NE(octets, nullptr);
  // With capacity 64 the octets start right after the record at the buffer's start, and their
  // capacity is the remaining 64 minus the record's size.
  EXPECT_EQ(octets->data, room.bytes + sizeof(VelmoraOctetString));
  EXPECT_EQ(octets->buffer_size, 64 - sizeof(VelmoraOctetString));
  // Three digits give two octets: AB, then the lone C as 0x0C.
  ASSERT_EQ(octets->length, 2u);
  EXPECT_EQ(octets->data[0], 0xAB);
  EXPECT_EQ(octets->data[1], 0x0C);

  // Texts in single quotes or backquotes close on either.
  ASSERT_TRUE(ParseValueText("`it\\'s'", &room.v, kAny, 0, 0));
  // The escaped quote is kept, and the string is NUL-terminated in the record's buffer, which
  // EXPECT_STREQ needs.
  EXPECT_STREQ(static_cast<char*>(room.v.buffer), "it's");
}

TEST(ValueParse, RefusesTextThatIsNotItsKindsValue) {
  // Every case is parsed for binary-input present-value with final argument 0. That is why
  // enumeration-5 is refused here but accepted for analog-input in the round trip, and why kind-9
  // texts such as nan, false and nosuch fail. 4294967296 and -2147483649 lie one past the limits
  // the round trip accepts, and 1e39 lies past the largest real it accepts.
  const std::vector<const char*> cases = {
      "12AB",
      "5e",
      "4294967296",
      "99999999999999999999",
      "-2147483649",
      "+",
      "-",
      "+-5",
      "1.5x",
      "1.2.3",
      "1e39",
      "1e+10.00",
      "-INFX",
      "-nan",
      "X'0AZZ'",
      "X'0A",
      "X'0A'B",
      "X'",
      "\"abc",
      "\"abc\"x",
      "'abc\"",
      "\"a\\x00b\"",
      "nan",
      "false",
      "nosuch",
      "inactive-1",
      "enumeration-5",
      "unknown-binary-PV-2x",
      "unknown-binary-PV-02",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    Room room;
    EXPECT_FALSE(
        ParseValueText(text, &room.v, BACNET_OBJ_BINARY_INPUT, BACNET_PROP_PRESENT_VALUE, 0));
    // A refusal must leave buffer and record exactly as they were initialised, so partial writes
    // are caught here.
    EXPECT_TRUE(room.Unchanged());
  }
  Room room;
  // Both a null text and a null record are refused; the second call never receives room, so room
  // must be unchanged after both.
  EXPECT_FALSE(ParseValueText(nullptr, &room.v, kAny, 0, 0));
  EXPECT_FALSE(ParseValueText("1", nullptr, kAny, 0, 0));
  EXPECT_TRUE(room.Unchanged());
}

// A value the room cannot hold is refused whole: no octets or characters
// that fitted are left behind.
TEST(ValueParse, RefusesAValueTheRoomCannotHold) {
  // Each needs figure is the smallest capacity that works. It is 4 for an unsigned, signed, real
  // or enumerated value and 1 for a boolean. An octet string needs the record alone plus one byte
  // per octet, and "abc" needs three characters plus the terminator.
  constexpr uint32_t kRecord = sizeof(VelmoraOctetString);
  const std::vector<std::pair<const char*, uint32_t>> fits = {
      {"7", 4},       {"-7", 4},        {"1.5", 4},
      {"T", 1},       {"X''", kRecord}, {"X'0a1b'", kRecord + 2},
      {"\"abc\"", 4}, {"active", 4},
  };
  for (const auto& [text, needs] : fits) {
    SCOPED_TRACE(text);
    // One byte short must be refused with nothing written, not even the part that would have
    // fitted.
    Room small{needs - 1};
    EXPECT_FALSE(
        ParseValueText(text, &small.v, BACNET_OBJ_BINARY_INPUT, BACNET_PROP_PRESENT_VALUE, 0));
    EXPECT_TRUE(small.Unchanged());
    Room room{needs};
    EXPECT_TRUE(
        ParseValueText(text, &room.v, BACNET_OBJ_BINARY_INPUT, BACNET_PROP_PRESENT_VALUE, 0));
    // At exactly the needed capacity the parse succeeds and leaves every byte from needs onward
    // untouched.
    EXPECT_TRUE(room.UntouchedFrom(needs));
  }
  Room none{0};
  // Capacity 0 gives a null buffer, yet NULL is stored because it carries no data.
  EXPECT_TRUE(ParseValueText("NULL", &none.v, kAny, 0, 0));  // needs no buffer
}

TEST(ValueParse, OctetStringsBareOrAfter0x) {
  // The caller's record holds 4 octets. The reader accepts bare hex, a 0x prefix, and the X'' form
  // whose inner digits may carry 0x again; an odd digit count ends in a lone low digit.
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"0A1B", {0x0A, 0x1B}},
      {"0x0A1B", {0x0A, 0x1B}},
      {"X'0x0a'", {0x0A}},
      {"ABC", {0xAB, 0x0C}},
      {"X''", {}},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    uint8_t data[4] = {};
    // Length starts at 99, which no case produces, so any write to length shows up.
    VelmoraOctetString s{data, sizeof data, 99};
    ASSERT_TRUE(TextToOctetString(text, &s));
    // Only the first length octets are compared, and the data pointer must still be the caller's
    // array.
    EXPECT_EQ(std::vector<uint8_t>(data, data + s.length), expected);
    EXPECT_EQ(s.data, data);
  }
  // Refused: empty text, a bare 0x, a non-hex digit, and five octets for a room of four.
  for (const char* text : {"", "0x", "0A1G", "0A1B2C3D4E"}) {
    SCOPED_TRACE(text);
    uint8_t data[4] = {};
    VelmoraOctetString s{data, sizeof data, 99};
    EXPECT_FALSE(TextToOctetString(text, &s));
    // Refusal leaves length at 99 and all four octets zero, so nothing is written before the text
    // is known to fit.
    EXPECT_EQ(s.length, 99u);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 4), std::vector<uint8_t>(4, 0));
  }
}

TEST(ValueParse, RealsInAnyLetterCase) {
  float f = 0;
  // TextToReal, unlike ParseValueText, accepts inf and nan in any letter case and with a minus
  // before nan, a form ParseValueText refused above.
  ASSERT_TRUE(TextToReal("-inf", &f));
  EXPECT_TRUE(std::isinf(f) && f < 0);
  ASSERT_TRUE(TextToReal("Inf", &f));
  EXPECT_TRUE(std::isinf(f) && f > 0);
  ASSERT_TRUE(TextToReal("-nan", &f));
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  EXPECT_EQ(bits, 0x7FFFFFFFu);  // the canonical NaN, whatever the sign
  f = 3;
  EXPECT_FALSE(TextToReal("abc", &f));
  // On refusal f keeps the 3 stored before the call.
  EXPECT_EQ(f, 3);
}

// Not started, the library knows no property's datatype: the text is kept
// as it is.
TEST(ValueParse, WithoutTheLibraryThePropertysTextIsKept) {
  Room room;
  // With final argument 1 and no started library, the analog-input present-value text is kept as
  // ASN_TYPE_TEXT_ANSI and NUL-terminated.
  ASSERT_TRUE(
      ParseValueText("21.5", &room.v, BACNET_OBJ_ANALOG_INPUT, BACNET_PROP_PRESENT_VALUE, 1));
  EXPECT_EQ(room.v.type, ASN_TYPE_TEXT_ANSI);
  EXPECT_STREQ(static_cast<char*>(room.v.buffer), "21.5");
  Room small{4};
  // The kept text needs four characters plus the terminator, so capacity 4 is refused and the room
  // stays untouched.
  EXPECT_FALSE(
      ParseValueText("21.5", &small.v, BACNET_OBJ_ANALOG_INPUT, BACNET_PROP_PRESENT_VALUE, 1));
  EXPECT_TRUE(small.Unchanged());
}

// Adds nothing to PropertyQueryOpen but its setup, yet under it the same call that kept "21.5" as
// text in the previous test yields a real.
class ValueParseStarted : public PropertyQueryOpen {};

// Through the property's datatype: the stored datatype, and the value as
// the writer prints it for that property; "-" for a refused text.
struct PropertyCase {
  const char* text;
  uint32_t object_type;
  uint32_t property;
  // -1 marks a text that must be refused; written is then never compared.
  int32_t type;
  const char* written;
};

TEST_F(ValueParseStarted, TakesThePropertysDatatype) {
  // 21 for an analog present value is stored as a real and written as 21.0, because the property's
  // type overrides the text's kind. Texts of another kind, such as 1 for a boolean or a binary
  // present value, -5 for an unsigned, or an unquoted name, are refused rather than converted.
  const std::vector<PropertyCase> cases = {
      {"NULL", BACNET_OBJ_ANALOG_INPUT, BACNET_PROP_PRESENT_VALUE, 0, "NULL"},
      {"21", BACNET_OBJ_ANALOG_INPUT, BACNET_PROP_PRESENT_VALUE, 4, "21.0"},
      {"21.5", BACNET_OBJ_ANALOG_INPUT, BACNET_PROP_PRESENT_VALUE, 4, "21.5"},
      {"active", BACNET_OBJ_ANALOG_INPUT, BACNET_PROP_PRESENT_VALUE, -1, "-"},
      {"active", BACNET_OBJ_BINARY_INPUT, BACNET_PROP_PRESENT_VALUE, 9, "active"},
      {"1", BACNET_OBJ_BINARY_INPUT, BACNET_PROP_PRESENT_VALUE, -1, "-"},
      {"T", BACNET_OBJ_ANALOG_INPUT, BACNET_PROP_OUT_OF_SERVICE, 1, "T"},
      {"1", BACNET_OBJ_ANALOG_INPUT, BACNET_PROP_OUT_OF_SERVICE, -1, "-"},
      {"\"Boiler\"", BACNET_OBJ_ANALOG_INPUT, BACNET_PROP_OBJECT_NAME, 13, "\"Boiler\""},
      {"\"\"", BACNET_OBJ_ANALOG_INPUT, BACNET_PROP_OBJECT_NAME, 13, "\"\""},
      {"Boiler", BACNET_OBJ_ANALOG_INPUT, BACNET_PROP_OBJECT_NAME, -1, "-"},
      {"\"Boiler", BACNET_OBJ_ANALOG_INPUT, BACNET_PROP_OBJECT_NAME, -1, "-"},
      {"3000", BACNET_OBJ_DEVICE, BACNET_PROP_APDU_TIMEOUT, 2, "3000"},
      {"-5", BACNET_OBJ_DEVICE, BACNET_PROP_APDU_TIMEOUT, -1, "-"},
      {"-60", BACNET_OBJ_DEVICE, BACNET_PROP_UTC_OFFSET, 3, "-60"},
      {"60", BACNET_OBJ_DEVICE, BACNET_PROP_UTC_OFFSET, 3, "60"},
      {"21.5", BACNET_OBJ_SCHEDULE, BACNET_PROP_PRESENT_VALUE, 4,
       "21.5"},  // any primitive: the text's kind
      {"7", BACNET_OBJ_SCHEDULE, BACNET_PROP_PRESENT_VALUE, 2, "7"},
      // No reader for a date: the text as it is.
      {"(Friday,25-October-2013)", BACNET_OBJ_DEVICE, BACNET_PROP_LOCAL_DATE, 13,
       "\"(Friday,25-October-2013)\""},
      {"21.5", 200, BACNET_PROP_PRESENT_VALUE, 13,
       "\"21.5\""},  // an object type the library does not know
  };
  for (const PropertyCase& c : cases) {
    SCOPED_TRACE(c.text);
    SCOPED_TRACE(c.property);
    Room room;
    // Passes 1 as the final argument, the same as the call that kept text in
    // WithoutTheLibraryThePropertysTextIsKept.
    bool stored = ParseValueText(c.text, &room.v, c.object_type, c.property, 1);
    // ASSERT ends the test at the first case whose acceptance differs, before its record is
    // inspected.
    ASSERT_EQ(stored, c.type != -1);
    if (!stored) {
      EXPECT_TRUE(room.Unchanged());
      continue;
    }
    EXPECT_EQ(room.v.type, c.type);
    // Written back with the same object type and property, so 21 returns as 21.0 and kept text
    // gains quotes.
    EXPECT_EQ(Written(room.v, c.object_type, c.property), c.written);
  }
}

}  // namespace
