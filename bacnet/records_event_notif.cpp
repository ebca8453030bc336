/*
 * Builds and edits event notifications, event log records and notification destinations held in
 * caller memory. The notify type decides which fields count. Alarm and event notifications carry
 * ack-required, from-state and event values. Ack notifications hold those fields as 0xFF bytes,
 * and their accessors refuse or return fixed answers. Each notification constructor runs
 * StoreDefaults and then writes the fields it was given; an ack notification can be built fresh or
 * derived from another notification. An event log record holds a time stamp plus one alternative
 * picked by its choice number.
 */
#include "bacnet/records_event_notif.h"

#include <cstring>

#include "bacnet/bacnet_enums.h"
#include "bacnet/record_accessors.h"
#include "bacnet/records.h"

using EN = VelmoraEventNotif;
using NP = VelmoraNotifParam;

namespace {

// The ABSENT charset marks that there is no message text: TextOf reports it as null, and the text
// setter stores it when passed null.
constexpr VelmoraCharString kAbsentText = {nullptr, -1, 0, VELMORA_CHARSET_ABSENT};

// What every constructor writes first.
void StoreDefaults(EN* n) {
  // Leaves event_type, notify_type, ack_required, from_state, to_state and event_values alone, so
  // each constructor must write them.
  n->process_id = 0;
  // VELMORA_MAX_INSTANCE equals the wildcard device instance, and the event object gets the
  // largest type and instance.
  n->initiating_device = {BACNET_OBJ_DEVICE, VELMORA_MAX_INSTANCE};
  n->event_object = {VELMORA_MAX_OBJECT_TYPE, VELMORA_MAX_INSTANCE};
  // Choice 0 with a time of 255 in every field, which records.h defines as unspecified.
  n->time_stamp.choice = 0;
  n->time_stamp.value.time = {255, 255, 255, 255};
  n->notification_class = 0;
  n->priority = 255;
  n->message_text = kAbsentText;
}

// Ack-notifications keep the alarm and event fields as 0xFF bytes.
void ClearAlarmFields(EN* n) {
  // UINT32_MAX is also all 0xFF bytes, so these three writes leave the same pattern that a fresh
  // ack notification gets from memset.
  n->ack_required = 0xFF;
  n->from_state = UINT32_MAX;
  std::memset(&n->event_values, 0xFF, sizeof n->event_values);
}

// Every other notify type, ack included, gives false.
bool AlarmOrEvent(const EN* n) {
  return n->notify_type == VELMORA_NOTIFY_ALARM || n->notify_type == VELMORA_NOTIFY_EVENT;
}

// Being a template, one body serves both the const and non-const getter, and the returned pointer
// has matching constness.
template <typename N>
auto TextOf(N* n) -> decltype(&n->message_text) {
  return n && n->message_text.charset != VELMORA_CHARSET_ABSENT ? &n->message_text : nullptr;
}

template <typename N>
auto EventValuesOf(N* n) -> decltype(&n->event_values) {
  return n && AlarmOrEvent(n) ? &n->event_values : nullptr;
}

bool InitAlarmOrEvent(EN* n, uint32_t notify_type, uint32_t event_type, uint32_t from_state,
                      uint32_t to_state, const NP* event_values) {
  if (!n || !event_values) return false;
  // The event type must equal the values' own type, or else be proprietary (at or above the first
  // proprietary number) with values tagged as a complex event. A standard type paired with complex
  // values fails, and the record stays untouched.
  bool fits = event_type == event_values->event_type ||
              (event_type >= BACNET_EVENT_TYPE_FIRST_PROPRIETARY &&
               event_values->event_type == BACNET_EVENT_TYPE_COMPLEX_EVENT_TYPE);
  if (!fits) return false;
  StoreDefaults(n);
  n->event_type = event_type;
  n->notify_type = notify_type;
  // A new alarm or event starts with ack_required 0; the setter can change it afterward.
  n->ack_required = 0;
  n->from_state = from_state;
  n->to_state = to_state;
  n->event_values = *event_values;
  return true;
}

}  // namespace

// Event notification.

bool VelmoraEventNotifInitAlarm(EN* n, uint32_t event_type, uint32_t from_state, uint32_t to_state,
                                const NP* event_values) {
  return InitAlarmOrEvent(n, VELMORA_NOTIFY_ALARM, event_type, from_state, to_state, event_values);
}

bool VelmoraEventNotifInitEvent(EN* n, uint32_t event_type, uint32_t from_state, uint32_t to_state,
                                const NP* event_values) {
  return InitAlarmOrEvent(n, VELMORA_NOTIFY_EVENT, event_type, from_state, to_state, event_values);
}

