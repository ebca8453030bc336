/*
 * Accessors for a priority value, which pairs a type code with a value union, and for an array of
 * such slots. Each setter writes the type code together with the union member, so the type tells
 * which member holds meaning, and Null stores no value. Enumerated and Unsigned both use value.u,
 * so either getter returns the same number.
 */
#include "bacnet/priority_value.h"

#include "bacnet/asn_datatype_code.h"
#include "bacnet/record_accessors.h"

using PV = VelmoraPriorityValue;

RECORD_DO(VelmoraPriorityValueInit, PV, r->type = ASN_TYPE_NULL)
RECORD_ADDRESS(void, VelmoraPriorityValueGetValueAddress, PV, r->value)
RECORD_GET(uint32_t, VelmoraPriorityValueGetType, PV, ASN_TYPE_NULL, r->type)
RECORD_DO(VelmoraPriorityValueSetNull, PV, r->type = ASN_TYPE_NULL)
RECORD_GET(bool, VelmoraPriorityValueIsNull, PV, false, r->type == ASN_TYPE_NULL)
RECORD_SET(VelmoraPriorityValueSetEnumerated, PV, uint32_t, r->type = ASN_TYPE_ENUMERATED,
           r->value.u = v)
RECORD_GET(uint32_t, VelmoraPriorityValueGetEnumerated, PV, -1, r->value.u)
RECORD_SET(VelmoraPriorityValueSetReal, PV, float, r->type = ASN_TYPE_REAL, r->value.real = v)
RECORD_GET(float, VelmoraPriorityValueGetReal, PV, 0, r->value.real)
RECORD_SET(VelmoraPriorityValueSetUnsigned, PV, uint32_t, r->type = ASN_TYPE_UNSIGNED,
           r->value.u = v)
RECORD_GET(uint32_t, VelmoraPriorityValueGetUnsigned, PV, -1, r->value.u)
RECORD_COPY(VelmoraPriorityValueCopy, PV)

bool VelmoraPriorityArrayInit(VelmoraPriorityArray* a) {
  if (!a) return false;
  // A null array is refused. Otherwise every slot is marked Null, and the value unions are left as
  // they were.
  for (PV& slot : a->slots)
    slot.type = ASN_TYPE_NULL;
  return true;
}

RECORD_COPY(VelmoraPriorityArrayCopy, VelmoraPriorityArray)
