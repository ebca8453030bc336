// The BACnet numbers the code names: object types, property identifiers,
// service choices, event types, error classes and codes, reject and abort
// reasons. Every
// other file takes them from here. The text utilities check these values
// against their name lists at build time (text/enum_name_lists.cpp,
// text/status_text.cpp): a constant is named as its value's name there.
#pragma once

#include <cstdint>

// Object types.
inline constexpr uint32_t BACNET_OBJ_ANALOG_INPUT = 0;
// Object types are uint32_t, the same width as the object_type field that AsnWalkValue keys values
// by.
inline constexpr uint32_t BACNET_OBJ_ANALOG_OUTPUT = 1;
inline constexpr uint32_t BACNET_OBJ_ANALOG_VALUE = 2;
inline constexpr uint32_t BACNET_OBJ_BINARY_INPUT = 3;
inline constexpr uint32_t BACNET_OBJ_BINARY_OUTPUT = 4;
inline constexpr uint32_t BACNET_OBJ_BINARY_VALUE = 5;
inline constexpr uint32_t BACNET_OBJ_CALENDAR = 6;
inline constexpr uint32_t BACNET_OBJ_COMMAND = 7;
inline constexpr uint32_t BACNET_OBJ_DEVICE = 8;
inline constexpr uint32_t BACNET_OBJ_EVENT_ENROLLMENT = 9;
inline constexpr uint32_t BACNET_OBJ_FILE = 10;
inline constexpr uint32_t BACNET_OBJ_GROUP = 11;
inline constexpr uint32_t BACNET_OBJ_LOOP = 12;
inline constexpr uint32_t BACNET_OBJ_MULTI_STATE_INPUT = 13;
inline constexpr uint32_t BACNET_OBJ_MULTI_STATE_OUTPUT = 14;
inline constexpr uint32_t BACNET_OBJ_NOTIFICATION_CLASS = 15;
inline constexpr uint32_t BACNET_OBJ_PROGRAM = 16;
inline constexpr uint32_t BACNET_OBJ_SCHEDULE = 17;
inline constexpr uint32_t BACNET_OBJ_AVERAGING = 18;
inline constexpr uint32_t BACNET_OBJ_MULTI_STATE_VALUE = 19;
inline constexpr uint32_t BACNET_OBJ_TREND_LOG = 20;
inline constexpr uint32_t BACNET_OBJ_LIFE_SAFETY_POINT = 21;
inline constexpr uint32_t BACNET_OBJ_LIFE_SAFETY_ZONE = 22;
inline constexpr uint32_t BACNET_OBJ_ACCUMULATOR = 23;
inline constexpr uint32_t BACNET_OBJ_PULSE_CONVERTER = 24;
inline constexpr uint32_t BACNET_OBJ_EVENT_LOG = 25;
// No constant takes 26: values jump from 25 to 27, so a loop from 0 to BACNET_OBJ_LAST_STANDARD
// meets one number that has no name here.
inline constexpr uint32_t BACNET_OBJ_TREND_LOG_MULTIPLE = 27;
inline constexpr uint32_t BACNET_OBJ_LOAD_CONTROL = 28;
inline constexpr uint32_t BACNET_OBJ_STRUCTURED_VIEW = 29;
// This is also the value of BACNET_OBJ_LAST_STANDARD. Naming a higher standard type means moving
// that alias too, or ranges bounded by it stop short.
inline constexpr uint32_t BACNET_OBJ_ACCESS_DOOR = 30;
// The last standard object type.
inline constexpr uint32_t BACNET_OBJ_LAST_STANDARD = BACNET_OBJ_ACCESS_DOOR;

