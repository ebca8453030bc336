// The datatype table and the generic list codec over it, checked against
// octets written by hand from the BACnet encoding rules.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "bacnet/asn_datatype.h"
#include "bacnet/asn_primitive.h"
#include "bacnet/week_n_day.h"
#include "tests/bacnet/support/counting_allocator.h"
#include "tests/bacnet/support/hex.h"
#include "tests/bacnet/support/samples.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each code appears once, and AsnDatatypeFind returns the address of that very row, not of a copy.
TEST(DatatypeTable, EveryCodeHasOneRowAndNothingElseDoes) {
  std::set<int32_t> codes;
  for (const AsnDatatype& row : AsnDatatypeRows()) {
    EXPECT_TRUE(codes.insert(row.code).second) << row.code;
    EXPECT_EQ(AsnDatatypeFind(row.code), &row);
  }
  // The codes 0 through ASN_TYPE_LAST give ASN_TYPE_LAST + 1 rows; the three rows beyond those
  // carry negative codes.
  EXPECT_EQ(codes.size(), size_t(ASN_TYPE_LAST + 1 + 3));
  // The sweep fixes which negative codes exist: -3, -4 and -5 are found, while -1 and -2 are not.
  for (int32_t code = -5; code <= ASN_TYPE_LAST; ++code)
    EXPECT_EQ(AsnDatatypeFind(code) != nullptr, code >= 0 || code <= -3) << code;
  // Codes on both sides of the table, and a code far outside it, all find nothing.
  for (int32_t code : {ASN_TYPE_LAST + 1, -6, -1, -2, 1000, INT32_MIN})
    EXPECT_EQ(AsnDatatypeFind(code), nullptr);
  // The proprietary raw row is among the negative rows, and its element is one VelmoraRawData.
  ASSERT_NE(AsnDatatypeFind(ASN_TYPE_RAW_PROPRIETARY), nullptr);
  EXPECT_EQ(AsnDatatypeFind(ASN_TYPE_RAW_PROPRIETARY)->size, int32_t(sizeof(VelmoraRawData)));
}

// Element sizes are those of the records the decoders write.
TEST(DatatypeTable, ElementSizesAreThoseOfTheRecords) {
  struct Case {
    int32_t code;
    size_t size;
  };
  const Case cases[] = {
      {ASN_TYPE_NULL, 0},
      {ASN_TYPE_BOOLEAN, sizeof(uint8_t)},
      {ASN_TYPE_UNSIGNED, sizeof(uint32_t)},
      {ASN_TYPE_SIGNED, sizeof(int32_t)},
      {ASN_TYPE_REAL, sizeof(float)},
      {ASN_TYPE_DOUBLE, sizeof(double)},
      {ASN_TYPE_OCTET_STRING, sizeof(VelmoraOctetString)},
      {ASN_TYPE_CHAR_STRING, sizeof(VelmoraCharString)},
      {ASN_TYPE_BIT_STRING, sizeof(VelmoraBitString)},
      {ASN_TYPE_ENUMERATED, sizeof(uint32_t)},
      {ASN_TYPE_DATE, sizeof(VelmoraDate)},
      {ASN_TYPE_TIME, sizeof(VelmoraTime)},
      {ASN_TYPE_OBJECT_ID, sizeof(VelmoraObjectId)},
      {ASN_TYPE_TEXT_DBCS, sizeof(VelmoraDbcsString)},
      {ASN_TYPE_PRIORITY_VALUE, sizeof(VelmoraPriorityValue)},
      {ASN_TYPE_ADDRESS, sizeof(VelmoraAddress)},
      {ASN_TYPE_DATE_TIME, sizeof(VelmoraDateTime)},
      {ASN_TYPE_WEEK_N_DAY, sizeof(VelmoraWeekNDay)},
      {ASN_TYPE_RAW_RESERVED, sizeof(VelmoraRawData)},
      {ASN_TYPE_RAW_STANDARD, sizeof(VelmoraRawData)},
  };
  // Each listed code must be found; the size is the width of one decoded element.
  for (const auto& c : cases)
    EXPECT_EQ(AsnDatatypeFind(c.code)->size, int32_t(c.size)) << c.code;
  // The text datatypes hold -1, as they have no fixed element width; packed texts are measured by
  // their terminators, as in the buffer-size test below.
  for (int32_t code : {ASN_TYPE_TEXT_ANSI, ASN_TYPE_TEXT_JIS, ASN_TYPE_TEXT_UCS4,
                       ASN_TYPE_TEXT_UCS2, ASN_TYPE_TEXT_ISO8859})
    EXPECT_EQ(AsnDatatypeFind(code)->size, -1) << code;
}

