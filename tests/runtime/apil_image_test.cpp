// The device-image table on its own: its capacity, the hashes of each
// device's objects, bindings and their moves, names by digest, what a
// device tells of its limits, and the selections of a delete.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/apil/apil.h"
#include "runtime/apil/apil_addr.h"
#include "runtime/apil/apil_hooks.h"
#include "runtime/apil/apil_image.h"
#include "runtime/apil/apil_status.h"
#include "runtime/ipc/ipc_frame.h"
#include "runtime/osa/osa.h"
#include "tests/runtime/support/osa_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A one-byte MAC, on the local network when net is 0 and on network net otherwise. For example,
// At(0x21, 5) is MAC 0x21 on network 5.
LinkAddress At(uint8_t mac, uint16_t net = 0) {
  LinkAddress a{};
  a.kind = 130;
  a.net_present = net != 0;
  a.net = net;
  a.mac_len = 1;
  a.mac[0] = mac;
  return a;
}

// False for an image with no address, such as one whose address another device took over.
bool BoundTo(const DeviceImage* d, const LinkAddress& a) {
  const LinkAddress* bound = DeviceImageAddress(d);
  return bound && AddrEqual(bound, &a);
}

// An object identifier as four big-endian bytes, with the type in the top ten bits. Packed(8, 12)
// is 8 << 22 | 12 = 0x0200000C, giving bytes 02 00 00 0C.
Bytes Packed(uint32_t type, uint32_t instance) {
  const uint32_t v = type << 22 | instance;
  return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

// Each test runs with OSA initialised and the image lock held, and TearDown frees the table so the
// next test creates its own.
class ApilImageTest : public OsaTest {
 protected:
  void SetUp() override {
    OsaTest::SetUp();
    ASSERT_NE(OsaInit(), nullptr);
  }
  // The guard is taken again here, by the thread that already holds guard_.
  void TearDown() override {
    {
      ApilImageGuard g(ApilImageLock());
      DeviceImageTableFree();
    }
    OsaTest::TearDown();
  }
  // Creation must return 0; while a table exists, create returns APIL_TABLE_EXISTS instead.
  void Table(uint32_t devices, uint32_t objects) {
    ApilImageGuard g(ApilImageLock());
    ASSERT_EQ(DeviceImageTableCreate(devices, objects), 0u);
  }
  // Returns the image the bind yields even when the status is not 0. With APIL_DEVICE_EXISTS that
  // is the image already bound, which the tests compare.
  DeviceImage* Bind(uint32_t instance, const LinkAddress& a, bool isStatic = false,
                    uint32_t expect = 0) {
    DeviceImage* d = nullptr;
    EXPECT_EQ(DeviceImageBind(&d, &a, instance, isStatic), expect) << instance;
    return d;
  }
  // Built with the fixture before SetUp and released after TearDown, so every call in a test runs
  // under the image lock. Table and TearDown take the lock again from the same thread.
  ApilImageGuard guard_{ApilImageLock()};
};

TEST_F(ApilImageTest, ATableOfTwoHoldsThree) {
  Table(2, 4);
  // A second create while the table exists is refused.
  EXPECT_EQ(DeviceImageTableCreate(2, 4), APIL_TABLE_EXISTS);
  // Three devices bind in a table created for two.
  for (uint32_t i = 1; i <= 3; ++i)
    ASSERT_NE(Bind(i, At(uint8_t(i))), nullptr);
  DeviceImage* d = nullptr;
  const LinkAddress fourth = At(4);
  // The fourth device finds no slot, and that status maps to OUT_OF_RESOURCES at the API.
  EXPECT_EQ(DeviceImageBind(&d, &fourth, 4, false), APIL_NO_FREE_DEVICE);
  EXPECT_EQ(ApilMapStatus(APIL_NO_FREE_DEVICE), VELMORA_STATUS_OUT_OF_RESOURCES);
  uint32_t total = 0;
  DeviceImage* list[2];
  // Only two pointers fit in list, but total counts all three images.
  DeviceImageList(list, 2, &total);
  EXPECT_EQ(total, 3u);
  // A released slot takes the next device.
  EXPECT_TRUE(DeviceImageRelease(list[0]));
  // Releasing the same image twice fails the second time.
  EXPECT_FALSE(DeviceImageRelease(list[0]));
  EXPECT_NE(Bind(4, fourth), nullptr);
}

TEST_F(ApilImageTest, BucketsFollowTheObjectCount) {
  // The cases pin the bucket mask around a power of two: 32 objects keep 63 while 33 take 127, and
  // a single object gets 1.
  for (auto [objects, mask] : {std::pair{20u, 63u}, {1u, 1u}, {32u, 63u}, {33u, 127u}}) {
    // Each count needs a fresh table, because create refuses a second one.
    DeviceImageTableFree();
    Table(1, objects);
    DeviceImage* d = Bind(7, At(1));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->bucket_mask, mask) << objects;
  }
}

