// Every constructed row of the datatype table holds its record's size.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "bacnet/asn_datatype.h"
#include "bacnet/asn_datatype_code.h"
#include "bacnet/records_cov.h"
#include "bacnet/records_event_notif.h"
#include "bacnet/records_event_param.h"
#include "bacnet/records_log.h"
#include "bacnet/records_log_multiple.h"
#include "bacnet/records_schedule.h"
#include "bacnet/records_session.h"

namespace {

// Walks every row whose code is at or above ASN_TYPE_PRIORITY_VALUE and compares the size it holds
// with the sizeof of the record listed for that code; the two counts at the end then prove that
// the rows and this map name the same codes.
TEST(DatatypeTable, ConstructedRowsHoldTheirRecordsSize) {
  // Keyed by datatype code. A code listed here that no row carries leaves seen smaller than the
  // map, and the count check below catches it.
  const std::map<int32_t, size_t> records = {
      {ASN_TYPE_PRIORITY_VALUE, sizeof(VelmoraPriorityValue)},
      {ASN_TYPE_ADDRESS, sizeof(VelmoraAddress)},
      {ASN_TYPE_DATE_TIME, sizeof(VelmoraDateTime)},
      {ASN_TYPE_OBJ_PROP_REF, sizeof(VelmoraObjPropRef)},
      {ASN_TYPE_PROPERTY_STATES, sizeof(VelmoraPropertyStates)},
      {ASN_TYPE_DATE_RANGE, sizeof(VelmoraDateRange)},
      {ASN_TYPE_WEEK_N_DAY, sizeof(VelmoraWeekNDay)},
      {ASN_TYPE_CALENDAR_ENTRY, sizeof(VelmoraCalendarEntry)},
      {ASN_TYPE_TIME_VALUE, sizeof(VelmoraTimeValue)},
      {ASN_TYPE_SPECIAL_EVENT, sizeof(VelmoraSpecialEvent)},
      {ASN_TYPE_PROPERTY_VALUE, sizeof(VelmoraPropertyValue)},
      {ASN_TYPE_RECIPIENT, sizeof(VelmoraRecipient)},
      {ASN_TYPE_SETPOINT_REF, sizeof(VelmoraSetpointRef)},
      {ASN_TYPE_DESTINATION, sizeof(VelmoraDestination)},
      {ASN_TYPE_DAILY_SCHEDULE, sizeof(VelmoraDailySchedule)},
      {ASN_TYPE_TIME_STAMP, sizeof(VelmoraTimeStamp)},
      {ASN_TYPE_PROPERTY_REF, sizeof(VelmoraPropRef)},
      {ASN_TYPE_ADDRESS_BINDING, sizeof(VelmoraAddressBinding)},
      {ASN_TYPE_DEV_OBJ_PROP_REF, sizeof(VelmoraDevObjPropRef)},
      {ASN_TYPE_CLIENT_COV, sizeof(VelmoraClientCov)},
      {ASN_TYPE_LOG_RECORD, sizeof(VelmoraLogRecord)},
      {ASN_TYPE_ACTION_LIST, sizeof(VelmoraActionList)},
      {ASN_TYPE_READ_ACCESS_SPEC, sizeof(VelmoraReadAccessSpec)},
      {ASN_TYPE_READ_ACCESS_RESULT, sizeof(VelmoraReadAccessResult)},
      {ASN_TYPE_EVENT_PARAMETER, sizeof(VelmoraEventParam)},
      {ASN_TYPE_COV_SUBSCRIPTION, sizeof(VelmoraCovSubscription)},
      {ASN_TYPE_DEV_OBJ_REF, sizeof(VelmoraDevObjRef)},
      {ASN_TYPE_DEV_OBJ_PROP_VALUE, sizeof(VelmoraDevObjPropValue)},
      {ASN_TYPE_ACCUMULATOR_RECORD, sizeof(VelmoraAccumulatorRecord)},
      {ASN_TYPE_PRESCALE, sizeof(VelmoraPrescale)},
      {ASN_TYPE_SCALE, sizeof(VelmoraScale)},
      {ASN_TYPE_ACTION_COMMAND, sizeof(VelmoraActionCommand)},
      {ASN_TYPE_SHED_LEVEL, sizeof(VelmoraShedLevel)},
      {ASN_TYPE_VT_SESSION, sizeof(VelmoraVtSession)},
      {ASN_TYPE_SESSION_KEY, sizeof(VelmoraSessionKey)},
      {ASN_TYPE_EVENT_LOG_RECORD, sizeof(VelmoraEventLogRecord)},
      {ASN_TYPE_LOG_MULTIPLE_RECORD, sizeof(VelmoraLogMultipleRecord)},
  };
  // Collects the constructed codes actually met in the table, so that codes listed here but absent
  // from the rows can be detected.
  std::set<int32_t> seen;
  for (const AsnDatatype& row : AsnDatatypeRows()) {
    // Primitive rows and the negative raw rows fall below ASN_TYPE_PRIORITY_VALUE and have no
    // record here.
    if (row.code < ASN_TYPE_PRIORITY_VALUE) continue;
    seen.insert(row.code);
    auto found = records.find(row.code);
    // ASSERT rather than EXPECT: the next line dereferences found, which must not be end().
    ASSERT_TRUE(found != records.end()) << row.code << " has no record in this table";
    // row.size is a signed int32_t (the text rows hold -1), so it is widened before the
    // comparison.
    EXPECT_EQ(size_t(row.size), found->second) << row.code;
  }
  // Every code in the map was seen; together with the loop, the two sets are equal.
  EXPECT_EQ(seen.size(), records.size());
  // The constructed codes run without gaps from ASN_TYPE_PRIORITY_VALUE to ASN_TYPE_LAST, so their
  // count is the width of that range.
  EXPECT_EQ(seen.size(), size_t(ASN_TYPE_LAST - ASN_TYPE_PRIORITY_VALUE + 1));
}

}  // namespace
