// The two extended-parameter elements: the event parameters' and the
// notification parameters'. They share every alternative but the last (a
// device-object-property reference against a device-object-property
// value), so one list of accessors serves both.
#include "bacnet/asn_datatype_code.h"
#include "bacnet/record_accessors.h"
#include "bacnet/records_event_param.h"
#include "bacnet/records_notif_param.h"

// Expands, for element type E, one setter and one getter per scalar alternative, with names built
// from Prefix. Each setter writes the type tag together with the matching value member, so the tag
// names the member last stored through them. Unsigned and Enumerated share unsigned_value and
// differ only in the tag, ASN_TYPE_UNSIGNED against ASN_TYPE_ENUMERATED. The octet-string and
// bit-string setters copy the whole record from *v into the element, and the string getters return
// its address inside the element.
#define EXT_PARAM_SCALARS(E, Prefix)                                                             \
  RECORD_DO(Prefix##SetNull, E, r->type = ASN_TYPE_NULL)                                         \
  RECORD_SET(Prefix##SetReal, E, float, r->type = ASN_TYPE_REAL, r->value.real = v)              \
  RECORD_SET(Prefix##SetUnsigned, E, uint32_t, r->type = ASN_TYPE_UNSIGNED,                      \
             r->value.unsigned_value = v)                                                        \
  RECORD_SET(Prefix##SetBoolean, E, uint8_t, r->type = ASN_TYPE_BOOLEAN, r->value.boolean = v)   \
  RECORD_SET(Prefix##SetDouble, E, double, r->type = ASN_TYPE_DOUBLE, r->value.double_value = v) \
  RECORD_PUT(Prefix##SetOctetString, E, VelmoraOctetString, r->type = ASN_TYPE_OCTET_STRING,     \
             r->value.octet_string = *v)                                                         \
  RECORD_PUT(Prefix##SetBitString, E, VelmoraBitString, r->type = ASN_TYPE_BIT_STRING,           \
             r->value.bit_string = *v)                                                           \
  RECORD_SET(Prefix##SetEnumerated, E, uint32_t, r->type = ASN_TYPE_ENUMERATED,                  \
             r->value.unsigned_value = v)                                                        \
  RECORD_GET(uint32_t, Prefix##GetType, E, -1, r->type)                                          \
  RECORD_GET(float, Prefix##GetReal, E, 0, r->value.real)                                        \
  RECORD_GET(uint32_t, Prefix##GetUnsigned, E, 0, r->value.unsigned_value)                       \
  RECORD_GET(uint8_t, Prefix##GetBoolean, E, 0, r->value.boolean)                                \
  RECORD_GET(double, Prefix##GetDouble, E, 0, r->value.double_value)                             \
  RECORD_ADDRESS(VelmoraOctetString, Prefix##GetOctetString, E, r->value.octet_string)           \
  RECORD_ADDRESS(VelmoraBitString, Prefix##GetBitString, E, r->value.bit_string)                 \
  RECORD_GET(uint32_t, Prefix##GetEnumerated, E, -1, r->value.unsigned_value)

// After each shared expansion comes the pair that belongs to that element type alone. That setter
// tags the element ASN_TYPE_DEV_OBJ_PROP_REF or ASN_TYPE_DEV_OBJ_PROP_VALUE and copies the record
// from *v, as the string setters do.
EXT_PARAM_SCALARS(VelmoraExtParam, VelmoraExtParam)
RECORD_PUT(VelmoraExtParamSetReference, VelmoraExtParam, VelmoraDevObjPropRef,
           r->type = ASN_TYPE_DEV_OBJ_PROP_REF, r->value.reference = *v)
RECORD_ADDRESS(VelmoraDevObjPropRef, VelmoraExtParamGetReference, VelmoraExtParam,
               r->value.reference)

EXT_PARAM_SCALARS(VelmoraNotifExtParam, VelmoraNotifExtParam)
RECORD_PUT(VelmoraNotifExtParamSetPropertyValue, VelmoraNotifExtParam, VelmoraDevObjPropValue,
           r->type = ASN_TYPE_DEV_OBJ_PROP_VALUE, r->value.property_value = *v)
RECORD_ADDRESS(VelmoraDevObjPropValue, VelmoraNotifExtParamGetPropertyValue, VelmoraNotifExtParam,
               r->value.property_value)