TEST_F(ApilImageTest, ObjectPoolsAndHandles) {
  // Three objects per device: the device object, a and b fill the pool, so c finds no room until a
  // is released.
  Table(2, 3);
  DeviceImage* d = Bind(7, At(1));
  // Binding creates the device object itself, with type 8 and the device's instance.
  ObjectImage* device = DeviceImageFirstObject(d);
  EXPECT_EQ(ObjectImageGetId(device).type, 8u);
  EXPECT_EQ(ObjectImageGetId(device).instance, 7u);
  ObjectImage* a = nullptr;
  ObjectImage* again = nullptr;
  ObjectImage* b = nullptr;
  EXPECT_EQ(DeviceImageAddObject(d, &a, Packed(0, 1).data()), 0u);
  // Adding an identifier that is already present reports APIL_OBJECT_EXISTS and hands back the
  // existing image.
  EXPECT_EQ(DeviceImageAddObject(d, &again, Packed(0, 1).data()), APIL_OBJECT_EXISTS);
  EXPECT_EQ(again, a);
  EXPECT_EQ(DeviceImageAddObject(d, &b, Packed(2, 9).data()), 0u);
  ObjectImage* c = nullptr;
  EXPECT_EQ(DeviceImageAddObject(d, &c, Packed(3, 1).data()), APIL_NO_FREE_OBJECT);
  EXPECT_EQ(DeviceImageFindObject(d, Packed(2, 9).data()), b);
  EXPECT_TRUE(ObjectImageRelease(a));
  EXPECT_FALSE(ObjectImageInUse(a));
  // A released object is no longer found by its identifier.
  EXPECT_EQ(DeviceImageFindObject(d, Packed(0, 1).data()), nullptr);
  EXPECT_EQ(DeviceImageAddObject(d, &c, Packed(3, 1).data()), 0u);

  // Pointers that are not images are refused without being read.
  EXPECT_FALSE(ObjectImageInUse(reinterpret_cast<ObjectImage*>(reinterpret_cast<char*>(b) + 4)));
  EXPECT_FALSE(DeviceImageInUse(reinterpret_cast<DeviceImage*>(reinterpret_cast<char*>(d) + 1)));
  int local = 0;
  EXPECT_FALSE(DeviceImageInUse(reinterpret_cast<DeviceImage*>(&local)));
  EXPECT_FALSE(ObjectImageInUse(nullptr));
  // Releasing the device takes its objects with it, so b is no longer in use.
  DeviceImageRelease(d);
  EXPECT_FALSE(ObjectImageInUse(b));
}

