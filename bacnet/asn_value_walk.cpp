/*
 * Keeps, for one decode, an open-addressed table of measured property values keyed by where their
 * octets lie and how they were looked at, plus an ordered record of the enclosed values an
 * acknowledgement check stepped over. A thread-local pointer names the current walk, and
 * AsnWalkScope restores the earlier one when it ends. The check entry point either scans a
 * ReadPropertyMultiple acknowledgement into the walk or runs the plain check and notes the octets
 * it accepted. Decoding then takes enclosed values strictly in the order they were noted, and each
 * take makes AsnWalkFind try the taken slot before it probes.
 */
#include "bacnet/asn_value_walk.h"

#include <cstring>

#include "bacnet/asn_check.h"
#include "bacnet/asn_read_multi_scan.h"
#include "bacnet/asn_schema.h"
#include "bacnet/bacnet_enums.h"

namespace {

// Null outside any scope; the functions that take no walk argument then do nothing or report
// nothing found.
thread_local AsnValueWalk* tCurrent = nullptr;

constexpr uint32_t kSlotMask = ASN_WALK_SLOTS - 1;
// Masking with kSlotMask reaches every slot only when the slot count is a power of two: with 256
// slots, slot 255 + 1 wraps to 0.
static_assert((ASN_WALK_SLOTS & kSlotMask) == 0, "the slots are a power of two");

// Values of one list lie a few octets apart, so the octets' address spreads them.
uint32_t SlotOf(const uint8_t* data) {
  const auto a = reinterpret_cast<uintptr_t>(data);
  return uint32_t((a ^ (a >> 8)) * 0x9E3779B1u >> 8) & kSlotMask;
}

bool Occupied(const AsnValueWalk* walk, uint32_t slot) {
  return (walk->occupied[slot / 64] >> (slot % 64)) & 1;
}

bool SameKey(const AsnWalkValue& a, const AsnWalkValue& b) {
  return a.data == b.data && a.check == b.check && a.length == b.length &&
         a.object_type == b.object_type && a.property == b.property &&
         a.array_index == b.array_index;
}

int32_t Keep(AsnValueWalk* walk, const AsnWalkValue& value) {
  // Filling stops at 192 of the 256 slots, so the probe loops here and in AsnWalkFind always meet
  // an empty slot.
  if (walk->values >= ASN_WALK_VALUES) return -1;
  uint32_t slot = SlotOf(value.data);
  // Linear probe. A key that is already kept returns its slot and leaves the first measurement in
  // place.
  for (; Occupied(walk, slot); slot = (slot + 1) & kSlotMask)
    if (SameKey(walk->slots[slot], value)) return int32_t(slot);
  walk->slots[slot] = value;
  walk->occupied[slot / 64] |= uint64_t{1} << (slot % 64);
  ++walk->values;
  return int32_t(slot);
}

// The row whose values a list wrapper root holds directly, without tags of
// their own around the list; 0 for any other root.
uint16_t ListRow(uint16_t root) {
  const AsnSchemaType* row = &AsnSchemaTable[root];
  if (!AsnSchemaSeqOfElement(row)) return 0;
  const auto* e = static_cast<const AsnSchemaElement*>(row->data);
  return e->context_tag < 0 ? e->row : uint16_t{0};
}

}  // namespace

// Empties the table by clearing only the occupied bits. Slot and enclosed contents are left stale,
// but they are read only through those bits and the counters reset here.
void AsnValueWalkInit(AsnValueWalk* walk) {
  walk->checked = nullptr;
  walk->checked_length = 0;
  walk->checked_row = 0;
  walk->list = nullptr;
  walk->list_length = 0;
  walk->list_code = ASN_TYPE_NONE;
  walk->list_measured = {0, 0};
  walk->measured_at = nullptr;
  walk->measured_length = 0;
  walk->values = 0;
  walk->enclosed = 0;
  walk->next_enclosed = 0;
  walk->taken_slot = -1;
  walk->kept_slot = -1;
  std::memset(walk->occupied, 0, sizeof walk->occupied);
}

