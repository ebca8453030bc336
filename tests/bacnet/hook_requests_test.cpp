// The requests a service hook's handler receives: I-Am, I-Have and COV
// notifications decoded from the octets the BACnet encoding rules give,
// into a guarded block of exactly their decoded size; every shorter
// prefix is refused by the syntax checker and, decoded anyway, read
// nowhere outside it. The I-Am record's accessors.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bacnet/asn_check.h"
#include "bacnet/asn_hook_requests.h"
#include "bacnet/bacnet_enums.h"
#include "bacnet/records_event_notif.h"
#include "bacnet/records_hooks.h"
#include "tests/bacnet/support/counting_allocator.h"
#include "tests/bacnet/support/hex.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Device (8,1234), max APDU 1476, segmentation 3 (none), vendor 7.
const char* const kIAmOctets = "C4 02 00 04 D2 22 05 C4 91 03 21 07";
// Device (8,1234) has analog-input 1, named "AI-1".
const char* const kIHaveOctets = "C4 02 00 04 D2 C4 00 00 00 01 75 05 00 41 49 2D 31";
// Process 7, device (8,1001), analog-input 1, 60 s left, Present_Value
// 21.5 and Status_Flags {false, true, false, false}.
const char* const kCovOctets =
    "09 07 1C 02 00 03 E9 2C 00 00 00 01 39 3C 4E 09 55 2E 44 41 AC 00 00 2F"
    " 09 6F 2E 82 04 40 2F 4F";

// A decoded block of the measured size between guards, its arena the
// block's end.
struct Block {
  // Fills the whole block with 0x5A before decoding, so any octet the decoder never wrote still
  // holds that pattern rather than leftover heap contents.
  explicit Block(uint32_t n) : buffer(n), size(n) { std::memset(buffer.data(), 0x5A, n); }
  GuardedBuffer buffer;
  uint32_t size;
  // The arena's moving end. DecodeInto sets it to the block's end, and a decoder taking room for
  // names or values moves it down towards the record at the block's start. The tests check that it
  // stays at or above the block's start.
  uint8_t* top = nullptr;
  size_t consumed = 0;
  // Views the block's start as the decoded record. The record is always written at offset zero,
  // and any variable parts go at the arena end.
  template <typename R>
  const R& As() {
    return *reinterpret_cast<const R*>(buffer.data());
  }
  // True only for addresses in [start, start + size). Tests use it to prove that pointers in a
  // decoded record refer into this block and not into the input octets or elsewhere.
  bool Inside(const void* p) const {
    auto* b = static_cast<const uint8_t*>(p);
    auto* start = const_cast<GuardedBuffer&>(buffer).data();
    return b >= start && b < start + size;
  }
};

using Measure = uint32_t (*)(const uint8_t*, uint32_t);
using Decode = int32_t (*)(AsnCursor*, void*, uint8_t**);

// The octets are copied to a heap block of their own length, so that a
// read past them is a sanitizer report.
std::unique_ptr<Block> DecodeInto(const Bytes& octets, uint32_t size, Decode decode) {
  // One extra octet keeps the allocation non-empty when the input is empty. The cursor is still
  // bounded to octets.size(), so reading that extra octet is out of range for the decoder.
  auto input = std::make_unique<uint8_t[]>(octets.size() + 1);
  if (!octets.empty()) std::memcpy(input.get(), octets.data(), octets.size());
  auto b = std::make_unique<Block>(size);
  // The arena starts at the block's end. With an I-Have name of five octets, top finishes at data
  // + size - 5, which is exactly the end of the record.
  b->top = b->buffer.data() + size;
  AsnCursor c = AsnCursorOverConst(input.get(), uint32_t(octets.size()));
  // Every decode here must report 0, including the truncated prefixes fed in by the truncation
  // test. A cut input is not signalled through this status.
  EXPECT_EQ(decode(&c, b->buffer.data(), &b->top), 0);
  // How far the decoder's cursor advanced into the input. Tests compare it with the input length:
  // equal for whole requests, never more for cut ones.
  b->consumed = size_t(c.current - input.get());
  return b;
}

// Adapts the arena-less I-Am decoder to the common Decode signature. The record has a fixed size,
// so the arena pointer is ignored.
int32_t IAm(AsnCursor* c, void* out, uint8_t**) { return AsnDecodeIAm(c, out); }
// The I-Am record never needs extra room, so its measured size ignores the input and is always the
// bare record's size.
uint32_t IAmSize(const uint8_t*, uint32_t) { return sizeof(VelmoraIAmRequest); }

