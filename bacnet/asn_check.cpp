/*
 * Validates the encoded parameters of BACnet service PDUs against a table of schema rows. A reader
 * carries the cursor, the remaining octets, the nesting depth, the current element's flags, a
 * condition mask set by selector enumerations, and a count announced by a selector unsigned.
 * CheckRoot dispatches to CheckSequence or CheckChoice, CheckSchemaElement handles context-tag
 * wrapping, and CheckPrimitive validates a single value. Per-service root rows are built at
 * compile time into tables indexed by service number. The public entry points look up the root,
 * walk the buffer, and map the result, treating leftover octets as their own failure.
 */
#include "bacnet/asn_check.h"

#include <array>

#include "bacnet/asn_schema_rows.h"
#include "bacnet/asn_status.h"
#include "bacnet/bacnet_enums.h"

namespace {

using E = AsnSchemaElement;

// One tag header as read by the checker, always inside the remaining octets.
struct CheckTag {
  // The high nibble of the first octet, or for an extended tag the octet that follows it.
  uint32_t number;
  bool context;
  // Set only for context tags with lvt 6 (opening) or 7 (closing), which carry no length.
  bool opening;
  bool closing;
  uint8_t lvt;      // the low three bits of the first octet
  uint32_t header;  // octets of tag and length
  uint32_t length;  // value octets after the header
};

uint8_t Kind(const AsnSchemaType& row) { return row.tag_kind & AsnKindMask; }
// The whole tag_kind byte. For primitive rows the high nibble is the application tag and the low
// two bits pick a variant check.
uint8_t TagKind(const AsnSchemaType& row) { return static_cast<uint8_t>(row.tag_kind); }
const E* Elements(const AsnSchemaType& row) { return static_cast<const E*>(row.data); }

// No bound is applied, so callers must already have checked n against remaining.
void Consume(AsnCheckReader* r, uint32_t n) {
  r->cursor += n;
  r->remaining -= n;
}

bool AtClosing(const AsnCheckReader* r) {
  // A low nibble of 0x0F is the context bit plus lvt 7, which marks a closing tag of any number.
  return r->remaining > 0 && (r->cursor[0] & 0x0F) == 0x0F;
}

// Fills t without consuming anything, and returns Ok only when the header and value lie inside the
// remaining octets.
uint32_t ReadTag(const AsnCheckReader* r, CheckTag* t) {
  const uint8_t* p = r->cursor;
  const uint32_t n = r->remaining;
  if (n < 1) return AsnCheckBadEncoding;
  const uint8_t first = p[0];
  t->number = first >> 4;
  t->context = (first & 0x08) != 0;
  t->lvt = first & 0x07;
  t->opening = t->closing = false;
  t->header = 1;
  t->length = 0;
  // Most tags are one octet with the length in it.
  if (t->number < 15 && t->lvt < 5 && (t->context || t->number > 1)) {
    t->length = t->lvt;
    return t->length < n ? AsnCheckOk : AsnCheckBadEncoding;
  }
  if (t->number == 15) {
    // Extended numbers live in the next octet. A number under 15 would have fit the nibble, and
    // 255 is refused.
    if (n < 2 || p[1] < 15 || p[1] == 255) return AsnCheckBadEncoding;
    t->number = p[1];
    t->header = 2;
  }
  // Opening and closing tags have no length, so the header stays at 1 or 2 octets.
  if (t->lvt >= 6) {
    if (!t->context) return AsnCheckBadEncoding;
    t->opening = t->lvt == 6;
    t->closing = t->lvt == 7;
    return AsnCheckOk;
  }
  // An application Null or Boolean holds its value in the tag octet; any
  // other value there would leave its length open to two readings.
  if (!t->context && t->number <= 1) return t->lvt <= t->number ? AsnCheckOk : AsnCheckBadEncoding;
  if (t->lvt < 5) {
    t->length = t->lvt;
  } else {
    // lvt 5 puts the length after the tag: one octet for 5..253, 254 plus two octets, or 255 plus
    // four. Each form must be the shortest one; for example, 254 followed by 0x00 0x10 (16) is
    // refused because a single octet would do.
    if (n < t->header + 1) return AsnCheckBadEncoding;
    const uint8_t e = p[t->header++];
    if (e < 254) {
      if (e < 5) return AsnCheckBadEncoding;
      t->length = e;
    } else if (e == 254) {
      if (n < t->header + 2) return AsnCheckBadEncoding;
      t->length = static_cast<uint32_t>(p[t->header]) << 8 | p[t->header + 1];
      t->header += 2;
      if (t->length < 254) return AsnCheckBadEncoding;
    } else {
      if (n < t->header + 4) return AsnCheckBadEncoding;
      t->length = static_cast<uint32_t>(p[t->header]) << 24 |
                  static_cast<uint32_t>(p[t->header + 1]) << 16 |
                  static_cast<uint32_t>(p[t->header + 2]) << 8 | p[t->header + 3];
      t->header += 4;
      if (t->length < 65536) return AsnCheckBadEncoding;
    }
  }
  // The value octets must fit after the header.
  if (t->length > n - t->header) return AsnCheckBadEncoding;
  return AsnCheckOk;
}

// Every call here has n of at most 4, so the result fits in 32 bits; for example, 0x01 0x2C gives
// 300.
uint32_t BigEndian(const uint8_t* p, uint32_t n) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < n; ++i)
    v = v << 8 | p[i];
  return v;
}

