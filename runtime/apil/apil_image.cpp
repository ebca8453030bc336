/*
 * Keeps a fixed table of device images. Each image owns one allocated block holding its object
 * images and two hash bucket arrays, one keyed by object identifier and one by name digest.
 * Binding maps a device instance to a link address: it creates an image in the first free slot, or
 * moves or learns the address of an existing one. Objects come from a per-device free list
 * threaded through id_next. Handles the application passes back are checked against the table's
 * address range before use. When a request is resolved, the limits a device announced are merged
 * with the transaction layer's defaults.
 */
#include "runtime/apil/apil_image.h"

#include <cstring>

#include "bacnet/asn_tag.h"
#include "bacnet/bacnet_enums.h"
#include "runtime/apil/apil.h"
#include "runtime/apil/apil_addr.h"
#include "runtime/ipc/ipc_status.h"
#include "runtime/osa/osa.h"
#include "runtime/tsml/tsml.h"

namespace {

// slots is a single allocation of count DeviceImage entries. A slot is free when its tag is
// APIL_FREE_TAG.
struct Table {
  DeviceImage* slots = nullptr;
  uint32_t count = 0;  // slots, one more than the start-up record asked for
  uint32_t objects_per_device = 0;
};
Table g_table PLAT_GUARDED_BY(ApilImageLock());

// The limits a device can narrow through what it announces; resolving a handle merges only these.
constexpr uint32_t kLimitBits = COMM_APDU_LENGTH | COMM_SEGMENTATION | COMM_MAX_SEGS_TO_SEND;

// Both the tag and the flag must match, so a zeroed or freed slot never counts as in use.
bool InUse(const DeviceImage* d) {
  return d->tag == APIL_DEVICE_TAG && (d->flags & APIL_DEVICE_IN_USE);
}
bool Bound(const DeviceImage* d) { return InUse(d) && (d->flags & APIL_DEVICE_BOUND); }
// The instance comes from the device object, which is objects[0] because Create adds it first from
// the head of the free list.
uint32_t InstanceOf(const DeviceImage* d) { return d->objects[0].id & VELMORA_WILDCARD_INSTANCE; }

// A pointer the application handed back: it must be a slot of the table.
bool IsSlot(const DeviceImage* d) PLAT_REQUIRES(ApilImageLock()) {
  // For example, with 3 slots of size S at base b, b+S passes, b+S+1 fails the modulo test, and
  // b+3S lies past the end.
  auto a = reinterpret_cast<uintptr_t>(d);
  auto b = reinterpret_cast<uintptr_t>(g_table.slots);
  return g_table.slots && a >= b && a < b + uintptr_t(g_table.count) * sizeof(DeviceImage) &&
         (a - b) % sizeof(DeviceImage) == 0;
}

// The image in use whose object array holds the object at an element's
// place, or none.
DeviceImage* OwnerSlot(const ObjectImage* o) PLAT_REQUIRES(ApilImageLock()) {
  // A pointer inside an array but off an element boundary returns null at once. The arrays are
  // separate allocations, so no other slot can hold it.
  auto a = reinterpret_cast<uintptr_t>(o);
  for (uint32_t i = 0; i < g_table.count; ++i) {
    DeviceImage* d = &g_table.slots[i];
    if (!InUse(d)) continue;
    auto b = reinterpret_cast<uintptr_t>(d->objects);
    if (a >= b && a < b + uintptr_t(d->object_count) * sizeof(ObjectImage))
      return (a - b) % sizeof(ObjectImage) == 0 ? d : nullptr;
  }
  return nullptr;
}

// Mixes the type bits (id >> 22) with the instance bits, then masks to the bucket count. The mask
// is the bucket count minus one, which works because the count is a power of two.
uint32_t IdBucket(const DeviceImage* d, uint32_t id) {
  return ((id >> 22) * 16777619u ^ (id & VELMORA_WILDCARD_INSTANCE)) & d->bucket_mask;
}
// Uses the first four digest octets, read little-endian, masked to the bucket count. Lookup still
// compares the full digest.
uint32_t NameBucket(const DeviceImage* d, const uint8_t* key) {
  uint32_t v =
      uint32_t(key[0]) | uint32_t(key[1]) << 8 | uint32_t(key[2]) << 16 | uint32_t(key[3]) << 24;
  return v & d->bucket_mask;
}

uint32_t UnpackId(const uint8_t* p) { return AsnGetU32(p); }

// id_back points at whatever points to this element (a bucket head or the previous element's
// id_next), so removal needs no search. An element with a null back link is left as it is.
void UnlinkId(ObjectImage* o) {
  if (o->id_back) {
    *o->id_back = o->id_next;
    if (o->id_next) o->id_next->id_back = o->id_back;
  }
  o->id_back = nullptr;
  o->id_next = nullptr;
}
void UnlinkName(ObjectImage* o) {
  if (o->name_back) {
    *o->name_back = o->name_next;
    if (o->name_next) o->name_next->name_back = o->name_back;
  }
  o->name_back = nullptr;
  o->name_next = nullptr;
}

// Appends at the end of the identifier chain of its bucket.
void LinkId(DeviceImage* d, ObjectImage* o) {
  // Walks to the chain's tail, so elements sharing a bucket stay in insertion order.
  // ObjectImageAdd rejects equal ids before this is called.
  ObjectImage** at = &d->id_buckets[IdBucket(d, o->id)];
  while (*at)
    at = &(*at)->id_next;
  *at = o;
  o->id_back = at;
  o->id_next = nullptr;
}

// In front of its chain, so before any equal key.
void LinkName(DeviceImage* d, ObjectImage* o) {
  // The old head's back link is repointed at this element's next field, so unlinking stays
  // constant time.
  ObjectImage** head = &d->name_buckets[NameBucket(d, o->name_key)];
  o->name_next = *head;
  o->name_back = head;
  if (*head) (*head)->name_back = &o->name_next;
  *head = o;
}

// An address is bound to at most one image. Any other bound image at the same address loses its
// bound flag but keeps its slot, and the change is logged.
void SetAddress(DeviceImage* d, const LinkAddress* address) PLAT_REQUIRES(ApilImageLock()) {
  for (uint32_t i = 0; i < g_table.count; ++i) {
    DeviceImage* other = &g_table.slots[i];
    if (other == d || !Bound(other) || !AddrEqual(&other->address, address)) continue;
    char text[APIL_ADDR_TEXT_SIZE];
    AddrToText(text, address);
    OsaLog(OSA_LOG_INFO, "Device %d is replaced with device %d at %s", int(InstanceOf(other)),
           int(InstanceOf(d)), text);
    other->flags &= ~APIL_DEVICE_BOUND;
  }
  d->address = *address;
  d->flags |= APIL_DEVICE_BOUND;
}

// Twice the next power of two at or above the object count. For example, 5 objects give 8, then 16
// buckets with mask 15; 0 objects give 2.
uint32_t BucketCount(uint32_t objects) {
  uint32_t n = 1;
  while (n < objects)
    n <<= 1;
  return 2 * n;
}

uint32_t Create(DeviceImage* d, const LinkAddress* address, uint32_t instance, bool isStatic)
    PLAT_REQUIRES(ApilImageLock()) {
  const uint32_t objects = g_table.objects_per_device;
  const uint32_t buckets = BucketCount(objects);
  // One block holds the objects first, then the id buckets, then the name buckets. The 64-bit
  // arithmetic stops a large objects_per_device from wrapping before the SIZE_MAX test.
  const uint64_t bytes =
      uint64_t(objects) * sizeof(ObjectImage) + 2 * uint64_t(buckets) * sizeof(ObjectImage*);
  if (bytes > SIZE_MAX) return IPC_STATUS_NO_MEMORY;
  void* block = OsaMemAlloc(size_t(bytes));
  if (!block) return IPC_STATUS_NO_MEMORY;
  // Zeroing leaves every bucket empty and every element without an owner.
  std::memset(block, 0, size_t(bytes));
  d->objects = static_cast<ObjectImage*>(block);
  d->id_buckets = reinterpret_cast<ObjectImage**>(d->objects + objects);
  d->name_buckets = d->id_buckets + buckets;
  d->bucket_mask = buckets - 1;
  d->object_count = objects;
  d->tag = APIL_DEVICE_TAG;
  d->flags = APIL_DEVICE_IN_USE | (isStatic ? APIL_DEVICE_STATIC : 0);
  // The free list in array order: the device object is the first image.
  for (uint32_t i = 0; i < objects; ++i)
    d->objects[i].id_next = i + 1 < objects ? &d->objects[i + 1] : nullptr;
  // While an element is unowned, id_next serves as its free-list link.
  d->free_list = &d->objects[0];
  d->comm = CommParams{};
  // These stay at APIL_UNKNOWN_LIMIT until the device tells its limits. The merge takes the
  // smaller of this value and the default.
  d->comm.apdu_length = APIL_UNKNOWN_LIMIT;
  d->comm.max_segs_to_send = APIL_UNKNOWN_LIMIT;
  ObjectImage* device = nullptr;
  // The device object is added before SetAddress, so a failure is undone by DeviceImageRelease
  // without touching other images' bindings.
  uint32_t status = ObjectImageAdd(d, &device, ApilDeviceId(instance));
  if (status != 0) {
    DeviceImageRelease(d);
    return status;
  }
  SetAddress(d, address);
  return 0;
}

// An owned element has a non-null owner; free elements have none.
void ReleaseObjects(DeviceImage* d) PLAT_REQUIRES(ApilImageLock()) {
  for (uint32_t i = 0; i < d->object_count; ++i)
    if (d->objects[i].owner) ObjectImageRelease(&d->objects[i]);
}

// The one value of an application-tagged primitive of that tag number,
// when the octets are exactly that element.
bool SmallPrimitive(const uint8_t* p, uint32_t length, uint8_t tagNumber, uint32_t* value) {
  // Accepts 1 to 5 octets whose first octet has the tag number in its high nibble, bit 0x08 clear,
  // and its low three bits plus one equal to the length. For example, 0x21 0x05 with tag 2 gives
  // 5.
  if (length < 1 || length > 5 || p[0] >> 4 != tagNumber || (p[0] & 0x08) ||
      (p[0] & 0x07) + 1u != length)
    return false;
  *value = AsnUnpackUnsigned(length - 1, p + 1);
  return true;
}

// ALL takes every image, LEARNT only non-static ones, and STATIC only static ones; any other kind
// selects none.
bool KindSelects(uint32_t kind, const DeviceImage* d) {
  bool isStatic = (d->flags & APIL_DEVICE_STATIC) != 0;
  return kind == VELMORA_DEVICES_ALL || (kind == VELMORA_DEVICES_LEARNT && !isStatic) ||
         (kind == VELMORA_DEVICES_STATIC && isStatic);
}

// Compares only the network part: both local, or both on the same network number. The MAC is
// ignored.
bool SameNetwork(const DeviceImage* d, const LinkAddress* a) {
  return Bound(d) && d->address.net_present == a->net_present &&
         (!a->net_present || d->address.net == a->net);
}

}  // namespace