TEST(HookRequests, IAmDecodesToItsFourFields) {
  struct Case {
    const char* name;
    const char* octets;
    VelmoraIAmRequest expected;
  };
  // Each case must pass the unconfirmed-request checker first. The third case uses the largest
  // device instance the expectation allows, 0x3FFFFF, with zero segmentation and vendor.
  const Case cases[] = {
      {"one-octet values", kIAmOctets, {1234, 1476, 3, 7}},
      {"segmentation in two octets, vendor 260",
       "C4 02 00 04 D2 22 05 C4 92 00 01 22 01 04",
       {1234, 1476, 1, 260}},
      {"largest instance", "C4 02 3F FF FF 21 32 91 00 21 00", {0x3FFFFF, 50, 0, 0}},
  };
  for (const Case& c : cases) {
    const Bytes octets = Hex(c.octets);
    ASSERT_TRUE(
        AsnCheckUnconfirmedRequest(BACNET_UNCONFIRMED_I_AM, octets.data(), uint32_t(octets.size())))
        << c.name;
    // The block is exactly one record in size. Intact guards afterwards show the decoder wrote
    // nothing beyond the record.
    auto b = DecodeInto(octets, sizeof(VelmoraIAmRequest), IAm);
    const auto& r = b->As<VelmoraIAmRequest>();
    EXPECT_EQ(r.device_instance, c.expected.device_instance) << c.name;
    EXPECT_EQ(r.max_apdu, c.expected.max_apdu) << c.name;
    EXPECT_EQ(r.segmentation, c.expected.segmentation) << c.name;
    EXPECT_EQ(r.vendor_id, c.expected.vendor_id) << c.name;
    // All octets must be consumed. A decoder that stopped early would leave trailing fields unread
    // without failing.
    EXPECT_EQ(b->consumed, octets.size()) << c.name;
    EXPECT_TRUE(b->buffer.guardsIntact()) << c.name;
  }
}

TEST(HookRequests, IHaveKeepsTheNameInItsBlock) {
  const Bytes octets = Hex(kIHaveOctets);
  ASSERT_TRUE(AsnCheckUnconfirmedRequest(BACNET_UNCONFIRMED_I_HAVE, octets.data(),
                                         uint32_t(octets.size())));
  const uint32_t size = AsnDecodedSizeIHave(octets.data(), uint32_t(octets.size()));
  // The extra 5 octets are "AI-1" (four characters) plus its terminating zero, placed in the same
  // block after the record.
  EXPECT_EQ(size, sizeof(VelmoraIHaveRequest) + 5);
  auto b = DecodeInto(octets, size, AsnDecodeIHave);
  const auto& r = b->As<VelmoraIHaveRequest>();
  EXPECT_EQ(r.device_instance, 1234u);
  EXPECT_EQ(r.object_id.type, 0u);
  EXPECT_EQ(r.object_id.instance, 1u);
  EXPECT_EQ(r.charset, VELMORA_CHARSET_ANSI);
  // The name must point into the decoded block. A pointer into the input octets would dangle once
  // the input is freed.
  ASSERT_TRUE(b->Inside(r.object_name));
  EXPECT_STREQ(static_cast<const char*>(r.object_name), "AI-1");
  // After the name is placed, top sits exactly at the record's end. So the size function left no
  // slack and the arena did not overlap the record.
  EXPECT_EQ(b->top, b->buffer.data() + sizeof(VelmoraIHaveRequest)) << "the block, exactly";
  EXPECT_EQ(b->consumed, octets.size());
  EXPECT_TRUE(b->buffer.guardsIntact());
}

TEST(HookRequests, IHaveNameInUcs2) {
  // "AB" as UCS-2: the text in host-order units up to a zero unit.
  const Bytes octets = Hex("C4 02 00 04 D2 C4 00 00 00 01 75 05 04 00 41 00 42");
  ASSERT_TRUE(AsnCheckUnconfirmedRequest(BACNET_UNCONFIRMED_I_HAVE, octets.data(),
                                         uint32_t(octets.size())));
  const uint32_t size = AsnDecodedSizeIHave(octets.data(), uint32_t(octets.size()));
  // 6 octets = two UCS-2 units for "AB" plus one zero unit, at two octets each.
  EXPECT_EQ(size, sizeof(VelmoraIHaveRequest) + 6);
  auto b = DecodeInto(octets, size, AsnDecodeIHave);
  const auto& r = b->As<VelmoraIHaveRequest>();
  EXPECT_EQ(r.charset, 4u);
  ASSERT_TRUE(b->Inside(r.object_name));
  // Read as 16-bit units in host order. That is why the expected values compare directly with the
  // characters 'A' and 'B'.
  const auto* units = static_cast<const uint16_t*>(r.object_name);
  EXPECT_EQ(units[0], 'A');
  EXPECT_EQ(units[1], 'B');
  EXPECT_EQ(units[2], 0);
  EXPECT_TRUE(b->buffer.guardsIntact());
}

