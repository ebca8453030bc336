/*
 * Wraps a caller-supplied buffer as a typed record holding a type code, the buffer, its capacity
 * in octets and an element count. The init functions check how buffer and capacity pair up before
 * they fill all four fields. Scalar and record setters pass the value to AnyValueStore, and
 * getters read it back through AnyValueLoad or AnyValueRecordAt, each with a fixed fallback.
 * Freeing hands the buffer back to the given allocator and resets the record to an untyped state
 * with no buffer.
 */
#include "bacnet/any_value.h"

#include <cstring>

#include "bacnet/any_value_store.h"
#include "bacnet/asn_datatype.h"
#include "bacnet/asn_datatype_code.h"

namespace {

// True when exactly one of the two is set. Both empty (nullptr, 0) or both set (p, 16) pass, while
// (p, 0) and (nullptr, 16) are refused.
bool OneOfTwo(const void* buffer, uint32_t capacity) {
  return (buffer == nullptr) != (capacity == 0);
}

}  // namespace

// The single-element form, with count 1.
bool VelmoraAnyValueInit(VelmoraAnyValue* v, int32_t type, void* buffer, uint32_t capacity) {
  return VelmoraAnyValueInitCount(v, type, buffer, capacity, 1);
}

bool VelmoraAnyValueInitCount(VelmoraAnyValue* v, int32_t type, void* buffer, uint32_t capacity,
                              uint32_t count) {
  // A Null type or a count of 0 needs no storage, so the pairing is checked only for other types.
  // For example, type Null with (p, 0) is accepted here, though OneOfTwo alone would refuse it.
  if (!v || (type != ASN_TYPE_NULL && count != 0 && OneOfTwo(buffer, capacity))) return false;
  *v = {type, buffer, capacity, count};
  return true;
}

// Gives the record storage but no value: type NONE and count 0. No type exempts it, so the buffer
// pairing is always checked.
bool VelmoraAnyValueInitEmpty(VelmoraAnyValue* v, void* buffer, uint32_t capacity) {
  if (!v || OneOfTwo(buffer, capacity)) return false;
  *v = {ASN_TYPE_NONE, buffer, capacity, 0};
  return true;
}

// The allocator must be the one that supplied the buffer. A record with no buffer is only reset,
// and after the reset a second Free has nothing to release.
bool VelmoraAnyValueFree(VelmoraAllocator* allocator, VelmoraAnyValue* v) {
  if (!allocator || !v) return false;
  if (v->buffer) allocator->ops->free(allocator, v->buffer);
  *v = {ASN_TYPE_NONE, nullptr, 0, 0};
  return true;
}

// Replaces only the storage. Type and count stay as they were.
bool VelmoraAnyValueSetBuffer(VelmoraAnyValue* v, void* buffer, uint32_t capacity) {
  if (!v || OneOfTwo(buffer, capacity)) return false;
  v->buffer = buffer;
  v->capacity = capacity;
  return true;
}

bool VelmoraAnyValueSetType(VelmoraAnyValue* v, int32_t type) {
  if (!v) return false;
  v->type = type;
  return true;
}

bool VelmoraAnyValueSetCount(VelmoraAnyValue* v, uint32_t count) {
  if (!v) return false;
  v->count = count;
  return true;
}

int32_t VelmoraAnyValueGetType(const VelmoraAnyValue* v) { return v ? v->type : ASN_TYPE_NONE; }
void* VelmoraAnyValueGetBuffer(const VelmoraAnyValue* v) { return v ? v->buffer : nullptr; }
uint32_t VelmoraAnyValueGetCapacity(const VelmoraAnyValue* v) { return v ? v->capacity : 0; }
uint32_t VelmoraAnyValueGetCount(const VelmoraAnyValue* v) { return v ? v->count : 0; }
uint32_t VelmoraAnyValueGetSize(const VelmoraAnyValue* v) { return v ? AsnValueBufferSize(v) : 0; }

// A null pointer counts as Null here, while IsEmpty returns false for one.
bool VelmoraAnyValueIsNull(const VelmoraAnyValue* v) { return !v || v->type == ASN_TYPE_NULL; }

bool VelmoraAnyValueIsEmpty(const VelmoraAnyValue* v) {
  if (!v) return false;
  // Count is not consulted. A Boolean record with a buffer and count 0 is therefore not empty.
  return !v->buffer || v->capacity == 0 || v->type == ASN_TYPE_NULL || v->type == ASN_TYPE_NONE;
}

// Copies the fields only, so dst and src then share one buffer, and only one of them may be passed
// to VelmoraAnyValueFree.
bool VelmoraAnyValueCopy(VelmoraAnyValue* dst, const VelmoraAnyValue* src) {
  if (!dst || !src) return false;
  *dst = *src;
  return true;
}

