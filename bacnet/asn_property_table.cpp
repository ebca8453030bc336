// Per-object-type property tables. Each entry is property:row, the property
// by its name (bacnet/bacnet_property_names.h) and the row by its name
// (bacnet/asn_schema_rows.h), then /flags where it has any: o optional,
// n may be NULL, a array, l list. Entries are in property number order.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bacnet/asn_property.h"
#include "bacnet/asn_schema_rows.h"
#include "bacnet/bacnet_enums.h"
#include "bacnet/bacnet_property_names.h"
#include "bacnet/list_text.h"

namespace {

// Entries and their count in one literal type, so that each parsed text yields a constant that
// kObjectTypeRows can point into. N is the word count of the text.
template <size_t N>
struct PropertyList {
  // Filled in text order. Entries after the first faulty one are left value-initialised.
  AsnPropertyEntry entries[N];
  // Always N; kObjectTypeRows and AsnGenericProperties pass it on as the span length.
  uint32_t count = N;
};

// What RowNamed gives for a name that is no row's.
constexpr uint32_t kNoRow = UINT32_MAX;

// Exact-name linear search of kAsnSchemaRowNames, run at compile time for each entry. The first
// matching name wins.
constexpr uint32_t RowNamed(std::string_view name) {
  for (const AsnSchemaRowName& r : kAsnSchemaRowNames)
    if (r.name == name) return r.row;
  return kNoRow;
}

// Works as the unknown-letter result because each of the four flag constants is non-zero.
constexpr uint16_t kNoFlag = 0;

// Maps a flag letter to its bit in the low octet of the type code. Letters are case-sensitive, so
// 'O' is refused as NoSuchFlag.
constexpr uint16_t Flag(char c) {
  switch (c) {
    case 'o':
      return kAsnPropOptional;
    case 'n':
      return kAsnPropMayBeNull;
    case 'a':
      return kAsnPropArray;
    case 'l':
      return kAsnPropList;
  }
  return kNoFlag;
}

// One entry, property:row/flags: its property and type code, or what is
// wrong with it.
struct Entry {
  // Number as BacnetPropertyNamed gives it; ParseEntries narrows it to the 16-bit entry field.
  uint32_t property;
  // Row in the high octet, flags in the low octet; 0 on a fault.
  uint16_t type_code;
  // None when the entry was read. Otherwise it is the first problem found, checked in the order
  // colon, property name, row name, row size, flags.
  BacnetListFault fault;
};

// Where c stands in the text from `from` on; npos for nowhere. Not
// string_view::find: with GCC's -fsanitize=null that is no constant
// expression over a template argument's text.
constexpr size_t Find(std::string_view text, char c, size_t from = 0) {
  // A plain loop that constant evaluation accepts. A start at or past the end gives npos.
  for (size_t i = from; i < text.size(); ++i)
    if (text[i] == c) return i;
  return std::string_view::npos;
}

// Example 'priority-array:PriorityReal/oa': the colon at 14 ends the property name, the slash at
// 27 ends the row name, and o and a give 0x10 | 0x02 = 0x12, so a row r yields r << 8 | 0x12.
constexpr Entry ReadEntry(std::string_view entry) {
  const size_t colon = Find(entry, ':');
  if (colon == std::string_view::npos) return {0, 0, BacnetListFault::NoColonAfterTheProperty};
  const uint32_t property = BacnetPropertyNamed(entry.substr(0, colon));
  if (property == BACNET_PROPERTY_NAMED) return {0, 0, BacnetListFault::NoPropertyHasThisName};
  // The search starts at the colon, so only a slash after the property name counts.
  const size_t slash = Find(entry, '/', colon);
  // With no slash, slash is npos and the length wraps to a huge value, which substr clamps to the
  // rest of the entry. For 'present-value:Real' the colon is at 13 and the row name read is
  // 'Real'.
  const uint32_t row = RowNamed(entry.substr(colon + 1, slash - (colon + 1)));
  if (row == kNoRow) return {0, 0, BacnetListFault::NoSchemaRowHasThisName};
  // The row must fit in the high octet. Row 256 would give 0x10000, which truncates to 0, the
  // no-such-property code.
  if (row > 0xFF) return {0, 0, BacnetListFault::RowAboveEightBits};
  uint16_t flags = 0;
  // No slash means no flags, and a trailing slash with nothing after it also gives 0. A repeated
  // letter such as /oo sets the same bit again and is accepted.
  if (slash != std::string_view::npos) {
    for (char c : entry.substr(slash + 1)) {
      if (Flag(c) == kNoFlag) return {0, 0, BacnetListFault::NoSuchFlag};
      flags |= Flag(c);
    }
  }
  // row << 8 is computed in int and then narrowed. With row at most 255 and the flags inside the
  // low octet, nothing is lost.
  return {property, uint16_t(row << 8 | flags), BacnetListFault::None};
}

// The entries in the order written, and the first that is wrong: one the
// entry cannot be read as, or one not above the entry before it.
template <size_t N>
struct ParsedList {
  PropertyList<N> list;
  BacnetListWord fault;
};

// Reads N space-separated entries at compile time. Each step skips spaces, takes the word at i
// from BacnetWordAt, and slices the entry out of the text by the word's start and length for
// ReadEntry.
template <size_t N>
constexpr ParsedList<N> ParseEntries(std::string_view text) {
  ParsedList<N> parsed{};
  size_t i = 0;
  for (size_t k = 0; k < N; ++k) {
    // N is BacnetWordCount of the same text (see kParsed), so the loop runs once per word.
    while (text[i] == ' ')
      ++i;
    BacnetListWord word = BacnetWordAt(text, i, BacnetListFault::None);
    i += word.length;
    const Entry e = ReadEntry(text.substr(word.start, word.length));
    word.fault = e.fault;
    // Strictly rising numbers give FindEntry's lower_bound its order and refuse a property written
    // twice. For example, a second object-name entry fails because its number is not above the
    // first's.
    if (word.fault == BacnetListFault::None && k > 0 &&
        parsed.list.entries[k - 1].property >= e.property)
      word.fault = BacnetListFault::NotInPropertyNumberOrder;
    // The first fault ends the parse; later entries are not read.
    if (word.fault != BacnetListFault::None) {
      parsed.fault = word;
      break;
    }
    // Narrowed to the 16-bit property field of AsnPropertyEntry.
    parsed.list.entries[k] = {uint16_t(e.property), e.type_code};
  }
  return parsed;
}

// One constant per distinct text: the word count sizes the PropertyList, and the same text is
// parsed into it, both at compile time.
template <BacnetListText text>
inline constexpr auto kParsed = ParseEntries<BacnetWordCount(text.View())>(text.View());

// A wrong entry fails the build, naming the entry.
template <BacnetListText text>
consteval auto Parse() {
  // The fault word goes in as a template argument, so BacnetListReadable sees it at compile time,
  // before the list is handed back.
  BacnetListReadable<text, kParsed<text>.fault>();
  return kParsed<text>.list;
}

// Shorthand for every table below; the string literal becomes Parse's BacnetListText template
// argument.
#define ASN_PROPERTIES(text) Parse<text>()

// Answers every object type with no row in kObjectTypeRows: EntriesOf falls back to these three
// entries, so such a type knows only identifier, name and type.
constexpr auto kGeneric =
    ASN_PROPERTIES("object-identifier:ObjectId object-name:CharString object-type:ObjectType");

// Entries follow property numbers, not names. event-time-stamps and profile-name come last because
// ParseEntries accepts them only after every smaller number.
constexpr auto kAnalogInput = ASN_PROPERTIES(  // analog-input (0)
    "acked-transitions:TransitionBits/o notification-class:Unsigned/o cov-increment:Real/o "
    "deadband:Real/o description:CharString/o device-type:CharString/o "
    "event-enable:TransitionBits/o event-state:EventState high-limit:Real/o "
    "limit-enable:LimitEnable/o low-limit:Real/o max-pres-value:Real/o min-pres-value:Real/o "
    "notify-type:NotifyType/o object-identifier:ObjectId object-name:CharString "
    "object-type:ObjectType out-of-service:Boolean present-value:Real reliability:Reliability/o "
    "resolution:Real/o status-flags:StatusFlags time-delay:Unsigned/o units:Enum16 "
    "update-interval:Unsigned/o event-time-stamps:TimeStamp/oa profile-name:CharString/o");
// Unlike kAnalogInput it has priority-array (/a) and a required relinquish-default, and it lacks
// update-interval. A lookup of update-interval for this type therefore gives 0; it is not looked
// for in kGeneric.
constexpr auto kAnalogOutput = ASN_PROPERTIES(  // analog-output (1)
    "acked-transitions:TransitionBits/o notification-class:Unsigned/o cov-increment:Real/o "
    "deadband:Real/o description:CharString/o device-type:CharString/o "
    "event-enable:TransitionBits/o event-state:EventState high-limit:Real/o "
    "limit-enable:LimitEnable/o low-limit:Real/o max-pres-value:Real/o min-pres-value:Real/o "
    "notify-type:NotifyType/o object-identifier:ObjectId object-name:CharString "
    "object-type:ObjectType out-of-service:Boolean present-value:Real "
    "priority-array:PriorityReal/a reliability:Reliability/o relinquish-default:Real "
    "resolution:Real/o status-flags:StatusFlags time-delay:Unsigned/o units:Enum16 "
    "event-time-stamps:TimeStamp/oa profile-name:CharString/o");
// priority-array is /oa, optional array. AsnPropertyDatatype reports kind 1 | 4 = 5, or 7 when the
// PriorityReal row names an element row; relinquish-default is optional here.
constexpr auto kAnalogValue = ASN_PROPERTIES(  // analog-value (2)
    "acked-transitions:TransitionBits/o notification-class:Unsigned/o cov-increment:Real/o "
    "deadband:Real/o description:CharString/o event-enable:TransitionBits/o "
    "event-state:EventState high-limit:Real/o limit-enable:LimitEnable/o low-limit:Real/o "
    "notify-type:NotifyType/o object-identifier:ObjectId object-name:CharString "
    "object-type:ObjectType out-of-service:Boolean present-value:Real "
    "priority-array:PriorityReal/oa reliability:Reliability/o relinquish-default:Real/o "
    "status-flags:StatusFlags time-delay:Unsigned/o units:Enum16 event-time-stamps:TimeStamp/oa "
    "profile-name:CharString/o");
// alarm-value is listed here but not in kBinaryOutput. A property a type's table leaves out gives
// code 0 for that type, even if another table has it.
constexpr auto kBinaryInput = ASN_PROPERTIES(  // binary-input (3)
    "acked-transitions:TransitionBits/o active-text:CharString/o alarm-value:Binary/o "
    "change-of-state-count:Unsigned/o change-of-state-time:DateTime/o "
    "notification-class:Unsigned/o description:CharString/o device-type:CharString/o "
    "elapsed-active-time:Unsigned/o event-enable:TransitionBits/o event-state:EventState "
    "inactive-text:CharString/o notify-type:NotifyType/o object-identifier:ObjectId "
    "object-name:CharString object-type:ObjectType out-of-service:Boolean "
    "polarity:MessagePriority present-value:Binary reliability:Reliability/o "
    "status-flags:StatusFlags time-delay:Unsigned/o time-of-active-time-reset:DateTime/o "
    "time-of-state-count-reset:DateTime/o event-time-stamps:TimeStamp/oa "
    "profile-name:CharString/o");
// priority-array is a required array. A read of its index 0 checks as an array and is then
// reported by AsnCheckPropertyDatatype as ASN_TYPE_UNSIGNED.
constexpr auto kBinaryOutput = ASN_PROPERTIES(  // binary-output (4)
    "acked-transitions:TransitionBits/o active-text:CharString/o change-of-state-count:Unsigned/o "
    "change-of-state-time:DateTime/o notification-class:Unsigned/o description:CharString/o "
    "device-type:CharString/o elapsed-active-time:Unsigned/o event-enable:TransitionBits/o "
    "event-state:EventState feedback-value:Binary/o inactive-text:CharString/o "
    "minimum-off-time:Unsigned/o minimum-on-time:Unsigned/o notify-type:NotifyType/o "
    "object-identifier:ObjectId object-name:CharString object-type:ObjectType "
    "out-of-service:Boolean polarity:MessagePriority present-value:Binary "
    "priority-array:PriorityBinary/a reliability:Reliability/o relinquish-default:Binary "
    "status-flags:StatusFlags time-delay:Unsigned/o time-of-active-time-reset:DateTime/o "
    "time-of-state-count-reset:DateTime/o event-time-stamps:TimeStamp/oa "
    "profile-name:CharString/o");
// Same as kBinaryOutput without device-type, feedback-value and polarity, with alarm-value added
// and with priority-array and relinquish-default optional.
constexpr auto kBinaryValue = ASN_PROPERTIES(  // binary-value (5)
    "acked-transitions:TransitionBits/o active-text:CharString/o alarm-value:Binary/o "
    "change-of-state-count:Unsigned/o change-of-state-time:DateTime/o "
    "notification-class:Unsigned/o description:CharString/o elapsed-active-time:Unsigned/o "
    "event-enable:TransitionBits/o event-state:EventState inactive-text:CharString/o "
    "minimum-off-time:Unsigned/o minimum-on-time:Unsigned/o notify-type:NotifyType/o "
    "object-identifier:ObjectId object-name:CharString object-type:ObjectType "
    "out-of-service:Boolean present-value:Binary priority-array:PriorityBinary/oa "
    "reliability:Reliability/o relinquish-default:Binary/o status-flags:StatusFlags "
    "time-delay:Unsigned/o time-of-active-time-reset:DateTime/o "
    "time-of-state-count-reset:DateTime/o event-time-stamps:TimeStamp/oa "
    "profile-name:CharString/o");
// date-list is /l, so CheckValue checks it with AsnCheckSequenceOf over the CalendarEntry row.
// AsnCheckListElement takes that row itself as the element row.
constexpr auto kCalendar = ASN_PROPERTIES(  // calendar (6)
    "date-list:CalendarEntry/l description:CharString/o object-identifier:ObjectId "
    "object-name:CharString object-type:ObjectType present-value:Boolean "
    "profile-name:CharString/o");
// action and action-text carry both a and l, and the array flag wins everywhere. CheckValue calls
// AsnCheckType, AsnPropertyDatatype gives kind 1 or 3, and AsnCheckListElement needs an index
// other than 0 and -1 and takes its element row from AsnSchemaSeqOfRow.
constexpr auto kCommand = ASN_PROPERTIES(  // command (7)
    "action:ActionList/al action-text:CharString/oal all-writes-successful:Boolean "
    "description:CharString/o in-process:Boolean object-identifier:ObjectId "
    "object-name:CharString object-type:ObjectType present-value:Unsigned "
    "profile-name:CharString/o");
// Entries such as auto-slave-discovery and slave-proxy-enable are /oal. Any property here numbered
// 256 or more is left out of Codes() and is found through SearchTypeCode instead.
constexpr auto kDevice = ASN_PROPERTIES(  // device (8)
    "active-vt-sessions:VtSession/ol apdu-segment-timeout:Unsigned/o apdu-timeout:Unsigned "
    "application-software-version:CharString daylight-savings-status:Boolean/o "
    "description:CharString/o device-address-binding:AddressBinding/l "
    "firmware-revision:CharString list-of-session-keys:SessionKey/ol local-date:Date/o "
    "local-time:Time/o location:CharString/o max-apdu-length-accepted:Unsigned "
    "max-info-frames:Unsigned/o max-master:MaxMaster/o model-name:CharString "
    "number-of-apdu-retries:Unsigned object-identifier:ObjectId object-list:ObjectId/al "
    "object-name:CharString object-type:ObjectType protocol-conformance-class:ConformanceClass "
    "protocol-object-types-supported:BitString protocol-services-supported:ServicesSupported "
    "protocol-version:Unsigned segmentation-supported:Segmentation system-status:DeviceStatus "
    "time-synchronization-recipients:Recipient/ol utc-offset:Signed/o "
    "vendor-identifier:Unsigned16 vendor-name:CharString vt-classes-supported:VtClass/ol "
    "protocol-revision:Unsigned active-cov-subscriptions:CovSubscription/ol "
    "backup-failure-timeout:Unsigned16/o configuration-files:ObjectId/oal "
    "database-revision:Unsigned last-restore-time:TimeStamp/o max-segments-accepted:Unsigned/o "
    "profile-name:CharString/o auto-slave-discovery:Boolean/oal "
    "manual-slave-address-binding:AddressBinding/ol slave-address-binding:AddressBinding/ol "
    "slave-proxy-enable:Boolean/oal align-intervals:Boolean/o interval-offset:Unsigned/o "
    "last-restart-reason:RestartReason/o restart-notification-recipients:Recipient/ol "
    "time-of-device-restart:TimeStamp/o time-synchronization-interval:Unsigned/o "
    "utc-time-synchronization-recipients:Recipient/ol structured-object-list:ObjectId/oal");
// acked-transitions, notification-class, event-enable and event-time-stamps are required here.
// recipient is /on, so a value whose first octet is 0x00 passes as a one-octet NULL before the
// Recipient row is tried.
constexpr auto kEventEnrollment = ASN_PROPERTIES(  // event-enrollment (9)
    "acked-transitions:TransitionBits notification-class:Unsigned description:CharString/o "
    "event-enable:TransitionBits event-state:EventState event-type:EventType "
    "issue-confirmed-notifications:Boolean/o notify-type:NotifyType object-identifier:ObjectId "
    "object-name:CharString object-property-reference:DevObjPropRef object-type:ObjectType "
    "event-parameters:EventParameter priority:Unsigned/o process-identifier:Unsigned/o "
    "recipient:Recipient/on event-time-stamps:TimeStamp/a profile-name:CharString/o");
// Only /o flags here, so every value is checked as a single element with AsnCheckElement.
constexpr auto kFile = ASN_PROPERTIES(  // file (10)
    "archive:Boolean description:CharString/o file-access-method:FileAccessMethod "
    "file-size:Unsigned file-type:CharString modification-date:DateTime "
    "object-identifier:ObjectId object-name:CharString object-type:ObjectType read-only:Boolean "
    "record-count:Unsigned/o profile-name:CharString/o");
// present-value is a list here (ReadAccessResult/l), so CheckValue checks it as a sequence, not as
// one element.
constexpr auto kGroup = ASN_PROPERTIES(  // group (11)
    "description:CharString/o list-of-group-members:ReadAccessSpec/l object-identifier:ObjectId "
    "object-name:CharString object-type:ObjectType present-value:ReadAccessResult/l "
    "profile-name:CharString/o");
// No priority-array; priority-for-writing, setpoint and setpoint-reference are required single
// values.
constexpr auto kLoop = ASN_PROPERTIES(  // loop (12)
    "acked-transitions:TransitionBits/o action:Action bias:Real/o notification-class:Unsigned/o "
    "controlled-variable-reference:ObjPropRef controlled-variable-units:Enum16 "
    "controlled-variable-value:Real cov-increment:Real/o deadband:Real/o "
    "derivative-constant:Real/o derivative-constant-units:Enum16/o description:CharString/o "
    "error-limit:Real/o event-enable:TransitionBits/o event-state:EventState "
    "integral-constant:Real/o integral-constant-units:Enum16/o "
    "manipulated-variable-reference:ObjPropRef maximum-output:Real/o minimum-output:Real/o "
    "notify-type:NotifyType/o object-identifier:ObjectId object-name:CharString "
    "object-type:ObjectType out-of-service:Boolean output-units:Enum16 present-value:Real "
    "priority-for-writing:WritePriority proportional-constant:Real/o "
    "proportional-constant-units:Enum16/o reliability:Reliability/o setpoint:Real "
    "setpoint-reference:SetpointReference status-flags:StatusFlags time-delay:Unsigned/o "
    "update-interval:Unsigned/o event-time-stamps:TimeStamp/oa profile-name:CharString/o");
// alarm-values and fault-values are optional lists, and state-text is an optional array with the l
// flag.
constexpr auto kMultiStateInput = ASN_PROPERTIES(  // multi-state-input (13)
    "acked-transitions:TransitionBits/o alarm-values:StateNumber/ol notification-class:Unsigned/o "
    "description:CharString/o device-type:CharString/o event-enable:TransitionBits/o "
    "event-state:EventState fault-values:StateNumber/ol notify-type:NotifyType/o "
    "number-of-states:Unsigned object-identifier:ObjectId object-name:CharString "
    "object-type:ObjectType out-of-service:Boolean present-value:Unsigned "
    "reliability:Reliability/o state-text:CharString/oal status-flags:StatusFlags "
    "time-delay:Unsigned/o event-time-stamps:TimeStamp/oa profile-name:CharString/o");
// priority-array and relinquish-default are required, as in kAnalogOutput and kBinaryOutput.
constexpr auto kMultiStateOutput = ASN_PROPERTIES(  // multi-state-output (14)
    "acked-transitions:TransitionBits/o notification-class:Unsigned/o description:CharString/o "
    "device-type:CharString/o event-enable:TransitionBits/o event-state:EventState "
    "feedback-value:Unsigned/o notify-type:NotifyType/o number-of-states:Unsigned "
    "object-identifier:ObjectId object-name:CharString object-type:ObjectType "
    "out-of-service:Boolean present-value:Unsigned priority-array:PriorityUnsigned/a "
    "reliability:Reliability/o relinquish-default:Unsigned state-text:CharString/oal "
    "status-flags:StatusFlags time-delay:Unsigned/o event-time-stamps:TimeStamp/oa "
    "profile-name:CharString/o");
// priority is a required array of Unsigned and recipient-list a required list of Destination.
constexpr auto kNotificationClass = ASN_PROPERTIES(  // notification-class (15)
    "ack-required:TransitionBits notification-class:Unsigned description:CharString/o "
    "object-identifier:ObjectId object-name:CharString object-type:ObjectType priority:Unsigned/a "
    "recipient-list:Destination/l profile-name:CharString/o");
constexpr auto kProgram = ASN_PROPERTIES(  // program (16)
    "description:CharString/o description-of-halt:CharString/o instance-of:CharString/o "
    "object-identifier:ObjectId object-name:CharString object-type:ObjectType "
    "out-of-service:Boolean program-change:ProgramRequest program-location:CharString/o "
    "program-state:ProgramState reason-for-halt:ProgramError/o reliability:Reliability/o "
    "status-flags:StatusFlags profile-name:CharString/o");
// present-value and schedule-default use the AnyPrimitive row. If that row's datatype is
// ASN_TYPE_ANY, AsnCheckPropertyDatatype reports the first octet's tag number instead. reliability
// is required here.
constexpr auto kSchedule = ASN_PROPERTIES(  // schedule (17)
    "description:CharString/o effective-period:DateRange exception-schedule:SpecialEvent/oal "
    "list-of-object-property-references:DevObjPropRef/l object-identifier:ObjectId "
    "object-name:CharString object-type:ObjectType out-of-service:Boolean "
    "present-value:AnyPrimitive priority-for-writing:WritePriority reliability:Reliability "
    "status-flags:StatusFlags weekly-schedule:DailySchedule/oa profile-name:CharString/o "
    "schedule-default:AnyPrimitive");
// Only /o flags, so each value is checked as a single element.
constexpr auto kAveraging = ASN_PROPERTIES(  // averaging (18)
    "description:CharString/o object-identifier:ObjectId object-name:CharString "
    "object-property-reference:DevObjPropRef object-type:ObjectType attempted-samples:Unsigned "
    "average-value:Real maximum-value:Real minimum-value:Real valid-samples:Unsigned "
    "window-interval:Unsigned window-samples:Unsigned maximum-value-timestamp:DateTime/o "
    "minimum-value-timestamp:DateTime/o variance-value:Real/o profile-name:CharString/o");
constexpr auto kMultiStateValue = ASN_PROPERTIES(  // multi-state-value (19)
    "acked-transitions:TransitionBits/o alarm-values:StateNumber/ol notification-class:Unsigned/o "
    "description:CharString/o event-enable:TransitionBits/o event-state:EventState "
    "fault-values:StateNumber/ol notify-type:NotifyType/o number-of-states:Unsigned "
    "object-identifier:ObjectId object-name:CharString object-type:ObjectType "
    "out-of-service:Boolean present-value:Unsigned priority-array:PriorityUnsigned/oa "
    "reliability:Reliability/o relinquish-default:Unsigned/o state-text:CharString/oal "
    "status-flags:StatusFlags time-delay:Unsigned/o event-time-stamps:TimeStamp/oa "
    "profile-name:CharString/o");
// log-buffer is a required list. total-record-count and last-notify-record use Unsigned32, while
// record-count uses Unsigned.
constexpr auto kTrendLog = ASN_PROPERTIES(  // trend-log (20)
    "acked-transitions:TransitionBits/o notification-class:Unsigned/o description:CharString/o "
    "event-enable:TransitionBits/o event-state:EventState notify-type:NotifyType/o "
    "object-identifier:ObjectId object-name:CharString object-type:ObjectType "
    "reliability:Reliability/o status-flags:StatusFlags buffer-size:Unsigned "
    "client-cov-increment:ClientCov/o cov-resubscription-interval:Unsigned/o "
    "current-notify-time:DateTime/o event-time-stamps:TimeStamp/oa log-buffer:LogRecord/l "
    "log-device-object-property:DevObjPropRef/o enable:Boolean log-interval:Unsigned/o "
    "notification-threshold:Unsigned/o previous-notify-time:DateTime/o "
    "records-since-notification:Unsigned/o record-count:Unsigned start-time:DateTime/o "
    "stop-time:DateTime/o stop-when-full:Boolean total-record-count:Unsigned32 "
    "profile-name:CharString/o last-notify-record:Unsigned32/o align-intervals:Boolean/o "
    "interval-offset:Unsigned/o logging-type:LoggingType trigger:Boolean/o");
// present-value, tracking-value and the alarm lists share the LifeSafetyState row; accepted-modes
// is a required list.
constexpr auto kLifeSafetyPoint = ASN_PROPERTIES(  // life-safety-point (21)
    "acked-transitions:TransitionBits/o alarm-values:LifeSafetyState/ol "
    "notification-class:Unsigned/o description:CharString/o device-type:CharString/o "
    "event-enable:TransitionBits/o event-state:EventState fault-values:LifeSafetyState/ol "
    "notify-type:NotifyType/o object-identifier:ObjectId object-name:CharString "
    "object-type:ObjectType out-of-service:Boolean present-value:LifeSafetyState "
    "reliability:Reliability status-flags:StatusFlags time-delay:Unsigned/o units:Enum16/o "
    "event-time-stamps:TimeStamp/oa direct-reading:Real/o maintenance-required:Maintenance/o "
    "member-of:DevObjRef/ol mode:LifeSafetyMode operation-expected:LifeSafetyOperation "
    "setting:Unsigned8/o silenced:SilencedState tracking-value:LifeSafetyState "
    "life-safety-alarm-values:LifeSafetyState/ol profile-name:CharString/o "
    "accepted-modes:LifeSafetyMode/l");
// Like kLifeSafetyPoint without direct-reading, setting and units, with maintenance-required as
// Boolean rather than Maintenance and with zone-members added.
constexpr auto kLifeSafetyZone = ASN_PROPERTIES(  // life-safety-zone (22)
    "acked-transitions:TransitionBits/o alarm-values:LifeSafetyState/ol "
    "notification-class:Unsigned/o description:CharString/o device-type:CharString/o "
    "event-enable:TransitionBits/o event-state:EventState fault-values:LifeSafetyState/ol "
    "notify-type:NotifyType/o object-identifier:ObjectId object-name:CharString "
    "object-type:ObjectType out-of-service:Boolean present-value:LifeSafetyState "
    "reliability:Reliability status-flags:StatusFlags time-delay:Unsigned/o "
    "event-time-stamps:TimeStamp/oa maintenance-required:Boolean/o member-of:DevObjRef/ol "
    "mode:LifeSafetyMode operation-expected:LifeSafetyOperation silenced:SilencedState "
    "tracking-value:LifeSafetyState zone-members:DevObjRef/l "
    "life-safety-alarm-values:LifeSafetyState/ol profile-name:CharString/o "
    "accepted-modes:LifeSafetyMode/l");
// high-limit, low-limit, max-pres-value and present-value use Unsigned rather than Real; scale is
// required.
constexpr auto kAccumulator = ASN_PROPERTIES(  // accumulator (23)
    "acked-transitions:TransitionBits/o notification-class:Unsigned/o description:CharString/o "
    "device-type:CharString/o event-enable:TransitionBits/o event-state:EventState "
    "high-limit:Unsigned/o limit-enable:LimitEnable/o low-limit:Unsigned/o "
    "max-pres-value:Unsigned notify-type:NotifyType/o object-identifier:ObjectId "
    "object-name:CharString object-type:ObjectType out-of-service:Boolean present-value:Unsigned "
    "reliability:Reliability/o status-flags:StatusFlags time-delay:Unsigned/o units:Enum16 "
    "event-time-stamps:TimeStamp/oa profile-name:CharString/o "
    "limit-monitoring-interval:Unsigned/o logging-object:ObjectId/o "
    "logging-record:AccumulatorRecord/o prescale:Prescale/o pulse-rate:Unsigned/o scale:Scale "
    "value-before-change:Unsigned/o value-set:Unsigned/o value-change-time:DateTime/o");
// adjust-value, count, count-change-time, scale-factor and update-time are required;
// input-reference is optional.
constexpr auto kPulseConverter = ASN_PROPERTIES(  // pulse-converter (24)
    "acked-transitions:TransitionBits/o notification-class:Unsigned/o cov-increment:Real/o "
    "deadband:Real/o description:CharString/o event-enable:TransitionBits/o "
    "event-state:EventState high-limit:Real/o limit-enable:LimitEnable/o low-limit:Real/o "
    "notify-type:NotifyType/o object-identifier:ObjectId object-name:CharString "
    "object-type:ObjectType out-of-service:Boolean present-value:Real reliability:Reliability/o "
    "status-flags:StatusFlags time-delay:Unsigned/o units:Enum16 event-time-stamps:TimeStamp/oa "
    "profile-name:CharString/o adjust-value:Real count:Unsigned count-before-change:Unsigned "
    "count-change-time:DateTime cov-period:Unsigned/o input-reference:ObjPropRef/o "
    "scale-factor:Real update-time:DateTime");
// buffer-size, record-count and total-record-count use Unsigned32; log-buffer is a required list
// of EventLogRecord.
constexpr auto kEventLog = ASN_PROPERTIES(  // event-log (25)
    "acked-transitions:TransitionBits/o notification-class:Unsigned/o description:CharString/o "
    "event-enable:TransitionBits/o event-state:EventState notify-type:NotifyType/o "
    "object-identifier:ObjectId object-name:CharString object-type:ObjectType "
    "reliability:Reliability/o status-flags:StatusFlags buffer-size:Unsigned32 "
    "event-time-stamps:TimeStamp/oa log-buffer:EventLogRecord/l enable:Boolean "
    "notification-threshold:Unsigned32/o records-since-notification:Unsigned32/o "
    "record-count:Unsigned32 start-time:DateTime/o stop-time:DateTime/o stop-when-full:Boolean "
    "total-record-count:Unsigned32 profile-name:CharString/o last-notify-record:Unsigned32/o");
// log-device-object-property carries both a and l, so it is handled as an array. Any type number
// with no row below is answered from kGeneric alone, and for numbers below 32 Codes() caches that
// answer.
constexpr auto kTrendLogMultiple = ASN_PROPERTIES(  // trend-log-multiple (27)
    "acked-transitions:TransitionBits/o notification-class:Unsigned/o description:CharString/o "
    "event-enable:TransitionBits/o event-state:EventState notify-type:NotifyType/o "
    "object-identifier:ObjectId object-name:CharString object-type:ObjectType "
    "reliability:Reliability/o status-flags:StatusFlags buffer-size:Unsigned32 "
    "event-time-stamps:TimeStamp/oa log-buffer:LogMultipleRecord/l "
    "log-device-object-property:DevObjPropRef/al enable:Boolean log-interval:Unsigned "
    "notification-threshold:Unsigned32/o records-since-notification:Unsigned32/o "
    "record-count:Unsigned32 start-time:DateTime/o stop-time:DateTime/o stop-when-full:Boolean "
    "total-record-count:Unsigned32 profile-name:CharString/o last-notify-record:Unsigned32/o "
    "align-intervals:Boolean/o interval-offset:Unsigned/o logging-type:LoggingType "
    "trigger:Boolean/o");
// shed-level-descriptions and shed-levels are required arrays with the l flag; start-time is
// required here.
constexpr auto kLoadControl = ASN_PROPERTIES(  // load-control (28)
    "acked-transitions:TransitionBits/o notification-class:Unsigned/o description:CharString/o "
    "event-enable:TransitionBits/o event-state:EventState notify-type:NotifyType/o "
    "object-identifier:ObjectId object-name:CharString object-type:ObjectType "
    "present-value:ShedState reliability:Reliability/o status-flags:StatusFlags "
    "time-delay:Unsigned/o event-time-stamps:TimeStamp/oa enable:Boolean start-time:DateTime "
    "profile-name:CharString/o actual-shed-level:ShedLevel duty-window:Unsigned "
    "expected-shed-level:ShedLevel full-duty-baseline:Real/o requested-shed-level:ShedLevel "
    "shed-duration:Unsigned shed-level-descriptions:CharString/al shed-levels:Unsigned/al "
    "state-description:CharString/o");
// subordinate-list is a required array and subordinate-annotations an optional one, both with the
// l flag.
constexpr auto kStructuredView = ASN_PROPERTIES(  // structured-view (29)
    "description:CharString/o object-identifier:ObjectId object-name:CharString "
    "object-type:ObjectType profile-name:CharString/o node-subtype:CharString/o "
    "node-type:NodeType subordinate-annotations:CharString/oal subordinate-list:DevObjRef/al");
// alarm-values, fault-values and masked-alarm-values share the DoorAlarmState row as optional
// lists; priority-array is a required array.
constexpr auto kAccessDoor = ASN_PROPERTIES(  // access-door (30)
    "acked-transitions:TransitionBits/o alarm-values:DoorAlarmState/ol "
    "notification-class:Unsigned/o description:CharString/o device-type:CharString/o "
    "event-enable:TransitionBits/o event-state:EventState fault-values:DoorAlarmState/ol "
    "notify-type:NotifyType/o object-identifier:ObjectId object-name:CharString "
    "object-type:ObjectType out-of-service:Boolean present-value:DoorValue "
    "priority-array:PriorityDoor/a reliability:Reliability "
    "relinquish-default:DoorRelinquishDefault status-flags:StatusFlags time-delay:Unsigned/o "
    "event-time-stamps:TimeStamp/oa maintenance-required:Maintenance/o profile-name:CharString/o "
    "door-alarm-state:DoorAlarmState/o door-extended-pulse-time:Unsigned "
    "door-members:DevObjRef/oal door-open-too-long-time:Unsigned door-pulse-time:Unsigned "
    "door-status:DoorStatus/o door-unlock-delay-time:Unsigned/o lock-status:AccumulatorStatus/o "
    "masked-alarm-values:DoorAlarmState/ol secured-status:DoorSecuredStatus/o");

// EntriesOf scans these rows in order and takes the first one whose object_type matches, so the
// order matters only if a type appeared twice. Each row points into a constexpr PropertyList with
// static storage, so the spans handed out stay valid for the whole run.
constexpr AsnObjectTypeRow kObjectTypeRows[] = {
    {BACNET_OBJ_ANALOG_INPUT, kAnalogInput.entries, kAnalogInput.count},
    {BACNET_OBJ_ANALOG_OUTPUT, kAnalogOutput.entries, kAnalogOutput.count},
    {BACNET_OBJ_ANALOG_VALUE, kAnalogValue.entries, kAnalogValue.count},
    {BACNET_OBJ_BINARY_INPUT, kBinaryInput.entries, kBinaryInput.count},
    {BACNET_OBJ_BINARY_OUTPUT, kBinaryOutput.entries, kBinaryOutput.count},
    {BACNET_OBJ_BINARY_VALUE, kBinaryValue.entries, kBinaryValue.count},
    {BACNET_OBJ_CALENDAR, kCalendar.entries, kCalendar.count},
    {BACNET_OBJ_COMMAND, kCommand.entries, kCommand.count},
    {BACNET_OBJ_DEVICE, kDevice.entries, kDevice.count},
    {BACNET_OBJ_EVENT_ENROLLMENT, kEventEnrollment.entries, kEventEnrollment.count},
    {BACNET_OBJ_FILE, kFile.entries, kFile.count},
    {BACNET_OBJ_GROUP, kGroup.entries, kGroup.count},
    {BACNET_OBJ_LOOP, kLoop.entries, kLoop.count},
    {BACNET_OBJ_MULTI_STATE_INPUT, kMultiStateInput.entries, kMultiStateInput.count},
    {BACNET_OBJ_MULTI_STATE_OUTPUT, kMultiStateOutput.entries, kMultiStateOutput.count},
    {BACNET_OBJ_NOTIFICATION_CLASS, kNotificationClass.entries, kNotificationClass.count},
    {BACNET_OBJ_PROGRAM, kProgram.entries, kProgram.count},
    {BACNET_OBJ_SCHEDULE, kSchedule.entries, kSchedule.count},
    {BACNET_OBJ_AVERAGING, kAveraging.entries, kAveraging.count},
    {BACNET_OBJ_MULTI_STATE_VALUE, kMultiStateValue.entries, kMultiStateValue.count},
    {BACNET_OBJ_TREND_LOG, kTrendLog.entries, kTrendLog.count},
    {BACNET_OBJ_LIFE_SAFETY_POINT, kLifeSafetyPoint.entries, kLifeSafetyPoint.count},
    {BACNET_OBJ_LIFE_SAFETY_ZONE, kLifeSafetyZone.entries, kLifeSafetyZone.count},
    {BACNET_OBJ_ACCUMULATOR, kAccumulator.entries, kAccumulator.count},
    {BACNET_OBJ_PULSE_CONVERTER, kPulseConverter.entries, kPulseConverter.count},
    {BACNET_OBJ_EVENT_LOG, kEventLog.entries, kEventLog.count},
    {BACNET_OBJ_TREND_LOG_MULTIPLE, kTrendLogMultiple.entries, kTrendLogMultiple.count},
    {BACNET_OBJ_LOAD_CONTROL, kLoadControl.entries, kLoadControl.count},
    {BACNET_OBJ_STRUCTURED_VIEW, kStructuredView.entries, kStructuredView.count},
    {BACNET_OBJ_ACCESS_DOOR, kAccessDoor.entries, kAccessDoor.count},
};

}  // namespace

// The span covers all rows of kObjectTypeRows; its size comes from the array.
std::span<const AsnObjectTypeRow> AsnObjectTypeRows() { return kObjectTypeRows; }

// Entry pointer and count of kGeneric, the fallback EntriesOf uses for types without a row.
std::span<const AsnPropertyEntry> AsnGenericProperties() {
  return {kGeneric.entries, kGeneric.count};
}
