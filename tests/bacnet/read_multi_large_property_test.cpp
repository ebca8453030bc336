// Answers of a current-revision device, whose standard properties may lie
// above the 22 bits the property enumeration once had (2B 40 00 26 is
// context tag 2 holding 4194342): the syntax checker, the one-pass scan,
// the measure and the decoders take such a result as a property the tables
// do not know, and the results beside it as before.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bacnet/asn_check.h"
#include "bacnet/asn_datatype.h"
#include "bacnet/asn_read_multi.h"
#include "bacnet/asn_read_multi_scan.h"
#include "bacnet/asn_service.h"
#include "bacnet/asn_value_decode.h"
#include "bacnet/asn_value_walk.h"
#include "tests/bacnet/support/counting_allocator.h"
#include "tests/bacnet/support/hex.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kLightingOutput = 54;
constexpr uint32_t kNewProperty = 4194342;    // 0x400026, three octets
constexpr uint32_t kNextProperty = 4194343;   // 0x400027
constexpr uint32_t kErrorProperty = 4194344;  // 0x400028
constexpr uint32_t kFourOctetProperty = 0x01000000;

// The form of the answer a lighting output gave to "read all", and an
// analog input beside it.
const Bytes kAck = Cat({
    Hex("0C 0D 80 00 01 1E"),                    // lighting-output 1
    Hex("29 55 4E 44 42 C8 00 00 4F"),           // present-value 100.0
    Hex("29 A4 4E 44 42 C8 00 00 4F"),           // tracking-value 100.0
    Hex("2A 01 7A 4E 91 00 4F"),                 // in-progress: idle
    Hex("2A 01 7C 4E 09 01 1C 42 C8 00 00 4F"),  // lighting-command, constructed
    Hex("2B 40 00 26 4E 91 01 4F"),              // 4194342: an Enumerated
    Hex("2B 40 00 27 4E 0E 21 05 0F 4F"),        // 4194343: constructed
    Hex("2C 01 00 00 00 4E 21 07 4F"),           // 0x01000000: an Unsigned
    Hex("2B 40 00 28 5E 91 02 91 20 5F"),        // 4194344: unknown-property
    Hex("1F"),
    Hex("0C 00 00 00 01 1E"),                       // analog-input 1
    Hex("29 55 4E 44 41 AC 00 00 4F"),              // present-value 21.5
    Hex("2B 40 00 26 39 02 4E 74 00 61 62 63 4F"),  // 4194342[2]: "abc"
    Hex("1F"),
});

TEST(ReadMultiLargeProperty, TheCheckAndTheScanAcceptTheAnswer) {
  const auto n = uint32_t(kAck.size());
  EXPECT_EQ(AsnCheckComplexAck(BACNET_SERVICE_READ_PROPERTY_MULTIPLE, kAck.data(), n), 0u);
  EXPECT_TRUE(AsnScanReadMultiAck(kAck.data(), n, nullptr));
  AsnValueWalk walk;
  AsnValueWalkInit(&walk);
  EXPECT_EQ(AsnCheckComplexAckWalk(BACNET_SERVICE_READ_PROPERTY_MULTIPLE, kAck.data(), n, &walk),
            0u);
  // Five octets are one too many for a property identifier.
  const Bytes five = Cat({Hex("0C 00 00 00 01 1E 2D 05 01 00 00 00 00 4E 21 07 4F 1F")});
  EXPECT_NE(
      AsnCheckComplexAck(BACNET_SERVICE_READ_PROPERTY_MULTIPLE, five.data(), uint32_t(five.size())),
      0u);
  EXPECT_FALSE(AsnScanReadMultiAck(five.data(), uint32_t(five.size()), nullptr));
}

struct Expected {
  uint32_t property;
  uint32_t array_index;
  bool success;
  int32_t type;
  uint32_t capacity;  // of the value's block: the decoded size
};