// Every datatype has its decoder and encoder; the raw rows only encode, and
// only they answer "no decoder". The decoded-size function is there exactly
// for the datatypes whose decoded values have variable parts.
TEST(DatatypeTable, EveryDatatypeHasItsCodec) {
  // Datatype codes whose rows must carry a decoded_size function. The check runs both ways: a row
  // outside this set must have none.
  const std::set<int32_t> variableParts = {6,  7,  13, 14, 15, 16, 17, 18, 27, 28, 29,
                                           33, 39, 40, 41, 42, 43, 46, 50, 54, 55};
  for (const AsnDatatype& row : AsnDatatypeRows()) {
    SCOPED_TRACE(row.code);
    EXPECT_NE(row.encode, nullptr);
    CountingAllocator a;
    VelmoraAnyValue v{};
    // Decoding zero octets from a null pointer: only the raw rows, which have negative codes,
    // answer ASN_NO_DECODER.
    EXPECT_EQ(AsnDecodeValue(&row, nullptr, 0, &v, a.get()),
              row.code < 0 ? ASN_NO_DECODER : ASN_OK);
    // No octets are one value where every field is optional.
    VelmoraAnyValueFree(a.get(), &v);
    // A value with no buffer and a count of 0 encodes to nothing, so four octets of room are
    // enough for every row, the raw ones included.
    uint8_t out[4];
    AsnCursor cur = AsnCursorOver(out, sizeof out);
    const VelmoraAnyValue none = {row.code, nullptr, 0, 0};
    EXPECT_EQ(AsnEncodeTypedArray(&none, &cur), ASN_OK);
    // Raw rows stop here, since they have no decoder to check.
    if (row.code < 0) {
      EXPECT_EQ(row.decode, nullptr);
      continue;
    }
    EXPECT_NE(row.decode, nullptr);
    EXPECT_EQ(row.decoded_size != nullptr, variableParts.count(row.code) == 1);
  }
}

// AsnNextDatatype reads the tag at the cursor without consuming it. For tag 7 the result also
// depends on the content octets: the same tag yields ANSI, ISO 8859 or a general character string
// across these cases.
TEST(DatatypeTable, NextDatatypeFollowsTheApplicationTag) {
  struct Case {
    Bytes octets;
    int32_t datatype;
  };
  // Context tags, application tag 13 and empty input all give ASN_TYPE_NONE.
  const Case cases[] = {
      {{0x00}, ASN_TYPE_NULL},
      {{0x21, 0x05}, ASN_TYPE_UNSIGNED},
      {{0x44, 0, 0, 0, 0}, ASN_TYPE_REAL},
      {{0x91, 0x01}, ASN_TYPE_ENUMERATED},
      {{0xC4, 0x02, 0x00, 0x00, 0x01}, ASN_TYPE_OBJECT_ID},
      {{0x73, 0x00, 'a', 'b'}, ASN_TYPE_TEXT_ANSI},
      {{0x73, 0x05, 'a', 'b'}, ASN_TYPE_TEXT_ISO8859},
      {{0x74, 0x00, 'a', 0x00, 'b'}, ASN_TYPE_CHAR_STRING},
      {{0x09, 0x01}, ASN_TYPE_NONE},  // context tag
      {{0xD1, 0x00}, ASN_TYPE_NONE},  // tag 13 is no datatype
      {{}, ASN_TYPE_NONE},
  };
  for (const auto& c : cases) {
    AsnCursor cur = AsnCursorOverConst(c.octets.data(), uint32_t(c.octets.size()));
    EXPECT_EQ(AsnNextDatatype(&cur), c.datatype) << testing::PrintToString(c.octets);
  }
}

