// Action commands and lists, read access specifications and results, and the
// WriteProperty request decoder: what the decoders make of the octets, the
// storage their lists and values take, and what the encoders refuse. Their
// round trips are rows of the round-trip table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bacnet/asn_commands.h"
#include "bacnet/asn_datatype.h"
#include "tests/bacnet/support/counting_allocator.h"
#include "tests/bacnet/support/hex.h"
#include "tests/bacnet/support/roundtrip.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Used both for "no array index" and, as a priority, for "no priority", which leaves that field
// out of the encoding.
constexpr uint32_t kNone = VELMORA_NO_INDEX;

// Views the record at the start of the decoded buffer as R; the reference is good only while d
// lives.
template <typename R>
const R& As(RoundTripDecoded& d) {
  return *static_cast<const R*>(d.record());
}

// True when [p, p + bytes) lies within the first d.size bytes of d's buffer, the block the value
// was decoded into.
bool Inside(RoundTripDecoded& d, const void* p, uint32_t bytes) {
  auto* q = static_cast<const uint8_t*>(p);
  return q >= d.buffer.data() && q + bytes <= d.buffer.data() + d.size;
}

// Checks against the pointee's own alignment, not a pointer's.
template <typename T>
bool Aligned(const T* p) {
  return reinterpret_cast<uintptr_t>(p) % alignof(T) == 0;
}

// Analog value 3, present value 21.0 (a REAL).
const std::string kCommandHead = "1C 00 80 00 03 29 55 4E 44 41 A8 00 00 4F ";

// Priority is optional: 16 and 1 are encoded after the value, kNone leaves that field out, and 0
// or 17 are refused with ASN_OUT_OF_RANGE, so those cases compare nothing. Both flags are always
// encoded. Decoding the expected octets restores priority and both flags and leaves flags 0, as no
// device or post delay is present.
TEST(ActionCommandCodec, PriorityAndBooleans) {
  float value = 21.0f;
  const struct {
    uint32_t priority;
    uint8_t quit, written;
    int32_t status;
    const char* tail;  // what follows the value
  } cases[] = {
      {16, 0, 1, ASN_OK, "59 10 79 00 89 01"}, {1, 1, 0, ASN_OK, "59 01 79 01 89 00"},
      {kNone, 0, 0, ASN_OK, "79 00 89 00"},    {kNone, 1, 1, ASN_OK, "79 01 89 01"},
      {0, 0, 0, ASN_OUT_OF_RANGE, ""},         {17, 0, 0, ASN_OUT_OF_RANGE, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "priority " << int32_t(c.priority));
    VelmoraActionCommand a{};
    a.object_id = {2, 3};
    a.property = 85;
    a.array_index = kNone;
    a.value = {ASN_TYPE_REAL, &value, sizeof value, 1};
    a.priority = c.priority;
    a.quit_on_failure = c.quit;
    a.write_successful = c.written;
    Bytes out;
    EXPECT_EQ(EncodeThroughRow(ASN_TYPE_ACTION_COMMAND, &a, &out), c.status);
    if (c.status != ASN_OK) continue;
    const Bytes want = Hex(kCommandHead + c.tail);
    EXPECT_EQ(out, want);
    RoundTripDecoded d = DecodeThroughRow(ASN_TYPE_ACTION_COMMAND, want);
    const auto& back = As<VelmoraActionCommand>(d);
    EXPECT_EQ(back.priority, c.priority);
    EXPECT_EQ(back.quit_on_failure, c.quit);
    EXPECT_EQ(back.write_successful, c.written);
    EXPECT_EQ(back.flags, 0u);
    EXPECT_EQ(back.value.type, ASN_TYPE_REAL);  // an analog value's present value
    EXPECT_EQ(VelmoraAnyValueGetReal(&back.value), 21.0f);
  }
}