void ApilLogBadHandle(const char* kind, const char* operation) {
  OsaLog(OSA_LOG_ERROR, "Velmora run-time error: invalid %s handle passed to %s()", kind,
         operation);
}

// Allocates count+1 slots once; for example, count 10 gives 11 slots. A second call returns
// APIL_TABLE_EXISTS until the table is freed.
uint32_t DeviceImageTableCreate(uint32_t count, uint32_t objectsPerDevice) {
  if (g_table.slots) return APIL_TABLE_EXISTS;
  const uint64_t slots = uint64_t(count) + 1;
  auto* table = static_cast<DeviceImage*>(OsaMemAlloc(size_t(slots * sizeof(DeviceImage))));
  if (!table) return IPC_STATUS_NO_MEMORY;
  std::memset(table, 0, size_t(slots * sizeof(DeviceImage)));
  for (uint64_t i = 0; i < slots; ++i)
    table[i].tag = APIL_FREE_TAG;
  g_table.slots = table;
  g_table.count = uint32_t(slots);
  g_table.objects_per_device = objectsPerDevice;
  return 0;
}

// Releases every image in use, which frees its object block, then frees the slot array. Returns
// false when no table exists.
bool DeviceImageTableFree() {
  if (!g_table.slots) return false;
  for (uint32_t i = 0; i < g_table.count; ++i)
    if (InUse(&g_table.slots[i])) DeviceImageRelease(&g_table.slots[i]);
  OsaMemFree(g_table.slots);
  g_table = Table{};
  return true;
}