// Three application-tagged Unsigned values of one content octet each, two octets per element.
const Bytes kThreeUnsigned = {0x21, 0x01, 0x21, 0x02, 0x21, 0x03};

// Decoded size 12 is 3 elements times sizeof(uint32_t). With only 8 octets of buffer the decode
// returns ASN_NO_SPACE, yet type and count still report all three values.
TEST(DatatypeList, DecodesThreeUnsignedIntoTheCallersBuffer) {
  const AsnDatatype* row = AsnDatatypeFind(ASN_TYPE_UNSIGNED);
  // Aligned so that the uint32_t elements can be written into it in place.
  alignas(8) uint8_t buf[16];
  VelmoraAnyValue v{};
  ASSERT_TRUE(VelmoraAnyValueInitEmpty(&v, buf, sizeof buf));
  EXPECT_EQ(AsnDecodedSizeList(row, kThreeUnsigned.data(), 6), 12u);
  ASSERT_EQ(AsnDecodeValueList(row, kThreeUnsigned.data(), 6, &v, nullptr), ASN_OK);
  EXPECT_EQ(v.type, ASN_TYPE_UNSIGNED);
  EXPECT_EQ(v.count, 3u);
  EXPECT_EQ(AsnValueBufferSize(&v), 12u);
  uint32_t got[3];
  std::memcpy(got, buf, sizeof got);
  EXPECT_EQ(got[0], 1u);
  EXPECT_EQ(got[1], 2u);
  EXPECT_EQ(got[2], 3u);

  ASSERT_TRUE(VelmoraAnyValueInitEmpty(&v, buf, 8));
  EXPECT_EQ(AsnDecodeValueList(row, kThreeUnsigned.data(), 6, &v, nullptr), ASN_NO_SPACE);
  EXPECT_EQ(v.count, 3u);
  EXPECT_EQ(v.type, ASN_TYPE_UNSIGNED);
}

// Sample encodings taken from the shared test samples.
const Bytes kBinding = Hex(kAddressBindingHex);
const Bytes kDestination = Hex(kDestinationHex);
const Bytes kReference = Hex(kReferenceHex);

