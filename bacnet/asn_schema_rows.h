// Names of the schema rows that the schema's own productions, the property
// table, the checker's service tables (from AcknowledgeAlarm on) and the
// tests refer to. Written once as a list: it gives the AsnRow<Name>
// constants and the name table the property table's text is read with. Rows
// the list does not name are referred to only by the table itself.
#pragma once

#include <cstdint>
#include <string_view>

// Each X(Name, row) entry gives a name and its index into AsnSchemaTable. The index must stay
// below AsnSchemaRowCount (240), and row 0 is never used because it means "none". Row numbers skip
// values such as 34, 36 and 41; those rows are named only by the table itself. The entries are in
// neither name order nor row order: the service rows from AcknowledgeAlarm (169) on come after
// EventSummary (225). Anything searching the name table therefore has to scan it or sort it first.
// A repeated name fails to compile as a redefinition, but a repeated row number compiles silently.
#define ASN_SCHEMA_ROWS(X)          \
  X(Null, 1)                        \
  X(Boolean, 2)                     \
  X(Unsigned, 3)                    \
  X(StateNumber, 4)                 \
  X(Unsigned32, 5)                  \
  X(Unsigned16, 6)                  \
  X(Unsigned8, 7)                   \
  X(ArrayIndex, 8)                  \
  X(Priority, 9)                    \
  X(ValuePriority, 10)              \
  X(ConformanceClass, 11)           \
  X(WritePriority, 12)              \
  X(MaxMaster, 13)                  \
  X(Signed, 14)                     \
  X(Real, 15)                       \
  X(Double, 16)                     \
  X(CharString, 17)                 \
  X(TextAnsi, 18)                   \
  X(TextDbcs, 19)                   \
  X(TextJis, 20)                    \
  X(TextUcs4, 21)                   \
  X(TextUcs2, 22)                   \
  X(TextIso8859, 23)                \
  X(Mac, 24)                        \
  X(KeyOctets, 25)                  \
  X(Octets, 26)                     \
  X(DaysOfWeek, 27)                 \
  X(TransitionBits, 28)             \
  X(BitString, 29)                  \
  X(LimitEnable, 30)                \
  X(ServicesSupported, 31)          \
  X(StatusFlags, 32)                \
  X(LogStatus, 33)                  \
  X(ObjectId, 35)                   \
  X(Date, 37)                       \
  X(Time, 38)                       \
  X(EnumAny, 39)                    \
  X(WeekNDay, 40)                   \
  X(ObjectType, 42)                 \
  X(PropertyId, 43)                 \
  X(Binary, 44)                     \
  X(Enum16, 45)                     \
  X(EventState, 46)                 \
  X(EventType, 47)                  \
  X(NotifyType, 48)                 \
  X(Reliability, 49)                \
  X(MessagePriority, 50)            \
  X(Segmentation, 51)               \
  X(DeviceStatus, 52)               \
  X(LifeSafetyState, 53)            \
  X(Maintenance, 54)                \
  X(SilencedState, 55)              \
  X(LifeSafetyMode, 56)             \
  X(LifeSafetyOperation, 57)        \
  X(FileAccessMethod, 58)           \
  X(Action, 59)                     \
  X(ProgramState, 60)               \
  X(ProgramRequest, 61)             \
  X(ProgramError, 62)               \
  X(NodeType, 63)                   \
  X(ShedState, 64)                  \
  X(DoorValue, 65)                  \
  X(DoorRelinquishDefault, 66)      \
  X(AccumulatorStatus, 67)          \
  X(DoorSecuredStatus, 68)          \
  X(DoorStatus, 69)                 \
  X(DoorAlarmState, 70)             \
  X(VtClass, 73)                    \
  X(LoggingType, 75)                \
  X(RestartReason, 76)              \
  X(AnyPrimitive, 77)               \
  X(AnyValue, 78)                   \
  X(Error, 79)                      \
  X(PriorityReal, 80)               \
  X(PriorityBinary, 81)             \
  X(PriorityUnsigned, 82)           \
  X(PriorityDoor, 83)               \
  X(Address, 84)                    \
  X(DateRange, 85)                  \
  X(CalendarEntry, 86)              \
  X(DateTime, 87)                   \
  X(TimeValue, 88)                  \
  X(DailySchedule, 89)              \
  X(AccumulatorRecord, 90)          \
  X(Prescale, 91)                   \
  X(Scale, 92)                      \
  X(ActionCommand, 93)              \
  X(ActionList, 94)                 \
  X(AddressBinding, 96)             \
  X(Recipient, 97)                  \
  X(Destination, 98)                \
  X(PropertyReference, 99)          \
  X(PropertyValue, 100)             \
  X(DevObjPropRef, 101)             \
  X(ObjPropRef, 102)                \
  X(DevObjPropValue, 103)           \
  X(PropertyStates, 104)            \
  X(EventParamBitstring, 105)       \
  X(EventParamState, 106)           \
  X(EventCovCriteria, 107)          \
  X(EventParamCov, 108)             \
  X(EventParamCommandFailure, 109)  \
  X(EventParamFloatingLimit, 110)   \
  X(EventParamOutOfRange, 111)      \
  X(EventParamLifeSafety, 112)      \
  X(ExtendedParameter, 113)         \
  X(EventParamExtended, 114)        \
  X(EventParamBufferReady, 115)     \
  X(EventParameter, 116)            \
  X(EventParamUnsignedRange, 117)   \
  X(NotifyParamBitstring, 118)      \
  X(NotifyParamState, 119)          \
  X(NotifyCovValue, 120)            \
  X(NotifyParamCov, 121)            \
  X(NotifyParamCommandFailure, 122) \
  X(NotifyParamFloatingLimit, 123)  \
  X(NotifyParamOutOfRange, 124)     \
  X(NotifyParamLifeSafety, 125)     \
  X(NotifyParamExtended, 126)       \
  X(NotifyParamBufferReady, 127)    \
  X(NotifyParamUnsignedRange, 128)  \
  X(NotificationParameters, 129)    \
  X(NotifyExtendedParameter, 130)   \
  X(ObjectSpecifier, 131)           \
  X(WriteAccessSpec, 132)           \
  X(SetpointReference, 133)         \
  X(ShedLevel, 134)                 \
  X(SpecialPeriod, 135)             \
  X(SpecialEvent, 136)              \
  X(TimeStamp, 137)                 \
  X(ReadResultItem, 138)            \
  X(ReadResult, 139)                \
  X(ReadAccessResult, 140)          \
  X(ReadAccessSpec, 141)            \
  X(RecipientProcess, 142)          \
  X(ClientCov, 143)                 \
  X(CovSubscription, 144)           \
  X(DevObjRef, 145)                 \
  X(LogDatum, 146)                  \
  X(LogRecord, 147)                 \
  X(VtSession, 148)                 \
  X(SessionKey, 149)                \
  X(NotifyParamBufferReady7, 150)   \
  X(EventLogDatum, 151)             \
  X(EventLogRecord, 152)            \
  X(LogMultipleDatum, 153)          \
  X(LogMultipleData, 154)           \
  X(LogMultipleRecord, 155)         \
  X(ReinitState, 156)               \
  X(Instance, 157)                  \
  X(AckFilter, 158)                 \
  X(StateFilter, 159)               \
  X(Relation, 160)                  \
  X(EnableDisable, 161)             \
  X(FilePosition, 162)              \
  X(Device, 163)                    \
  X(FileData, 165)                  \
  X(DccPassword, 166)               \
  X(ReinitPassword, 167)            \
  X(Count, 168)                     \
  X(EventNotification, 171)         \
  X(PriorityFilter, 175)            \
  X(FileAccessData, 180)            \
  X(StreamData, 181)                \
  X(RecordData, 182)                \
  X(FileAccessRead, 184)            \
  X(StreamRead, 185)                \
  X(RecordRead, 186)                \
  X(SelectionCriteria, 193)         \
  X(Criterion, 194)                 \
  X(Range, 199)                     \
  X(RangeByIndex, 200)              \
  X(RangeByTime, 201)               \
  X(MessageClass, 207)              \
  X(WhoHasLimits, 213)              \
  X(WhoHasObject, 214)              \
  X(AlarmSummary, 218)              \
  X(EnrollmentSummary, 220)         \
  X(EventSummary, 225)              \
  X(AcknowledgeAlarm, 169)          \
  X(CovNotification, 170)           \
  X(NoParameters, 173)              \
  X(GetEnrollmentSummary, 174)      \
  X(SubscribeCov, 176)              \
  X(SubscribeCovProperty, 177)      \
  X(GetEventInformation, 178)       \
  X(LifeSafetyOpRequest, 179)       \
  X(AtomicReadFile, 183)            \
  X(AtomicWriteFile, 187)           \
  X(ListElement, 188)               \
  X(CreateObject, 190)              \
  X(ObjectIdOnly, 191)              \
  X(ReadProperty, 192)              \
  X(ReadPropertyConditional, 195)   \
  X(ReadPropertyMultiple, 196)      \
  X(WriteProperty, 197)             \
  X(WritePropertyMultiple, 198)     \
  X(ReadRange, 204)                 \
  X(CommunicationControl, 205)      \
  X(PrivateTransfer, 206)           \
  X(TextMessage, 208)               \
  X(ReinitializeDevice, 209)        \
  X(IAm, 210)                       \
  X(IHave, 211)                     \
  X(TimeSynchronization, 212)       \
  X(WhoHas, 215)                    \
  X(WhoIs, 216)                     \
  X(GetAlarmSummaryAck, 217)        \
  X(GetEnrollmentSummaryAck, 219)   \
  X(GetEventInformationAck, 224)    \
  X(AtomicReadFileAck, 228)         \
  X(AtomicWriteFileAck, 229)        \
  X(CreateObjectAck, 230)           \
  X(ReadPropertyAck, 231)           \
  X(ReadConditionalAck, 232)        \
  X(ReadPropertyMultipleAck, 233)   \
  X(ReadRangeAck, 234)              \
  X(PrivateTransferAck, 235)        \
  X(ChangeListError, 236)           \
  X(CreateObjectError, 237)         \
  X(WriteMultipleError, 238)        \
  X(PrivateTransferError, 239)