// Tested in this order so the tag is read only through a pointer known to be a slot.
bool DeviceImageInUse(const DeviceImage* d) { return d && IsSlot(d) && InUse(d); }

// The element must lie in an image in use and its owner must point back to that image; free
// elements have a null owner.
bool ObjectImageInUse(const ObjectImage* o) {
  DeviceImage* d = o ? OwnerSlot(o) : nullptr;
  return d && o->owner == d;
}

const LinkAddress* DeviceImageAddress(const DeviceImage* d) {
  return DeviceImageInUse(d) && Bound(d) ? &d->address : nullptr;
}
ObjectImage* DeviceImageFirstObject(DeviceImage* d) {
  return DeviceImageInUse(d) ? &d->objects[0] : nullptr;
}
DeviceImage* ObjectImageDevice(const ObjectImage* o) { return o ? o->owner : nullptr; }
VelmoraObjectId ObjectImageGetId(const ObjectImage* o) {
  return {o->id >> 22, o->id & VELMORA_WILDCARD_INSTANCE};
}
uint32_t ObjectImageGetType(const ObjectImage* o) { return o->id >> 22; }
bool ObjectImageIdEquals(const ObjectImage* o, const uint8_t* packedId) {
  return o->id == UnpackId(packedId);
}

// A linear scan that matches the whole device id built from the instance.
DeviceImage* DeviceImageFindByInstance(uint32_t instance) {
  for (uint32_t i = 0; i < g_table.count; ++i) {
    DeviceImage* d = &g_table.slots[i];
    if (InUse(d) && d->objects[0].id == ApilDeviceId(instance)) return d;
  }
  return nullptr;
}