// Each value's datatype and the size of its block: a Real, an Enumerated
// and an Unsigned take four bytes; a value no tag types is kept as its
// octets behind the raw record; the text its characters and a NUL.
constexpr uint32_t kRaw = sizeof(VelmoraRawData);
const Expected kLighting[] = {
    {85, VELMORA_NO_INDEX, true, ASN_TYPE_REAL, 4},
    {164, VELMORA_NO_INDEX, true, ASN_TYPE_REAL, 4},
    {378, VELMORA_NO_INDEX, true, ASN_TYPE_ENUMERATED, 4},
    {380, VELMORA_NO_INDEX, true, ASN_TYPE_RAW_RESERVED, 7 + kRaw},
    {kNewProperty, VELMORA_NO_INDEX, true, ASN_TYPE_ENUMERATED, 4},
    {kNextProperty, VELMORA_NO_INDEX, true, ASN_TYPE_RAW_PROPRIETARY, 4 + kRaw},
    {kFourOctetProperty, VELMORA_NO_INDEX, true, ASN_TYPE_UNSIGNED, 4},
    {kErrorProperty, VELMORA_NO_INDEX, false, ASN_TYPE_NONE, 0},
};
const Expected kInput[] = {
    {85, VELMORA_NO_INDEX, true, ASN_TYPE_REAL, 4},
    {kNewProperty, 2, true, ASN_TYPE_TEXT_ANSI, 4},
};

void ExpectResults(const VelmoraReadMultiResult& r, const Expected* expected, uint32_t n) {
  ASSERT_EQ(r.count, n);
  ASSERT_EQ(r.capacity, n);
  for (uint32_t i = 0; i < n; ++i) {
    SCOPED_TRACE("result " + std::to_string(i));
    const VelmoraReadResult& e = r.results[i];
    EXPECT_EQ(e.property, expected[i].property);
    EXPECT_EQ(e.array_index, expected[i].array_index);
    EXPECT_EQ(e.success, expected[i].success ? 1 : 0);
    EXPECT_EQ(e.value.type, expected[i].type);
    EXPECT_EQ(e.value.capacity, expected[i].capacity);
  }
}

TEST(ReadMultiLargeProperty, EveryResultIsDecodedAndSized) {
  // The decoder reads only what the checker accepted.
  ASSERT_EQ(
      AsnCheckComplexAck(BACNET_SERVICE_READ_PROPERTY_MULTIPLE, kAck.data(), uint32_t(kAck.size())),
      0u);
  CountingAllocator a;
  VelmoraReadMultiResult results[2] = {};
  ASSERT_EQ(AsnDecodeReadMultiAck(kAck.data(), uint32_t(kAck.size()), results, 2, a.get()), ASN_OK);
  EXPECT_EQ(results[0].object_id.type, kLightingOutput);
  EXPECT_EQ(results[0].object_id.instance, 1u);
  ExpectResults(results[0], kLighting, 8);
  ExpectResults(results[1], kInput, 2);

  const VelmoraReadResult& command = results[0].results[3];
  const auto* raw = static_cast<const VelmoraRawData*>(command.value.buffer);
  EXPECT_EQ(Bytes(raw->data, raw->data + raw->length), Hex("09 01 1C 42 C8 00 00"));
  const VelmoraReadResult& error = results[0].results[7];
  EXPECT_EQ(error.error.error_class, 2u);
  EXPECT_EQ(error.error.error_code, 32u);
  EXPECT_STREQ(static_cast<const char*>(results[1].results[1].value.buffer), "abc");

  // Two arrays and nine values.
  EXPECT_EQ(a.live, 11);
  EXPECT_TRUE(VelmoraReadMultiResultFreeAll(a.get(), results, 2));
  EXPECT_EQ(a.live, 0);
  EXPECT_TRUE(a.guards_intact);
}