TEST(HookRequests, CovNotificationHoldsItsValuesInItsBlock) {
  const Bytes octets = Hex(kCovOctets);
  // The same octets must be accepted as both the confirmed and the unconfirmed COV notification.
  // The confirmed checker reports success as 0, and the unconfirmed one as true.
  for (uint8_t service : {BACNET_SERVICE_COV_NOTIFICATION, BACNET_UNCONFIRMED_COV_NOTIFICATION}) {
    if (service == BACNET_SERVICE_COV_NOTIFICATION)
      ASSERT_EQ(AsnCheckConfirmedRequest(service, octets.data(), uint32_t(octets.size())), 0u);
    else
      ASSERT_TRUE(AsnCheckUnconfirmedRequest(service, octets.data(), uint32_t(octets.size())));
  }
  const uint32_t size = AsnDecodedSizeCovNotif(octets.data(), uint32_t(octets.size()));
  auto b = DecodeInto(octets, size, AsnDecodeCovNotif);
  const auto& r = b->As<VelmoraCovNotifRequest>();
  EXPECT_EQ(r.process_id, 7u);
  EXPECT_EQ(r.initiating_device.type, 8u);
  EXPECT_EQ(r.initiating_device.instance, 1001u);
  EXPECT_EQ(r.monitored_object.type, 0u);
  EXPECT_EQ(r.monitored_object.instance, 1u);
  EXPECT_EQ(r.time_remaining, 60u);
  // Two values, Present_Value then Status_Flags. The ASSERT stops the test before r.values[1] is
  // read if fewer were decoded.
  ASSERT_EQ(r.count, 2u);
  ASSERT_TRUE(b->Inside(r.values));
  ASSERT_TRUE(b->Inside(r.values + 1));
  // The values array is carved out of the arena, so the test also checks it lands on the alignment
  // VelmoraPropertyValue needs.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(r.values) % alignof(VelmoraPropertyValue), 0u);
  const VelmoraPropertyValue& pv = r.values[0];
  EXPECT_EQ(pv.property, 85u);
  EXPECT_EQ(pv.array_index, 0xFFFFFFFFu);
  EXPECT_EQ(pv.value.type, 4);  // Real
  ASSERT_TRUE(b->Inside(pv.value.buffer));
  float real = 0;
  // Copied out with memcpy because the value buffer is an untyped arena address. A direct float
  // read would assume its alignment.
  std::memcpy(&real, pv.value.buffer, sizeof real);
  EXPECT_EQ(real, 21.5f);
  const VelmoraPropertyValue& flags = r.values[1];
  EXPECT_EQ(flags.property, 111u);
  EXPECT_EQ(flags.value.type, 8);  // BitString
  ASSERT_TRUE(b->Inside(flags.value.buffer));
  // Values and their buffers took room below the block's end without reaching down into the record
  // itself.
  EXPECT_GE(b->top, b->buffer.data() + sizeof(VelmoraCovNotifRequest));
  EXPECT_EQ(b->consumed, octets.size());
  EXPECT_TRUE(b->buffer.guardsIntact());
}

TEST(HookRequests, CovNotificationWithoutValues) {
  const Bytes octets = Hex("09 07 1C 02 00 03 E9 2C 00 00 00 01 39 00 4E 4F");
  ASSERT_TRUE(AsnCheckUnconfirmedRequest(BACNET_UNCONFIRMED_COV_NOTIFICATION, octets.data(),
                                         uint32_t(octets.size())));
  const uint32_t size = AsnDecodedSizeCovNotif(octets.data(), uint32_t(octets.size()));
  // With no values the measured size is just the record, and the decoder leaves values null with a
  // count of 0.
  EXPECT_EQ(size, sizeof(VelmoraCovNotifRequest));
  auto b = DecodeInto(octets, size, AsnDecodeCovNotif);
  EXPECT_EQ(b->As<VelmoraCovNotifRequest>().count, 0u);
  EXPECT_EQ(b->As<VelmoraCovNotifRequest>().values, nullptr);
}

