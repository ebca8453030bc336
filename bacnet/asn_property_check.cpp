// Property datatypes and value checks over the schema rows the property
// tables name.
#include "bacnet/asn_check.h"
#include "bacnet/asn_datatype_code.h"
#include "bacnet/asn_property.h"
#include "bacnet/asn_schema.h"
#include "bacnet/asn_status.h"

namespace {

int16_t RowDatatype(uint32_t row) {
  // Rows past the schema table give ASN_TYPE_NONE instead of reading outside it.
  return row < AsnSchemaRowCount ? AsnSchemaTable[row].datatype : int16_t(ASN_TYPE_NONE);
}

// Check results as the statuses a property value is refused with.
int MapCheckResult(uint32_t result) {
  // Any check result not listed here, including unknown ones, becomes ASN_BAD_DATATYPE.
  switch (result) {
    case AsnCheckOk:
      return ASN_OK;
    case AsnCheckUnknownService:
    case AsnCheckUnsupported:
      return ASN_UNSUPPORTED;
    case AsnCheckCharset:
      return ASN_BAD_CHARSET;
    case AsnCheckOutOfRange:
    case AsnCheckEnumeration:
      return ASN_OUT_OF_RANGE;
    case AsnCheckTooDeep:
      return ASN_TOO_DEEP;
    default:
      return ASN_BAD_DATATYPE;
  }
}

int32_t FirstTagNumber(const AsnPropertyCheck* check) {
  // High nibble of the first octet, the tag number of the first value; for example 0x91 gives 9.
  // Empty data gives 0.
  return check->length != 0 ? check->data[0] >> 4 : 0;
}

// On failure, datatype stays ASN_TYPE_RAW_PROPRIETARY and consumed stays 0.
int CheckValue(AsnPropertyCheck* check, int32_t* datatype) {
  *datatype = ASN_TYPE_RAW_PROPRIETARY;
  check->consumed = 0;
  uint32_t row = AsnTypeCodeRow(check->type_code);
  if (row >= AsnSchemaRowCount) return ASN_BAD_DATATYPE;
  AsnCheckReader reader;
  AsnCheckReaderInit(&reader, check->data, check->length);
  uint32_t result;
  // The array flag is tested first, so a code with both a and l is checked as an array, with the
  // index passed to AsnCheckType.
  if (check->type_code & kAsnPropArray) {
    result = AsnCheckType(&reader, row, check->array_index);
  } else if (check->array_index != -1) {
    return ASN_NOT_AN_ARRAY;
  } else if ((check->type_code & kAsnPropMayBeNull) && check->length != 0 &&
             check->data[0] == 0x00) {
    // A may-be-NULL property whose first octet is 0x00 is taken as a one-octet NULL before the row
    // is tried. Array properties never reach this branch.
    check->consumed = 1;
    *datatype = ASN_TYPE_NULL;
    return ASN_OK;
  } else if (check->type_code & kAsnPropList) {
    result = AsnCheckSequenceOf(&reader, row);
  } else {
    result = AsnCheckElement(&reader, row);
  }
  if (result != AsnCheckOk) return MapCheckResult(result);
  // consumed counts only the octets the reader used, so it can be less than length when data
  // follows the value.
  check->consumed = check->length - reader.remaining;
  *datatype = RowDatatype(row);
  return ASN_OK;
}

}  // namespace

int16_t AsnSchemaDatatype(uint32_t typeCode) { return RowDatatype(AsnTypeCodeRow(typeCode)); }

bool AsnSchemaIsPrimitive(uint32_t row) {
  return row < AsnSchemaRowCount &&
         (AsnSchemaTable[row].tag_kind & AsnKindMask) == AsnKindPrimitive;
}

int32_t AsnPropertyDatatype(uint32_t objectType, uint32_t property, int32_t* kind) {
  uint16_t code = AsnPropertyTypeCode(objectType, property);
  if (code == 0) return ASN_TYPE_NONE;
  uint32_t row = AsnTypeCodeRow(code);
  // A row that names an element row counts as a list even without the l flag. So array plus
  // wrapper gives kind 3, a list flag or wrapper gives 2, and an optional array without a wrapper
  // gives 1 | 4 = 5.
  bool wrapper = AsnSchemaSeqOfRow(row) != 0;
  if (kind) {
    if (code & kAsnPropArray)
      *kind = wrapper ? 3 : 1;
    else
      *kind = (code & kAsnPropList) || wrapper ? 2 : 0;
    if (code & kAsnPropOptional) *kind |= 4;
  }
  return RowDatatype(row);
}

int AsnCheckPropertyValue(AsnPropertyCheck* check, int32_t* datatype) {
  return CheckValue(check, datatype);
}

int AsnCheckPropertyDatatype(AsnPropertyCheck* check, int32_t* datatype) {
  int status = CheckValue(check, datatype);
  if (status != ASN_OK) return status;
  // Index 0 of an array is its element count, so the datatype is reported as unsigned whatever the
  // row's datatype. An ANY row instead reports the first value's tag number.
  if ((check->type_code & kAsnPropArray) && check->array_index == 0)
    *datatype = ASN_TYPE_UNSIGNED;
  else if (*datatype == ASN_TYPE_ANY)
    *datatype = FirstTagNumber(check);
  return ASN_OK;
}

int AsnCheckListElement(AsnPropertyCheck* check, int32_t* datatype) {
  check->consumed = 0;
  *datatype = ASN_TYPE_RAW_PROPRIETARY;
  uint32_t row = AsnTypeCodeRow(check->type_code);
  uint32_t element;
  if (check->type_code & kAsnPropArray) {
    // An array needs an element index other than 0 or -1. The element row comes from
    // AsnSchemaSeqOfRow, while for the l flag the row itself is the element row.
    if (check->array_index == 0 || check->array_index == -1) return ASN_BAD_ARRAY_INDEX;
    element = AsnSchemaSeqOfRow(row);
  } else if (check->type_code & kAsnPropList) {
    element = row;
  } else {
    element = AsnSchemaSeqOfRow(row);
  }
  // 0 means the row has no element row.
  if (element == 0 || element >= AsnSchemaRowCount) return ASN_NOT_A_LIST;
  // Empty data checks nothing: consumed stays 0, but the element row's datatype is still reported.
  if (check->length != 0) {
    AsnCheckReader reader;
    AsnCheckReaderInit(&reader, check->data, check->length);
    if (uint32_t result = AsnCheckElement(&reader, element)) return MapCheckResult(result);
    check->consumed = check->length - reader.remaining;
  }
  *datatype = RowDatatype(element);
  if (*datatype == ASN_TYPE_ANY) *datatype = FirstTagNumber(check);
  return ASN_OK;
}

uint32_t AsnListElementLength(AsnPropertyCheck* check) {
  int32_t datatype;
  // 0 stands both for a refused element and for empty data.
  return AsnCheckListElement(check, &datatype) == ASN_OK ? check->consumed : 0;
}
