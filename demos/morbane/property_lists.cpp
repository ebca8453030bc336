// The properties morbane reads one by one when an object cannot be read
// with ReadPropertyMultiple: a list in reading order per object type 0 to
// 30, and a default list for the other types (and for type 26, which has
// none of its own).
#include "demos/morbane/property_lists.h"

#include <algorithm>
#include <array>
#include <span>

#include "bacnet/bacnet_property_names.h"

namespace {

// Every list, the default one included, starts with object-identifier, object-name and
// object-type, so an object's dump opens with its identity; the rest follow in the order given
// here. This list has update-interval and the limit and event properties but no priority-array.
constexpr auto kType0 = BACNET_PROPERTIES(
    "object-identifier object-name object-type present-value description device-type status-flags "
    "event-state reliability out-of-service update-interval units min-pres-value max-pres-value "
    "resolution cov-increment time-delay notification-class high-limit low-limit deadband "
    "limit-enable event-enable acked-transitions notify-type event-time-stamps profile-name");
// The same pattern with priority-array and relinquish-default added after resolution.
constexpr auto kType1 = BACNET_PROPERTIES(
    "object-identifier object-name object-type present-value description device-type status-flags "
    "event-state reliability out-of-service units min-pres-value max-pres-value resolution "
    "priority-array relinquish-default cov-increment time-delay notification-class high-limit "
    "low-limit deadband limit-enable event-enable acked-transitions notify-type event-time-stamps "
    "profile-name");
// Like kType1 but without device-type, min-pres-value, max-pres-value and resolution.
constexpr auto kType2 = BACNET_PROPERTIES(
    "object-identifier object-name object-type present-value description status-flags event-state "
    "reliability out-of-service units priority-array relinquish-default cov-increment time-delay "
    "notification-class high-limit low-limit deadband limit-enable event-enable acked-transitions "
    "notify-type event-time-stamps profile-name");
// Two-state properties: polarity, inactive and active texts, change-of-state counters and times,
// and alarm-value. It has no priority-array.
constexpr auto kType3 = BACNET_PROPERTIES(
    "object-identifier object-name object-type present-value description device-type status-flags "
    "event-state reliability out-of-service polarity inactive-text active-text "
    "change-of-state-time change-of-state-count time-of-state-count-reset elapsed-active-time "
    "time-of-active-time-reset time-delay notification-class alarm-value event-enable "
    "acked-transitions notify-type event-time-stamps profile-name");
// Adds minimum-off-time, minimum-on-time, priority-array, relinquish-default and feedback-value,
// and has no alarm-value.
constexpr auto kType4 = BACNET_PROPERTIES(
    "object-identifier object-name object-type present-value description device-type status-flags "
    "event-state reliability out-of-service polarity inactive-text active-text "
    "change-of-state-time change-of-state-count time-of-state-count-reset elapsed-active-time "
    "time-of-active-time-reset minimum-off-time minimum-on-time priority-array relinquish-default "
    "time-delay notification-class feedback-value event-enable acked-transitions notify-type "
    "event-time-stamps profile-name");
// Has no device-type or polarity, but has both alarm-value and priority-array.
constexpr auto kType5 = BACNET_PROPERTIES(
    "object-identifier object-name object-type present-value description status-flags event-state "
    "reliability out-of-service inactive-text active-text change-of-state-time "
    "change-of-state-count time-of-state-count-reset elapsed-active-time "
    "time-of-active-time-reset minimum-off-time minimum-on-time priority-array relinquish-default "
    "time-delay notification-class alarm-value event-enable acked-transitions notify-type "
    "event-time-stamps profile-name");
// A short list that reads description before present-value and ends with date-list.
constexpr auto kType6 = BACNET_PROPERTIES(
    "object-identifier object-name object-type description present-value date-list profile-name");
// Reads in-process and all-writes-successful ahead of action and action-text.
constexpr auto kType7 = BACNET_PROPERTIES(
    "object-identifier object-name object-type description present-value in-process "
    "all-writes-successful action action-text profile-name");
// The only list with object-list, which DumpDeviceObjects also reads separately. It adds the
// protocol, segmentation, time-synchronization, address-binding and restart properties.
constexpr auto kType8 = BACNET_PROPERTIES(
    "object-identifier object-name object-type system-status vendor-name vendor-identifier "
    "model-name firmware-revision application-software-version location description "
    "protocol-version protocol-revision protocol-conformance-class protocol-services-supported "
    "protocol-object-types-supported object-list structured-object-list max-apdu-length-accepted "
    "segmentation-supported vt-classes-supported active-vt-sessions local-time local-date "
    "utc-offset daylight-savings-status apdu-segment-timeout apdu-timeout number-of-apdu-retries "
    "list-of-session-keys time-synchronization-recipients max-master max-info-frames "
    "device-address-binding database-revision configuration-files last-restore-time "
    "backup-failure-timeout active-cov-subscriptions max-segments-accepted slave-proxy-enable "
    "auto-slave-discovery slave-address-binding manual-slave-address-binding last-restart-reason "
    "time-of-device-restart restart-notification-recipients utc-time-synchronization-recipients "
    "time-synchronization-interval align-intervals interval-offset profile-name");
// Event settings: event-type, event-parameters and the referenced object property, then recipient,
// process-identifier and priority.
constexpr auto kType9 = BACNET_PROPERTIES(
    "object-identifier object-name object-type description event-type notify-type "
    "event-parameters object-property-reference event-state event-enable acked-transitions "
    "notification-class recipient process-identifier priority issue-confirmed-notifications "
    "event-time-stamps profile-name");
// File properties: type, size, modification date, the archive and read-only flags, access method
// and record-count.
constexpr auto kType10 = BACNET_PROPERTIES(
    "object-identifier object-name object-type description file-type file-size modification-date "
    "archive read-only file-access-method record-count profile-name");
// Reads list-of-group-members before present-value.
constexpr auto kType11 = BACNET_PROPERTIES(
    "object-identifier object-name object-type description list-of-group-members present-value "
    "profile-name");
// Manipulated, controlled and setpoint references, then each constant followed by its units
// property, then the output limits and error-limit.
constexpr auto kType12 = BACNET_PROPERTIES(
    "object-identifier object-name object-type present-value description status-flags event-state "
    "reliability out-of-service update-interval output-units manipulated-variable-reference "
    "controlled-variable-reference controlled-variable-value controlled-variable-units "
    "setpoint-reference setpoint action proportional-constant proportional-constant-units "
    "integral-constant integral-constant-units derivative-constant derivative-constant-units bias "
    "maximum-output minimum-output priority-for-writing cov-increment time-delay "
    "notification-class error-limit deadband event-enable acked-transitions notify-type "
    "event-time-stamps profile-name");
// number-of-states and state-text, with alarm-values and fault-values. It has no priority-array.
constexpr auto kType13 = BACNET_PROPERTIES(
    "object-identifier object-name object-type present-value description device-type status-flags "
    "event-state reliability out-of-service number-of-states state-text time-delay "
    "notification-class alarm-values fault-values event-enable acked-transitions notify-type "
    "event-time-stamps profile-name");
// Takes priority-array, relinquish-default and feedback-value in place of kType13's alarm-values
// and fault-values.
constexpr auto kType14 = BACNET_PROPERTIES(
    "object-identifier object-name object-type present-value description device-type status-flags "
    "event-state reliability out-of-service number-of-states state-text priority-array "
    "relinquish-default time-delay notification-class feedback-value event-enable "
    "acked-transitions notify-type event-time-stamps profile-name");
// Only the notification settings: priority, ack-required and recipient-list.
constexpr auto kType15 = BACNET_PROPERTIES(
    "object-identifier object-name object-type description notification-class priority "
    "ack-required recipient-list profile-name");
// Program state and change, halt reason and description, location and instance-of, then
// status-flags, reliability and out-of-service.
constexpr auto kType16 = BACNET_PROPERTIES(
    "object-identifier object-name object-type program-state program-change reason-for-halt "
    "description-of-halt program-location description instance-of status-flags reliability "
    "out-of-service profile-name");
// effective-period, weekly-schedule and exception-schedule, then
// list-of-object-property-references, priority-for-writing and schedule-default.
constexpr auto kType17 = BACNET_PROPERTIES(
    "object-identifier object-name object-type present-value description effective-period "
    "weekly-schedule exception-schedule list-of-object-property-references priority-for-writing "
    "schedule-default status-flags reliability out-of-service profile-name");
// The minimum and maximum values, each followed by its timestamp, then the sample counts and the
// window.
constexpr auto kType18 = BACNET_PROPERTIES(
    "object-identifier object-name object-type minimum-value minimum-value-timestamp "
    "average-value variance-value maximum-value maximum-value-timestamp description "
    "attempted-samples valid-samples object-property-reference window-interval window-samples "
    "profile-name");
// kType13's properties without device-type, plus priority-array and relinquish-default.
constexpr auto kType19 = BACNET_PROPERTIES(
    "object-identifier object-name object-type present-value description status-flags event-state "
    "reliability out-of-service number-of-states state-text priority-array relinquish-default "
    "time-delay notification-class alarm-values fault-values event-enable acked-transitions "
    "notify-type event-time-stamps profile-name");
// The trend log's list names profile-name twice, so it is read and printed
// twice.
constexpr auto kType20 = BACNET_PROPERTIES(
    "object-identifier object-name object-type description enable start-time stop-time "
    "log-device-object-property log-interval cov-resubscription-interval client-cov-increment "
    "stop-when-full buffer-size log-buffer record-count total-record-count notification-threshold "
    "records-since-notification previous-notify-time current-notify-time event-state "
    "notification-class event-enable acked-transitions notify-type event-time-stamps profile-name "
    "last-notify-record profile-name logging-type align-intervals interval-offset trigger "
    "status-flags reliability");
// mode, accepted-modes, life-safety-alarm-values, silenced and operation-expected, then setting,
// direct-reading and units, which kType22 lacks.
constexpr auto kType21 = BACNET_PROPERTIES(
    "object-identifier object-name object-type present-value tracking-value description "
    "device-type status-flags event-state reliability out-of-service mode accepted-modes "
    "time-delay notification-class life-safety-alarm-values alarm-values fault-values "
    "event-enable acked-transitions notify-type event-time-stamps silenced operation-expected "
    "maintenance-required setting direct-reading units member-of profile-name");
// kType21's list with zone-members in place of setting, direct-reading and units.
constexpr auto kType22 = BACNET_PROPERTIES(
    "object-identifier object-name object-type present-value tracking-value description "
    "device-type status-flags event-state reliability out-of-service mode accepted-modes "
    "time-delay notification-class life-safety-alarm-values alarm-values fault-values "
    "event-enable acked-transitions notify-type event-time-stamps silenced operation-expected "
    "maintenance-required zone-members member-of profile-name");
// Scale, units and prescale, the value-change and logging properties, and pulse-rate with its
// limit monitoring.
constexpr auto kType23 = BACNET_PROPERTIES(
    "object-identifier object-name object-type present-value description device-type status-flags "
    "event-state reliability out-of-service scale units prescale max-pres-value value-change-time "
    "value-before-change value-set logging-record logging-object pulse-rate high-limit low-limit "
    "limit-monitoring-interval notification-class time-delay limit-enable event-enable "
    "acked-transitions notify-type event-time-stamps profile-name");
// input-reference, scale-factor and adjust-value, then count with its update and change times, and
// cov-period.
constexpr auto kType24 = BACNET_PROPERTIES(
    "object-identifier object-name object-type description present-value input-reference "
    "status-flags event-state reliability out-of-service units scale-factor adjust-value count "
    "update-time count-change-time count-before-change cov-increment cov-period "
    "notification-class time-delay high-limit low-limit deadband limit-enable event-enable "
    "acked-transitions notify-type event-time-stamps profile-name");
// Log properties without log-device-object-property or the interval settings: enable, start and
// stop times, buffer and record counts, and the notification counters.
constexpr auto kType25 = BACNET_PROPERTIES(
    "object-identifier object-name object-type description status-flags event-state reliability "
    "enable start-time stop-time stop-when-full buffer-size log-buffer record-count "
    "total-record-count notification-threshold records-since-notification last-notify-record "
    "notification-class event-enable acked-transitions notify-type event-time-stamps profile-name");
// kType25's log properties plus log-device-object-property, logging-type, log-interval,
// align-intervals, interval-offset and trigger.
constexpr auto kType27 = BACNET_PROPERTIES(
    "object-identifier object-name object-type description status-flags event-state reliability "
    "enable start-time stop-time log-device-object-property logging-type log-interval "
    "align-intervals interval-offset trigger stop-when-full buffer-size log-buffer record-count "
    "total-record-count notification-threshold records-since-notification last-notify-record "
    "notification-class event-enable acked-transitions notify-type event-time-stamps profile-name");
// The shed properties (requested, expected and actual levels, shed-levels and their descriptions),
// plus duty-window and full-duty-baseline.
constexpr auto kType28 = BACNET_PROPERTIES(
    "object-identifier object-name object-type description present-value state-description "
    "status-flags event-state reliability requested-shed-level start-time shed-duration "
    "duty-window enable full-duty-baseline expected-shed-level actual-shed-level shed-levels "
    "shed-level-descriptions notification-class time-delay event-enable acked-transitions "
    "notify-type event-time-stamps profile-name");
// node-type, node-subtype, subordinate-list and subordinate-annotations.
constexpr auto kType29 = BACNET_PROPERTIES(
    "object-identifier object-name object-type description node-type node-subtype "
    "subordinate-list subordinate-annotations profile-name");
// Door, lock and secured status, door-members, the door pulse, delay and open-too-long times, and
// door-alarm-state with masked-alarm-values.
constexpr auto kType30 = BACNET_PROPERTIES(
    "object-identifier object-name object-type present-value description status-flags event-state "
    "reliability out-of-service priority-array relinquish-default door-status lock-status "
    "secured-status door-members door-pulse-time door-extended-pulse-time door-unlock-delay-time "
    "door-open-too-long-time door-alarm-state masked-alarm-values maintenance-required time-delay "
    "notification-class alarm-values fault-values event-enable acked-transitions notify-type "
    "event-time-stamps profile-name");

// Read for type 26 and every type from 31 up: the common properties first, with reliability before
// event-state, then the log and averaging ones. A property the object lacks answers
// unknown-property and its line is left out of the dump, so a broad list costs extra reads but
// adds no output.
constexpr auto kDefaultList = BACNET_PROPERTIES(
    "object-identifier object-name object-type present-value description units status-flags "
    "reliability event-state out-of-service priority-array relinquish-default notification-class "
    "time-delay alarm-values fault-values event-enable acked-transitions notify-type "
    "attempted-samples average-value buffer-size client-cov-increment cov-resubscription-interval "
    "current-notify-time event-time-stamps log-buffer log-device-object-property enable "
    "log-interval maximum-value minimum-value notification-threshold previous-notify-time "
    "protocol-revision records-since-notification record-count start-time stop-time "
    "stop-when-full total-record-count valid-samples window-interval window-samples "
    "maximum-value-timestamp minimum-value-timestamp variance-value");

// Indexed by object type. Slot 26 is an empty span, so ListOf reports no list for it and
// PropertyListForType falls back to kDefaultList.
constexpr std::array<std::span<const uint32_t>, 31> kListsByType = {{
    kType0,  kType1,  kType2,  kType3,  kType4,  kType5,  kType6,  kType7,
    kType8,  kType9,  kType10, kType11, kType12, kType13, kType14, kType15,
    kType16, kType17, kType18, kType19, kType20, kType21, kType22, kType23,
    kType24, kType25, {},      kType27, kType28, kType29, kType30,
}};

// What PropertyListEntry returns when there is no entry at the index.
constexpr uint32_t kNoEntry = 0xFFFFFFFF;

// Empty for type 26 and for any type from 31 up, such as ListOf(31). The default list is not
// returned here.
std::span<const uint32_t> ListOf(uint32_t type) {
  return type < kListsByType.size() ? kListsByType[type] : std::span<const uint32_t>();
}

// Clears *count first when given. It returns false and copies nothing when the list is empty, a
// pointer is null or room is smaller than the list. Example: a list of 10 entries with room 9
// fails with *count 0, while a room larger than the list is accepted.
bool CopyList(std::span<const uint32_t> list, uint32_t* array, uint32_t room, uint32_t* count) {
  if (count) *count = 0;
  if (list.empty() || !array || !count || room < list.size()) return false;
  std::copy(list.begin(), list.end(), array);
  *count = uint32_t(list.size());
  return true;
}

}  // namespace