// Each entry becomes one constant named AsnRow plus the entry's name. Declaring it inline
// constexpr lets every file that includes this header share a single definition that is usable at
// compile time. The macro is undefined right after use so its name does not leak to includers.
#define ASN_SCHEMA_ROW_CONSTANT(name, row) inline constexpr uint16_t AsnRow##name = row;
// For example, X(Unsigned, 3) expands to AsnRowUnsigned = 3, and X(PropertyValue, 100) expands to
// AsnRowPropertyValue = 100.
ASN_SCHEMA_ROWS(ASN_SCHEMA_ROW_CONSTANT)
#undef ASN_SCHEMA_ROW_CONSTANT

// An Error's class and code are enumerations extensible up to 65535, as
// an event state and an event type are; a row holds no more than the tag
// and that bound, so the same rows check both.
inline constexpr uint16_t AsnRowErrorClass = AsnRowEventState;
// Both aliases are defined outside ASN_SCHEMA_ROWS, so kAsnSchemaRowNames has no ErrorClass or
// ErrorCode entry. Text read through that table must name these rows EventState and EventType.
inline constexpr uint16_t AsnRowErrorCode = AsnRowEventType;

// Pairs the spelling of a row name with its row number, so text such as the property table's can
// be turned into a row index.
struct AsnSchemaRowName {
  // This is the bare list name, without the AsnRow prefix: "PropertyValue", not
  // "AsnRowPropertyValue". Comparing string_views is exact and case-sensitive. The view points at
  // a string literal produced by stringizing, so it stays valid for the whole program.
  std::string_view name;
  // This is the same number the matching AsnRow constant holds.
  uint16_t row;
};

// #name turns the identifier into a string literal, so X(Date, 37) becomes {"Date", 37}. The
// trailing comma after each entry is accepted in a braced initializer, including after the last
// one.
#define ASN_SCHEMA_ROW_NAME(name, row) {#name, row},
// The array's size is deduced from the list, one element per entry and in the list's order. Adding
// or removing an entry in ASN_SCHEMA_ROWS therefore updates both the constants and this table
// together.
inline constexpr AsnSchemaRowName kAsnSchemaRowNames[] = {ASN_SCHEMA_ROWS(ASN_SCHEMA_ROW_NAME)};
#undef ASN_SCHEMA_ROW_NAME