bool HasZeroUnit(const uint8_t* text, uint32_t n, uint32_t unit) {
  // Scans only whole units, so a trailing partial unit is ignored. The caller rejects those
  // beforehand.
  for (uint32_t i = 0; i + unit <= n; i += unit) {
    bool zero = true;
    for (uint32_t k = 0; k < unit; ++k)
      zero = zero && text[i + k] == 0;
    if (zero) return true;
  }
  return false;
}

// value[0] is the character-set octet. When row.data is set it points at the one set the row
// requires, and sets above 5 are refused. Set 1 carries two more octets before the text, sets 3
// and 4 use 4- and 2-octet units, and the other sets use single octets.
uint32_t CheckCharacterString(const AsnSchemaType& row, const uint8_t* value, uint32_t length) {
  if (length < 1) return AsnCheckBadEncoding;
  const uint32_t set = value[0];
  const auto* required = static_cast<const uint32_t*>(row.data);
  if (required != nullptr && set != *required) return AsnCheckWrongTag;
  if (set > 5) return AsnCheckCharset;
  const uint8_t* text = value + 1;
  uint32_t n = length - 1;
  uint32_t unit = 1;
  if (set == 1) {
    if (length < 3) return AsnCheckBadEncoding;
    text += 2;
    n -= 2;
  } else if (set == 3) {
    unit = 4;
  } else if (set == 4) {
    unit = 2;
  }
  // The text must be whole units; for example, 5 octets in set 4 are refused.
  if (n % unit != 0) return AsnCheckBadEncoding;
  // Zero units inside the text are refused when a set is required or the row's variant is 1.
  const bool noZero = required != nullptr || (TagKind(row) & 0x03) == 1;
  if (noZero && HasZeroUnit(text, n, unit)) return AsnCheckOutOfRange;
  // bound limits text octets, not characters, and the set octet (plus the two extra octets of set
  // 1) does not count toward it.
  if (row.bound != 0 && n > row.bound) return AsnCheckOutOfRange;
  return AsnCheckOk;
}

// value[0] counts the unused bits of the last octet and must be 0..7, with at most 10 data octets.
// For example, length 3 with 4 unused bits gives (3-1)*8-4 = 12 bits.
uint32_t CheckBitString(const AsnSchemaType& row, const uint8_t* value, uint32_t length) {
  if (length < 1) return AsnCheckBadEncoding;
  const uint32_t unused = value[0];
  if (unused > 7) return AsnCheckBadEncoding;
  if (length - 1 > 10) return AsnCheckOutOfRange;
  if (length == 1 && unused != 0) return AsnCheckBadEncoding;
  const uint32_t bits = (length - 1) * 8 - unused;
  // With a bound, a minimum in row.data gives the range [minimum, bound]; without a minimum the
  // bit count must equal bound exactly.
  if (row.bound != 0) {
    const auto* minimum = static_cast<const uint32_t*>(row.data);
    if (minimum != nullptr ? bits < *minimum || bits > row.bound : bits != row.bound)
      return AsnCheckBadEncoding;
  }
  return AsnCheckOk;
}