uint32_t AsnCheckComplexAckWalk(uint32_t service, const uint8_t* data, uint32_t length,
                                AsnValueWalk* walk) {
  // A scan that accepts the acknowledgement returns 0 at once; a scan that declines falls through
  // to the plain check.
  if (service == BACNET_SERVICE_READ_PROPERTY_MULTIPLE && AsnScanReadMultiAck(data, length, walk))
    return 0;
  const uint32_t result = AsnCheckComplexAck(service, data, length);
  const uint16_t root = AsnCheckComplexAckRoot(service);
  // checked_row may still come out 0 here, and AsnWalkChecked never matches that.
  if (result == 0 && root != 0 && length != 0) {
    walk->checked = data;
    walk->checked_length = length;
    walk->checked_row = ListRow(root);
  }
  return result;
}

AsnValueWalk* AsnCurrentWalk() { return tCurrent; }

AsnWalkScope::AsnWalkScope(AsnValueWalk* walk) : previous_(tCurrent) {
  if (!tCurrent) tCurrent = walk;
}

// Restoring previous_ instead of clearing keeps an outer scope's walk current after an inner scope
// ends.
AsnWalkScope::~AsnWalkScope() { tCurrent = previous_; }

const AsnWalkValue* AsnWalkFind(const AsnValueWalk* walk, const AsnWalkValue& key) {
  // Decoding asks for the value whose octets it was just given first.
  if (walk->taken_slot >= 0 && SameKey(walk->slots[walk->taken_slot], key))
    return &walk->slots[walk->taken_slot];
  for (uint32_t slot = SlotOf(key.data);; slot = (slot + 1) & kSlotMask) {
    if (!Occupied(walk, slot)) return nullptr;
    if (SameKey(walk->slots[slot], key)) return &walk->slots[slot];
  }
}

int32_t AsnWalkKeep(AsnValueWalk* walk, const AsnWalkValue& value) {
  walk->kept_slot = Keep(walk, value);
  return walk->kept_slot;
}

void AsnWalkKeepItems(const uint8_t* at, uint32_t size, uint32_t count) {
  if (!tCurrent) return;
  AsnWalkValue v{};
  v.data = at;
  v.length = size;
  v.count = count;
  AsnWalkKeep(tCurrent, v);
}

bool AsnWalkFindItems(const uint8_t* at, uint32_t size, uint32_t* count) {
  if (!tCurrent) return false;
  AsnWalkValue key{};
  key.data = at;
  key.length = size;
  const AsnWalkValue* v = AsnWalkFind(tCurrent, key);
  if (v) *count = v->count;
  return v != nullptr;
}

void AsnWalkNoteMeasured(const uint8_t* element, uint32_t length) {
  if (!tCurrent) return;
  tCurrent->measured_at = element;
  tCurrent->measured_length = length;
}

void AsnWalkNoteEnclosed(AsnValueWalk* walk, const uint8_t* at, uint32_t length, int32_t slot) {
  if (walk->enclosed >= ASN_WALK_VALUES) return;
  walk->enclosed_at[walk->enclosed] = at;
  walk->enclosed_length[walk->enclosed] = length;
  walk->enclosed_slot[walk->enclosed] = int16_t(slot);
  ++walk->enclosed;
}

bool AsnWalkTakeEnclosed(const uint8_t* at, const uint8_t* end, const uint8_t** contents,
                         uint32_t* length) {
  AsnValueWalk* walk = tCurrent;
  if (!walk || walk->next_enclosed >= walk->enclosed) return false;
  const uint32_t i = walk->next_enclosed;
  // Matches only at the exact opening tag noted next, and only when the opening octet, the
  // contents and one closing octet lie before end: a length of 10 needs 12 octets. The sum is
  // taken in 64 bits.
  if (walk->enclosed_at[i] != at || uint64_t(end - at) < uint64_t(walk->enclosed_length[i]) + 2)
    return false;
  *contents = at + 1;
  *length = walk->enclosed_length[i];
  // Lets AsnWalkFind answer the decode of this value from its slot without probing. A noted slot
  // of -1 gives no shortcut.
  walk->taken_slot = walk->enclosed_slot[i];
  ++walk->next_enclosed;
  return true;
}

bool AsnWalkChecked(const AsnValueWalk* walk, const AsnDatatype* row, const uint8_t* data,
                    uint32_t length) {
  // Compares pointer and length, not contents, so only the same buffer matches.
  return walk && walk->checked_row != 0 && walk->checked == data &&
         walk->checked_length == length && AsnSchemaRowOfDatatype(row->code) == walk->checked_row;
}