TEST_F(ApilImageTest, BindingsMoveButStaticOnesStay) {
  Table(4, 2);
  DeviceImage* five = Bind(5, At(1));
  // The same instance at a new address keeps its image and moves the binding; the status is
  // APIL_DEVICE_EXISTS.
  EXPECT_EQ(Bind(5, At(2), false, APIL_DEVICE_EXISTS), five);
  EXPECT_TRUE(BoundTo(five, At(2)));
  // Another device at that address takes it over.
  DeviceImage* seven = Bind(7, At(2));
  // Device 5 keeps its image but has no address left.
  EXPECT_EQ(DeviceImageAddress(five), nullptr);
  EXPECT_TRUE(BoundTo(seven, At(2)));

  // A static binding of 9 stays at At(3), whether the rebind to At(4) is learnt or static.
  DeviceImage* nine = Bind(9, At(3), true);
  EXPECT_EQ(Bind(9, At(4), false, APIL_DEVICE_EXISTS), nine);
  EXPECT_TRUE(BoundTo(nine, At(3)));
  EXPECT_EQ(Bind(9, At(4), true, APIL_DEVICE_EXISTS), nine);
  EXPECT_TRUE(BoundTo(nine, At(3)));
}

TEST_F(ApilImageTest, TheWildcardBecomesTheDeviceThatAnswers) {
  Table(4, 2);
  // A static wildcard binding at At(1).
  DeviceImage* wildcard = Bind(VELMORA_WILDCARD_INSTANCE, At(1), true);
  // The wildcard at a bound address is the image already there.
  EXPECT_EQ(Bind(VELMORA_WILDCARD_INSTANCE, At(1), true, APIL_DEVICE_EXISTS), wildcard);
  // Instance 12 heard from At(1) takes over the wildcard image rather than making a new one.
  EXPECT_EQ(Bind(12, At(1), false, APIL_DEVICE_EXISTS), wildcard);
  EXPECT_EQ(ObjectImageGetId(DeviceImageFirstObject(wildcard)).instance, 12u);
  EXPECT_EQ(DeviceImageFindByInstance(12), wildcard);
  // The device object is renamed along with it: it is found by Packed(8, 12) and no longer by the
  // wildcard identifier.
  EXPECT_EQ(DeviceImageFindObject(wildcard, Packed(8, 12).data()),
            DeviceImageFirstObject(wildcard));
  EXPECT_EQ(DeviceImageFindObject(wildcard, Packed(8, VELMORA_WILDCARD_INSTANCE).data()), nullptr);
}

// The name key is the digest of the encoded CharacterString.
TEST_F(ApilImageTest, ObjectsAreFoundByName) {
  Table(2, 4);
  DeviceImage* d = Bind(7, At(1));
  ObjectImage* a = nullptr;
  ObjectImage* b = nullptr;
  DeviceImageAddObject(d, &a, Packed(0, 1).data());
  DeviceImageAddObject(d, &b, Packed(0, 2).data());
  // Both names are cached as property 77, BACnet's Object_Name, which the name lookups key on.
  const Bytes supply = {0x75, 0x07, 0x00, 'S', 'u', 'p', 'p', 'l', 'y'};
  const Bytes back = {0x74, 0x00, 'B', 'a', 'k'};
  DeviceImageCacheProperty(a, 77, supply.data(), uint32_t(supply.size()));
  DeviceImageCacheProperty(b, 77, back.data(), uint32_t(back.size()));
  EXPECT_EQ(DeviceImageFindObjectByName(d, supply.data()), a);
  EXPECT_EQ(DeviceImageFindObjectByName(d, back.data()), b);
  // This differs from back in one character only and is found for neither object.
  const Bytes other = {0x74, 0x00, 'B', 'a', 'x'};
  EXPECT_EQ(DeviceImageFindObjectByName(d, other.data()), nullptr);
  // A new name replaces the old one; a malformed one changes nothing.
  DeviceImageCacheProperty(b, 77, other.data(), uint32_t(other.size()));
  EXPECT_EQ(DeviceImageFindObjectByName(d, back.data()), nullptr);
  EXPECT_EQ(DeviceImageFindObjectByName(d, other.data()), b);
  // One byte short, so the name is malformed and b keeps the name other.
  DeviceImageCacheProperty(b, 77, back.data(), uint32_t(back.size() - 1));
  EXPECT_EQ(DeviceImageFindObjectByName(d, other.data()), b);
  ObjectImage* found[4];
  uint32_t total = 0;
  // A null device searches across all devices, and one object is named Supply.
  ObjectImageFindAcross(found, 4, nullptr, supply.data(), &total);
  EXPECT_EQ(total, 1u);
  EXPECT_EQ(found[0], a);
  // With no name, total here counts all three object images: the device object, a and b.
  ObjectImageFindAcross(nullptr, 0, nullptr, nullptr, &total);
  EXPECT_EQ(total, 3u);
  // Releasing a also removes its name from the lookup.
  ObjectImageRelease(a);
  EXPECT_EQ(DeviceImageFindObjectByName(d, supply.data()), nullptr);
}