// Property identifiers.
inline constexpr uint32_t BACNET_PROP_ALARM_VALUES = 7;
// Each property value equals its index in BACNET_PROPERTY_NAMES: 8 is "all" there, 85 is
// "present-value" and 167 is "max-segments-accepted".
inline constexpr uint32_t BACNET_PROP_ALL = 8;
inline constexpr uint32_t BACNET_PROP_APDU_TIMEOUT = 11;
inline constexpr uint32_t BACNET_PROP_CHANGE_OF_STATE_TIME = 16;
inline constexpr uint32_t BACNET_PROP_DESCRIPTION = 28;
// Listed in ascending order of value, like the name table these values index.
inline constexpr uint32_t BACNET_PROP_EVENT_STATE = 36;
inline constexpr uint32_t BACNET_PROP_LOCAL_DATE = 56;
inline constexpr uint32_t BACNET_PROP_MAX_APDU_LENGTH_ACCEPTED = 62;
inline constexpr uint32_t BACNET_PROP_OBJECT_IDENTIFIER = 75;
inline constexpr uint32_t BACNET_PROP_OBJECT_LIST = 76;
inline constexpr uint32_t BACNET_PROP_OBJECT_NAME = 77;
inline constexpr uint32_t BACNET_PROP_OBJECT_TYPE = 79;
inline constexpr uint32_t BACNET_PROP_OPTIONAL = 80;
inline constexpr uint32_t BACNET_PROP_OUT_OF_SERVICE = 81;
// These are uint32_t like AsnWalkValue::property, so a key's property can be compared with them
// directly.
inline constexpr uint32_t BACNET_PROP_PRESENT_VALUE = 85;
inline constexpr uint32_t BACNET_PROP_PRIORITY_ARRAY = 87;
inline constexpr uint32_t BACNET_PROP_RELINQUISH_DEFAULT = 104;
inline constexpr uint32_t BACNET_PROP_REQUIRED = 105;
inline constexpr uint32_t BACNET_PROP_SEGMENTATION_SUPPORTED = 107;
inline constexpr uint32_t BACNET_PROP_STATUS_FLAGS = 111;
inline constexpr uint32_t BACNET_PROP_UNITS = 117;
inline constexpr uint32_t BACNET_PROP_UTC_OFFSET = 119;
inline constexpr uint32_t BACNET_PROP_VENDOR_IDENTIFIER = 120;
inline constexpr uint32_t BACNET_PROP_LOG_BUFFER = 131;
inline constexpr uint32_t BACNET_PROP_MODE = 160;
// Only a few identifiers have constants here. Any other is reached by its number, or by its name
// through BACNET_PROPERTIES.
inline constexpr uint32_t BACNET_PROP_MAX_SEGMENTS_ACCEPTED = 167;

// Confirmed service choices.
inline constexpr uint8_t BACNET_SERVICE_ACKNOWLEDGE_ALARM = 0;
// Service choices are uint8_t, one octet each. AsnCheckComplexAckWalk compares its uint32_t
// service with them through ordinary promotion.
inline constexpr uint8_t BACNET_SERVICE_COV_NOTIFICATION = 1;
inline constexpr uint8_t BACNET_SERVICE_EVENT_NOTIFICATION = 2;
inline constexpr uint8_t BACNET_SERVICE_GET_ALARM_SUMMARY = 3;
inline constexpr uint8_t BACNET_SERVICE_GET_ENROLLMENT_SUMMARY = 4;
inline constexpr uint8_t BACNET_SERVICE_SUBSCRIBE_COV = 5;
inline constexpr uint8_t BACNET_SERVICE_ATOMIC_READ_FILE = 6;
inline constexpr uint8_t BACNET_SERVICE_ATOMIC_WRITE_FILE = 7;
inline constexpr uint8_t BACNET_SERVICE_ADD_LIST_ELEMENT = 8;
inline constexpr uint8_t BACNET_SERVICE_REMOVE_LIST_ELEMENT = 9;
inline constexpr uint8_t BACNET_SERVICE_CREATE_OBJECT = 10;
inline constexpr uint8_t BACNET_SERVICE_DELETE_OBJECT = 11;
inline constexpr uint8_t BACNET_SERVICE_READ_PROPERTY = 12;
inline constexpr uint8_t BACNET_SERVICE_READ_PROPERTY_CONDITIONAL = 13;
// The only choice that AsnCheckComplexAckWalk hands to the ReadPropertyMultiple scan before its
// plain check.
inline constexpr uint8_t BACNET_SERVICE_READ_PROPERTY_MULTIPLE = 14;
inline constexpr uint8_t BACNET_SERVICE_WRITE_PROPERTY = 15;
inline constexpr uint8_t BACNET_SERVICE_WRITE_PROPERTY_MULTIPLE = 16;
inline constexpr uint8_t BACNET_SERVICE_DEVICE_COMMUNICATION_CONTROL = 17;
inline constexpr uint8_t BACNET_SERVICE_PRIVATE_TRANSFER = 18;
inline constexpr uint8_t BACNET_SERVICE_TEXT_MESSAGE = 19;
inline constexpr uint8_t BACNET_SERVICE_REINITIALIZE_DEVICE = 20;
inline constexpr uint8_t BACNET_SERVICE_VT_OPEN = 21;
inline constexpr uint8_t BACNET_SERVICE_VT_CLOSE = 22;
inline constexpr uint8_t BACNET_SERVICE_VT_DATA = 23;
inline constexpr uint8_t BACNET_SERVICE_AUTHENTICATE = 24;
inline constexpr uint8_t BACNET_SERVICE_REQUEST_KEY = 25;
inline constexpr uint8_t BACNET_SERVICE_READ_RANGE = 26;
inline constexpr uint8_t BACNET_SERVICE_LIFE_SAFETY_OPERATION = 27;
inline constexpr uint8_t BACNET_SERVICE_SUBSCRIBE_COV_PROPERTY = 28;
// The highest confirmed choice, so the count after it is 29 + 1.
inline constexpr uint8_t BACNET_SERVICE_GET_EVENT_INFORMATION = 29;
// Confirmed service choices are below this.
inline constexpr uint8_t BACNET_CONFIRMED_SERVICE_COUNT = 30;