// A list counts values of its datatype, each as many encoded elements as
// the datatype's production spans, up to the end or a closing tag.
TEST(DatatypeList, CountsValuesOfTheRow) {
  struct Case {
    const char* name;
    int32_t code;
    Bytes octets;
    uint32_t count;
  };
  // A value may span several elements. Trailing optional fields belong to the reference before
  // them, so that case still counts 2. Date then time make one date-time. A closing tag or a
  // partial binding ends the count, and Null, Real and Enumerated each count as one priority
  // value.
  const Case cases[] = {
      {"three unsigned", ASN_TYPE_UNSIGNED, kThreeUnsigned, 3},
      {"closing tag ends the list",
       ASN_TYPE_UNSIGNED,
       {0x21, 0x01, 0x21, 0x02, 0x3F, 0x21, 0x03},
       2},
      {"one destination", ASN_TYPE_DESTINATION, kDestination, 1},
      {"two destinations", ASN_TYPE_DESTINATION, Cat({kDestination, kDestination}), 2},
      {"one address binding", ASN_TYPE_ADDRESS_BINDING, kBinding, 1},
      {"binding then a closing tag", ASN_TYPE_ADDRESS_BINDING, Cat({kBinding, {0x3F}, kBinding}),
       1},
      {"binding cut short", ASN_TYPE_ADDRESS_BINDING,
       Cat({kBinding, {0xC4, 0x02, 0x00, 0x00, 0x02, 0x21, 0x00}}), 1},
      {"two references", ASN_TYPE_DEV_OBJ_PROP_REF, Cat({kReference, kReference}), 2},
      {"reference with index and device", ASN_TYPE_DEV_OBJ_PROP_REF,
       Cat({kReference, {0x29, 0x02, 0x3C, 0x02, 0x00, 0x00, 0x07}, kReference}), 2},
      {"date-times",
       ASN_TYPE_DATE_TIME,
       {0xA4, 0x7A, 0x0C, 0x18, 0x04, 0xB4, 0x0C, 0x1E, 0x00, 0x00},
       1},
      {"priority values of two types",
       ASN_TYPE_PRIORITY_VALUE,
       {0x00, 0x44, 0, 0, 0, 0, 0x91, 0x01},
       3},
      {"empty", ASN_TYPE_ADDRESS_BINDING, {}, 0},
  };
  for (const auto& c : cases) {
    AsnCursor cur = AsnCursorOverConst(c.octets.data(), uint32_t(c.octets.size()));
    EXPECT_EQ(AsnListCount(AsnDatatypeFind(c.code), &cur), c.count) << c.name;
  }
}

// A codec for a constructed datatype decodes one whole value per call; the
// list decode calls it once per value and never past the end of the data.
int gStubCalls = 0;
int gStubCallsAtEnd = 0;
// Steps over three elements per call and returns early if a skip reports no progress. Calls made
// with the cursor already at the end are counted apart.
void DecodeBindingStub(AsnCursor* cursor, void*, uint8_t**, uint32_t*) {
  ++gStubCalls;
  if (cursor->current >= cursor->end) {
    ++gStubCallsAtEnd;
    return;
  }
  for (int element = 0; element < 3; ++element) {
    const int32_t n = AsnTagSkipElement(cursor->current, cursor->end);
    if (n <= 0) return;
    cursor->current += n;
  }
}

TEST(DatatypeList, DecodeCallsTheCodecOncePerValue) {
  // A stub row of element size 20 with no encoder or size function. The list's decoded size is
  // then 20 per whole value counted.
  const AsnDatatype stub = {ASN_TYPE_ADDRESS_BINDING, 20, DecodeBindingStub, nullptr, nullptr};
  const Bytes lists[] = {kBinding, Cat({kBinding, kBinding}),
                         Cat({kBinding, {0xC4, 0x02, 0x00, 0x00, 0x02, 0x21, 0x00}})};
  const uint32_t counts[] = {1, 2, 1};
  for (size_t i = 0; i < std::size(lists); ++i) {
    SCOPED_TRACE(i);
    const auto n = uint32_t(lists[i].size());
    EXPECT_EQ(AsnDecodedSizeList(&stub, lists[i].data(), n), 20 * counts[i]);
    alignas(8) uint8_t buf[64];
    VelmoraAnyValue v{};
    ASSERT_TRUE(VelmoraAnyValueInitEmpty(&v, buf, sizeof buf));
    // Reset per list, so each iteration counts only its own decode.
    gStubCalls = gStubCallsAtEnd = 0;
    ASSERT_EQ(AsnDecodeValueList(&stub, lists[i].data(), n, &v, nullptr), ASN_OK);
    EXPECT_EQ(v.count, counts[i]);
    EXPECT_EQ(gStubCalls, int(counts[i]));
    // The list decode never calls the codec with no data left, and it does not hand it the partial
    // binding.
    EXPECT_EQ(gStubCallsAtEnd, 0);
  }
}