DeviceImage* DeviceImageFindByAddress(const LinkAddress* address) {
  for (uint32_t i = 0; i < g_table.count; ++i) {
    DeviceImage* d = &g_table.slots[i];
    if (Bound(d) && AddrEqual(&d->address, address)) return d;
  }
  return nullptr;
}

// The first pass finds the first free slot and the image in use for this instance. An existing
// image is returned as APIL_DEVICE_EXISTS, with its address moved unless either side is static.
// With no image for the instance, an image already bound at the address is reused for a wildcard
// request, or rekeyed if it holds the wildcard device id. Otherwise a new image is created in the
// free slot.
uint32_t DeviceImageBind(DeviceImage** out, const LinkAddress* address, uint32_t instance,
                         bool isStatic) {
  DeviceImage* found = nullptr;
  DeviceImage* freeSlot = nullptr;
  for (uint32_t i = 0; i < g_table.count; ++i) {
    DeviceImage* d = &g_table.slots[i];
    if (!InUse(d)) {
      if (!freeSlot) freeSlot = d;
    } else if (!found && d->objects[0].id == ApilDeviceId(instance)) {
      found = d;
    }
  }
  if (found) {
    *out = found;
    // A binding the application made stays where it put it.
    if (isStatic || (found->flags & APIL_DEVICE_STATIC)) return APIL_DEVICE_EXISTS;
    if (Bound(found) && AddrEqual(&found->address, address)) return APIL_DEVICE_EXISTS;
    if (Bound(found)) {
      char from[APIL_ADDR_TEXT_SIZE], to[APIL_ADDR_TEXT_SIZE];
      AddrToText(from, &found->address);
      AddrToText(to, address);
      OsaLog(OSA_LOG_INFO, "Device %ld: moved from %s to %s", long(instance), from, to);
    }
    SetAddress(found, address);
    return APIL_DEVICE_EXISTS;
  }
  if (DeviceImage* there = DeviceImageFindByAddress(address)) {
    if (instance == VELMORA_WILDCARD_INSTANCE) {
      *out = there;
      return APIL_DEVICE_EXISTS;
    }
    // The rekeyed device object must leave and rejoin its id chain, because its bucket depends on
    // the id.
    if (there->objects[0].id == APIL_WILDCARD_DEVICE_ID) {
      ObjectImage* device = &there->objects[0];
      UnlinkId(device);
      device->id = ApilDeviceId(instance);
      LinkId(there, device);
      *out = there;
      return APIL_DEVICE_EXISTS;
    }
  }
  // Returns APIL_NO_FREE_DEVICE when every slot is taken, and writes nothing to out.
  if (!freeSlot) return APIL_NO_FREE_DEVICE;
  uint32_t status = Create(freeSlot, address, instance, isStatic);
  if (status == 0) *out = freeSlot;
  return status;
}

