/*
 * Maps an object type and property identifier to the property's type code, which holds the schema
 * row in the high octet and the flags in the low octet. For types below 32 and properties below
 * 256 the code is read from a table built once from the per-type entry lists. Any other pair is
 * found by binary search of that type's sorted entries, or of the generic entries when the type
 * has no row. AsnPropertySchemaRow then splits the code into row and flag octet.
 */
#include "bacnet/asn_property.h"

#include <algorithm>
#include <array>

namespace {

const AsnPropertyEntry* FindEntry(std::span<const AsnPropertyEntry> entries, uint32_t property) {
  // lower_bound needs the entries in ascending property order, which the table parser enforces; an
  // entry out of order could be missed.
  auto it = std::lower_bound(entries.begin(), entries.end(), property,
                             [](const AsnPropertyEntry& e, uint32_t p) { return e.property < p; });
  return it != entries.end() && it->property == property ? &*it : nullptr;
}

// Linear scan over the rows. A type with no row gets only the generic entries; there is no
// fallback from a type's own list to them.
std::span<const AsnPropertyEntry> EntriesOf(uint32_t objectType) {
  for (const AsnObjectTypeRow& row : AsnObjectTypeRows())
    if (row.object_type == objectType) return {row.entries, row.count};
  return AsnGenericProperties();
}

uint16_t SearchTypeCode(uint32_t objectType, uint32_t property) {
  const AsnPropertyEntry* e = FindEntry(EntriesOf(objectType), property);
  return e ? e->type_code : 0;
}

// The standard object types and properties by index: every decoded value
// asks for its code, and the search of the tables costs more than the
// typing it leads to.
constexpr uint32_t kTypes = 32;
constexpr uint32_t kProperties = 256;
using CodeTable = std::array<std::array<uint16_t, kProperties>, kTypes>;

const CodeTable& Codes() {
  static const CodeTable table = [] {
    // Cells left zero mean no such property, the same answer SearchTypeCode gives.
    CodeTable t{};
    for (uint32_t type = 0; type < kTypes; ++type)
      for (const AsnPropertyEntry& e : EntriesOf(type))
        if (e.property < kProperties) t[type][e.property] = e.type_code;
    return t;
  }();
  return table;
}

}  // namespace

uint16_t AsnPropertyTypeCode(uint32_t objectType, uint32_t property) {
  // Inside the cached range the table gives the same code as the search, but without a search for
  // each decoded value.
  if (objectType < kTypes && property < kProperties) return Codes()[objectType][property];
  return SearchTypeCode(objectType, property);
}

int32_t AsnPropertySchemaRow(uint32_t property, uint32_t objectType, uint8_t* flags) {
  uint16_t code = AsnPropertyTypeCode(objectType, property);
  // Code 0 is the no-property code, so the row is reported as -1 and *flags is left untouched.
  if (code == 0) return -1;
  if (flags) *flags = uint8_t(code & 0xFF);
  return int32_t(AsnTypeCodeRow(code));
}