struct LimitCase {
  uint32_t property;
  Bytes octets;
  // Points at the CommParams member that the property sets.
  uint32_t CommParams::*field;
  uint32_t learnt;  // what the field holds afterwards
};

TEST_F(ApilImageTest, ADeviceTellsItsLimits) {
  Table(1, 2);
  DeviceImage* d = Bind(7, At(1));
  ObjectImage* device = DeviceImageFirstObject(d);
  // The APDU length starts unknown until the device object tells it.
  EXPECT_EQ(d->comm.apdu_length, APIL_UNKNOWN_LIMIT);
  // 62, 107 and 167 are the BACnet properties Max_APDU_Length_Accepted, Segmentation_Supported and
  // Max_Segments_Accepted. For each property the first case is taken and the later ones are
  // refused, so learnt repeats the value already held.
  const LimitCase cases[] = {
      {62, {0x22, 0x01, 0xE0}, &CommParams::apdu_length, 480},
      {62, {0x21, 0x28}, &CommParams::apdu_length, 480},              // 40: below BACnet's least
      {62, {0x91, 0x32}, &CommParams::apdu_length, 480},              // not an Unsigned
      {62, {0x22, 0x01, 0xE0, 0x00}, &CommParams::apdu_length, 480},  // not one element
      {107, {0x91, 0x03}, &CommParams::segmentation, 3},
      {107, {0x91, 0x04}, &CommParams::segmentation, 3},
      {167, {0x21, 0x10}, &CommParams::max_segs_to_send, 16},
      {167, {0x21, 0x01}, &CommParams::max_segs_to_send, 16},
  };
  for (const LimitCase& c : cases) {
    // Cached through the device object, whose properties are the ones that set the limits.
    DeviceImageCacheProperty(device, c.property, c.octets.data(), uint32_t(c.octets.size()));
    EXPECT_EQ(d->comm.*c.field, c.learnt) << c.property << " " << c.octets.size();
  }
  // What the application set stays.
  CommParams p{};
  // Setting the segmentation bit in mask makes the application's value hold against later learnt
  // ones.
  p.mask = COMM_SEGMENTATION;
  p.segmentation = 1;
  ASSERT_TRUE(DeviceImageSetCommParams(d, &p));
  const Bytes none = {0x91, 0x03};
  DeviceImageCacheProperty(device, 107, none.data(), 2);
  EXPECT_EQ(d->comm.segmentation, 1u);
  // A window size of 128 is refused.
  p.mask = COMM_WINDOW_SIZE;
  p.window_size = 128;
  EXPECT_FALSE(DeviceImageSetCommParams(d, &p));
  // Only a device object tells them.
  ObjectImage* input = nullptr;
  DeviceImageAddObject(d, &input, Packed(0, 1).data());
  const Bytes small = {0x22, 0x00, 0x80};
  // Property 62 of an analog input leaves the APDU length at 480.
  DeviceImageCacheProperty(input, 62, small.data(), 3);
  EXPECT_EQ(d->comm.apdu_length, 480u);
}