// Binds the real instance at the address the answer came from, and returns that image's device
// object.
uint32_t DeviceImageLearnWildcard(ObjectImage* asked, const LinkAddress* address, uint32_t instance,
                                  ObjectImage** deviceObject) {
  DeviceImage* real = nullptr;
  const uint32_t status = DeviceImageBind(&real, address, instance, false);
  if (status != 0 && status != APIL_DEVICE_EXISTS) return status;
  DeviceImage* wildcard = ObjectImageInUse(asked) ? asked->owner : nullptr;
  // The device had an image already: the wildcard's goes, the real one
  // answers.
  if (wildcard && wildcard != real && ObjectImageGetId(asked).instance == VELMORA_WILDCARD_INSTANCE)
    DeviceImageRelease(wildcard);
  *deviceObject = DeviceImageFirstObject(real);
  return 0;
}

// Frees the elements, then the block, then zeroes the slot and marks it free, so a stale handle to
// it fails DeviceImageInUse.
bool DeviceImageRelease(DeviceImage* d) {
  if (!DeviceImageInUse(d)) return false;
  ReleaseObjects(d);
  OsaMemFree(d->objects);
  std::memset(d, 0, sizeof *d);
  d->tag = APIL_FREE_TAG;
  return true;
}

// Returns how many images were released. A kind above VELMORA_DEVICES_STATIC releases none, and a
// global network in the address means no address filter. low -1 means every instance. low == high
// looks up that one instance directly and ignores kind. An address with a MAC selects at most the
// image bound there; one without a MAC keeps images on that network.
uint32_t DeviceImageDeleteMatching(uint32_t kind, int32_t low, int32_t high,
                                   const LinkAddress* address) {
  if (kind > VELMORA_DEVICES_STATIC) return 0;
  if (address && address->net_present && address->net == VELMORA_GLOBAL_NETWORK) address = nullptr;
  const bool range = low != -1;
  if (range && low == high) {
    DeviceImage* d = DeviceImageFindByInstance(uint32_t(low));
    if (!d) return 0;
    if (address &&
        (!SameNetwork(d, address) || (address->mac_len != 0 && !AddrEqual(&d->address, address))))
      return 0;
    return DeviceImageRelease(d) ? 1 : 0;
  }
  auto inRange = [&](const DeviceImage* d) {
    uint32_t n = InstanceOf(d);
    // Bounds are inclusive and compared unsigned: for example, low 5 and high 7 take 5, 6 and 7.
    return !range || (n >= uint32_t(low) && n <= uint32_t(high));
  };
  if (address && address->mac_len != 0) {
    DeviceImage* d = DeviceImageFindByAddress(address);
    return d && KindSelects(kind, d) && inRange(d) && DeviceImageRelease(d) ? 1 : 0;
  }
  uint32_t released = 0;
  for (uint32_t i = 0; i < g_table.count; ++i) {
    DeviceImage* d = &g_table.slots[i];
    if (!InUse(d) || !KindSelects(kind, d) || !inRange(d)) continue;
    if (address && !SameNetwork(d, address)) continue;
    if (DeviceImageRelease(d)) ++released;
  }
  return released;
}