// Validates and consumes one primitive element whose value has the given
// application tag (the row's own, or the element's for an any-primitive row).
uint32_t CheckPrimitive(AsnCheckReader* r, const AsnSchemaType& row, uint32_t tag, bool context) {
  CheckTag t;
  if (ReadTag(r, &t) != AsnCheckOk || t.opening || t.closing) return AsnCheckBadEncoding;
  if (t.context != context) return AsnCheckWrongTag;
  const uint8_t* value = r->cursor + t.header;
  const uint32_t length = t.length;
  const uint8_t variant = TagKind(row) & 0x03;
  uint32_t result = AsnCheckOk;
  switch (tag) {
    case 0:  // Null
      // The context form must be empty. The application form must be the single octet 0x00.
      if (context ? length != 0 : r->cursor[0] != 0x00) result = AsnCheckBadEncoding;
      break;
    case 1:  // Boolean: 0 or 1 only (the tag reader holds the application form to it)
      if (!context) break;
      if (length != 1) {
        result = AsnCheckBadEncoding;
      } else if (value[0] > 1) {
        result = AsnCheckOutOfRange;
      }
      break;
    case 2: {  // Unsigned
      if (length == 0) return AsnCheckBadEncoding;
      // bound, when set, caps the number of value octets.
      if (length > 4 || (row.bound != 0 && length > row.bound)) return AsnCheckOutOfRange;
      const uint32_t v = BigEndian(value, length);
      const auto* range = static_cast<const uint32_t*>(row.data);
      if (range != nullptr && (v < range[0] || v > range[1])) return AsnCheckOutOfRange;
      // A selector unsigned announces how many items a later list must hold. Absent or
      // AsnCheckSequenceOf uses up that count.
      if ((r->element_flags & AsnElementSelector) != 0) {
        // All ones would read back as "no count expected"; any other count
        // too large to be met is a disagreement of counts.
        if (v == 0xFFFFFFFF) return AsnCheckOutOfRange;
        r->expected_count = static_cast<int32_t>(v);
      }
      break;
    }
    case 3:  // Signed
      if (length == 0) return AsnCheckBadEncoding;
      if (length > 4) return AsnCheckOutOfRange;
      break;
    case 4:   // Real
    case 10:  // Date
    case 11:  // Time
      if (length != 4) result = AsnCheckBadEncoding;
      break;
    case 12:  // ObjectIdentifier
      if (length != 4) return AsnCheckBadEncoding;
      // Variant 1 requires the top 10 bits of the identifier to equal 8: value[0] supplies the
      // upper 8 bits and value[1]>>6 the lower 2.
      if (variant == 1 && ((value[0] << 2) | (value[1] >> 6)) != 8) return AsnCheckInconsistent;
      break;
    case 5:  // Double
      if (length != 8) result = AsnCheckBadEncoding;
      break;
    case 6:  // OctetString
      // Variant 1 needs exactly 3 octets, variant 2 at most 7, and variant 3 exactly 8.
      if (variant == 1 && length != 3) result = AsnCheckBadEncoding;
      if (variant == 2 && length > 7) result = AsnCheckOutOfRange;
      if (variant == 3 && length != 8) result = AsnCheckOutOfRange;
      break;
    case 7:
      result = CheckCharacterString(row, value, length);
      break;
    case 8:
      result = CheckBitString(row, value, length);
      break;
    case 9: {  // Enumerated
      if (length == 0) return AsnCheckBadEncoding;
      if (length > 4) return AsnCheckOutOfRange;
      const uint32_t v = BigEndian(value, length);
      // bound is the number of enumeration values, so v must lie below it; for example, bound 4
      // allows 0..3.
      if (row.bound != 0 && v >= row.bound) return AsnCheckEnumeration;
      // A selector enumeration sets condition bit 0x02 for value 2 and clears it for any other
      // value. That bit decides which flagged elements may be absent afterwards.
      if ((r->element_flags & AsnElementSelector) != 0) {
        if (v == 2)
          r->conditions |= 2;
        else
          r->conditions &= ~2u;
      }
      break;
    }
    default:  // reserved application tags
      result = AsnCheckBadEncoding;
      break;
  }
  // Octets are consumed only on success, so a failed element leaves the cursor on its tag.
  if (result == AsnCheckOk) Consume(r, t.header + length);
  return result;
}

// Any value up to the closing tag that ends it, which is left unconsumed.
uint32_t SkipConstructed(AsnCheckReader* r) {
  // Pushes each opening tag number and pops it at the matching closing tag. A closing tag at depth
  // 0 belongs to the enclosing element and stays unconsumed. For example, 0x1E 0x21 0x05 0x1F 0x3F
  // stops at 0x3F.
  std::array<uint32_t, AsnCheckMaxDepth> open{};
  uint32_t depth = 0;
  for (;;) {
    if (r->remaining == 0) return AsnCheckMissing;
    CheckTag t;
    if (ReadTag(r, &t) != AsnCheckOk) return AsnCheckBadEncoding;
    if (t.closing) {
      if (depth == 0) return AsnCheckOk;
      if (open[--depth] != t.number) return AsnCheckBadEncoding;
    } else if (t.opening) {
      if (depth == AsnCheckMaxDepth) return AsnCheckTooDeep;
      open[depth++] = t.number;
    }
    Consume(r, t.header + t.length);
  }
}

int TagMismatch(const AsnCheckReader* r, const E& e);