// Unconfirmed service choices.
inline constexpr uint8_t BACNET_UNCONFIRMED_I_AM = 0;
// Unconfirmed choices reuse the confirmed numbers: 0 is both BACNET_UNCONFIRMED_I_AM and
// BACNET_SERVICE_ACKNOWLEDGE_ALARM. A choice therefore means something only together with its
// request kind.
inline constexpr uint8_t BACNET_UNCONFIRMED_I_HAVE = 1;
inline constexpr uint8_t BACNET_UNCONFIRMED_COV_NOTIFICATION = 2;
inline constexpr uint8_t BACNET_UNCONFIRMED_EVENT_NOTIFICATION = 3;
inline constexpr uint8_t BACNET_UNCONFIRMED_PRIVATE_TRANSFER = 4;
inline constexpr uint8_t BACNET_UNCONFIRMED_TEXT_MESSAGE = 5;
inline constexpr uint8_t BACNET_UNCONFIRMED_TIME_SYNCHRONIZATION = 6;
inline constexpr uint8_t BACNET_UNCONFIRMED_WHO_HAS = 7;
inline constexpr uint8_t BACNET_UNCONFIRMED_WHO_IS = 8;
// The highest unconfirmed choice; the count below is 9 + 1.
inline constexpr uint8_t BACNET_UNCONFIRMED_UTC_TIME_SYNCHRONIZATION = 9;
// Unconfirmed service choices are below this.
inline constexpr uint8_t BACNET_UNCONFIRMED_SERVICE_COUNT = 10;

// Event types.
inline constexpr uint32_t BACNET_EVENT_TYPE_CHANGE_OF_BITSTRING = 0;
inline constexpr uint32_t BACNET_EVENT_TYPE_CHANGE_OF_STATE = 1;
inline constexpr uint32_t BACNET_EVENT_TYPE_CHANGE_OF_VALUE = 2;
inline constexpr uint32_t BACNET_EVENT_TYPE_COMMAND_FAILURE = 3;
inline constexpr uint32_t BACNET_EVENT_TYPE_FLOATING_LIMIT = 4;
inline constexpr uint32_t BACNET_EVENT_TYPE_OUT_OF_RANGE = 5;
inline constexpr uint32_t BACNET_EVENT_TYPE_COMPLEX_EVENT_TYPE = 6;
// Both 7 and 10 name a buffer-ready event type; the name marks 7 as the deprecated one.
inline constexpr uint32_t BACNET_EVENT_TYPE_BUFFER_READY_DEPRECATED = 7;
inline constexpr uint32_t BACNET_EVENT_TYPE_CHANGE_OF_LIFE_SAFETY = 8;
inline constexpr uint32_t BACNET_EVENT_TYPE_EXTENDED = 9;
inline constexpr uint32_t BACNET_EVENT_TYPE_BUFFER_READY = 10;
// The highest standard event type, 11, sits one below the count.
inline constexpr uint32_t BACNET_EVENT_TYPE_UNSIGNED_RANGE = 11;
// Standard event types are below this; proprietary ones start at the next.
inline constexpr uint32_t BACNET_EVENT_TYPE_COUNT = 12;
// By these two bounds, values from BACNET_EVENT_TYPE_COUNT (12) up to 63 are neither standard nor
// proprietary.
inline constexpr uint32_t BACNET_EVENT_TYPE_FIRST_PROPRIETARY = 64;

// Error classes.
inline constexpr uint32_t BACNET_ERROR_CLASS_DEVICE = 0;
// Error classes run from 0 to 7 with no gaps, but no count constant bounds them here.
inline constexpr uint32_t BACNET_ERROR_CLASS_OBJECT = 1;
inline constexpr uint32_t BACNET_ERROR_CLASS_PROPERTY = 2;
inline constexpr uint32_t BACNET_ERROR_CLASS_RESOURCES = 3;
inline constexpr uint32_t BACNET_ERROR_CLASS_SECURITY = 4;
inline constexpr uint32_t BACNET_ERROR_CLASS_SERVICES = 5;
inline constexpr uint32_t BACNET_ERROR_CLASS_VT = 6;
inline constexpr uint32_t BACNET_ERROR_CLASS_COMMUNICATION = 7;

