// The table of element writers by datatype code, and the writers of several
// elements of one datatype.
#include "text/value_format.h"

#include <array>

#include "bacnet/asn_datatype_code.h"
#include "text/enum_names.h"
#include "text/value_text.h"
#include "text/value_text_records.h"

namespace {

// Copies sizeof(T) bytes out of the element with memcpy, so the source needs no alignment for T.
// The bytes are not bounded here: ValueFormatElement checks available against the row's
// element_size first, and it reports that size itself, so the size argument is left alone.
template <class T, auto Writer>
uint32_t ScalarElement(char* destination, uint32_t room, const ValueElement* e, uint32_t*) {
  T value;
  std::memcpy(&value, e->data, sizeof value);
  return Writer(destination, room, value);
}

// Reads no data, and its row's element size is 0, so a list of nulls never moves the data pointer
// and may have no data at all.
uint32_t NullElement(char* destination, uint32_t room, const ValueElement*, uint32_t*) {
  return VelmoraNullToString(destination, room);
}

// The four bytes are the enumerated value; the element's enum_row and show_numbers choose how
// VelmoraEnumToString names it.
uint32_t EnumeratedElement(char* destination, uint32_t room, const ValueElement* e, uint32_t*) {
  uint32_t value;
  std::memcpy(&value, e->data, sizeof value);
  return VelmoraEnumToString(destination, room, value, e->enum_row, e->show_numbers);
}

// An octet string whose length passes its buffer, or without data, is not
// one that can be read.
uint32_t OctetStringRecordToString(char* destination, uint32_t room, const VelmoraOctetString* s) {
  if (s->length > s->buffer_size) return 0;
  return VelmoraOctetStringToString(destination, room, s->data, s->length);
}

uint32_t DbcsRecordToString(char* destination, uint32_t room, const VelmoraDbcsString* s) {
  return VelmoraDbcsStringToString(destination, room, s->code_page, s->text, -1);
}

// A fixed-size row whose element_size is sizeof(T), which is also the stride between elements: 4
// bytes for REAL, 8 for DOUBLE.
template <class T, auto Writer>
constexpr ValueFormatDescriptor ScalarRow() {
  return {ValueFormatKind::Plain, ScalarElement<T, Writer>, sizeof(T)};
}

// Element size 0 because such writers report each element's length through their last argument,
// which ValueFormatElement then uses as the stride.
constexpr ValueFormatDescriptor VariableRow(ValueElementWriter writer) {
  return {ValueFormatKind::Variable, writer, 0};
}

struct CodeRow {
  int32_t code;
  ValueFormatDescriptor descriptor;
};

// Shared by the three raw datatype codes listed last.
constexpr ValueFormatDescriptor kRawRow = ValuePlainRow<VelmoraRawData, VelmoraRawDataToString>();

// A constructed datatype's row: its record and writer by the names its
// line implies (bacnet/asn_datatype_code.h).
#define RECORD_ROW(NAME, code, Stem, form) \
  {ASN_TYPE_##NAME, ValueRecordRow<Velmora##Stem, Velmora##Stem##ToString>()},

// Every datatype code but none (-1) and any (-2), which no value holds.
constexpr CodeRow kCodeRows[] = {
    {ASN_TYPE_NULL, {ValueFormatKind::Plain, NullElement, 0}},
    {ASN_TYPE_BOOLEAN, ScalarRow<uint8_t, VelmoraBooleanToString>()},
    {ASN_TYPE_UNSIGNED, ScalarRow<uint32_t, VelmoraUnsignedToString>()},
    {ASN_TYPE_SIGNED, ScalarRow<int32_t, VelmoraSignedToString>()},
    {ASN_TYPE_REAL, ScalarRow<float, VelmoraRealToString>()},
    {ASN_TYPE_DOUBLE, ScalarRow<double, VelmoraRealToString>()},
    {ASN_TYPE_OCTET_STRING, ValuePlainRow<VelmoraOctetString, OctetStringRecordToString>()},
    {ASN_TYPE_CHAR_STRING, ValuePlainRow<VelmoraCharString, VelmoraCharStringToString>()},
    {ASN_TYPE_BIT_STRING, ValueEnumRow<VelmoraBitString, VelmoraBitStringToString>()},
    {ASN_TYPE_ENUMERATED, {ValueFormatKind::EnumAware, EnumeratedElement, sizeof(uint32_t)}},
    {ASN_TYPE_DATE, ValuePlainRow<VelmoraDate, VelmoraDateToString>()},
    {ASN_TYPE_TIME, ValuePlainRow<VelmoraTime, VelmoraTimeToString>()},
    {ASN_TYPE_OBJECT_ID, ValuePlainRow<VelmoraObjectId, VelmoraObjectIdToString>()},
    {ASN_TYPE_TEXT_ANSI, VariableRow(ValuePackedTextElement<VELMORA_CHARSET_ANSI>)},
    {ASN_TYPE_TEXT_DBCS, ValuePlainRow<VelmoraDbcsString, DbcsRecordToString>()},
    {ASN_TYPE_TEXT_JIS, VariableRow(ValuePackedTextElement<VELMORA_CHARSET_JIS>)},
    {ASN_TYPE_TEXT_UCS4, VariableRow(ValuePackedTextElement<VELMORA_CHARSET_UCS4>)},
    {ASN_TYPE_TEXT_UCS2, VariableRow(ValuePackedTextElement<VELMORA_CHARSET_UCS2>)},
    {ASN_TYPE_TEXT_ISO8859, VariableRow(ValuePackedTextElement<VELMORA_CHARSET_ISO8859>)},
    ASN_CONSTRUCTED_DATATYPES(RECORD_ROW)  // codes 19 to ASN_TYPE_LAST
    {ASN_TYPE_RAW_RESERVED, kRawRow},
    {ASN_TYPE_RAW_PROPRIETARY, kRawRow},
    {ASN_TYPE_RAW_STANDARD, kRawRow},
};
#undef RECORD_ROW

// Index base of kDescriptors: it must be the lowest code in kCodeRows, since each row is placed at
// its code minus this value.
constexpr int32_t kFirstCode = ASN_TYPE_RAW_RESERVED;
constexpr int32_t kLastCode = ASN_TYPE_LAST;

// Slots with no row, which are none and any, keep a null writer, and ValueFormatDescriptorOf
// reports those as nullptr.
constexpr auto kDescriptors = [] {
  std::array<ValueFormatDescriptor, kLastCode - kFirstCode + 1> table{};
  for (const CodeRow& r : kCodeRows)
    table[size_t(r.code - kFirstCode)] = r.descriptor;
  return table;
}();

// Counted by code, not by the writers: a sanitizer's build does not compare
// function addresses at compile time.
constexpr bool EveryCodeHasAWriter() {
  std::array<bool, kLastCode - kFirstCode + 1> has{};
  for (const CodeRow& r : kCodeRows)
    if (r.code >= kFirstCode && r.code <= kLastCode) has[size_t(r.code - kFirstCode)] = true;
  // Every code in the range other than none and any needs a row, otherwise the static_assert below
  // stops the build.
  for (int32_t code = kFirstCode; code <= kLastCode; ++code)
    if (code != ASN_TYPE_NONE && code != ASN_TYPE_ANY && !has[size_t(code - kFirstCode)])
      return false;
  return true;
}
static_assert(EveryCodeHasAWriter(), "the value writer: a row for each datatype code");

}  // namespace

const ValueFormatDescriptor* ValueFormatDescriptorOf(int32_t datatype) {
  // Out-of-range codes and the empty slots both give nullptr, which callers take as an unknown
  // datatype.
  if (datatype < kFirstCode || datatype > kLastCode) return nullptr;
  const ValueFormatDescriptor* d = &kDescriptors[size_t(datatype - kFirstCode)];
  return d->write ? d : nullptr;
}

uint32_t ValueFormatElement(char* destination, uint32_t room, const ValueFormatDescriptor* d,
                            const ValueElement* element, uint32_t* size) {
  bool variable = d->kind == ValueFormatKind::Variable;
  // Fixed-size rows refuse an element shorter than their size, returning 0 without setting *size;
  // variable writers bound themselves.
  if (!variable && element->available < d->element_size) return 0;
  uint32_t reported = 0;
  uint32_t written = d->write(destination, room, element, &reported);
  *size = variable ? reported : d->element_size;
  return written;
}

// Only an EnumAware row (ENUMERATED here) looks up the enumeration for the object type and
// property; every other kind gets the generic one.
int32_t ValueFormatSelectEnum(const ValueFormatDescriptor* d, uint32_t objectType,
                              uint32_t property) {
  return d->kind == ValueFormatKind::EnumAware ? VelmoraEnumForProperty(objectType, property)
                                               : VELMORA_ENUM_GENERIC;
}

uint32_t FormatElements(char* destination, uint32_t room, const ValueFormatDescriptor* d,
                        ValueElement elements, uint32_t count) {
  TextBuffer b = TextBufferOpen(destination, room);
  // A copy, so advancing data and shrinking available leave the caller's element alone. For three
  // REAL elements the data moves 4 bytes after each write.
  ValueElement e = elements;
  TextBufferPutEach(&b, count, [&](uint32_t) {
    uint32_t size = 0;
    // When TextBufferWrite reports failure the element is not advanced.
    if (!TextBufferWrite(&b, ValueFormatElement, d, &e, &size)) return;
    e.data = static_cast<const uint8_t*>(e.data) + size;
    e.available -= size;
  });
  return TextBufferClose(&b);
}

uint32_t FormatArray(char* destination, uint32_t room, const ValueFormatDescriptor* d,
                     ValueElement elements, uint32_t count) {
  TextBuffer b = TextBufferOpen(destination, room);
  TextBufferPutChar(&b, '{');
  // With count 0 no element writer is called; only the two braces are put.
  if (count) TextBufferWrite(&b, FormatElements, d, elements, count);
  TextBufferPutChar(&b, '}');
  return TextBufferClose(&b);
}

uint32_t FormatList(char* destination, uint32_t room, const ValueFormatDescriptor* d,
                    ValueElement elements, uint32_t count) {
  // A list is written exactly like an array, in braces.
  return FormatArray(destination, room, d, elements, count);
}

// The caller vouches for the elements: they are not bounded by a buffer.
uint32_t VelmoraListToString(char* destination, uint32_t room, int32_t datatype,
                             const void* elements, uint32_t count, int32_t enumRow,
                             uint8_t showNumbers) {
  const ValueFormatDescriptor* d = ValueFormatDescriptorOf(datatype);
  // An unknown datatype gives 0, as do null elements with a nonzero count, except for NULL, whose
  // writer reads nothing.
  if (!d || (!elements && count && datatype != ASN_TYPE_NULL)) return 0;
  // available is UINT32_MAX, so the size check in ValueFormatElement never stops an element.
  ValueElement e{elements, UINT32_MAX, enumRow, showNumbers};
  return FormatList(destination, room, d, e, count);
}