// 0 when the next tag can start a value of the row, 1 when it cannot, -1
// when the row gives no tag to test.
int RowMismatch(const AsnCheckReader* r, uint32_t rowIndex, uint32_t depth) {
  // Bounds recursion through nested rows. Past the limit the answer is "no tag to test".
  if (depth > AsnCheckMaxDepth) return -1;
  const AsnSchemaType& row = AsnSchemaTable[rowIndex];
  const uint8_t first = r->cursor[0];
  switch (Kind(row)) {
    case AsnKindPrimitive:
      // Masking with 0xF8 keeps the tag nibble and the class bit and ignores lvt, so the match
      // requires application class and the row's tag.
      return (first & 0xF8) == (TagKind(row) & 0xF0) ? 0 : 1;
    case AsnKindAnyPrimitive:
      return (first & 0x08) == 0 ? 0 : 1;
    case AsnKindConstructed:
      break;
    default:
      return -1;
  }
  const E* elements = Elements(row);
  // A choice can start with the next tag if any alternative can. A -1 from an alternative is
  // passed straight up.
  if (TagKind(row) == AsnConstructedChoice) {
    for (uint32_t i = 0; i < row.bound; ++i) {
      const E& alt = elements[i];
      const int m = alt.context_tag >= 0 ? TagMismatch(r, alt) : RowMismatch(r, alt.row, depth + 1);
      if (m != 1) return m;
    }
    return 1;
  }
  if (TagKind(row) == AsnConstructedSequence) {
    for (uint32_t i = 0; i < row.bound; ++i) {
      const E& e = elements[i];
      const int m = e.context_tag >= 0 ? TagMismatch(r, e) : RowMismatch(r, e.row, depth + 1);
      if (m != 1) return m;
      // A later element can start the sequence only if every element before it may be absent under
      // the current conditions. A required element that does not match ends the search with 1.
      if ((e.flags & r->conditions & 0x03) == 0) return 1;
    }
    return 1;
  }
  return -1;
}

int TagMismatch(const AsnCheckReader* r, const E& e) {
  if (r->remaining == 0) return 1;
  const uint8_t first = r->cursor[0];
  if (e.context_tag >= 0) {
    const uint32_t tag = static_cast<uint32_t>(e.context_tag);
    // A one-octet context tag has the number in the high nibble and the class bit set. An extended
    // one has 0xF8 plus lvt first and the number in the next octet.
    if (tag < 15) return (first & 0xF8) == (tag << 4 | 0x08) ? 0 : 1;
    return (first & 0xF8) == 0xF8 && r->remaining >= 2 && r->cursor[1] == tag ? 0 : 1;
  }
  return RowMismatch(r, e.row, 0);
}

// TagMismatch without a call for the common elements: a context tag of
// one octet, or a primitive of the application tag.
inline int QuickMismatch(const AsnCheckReader* r, const E& e) {
  if (r->remaining == 0) return 1;
  const uint8_t first = r->cursor[0];
  if (e.context_tag >= 0 && e.context_tag < 15)
    return (first & 0xF8) == (static_cast<uint32_t>(e.context_tag) << 4 | 0x08) ? 0 : 1;
  if (e.context_tag < 0 && Kind(AsnSchemaTable[e.row]) == AsnKindPrimitive)
    return (first & 0xF8) == (TagKind(AsnSchemaTable[e.row]) & 0xF0) ? 0 : 1;
  return TagMismatch(r, e);
}

uint32_t CheckRoot(AsnCheckReader* r, uint32_t row);

bool AtTag(const AsnCheckReader* r, uint32_t tag, uint8_t low) {
  // Matches the exact first octet with low nibble 0x0E (opening) or 0x0F (closing). Extended tags
  // match 0xFE or 0xFF followed by the number.
  if (tag < 15) return r->remaining >= 1 && r->cursor[0] == (tag << 4 | low);
  return r->remaining >= 2 && r->cursor[0] == (0xF0 | low) && r->cursor[1] == tag;
}

uint32_t CheckSchemaElement(AsnCheckReader* r, const E& e) {
  // Stored so that CheckPrimitive and AsnCheckSequenceOf see the flags of the element being
  // checked.
  r->element_flags = e.flags;
  const bool sequenceOf = (e.flags & AsnElementSequenceOf) != 0;
  if (e.context_tag < 0)
    return sequenceOf ? AsnCheckSequenceOf(r, e.row) : AsnCheckElement(r, e.row);
  const AsnSchemaType& row = AsnSchemaTable[e.row];
  // A context-tagged primitive carries its context tag directly, with no opening and closing pair.
  if (Kind(row) == AsnKindPrimitive && !sequenceOf)
    return CheckPrimitive(r, row, TagKind(row) >> 4, true);
  const uint32_t tag = static_cast<uint32_t>(e.context_tag);
  if (!AtTag(r, tag, 0x0E)) return AsnCheckBadEncoding;
  Consume(r, tag < 15 ? 1 : 2);
  const uint32_t result = sequenceOf ? AsnCheckSequenceOf(r, e.row) : AsnCheckElement(r, e.row);
  // Inconsistent is held back so that the closing tag is still checked and consumed. Any other
  // failure returns at once.
  if (result != AsnCheckOk && result != AsnCheckInconsistent) return result;
  if (!AtTag(r, tag, 0x0F)) return AsnCheckBadEncoding;
  Consume(r, tag < 15 ? 1 : 2);
  return result;
}