// Error codes.
inline constexpr uint32_t BACNET_ERROR_CODE_OTHER = 0;
// Error codes are sparse: after 0 the next named code is 9, then 16. No range test over this list
// can tell a named code from an unnamed one.
inline constexpr uint32_t BACNET_ERROR_CODE_INVALID_DATA_TYPE = 9;
inline constexpr uint32_t BACNET_ERROR_CODE_MISSING_PARAMETER = 16;
// 18, 19 and 20 are consecutive codes for lack of space for an object, an element and a property
// write.
inline constexpr uint32_t BACNET_ERROR_CODE_NO_SPACE_FOR_OBJECT = 18;
inline constexpr uint32_t BACNET_ERROR_CODE_NO_SPACE_FOR_ELEMENT = 19;
inline constexpr uint32_t BACNET_ERROR_CODE_NO_SPACE_TO_WRITE_PROPERTY = 20;
inline constexpr uint32_t BACNET_ERROR_CODE_PROPERTY_IS_NOT_A_LIST = 22;
// 24 and 49 are separate codes, not aliases, though both concern an object identifier already in
// use.
inline constexpr uint32_t BACNET_ERROR_CODE_OBJECT_ID_ALREADY_EXISTS = 24;
inline constexpr uint32_t BACNET_ERROR_CODE_READ_ACCESS_DENIED = 27;
inline constexpr uint32_t BACNET_ERROR_CODE_UNKNOWN_OBJECT = 31;
inline constexpr uint32_t BACNET_ERROR_CODE_UNKNOWN_PROPERTY = 32;
inline constexpr uint32_t BACNET_ERROR_CODE_UNSUPPORTED_OBJECT_TYPE = 36;
inline constexpr uint32_t BACNET_ERROR_CODE_VALUE_OUT_OF_RANGE = 37;
inline constexpr uint32_t BACNET_ERROR_CODE_WRITE_ACCESS_DENIED = 40;
inline constexpr uint32_t BACNET_ERROR_CODE_CHARACTER_SET_NOT_SUPPORTED = 41;
inline constexpr uint32_t BACNET_ERROR_CODE_INVALID_ARRAY_INDEX = 42;
inline constexpr uint32_t BACNET_ERROR_CODE_COV_SUBSCRIPTION_FAILED = 43;
inline constexpr uint32_t BACNET_ERROR_CODE_NOT_COV_PROPERTY = 44;
inline constexpr uint32_t BACNET_ERROR_CODE_OPTIONAL_FUNCTIONALITY_NOT_SUPPORTED = 45;
inline constexpr uint32_t BACNET_ERROR_CODE_DUPLICATE_NAME = 48;
inline constexpr uint32_t BACNET_ERROR_CODE_DUPLICATE_OBJECT_ID = 49;
inline constexpr uint32_t BACNET_ERROR_CODE_PROPERTY_IS_NOT_AN_ARRAY = 50;

// Reject reasons.
inline constexpr uint8_t BACNET_REJECT_OTHER = 0;
// Reject reasons are uint8_t and run from 0 to 9 with no gaps.
inline constexpr uint8_t BACNET_REJECT_BUFFER_OVERFLOW = 1;
inline constexpr uint8_t BACNET_REJECT_INCONSISTENT_PARAMETERS = 2;
inline constexpr uint8_t BACNET_REJECT_INVALID_PARAMETER_DATA_TYPE = 3;
inline constexpr uint8_t BACNET_REJECT_INVALID_TAG = 4;
inline constexpr uint8_t BACNET_REJECT_MISSING_REQUIRED_PARAMETER = 5;
inline constexpr uint8_t BACNET_REJECT_PARAMETER_OUT_OF_RANGE = 6;
inline constexpr uint8_t BACNET_REJECT_TOO_MANY_ARGUMENTS = 7;
inline constexpr uint8_t BACNET_REJECT_UNDEFINED_ENUMERATION = 8;
// The highest reject reason named; no count constant follows it.
inline constexpr uint8_t BACNET_REJECT_UNRECOGNIZED_SERVICE = 9;

// Abort reasons.
inline constexpr uint8_t BACNET_ABORT_OTHER = 0;
// Abort reasons run from 0 to 4, also one octet each.
inline constexpr uint8_t BACNET_ABORT_BUFFER_OVERFLOW = 1;
inline constexpr uint8_t BACNET_ABORT_INVALID_APDU_IN_THIS_STATE = 2;
inline constexpr uint8_t BACNET_ABORT_PREEMPTED_BY_HIGHER_PRIORITY_TASK = 3;
inline constexpr uint8_t BACNET_ABORT_SEGMENTATION_NOT_SUPPORTED = 4;