// With no buffer but an allocator, one octet string (tag 6, extended length 5) takes a single
// allocation: the record, followed directly by its 5 octets, with data pointing just past the
// record.
TEST(DatatypeList, OctetStringTakesOneBlockOfRecordAndOctets) {
  const Bytes octets = {0x65, 0x05, 0x10, 0x20, 0x30, 0x40, 0x50};
  CountingAllocator a;
  VelmoraAnyValue v{};
  ASSERT_TRUE(VelmoraAnyValueInitEmpty(&v, nullptr, 0));
  ASSERT_EQ(AsnDecodeValue(AsnDatatypeFind(ASN_TYPE_OCTET_STRING), octets.data(), 7, &v, a.get()),
            ASN_OK);
  ASSERT_EQ(a.sizes.size(), 1u);
  EXPECT_EQ(a.sizes[0], sizeof(VelmoraOctetString) + 5);
  EXPECT_EQ(v.capacity, sizeof(VelmoraOctetString) + 5);
  auto* s = static_cast<VelmoraOctetString*>(v.buffer);
  EXPECT_EQ(s->length, 5u);
  EXPECT_EQ(s->data, static_cast<uint8_t*>(v.buffer) + sizeof(VelmoraOctetString));
  EXPECT_EQ(std::memcmp(s->data, octets.data() + 2, 5), 0);
  // Freeing goes back through the same allocator; the intact guards show that nothing was written
  // outside the block.
  EXPECT_TRUE(VelmoraAnyValueFree(a.get(), &v));
  EXPECT_TRUE(a.guards_intact);
}

// When the allocator refuses, the decode returns ASN_NO_MEMORY and leaves no buffer, yet type and
// count are already filled in.
TEST(DatatypeList, AllocatorFailureKeepsTypeAndCount) {
  CountingAllocator a;
  a.refuse = true;
  VelmoraAnyValue v{};
  ASSERT_TRUE(VelmoraAnyValueInitEmpty(&v, nullptr, 0));
  EXPECT_EQ(
      AsnDecodeValueList(AsnDatatypeFind(ASN_TYPE_UNSIGNED), kThreeUnsigned.data(), 6, &v, a.get()),
      ASN_NO_MEMORY);
  EXPECT_EQ(v.type, ASN_TYPE_UNSIGNED);
  EXPECT_EQ(v.count, 3u);
  EXPECT_EQ(v.buffer, nullptr);
}

// With neither buffer nor allocator, the decode only counts: it returns ASN_OK with type and count
// set, and with no buffer or capacity.
TEST(DatatypeList, WithNeitherBufferNorAllocatorOnlyTypeAndCount) {
  VelmoraAnyValue v{};
  ASSERT_TRUE(VelmoraAnyValueInitEmpty(&v, nullptr, 0));
  ASSERT_EQ(
      AsnDecodeValueList(AsnDatatypeFind(ASN_TYPE_UNSIGNED), kThreeUnsigned.data(), 6, &v, nullptr),
      ASN_OK);
  EXPECT_EQ(v.type, ASN_TYPE_UNSIGNED);
  EXPECT_EQ(v.count, 3u);
  EXPECT_EQ(v.buffer, nullptr);
  EXPECT_EQ(v.capacity, 0u);
}

// 0x24 announces 4 content octets, but only 1 follows. The decode stops after the one whole value
// and still returns ASN_OK.
TEST(DatatypeList, TruncatedElementIsNotWalkedInto) {
  const Bytes octets = {0x21, 0x01, 0x24, 0x01};  // second element cut short
  VelmoraAnyValue v{};
  ASSERT_TRUE(VelmoraAnyValueInitEmpty(&v, nullptr, 0));
  ASSERT_EQ(AsnDecodeValueList(AsnDatatypeFind(ASN_TYPE_UNSIGNED), octets.data(), 4, &v, nullptr),
            ASN_OK);
  EXPECT_EQ(v.count, 1u);
}