// An element that is not there: allowed when optional under the current
// conditions; a list that a count announced must then have been announced empty.
uint32_t Absent(AsnCheckReader* r, const E& e) {
  // The low two flag bits are matched against conditions. conditions starts at 1 and only bit 0x02
  // is toggled, so flag 0x01 always allows absence, while flag 0x02 allows it only after a
  // selector enumeration of 2.
  if ((e.flags & r->conditions & 0x03) == 0) return AsnCheckMissing;
  // An absent list that a count announced must have been announced as 0. The count is reset in
  // either case.
  if ((e.flags & AsnElementSequenceOf) != 0 && r->expected_count != -1) {
    const bool agree = r->expected_count == 0;
    r->expected_count = -1;
    if (!agree) return AsnCheckInconsistent;
  }
  return AsnCheckOk;
}

uint32_t CheckSequence(AsnCheckReader* r, const AsnSchemaType& row) {
  const E* elements = Elements(row);
  for (uint32_t i = 0; i < row.bound; ++i) {
    const E& e = elements[i];
    // Elements are matched while octets remain and the next octet is not a closing tag. Otherwise
    // every remaining element must be allowed to be absent.
    if (r->remaining > 0 && !AtClosing(r)) {
      // An extended tag whose number is under 15 or is 255 is malformed, just as ReadTag would
      // judge it.
      if ((r->cursor[0] & 0xF0) == 0xF0 &&
          (r->remaining < 2 || r->cursor[1] < 15 || r->cursor[1] == 255))
        return AsnCheckBadEncoding;
      const int m = QuickMismatch(r, e);
      // A row that gives no tag to test cannot be matched, so the encoding is refused.
      if (m < 0) return AsnCheckBadEncoding;
      if (m == 0) {
        // BACnet sends these only with alarms and events; a record that took
        // one from an ack-notification could not encode it back.
        if ((e.flags & r->conditions & AsnElementAbsentOnAck) != 0) return AsnCheckInconsistent;
        const uint32_t result = CheckSchemaElement(r, e);
        if (result != AsnCheckOk) return result;
        continue;
      }
      // On no match the element is skipped if it may be absent, and the same octets are tried
      // against the next element.
      const uint32_t result = Absent(r, e);
      if (result != AsnCheckOk) return result;
      continue;
    }
    for (uint32_t k = i; k < row.bound; ++k) {
      const uint32_t result = Absent(r, elements[k]);
      if (result != AsnCheckOk) return result;
    }
    return AsnCheckOk;
  }
  return AsnCheckOk;
}

uint32_t CheckChoice(AsnCheckReader* r, const AsnSchemaType& row) {
  // An alternative is chosen by its first tag alone. The first match is checked and no other
  // alternative is tried if that check fails.
  if (r->remaining == 0 || AtClosing(r)) return AsnCheckMissing;
  const E* elements = Elements(row);
  for (uint32_t i = 0; i < row.bound; ++i) {
    const int m = QuickMismatch(r, elements[i]);
    if (m < 0) return AsnCheckBadEncoding;
    if (m == 0) return CheckSchemaElement(r, elements[i]);
  }
  return AsnCheckWrongTag;
}

uint32_t CheckRoot(AsnCheckReader* r, uint32_t rowIndex) {
  const AsnSchemaType& row = AsnSchemaTable[rowIndex];
  switch (TagKind(row)) {
    case AsnConstructedSequence:
    case AsnConstructedChoice: {
      // Depth counts only nested sequences and choices, and it is restored after either check
      // returns.
      if (r->depth >= AsnCheckMaxDepth) return AsnCheckTooDeep;
      ++r->depth;
      const uint32_t result =
          TagKind(row) == AsnConstructedSequence ? CheckSequence(r, row) : CheckChoice(r, row);
      --r->depth;
      return result;
    }
    case AsnConstructedRest:
      // Leaves the last octet for the closing tag that encloses the rest.
      if (r->remaining > 1) Consume(r, r->remaining - 1);
      return AsnCheckOk;
    default:
      return AsnCheckUnsupported;
  }
}