// Three commands decode into one buffer. The item array and each command's value storage must both
// lie inside it. The second command has a device identifier and a post delay but no priority, so
// its flags show both and its priority is kNone.
TEST(ActionListCodec, CommandsAndValuesInOneBlock) {
  const Bytes octets =
      Hex("0E 1C 00 80 00 03 29 55 4E 44 41 A8 00 00 4F 59 10 79 00 89 01 "
          "0C 02 00 00 01 1C 01 00 00 01 29 55 4E 91 01 4F 69 1E 79 01 89 00 "
          "1C 03 80 00 01 29 6E 39 02 4E 73 00 4F 6E 4F 79 00 89 00 0F");
  RoundTripDecoded d = DecodeThroughRow(ASN_TYPE_ACTION_LIST, octets);
  const auto& l = As<VelmoraActionList>(d);
  ASSERT_EQ(l.count, 3u);
  ASSERT_TRUE(Inside(d, l.items, 3 * sizeof *l.items));
  EXPECT_TRUE(Aligned(l.items));
  EXPECT_EQ(l.items[1].flags, VELMORA_ACTION_HAS_DEVICE | VELMORA_ACTION_HAS_POST_DELAY);
  EXPECT_EQ(l.items[1].post_delay, 30u);
  EXPECT_EQ(l.items[1].priority, kNone);
  // Each value typed by its own object and property: a binary output's
  // present value is ENUMERATED, a multi-state output's state text a text.
  EXPECT_EQ(l.items[0].value.type, ASN_TYPE_REAL);
  EXPECT_EQ(l.items[1].value.type, ASN_TYPE_ENUMERATED);
  EXPECT_EQ(l.items[2].array_index, 2u);
  EXPECT_EQ(l.items[2].value.type, ASN_TYPE_TEXT_ANSI);
  EXPECT_STREQ(static_cast<const char*>(l.items[2].value.buffer), "On");
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(Inside(d, l.items[i].value.buffer, l.items[i].value.capacity)) << i;

  Bytes out;
  // A count of 1 with no items is refused with ASN_BAD_BUFFER rather than read through.
  VelmoraActionList missing = {nullptr, 1};
  EXPECT_EQ(EncodeThroughRow(ASN_TYPE_ACTION_LIST, &missing, &out), ASN_BAD_BUFFER);
}

// A reference without an index decodes to kNone; the third carries index 8.
TEST(ReadAccessSpecCodec, References) {
  RoundTripDecoded d = DecodeThroughRow(ASN_TYPE_READ_ACCESS_SPEC,
                                        Hex("0C 00 00 00 01 1E 09 55 09 6F 09 57 19 08 1F"));
  const auto& s = As<VelmoraReadAccessSpec>(d);
  ASSERT_EQ(s.count, 3u);
  ASSERT_TRUE(Inside(d, s.refs, 3 * sizeof *s.refs));
  EXPECT_EQ(s.refs[0].array_index, kNone);
  EXPECT_EQ(s.refs[2].property, 87u);
  EXPECT_EQ(s.refs[2].array_index, 8u);

  Bytes out;
  // As for action lists: references promised by the count but given as null are refused.
  VelmoraReadAccessSpec missing = {{0, 1}, 2, nullptr};
  EXPECT_EQ(EncodeThroughRow(ASN_TYPE_READ_ACCESS_SPEC, &missing, &out), ASN_BAD_BUFFER);
}

// Analog input 1: its present value, its status flags, and an error for a
// property it does not have.
const char* kResultInput =
    "0C 00 00 00 01 1E 29 55 4E 44 41 AC 00 00 4F 29 6F 4E 82 04 00 4F 2A 0F 9F 5E 91 02 91 20 5F "
    "1F";
// Device 1: the first element of its object list.
const char* kResultDevice = "0C 02 00 00 01 1E 29 4C 39 01 4E C4 02 00 00 01 4F 1F";

// Each result's value is typed by the object and property of that same result, giving a REAL and a
// BIT STRING for the analog input. The failed property keeps its error class and code with a null
// value buffer. Index 1 of the device's object list gives a single object identifier.
TEST(ReadAccessResultCodec, ValuesTypedByTheResultsObject) {
  RoundTripDecoded d = DecodeThroughRow(ASN_TYPE_READ_ACCESS_RESULT, Hex(kResultInput));
  const auto& r = As<VelmoraReadAccessResult>(d);
  ASSERT_EQ(r.count, 3u);
  ASSERT_TRUE(Inside(d, r.results, 3 * sizeof(VelmoraReadResult)));
  EXPECT_TRUE(Aligned(r.results));
  EXPECT_EQ(r.results[0].success, 1);
  EXPECT_EQ(r.results[0].value.type, ASN_TYPE_REAL);
  EXPECT_EQ(VelmoraAnyValueGetReal(&r.results[0].value), 21.5f);
  EXPECT_EQ(r.results[1].value.type, ASN_TYPE_BIT_STRING);
  EXPECT_EQ(r.results[2].success, 0);
  EXPECT_EQ(r.results[2].property, 3999u);
  EXPECT_EQ(r.results[2].error.error_class, 2u);
  EXPECT_EQ(r.results[2].error.error_code, 32u);
  EXPECT_EQ(r.results[2].value.buffer, nullptr);

  RoundTripDecoded dev = DecodeThroughRow(ASN_TYPE_READ_ACCESS_RESULT, Hex(kResultDevice));
  const VelmoraReadResult& element = As<VelmoraReadAccessResult>(dev).results[0];
  EXPECT_EQ(element.array_index, 1u);
  EXPECT_EQ(element.value.type, ASN_TYPE_OBJECT_ID);
}