// Checks the handle, then gives back the address and the merged limits. An unknown handle is
// logged under the operation's name.
uint32_t DeviceImageResolve(DeviceImage* d, const char* operation, LinkAddress* address,
                            CommParams* params) {
  if (!DeviceImageInUse(d)) {
    ApilLogBadHandle("device", operation);
    return APIL_BAD_DEVICE_HANDLE;
  }
  if (!Bound(d)) return APIL_NOT_BOUND;
  if (address) *address = d->address;
  if (params) DeviceImageMergeCommParams(d, params, kLimitBits);
  return 0;
}

uint32_t ObjectImageResolve(ObjectImage* o, const char* operation, LinkAddress* address,
                            VelmoraObjectId* id, CommParams* params) {
  if (!ObjectImageInUse(o)) {
    ApilLogBadHandle("object", operation);
    return APIL_BAD_OBJECT_HANDLE;
  }
  if (id) *id = ObjectImageGetId(o);
  DeviceImage* d = o->owner;
  if (!Bound(d)) return APIL_NOT_BOUND;
  if (address) *address = d->address;
  if (params) DeviceImageMergeCommParams(d, params, kLimitBits);
  return 0;
}

// A known id returns the existing element with APIL_OBJECT_EXISTS. Otherwise the free-list head is
// taken, its name key cleared and the element linked by id only. It joins a name chain only when a
// name is cached.
uint32_t ObjectImageAdd(DeviceImage* d, ObjectImage** out, uint32_t id) {
  if (!DeviceImageInUse(d)) return APIL_BAD_DEVICE_HANDLE;
  for (ObjectImage* o = d->id_buckets[IdBucket(d, id)]; o; o = o->id_next) {
    if (o->id == id) {
      *out = o;
      return APIL_OBJECT_EXISTS;
    }
  }
  ObjectImage* o = d->free_list;
  if (!o) return APIL_NO_FREE_OBJECT;
  d->free_list = o->id_next;
  o->owner = d;
  o->id = id;
  std::memset(o->name_key, 0, sizeof o->name_key);
  o->name_back = nullptr;
  o->name_next = nullptr;
  LinkId(d, o);
  *out = o;
  return 0;
}

uint32_t DeviceImageAddObject(DeviceImage* d, ObjectImage** out, const uint8_t* packedId) {
  return ObjectImageAdd(d, out, UnpackId(packedId));
}

// After unlinking from both chains, the element goes back to the head of the free list, with
// id_next as the link.
bool ObjectImageRelease(ObjectImage* o) {
  DeviceImage* d = o ? OwnerSlot(o) : nullptr;
  if (!d || o->owner != d) return false;
  UnlinkId(o);
  UnlinkName(o);
  o->id_next = d->free_list;
  d->free_list = o;
  o->owner = nullptr;
  return true;
}

// No handle check is made, so d must be an image in use.
ObjectImage* DeviceImageFindObject(DeviceImage* d, const uint8_t* packedId) {
  const uint32_t id = UnpackId(packedId);
  for (ObjectImage* o = d->id_buckets[IdBucket(d, id)]; o; o = o->id_next)
    if (o->id == id) return o;
  return nullptr;
}

ObjectImage* DeviceImageFindObjectByName(DeviceImage* d, const uint8_t* encodedName) {
  uint8_t key[SHA1_DIGEST_SIZE];
  // The digest covers the whole encoded element, tag octets included, just as
  // DeviceImageCacheProperty digests it, so the two keys match.
  Sha1Digest(encodedName, AsnTagElementLength(encodedName), key);
  // The whole digest decides, not a part of it: two names never pass for
  // one another.
  for (ObjectImage* o = d->name_buckets[NameBucket(d, key)]; o; o = o->name_next)
    if (std::memcmp(o->name_key, key, sizeof key) == 0) return o;
  return nullptr;
}

// Unlinking first moves a renamed element to its new bucket.
void ObjectImageSetName(ObjectImage* o, const uint8_t digest[SHA1_DIGEST_SIZE]) {
  UnlinkName(o);
  std::memcpy(o->name_key, digest, SHA1_DIGEST_SIZE);
  LinkName(o->owner, o);
}