// The row each service's parameters are checked with; 0: none.
struct ServiceRow {
  uint8_t service;
  uint16_t row;
};
template <std::size_t N, std::size_t M>
consteval std::array<uint16_t, N> Roots(const ServiceRow (&rows)[M], uint16_t others = 0) {
  std::array<uint16_t, N> roots{};
  roots.fill(others);
  for (const ServiceRow& r : rows) {
    if (r.service >= N || roots[r.service] != others) throw "a service out of range or twice";
    roots[r.service] = r.row;
  }
  return roots;
}

// A root of 0 marks a service with no parameter row, which the request check reports as unknown.
constexpr auto kConfirmedRoots = Roots<BACNET_CONFIRMED_SERVICE_COUNT>({
    {BACNET_SERVICE_ACKNOWLEDGE_ALARM, AsnRowAcknowledgeAlarm},
    {BACNET_SERVICE_COV_NOTIFICATION, AsnRowCovNotification},
    {BACNET_SERVICE_EVENT_NOTIFICATION, AsnRowEventNotification},
    {BACNET_SERVICE_GET_ALARM_SUMMARY, AsnRowNoParameters},
    {BACNET_SERVICE_GET_ENROLLMENT_SUMMARY, AsnRowGetEnrollmentSummary},
    {BACNET_SERVICE_SUBSCRIBE_COV, AsnRowSubscribeCov},
    {BACNET_SERVICE_ATOMIC_READ_FILE, AsnRowAtomicReadFile},
    {BACNET_SERVICE_ATOMIC_WRITE_FILE, AsnRowAtomicWriteFile},
    {BACNET_SERVICE_ADD_LIST_ELEMENT, AsnRowListElement},
    {BACNET_SERVICE_REMOVE_LIST_ELEMENT, AsnRowListElement},
    {BACNET_SERVICE_CREATE_OBJECT, AsnRowCreateObject},
    {BACNET_SERVICE_DELETE_OBJECT, AsnRowObjectIdOnly},
    {BACNET_SERVICE_READ_PROPERTY, AsnRowReadProperty},
    {BACNET_SERVICE_READ_PROPERTY_CONDITIONAL, AsnRowReadPropertyConditional},
    {BACNET_SERVICE_READ_PROPERTY_MULTIPLE, AsnRowReadPropertyMultiple},
    {BACNET_SERVICE_WRITE_PROPERTY, AsnRowWriteProperty},
    {BACNET_SERVICE_WRITE_PROPERTY_MULTIPLE, AsnRowWritePropertyMultiple},
    {BACNET_SERVICE_DEVICE_COMMUNICATION_CONTROL, AsnRowCommunicationControl},
    {BACNET_SERVICE_PRIVATE_TRANSFER, AsnRowPrivateTransfer},
    {BACNET_SERVICE_TEXT_MESSAGE, AsnRowTextMessage},
    {BACNET_SERVICE_REINITIALIZE_DEVICE, AsnRowReinitializeDevice},
    {BACNET_SERVICE_READ_RANGE, AsnRowReadRange},
    {BACNET_SERVICE_LIFE_SAFETY_OPERATION, AsnRowLifeSafetyOpRequest},
    {BACNET_SERVICE_SUBSCRIBE_COV_PROPERTY, AsnRowSubscribeCovProperty},
    {BACNET_SERVICE_GET_EVENT_INFORMATION, AsnRowGetEventInformation},
});
constexpr auto kUnconfirmedRoots = Roots<BACNET_UNCONFIRMED_SERVICE_COUNT>({
    {BACNET_UNCONFIRMED_I_AM, AsnRowIAm},
    {BACNET_UNCONFIRMED_I_HAVE, AsnRowIHave},
    {BACNET_UNCONFIRMED_COV_NOTIFICATION, AsnRowCovNotification},
    {BACNET_UNCONFIRMED_EVENT_NOTIFICATION, AsnRowEventNotification},
    {BACNET_UNCONFIRMED_PRIVATE_TRANSFER, AsnRowPrivateTransfer},
    {BACNET_UNCONFIRMED_TEXT_MESSAGE, AsnRowTextMessage},
    {BACNET_UNCONFIRMED_TIME_SYNCHRONIZATION, AsnRowTimeSynchronization},
    {BACNET_UNCONFIRMED_WHO_HAS, AsnRowWhoHas},
    {BACNET_UNCONFIRMED_WHO_IS, AsnRowWhoIs},
    {BACNET_UNCONFIRMED_UTC_TIME_SYNCHRONIZATION, AsnRowTimeSynchronization},
});
constexpr auto kComplexAckRoots = Roots<BACNET_CONFIRMED_SERVICE_COUNT>({
    {BACNET_SERVICE_GET_ALARM_SUMMARY, AsnRowGetAlarmSummaryAck},
    {BACNET_SERVICE_GET_ENROLLMENT_SUMMARY, AsnRowGetEnrollmentSummaryAck},
    {BACNET_SERVICE_ATOMIC_READ_FILE, AsnRowAtomicReadFileAck},
    {BACNET_SERVICE_ATOMIC_WRITE_FILE, AsnRowAtomicWriteFileAck},
    {BACNET_SERVICE_CREATE_OBJECT, AsnRowCreateObjectAck},
    {BACNET_SERVICE_READ_PROPERTY, AsnRowReadPropertyAck},
    {BACNET_SERVICE_READ_PROPERTY_CONDITIONAL, AsnRowReadConditionalAck},
    {BACNET_SERVICE_READ_PROPERTY_MULTIPLE, AsnRowReadPropertyMultipleAck},
    {BACNET_SERVICE_PRIVATE_TRANSFER, AsnRowPrivateTransferAck},
    {BACNET_SERVICE_READ_RANGE, AsnRowReadRangeAck},
    {BACNET_SERVICE_GET_EVENT_INFORMATION, AsnRowGetEventInformationAck},
});
// Services whose error is a plain Error but for these.
constexpr auto kErrorRoots = Roots<BACNET_CONFIRMED_SERVICE_COUNT>(
    {
        {BACNET_SERVICE_ADD_LIST_ELEMENT, AsnRowChangeListError},
        {BACNET_SERVICE_REMOVE_LIST_ELEMENT, AsnRowChangeListError},
        {BACNET_SERVICE_CREATE_OBJECT, AsnRowCreateObjectError},
        {BACNET_SERVICE_WRITE_PROPERTY_MULTIPLE, AsnRowWriteMultipleError},
        {BACNET_SERVICE_PRIVATE_TRANSFER, AsnRowPrivateTransferError},
        {BACNET_SERVICE_VT_CLOSE, 0},
        {BACNET_SERVICE_VT_DATA, 0},
    },
    AsnRowError);

