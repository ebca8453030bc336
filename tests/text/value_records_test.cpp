// The notation of the constructed records: references, property values,
// read-access records, schedules, commands, recipients, destinations,
// subscriptions and the small choices; every example into every room with
// a canary behind it, records the writer cannot read, and the records
// reached through the value writer.
#include "tests/text/support/property_query.h"
#include "text/value_text_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bacnet/asn_datatype.h"
#include "bacnet/asn_datatype_code.h"
#include "bacnet/bacnet_enums.h"
#include "tests/text/support/text_examples.h"
#include "text/enum_names.h"
#include "text/value_format.h"

namespace {

using Example = TextExample;

// Checks the text written for each constructed BACnet record. Examples builds records over the
// globals and constants below, each paired with a TextWriter lambda and its exact expected text,
// and EveryExampleInEveryRoom runs them through WrittenText and CheckRooms. Plain wraps a writer
// that takes only a record; Numbered wraps one that also takes a show flag, which adds names or
// numbers such as " (85)" after a field. Further tests cover records that must write nothing, a
// record that contains itself, datatype descriptors, the generic value writer, the
// PropertyQueryOpen setup and octets decoded by DecodedText. kProprietaryProperty writes as
// proprietary-property-600.
constexpr uint32_t kProprietaryProperty = 600;

template <class Record, class Fn>
TextWriter Plain(Record r, Fn fn) {
  // The lambda holds its own copy of the record and hands the writer a pointer to that copy, so a
  // local record may be passed; pointers inside the record still refer to their original storage.
  return [r, fn](char* d, uint32_t room) { return fn(d, room, &r); };
}

template <class Record, class Fn>
TextWriter Numbered(Record r, Fn fn, uint8_t show = 0) {
  // Same as Plain, with show fixed when the writer is built; the default 0 gives the bare text.
  return [r, fn, show](char* d, uint32_t room) { return fn(d, room, &r, show); };
}

// Values nested in records, over storage that outlives every example.
float gReal = 21.5f;
float gOne = 1.0f;
uint32_t gActive = 1;

// Each value is built from type, buffer, buffer size and count, with count 1 over a buffer exactly
// one element long.
VelmoraAnyValue RealValue() { return {ASN_TYPE_REAL, &gReal, sizeof gReal, 1}; }
VelmoraAnyValue OneValue() { return {ASN_TYPE_REAL, &gOne, sizeof gOne, 1}; }
VelmoraAnyValue ActiveValue() { return {ASN_TYPE_ENUMERATED, &gActive, sizeof gActive, 1}; }
// NULL carries no buffer and writes as NULL, as in the daily schedule.
VelmoraAnyValue NullValue() { return {ASN_TYPE_NULL, nullptr, 0, 1}; }

const VelmoraObjectId kAnalogValue3{BACNET_OBJ_ANALOG_VALUE, 3};
const VelmoraObjectId kAnalogInput1{BACNET_OBJ_ANALOG_INPUT, 1};
const VelmoraObjectId kBinaryOutput1{BACNET_OBJ_BINARY_OUTPUT, 1};
const VelmoraObjectId kDevice7{BACNET_OBJ_DEVICE, 7};
const VelmoraAddress kAddress{1, 5, {0x0a}, 1};
const VelmoraDate kFriday{2013, 10, 25, 5};
// kAnyDate writes as (*,last-day-of-month-odd-months-*), the second date of the ranges below.
const VelmoraDate kAnyDate{0xFFFF, 13, 32, 0};
const VelmoraTime kTime{14, 5, 9, 0};
const VelmoraDateTime kDateTime{kFriday, kTime};
const std::string kDateTimeText = "{(Friday,25-October-2013),14:05:09.00}";

// Two entries, so lists of one and of two can both be cut from the same array; the second entry
// holds NULL.
VelmoraTimeValue gTimeValues[2] = {{{6, 0, 0, 0}, RealValue()}, {{22, 0, 0, 0}, NullValue()}};
// The first reference has no index and writes without one; the second writes its index 16.
VelmoraPropRef gPropRefs[2] = {{BACNET_PROP_PRESENT_VALUE, VELMORA_NO_INDEX},
                               {BACNET_PROP_PRIORITY_ARRAY, 16}};

// Every result carries both a value and an error; success alone decides which one is written, [4]
// with the value or [5] with the error.
VelmoraReadResult Result(uint32_t property, uint32_t index, bool success) {
  VelmoraReadResult r{};
  r.property = property;
  r.array_index = index;
  r.success = success;
  r.value = RealValue();
  r.error = {2, 32};
  return r;
}
// Global so that read access results can point at it; the failed second result writes
// {Property,Unknown-property}.
VelmoraReadResult gResults[2] = {Result(BACNET_PROP_PRESENT_VALUE, VELMORA_NO_INDEX, true),
                                 Result(BACNET_PROP_OBJECT_NAME, VELMORA_NO_INDEX, false)};

// Only object, property and value are meaningful. The absent device, index and priority write as
// empty fields, and the value-initialised quit_on_failure and write_successful write as F.
VelmoraActionCommand Command(uint32_t property, VelmoraAnyValue value) {
  VelmoraActionCommand c{};
  c.object_id = kBinaryOutput1;
  c.property = property;
  c.array_index = VELMORA_NO_INDEX;
  c.value = value;
  c.priority = VELMORA_NO_PRIORITY;
  return c;
}

VelmoraActionCommand FullCommand() {
  VelmoraActionCommand c = Command(BACNET_PROP_PRESENT_VALUE, ActiveValue());
  // The HAS_DEVICE and HAS_POST_DELAY flags make the device and the post delay 30 appear, next to
  // index 2, priority 8 and two T.
  c.flags = VELMORA_ACTION_HAS_DEVICE | VELMORA_ACTION_HAS_POST_DELAY;
  c.device_id = kDevice7;
  c.array_index = 2;
  c.priority = 8;
  c.post_delay = 30;
  c.quit_on_failure = 1;
  c.write_successful = 1;
  return c;
}
// Global so the action list can point at both commands.
VelmoraActionCommand gCommands[2] = {Command(BACNET_PROP_PRESENT_VALUE, ActiveValue()),
                                     FullCommand()};

VelmoraDevObjPropRef DevRef(uint32_t index, bool device) {
  // Without the device flag the text ends after the property and drops even the index slot; with
  // the flag, an absent index stays as an empty field before the device.
  return {kAnalogInput1, BACNET_PROP_PRESENT_VALUE, index, uint8_t(device), kDevice7};
}

// Only the enumerated member is set, so the choice alone decides how the same number reads: choice
// 0 gives T and choice 11 gives 300.
VelmoraPropertyStates States(uint32_t choice, uint32_t value) {
  VelmoraPropertyStates s{};
  s.choice = choice;
  s.value.enumerated = value;
  return s;
}

VelmoraTimeStamp SequenceStamp(uint32_t choice, uint32_t sequence) {
  VelmoraTimeStamp t{};
  t.choice = choice;
  t.value.sequence_number = sequence;
  return t;
}

// Choices 0 to 2 fill the date, range or week-n-day member; any other choice leaves the value
// zeroed and writes as [choice] ?.
VelmoraCalendarEntry Entry(uint32_t choice) {
  VelmoraCalendarEntry e{};
  e.choice = choice;
  if (choice == 0) e.value.date = kFriday;
  if (choice == 1) e.value.date_range = {kFriday, kAnyDate};
  if (choice == 2) e.value.week_n_day = {12, 1, 0};
  return e;
}

// Period choice 0 takes a date entry and 1 a calendar reference; other choices set no period and
// write as ?. The time values are borrowed, and count gives their number.
VelmoraSpecialEvent Event(uint32_t choice, VelmoraTimeValue* values, uint32_t count) {
  VelmoraSpecialEvent e{};
  e.period_choice = choice;
  if (choice == 0) e.period.calendar_entry = Entry(0);
  if (choice == 1) e.period.calendar_ref = {BACNET_OBJ_CALENDAR, 2};
  e.time_values = values;
  e.count = count;
  e.priority = 16;
  return e;
}

// Every choice except the address one fills the device, yet choice 3 still writes as [3] ?, so the
// choice alone selects the text.
VelmoraRecipient Recipient(uint32_t choice) {
  VelmoraRecipient r{};
  r.choice = choice;
  if (choice == VELMORA_RECIPIENT_ADDRESS)
    r.address = kAddress;
  else
    r.device = kDevice7;
  return r;
}

VelmoraDestination Destination() {
  // The day and transition bits come from Bits; with show set, the set bits are also named after
  // each list.
  return {Bits("1111100"), {0, 0, 0, 0}, {23, 59, 59, 99}, Recipient(0), 1, 1, Bits("110")};
}

VelmoraCovSubscription Subscription(bool increment) {
  // Only the increment flag decides whether 0.5 is written; the increment is stored either way.
  return {increment ? VELMORA_COV_HAS_INCREMENT : 0u,
          {Recipient(0), 1},
          {kAnalogInput1, BACNET_PROP_PRESENT_VALUE, VELMORA_NO_INDEX},
          1,
          300,
          0.5f};
}

VelmoraPriorityValue Priority(uint32_t type, uint32_t value) {
  VelmoraPriorityValue p{};
  p.type = type;
  // Sets the unsigned member; the real case in Examples then overwrites it through value.real.
  p.value.u = value;
  return p;
}

// A slot of a binary object's priority array.
TextWriter PriorityText(VelmoraPriorityValue p, uint8_t show) {
  // Passes the binary present-value names, so enumerated 1 reads as active; a type the writer has
  // no form for, such as SIGNED, writes as ?.
  return [p, show](char* d, uint32_t room) {
    return VelmoraPriorityValueToString(d, room, &p, VELMORA_ENUM_BINARY_PV, show);
  };
}

std::vector<Example> Examples() {
  // Records built here are locals that Plain and Numbered copy into their lambdas, so they may go
  // out of scope; only records holding pointers depend on the globals.
  const VelmoraObjPropRef ref{kAnalogValue3, BACNET_PROP_PRESENT_VALUE, VELMORA_NO_INDEX};
  const VelmoraObjPropRef indexed{kAnalogValue3, BACNET_PROP_PRESENT_VALUE, 2};
  // Union members are set after construction so that the member matching the type is the one
  // filled.
  VelmoraPriorityValue real = Priority(ASN_TYPE_REAL, 0);
  real.value.real = 1.5f;
  VelmoraScale scaleReal{ASN_TYPE_REAL, {}};
  scaleReal.value.real = 1.5f;
  VelmoraScale scaleInteger{ASN_TYPE_SIGNED, {}};
  scaleInteger.value.integer = -2;
  VelmoraShedLevel amount{2, {}};
  amount.value.amount = 1.5f;
  VelmoraTimeStamp timeStamp{};
  timeStamp.value.time = kTime;
  VelmoraTimeStamp dateTimeStamp{2, {}};
  dateTimeStamp.value.date_time = kDateTime;
  VelmoraSessionKey key{{1, 2, 3, 4, 5, 6, 7, 8}, kAddress};

  // Read access results tell a null array from an empty one: count 0 with no array drops the list,
  // while count 0 with an array writes (). Show 1 adds a property number only where the writer
  // takes a show flag.
  return {
      // References.
      {"reference", Numbered(ref, VelmoraObjPropRefToString), "{(analog-value,3),present-value}"},
      {"reference with index", Numbered(indexed, VelmoraObjPropRefToString),
       "{(analog-value,3),present-value,2}"},
      {"reference numbered", Numbered(ref, VelmoraObjPropRefToString, 1),
       "{(analog-value,3),present-value (85)}"},
      {"device reference without index",
       Numbered(DevRef(VELMORA_NO_INDEX, true), VelmoraDevObjPropRefToString),
       "{(analog-input,1),present-value,,(device,7)}"},
      {"device reference with index", Numbered(DevRef(4, true), VelmoraDevObjPropRefToString),
       "{(analog-input,1),present-value,4,(device,7)}"},
      {"device reference without device",
       Numbered(DevRef(VELMORA_NO_INDEX, false), VelmoraDevObjPropRefToString),
       "{(analog-input,1),present-value}"},
      {"object reference without device",
       Plain(VelmoraDevObjRef{kAnalogInput1, 0, kDevice7}, VelmoraDevObjRefToString),
       "{,(analog-input,1)}"},
      {"object reference with device",
       Plain(VelmoraDevObjRef{kAnalogInput1, 1, kDevice7}, VelmoraDevObjRefToString),
       "{(device,7),(analog-input,1)}"},
      {"property reference", Numbered(gPropRefs[1], VelmoraPropRefToString), "{priority-array,16}"},
      {"setpoint reference empty", Numbered(VelmoraSetpointRef{0, ref}, VelmoraSetpointRefToString),
       "{}"},
      {"setpoint reference", Numbered(VelmoraSetpointRef{1, ref}, VelmoraSetpointRefToString),
       "{{(analog-value,3),present-value}}"},
      {"address binding",
       Plain(VelmoraAddressBinding{kDevice7, kAddress}, VelmoraAddressBindingToString),
       "((device,7),{5,X'0a'})"},

      // Property values and read access.
      {"proprietary property value",
       Numbered(VelmoraPropertyValue{kProprietaryProperty, VELMORA_NO_INDEX, OneValue(),
                                     VELMORA_NO_PRIORITY},
                VelmoraPropertyValueToString),
       "{proprietary-property-600,1.0}"},
      {"property value with index and priority",
       Numbered(VelmoraPropertyValue{BACNET_PROP_PRESENT_VALUE, 2, RealValue(), 8},
                VelmoraPropertyValueToString),
       "{present-value,2,21.5,8}"},
      {"device property value",
       Numbered(VelmoraDevObjPropValue{kDevice7,
                                       {BACNET_OBJ_BINARY_INPUT, 1},
                                       BACNET_PROP_PRESENT_VALUE,
                                       VELMORA_NO_INDEX,
                                       ActiveValue()},
                VelmoraDevObjPropValueToString),
       "{(device,7),(binary-input,1),present-value,active}"},
      {"read result value",
       [](char* d, uint32_t r) {
         // Reads the global result directly and gives the writer analog-input as the object type.
         return VelmoraReadResultToString(d, r, &gResults[0], BACNET_OBJ_ANALOG_INPUT, 0);
       },
       "{present-value,[4]21.5}"},
      {"read result error",
       [](char* d, uint32_t r) {
         // The failed result writes its error in the [5] slot instead of the value.
         return VelmoraReadResultToString(d, r, &gResults[1], BACNET_OBJ_ANALOG_INPUT, 0);
       },
       "{object-name,[5]{Property,Unknown-property}}"},
      {"read result with index",
       [](char* d, uint32_t r) {
         // Built anew on each call, so a local is enough here; index 3 appears between the
         // property and the tagged value.
         VelmoraReadResult result = Result(BACNET_PROP_PRIORITY_ARRAY, 3, true);
         return VelmoraReadResultToString(d, r, &result, BACNET_OBJ_ANALOG_INPUT, 1);
       },
       "{priority-array,3,[4]21.5}"},
      {"read access result",
       Numbered(VelmoraReadAccessResult{kAnalogInput1, 2, gResults},
                VelmoraReadAccessResultToString),
       "{(analog-input,1),({present-value,[4]21.5},{object-name,[5]{Property,Unknown-property}})}"},
      {"read access result without results",
       Numbered(VelmoraReadAccessResult{kAnalogInput1, 0, nullptr},
                VelmoraReadAccessResultToString),
       "{(analog-input,1)}"},
      {"read access result with an empty list",
       Numbered(VelmoraReadAccessResult{kAnalogInput1, 0, gResults},
                VelmoraReadAccessResultToString),
       "{(analog-input,1),()}"},
      {"read access specification",
       Numbered(VelmoraReadAccessSpec{kAnalogInput1, 2, gPropRefs}, VelmoraReadAccessSpecToString),
       "{(analog-input,1),({present-value},{priority-array,16})}"},
      {"read access specification numbered",
       Numbered(VelmoraReadAccessSpec{kAnalogInput1, 1, gPropRefs}, VelmoraReadAccessSpecToString,
                1),
       "{(analog-input,1),({present-value (85)})}"},
      {"error", Plain(VelmoraError{2, 32}, VelmoraErrorToString), "{Property,Unknown-property}"},

      // Schedules and commands.
      {"date range", Plain(VelmoraDateRange{kFriday, kAnyDate}, VelmoraDateRangeToString),
       "{(Friday,25-October-2013),(*,last-day-of-month-odd-months-*)}"},
      {"calendar date", Plain(Entry(0), VelmoraCalendarEntryToString),
       "[0] (Friday,25-October-2013)"},
      {"calendar range", Plain(Entry(1), VelmoraCalendarEntryToString),
       "[1] {(Friday,25-October-2013),(*,last-day-of-month-odd-months-*)}"},
      {"calendar week-n-day", Plain(Entry(2), VelmoraCalendarEntryToString), "[2] X'0c01ff'"},
      {"calendar unknown", Plain(Entry(5), VelmoraCalendarEntryToString), "[5] ?"},
      {"time value", Numbered(gTimeValues[0], VelmoraTimeValueToString), "{06:00:00.00,21.5}"},
      {"daily schedule",
       Numbered(VelmoraDailySchedule{gTimeValues, 2}, VelmoraDailyScheduleToString),
       "({06:00:00.00,21.5},{22:00:00.00,NULL})"},
      {"empty daily schedule",
       Numbered(VelmoraDailySchedule{nullptr, 0}, VelmoraDailyScheduleToString), "()"},
      {"special event on a date", Numbered(Event(0, gTimeValues, 1), VelmoraSpecialEventToString),
       "{[0] [0] (Friday,25-October-2013),{{06:00:00.00,21.5}},16}"},
      {"special event of a calendar", Numbered(Event(1, nullptr, 0), VelmoraSpecialEventToString),
       "{[1] (calendar,2),{},16}"},
      {"special event unknown period", Numbered(Event(4, nullptr, 0), VelmoraSpecialEventToString),
       "{[4] ?,{},16}"},
      {"action command without options",
       Numbered(Command(BACNET_PROP_PRESENT_VALUE, ActiveValue()), VelmoraActionCommandToString),
       "{,(binary-output,1),present-value,,active,,,F,F}"},
      {"action command", Numbered(FullCommand(), VelmoraActionCommandToString),
       "{(device,7),(binary-output,1),present-value,2,active,8,30,T,T}"},
      {"action command of a proprietary property",
       Numbered(Command(kProprietaryProperty, OneValue()), VelmoraActionCommandToString, 1),
       "{,(binary-output,1),proprietary-property,,1.0,,,F,F}"},
      {"action list", Numbered(VelmoraActionList{gCommands, 2}, VelmoraActionListToString),
       "({,(binary-output,1),present-value,,active,,,F,F},"
       "{(device,7),(binary-output,1),present-value,2,active,8,30,T,T})"},

      // Recipients, destinations and subscriptions.
      {"recipient device", Plain(Recipient(0), VelmoraRecipientToString), "[0] (device,7)"},
      {"recipient address", Plain(Recipient(1), VelmoraRecipientToString), "[1] {5,X'0a'}"},
      {"recipient unknown", Plain(Recipient(3), VelmoraRecipientToString), "[3] ?"},
      {"destination", Numbered(Destination(), VelmoraDestinationToString),
       "{(T,T,T,T,T,F,F),00:00:00.00,23:59:59.99,[0] (device,7),1,T,(T,T,F)}"},
      {"destination numbered", Numbered(Destination(), VelmoraDestinationToString, 1),
       "{(T,T,T,T,T,F,F) (Monday|Tuesday|Wednesday|Thursday|Friday),00:00:00.00,23:59:59.99,"
       "[0] (device,7),1,T,(T,T,F) (to-offnormal|to-fault)}"},
      {"subscription", Numbered(Subscription(true), VelmoraCovSubscriptionToString),
       "{{[0] (device,7),1},{(analog-input,1),present-value},T,300,0.5}"},
      {"subscription without increment",
       Numbered(Subscription(false), VelmoraCovSubscriptionToString),
       "{{[0] (device,7),1},{(analog-input,1),present-value},T,300}"},

      // Choices and small records.
      {"states boolean", Numbered(States(0, 1), VelmoraPropertyStatesToString), "[0] T"},
      {"states binary", Numbered(States(1, 1), VelmoraPropertyStatesToString), "[1] active"},
      {"states binary numbered", Numbered(States(1, 1), VelmoraPropertyStatesToString, 1),
       "[1] active (1)"},
      {"states event type", Numbered(States(2, 5), VelmoraPropertyStatesToString),
       "[2] out-of-range"},
      {"states unsigned", Numbered(States(11, 300), VelmoraPropertyStatesToString), "[11] 300"},
      {"states door alarm", Numbered(States(15, 3), VelmoraPropertyStatesToString),
       "[15] forced-open"},
      {"states unknown choice", Numbered(States(99, 5), VelmoraPropertyStatesToString), "[99] 5"},
      {"stamp time", Plain(timeStamp, VelmoraTimeStampToString), "[0] 14:05:09.00"},
      {"stamp sequence", Plain(SequenceStamp(1, 42), VelmoraTimeStampToString), "[1] 42"},
      {"stamp date-time", Plain(dateTimeStamp, VelmoraTimeStampToString), "[2] " + kDateTimeText},
      {"stamp unknown", Plain(SequenceStamp(7, 42), VelmoraTimeStampToString), "[7] ?"},
      {"priority null", PriorityText(Priority(ASN_TYPE_NULL, 0), 0), "NULL"},
      {"priority unsigned", PriorityText(Priority(ASN_TYPE_UNSIGNED, 7), 0), "7"},
      {"priority real", PriorityText(real, 0), "1.5"},
      {"priority enumerated", PriorityText(Priority(ASN_TYPE_ENUMERATED, 1), 1), "active (1)"},
      {"priority other", PriorityText(Priority(ASN_TYPE_SIGNED, 1), 0), "?"},
      {"client cov", Plain(VelmoraClientCov{ASN_TYPE_REAL, 0.5f}, VelmoraClientCovToString), "0.5"},
      {"client cov default", Plain(VelmoraClientCov{ASN_TYPE_NULL, 0.5f}, VelmoraClientCovToString),
       "NULL"},
      {"accumulator",
       Numbered(VelmoraAccumulatorRecord{kDateTime, 100, 2000, 2}, VelmoraAccumulatorRecordToString,
                1),
       "{" + kDateTimeText + ",100,2000,recovered (2)}"},
      {"accumulator proprietary status",
       Numbered(VelmoraAccumulatorRecord{kDateTime, 0, 0, 64}, VelmoraAccumulatorRecordToString),
       "{" + kDateTimeText + ",0,0,accumulator-status-64}"},
      {"prescale", Plain(VelmoraPrescale{1, 10}, VelmoraPrescaleToString), "{1,10}"},
      {"scale real", Plain(scaleReal, VelmoraScaleToString), "[0] 1.5"},
      {"scale integer", Plain(scaleInteger, VelmoraScaleToString), "[1] -2"},
      {"scale unknown", Plain(VelmoraScale{99, {}}, VelmoraScaleToString), "?"},
      {"shed percent", Plain(VelmoraShedLevel{0, {50}}, VelmoraShedLevelToString), "[0] 50"},
      {"shed level", Plain(VelmoraShedLevel{1, {3}}, VelmoraShedLevelToString), "[1] 3"},
      {"shed amount", Plain(amount, VelmoraShedLevelToString), "[2] 1.5"},
      {"shed unknown", Plain(VelmoraShedLevel{3, {3}}, VelmoraShedLevelToString), "[3] ?"},
      {"vt session", Plain(VelmoraVtSession{1, 2, kAddress}, VelmoraVtSessionToString),
       "{1,2,{5,X'0a'}}"},
      {"session key", Plain(key, VelmoraSessionKeyToString), "{X'0102030405060708',{5,X'0a'}}"},
  };
}

TEST(RecordText, EveryExampleInEveryRoom) {
  for (const Example& e : Examples()) {
    // The full text is checked first, then the same writer and text go to CheckRooms.
    EXPECT_EQ(WrittenText(e.write), e.text) << e.what;
    CheckRooms(e.what, e.write, e.text);
  }
}

// A list whose array is missing while its count is not, and a nested value
// that cannot be read, make the record unreadable; a record is never read
// through a null pointer.
TEST(RecordText, RecordsThatCannotBeReadGiveZero) {
  // Each case must make the whole record write nothing. The cases are a null array with count 3 or
  // with a count near the 32-bit limit, a special event with one time value and no array, a nested
  // NONE value, a REAL with no buffer, and count 2 over one float.
  VelmoraAnyValue none{ASN_TYPE_NONE, nullptr, 0, 1};
  VelmoraAnyValue bare{ASN_TYPE_REAL, nullptr, 0, 1};
  VelmoraTimeValue noValue{kTime, none};
  // Count 2 over a buffer of one float, so the second element would lie past the buffer.
  VelmoraTimeValue beyond{kTime, {ASN_TYPE_REAL, &gReal, sizeof gReal, 2}};
  VelmoraPropertyValue noBuffer{BACNET_PROP_PRESENT_VALUE, VELMORA_NO_INDEX, bare,
                                VELMORA_NO_PRIORITY};
  const std::vector<Example> cases = {
      {"schedule", Numbered(VelmoraDailySchedule{nullptr, 3}, VelmoraDailyScheduleToString), ""},
      {"action list", Numbered(VelmoraActionList{nullptr, 4000000000u}, VelmoraActionListToString),
       ""},
      {"specification",
       Numbered(VelmoraReadAccessSpec{kAnalogInput1, 2, nullptr}, VelmoraReadAccessSpecToString),
       ""},
      {"special event", Numbered(Event(0, nullptr, 1), VelmoraSpecialEventToString), ""},
      {"time value without value", Numbered(noValue, VelmoraTimeValueToString), ""},
      {"property value without buffer", Numbered(noBuffer, VelmoraPropertyValueToString), ""},
      {"time value beyond its buffer", Numbered(beyond, VelmoraTimeValueToString), ""},
  };
  // WrittenText shows a 0 return as <0>, so each case must fail outright rather than write a
  // shortened text.
  for (const Example& c : cases)
    EXPECT_EQ(WrittenText(c.write), "<0>") << c.what;

  char buffer[32];
  // A null record pointer makes each of these writers return 0, even with room to spare.
  EXPECT_EQ(VelmoraObjPropRefToString(buffer, sizeof buffer, nullptr, 0), 0u);
  EXPECT_EQ(VelmoraTimeStampToString(buffer, sizeof buffer, nullptr), 0u);
  EXPECT_EQ(VelmoraReadResultToString(buffer, sizeof buffer, nullptr, 0, 0), 0u);
  EXPECT_EQ(VelmoraErrorToString(buffer, sizeof buffer, nullptr), 0u);
  EXPECT_EQ(VelmoraPriorityValueToString(buffer, sizeof buffer, nullptr, 6, 0), 0u);
}

// A record built by hand may hold itself; its text ends at a depth no
// BACnet value reaches instead of running the stack out, whatever the room.
TEST(RecordText, ARecordHoldingItselfEnds) {
  VelmoraPropertyValue loop{BACNET_PROP_PRESENT_VALUE, VELMORA_NO_INDEX, {}, VELMORA_NO_PRIORITY};
  // The value points back at the record that holds it, so following it never ends by itself.
  loop.value = {ASN_TYPE_PROPERTY_VALUE, &loop, sizeof loop, 1};
  // 4 MiB of room, so a 0 result must come from the depth limit and not from lack of room.
  std::vector<char> room(4 << 20);
  EXPECT_EQ(VelmoraPropertyValueToString(room.data(), uint32_t(room.size()), &loop, 0), 0u);
  // A genuine two-level nesting must still be written in full, so the limit lies above this depth.
  VelmoraTimeValue inner{kTime, RealValue()};
  VelmoraTimeValue outer{kTime, {ASN_TYPE_TIME_VALUE, &inner, sizeof inner, 1}};
  EXPECT_EQ(WrittenText(Numbered(outer, VelmoraTimeValueToString)),
            "{14:05:09.00,{14:05:09.00,21.5}}");
}

// Every datatype code a value can hold has an element writer; none (-1)
// and any (-2) are held by no value.
TEST(RecordText, EveryDatatypeCodeHasANotation) {
  // Walks every code from ASN_TYPE_RAW_RESERVED to ASN_TYPE_LAST; only NONE and ANY must lack a
  // descriptor.
  for (int32_t code = ASN_TYPE_RAW_RESERVED; code <= ASN_TYPE_LAST; ++code) {
    bool held = code != ASN_TYPE_NONE && code != ASN_TYPE_ANY;
    EXPECT_EQ(ValueFormatDescriptorOf(code) != nullptr, held) << code;
  }
}

// Through the value writer: the records' rows, their extras, and values
// nested for the object type and property that the record names.
TEST(RecordText, RecordsThroughTheValueWriter) {
  char buffer[256];
  // Returns <0> for a 0 result, and passes the object type and property on so nested names can be
  // looked up.
  auto text = [&](const VelmoraAnyValue* v, uint32_t objectType, uint32_t property, uint8_t show) {
    uint32_t n = VelmoraValueToStringEx(buffer, sizeof buffer, v, objectType, property, -1, show);
    return n ? std::string(buffer, n) : std::string("<0>");
  };
  VelmoraDateRange ranges[2] = {{kFriday, kAnyDate}, {kAnyDate, kFriday}};
  // Count 2 over two ranges: a value of more than one element is wrapped in braces, with its
  // elements separated by commas.
  VelmoraAnyValue two{ASN_TYPE_DATE_RANGE, ranges, sizeof ranges, 2};
  EXPECT_EQ(text(&two, VELMORA_ANY_OBJECT_TYPE, VELMORA_ANY_PROPERTY, 0),
            "{{(Friday,25-October-2013),(*,last-day-of-month-odd-months-*)},"
            "{(*,last-day-of-month-odd-months-*),(Friday,25-October-2013)}}");
  // A slot of a binary output's priority array names its value as the
  // present value does.
  VelmoraPriorityValue slot = Priority(ASN_TYPE_ENUMERATED, 1);
  VelmoraAnyValue one{ASN_TYPE_PRIORITY_VALUE, &slot, sizeof slot, 1};
  EXPECT_EQ(text(&one, BACNET_OBJ_BINARY_OUTPUT, BACNET_PROP_PRIORITY_ARRAY, 1), "active (1)");
  // The same slot under analog-input has no binary names and falls back to enumeration-1.
  EXPECT_EQ(text(&one, BACNET_OBJ_ANALOG_INPUT, BACNET_PROP_PRIORITY_ARRAY, 0), "enumeration-1");
  // The object type of a device property value selects the names of its value.
  VelmoraDevObjPropValue values[2] = {
      {kDevice7,
       {BACNET_OBJ_BINARY_INPUT, 1},
       BACNET_PROP_PRESENT_VALUE,
       VELMORA_NO_INDEX,
       ActiveValue()},
      {kDevice7, kAnalogInput1, BACNET_PROP_PRESENT_VALUE, VELMORA_NO_INDEX, ActiveValue()}};
  VelmoraAnyValue pair{ASN_TYPE_DEV_OBJ_PROP_VALUE, values, sizeof values, 2};
  // Both elements hold enumerated 1, yet binary-input writes active (1) and analog-input writes
  // enumeration-1 (1); show 1 also adds the property number (85).
  EXPECT_EQ(text(&pair, VELMORA_ANY_OBJECT_TYPE, VELMORA_ANY_PROPERTY, 1),
            "{{(device,7),(binary-input,1),present-value (85),active (1)},"
            "{(device,7),(analog-input,1),present-value (85),enumeration-1 (1)}}");
  // A buffer too short for the record's element is not read.
  VelmoraAnyValue cut{ASN_TYPE_DEV_OBJ_PROP_VALUE, values, sizeof values[0] - 1, 1};
  // The buffer is one byte shorter than a single element while count is 1, so the writer returns 0
  // without reading.
  EXPECT_EQ(text(&cut, VELMORA_ANY_OBJECT_TYPE, VELMORA_ANY_PROPERTY, 0), "<0>");

  // The list writer takes element type, array and count directly, without a value record, and uses
  // the generic names.
  uint32_t n = VelmoraListToString(buffer, sizeof buffer, ASN_TYPE_TIME_VALUE, gTimeValues, 2,
                                   VELMORA_ENUM_GENERIC, 0);
  EXPECT_EQ(std::string(buffer, n), "{{06:00:00.00,21.5},{22:00:00.00,NULL}}");
}

// Adds nothing to PropertyQueryOpen but its setup, under which a nested value's style follows the
// property its record names.
class RecordTextStarted : public PropertyQueryOpen {};

// A nested value takes its style from the property its record names: an
// array read whole prints in braces, one element read by index bare.
TEST_F(RecordTextStarted, NestedValuesFollowThePropertyTheRecordNames) {
  VelmoraObjectId objects[1] = {kDevice7};
  VelmoraAnyValue list{ASN_TYPE_OBJECT_ID, objects, sizeof objects, 1};
  VelmoraDevObjPropValue whole{kDevice7, kDevice7, BACNET_PROP_OBJECT_LIST, VELMORA_NO_INDEX, list};
  // object-list is read whole with no index, so its one-element value is written in braces.
  EXPECT_EQ(WrittenText(Numbered(whole, VelmoraDevObjPropValueToString)),
            "{(device,7),(device,7),object-list,{(device,7)}}");
  VelmoraDevObjPropValue element = whole;
  // Index 2 selects one element, so the same value is written bare after the index.
  element.array_index = 2;
  EXPECT_EQ(WrittenText(Numbered(element, VelmoraDevObjPropValueToString)),
            "{(device,7),(device,7),object-list,2,(device,7)}");
  VelmoraPropertyValue any{BACNET_PROP_OBJECT_LIST, VELMORA_NO_INDEX, list, VELMORA_NO_PRIORITY};
  // A property value names no object, yet object-list alone is enough to give the braces.
  EXPECT_EQ(WrittenText(Numbered(any, VelmoraPropertyValueToString)), "{object-list,{(device,7)}}");
}

// Octets as a device sends them, decoded into the value's own buffer.
TEST(RecordText, DecodedRecordsReadAsTheirOctets) {
  // Monday to Friday, all day, device 7, process 1, confirmed, every
  // transition.
  EXPECT_EQ(DecodedText(ASN_TYPE_DESTINATION,
                        {0x82, 0x01, 0xF8, 0xB4, 0x00, 0x00, 0x00, 0x00, 0xB4, 0x17, 0x3B, 0x3B,
                         0x63, 0x0C, 0x02, 0x00, 0x00, 0x07, 0x21, 0x01, 0x11, 0x82, 0x05, 0xE0}),
            "{(T,T,T,T,T,F,F),00:00:00.00,23:59:59.99,[0] (device,7),1,T,(T,T,T)}");
  // 06:00 21.0, relinquished at 22:00.
  EXPECT_EQ(
      DecodedText(ASN_TYPE_DAILY_SCHEDULE, {0x0E, 0xB4, 0x06, 0x00, 0x00, 0x00, 0x44, 0x41, 0xA8,
                                            0x00, 0x00, 0xB4, 0x16, 0x00, 0x00, 0x00, 0x00, 0x0F}),
      "({06:00:00.00,21.0},{22:00:00.00,NULL})");
  // Analog value 3's present value, array index 2.
  EXPECT_EQ(
      DecodedText(ASN_TYPE_OBJ_PROP_REF, {0x0C, 0x00, 0x80, 0x00, 0x03, 0x19, 0x55, 0x29, 0x02}),
      "{(analog-value,3),present-value,2}");
  // Binary output 1's present value made active at priority 8, the next
  // command only if this one succeeds.
  EXPECT_EQ(
      DecodedText(ASN_TYPE_ACTION_COMMAND, {0x1C, 0x01, 0x00, 0x00, 0x01, 0x29, 0x55, 0x4E, 0x91,
                                            0x01, 0x4F, 0x59, 0x08, 0x79, 0x00, 0x89, 0x01}),
      "{,(binary-output,1),present-value,,active,8,,F,T}");
  // Device 7's process 1 on analog input 1's present value, confirmed, 300 s
  // left, increment 0.5.
  EXPECT_EQ(DecodedText(ASN_TYPE_COV_SUBSCRIPTION,
                        {0x0E, 0x0E, 0x0C, 0x02, 0x00, 0x00, 0x07, 0x0F, 0x19, 0x01,
                         0x0F, 0x1E, 0x0C, 0x00, 0x00, 0x00, 0x01, 0x19, 0x55, 0x1F,
                         0x29, 0x01, 0x3A, 0x01, 0x2C, 0x4C, 0x3F, 0x00, 0x00, 0x00}),
            "{{[0] (device,7),1},{(analog-input,1),present-value},T,300,0.5}");
}

}  // namespace