// The capacity of 8 holds two of the three reals. The encoder writes those two, tag 0x44 followed
// by the float bits, and then returns ASN_BAD_BUFFER, leaving both in the output.
TEST(DatatypeEncode, ThreeRealsFromRoomForTwoWriteTwoThenFail) {
  const float reals[3] = {1.0f, 2.0f, 3.0f};
  alignas(8) uint8_t buf[sizeof reals];
  std::memcpy(buf, reals, sizeof reals);
  VelmoraAnyValue v{};
  ASSERT_TRUE(VelmoraAnyValueInitCount(&v, ASN_TYPE_REAL, buf, 8, 3));
  uint8_t out[32];
  AsnCursor cur = AsnCursorOver(out, sizeof out);
  EXPECT_EQ(AsnEncodeTypedArray(&v, &cur), ASN_BAD_BUFFER);
  const Bytes two = {0x44, 0x3F, 0x80, 0x00, 0x00, 0x44, 0x40, 0x00, 0x00, 0x00};
  EXPECT_EQ(Bytes(out, cur.current), two);
}

// A null value gives ASN_MISSING_RECORD, a code past ASN_TYPE_LAST gives ASN_NO_CODEC, and a count
// of 0 with a null buffer writes nothing and succeeds. A count of 1 with a null buffer is refused.
TEST(DatatypeEncode, Refusals) {
  uint8_t out[8];
  AsnCursor cur = AsnCursorOver(out, sizeof out);
  VelmoraAnyValue v{};
  EXPECT_EQ(AsnEncodeTypedArray(nullptr, &cur), ASN_MISSING_RECORD);
  v.type = ASN_TYPE_LAST + 1;
  EXPECT_EQ(AsnEncodeTypedArray(&v, &cur), ASN_NO_CODEC);
  ASSERT_TRUE(VelmoraAnyValueInitCount(&v, ASN_TYPE_UNSIGNED, nullptr, 0, 0));
  EXPECT_EQ(AsnEncodeTypedArray(&v, &cur), ASN_OK);
  EXPECT_EQ(cur.current, out);
  v = {2, nullptr, 4, 1};
  EXPECT_EQ(AsnEncodeTypedArray(&v, &cur), ASN_BAD_BUFFER);
}

// Raw data is copied out verbatim. Three octets of room cannot take the four octets, so the result
// is ASN_NO_ROOM.
TEST(DatatypeEncode, RawOctetsGoOutAsTheyCame) {
  const uint8_t octets[] = {0x0E, 0x21, 0x05, 0x0F};
  VelmoraRawData raw = {sizeof octets, octets};
  VelmoraAnyValue v{};
  ASSERT_TRUE(VelmoraAnyValueInit(&v, ASN_TYPE_RAW_PROPRIETARY, &raw, sizeof raw));
  uint8_t out[8];
  AsnCursor cur = AsnCursorOver(out, 3);
  EXPECT_EQ(AsnEncodeTypedArray(&v, &cur), ASN_NO_ROOM);
  cur = AsnCursorOver(out, sizeof out);
  ASSERT_EQ(AsnEncodeTypedArray(&v, &cur), ASN_OK);
  EXPECT_EQ(Bytes(out, cur.current), Bytes(octets, octets + 4));
}

// The literal "ab\0c" has its implicit terminator too, so it holds two texts in 5 bytes. A count
// running past the capacity, 2 Unsigned needing 8 bytes in 4, and type -1 all measure 0.
TEST(DatatypeBufferSize, MeasuresPackedTexts) {
  char texts[] = "ab\0c";  // two ANSI texts with their terminators: 5 bytes
  VelmoraAnyValue v{};
  ASSERT_TRUE(VelmoraAnyValueInitCount(&v, ASN_TYPE_TEXT_ANSI, texts, sizeof texts, 2));
  EXPECT_EQ(AsnValueBufferSize(&v), 5u);
  v.count = 3;  // a third text is not there
  EXPECT_EQ(AsnValueBufferSize(&v), 0u);
  ASSERT_TRUE(VelmoraAnyValueInitCount(&v, ASN_TYPE_UNSIGNED, texts, 4, 2));  // 8 bytes in 4
  EXPECT_EQ(AsnValueBufferSize(&v), 0u);
  v = {-1, texts, 5, 1};
  EXPECT_EQ(AsnValueBufferSize(&v), 0u);
}

}  // namespace