// Indexed by check result. Results outside the table are mapped as AsnCheckBadEncoding.
constexpr std::array<uint32_t, 11> kServerResults = {0,          0x60000004, 0x60000003, 0x60000005,
                                                     0x60000009, 0x80050029, 0x60000006, 0x60000008,
                                                     0x80050007, 0x60000001, 5};

template <std::size_t N>
uint16_t RootOf(const std::array<uint16_t, N>& roots, uint32_t service) {
  // Service numbers beyond the table give 0.
  return service < N ? roots[service] : 0;
}

// Checks the whole of a PDU's parameters against a root row; octets left
// over after an acceptable walk are reported through `leftOver`.
uint32_t CheckParameters(uint16_t root, const uint8_t* data, uint32_t length, bool* leftOver) {
  *leftOver = false;
  // Null data is accepted only with length 0.
  if (data == nullptr && length != 0) return AsnCheckBadEncoding;
  AsnCheckReader reader;
  AsnCheckReaderInit(&reader, data, length);
  const uint32_t result = CheckRoot(&reader, root);
  *leftOver = result == AsnCheckOk && reader.remaining != 0;
  return result;
}

}  // namespace

void AsnCheckReaderInit(AsnCheckReader* reader, const uint8_t* data, uint32_t length) {
  // -1 means no count has been announced. Condition mask 1 is the base under which elements
  // flagged 0x01 may be absent.
  reader->expected_count = -1;
  reader->conditions = 1;
  reader->element_flags = 0;
  reader->cursor = data;
  reader->remaining = data == nullptr ? 0 : length;
  reader->depth = 0;
}

uint32_t AsnCheckElement(AsnCheckReader* r, uint32_t rowIndex) {
  // An index outside the table returns Unsupported instead of reading past it.
  if (rowIndex >= AsnSchemaRowCount) return AsnCheckUnsupported;
  const AsnSchemaType& row = AsnSchemaTable[rowIndex];
  switch (Kind(row)) {
    case AsnKindPrimitive:
      if (r->remaining == 0) return AsnCheckMissing;
      if ((r->cursor[0] & 0xF8) != (TagKind(row) & 0xF0)) return AsnCheckWrongTag;
      return CheckPrimitive(r, row, TagKind(row) >> 4, false);
    case AsnKindAnyPrimitive: {
      if (r->remaining == 0 || AtClosing(r)) return AsnCheckMissing;
      // Only the application class is accepted. The tag number read here decides which value check
      // applies.
      if ((r->cursor[0] & 0x08) != 0) return AsnCheckWrongTag;
      CheckTag t;
      if (ReadTag(r, &t) != AsnCheckOk) return AsnCheckBadEncoding;
      return CheckPrimitive(r, row, t.number, false);
    }
    case AsnKindAnyValue:
      // An any-value is skipped up to its enclosing closing tag, not checked.
      return SkipConstructed(r);
    default:
      return CheckRoot(r, rowIndex);
  }
}

