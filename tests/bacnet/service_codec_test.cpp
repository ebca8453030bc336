// Service parameter codecs: encodings against octets written out from the
// BACnet encoding rules, each accepted by the syntax checker, and round
// trips whose decoders run only on what the checker accepted.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "bacnet/asn_check.h"
#include "bacnet/asn_references.h"
#include "bacnet/asn_service.h"
#include "bacnet/asn_status.h"
#include "tests/bacnet/support/counting_allocator.h"
#include "tests/bacnet/support/hex.h"

namespace {

using Bytes = std::vector<uint8_t>;

enum class Pdu {
  None,
  Confirmed,
  Unconfirmed,
  Error
};

// Picks the checker for the PDU that the octets belong to. Only the confirmed-request checker is
// compared with zero; the unconfirmed and error checkers are taken as truth values. Pdu::None
// returns true, so a case whose encoding is expected to fail, and so writes no octets, passes this
// step.
bool Accepted(Pdu pdu, uint8_t service, const Bytes& octets) {
  auto n = uint32_t(octets.size());
  switch (pdu) {
    case Pdu::Confirmed:
      return AsnCheckConfirmedRequest(service, octets.data(), n) == 0;
    case Pdu::Unconfirmed:
      return AsnCheckUnconfirmedRequest(service, octets.data(), n);
    case Pdu::Error:
      return AsnCheckErrorPdu(service, octets.data(), n);
    case Pdu::None:
      break;
  }
  return true;
}

// Six parameter octets: an Unsigned 5 (21 05), then a character string of length 3 (73) holding a
// charset octet 00 and "ok". The array is not const because the transfer record holds a plain
// pointer to its parameters.
uint8_t kParams[] = {0x21, 0x05, 0x73, 0x00, 'o', 'k'};

// Builds a transfer for vendor 7 and service 1, encoded as 09 07 19 01. `size` becomes the
// record's buffer_size and `length` the number of parameter octets that are encoded. Length may be
// smaller than size, but not larger.
VelmoraPrivateTransfer Transfer(uint8_t present, uint8_t* data, uint32_t size, uint32_t length) {
  return {7, 1, present, data, size, length};
}

// Wraps each encoder in a std::function so one table can cover every service. Each case is checked
// for its status, its exact octets and acceptance by the syntax checker. A successful encoding
// must also fail cleanly when the room is one octet short.
TEST(ServiceCodec, Encodings) {
  using Encode = std::function<int32_t(AsnCursor*)>;
  auto readProperty = [](VelmoraObjPropRef r) {
    return Encode([r](AsnCursor* c) { return AsnEncodeReadProperty(&r, c); });
  };
  auto whoIs = [](int32_t low, uint32_t high) {
    return Encode([=](AsnCursor* c) {
      AsnWhoIsParams w = {low, high};
      return AsnEncodeWhoIs(&w, c);
    });
  };
  auto transfer = [](VelmoraPrivateTransfer t) {
    return Encode([t](AsnCursor* c) { return AsnEncodePrivateTransfer(&t, c); });
  };
  auto transferError = [](uint32_t cls, uint32_t code, VelmoraPrivateTransfer t) {
    return Encode([=](AsnCursor* c) { return AsnEncodePrivateTransferError(cls, code, &t, c); });
  };
  auto create = [](VelmoraCreateObjectRequest r) {
    return Encode([r](AsnCursor* c) { return AsnEncodeCreateObject(&r, c); });
  };
  // With VELMORA_NO_INDEX the array index tag [2] is left out, so the plain read-property encoding
  // ends after the property (19 4D).
  const uint32_t none = VELMORA_NO_INDEX;
  // Object identifiers pack the type above a 22-bit instance. {8, 123} gives 8<<22 | 123 = 02 00
  // 00 7B, and {1023, 0x3FFFFF} gives FF FF FF FF. Who-is takes either both limits or neither (-1
  // with 0xFFFFFFFF), so one-sided ranges are refused. An error class or code of 300 takes two
  // octets (92 01 2C).
  const struct {
    const char* name;
    Encode encode;
    int32_t status;
    const char* octets;
    Pdu pdu;
    uint8_t service;
  } cases[] = {
      {"read property", readProperty({{8, 123}, 77, none}), ASN_OK, "0C 02 00 00 7B 19 4D",
       Pdu::Confirmed, 12},
      {"read property index 0", readProperty({{8, 123}, 77, 0}), ASN_OK,
       "0C 02 00 00 7B 19 4D 29 00", Pdu::Confirmed, 12},
      {"read property index -2", readProperty({{8, 123}, 77, uint32_t(-2)}), ASN_BAD_OPTIONAL, "",
       Pdu::None, 0},
      {"read property instance too big", readProperty({{8, 0x400000}, 77, none}), ASN_INVALID_VALUE,
       "", Pdu::None, 0},
      {"read property large", readProperty({{1023, 0x3FFFFF}, 0x3FFFFF, 0x7FFFFFFF}), ASN_OK,
       "0C FF FF FF FF 1B 3F FF FF 2C 7F FF FF FF", Pdu::Confirmed, 12},
      {"who-is everyone", whoIs(-1, 0xFFFFFFFF), ASN_OK, "", Pdu::Unconfirmed, 8},
      {"who-is whole range", whoIs(0, 4194303), ASN_OK, "09 00 1B 3F FF FF", Pdu::Unconfirmed, 8},
      {"who-is one device", whoIs(123, 123), ASN_OK, "09 7B 19 7B", Pdu::Unconfirmed, 8},
      {"who-is low below -1", whoIs(-2, 5), ASN_OUT_OF_RANGE, "", Pdu::None, 0},
      {"who-is high below low", whoIs(5, 4), ASN_OUT_OF_RANGE, "", Pdu::None, 0},
      {"who-is high past the instances", whoIs(0, 4194304), ASN_OUT_OF_RANGE, "", Pdu::None, 0},
      {"who-is low past the instances", whoIs(4194304, 4194304), ASN_OUT_OF_RANGE, "", Pdu::None,
       0},
      {"who-is half a range", whoIs(-1, 7), ASN_OUT_OF_RANGE, "", Pdu::None, 0},
      {"who-is other half", whoIs(7, 0xFFFFFFFF), ASN_OUT_OF_RANGE, "", Pdu::None, 0},
      {"transfer without parameters", transfer(Transfer(0, nullptr, 0, 0)), ASN_OK, "09 07 19 01",
       Pdu::Confirmed, 18},
      {"transfer with empty parameters", transfer(Transfer(1, nullptr, 0, 0)), ASN_OK,
       "09 07 19 01 2E 2F", Pdu::Confirmed, 18},
      {"transfer with parameters", transfer(Transfer(1, kParams, sizeof kParams, sizeof kParams)),
       0, "09 07 19 01 2E 21 05 73 00 6F 6B 2F", Pdu::Confirmed, 18},
      {"transfer longer than its buffer", transfer(Transfer(1, kParams, 2, 3)), ASN_BAD_BUFFER, "",
       Pdu::None, 0},
      {"transfer without data", transfer(Transfer(1, nullptr, 4, 2)), ASN_BAD_BUFFER, "", Pdu::None,
       0},
      {"transfer error", transferError(2, 300, Transfer(1, kParams, 2, 2)), ASN_OK,
       "0E 91 02 92 01 2C 0F 19 07 29 01 3E 21 05 3F", Pdu::Error, 18},
      {"transfer error bare", transferError(5, 0, Transfer(0, nullptr, 0, 0)), ASN_OK,
       "0E 91 05 91 00 0F 19 07 29 01", Pdu::Error, 18},
      {"create by type", create({VELMORA_CREATE_BY_TYPE, {2, 99}, 0, nullptr, 0}), ASN_OK,
       "0E 09 02 0F", Pdu::Confirmed, 10},
      {"create by identifier", create({VELMORA_CREATE_BY_ID, {2, 5}, 0, nullptr, 0}), ASN_OK,
       "0E 1C 00 80 00 05 0F", Pdu::Confirmed, 10},
      {"create with no initial values", create({VELMORA_CREATE_BY_TYPE, {2, 0}, 1, nullptr, 0}),
       ASN_OK, "0E 09 02 0F 1E 1F", Pdu::Confirmed, 10},
      {"create by unknown choice", create({2, {2, 0}, 0, nullptr, 0}), ASN_UNKNOWN_CHOICE, "",
       Pdu::None, 0},
      {"create values without array", create({VELMORA_CREATE_BY_TYPE, {2, 0}, 1, nullptr, 1}),
       ASN_BAD_BUFFER, "", Pdu::None, 0},
  };
  // Each failing case expects an empty output, because `got` spans only the octets the cursor
  // moved over.
  for (const auto& c : cases) {
    uint8_t out[64];
    std::memset(out, 0xEE, sizeof out);
    AsnCursor cursor = AsnCursorOver(out, sizeof out);
    ASSERT_EQ(c.encode(&cursor), c.status) << c.name;
    Bytes got(out, cursor.current);
    EXPECT_EQ(got, Hex(c.octets)) << c.name;
    EXPECT_TRUE(Accepted(c.pdu, c.service, got)) << c.name;
    // Applies only to cases whose expected status is 0 and which wrote at least one octet. An
    // empty who-is cannot be made one octet shorter.
    if (c.status == 0 && !got.empty()) {  // one octet short: 18, nothing moves
      // With one octet too few, the encoder must return ASN_NO_ROOM and leave the cursor at its
      // start, so a failed encoding never moves the cursor.
      AsnCursor tight = AsnCursorOver(out, uint32_t(got.size() - 1));
      EXPECT_EQ(c.encode(&tight), ASN_NO_ROOM) << c.name;
      EXPECT_EQ(tight.current, out) << c.name;
    }
  }
  // The sizes are not the exact encoded lengths. The bare transfer encodes in four octets but
  // sizes at 12. With its six parameter octets the full transfer sizes at 22.
  EXPECT_EQ(AsnSizeReadProperty(nullptr), 50u);
  VelmoraPrivateTransfer bare = Transfer(0, nullptr, 0, 0);
  VelmoraPrivateTransfer full = Transfer(1, kParams, sizeof kParams, sizeof kParams);
  EXPECT_EQ(AsnSizePrivateTransfer(&bare), 12u);
  EXPECT_EQ(AsnSizePrivateTransfer(&full), sizeof kParams + 16);
}

// Decodes what the encoder wrote, after the checker has accepted it as a ReadProperty request
// (service 12). The set covers no index, index 0, the largest object identifier and property, a
// two-octet index and a four-octet index.
TEST(ServiceCodec, ObjPropRefRoundTrip) {
  const VelmoraObjPropRef refs[] = {
      {{8, 123}, 77, VELMORA_NO_INDEX},
      {{0, 1}, 85, 0},
      {{0, 0}, 0, 1},
      {{1023, 0x3FFFFF}, 0x3FFFFF, 0xFFFF},
      {{17, 4096}, 512, 0x7FFFFFFF},
  };
  for (const VelmoraObjPropRef& ref : refs) {
    // ASN_READ_PROPERTY_SIZE has to hold the longest of these encodings. The largest case takes 14
    // octets.
    uint8_t out[ASN_READ_PROPERTY_SIZE];
    AsnCursor c = AsnCursorOver(out, sizeof out);
    ASSERT_EQ(AsnEncodeObjPropRef(&ref, &c), ASN_OK);
    Bytes octets(out, c.current);
    ASSERT_TRUE(Accepted(Pdu::Confirmed, 12, octets)) << ref.property;
    AsnCursor in = AsnCursorOverConst(octets.data(), uint32_t(octets.size()));
    VelmoraObjPropRef back;
    // Fills the record with 0xA5 first, so a field the decoder fails to write shows up as a
    // mismatch.
    std::memset(&back, 0xA5, sizeof back);
    // The status is not examined here. The end-of-input check and the field comparisons below do
    // that job.
    AsnDecodeObjPropRef(&in, &back);
    EXPECT_EQ(in.current, in.end);
    EXPECT_EQ(back.object_id.type, ref.object_id.type);
    EXPECT_EQ(back.object_id.instance, ref.object_id.instance);
    EXPECT_EQ(back.property, ref.property);
    EXPECT_EQ(back.array_index, ref.array_index);
  }
}

// The acknowledgement's reference, and its value through the property value
// layer into the caller's buffer, an allocator's block, or neither.
TEST(ServiceCodec, ReadPropertyAck) {
  // Analog input 1, property 85, opening tag [3], a Real 42 C8 00 00 (100.0) and closing tag [3].
  const Bytes ack = Hex("0C 00 00 00 01 19 55 3E 44 42 C8 00 00 3F");
  ASSERT_EQ(AsnCheckComplexAck(12, ack.data(), uint32_t(ack.size())), 0u);
  enum Mode {
    Buffer,
    Allocator,
    Neither
  };
  // Buffer hands the value layer an eight-byte caller block. Allocator gives it no buffer but an
  // allocator. Neither gives it no storage at all, yet the call still succeeds, typing and
  // counting the value without storing it.
  for (Mode mode : {Buffer, Allocator, Neither}) {
    double storage = 0;  // one block of the value layer
    CountingAllocator counting;
    VelmoraAnyValue value = {-1, mode == Buffer ? &storage : nullptr,
                             mode == Buffer ? uint32_t(sizeof storage) : 0u, 0};
    VelmoraObjPropRef echo;
    AsnCursor c = AsnCursorOverConst(ack.data(), uint32_t(ack.size()));
    ASSERT_EQ(
        AsnDecodeReadPropertyAck(&c, &echo, &value, mode == Allocator ? counting.get() : nullptr),
        ASN_OK);
    EXPECT_EQ(echo.object_id.type, 0u);  // analog-input 1
    EXPECT_EQ(echo.object_id.instance, 1u);
    EXPECT_EQ(echo.property, 85u);  // present-value
    EXPECT_EQ(echo.array_index, VELMORA_NO_INDEX);
    EXPECT_EQ(value.type, ASN_TYPE_REAL);
    EXPECT_EQ(value.count, 1u);
    // Only the modes that have storage hold the Real, so only those are read back.
    if (mode != Neither) {
      EXPECT_EQ(VelmoraAnyValueGetReal(&value), 100.0f);
    }
    if (mode == Allocator) {
      EXPECT_TRUE(VelmoraAnyValueFree(counting.get(), &value));
      EXPECT_EQ(counting.live, 0);
    }
  }
  // A capacity of 3 is one short of a Real's four bytes, which gives ASN_NO_SPACE. The echo output
  // is passed as nullptr here.
  float tooSmall[1];
  VelmoraAnyValue value = {-1, tooSmall, 3, 0};
  AsnCursor c = AsnCursorOverConst(ack.data(), uint32_t(ack.size()));
  EXPECT_EQ(AsnDecodeReadPropertyAck(&c, nullptr, &value, nullptr), ASN_NO_SPACE);

  // An array element: the second entry of a device's object list.
  const Bytes element = Hex("0C 02 00 00 7B 19 4C 29 02 3E C4 00 00 00 01 3F");
  // Device 123, property 76 (object list), index 2 (29 02), holding one object identifier C4 00 00
  // 00 01, which is analog input 1. A single element decodes with a count of 1.
  ASSERT_EQ(AsnCheckComplexAck(12, element.data(), uint32_t(element.size())), 0u);
  uint8_t buffer[16];
  value = {-1, buffer, sizeof buffer, 0};
  VelmoraObjPropRef echo;
  c = AsnCursorOverConst(element.data(), uint32_t(element.size()));
  ASSERT_EQ(AsnDecodeReadPropertyAck(&c, &echo, &value, nullptr), ASN_OK);
  EXPECT_EQ(echo.object_id.instance, 123u);
  EXPECT_EQ(echo.array_index, 2u);
  EXPECT_EQ(value.type, ASN_TYPE_OBJECT_ID);
  EXPECT_EQ(value.count, 1u);
  EXPECT_EQ(static_cast<VelmoraObjectId*>(value.buffer)->instance, 1u);
}

struct Decoded {
  VelmoraPrivateTransfer transfer;
  Bytes parameters;
};

TEST(ServiceCodec, PrivateTransferRoundTrip) {
  // The last record shows that only `length` of the `buffer_size` octets are sent: two of six. It
  // also uses the largest vendor and service numbers.
  const VelmoraPrivateTransfer sent[] = {
      Transfer(0, nullptr, 0, 0),
      Transfer(1, nullptr, 0, 0),
      Transfer(1, kParams, sizeof kParams, sizeof kParams),
      {0xFFFF, 0xFFFFFFFF, 1, kParams, sizeof kParams, 2},
  };
  for (const VelmoraPrivateTransfer& t : sent) {
    uint8_t out[64];
    AsnCursor c = AsnCursorOver(out, sizeof out);
    ASSERT_EQ(AsnEncodePrivateTransfer(&t, &c), ASN_OK);
    const Bytes octets(out, c.current);
    ASSERT_TRUE(Accepted(Pdu::Confirmed, 18, octets));
    const Bytes params(t.parameters, t.parameters + t.length);
    auto n = uint32_t(octets.size());

    // Arena: the record at the front of the block, the octets at its top.
    uint32_t size = AsnDecodedSizePrivateTransfer(octets.data(), n);
    // The arena size is the record plus its parameter octets. With kParams that is
    // sizeof(VelmoraPrivateTransfer) + 6, and zero extra for both kinds of empty parameters.
    EXPECT_EQ(size, sizeof(VelmoraPrivateTransfer) + t.length);
    GuardedBuffer block(size);
    // The arena pointer starts at the top of the block, and the decoder moves it down as it places
    // the parameters. Ending exactly at the end of the record shows the parameters fill the rest
    // of the block with nothing left over.
    uint8_t* arena = block.data() + size;
    AsnCursor in = AsnCursorOverConst(octets.data(), n);
    ASSERT_EQ(AsnDecodePrivateTransferArena(&in, block.data(), &arena), ASN_OK);
    EXPECT_EQ(arena, block.data() + sizeof(VelmoraPrivateTransfer));
    EXPECT_TRUE(block.guardsIntact());
    VelmoraPrivateTransfer got;
    std::memcpy(&got, block.data(), sizeof got);
    EXPECT_EQ(got.vendor_id, t.vendor_id);
    EXPECT_EQ(got.service_number, t.service_number);
    EXPECT_EQ(got.parameters_present, t.parameters_present);
    EXPECT_EQ(got.length, t.length);
    // In the decoded record, buffer_size equals length, so its buffer is exactly the parameters.
    EXPECT_EQ(got.buffer_size, t.length);
    // Present but empty parameters still decode to a null pointer.
    EXPECT_EQ(got.parameters == nullptr, t.length == 0);
    if (got.parameters) {
      EXPECT_EQ(Bytes(got.parameters, got.parameters + got.length), params);
    }

    // Allocator: one block of the parameters' size.
    CountingAllocator counting;
    in = AsnCursorOverConst(octets.data(), n);
    got = {};
    ASSERT_EQ(AsnDecodePrivateTransferAlloc(&in, &got, counting.get()), ASN_OK);
    EXPECT_EQ(got.length, t.length);
    // The allocator is asked for a block only when there are parameter octets. The caller frees
    // that block through the allocator's ops.
    EXPECT_EQ(counting.live, t.length ? 1 : 0);
    if (got.parameters) {
      EXPECT_EQ(Bytes(got.parameters, got.parameters + got.length), params);
      counting.base.ops->free(counting.get(), got.parameters);
    }

    // The record's own buffer.
    uint8_t own[sizeof kParams];
    // A caller buffer of six octets is enough for the largest parameters in `sent`. With no
    // allocator, the decoder writes the parameters there and points the record at it.
    got = {0, 0, 0, own, sizeof own, 0};
    in = AsnCursorOverConst(octets.data(), n);
    ASSERT_EQ(AsnDecodePrivateTransferAlloc(&in, &got, nullptr), ASN_OK);
    EXPECT_EQ(got.parameters, own);
    EXPECT_EQ(Bytes(own, own + got.length), params);
  }
}

TEST(ServiceCodec, PrivateTransferWithoutRoom) {
  const Bytes octets = Hex("09 07 19 01 2E 21 05 73 00 6F 6B 2F");
  ASSERT_TRUE(Accepted(Pdu::Confirmed, 18, octets));
  auto n = uint32_t(octets.size());
  const struct {
    const char* name;
    uint32_t buffer_size;  // 0: no buffer
    bool refuse;           // an allocator that gives no block
    int32_t status;
  } cases[] = {
      // Neither an allocator nor a buffer: the parameters must not be
      // dropped with a success.
      {"neither", 0, false, ASN_NO_SPACE},
      {"buffer too small", 5, false, ASN_NO_SPACE},
      {"allocator refuses", 0, true, ASN_NO_MEMORY},
  };
  for (const auto& c : cases) {
    uint8_t own[8];
    CountingAllocator counting;
    counting.refuse = c.refuse;
    // A nonzero buffer_size gives the decoder the eight-octet `own` buffer but declares only that
    // many octets as usable.
    VelmoraPrivateTransfer got = {0, 0, 0, c.buffer_size ? own : nullptr, c.buffer_size, 0};
    AsnCursor in = AsnCursorOverConst(octets.data(), n);
    // The allocator is passed only in the refusing case. Otherwise the decoder has only the
    // caller's buffer, or nothing.
    EXPECT_EQ(AsnDecodePrivateTransferAlloc(&in, &got, c.refuse ? counting.get() : nullptr),
              c.status)
        << c.name;
    EXPECT_EQ(got.parameters_present, 1) << c.name;
    // When there is no space, length reports the six octets that would be needed. When the
    // allocator refuses, length stays 0.
    EXPECT_EQ(got.length, c.refuse ? 0u : 6u) << c.name;  // what it would need
    EXPECT_EQ(counting.live, 0) << c.name;
  }
  // Present but empty parameters need no room at all.
  const Bytes empty = Hex("09 07 19 01 2E 2F");
  // Length starts at 5, so a result of 0 shows that the decoder resets it even when it stores
  // nothing.
  VelmoraPrivateTransfer got = {0, 0, 0, nullptr, 0, 5};
  AsnCursor in = AsnCursorOverConst(empty.data(), uint32_t(empty.size()));
  EXPECT_EQ(AsnDecodePrivateTransferAlloc(&in, &got, nullptr), ASN_OK);
  EXPECT_EQ(got.parameters_present, 1);
  EXPECT_EQ(got.length, 0u);
}

TEST(ServiceCodec, PrivateTransferErrorRoundTrip) {
  // Only the first two parameter octets (21 05) are encoded, so exactly two come back.
  VelmoraPrivateTransfer t = Transfer(1, kParams, sizeof kParams, 2);
  uint8_t out[64];
  AsnCursor c = AsnCursorOver(out, sizeof out);
  ASSERT_EQ(AsnEncodePrivateTransferError(5, 1000, &t, &c), ASN_OK);
  const Bytes octets(out, c.current);
  ASSERT_TRUE(Accepted(Pdu::Error, 18, octets));
  CountingAllocator counting;
  uint32_t cls = 0, code = 0;
  VelmoraPrivateTransfer got{};
  // Decodes from the whole octet span, not from a cursor. The parameters land in a block from the
  // allocator, which the test frees afterwards.
  ASSERT_EQ(AsnDecodePrivateTransferError(octets.data(), uint32_t(octets.size()), &cls, &code, &got,
                                          counting.get()),
            ASN_OK);
  EXPECT_EQ(cls, 5u);
  EXPECT_EQ(code, 1000u);
  EXPECT_EQ(got.vendor_id, 7u);
  EXPECT_EQ(got.service_number, 1u);
  EXPECT_EQ(got.parameters_present, 1);
  ASSERT_EQ(got.length, 2u);
  EXPECT_EQ(Bytes(got.parameters, got.parameters + 2), Bytes(kParams, kParams + 2));
  counting.base.ops->free(counting.get(), got.parameters);
  // Outputs are optional.
  got = {};
  // Null class and code outputs are skipped. The parameters are still allocated and must be freed,
  // and a live count of zero afterwards shows both decodes made one block each.
  EXPECT_EQ(AsnDecodePrivateTransferError(octets.data(), uint32_t(octets.size()), nullptr, nullptr,
                                          &got, counting.get()),
            ASN_OK);
  counting.base.ops->free(counting.get(), got.parameters);
  EXPECT_EQ(counting.live, 0);
}

// Error PDUs of AddListElement (8), RemoveListElement (9) and CreateObject (10). Class and code
// sit in [0], and the element number follows as [1]. 65536 takes three octets (1B 01 00 00).
TEST(ServiceCodec, ChangeListError) {
  const struct {
    const char* octets;
    uint8_t service;
    VelmoraError error;
    uint32_t element;
  } cases[] = {
      {"0E 91 02 91 25 0F 19 03", 8, {2, 37}, 3},                // AddListElement
      {"0E 91 05 92 01 2C 0F 1B 01 00 00", 9, {5, 300}, 65536},  // RemoveListElement
      {"0E 91 03 91 12 0F 19 00", 10, {3, 18}, 0},               // CreateObject
  };
  for (const auto& c : cases) {
    const Bytes octets = Hex(c.octets);
    ASSERT_TRUE(Accepted(Pdu::Error, c.service, octets)) << c.octets;
    AsnCursor in = AsnCursorOverConst(octets.data(), uint32_t(octets.size()));
    VelmoraError error{};
    // The element starts at 77, so the CreateObject case's 0 proves that the decoder wrote it.
    uint32_t element = 77;
    AsnDecodeChangeListError(&in, &error, &element);
    // The decoder's status is not examined. Consuming every octet, together with the field
    // comparisons, is what the test checks.
    EXPECT_EQ(in.current, in.end) << c.octets;
    EXPECT_EQ(error.error_class, c.error.error_class) << c.octets;
    EXPECT_EQ(error.error_code, c.error.error_code) << c.octets;
    EXPECT_EQ(element, c.element) << c.octets;
  }
}

}  // namespace