bool VelmoraEventNotifInitAckNotification(EN* n, uint32_t event_type, uint32_t to_state) {
  if (!n) return false;
  // Filling the whole record with 0xFF sets the alarm fields and any padding. StoreDefaults must
  // come after it, or the fill would erase the defaults.
  std::memset(n, 0xFF, sizeof *n);
  StoreDefaults(n);
  n->event_type = event_type;
  n->notify_type = VELMORA_NOTIFY_ACK;
  n->to_state = to_state;
  return true;
}

bool VelmoraEventNotifMakeAckNotification(EN* n, const EN* source) {
  if (!n || !source) return false;
  *n = *source;
  // The common fields keep the source's values; only the notify type changes, and then the alarm
  // fields are overwritten.
  n->notify_type = VELMORA_NOTIFY_ACK;
  ClearAlarmFields(n);
  return true;
}

RECORD_SET(VelmoraEventNotifSetProcessId, EN, uint32_t, r->process_id = v)
RECORD_GET(uint32_t, VelmoraEventNotifGetProcessId, EN, 0, r->process_id)
RECORD_SET(VelmoraEventNotifSetDeviceInstance, EN, uint32_t, r->initiating_device.instance = v)
RECORD_GET(uint32_t, VelmoraEventNotifGetDeviceInstance, EN, VELMORA_MAX_INSTANCE,
           r->initiating_device.instance)
RECORD_PUT(VelmoraEventNotifSetEventObject, EN, VelmoraObjectId, r->event_object = *v)
RECORD_ADDRESS(VelmoraObjectId, VelmoraEventNotifGetEventObject, EN, r->event_object)
RECORD_PUT(VelmoraEventNotifSetTimeStamp, EN, VelmoraTimeStamp, r->time_stamp = *v)
RECORD_ADDRESS(VelmoraTimeStamp, VelmoraEventNotifGetTimeStamp, EN, r->time_stamp)
RECORD_SET(VelmoraEventNotifSetNotificationClass, EN, uint32_t, r->notification_class = v)
RECORD_GET(uint32_t, VelmoraEventNotifGetNotificationClass, EN, 0, r->notification_class)
RECORD_SET(VelmoraEventNotifSetPriority, EN, uint8_t, r->priority = v)
RECORD_GET(uint8_t, VelmoraEventNotifGetPriority, EN, 0, r->priority)
RECORD_SET(VelmoraEventNotifSetEventType, EN, uint32_t, r->event_type = v)
RECORD_GET(uint32_t, VelmoraEventNotifGetEventType, EN, -1, r->event_type)
RECORD_SET(VelmoraEventNotifSetMessageText, EN, const VelmoraCharString*,
           r->message_text = v ? *v : kAbsentText)
VelmoraCharString* VelmoraEventNotifGetMessageText(EN* n) { return TextOf(n); }
const VelmoraCharString* VelmoraEventNotifGetMessageText(const EN* n) { return TextOf(n); }
RECORD_SET(VelmoraEventNotifSetNotifyType, EN, uint32_t, r->notify_type = v)
RECORD_GET(uint32_t, VelmoraEventNotifGetNotifyType, EN, -1, r->notify_type)

// The alarm and event fields.

bool VelmoraEventNotifSetAckRequired(EN* n, uint8_t ack_required) {
  // These accessors refuse ack notifications. For them the getters answer 0 and UINT32_MAX rather
  // than the stored 0xFF bytes.
  if (!n || !AlarmOrEvent(n)) return false;
  n->ack_required = ack_required;
  return true;
}
uint8_t VelmoraEventNotifGetAckRequired(const EN* n) {
  return n && AlarmOrEvent(n) ? n->ack_required : 0;
}
bool VelmoraEventNotifSetFromState(EN* n, uint32_t from_state) {
  if (!n || !AlarmOrEvent(n)) return false;
  n->from_state = from_state;
  return true;
}
uint32_t VelmoraEventNotifGetFromState(const EN* n) {
  return n && AlarmOrEvent(n) ? n->from_state : UINT32_MAX;
}
RECORD_SET(VelmoraEventNotifSetToState, EN, uint32_t, r->to_state = v)
RECORD_GET(uint32_t, VelmoraEventNotifGetToState, EN, -1, r->to_state)
bool VelmoraEventNotifSetEventValues(EN* n, const NP* event_values) {
  if (!n || !event_values || !AlarmOrEvent(n)) return false;
  n->event_values = *event_values;
  return true;
}
// Null for a null record or for an ack notification.
NP* VelmoraEventNotifGetEventValues(EN* n) { return EventValuesOf(n); }
const NP* VelmoraEventNotifGetEventValues(const EN* n) { return EventValuesOf(n); }
RECORD_COPY(VelmoraEventNotifCopy, EN)

// Event log record.

using EL = VelmoraEventLogRecord;
using DT = VelmoraDateTime;