// An I-Have whose object does not fit leaves no image it made.
TEST_F(ApilImageTest, AnIHaveThatCannotAddItsObjectLeavesNothing) {
  // One object per device: the device object fills the pool, so the object the I-Have names cannot
  // be added and the device image is removed again.
  Table(2, 1);
  uint8_t header[IPC_HEADER_SIZE] = {};
  // The sender's address is read from the remote-address field of the IPC header.
  LinkAddressWrite({header, sizeof header}, IPC_OFF_REMOTE_ADDR, At(3));
  const Bytes ihave = {0xC4, 0x02, 0x00, 0x00, 0x07, 0xC4, 0x00,
                       0x00, 0x00, 0x01, 0x73, 0x00, 'A',  'B'};
  ApilOnIHave(header, ihave.data(), uint32_t(ihave.size()));
  EXPECT_EQ(DeviceImageFindByInstance(7), nullptr);
  // With room the object and its name are learnt.
  DeviceImageTableFree();
  Table(2, 2);
  // Two objects per device leave room for the named object.
  ApilOnIHave(header, ihave.data(), uint32_t(ihave.size()));
  DeviceImage* d = DeviceImageFindByInstance(7);
  ASSERT_NE(d, nullptr);
  // The four bytes at offset 6 serve as the object's packed identifier and those from offset 10 as
  // its encoded name. Both find the same image.
  EXPECT_EQ(DeviceImageFindObjectByName(d, ihave.data() + 10),
            DeviceImageFindObject(d, ihave.data() + 6));
}

// One delete: the kind, the instance range, an optional address and the instances expected to
// remain.
struct DeleteCase {
  const char* name;
  uint32_t kind;
  int32_t low, high;
  bool with_address;
  LinkAddress address;
  std::vector<uint32_t> left;
};

TEST_F(ApilImageTest, DeleteSelectsByKindRangeAndAddress) {
  // In the case "one at another address", nothing is deleted because 2 is not at At(9). In the
  // case "one address", only 20, which sits at MAC 0x21 on network 5, is deleted.
  const DeleteCase cases[] = {
      {"all", VELMORA_DEVICES_ALL, -1, -1, false, {}, {}},
      {"learnt", VELMORA_DEVICES_LEARNT, -1, -1, false, {}, {1, 20}},
      {"static", VELMORA_DEVICES_STATIC, -1, -1, false, {}, {2, 30}},
      {"range", VELMORA_DEVICES_ALL, 2, 20, false, {}, {1, 30}},
      {"one, any kind", VELMORA_DEVICES_LEARNT, 2, 2, false, {}, {1, 20, 30}},
      {"one at another address", VELMORA_DEVICES_ALL, 2, 2, true, At(9), {1, 2, 20, 30}},
      {"network 5", VELMORA_DEVICES_ALL, -1, -1, true, At(0, 5), {1, 2}},
      {"one address", VELMORA_DEVICES_ALL, -1, -1, true, At(0x21, 5), {1, 2, 30}},
      {"global is anywhere", VELMORA_DEVICES_ALL, -1, -1, true, At(0, 0xFFFF), {}},
  };
  for (const DeleteCase& c : cases) {
    DeviceImageTableFree();
    Table(8, 2);
    // Before each case: static 1 and learnt 2 on the local network, then static 20 at MAC 0x21 and
    // learnt 30 at MAC 0x22 on network 5.
    Bind(1, At(1), true);
    Bind(2, At(2));
    Bind(20, At(0x21, 5), true);
    Bind(30, At(0x22, 5));
    LinkAddress a = c.address;
    // A global address, or a network given with MAC 0, loses its MAC. The address then stands for
    // a whole network or, with 0xFFFF, for anywhere.
    if (c.with_address && a.net == 0xFFFF) a.mac_len = 0;
    if (c.with_address && c.address.mac[0] == 0) a.mac_len = 0;
    DeviceImageDeleteMatching(c.kind, c.low, c.high, c.with_address ? &a : nullptr);
    std::vector<uint32_t> left;
    // Collects which of the four bound instances are still found.
    for (uint32_t i : {1u, 2u, 20u, 30u})
      if (DeviceImageFindByInstance(i)) left.push_back(i);
    EXPECT_EQ(left, c.left) << c.name;
  }
}

}  // namespace