// Buffer and capacity are kept and left unwritten. Count 1 matches the count that the Null init
// form sets.
bool VelmoraAnyValueSetNull(VelmoraAnyValue* v) {
  if (!v) return false;
  v->type = ASN_TYPE_NULL;
  v->count = 1;
  return true;
}

bool VelmoraAnyValueSetBoolean(VelmoraAnyValue* v, bool value) {
  // Stored as a single octet, 1 or 0. GetBoolean reads any nonzero octet back as true.
  return AnyValueStore(v, ASN_TYPE_BOOLEAN, uint8_t(value ? 1 : 0));
}
bool VelmoraAnyValueSetUnsigned(VelmoraAnyValue* v, uint32_t value) {
  return AnyValueStore(v, ASN_TYPE_UNSIGNED, value);
}
bool VelmoraAnyValueSetSigned(VelmoraAnyValue* v, int32_t value) {
  return AnyValueStore(v, ASN_TYPE_SIGNED, value);
}
bool VelmoraAnyValueSetReal(VelmoraAnyValue* v, float value) {
  return AnyValueStore(v, ASN_TYPE_REAL, value);
}
bool VelmoraAnyValueSetDouble(VelmoraAnyValue* v, double value) {
  return AnyValueStore(v, ASN_TYPE_DOUBLE, value);
}
bool VelmoraAnyValueSetEnumerated(VelmoraAnyValue* v, uint32_t value) {
  return AnyValueStore(v, ASN_TYPE_ENUMERATED, value);
}

bool VelmoraAnyValueSetBitString(VelmoraAnyValue* v, const VelmoraBitString* value) {
  return value && AnyValueStore(v, ASN_TYPE_BIT_STRING, *value);
}

// Builds a bit string of bitCount bits in a local and then stores it. A failure in either step
// returns false.
bool VelmoraAnyValueInitBitString(VelmoraAnyValue* v, uint32_t bitCount) {
  VelmoraBitString bits;
  return VelmoraBitStringInit(&bits, bitCount) && AnyValueStore(v, ASN_TYPE_BIT_STRING, bits);
}

bool VelmoraAnyValueSetObjectIdList(VelmoraAnyValue* v, const VelmoraObjectId* ids,
                                    uint32_t count) {
  // ids may be null only for an empty list.
  if (!v || (!ids && count != 0)) return false;
  // Computed in 64 bits so the product cannot wrap before the capacity test. If an id were 4
  // octets, a count of 0x80000000 would give 2^33, which a 32-bit product would wrap to 0.
  uint64_t bytes = uint64_t(count) * sizeof(VelmoraObjectId);
  // With count 0 nothing is copied and no buffer is needed, yet type and count are still set.
  if (count != 0 && (!v->buffer || bytes > v->capacity)) return false;
  if (count != 0) std::memcpy(v->buffer, ids, size_t(bytes));
  v->type = ASN_TYPE_OBJECT_ID;
  v->count = count;
  return true;
}

bool VelmoraAnyValueSetPriorityValue(VelmoraAnyValue* v, const VelmoraPriorityValue* value) {
  return value && AnyValueStore(v, ASN_TYPE_PRIORITY_VALUE, *value);
}

bool VelmoraAnyValueSetPriorityValueNull(VelmoraAnyValue* v) {
  // Every other field is zeroed and the inner type is Null.
  VelmoraPriorityValue null{};
  null.type = ASN_TYPE_NULL;
  return AnyValueStore(v, ASN_TYPE_PRIORITY_VALUE, null);
}

bool VelmoraAnyValueGetBoolean(const VelmoraAnyValue* v) {
  return AnyValueLoad<uint8_t>(v, 0) != 0;
}
uint32_t VelmoraAnyValueGetUnsigned(const VelmoraAnyValue* v) {
  // The second argument is the fallback given to AnyValueLoad. A stored 0xFFFFFFFF reads back the
  // same as the fallback.
  return AnyValueLoad<uint32_t>(v, 0xFFFFFFFFu);
}
int32_t VelmoraAnyValueGetSigned(const VelmoraAnyValue* v) { return AnyValueLoad<int32_t>(v, -1); }
uint32_t VelmoraAnyValueGetEnumerated(const VelmoraAnyValue* v) {
  return AnyValueLoad<uint32_t>(v, 0xFFFFFFFFu);
}
float VelmoraAnyValueGetReal(const VelmoraAnyValue* v) { return AnyValueLoad<float>(v, 0.0f); }
double VelmoraAnyValueGetDouble(const VelmoraAnyValue* v) { return AnyValueLoad<double>(v, 0.0); }

VelmoraBitString* VelmoraAnyValueGetBitString(const VelmoraAnyValue* v) {
  return AnyValueRecordAt<VelmoraBitString>(v);
}

VelmoraPriorityValue* VelmoraAnyValueGetPriorityValue(const VelmoraAnyValue* v) {
  return AnyValueRecordAt<VelmoraPriorityValue>(v);
}