// No result array encodes the object identifier alone, an empty one an
// empty list; decoding keeps the two apart.
TEST(ReadAccessResultCodec, AbsentAndEmptyListsStayApart) {
  // The null pointer, not the count, selects the absent form: count 2 with null results still
  // encodes the identifier alone. A non-null array with count 0 encodes an opening and a closing
  // tag with nothing between.
  VelmoraReadResult none[1] = {};
  VelmoraReadAccessResult absent = {{0, 1}, 2, nullptr};
  VelmoraReadAccessResult empty = {{0, 1}, 0, none};
  Bytes out;
  ASSERT_EQ(EncodeThroughRow(ASN_TYPE_READ_ACCESS_RESULT, &absent, &out), ASN_OK);
  EXPECT_EQ(out, Hex("0C 00 00 00 01"));
  ASSERT_EQ(EncodeThroughRow(ASN_TYPE_READ_ACCESS_RESULT, &empty, &out), ASN_OK);
  EXPECT_EQ(out, Hex("0C 00 00 00 01 1E 1F"));

  RoundTripDecoded e = DecodeThroughRow(ASN_TYPE_READ_ACCESS_RESULT, Hex("0C 00 00 00 01 1E 1F"));
  EXPECT_EQ(As<VelmoraReadAccessResult>(e).count, 0u);
  EXPECT_NE(As<VelmoraReadAccessResult>(e).results, nullptr);
  // Both forms decode to records of sizeof(VelmoraReadAccessResult) alone; the empty list differs
  // only in a non-null results pointer.
  EXPECT_EQ(e.size, sizeof(VelmoraReadAccessResult));
  RoundTripDecoded a = DecodeThroughRow(ASN_TYPE_READ_ACCESS_RESULT, Hex("0C 00 00 00 01"));
  EXPECT_EQ(As<VelmoraReadAccessResult>(a).count, 0u);
  EXPECT_EQ(As<VelmoraReadAccessResult>(a).results, nullptr);
  EXPECT_EQ(a.size, sizeof(VelmoraReadAccessResult));
}

// Two results placed end to end decode as a list of two, and encoding them must give back the same
// octets. One octet short yields ASN_NO_ROOM with cursor.current still at the start. Null results
// with count 1, or a null cursor, give ASN_MISSING_RECORD, while null results with count 0 are
// ASN_OK.
TEST(ReadAccessResultCodec, ResultListOfAnAcknowledgement) {
  Bytes both = Hex(kResultInput);
  const Bytes device = Hex(kResultDevice);
  both.insert(both.end(), device.begin(), device.end());
  CountingAllocator a;
  VelmoraAnyValue v{};
  const AsnDatatype* row = AsnDatatypeFind(ASN_TYPE_READ_ACCESS_RESULT);
  ASSERT_EQ(AsnDecodeValueList(row, both.data(), uint32_t(both.size()), &v, a.get()), ASN_OK);
  ASSERT_EQ(v.count, 2u);
  const auto* results = static_cast<const VelmoraReadAccessResult*>(v.buffer);
  Bytes out(both.size());
  AsnCursor cursor = AsnCursorOver(out.data(), uint32_t(out.size()));
  ASSERT_EQ(AsnEncodeReadAccessResultList(results, 2, &cursor), ASN_OK);
  EXPECT_EQ(out, both);
  cursor = AsnCursorOver(out.data(), uint32_t(out.size()) - 1);
  EXPECT_EQ(AsnEncodeReadAccessResultList(results, 2, &cursor), ASN_NO_ROOM);
  EXPECT_EQ(cursor.current, out.data());
  EXPECT_EQ(AsnEncodeReadAccessResultList(nullptr, 1, &cursor), ASN_MISSING_RECORD);
  EXPECT_EQ(AsnEncodeReadAccessResultList(nullptr, 0, &cursor), ASN_OK);
  EXPECT_EQ(AsnEncodeReadAccessResultList(results, 0, nullptr), ASN_MISSING_RECORD);
  VelmoraAnyValueFree(a.get(), &v);
  EXPECT_TRUE(a.guards_intact);
}