// 31: types 0 to 30, with the empty slot 26 included.
uint32_t PropertyListTypeCount() { return uint32_t(kListsByType.size()); }

// 0 for type 26 and for types past 30; the default list is not counted for them.
uint32_t PropertyListCount(uint32_t type) { return uint32_t(ListOf(type).size()); }

// nullptr in the same cases where the count is 0.
const uint32_t* PropertyList(uint32_t type) {
  std::span<const uint32_t> list = ListOf(type);
  return list.empty() ? nullptr : list.data();
}

// Every list starts with object-identifier, so PropertyListEntry(0, 0) returns its number. An
// index past the end, or any index for a type without a list, returns kNoEntry.
uint32_t PropertyListEntry(uint32_t type, uint32_t j) {
  std::span<const uint32_t> list = ListOf(type);
  return j < list.size() ? list[j] : kNoEntry;
}

uint32_t DefaultPropertyListCount() { return uint32_t(std::size(kDefaultList)); }

const uint32_t* DefaultPropertyList() { return kDefaultList.data(); }

// The largest count over the per-type lists only. kDefaultList is not part of kListsByType and is
// not compared.
uint32_t PropertyListMaxCount() {
  size_t largest = 0;
  for (std::span<const uint32_t> list : kListsByType)
    largest = std::max(largest, list.size());
  return uint32_t(largest);
}

// For type 26 and types past 30 this fails with *count 0, because those types have no list of
// their own.
bool PropertyListCopy(uint32_t type, uint32_t* array, uint32_t room, uint32_t* count) {
  return CopyList(ListOf(type), array, room, count);
}

// array needs room for DefaultPropertyListCount entries.
bool DefaultPropertyListCopy(uint32_t* array, uint32_t room, uint32_t* count) {
  return CopyList(kDefaultList, array, room, count);
}

// DumpObjectByReadProperty walks this list. It is never empty, because the default list stands in
// for any type without a list of its own.
std::span<const uint32_t> PropertyListForType(uint32_t type) {
  std::span<const uint32_t> list = ListOf(type);
  return list.empty() ? std::span<const uint32_t>(kDefaultList) : list;
}