// For the device object, a limit property is stored only if it is a well-formed small primitive of
// the expected tag, the application has not set that limit, and it lies in range. An object name
// is digested and linked for name lookup.
void DeviceImageCacheProperty(ObjectImage* o, uint32_t property, const uint8_t* octets,
                              uint32_t length) {
  DeviceImage* d = o->owner;
  if (!d || !octets) return;
  if (ObjectImageGetType(o) == BACNET_OBJ_DEVICE) {
    struct Limit {
      uint32_t property;
      uint8_t tag_number;
      uint32_t bit;
      uint32_t CommParams::*field;
      uint32_t least, most;
    };
    // What a device tells of its limits: a Max_APDU_Length_Accepted below
    // BACnet's least, or a segmentation outside the enumeration, is noise.
    static constexpr Limit kLimits[] = {
        {BACNET_PROP_MAX_APDU_LENGTH_ACCEPTED, 2, COMM_APDU_LENGTH, &CommParams::apdu_length, 50,
         UINT32_MAX},
        {BACNET_PROP_SEGMENTATION_SUPPORTED, 9, COMM_SEGMENTATION, &CommParams::segmentation, 0, 3},
        {BACNET_PROP_MAX_SEGMENTS_ACCEPTED, 2, COMM_MAX_SEGS_TO_SEND, &CommParams::max_segs_to_send,
         2, UINT32_MAX},
    };
    for (const Limit& l : kLimits) {
      if (l.property != property) continue;
      uint32_t value = 0;
      // comm.mask marks the limits set through DeviceImageSetCommParams; what a device announces
      // never overrides them.
      if (!SmallPrimitive(octets, length, l.tag_number, &value) || (d->comm.mask & l.bit)) return;
      if (value >= l.least && value <= l.most) d->comm.*l.field = value;
      return;
    }
  }
  // Needs more than one octet, a first octet whose top five bits equal 0x70, and an element length
  // equal to the octets given.
  if (property == BACNET_PROP_OBJECT_NAME && length > 1 && (octets[0] & 0xF8) == 0x70 &&
      AsnTagElementLength(octets) == length) {
    uint8_t digest[SHA1_DIGEST_SIZE];
    Sha1Digest(octets, length, digest);
    ObjectImageSetName(o, digest);
  }
}

// Fields whose bit is in comm.mask come from the image, and the other fields asked for come from
// the layer's defaults. For example, with APDU length asked for, a device that told 480 and a
// default of 1476, the result is 480.
bool DeviceImageMergeCommParams(const DeviceImage* d, CommParams* out, uint32_t mask) {
  *out = d->comm;
  // Asked for but not set by the application.
  const uint32_t wanted = mask & ~d->comm.mask;
  out->mask = mask | d->comm.mask;
  // Nothing to fill, so out holds the image's values.
  if (wanted == 0) return true;
  CommParams defaults{};
  defaults.mask = wanted;
  if (!TsmlNetParamsGet(&defaults)) return false;
  struct Field {
    uint32_t bit;
    uint32_t CommParams::*field;
  };
  static constexpr Field kFields[] = {
      {COMM_APDU_LENGTH, &CommParams::apdu_length},
      {COMM_SEGMENTATION, &CommParams::segmentation},
      {COMM_MAX_SEGS_ACCEPTED, &CommParams::max_segs_accepted},
      {COMM_WINDOW_SIZE, &CommParams::window_size},
      {COMM_SEG_TIMEOUT, &CommParams::seg_timeout},
      {COMM_APDU_TIMEOUT, &CommParams::apdu_timeout},
      {COMM_RETRIES, &CommParams::retries},
      {COMM_MAX_SEGS_TO_SEND, &CommParams::max_segs_to_send},
  };
  for (const Field& f : kFields)
    if (wanted & f.bit) out->*f.field = defaults.*f.field;
  // What the device told bounds the defaults.
  if ((wanted & COMM_APDU_LENGTH) && d->comm.apdu_length < out->apdu_length)
    out->apdu_length = d->comm.apdu_length;
  if ((wanted & COMM_MAX_SEGS_TO_SEND) && d->comm.max_segs_to_send < out->max_segs_to_send)
    out->max_segs_to_send = d->comm.max_segs_to_send;
  // A device that cannot take segments is not sent any.
  if ((wanted & COMM_SEGMENTATION) && (d->comm.segmentation & 1)) out->segmentation |= 2;
  return true;
}