// Received octets reach a decoder only through the checker, which refuses
// every cut; the decoders, given a cut anyway, stay inside it and inside
// the block their size function measures.
TEST(HookRequests, TruncatedRequestsAreRefusedAndDecodedSafely) {
  struct Case {
    const char* name;
    uint8_t service;
    const char* octets;
    Measure measure;
    Decode decode;
  };
  const Case cases[] = {
      {"I-Am", BACNET_UNCONFIRMED_I_AM, kIAmOctets, IAmSize, IAm},
      {"I-Have", BACNET_UNCONFIRMED_I_HAVE, kIHaveOctets, AsnDecodedSizeIHave, AsnDecodeIHave},
      {"COV notification", BACNET_UNCONFIRMED_COV_NOTIFICATION, kCovOctets, AsnDecodedSizeCovNotif,
       AsnDecodeCovNotif},
  };
  for (const Case& c : cases) {
    const Bytes whole = Hex(c.octets);
    // Every proper prefix is tried, from empty up to one octet short of the whole request.
    for (size_t n = 0; n < whole.size(); ++n) {
      const Bytes cut(whole.begin(), whole.begin() + long(n));
      const std::string what = std::string(c.name) + " cut to " + std::to_string(n);
      // The checker must refuse each prefix. This is the gate that normally keeps cut input away
      // from the decoders.
      EXPECT_FALSE(AsnCheckUnconfirmedRequest(c.service, cut.data(), uint32_t(n))) << what;
      // The size is measured from a heap copy holding exactly the n octets, so a measuring read
      // past them shows up under a sanitizer.
      auto input = std::make_unique<uint8_t[]>(n + 1);
      if (n) std::memcpy(input.get(), cut.data(), n);
      // Measuring a cut may give any size. The decoder must then fit whatever it writes inside
      // that block.
      const uint32_t size = c.measure(input.get(), uint32_t(n));
      auto b = DecodeInto(cut, size, c.decode);
      // The cursor may stop anywhere but must never run past the n octets it was given.
      EXPECT_LE(b->consumed, n) << what;
      // Falling below the block's start would mean the arena overran into memory before it.
      EXPECT_GE(b->top, b->buffer.data()) << what;
      EXPECT_TRUE(b->buffer.guardsIntact()) << what;
    }
  }
}

TEST(HookRequests, IAmAccessors) {
  VelmoraIAmRequest r{};
  // Init sets all four fields at once. Each Set then replaces one field, and Copy carries every
  // field to the other record.
  EXPECT_TRUE(VelmoraIAmInit(&r, 1234, 1476, 3, 7));
  EXPECT_EQ(VelmoraIAmGetDeviceInstance(&r), 1234u);
  EXPECT_EQ(VelmoraIAmGetMaxApdu(&r), 1476u);
  EXPECT_EQ(VelmoraIAmGetSegmentation(&r), 3u);
  EXPECT_EQ(VelmoraIAmGetVendorId(&r), 7u);
  EXPECT_TRUE(VelmoraIAmSetDeviceInstance(&r, 5));
  EXPECT_TRUE(VelmoraIAmSetMaxApdu(&r, 480));
  EXPECT_TRUE(VelmoraIAmSetSegmentation(&r, 0));
  EXPECT_TRUE(VelmoraIAmSetVendorId(&r, 260));
  VelmoraIAmRequest copy{};
  EXPECT_TRUE(VelmoraIAmCopy(&copy, &r));
  EXPECT_EQ(VelmoraIAmGetDeviceInstance(&copy), 5u);
  EXPECT_EQ(VelmoraIAmGetMaxApdu(&copy), 480u);
  EXPECT_EQ(VelmoraIAmGetSegmentation(&copy), 0u);
  EXPECT_EQ(VelmoraIAmGetVendorId(&copy), 260u);

  // Every setter, Init and Copy refuse a null record, or a null source in Copy, by returning
  // false.
  EXPECT_FALSE(VelmoraIAmInit(nullptr, 1, 2, 3, 4));
  EXPECT_FALSE(VelmoraIAmSetDeviceInstance(nullptr, 1));
  EXPECT_FALSE(VelmoraIAmSetMaxApdu(nullptr, 1));
  EXPECT_FALSE(VelmoraIAmSetSegmentation(nullptr, 1));
  EXPECT_FALSE(VelmoraIAmSetVendorId(nullptr, 1));
  EXPECT_FALSE(VelmoraIAmCopy(nullptr, &r));
  EXPECT_FALSE(VelmoraIAmCopy(&copy, nullptr));
  // Getters on a null record return all ones, not a field value.
  EXPECT_EQ(VelmoraIAmGetDeviceInstance(nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(VelmoraIAmGetMaxApdu(nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(VelmoraIAmGetSegmentation(nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(VelmoraIAmGetVendorId(nullptr), 0xFFFFFFFFu);
}

}  // namespace