// Choice numbers as the setters write them: 0 for log status, 1 for notification, 2 for time
// change. Each setter writes the choice with its value.
RECORD_PUT(VelmoraEventLogRecordSetTimeStamp, EL, DT, r->time_stamp = *v)
RECORD_ADDRESS(DT, VelmoraEventLogRecordGetTimeStamp, EL, r->time_stamp)
RECORD_GET(uint32_t, VelmoraEventLogRecordGetChoice, EL, -1, r->choice)
RECORD_PUT(VelmoraEventLogRecordSetLogStatus, EL, VelmoraBitString, r->choice = 0,
           r->value.log_status = *v)
RECORD_ADDRESS(VelmoraBitString, VelmoraEventLogRecordGetLogStatus, EL, r->value.log_status)
RECORD_SET(VelmoraEventLogRecordSetTimeChange, EL, float, r->choice = 2, r->value.time_change = v)
RECORD_GET(float, VelmoraEventLogRecordGetTimeChange, EL, 0, r->value.time_change)
RECORD_PUT(VelmoraEventLogRecordSetNotification, EL, EN, r->choice = 1, r->value.notification = *v)
RECORD_ADDRESS(EN, VelmoraEventLogRecordGetNotification, EL, r->value.notification)
RECORD_COPY(VelmoraEventLogRecordCopy, EL)

// The constructors are the time stamp's setter and their alternative's; a
// missing record argument is refused before anything is written.
bool VelmoraEventLogRecordInitLogStatus(EL* e, const DT* time_stamp,
                                        const VelmoraBitString* log_status) {
  // The null test on the alternative comes first. Otherwise the time stamp would be written before
  // the alternative's setter refused.
  return log_status && VelmoraEventLogRecordSetTimeStamp(e, time_stamp) &&
         VelmoraEventLogRecordSetLogStatus(e, log_status);
}
bool VelmoraEventLogRecordInitNotification(EL* e, const DT* time_stamp, const EN* notification) {
  return notification && VelmoraEventLogRecordSetTimeStamp(e, time_stamp) &&
         VelmoraEventLogRecordSetNotification(e, notification);
}
bool VelmoraEventLogRecordInitTimeChange(EL* e, const DT* time_stamp, float time_change) {
  return VelmoraEventLogRecordSetTimeStamp(e, time_stamp) &&
         VelmoraEventLogRecordSetTimeChange(e, time_change);
}

// Destination.

using DN = VelmoraDestination;
using BS = VelmoraBitString;

bool VelmoraDestinationInit(DN* d, const VelmoraTime* from_time, const VelmoraTime* to_time,
                            const VelmoraRecipient* recipient, uint32_t process_id,
                            uint8_t issue_confirmed) {
  if (!d || !from_time || !to_time || !recipient) return false;
  // Using the 0x80 >> n layout, 0xFE sets bits 0 to 6, so all seven days are valid. The three
  // transition bits start clear.
  d->valid_days = {7, {0xFE}};
  d->from_time = *from_time;
  d->to_time = *to_time;
  d->recipient = *recipient;
  d->process_id = process_id;
  d->issue_confirmed = issue_confirmed;
  d->transitions = {3, {0x00}};
  return true;
}
RECORD_PUT(VelmoraDestinationSetValidDays, DN, BS, r->valid_days = *v)
RECORD_ADDRESS(BS, VelmoraDestinationGetValidDays, DN, r->valid_days)
RECORD_PUT(VelmoraDestinationSetFromTime, DN, VelmoraTime, r->from_time = *v)
RECORD_ADDRESS(VelmoraTime, VelmoraDestinationGetFromTime, DN, r->from_time)
RECORD_PUT(VelmoraDestinationSetToTime, DN, VelmoraTime, r->to_time = *v)
RECORD_ADDRESS(VelmoraTime, VelmoraDestinationGetToTime, DN, r->to_time)
RECORD_PUT(VelmoraDestinationSetRecipient, DN, VelmoraRecipient, r->recipient = *v)
RECORD_ADDRESS(VelmoraRecipient, VelmoraDestinationGetRecipient, DN, r->recipient)
RECORD_SET(VelmoraDestinationSetProcessId, DN, uint32_t, r->process_id = v)
RECORD_GET(uint32_t, VelmoraDestinationGetProcessId, DN, -1, r->process_id)
RECORD_SET(VelmoraDestinationSetConfirmed, DN, uint8_t, r->issue_confirmed = v)
RECORD_GET(uint8_t, VelmoraDestinationGetConfirmed, DN, 0, r->issue_confirmed)
RECORD_PUT(VelmoraDestinationSetTransitions, DN, BS, r->transitions = *v)
RECORD_ADDRESS(BS, VelmoraDestinationGetTransitions, DN, r->transitions)
RECORD_COPY(VelmoraDestinationCopy, DN)