// The answer as a list of read-access results: measured and decoded
// through a walk, or by the list codec alone, to the same records.
TEST(ReadMultiLargeProperty, TheListCodecDecodesItAlikeWithAndWithoutAWalk) {
  const AsnDatatype* row = AsnDatatypeFind(ASN_TYPE_READ_ACCESS_RESULT);
  const auto n = uint32_t(kAck.size());
  Bytes encoded[2];
  uint32_t sizes[2] = {};
  for (int walked = 0; walked < 2; ++walked) {
    SCOPED_TRACE(walked ? "walked" : "plain");
    AsnValueWalk walk;
    AsnValueWalkInit(&walk);
    AsnValueWalk* w = walked ? &walk : nullptr;
    if (w) {
      ASSERT_EQ(AsnCheckComplexAckWalk(BACNET_SERVICE_READ_PROPERTY_MULTIPLE, kAck.data(), n, w),
                0u);
    }
    const uint32_t size =
        w ? AsnDecodedSizeList(row, kAck.data(), n, w) : AsnDecodedSizeList(row, kAck.data(), n);
    sizes[walked] = size;
    std::vector<uint64_t> buffer(size / 8 + 1);
    VelmoraAnyValue value = {ASN_TYPE_NONE, buffer.data(), size, 0};
    ASSERT_EQ(w ? AsnDecodeValueList(row, kAck.data(), n, &value, nullptr, w)
                : AsnDecodeValueList(row, kAck.data(), n, &value, nullptr),
              ASN_OK);
    ASSERT_EQ(value.count, 2u);
    const auto* list = static_cast<const VelmoraReadAccessResult*>(value.buffer);
    EXPECT_EQ(list[0].count, 8u);
    EXPECT_EQ(list[0].results[4].property, kNewProperty);
    EXPECT_EQ(list[0].results[5].value.type, ASN_TYPE_RAW_PROPRIETARY);
    EXPECT_EQ(list[1].count, 2u);
    EXPECT_EQ(list[1].results[1].property, kNewProperty);
    // Encoded again, the records give the octets they came from.
    encoded[walked].assign(kAck.size() + 64, 0);
    AsnCursor cursor = AsnCursorOver(encoded[walked].data(), uint32_t(encoded[walked].size()));
    ASSERT_EQ(AsnEncodeTypedArray(&value, &cursor), ASN_OK);
    encoded[walked].resize(size_t(cursor.current - encoded[walked].data()));
  }
  EXPECT_EQ(sizes[0], sizes[1]);
  EXPECT_EQ(encoded[0], encoded[1]);
}

TEST(ReadMultiLargeProperty, AReadPropertyAnswerOfSuchAPropertyIsKeptRaw) {
  const Bytes ack = Hex("0C 0D 80 00 01 1B 40 00 26 3E 09 01 1C 42 C8 00 00 3F");
  const auto n = uint32_t(ack.size());
  ASSERT_EQ(AsnCheckComplexAck(BACNET_SERVICE_READ_PROPERTY, ack.data(), n), 0u);
  CountingAllocator a;
  AsnCursor cursor = AsnCursorOverConst(ack.data(), n);
  VelmoraObjPropRef echo{};
  VelmoraAnyValue value{};
  ASSERT_EQ(AsnDecodeReadPropertyAck(&cursor, &echo, &value, a.get()), ASN_OK);
  EXPECT_EQ(echo.object_id.type, kLightingOutput);
  EXPECT_EQ(echo.property, kNewProperty);
  EXPECT_EQ(echo.array_index, VELMORA_NO_INDEX);
  EXPECT_EQ(value.type, ASN_TYPE_RAW_PROPRIETARY);
  EXPECT_EQ(value.capacity, 7 + kRaw);
  const auto* raw = static_cast<const VelmoraRawData*>(value.buffer);
  EXPECT_EQ(Bytes(raw->data, raw->data + raw->length), Hex("09 01 1C 42 C8 00 00"));
  VelmoraAnyValueFree(a.get(), &value);
  EXPECT_EQ(a.live, 0);
}

}  // namespace