// A caller's buffer larger than the value, of any length: the records
// carved for the lists and their values stay aligned for their types.
TEST(ReadAccessResultCodec, CallersBufferOfAnyLength) {
  const Bytes octets = Hex(kResultInput);
  const AsnDatatype* row = AsnDatatypeFind(ASN_TYPE_READ_ACCESS_RESULT);
  // The exact decoded size. Each pass then adds 0 to 7 octets of slack so the buffer length takes
  // every remainder modulo 8.
  const uint32_t size = AsnDecodedSizeValue(row, octets.data(), uint32_t(octets.size()));
  for (uint32_t slack = 0; slack < 8; ++slack) {
    SCOPED_TRACE(testing::Message() << "slack " << slack);
    GuardedBuffer buffer(size + slack);
    VelmoraAnyValue v{};
    ASSERT_TRUE(VelmoraAnyValueInitEmpty(&v, buffer.data(), size + slack));
    // With a caller buffer and a null allocator, the decoder must fit everything into that buffer.
    ASSERT_EQ(AsnDecodeValue(row, octets.data(), uint32_t(octets.size()), &v, nullptr), ASN_OK);
    const auto* r = static_cast<const VelmoraReadAccessResult*>(v.buffer);
    ASSERT_EQ(r->count, 3u);
    EXPECT_TRUE(Aligned(r->results));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r->results[0].value.buffer) % alignof(float), 0u);
    EXPECT_TRUE(buffer.guardsIntact());
  }
}

// The request decoder returns pointers into the input, not copies. object_id points one past the
// first octet, property equals octet 6, and value points at the contents after the opening tag:
// offset 8 and length 5 in the first case. A missing or cut-short value leaves value null and
// length 0, still with ASN_OK; a missing index or priority is -1.
TEST(WritePropertyRequest, DecodesInPlace) {
  const struct {
    const char* name;
    const char* octets;
    int32_t array_index;
    int32_t value_at;  // offset of the value's contents, -1 absent
    uint32_t value_length;
    int32_t priority;
  } cases[] = {
      {"no priority", "0C 00 80 00 03 19 55 3E 44 41 A8 00 00 3F", -1, 8, 5, -1},
      {"priority 8", "0C 00 80 00 03 19 55 3E 44 41 A8 00 00 3F 49 08", -1, 8, 5, 8},
      {"array index", "0C 00 40 00 01 19 57 29 03 3E 00 3F 49 10", 3, 10, 1, 16},
      {"empty value", "0C 00 80 00 03 19 55 3E 3F", -1, 8, 0, -1},
      {"ends before the value", "0C 00 80 00 03 19 55", -1, -1, 0, -1},
      {"value cut short", "0C 00 80 00 03 19 55 3E 44 41 A8", -1, -1, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes octets = Hex(c.octets);
    AsnCursor cursor = AsnCursorOverConst(octets.data(), uint32_t(octets.size()));
    AsnWritePropertyRequest r;
    ASSERT_EQ(AsnDecodeWritePropertyRequest(&cursor, &r), ASN_OK);
    EXPECT_EQ(r.object_id, octets.data() + 1);
    EXPECT_EQ(r.property, octets[6]);
    EXPECT_EQ(r.array_index, c.array_index);
    EXPECT_EQ(r.value, c.value_at < 0 ? nullptr : octets.data() + c.value_at);
    EXPECT_EQ(r.value_length, c.value_length);
    EXPECT_EQ(r.priority, c.priority);
  }
  // A cursor with null bounds decodes to an empty request (null pointers, priority -1) with
  // ASN_OK. A null cursor or a null request is ASN_MISSING_RECORD.
  AsnCursor none = {nullptr, nullptr};
  AsnWritePropertyRequest r;
  ASSERT_EQ(AsnDecodeWritePropertyRequest(&none, &r), ASN_OK);
  EXPECT_EQ(r.object_id, nullptr);
  EXPECT_EQ(r.value, nullptr);
  EXPECT_EQ(r.priority, -1);
  EXPECT_EQ(AsnDecodeWritePropertyRequest(nullptr, &r), ASN_MISSING_RECORD);
  EXPECT_EQ(AsnDecodeWritePropertyRequest(&none, nullptr), ASN_MISSING_RECORD);
}

}  // namespace