uint32_t AsnCheckSequenceOf(AsnCheckReader* r, uint32_t rowIndex) {
  // Flags and the announced count are captured first because nested elements overwrite both on the
  // reader.
  const uint8_t flags = r->element_flags;
  const int32_t expected = r->expected_count;
  r->expected_count = -1;
  uint32_t count = 0;
  while (r->remaining > 0 && !AtClosing(r)) {
    const uint32_t before = r->remaining;
    const uint32_t result = AsnCheckElement(r, rowIndex);
    if (result != AsnCheckOk) return result;
    // An element that takes no octet cannot account for the next one.
    if (r->remaining == before) return AsnCheckWrongTag;
    ++count;
  }
  if (count == 0 && (flags & AsnElementNotEmpty) != 0) return AsnCheckMissing;
  // For example, an announced count of 3 followed by two items is Inconsistent.
  if (expected != -1 && count != static_cast<uint32_t>(expected)) return AsnCheckInconsistent;
  return AsnCheckOk;
}

uint32_t AsnCheckType(AsnCheckReader* r, uint32_t row, int32_t arrayIndex) {
  // -1 checks the whole list, 0 checks the array length as an Unsigned, and any other index checks
  // one element.
  if (arrayIndex == -1) return AsnCheckSequenceOf(r, row);
  if (arrayIndex == 0) return AsnCheckElement(r, AsnRowUnsigned);
  return AsnCheckElement(r, row);
}

uint16_t AsnCheckConfirmedRoot(uint32_t service) { return RootOf(kConfirmedRoots, service); }
uint16_t AsnCheckUnconfirmedRoot(uint32_t service) { return RootOf(kUnconfirmedRoots, service); }
uint16_t AsnCheckComplexAckRoot(uint32_t service) { return RootOf(kComplexAckRoots, service); }
uint16_t AsnCheckErrorRoot(uint32_t service) {
  // Service 127 always takes the plain Error row, whatever the table holds.
  return service == 127 ? AsnRowError : RootOf(kErrorRoots, service);
}

uint32_t AsnCheckServerResult(uint32_t checkResult) {
  // Any unknown result falls back to the AsnCheckBadEncoding entry.
  return checkResult < kServerResults.size() ? kServerResults[checkResult]
                                             : kServerResults[AsnCheckBadEncoding];
}

uint32_t AsnCheckConfirmedRequest(uint32_t service, const uint8_t* data, uint32_t length) {
  const uint16_t root = AsnCheckConfirmedRoot(service);
  if (root == 0) return AsnCheckServerResult(AsnCheckUnknownService);
  bool leftOver;
  const uint32_t result = CheckParameters(root, data, length, &leftOver);
  // Leftover octets after a successful walk have their own code, returned before any mapping.
  if (leftOver) return 0x60000007;
  return AsnCheckServerResult(result);
}

bool AsnCheckUnconfirmedRequest(uint32_t service, const uint8_t* data, uint32_t length) {
  const uint16_t root = AsnCheckUnconfirmedRoot(service);
  if (root == 0) return false;
  bool leftOver;
  return CheckParameters(root, data, length, &leftOver) == AsnCheckOk && !leftOver;
}

uint32_t AsnCheckComplexAck(uint32_t service, const uint8_t* data, uint32_t length) {
  const uint16_t root = AsnCheckComplexAckRoot(service);
  // A service with no ack row must carry no parameters.
  if (root == 0) return length == 0 ? ASN_OK : ASN_BAD_PDU;
  bool leftOver;
  const uint32_t result = CheckParameters(root, data, length, &leftOver);
  // Only depth overflow is reported separately. Every other failure, and any leftover octets,
  // becomes a bad PDU.
  if (result == AsnCheckTooDeep) return ASN_TOO_DEEP;
  return result == AsnCheckOk && !leftOver ? ASN_OK : ASN_BAD_PDU;
}

bool AsnCheckErrorPdu(uint32_t service, const uint8_t* data, uint32_t length) {
  const uint16_t root = AsnCheckErrorRoot(service);
  if (root == 0) return false;
  bool leftOver;
  return CheckParameters(root, data, length, &leftOver) == AsnCheckOk && !leftOver;
}