bool DeviceImageGetCommParams(const DeviceImage* d, CommParams* out) {
  // Fills every field by asking with 0xFF, but the returned mask shows only the limits the
  // application set.
  if (!DeviceImageMergeCommParams(d, out, 0xFF)) return false;
  out->mask = d->comm.mask;
  return true;
}

// Every field named in p->mask is checked before any is stored, so one bad field leaves the image
// unchanged. The APDU length is capped at the runtime's maximum APDU. For example, retries 300 or
// window size 0 fail.
bool DeviceImageSetCommParams(DeviceImage* d, const CommParams* p) {
  struct Range {
    uint32_t bit;
    uint32_t CommParams::*field;
    uint32_t least, most;
  };
  const uint32_t maxApdu = TsmlRuntimeMaxApdu();
  const Range ranges[] = {
      {COMM_APDU_LENGTH, &CommParams::apdu_length, 50, maxApdu},
      {COMM_SEGMENTATION, &CommParams::segmentation, 0, 3},
      {COMM_MAX_SEGS_ACCEPTED, &CommParams::max_segs_accepted, 2, 0xFFFF},
      {COMM_WINDOW_SIZE, &CommParams::window_size, 1, 127},
      {COMM_SEG_TIMEOUT, &CommParams::seg_timeout, 10, 3600000},
      {COMM_APDU_TIMEOUT, &CommParams::apdu_timeout, 10, 3600000},
      {COMM_RETRIES, &CommParams::retries, 0, 256},
      {COMM_MAX_SEGS_TO_SEND, &CommParams::max_segs_to_send, 0, 0xFFFF},
  };
  for (const Range& b : ranges) {
    if (!(p->mask & b.bit)) continue;
    uint32_t v = p->*b.field;
    if (v < b.least || v > b.most) return false;
    // Segments to send: 0 (none named) or 2 and more.
    if (b.bit == COMM_MAX_SEGS_TO_SEND && v == 1) return false;
  }
  for (const Range& b : ranges)
    if (p->mask & b.bit) d->comm.*b.field = p->*b.field;
  // Set bits accumulate, so once set, a limit is no longer taken from the device's announcements
  // or from the defaults.
  d->comm.mask |= p->mask & 0xFF;
  return true;
}

// Fills at most length entries but counts every image in use, so a caller can size an array from
// total.
void DeviceImageList(DeviceImage** array, uint32_t length, uint32_t* total) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < g_table.count; ++i) {
    if (!InUse(&g_table.slots[i])) continue;
    if (n < length) array[n] = &g_table.slots[i];
    ++n;
  }
  *total = n;
}

// For each image in use, finds by packed id, else by name, else takes every owned element. As with
// DeviceImageList, the total also counts entries beyond length.
void ObjectImageFindAcross(ObjectImage** array, uint32_t length, const uint8_t* packedId,
                           const uint8_t* encodedName, uint32_t* total) {
  uint32_t n = 0;
  auto take = [&](ObjectImage* o) {
    if (!o) return;
    if (n < length) array[n] = o;
    ++n;
  };
  for (uint32_t i = 0; i < g_table.count; ++i) {
    DeviceImage* d = &g_table.slots[i];
    if (!InUse(d)) continue;
    if (packedId) {
      take(DeviceImageFindObject(d, packedId));
    } else if (encodedName) {
      take(DeviceImageFindObjectByName(d, encodedName));
    } else {
      for (uint32_t k = 0; k < d->object_count; ++k)
        if (d->objects[k].owner) take(&d->objects[k]);
    }
  }
  *total = n;
}