namespace {

// A status of 0 is ASN_OK; a datatype of -1 is where no row is chosen.
struct ByPropertyCase {
  const char* name;
  uint32_t object_type, property;
  int32_t array_index;
  Bytes octets;
  int32_t status, datatype;
  uint32_t count;
};

// array_index -1 asks for the whole property, and 0 asks for the array length. With no octets, the
// any-primitive case ends with type 0 and count 0.
const ByPropertyCase kByProperty[] = {
    {"array length is Unsigned", 8, 76, 0, {0x21, 0x02}, 0, 2, 1},
    {"whole array as a list",
     8,
     76,
     -1,
     {0xC4, 0x02, 0x00, 0x00, 0x01, 0xC4, 0x00, 0x00, 0x00, 0x05},
     0,
     12,
     2},
    {"one array element", 8, 76, 2, {0xC4, 0x00, 0x00, 0x00, 0x05}, 0, 12, 1},
    {"Null for an Unsigned property", 8, 11, -1, {0x00}, 0, 0, 1},
    {"Null for a Real property", 0, 85, -1, {0x00}, 0, 0, 1},
    {"list property", 13, 7, -1, {0x21, 0x01, 0x21, 0x02, 0x21, 0x03}, 0, 2, 3},
    {"name in one character set", 8, 77, -1, {0x73, 0x05, 'a', 'b'}, 0, 18, 1},
    {"any primitive", 17, 85, -1, {0x91, 0x02}, 0, 9, 1},
    {"any primitive, empty", 17, 85, -1, {}, 0, 0, 0},
    {"unknown property", 0, 2, -1, {0x21, 0x01}, ASN_NO_PROPERTY_TYPE, -1, 0},
    {"one priority slot", 1, 87, 1, {0x44, 0x41, 0x20, 0, 0}, 0, 19, 1},
    {"event parameter",
     9,
     83,
     -1,
     {0x5E, 0x09, 0x0A, 0x1C, 0, 0, 0, 0, 0x2C, 0x42, 0xC8, 0, 0, 0x3C, 0x3F, 0x80, 0, 0, 0x5F},
     0,
     43,
     1},
};

// Each case decodes into a 256-byte stack buffer with no allocator and is checked for status and
// chosen type. On success the value is encoded again and must give back exactly the input octets,
// so the chosen row must round-trip.
TEST(DatatypeByProperty, ChoosesTheRowFromThePropertyAndItsOctets) {
  for (const auto& c : kByProperty) {
    SCOPED_TRACE(c.name);
    alignas(8) uint8_t buf[256];
    VelmoraAnyValue v{};
    ASSERT_TRUE(VelmoraAnyValueInitEmpty(&v, buf, sizeof buf));
    EXPECT_EQ(AsnDecodeByProperty(c.object_type, c.property, c.array_index, c.octets.data(),
                                  uint32_t(c.octets.size()), &v, nullptr),
              c.status);
    EXPECT_EQ(v.type, c.datatype);
    if (c.status == 0) {
      EXPECT_EQ(v.count, c.count);
      Bytes out(c.octets.size() + 4);
      AsnCursor cur = AsnCursorOver(out.data(), uint32_t(out.size()));
      ASSERT_EQ(AsnEncodeTypedArray(&v, &cur), ASN_OK);
      out.resize(size_t(cur.current - out.data()));
      EXPECT_EQ(out, c.octets);
    }
  }
}

}  // namespace
