// Datatype codes: the library's number for each BACnet datatype, the key of
// the datatype table and the type of a VelmoraAnyValue.
#pragma once

#include <cstdint>
#include <iterator>

inline constexpr int32_t ASN_TYPE_NULL = 0;
inline constexpr int32_t ASN_TYPE_BOOLEAN = 1;
inline constexpr int32_t ASN_TYPE_UNSIGNED = 2;
inline constexpr int32_t ASN_TYPE_SIGNED = 3;
inline constexpr int32_t ASN_TYPE_REAL = 4;
inline constexpr int32_t ASN_TYPE_DOUBLE = 5;
inline constexpr int32_t ASN_TYPE_OCTET_STRING = 6;
inline constexpr int32_t ASN_TYPE_CHAR_STRING = 7;
inline constexpr int32_t ASN_TYPE_BIT_STRING = 8;
inline constexpr int32_t ASN_TYPE_ENUMERATED = 9;
inline constexpr int32_t ASN_TYPE_DATE = 10;
inline constexpr int32_t ASN_TYPE_TIME = 11;
inline constexpr int32_t ASN_TYPE_OBJECT_ID = 12;
// Text held in one character set; the codes follow the sets' numbers.
inline constexpr int32_t ASN_TYPE_TEXT_ANSI = 13;
inline constexpr int32_t ASN_TYPE_TEXT_DBCS = 14;
inline constexpr int32_t ASN_TYPE_TEXT_JIS = 15;
inline constexpr int32_t ASN_TYPE_TEXT_UCS4 = 16;
inline constexpr int32_t ASN_TYPE_TEXT_UCS2 = 17;
inline constexpr int32_t ASN_TYPE_TEXT_ISO8859 = 18;
// The constructed datatypes, one line each: X(NAME, code, Stem, form). The
// line gives the code ASN_TYPE_NAME, and the datatype table's row
// (bacnet/asn_datatype.cpp) and the value writer's (text/value_format.cpp)
// are built from it by the names it implies: the record VelmoraStem, its
// codec AsnDecodeStem and AsnEncodeStem, its writer VelmoraStemToString.
// The form is Plain for a decoder that fills the record alone, Arena for one
// that carves the value's variable parts (lists, texts) from the arena, which
// also has AsnDecodedSizeStem. A code is the number a value keeps: a new
// datatype takes the next one at the end, and a code never changes.
#define ASN_CONSTRUCTED_DATATYPES(X)                  \
  X(PRIORITY_VALUE, 19, PriorityValue, Plain)         \
  X(ADDRESS, 20, Address, Plain)                      \
  X(DATE_TIME, 21, DateTime, Plain)                   \
  X(OBJ_PROP_REF, 22, ObjPropRef, Plain)              \
  X(PROPERTY_STATES, 23, PropertyStates, Plain)       \
  X(DATE_RANGE, 24, DateRange, Plain)                 \
  X(WEEK_N_DAY, 25, WeekNDay, Plain)                  \
  X(CALENDAR_ENTRY, 26, CalendarEntry, Plain)         \
  X(TIME_VALUE, 27, TimeValue, Arena)                 \
  X(SPECIAL_EVENT, 28, SpecialEvent, Arena)           \
  X(PROPERTY_VALUE, 29, PropertyValue, Arena)         \
  X(RECIPIENT, 30, Recipient, Plain)                  \
  X(SETPOINT_REF, 31, SetpointRef, Plain)             \
  X(DESTINATION, 32, Destination, Plain)              \
  X(DAILY_SCHEDULE, 33, DailySchedule, Arena)         \
  X(TIME_STAMP, 34, TimeStamp, Plain)                 \
  X(PROPERTY_REF, 35, PropRef, Plain)                 \
  X(ADDRESS_BINDING, 36, AddressBinding, Plain)       \
  X(DEV_OBJ_PROP_REF, 37, DevObjPropRef, Plain)       \
  X(CLIENT_COV, 38, ClientCov, Plain)                 \
  X(LOG_RECORD, 39, LogRecord, Arena)                 \
  X(ACTION_LIST, 40, ActionList, Arena)               \
  X(READ_ACCESS_SPEC, 41, ReadAccessSpec, Arena)      \
  X(READ_ACCESS_RESULT, 42, ReadAccessResult, Arena)  \
  X(EVENT_PARAMETER, 43, EventParam, Arena)           \
  X(COV_SUBSCRIPTION, 44, CovSubscription, Plain)     \
  X(DEV_OBJ_REF, 45, DevObjRef, Plain)                \
  X(DEV_OBJ_PROP_VALUE, 46, DevObjPropValue, Arena)   \
  X(ACCUMULATOR_RECORD, 47, AccumulatorRecord, Plain) \
  X(PRESCALE, 48, Prescale, Plain)                    \
  X(SCALE, 49, Scale, Plain)                          \
  X(ACTION_COMMAND, 50, ActionCommand, Arena)         \
  X(SHED_LEVEL, 51, ShedLevel, Plain)                 \
  X(VT_SESSION, 52, VtSession, Plain)                 \
  X(SESSION_KEY, 53, SessionKey, Plain)               \
  X(EVENT_LOG_RECORD, 54, EventLogRecord, Arena)      \
  X(LOG_MULTIPLE_RECORD, 55, LogMultipleRecord, Arena)

#define ASN_DATATYPE_CODE(NAME, code, Stem, form) inline constexpr int32_t ASN_TYPE_##NAME = code;
ASN_CONSTRUCTED_DATATYPES(ASN_DATATYPE_CODE)
#undef ASN_DATATYPE_CODE

#define ASN_DATATYPE_CODE_OF(NAME, code, Stem, form) code,
inline constexpr int32_t ASN_CONSTRUCTED_CODES[] = {
    ASN_CONSTRUCTED_DATATYPES(ASN_DATATYPE_CODE_OF)};
#undef ASN_DATATYPE_CODE_OF

constexpr bool AsnConstructedCodesInOrder() {
  int32_t next = ASN_TYPE_TEXT_ISO8859 + 1;
  for (int32_t code : ASN_CONSTRUCTED_CODES)
    if (code != next++) return false;
  return true;
}
static_assert(AsnConstructedCodesInOrder(),
              "ASN_CONSTRUCTED_DATATYPES: the codes run on from the primitives' without a gap, "
              "each the one after the line before");

// The highest datatype code: the tables indexed by code end there.
inline constexpr int32_t ASN_TYPE_LAST =
    ASN_CONSTRUCTED_CODES[std::size(ASN_CONSTRUCTED_CODES) - 1];
// Codes besides the datatypes: none and any (schema rows only), and the
// undecoded values kept as their octets.
inline constexpr int32_t ASN_TYPE_NONE = -1;
inline constexpr int32_t ASN_TYPE_ANY = -2;
inline constexpr int32_t ASN_TYPE_RAW_STANDARD = -3;     // known object type, standard property
inline constexpr int32_t ASN_TYPE_RAW_PROPRIETARY = -4;  // proprietary, or not as its schema
inline constexpr int32_t ASN_TYPE_RAW_RESERVED = -5;     // neither standard nor proprietary
