// Syntax check of whole service parameters by PDU kind, against encodings
// written out by hand from the BACnet encoding rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bacnet/asn_check.h"
#include "bacnet/asn_status.h"
#include "tests/bacnet/support/hex.h"

namespace {

// Selects which of the four checkers `Check` calls for a row; the confirmed and complex-ACK
// checkers return a 32-bit result, while the unconfirmed and error checkers return a truth value.
enum class Pdu {
  Confirmed,
  Unconfirmed,
  ComplexAck,
  Error
};

// Runs the checker for `pdu` and brings the results to one scale so a single `expected` column
// serves every row. Confirmed and complex-ACK results pass through unchanged, with 0 for
// acceptance, as the corpus test also assumes. Unconfirmed and error results become 1 for accepted
// and 0 for refused.
uint32_t Check(Pdu pdu, uint32_t service, const std::vector<uint8_t>& octets) {
  // The checkers take a 32-bit length, so the vector's size is narrowed here.
  const auto n = static_cast<uint32_t>(octets.size());
  switch (pdu) {
    case Pdu::Confirmed:
      return AsnCheckConfirmedRequest(service, octets.data(), n);
    case Pdu::Unconfirmed:
      // The truth value is mapped to 1 or 0, so `expected` is 1 for an accepted unconfirmed
      // request and 0 for a refused one.
      return AsnCheckUnconfirmedRequest(service, octets.data(), n) ? 1 : 0;
    case Pdu::ComplexAck:
      return AsnCheckComplexAck(service, octets.data(), n);
    case Pdu::Error:
      // Error PDUs follow the same 1/0 mapping as unconfirmed requests.
      return AsnCheckErrorPdu(service, octets.data(), n) ? 1 : 0;
  }
  // Reached only if `pdu` holds a value outside the four enumerators. All ones differs from both 0
  // and 1, so such a row could never match an accept or refuse expectation.
  return 0xFFFFFFFF;
}

// One table row. `name` becomes the test's name suffix, so it must be unique and use only letters,
// digits and underscores, or the instantiation is rejected.
struct Case {
  const char* name;
  Pdu pdu;
  uint32_t service;
  // Hex text with octets separated by spaces, converted by `Hex` when the test runs. An empty
  // string gives an empty parameter buffer.
  std::string octets;
  uint32_t expected;  // server result, complex-ACK result, or 1/0 for accepted/refused
};

// ReadProperty of device 123, object-name.
const std::string kReadProperty = "0C 02 00 00 7B 19 4D";
// WriteProperty of analog-input 1, present-value, with the value wrapped in
// `depth` nested constructed levels.
std::string WriteNested(int depth) {
  // The opening and closing octets around the value stay fixed while `depth` pairs of 0E/0F are
  // added inside them. For example, depth 2 gives "3E 0E 0E 44 3F 80 00 00 0F 0F 3F". The
  // Nesting32Accepted and Nesting33Refused rows place the limit between 32 and 33 levels.
  return "0C 00 00 00 01 19 55 3E " + Repeat("0E ", depth) + "44 3F 80 00 00 " +
         Repeat("0F ", depth) + "3F";
}
// The complex-ACK counterpart of `WriteNested`, nesting 2E/2F pairs inside the value. It drives
// the 32-accepted and 33-refused (`ASN_TOO_DEEP`) rows for ReadProperty ACKs.
std::string ReadAckNested(int depth) {
  return "0C 00 00 00 01 19 55 3E " + Repeat("2E ", depth) + "21 01 " + Repeat("2F ", depth) + "3F";
}
// ConfirmedEventNotification up to and including eventType.
std::string EventHead(const std::string& eventType) {
  // `eventType` is spliced in after the fixed prefix, and a trailing space is added so the next
  // piece can be appended directly.
  return "09 01 1C 02 00 00 01 2C 00 00 00 01 3E 19 05 3F 49 01 59 64 69 " + eventType + " ";
}
// The shared head for all confirmed event-notification rows except the extended ones, which call
// `EventHead` with a different event type.
const std::string kEventHead = EventHead("00");  // change-of-bitstring
// Wraps the given bit-string element in the event-values part. The alarm rows pass `kOneBit`, and
// the 80- and 88-bit rows pass longer strings to probe the size bound.
std::string EventValues(const std::string& bits) { return "CE 0E " + bits + " 1A 04 00 0F CF"; }
// An extended notification (event type 9) of vendor 5, type 1: a REAL, then
// the given parameter, alarm with all its optional elements.
std::string ExtendedNotification(const std::string& parameter) {
  // `parameter` is the only element that varies. The property-value form is accepted, while the
  // reference form and the value with a non-device identifier are refused, in both the confirmed
  // and unconfirmed tables.
  return EventHead("09") + "89 00 99 00 A9 00 B9 03 CE 9E 09 05 19 01 2E 44 3F 80 00 00 " +
         parameter + " 2F 9F CF";
}
// [0] BACnetDeviceObjectPropertyValue: device 1, analog-input 1,
// present-value, the value 42.0.
const std::string kPropertyValueParameter =
    "0E 0C 02 00 00 01 1C 00 00 00 01 29 55 4E 44 42 28 00 00 4F 0F";
// [0] BACnetDeviceObjectPropertyReference: analog-input 1, present-value.
const std::string kReferenceParameter = "0E 0C 00 00 00 01 19 55 0F";
// The bit-string element passed to `EventValues` in the alarm rows that are not about bit-string
// length.
const std::string kOneBit = "0A 07 80";
// The file-identifier prefix of every WriteFile row. It ends in a space so the record or stream
// part can be appended directly.
const std::string kFile = "C4 02 80 00 01 ";

// The same table feeds both the parameterized suite and the bounds test, so each row added here is
// also truncated and altered there. Expected values are mostly raw result codes, with some
// complex-ACK rows using the `ASN_` constants. The WriteFile count rows show that a record count
// must equal the records actually present: two counted with one given is refused, and a count
// below all ones that no list could reach is refused the same way.
const Case kCases[] = {
    // ReadProperty
    {"ReadPropertyAccepted", Pdu::Confirmed, 12, kReadProperty, 0},
    {"ReadPropertyWithIndex", Pdu::Confirmed, 12, kReadProperty + " 29 03", 0},
    {"ExtraOctet", Pdu::Confirmed, 12, kReadProperty + " 00", 0x60000007},
    {"MissingPropertyIdentifier", Pdu::Confirmed, 12, "0C 02 00 00 7B", 0x60000005},
    {"MissingObjectIdentifier", Pdu::Confirmed, 12, "19 4D", 0x60000005},
    {"LongerLengthFormThanNeeded", Pdu::Confirmed, 12, "0C 02 00 00 7B 1D 04 00 00 00 4D",
     0x60000004},
    {"ObjectIdentifierTruncated", Pdu::Confirmed, 12, "0C 02 00 00", 0x60000004},
    {"ObjectIdentifierShort", Pdu::Confirmed, 12, "0B 02 00 00 19 4D", 0x60000004},
    // Property identifiers take one to four octets: newer revisions of
    // BACnet number standard properties above 22 bits.
    {"PropertyOfTwentyTwoBits", Pdu::Confirmed, 12, "0C 02 00 00 7B 1B 3F FF FF", 0},
    {"PropertyAboveTwentyTwoBits", Pdu::Confirmed, 12, "0C 02 00 00 7B 1B 40 00 00", 0},
    {"PropertyOfFourOctets", Pdu::Confirmed, 12, "0C 02 00 00 7B 1C FF FF FF FF", 0},
    {"PropertyFiveOctets", Pdu::Confirmed, 12, "0C 02 00 00 7B 1D 05 00 00 00 00 4D", 0x60000006},
    {"ExtendedTagNumberBelow15", Pdu::Confirmed, 12, "0C 02 00 00 7B F9 0E 4D", 0x60000004},
    {"ApplicationTagInPlaceOfContext", Pdu::Confirmed, 12, "C4 02 00 00 7B 19 4D", 0x60000005},
    // An array index runs from 0 to 2^31 - 1: all ones is the records' "no
    // index", and the encoders write no index above 31 bits.
    {"ReadPropertyIndexOf31Bits", Pdu::Confirmed, 12, kReadProperty + " 2C 7F FF FF FF", 0},
    {"ReadPropertyIndexAllOnes", Pdu::Confirmed, 12, kReadProperty + " 2C FF FF FF FF", 0x60000006},
    {"ReadPropertyIndexAbove31Bits", Pdu::Confirmed, 12, kReadProperty + " 2C 80 00 00 00",
     0x60000006},
    {"ReadMultipleIndexAllOnes", Pdu::Confirmed, 14, "0C 00 00 00 01 1E 09 55 1C FF FF FF FF 1F",
     0x60000006},
    {"WritePropertyIndexAllOnes", Pdu::Confirmed, 15,
     "0C 00 00 00 01 19 55 2C FF FF FF FF 3E 44 3F 80 00 00 3F", 0x60000006},
    // Unknown services and services without parameters
    {"ServiceVtOpen", Pdu::Confirmed, 21, kReadProperty, 0x60000009},
    {"ServiceRequestKey", Pdu::Confirmed, 25, "", 0x60000009},
    {"Service30", Pdu::Confirmed, 30, "", 0x60000009},
    {"ServiceOutsideOctet", Pdu::Confirmed, 256 + 12, kReadProperty, 0x60000009},
    {"GetAlarmSummaryEmpty", Pdu::Confirmed, 3, "", 0},
    {"GetAlarmSummaryWithOctet", Pdu::Confirmed, 3, "09 01", 0x60000007},
    // Nesting inside an any-value field
    {"Nesting32Accepted", Pdu::Confirmed, 15, WriteNested(32), 0},
    {"Nesting33Refused", Pdu::Confirmed, 15, WriteNested(33), 0x60000001},
    {"WritePriority16", Pdu::Confirmed, 15, WriteNested(0) + " 49 10", 0},
    {"WritePriority17", Pdu::Confirmed, 15, WriteNested(0) + " 49 11", 0x60000006},
    {"WritePriority0", Pdu::Confirmed, 15, WriteNested(0) + " 49 00", 0x60000006},
    {"AnyValueUnclosed", Pdu::Confirmed, 15, "0C 00 00 00 01 19 55 3E 44 3F 80 00 00", 0x60000005},
    {"AnyValueClosingMismatch", Pdu::Confirmed, 15, "0C 00 00 00 01 19 55 3E 0E 1F 3F", 0x60000004},
    // Character strings
    {"ReinitializeCharacterSet6", Pdu::Confirmed, 20, "09 00 1A 06 41", 0x80050029},
    {"ReinitializePasswordAnsi", Pdu::Confirmed, 20, "09 01 1C 00 41 42 43", 0},
    {"ReinitializePasswordWithZero", Pdu::Confirmed, 20, "09 01 1C 00 41 00 43", 0x60000006},
    {"ReinitializeStateAtBound", Pdu::Confirmed, 20, "09 07", 0x60000008},
    {"CommunicationControlPassword160", Pdu::Confirmed, 17, "19 01 2D A1 00 " + Repeat("61 ", 160),
     0},
    {"CommunicationControlPassword161", Pdu::Confirmed, 17, "19 01 2D A2 00 " + Repeat("61 ", 161),
     0x60000006},
    {"AcknowledgeSourceSet6", Pdu::Confirmed, 0,
     "09 01 1C 00 00 00 01 29 03 3E 19 01 3F 4A 06 41 5E 19 02 5F", 0x80050029},
    {"TimeStampOfNoKnownKind", Pdu::Confirmed, 0,
     "09 01 1C 00 00 00 01 29 03 3E 49 01 3F 4A 00 41 5E 19 02 5F", 0x60000003},
    {"AcknowledgeAlarmAccepted", Pdu::Confirmed, 0,
     "09 01 1C 00 00 00 01 29 03 3E 19 01 3F 4A 00 41 5E 19 02 5F", 0},
    // Event notification: bit strings and the notify-type selector
    {"EventNotificationAlarm", Pdu::Confirmed, 2,
     kEventHead + "89 00 99 00 A9 00 B9 03 " + EventValues(kOneBit), 0},
    {"BitString80Bits", Pdu::Confirmed, 2,
     kEventHead + "89 00 99 00 A9 00 B9 03 " + EventValues("0D 0B 00 " + Repeat("FF ", 10)), 0},
    {"BitString88Bits", Pdu::Confirmed, 2,
     kEventHead + "89 00 99 00 A9 00 B9 03 " + EventValues("0D 0C 00 " + Repeat("FF ", 11)),
     0x60000006},
    {"StatusFlagsOfThreeBits", Pdu::Confirmed, 2,
     kEventHead + "89 00 99 00 A9 00 B9 03 CE 0E 0A 07 80 1A 05 00 0F CF", 0x60000004},
    {"AckNotificationOmitsOptional", Pdu::Confirmed, 2, kEventHead + "89 02 B9 03", 0},
    {"AckNotificationNeedsToState", Pdu::Confirmed, 2, kEventHead + "89 02", 0x60000005},
    // An ack-notification carries no ack required, from state or event values.
    {"AckNotificationWithAckRequired", Pdu::Confirmed, 2, kEventHead + "89 02 99 00 B9 03",
     0x80050007},
    {"AckNotificationWithFromState", Pdu::Confirmed, 2, kEventHead + "89 02 A9 00 B9 03",
     0x80050007},
    {"AckNotificationWithEventValues", Pdu::Confirmed, 2,
     kEventHead + "89 02 B9 03 " + EventValues(kOneBit), 0x80050007},
    {"AlarmNeedsAckRequired", Pdu::Confirmed, 2,
     kEventHead + "89 00 A9 00 B9 03 " + EventValues(kOneBit), 0x60000005},
    {"AlarmNeedsEventValues", Pdu::Confirmed, 2, kEventHead + "89 00 99 00 A9 00 B9 03",
     0x60000005},
    {"NotifyTypeAtBound", Pdu::Confirmed, 2, kEventHead + "89 03 B9 03", 0x60000008},
    {"ContextBooleanTwo", Pdu::Confirmed, 2,
     kEventHead + "89 00 99 02 A9 00 B9 03 " + EventValues(kOneBit), 0x60000006},
    // Extended notifications carry property values, not references
    {"ExtendedNotificationPropertyValue", Pdu::Confirmed, 2,
     ExtendedNotification(kPropertyValueParameter), 0},
    {"ExtendedNotificationPropertyValueWithIndex", Pdu::Confirmed, 2,
     ExtendedNotification("0E 0C 02 00 00 01 1C 00 00 00 01 29 57 39 02 4E 00 4F 0F"), 0},
    {"ExtendedNotificationReference", Pdu::Confirmed, 2, ExtendedNotification(kReferenceParameter),
     0x60000004},
    {"ExtendedNotificationValueOfNoDevice", Pdu::Confirmed, 2,
     ExtendedNotification("0E 0C 00 00 00 01 1C 00 00 00 01 29 55 4E 44 42 28 00 00 4F 0F"),
     0x60000004},
    {"NotInitiatedByDevice", Pdu::Confirmed, 2,
     "09 01 1C 00 00 00 01 2C 00 00 00 01 3E 19 05 3F 49 01 59 64 69 00 89 02 B9 03", 0x80050007},
    // Lists that must not be empty, and counts that must agree
    {"ReadMultipleAccepted", Pdu::Confirmed, 14, "0C 00 00 00 01 1E 09 55 09 4D 1F", 0},
    {"ReadMultipleNoSpecification", Pdu::Confirmed, 14, "", 0x60000005},
    {"ReadMultipleNoProperty", Pdu::Confirmed, 14, "0C 00 00 00 01 1E 1F", 0x60000005},
    {"WriteMultipleNoValue", Pdu::Confirmed, 16, "0C 00 00 00 01 1E 1F", 0x60000005},
    {"WriteFileRecordsAgree", Pdu::Confirmed, 7, kFile + "1E 31 00 21 02 61 41 61 42 1F", 0},
    {"WriteFileNoRecords", Pdu::Confirmed, 7, kFile + "1E 31 00 21 00 1F", 0},
    {"WriteFileFewerRecords", Pdu::Confirmed, 7, kFile + "1E 31 00 21 02 61 41 1F", 0x80050007},
    {"WriteFileRecordsMissing", Pdu::Confirmed, 7, kFile + "1E 31 00 21 01 1F", 0x80050007},
    {"WriteFileCountAllOnes", Pdu::Confirmed, 7, kFile + "1E 31 00 24 FF FF FF FF 1F", 0x60000006},
    {"WriteFileCountBeyondAnyList", Pdu::Confirmed, 7, kFile + "1E 31 00 24 80 00 00 00 61 41 1F",
     0x80050007},
    {"WriteFileCountAllOnesButOne", Pdu::Confirmed, 7, kFile + "1E 31 00 24 FF FF FF FE 1F",
     0x80050007},
    {"WriteFileStream", Pdu::Confirmed, 7, kFile + "0E 31 00 62 41 42 0F", 0},
    {"SubscribeCovBooleanTwo", Pdu::Confirmed, 5, "09 12 1C 00 00 00 0A 29 02 39 0F", 0x60000006},
    {"SubscribeCovAccepted", Pdu::Confirmed, 5, "09 12 1C 00 00 00 0A 29 01 39 0F", 0},
    {"ReadRangeByPosition", Pdu::Confirmed, 26, "0C 05 00 00 01 19 83 3E 21 01 31 0A 3F", 0},
    // Every request form that names a property, with property 4194342
    // (40 00 26) of lighting-output 1 or 4294967295, as a current client
    // sends them; five octets are one too many.
    {"ReadPropertyNewProperty", Pdu::Confirmed, 12, "0C 0D 80 00 01 1B 40 00 26", 0},
    {"ReadMultipleNewProperties", Pdu::Confirmed, 14,
     "0C 0D 80 00 01 1E 09 55 0B 40 00 26 0C FF FF FF FF 1F", 0},
    {"ReadMultiplePropertyOfFiveOctets", Pdu::Confirmed, 14,
     "0C 0D 80 00 01 1E 0D 05 01 00 00 00 00 1F", 0x60000006},
    {"WritePropertyNewProperty", Pdu::Confirmed, 15, "0C 0D 80 00 01 1B 40 00 26 3E 91 01 3F", 0},
    {"WritePropertyOfFiveOctets", Pdu::Confirmed, 15,
     "0C 0D 80 00 01 1D 05 01 00 00 00 00 3E 91 01 3F", 0x60000006},
    {"WriteMultipleNewProperty", Pdu::Confirmed, 16, "0C 0D 80 00 01 1E 0B 40 00 26 2E 91 01 2F 1F",
     0},
    {"AddListElementNewProperty", Pdu::Confirmed, 8, "0C 0D 80 00 01 1B 40 00 26 3E 21 01 3F", 0},
    {"CreateObjectNewProperty", Pdu::Confirmed, 10, "0E 09 36 0F 1E 0B 40 00 26 2E 91 01 2F 1F", 0},
    {"ReadConditionalNewProperties", Pdu::Confirmed, 13,
     "0E 09 00 1E 0B 40 00 26 29 00 3E 91 01 3F 1F 0F 1E 0C FF FF FF FF 1F", 0},
    {"ReadRangeNewProperty", Pdu::Confirmed, 26, "0C 05 00 00 01 1B 40 00 26", 0},
    {"SubscribeCovPropertyNewProperty", Pdu::Confirmed, 28,
     "09 12 1C 0D 80 00 01 29 01 39 0F 4E 0B 40 00 26 4F", 0},
    {"CovNotificationNewProperty", Pdu::Confirmed, 1,
     "09 07 1C 02 00 03 E9 2C 0D 80 00 01 39 00 4E 0B 40 00 26 2E 44 41 AC 00 00 2F 4F", 0},

    // Unconfirmed requests
    {"WhoIsEmpty", Pdu::Unconfirmed, 8, "", 1},
    {"WhoIsRange", Pdu::Unconfirmed, 8, "09 00 1B 3F FF FF", 1},
    {"WhoIsInstanceTooLarge", Pdu::Unconfirmed, 8, "09 00 1B 40 00 00", 0},
    {"WhoIsExtraOctet", Pdu::Unconfirmed, 8, "09 00 19 0A 00", 0},
    {"IAm", Pdu::Unconfirmed, 0, "C4 02 00 00 01 22 05 C4 91 03 21 0F", 1},
    {"IAmNotDevice", Pdu::Unconfirmed, 0, "C4 00 00 00 01 22 05 C4 91 03 21 0F", 0},
    {"IAmSegmentationAtBound", Pdu::Unconfirmed, 0, "C4 02 00 00 01 22 05 C4 91 04 21 0F", 0},
    {"WhoHasName", Pdu::Unconfirmed, 7, "3B 00 41 42", 1},
    {"WhoHasLimitsAndObject", Pdu::Unconfirmed, 7, "09 00 19 0A 2C 00 00 00 05", 1},
    {"WhoHasNoObject", Pdu::Unconfirmed, 7, "09 00 19 0A", 0},
    {"TimeSynchronization", Pdu::Unconfirmed, 6, "A4 7A 0C 0A 04 B4 0C 00 00 00", 1},
    {"UtcTimeSynchronization", Pdu::Unconfirmed, 9, "A4 7A 0C 0A 04 B4 0C 00 00 00", 1},
    {"UnconfirmedService10", Pdu::Unconfirmed, 10, "", 0},
    {"UnconfirmedExtendedNotification", Pdu::Unconfirmed, 3,
     ExtendedNotification(kPropertyValueParameter), 1},
    {"UnconfirmedExtendedNotificationReference", Pdu::Unconfirmed, 3,
     ExtendedNotification(kReferenceParameter), 0},
    // Found by fuzz_datatype (fuzz/corpus/datatype/event-notif-request-ack-event-values):
    // buffer-ready values of earlier revisions in an ack-notification.
    {"UnconfirmedAckNotificationWithEventValues", Pdu::Unconfirmed, 3,
     "09 01 1C 02 01 01 04 2C 01 40 00 02 3E 19 05 3F 49 01 59 64 69 07 89 02 B9 03 CE 7E 0C 02 "
     "01 01 04 1C 05 01 01 20 2E A4 7C 05 11 05 B4 06 E0 FF 00 2F 3E A4 7C 05 11 F8 B4 0C 00 00 00 "
     "3F 7F CF",
     0},
    {"UnconfirmedCovSharesRoot", Pdu::Unconfirmed, 2,
     "09 00 1C 02 00 00 01 2C 00 00 00 01 39 00 4E 09 55 2E 44 00 00 00 00 2F 4F", 1},
    {"UnconfirmedCovNewProperty", Pdu::Unconfirmed, 2,
     "09 07 1C 02 00 03 E9 2C 0D 80 00 01 39 00 4E 0B 40 00 26 2E 44 41 AC 00 00 2F 4F", 1},

    // Complex ACKs
    {"ReadPropertyAck", Pdu::ComplexAck, 12, "0C 02 00 00 7B 19 4D 3E 74 00 41 42 43 3F", 0},
    {"ReadPropertyAckNesting32", Pdu::ComplexAck, 12, ReadAckNested(32), 0},
    {"ReadPropertyAckNesting33", Pdu::ComplexAck, 12, ReadAckNested(33), ASN_TOO_DEEP},
    {"ReadPropertyAckUnclosed", Pdu::ComplexAck, 12, "0C 02 00 00 7B 19 4D 3E 21 01", ASN_BAD_PDU},
    {"ReadPropertyAckExtraOctet", Pdu::ComplexAck, 12, "0C 02 00 00 7B 19 4D 3E 21 01 3F 00",
     ASN_BAD_PDU},
    {"ReadPropertyAckIndexOf31Bits", Pdu::ComplexAck, 12,
     "0C 02 00 00 7B 19 4C 2C 7F FF FF FF 3E C4 00 00 00 01 3F", 0},
    {"ReadPropertyAckIndexAllOnes", Pdu::ComplexAck, 12,
     "0C 02 00 00 7B 19 4C 2C FF FF FF FF 3E C4 00 00 00 01 3F", ASN_BAD_PDU},
    {"ReadMultipleAckIndexAllOnes", Pdu::ComplexAck, 14,
     "0C 00 00 00 01 1E 29 57 3C FF FF FF FF 4E 00 4F 1F", ASN_BAD_PDU},
    {"SubscribeCovAckEmpty", Pdu::ComplexAck, 5, "", 0},
    {"SubscribeCovAckWithOctet", Pdu::ComplexAck, 5, "00", ASN_BAD_PDU},
    {"ReadMultipleAck", Pdu::ComplexAck, 14,
     "0C 00 00 00 01 1E 29 55 4E 44 42 28 00 00 4F 29 4D 5E 91 02 91 20 5F 1F", 0},
    {"ReadMultipleAckEmpty", Pdu::ComplexAck, 14, "", ASN_BAD_PDU},
    {"ReadFileAckRecords", Pdu::ComplexAck, 6, "11 1E 31 00 21 01 62 41 42 1F", 0},
    {"ReadFileAckBooleanTwo", Pdu::ComplexAck, 6, "12 1E 31 00 21 01 62 41 42 1F", ASN_BAD_PDU},
    {"CreateObjectAck", Pdu::ComplexAck, 10, "C4 00 00 00 07", 0},
    {"GetAlarmSummaryAck", Pdu::ComplexAck, 3,
     "C4 00 00 00 01 91 01 82 05 E0 C4 00 00 00 02 91 00 82 05 E0", 0},
    {"GetAlarmSummaryAckNothingInAlarm", Pdu::ComplexAck, 3, "", 0},
    {"GetEnrollmentSummaryAck", Pdu::ComplexAck, 4,
     "C4 00 00 00 01 91 00 91 00 21 01 C4 00 00 00 02 91 02 91 03 21 FF 22 01 00", 0},
    {"GetEnrollmentSummaryAckNothingEnrolled", Pdu::ComplexAck, 4, "", 0},
    {"GetEnrollmentSummaryAckPriorityMissing", Pdu::ComplexAck, 4, "C4 00 00 00 01 91 00 91 00",
     65},
    {"GetEventInformationAck", Pdu::ComplexAck, 29,
     "0E 0C 00 00 00 01 19 03 2A 05 60 3E 0C 0A 00 00 00 19 00 19 00 3F 49 00 5A 05 E0 6E 21 01 21 "
     "02 21 03 6F 0F 19 00",
     0},

    // Error PDUs
    {"ReadPropertyError", Pdu::Error, 12, "91 02 91 20", 1},
    {"ErrorCodeMissing", Pdu::Error, 12, "91 02", 0},
    {"ErrorExtraOctet", Pdu::Error, 12, "91 02 91 20 00", 0},
    {"ErrorService127", Pdu::Error, 127, "91 02 91 20", 1},
    {"ErrorService22Unknown", Pdu::Error, 22, "91 02 91 20", 0},
    {"ErrorService30Unknown", Pdu::Error, 30, "91 02 91 20", 0},
    {"ChangeListError", Pdu::Error, 8, "0E 91 02 91 20 0F 19 01", 1},
    {"CreateObjectError", Pdu::Error, 10, "0E 91 02 91 20 0F 19 01", 1},
    {"WriteMultipleError", Pdu::Error, 16, "0E 91 02 91 25 0F 1E 0C 00 00 00 01 19 55 1F", 1},
    {"WriteMultipleErrorNewProperty", Pdu::Error, 16,
     "0E 91 02 91 25 0F 1E 0C 0D 80 00 01 1B 40 00 26 1F", 1},
    {"WriteMultipleErrorIndexAllOnes", Pdu::Error, 16,
     "0E 91 02 91 25 0F 1E 0C 00 00 00 01 19 55 2C FF FF FF FF 1F", 0},
    {"PrivateTransferError", Pdu::Error, 18, "0E 91 05 91 00 0F 19 07 29 01", 1},
    {"PrivateTransferErrorPlainPair", Pdu::Error, 18, "91 05 91 00", 0},
};

// An empty fixture that only binds `Case` as the parameter type.
class CheckApdu : public testing::TestWithParam<Case> {};

TEST_P(CheckApdu, GivesExpectedResult) {
  // A reference into the `kCases` element that `ValuesIn` supplied for this instance.
  const Case& c = GetParam();
  // The hex is converted anew for each test, so rows share no buffers.
  EXPECT_EQ(Check(c.pdu, c.service, Hex(c.octets)), c.expected);
}

// Produces one test per row, named `Table/CheckApdu.GivesExpectedResult/` followed by the row's
// name.
INSTANTIATE_TEST_SUITE_P(Table, CheckApdu, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           // The name is copied into a `std::string`, as the name generator must
                           // return one.
                           return std::string(info.param.name);
                         });

// Every proper prefix and every one-octet change of every vector, each in an
// allocation of exactly its own length so that a read past the end is caught
// by the address sanitizer; and nothing is accepted from a null buffer.
TEST(CheckApduBounds, TruncatedAndAlteredInputsStayInside) {
  // Results are discarded throughout this loop; only a crash or a sanitizer report fails it.
  for (const Case& c : kCases) {
    const std::vector<uint8_t> whole = Hex(c.octets);
    // `n` runs from 0 to one less than the full size, so the empty buffer is included and the
    // whole vector is not.
    for (size_t n = 0; n < whole.size(); ++n) {
      // Each prefix is a fresh vector rather than a view of `whole`, so it has its own allocation.
      // The cast keeps the iterator arithmetic signed.
      std::vector<uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
      Check(c.pdu, c.service, prefix);
    }
    // For a row of k octets this makes 7·k altered copies, each of the same length as the
    // original.
    for (size_t i = 0; i < whole.size(); ++i) {
      for (uint32_t v : {0x00u, 0x0Eu, 0x0Fu, 0x5Du, 0xF8u, 0xFEu, 0xFFu}) {
        std::vector<uint8_t> altered = whole;
        // Only one octet differs per copy. When `v` equals the original octet, the copy is
        // identical to `whole`.
        altered[i] = static_cast<uint8_t>(v);
        Check(c.pdu, c.service, altered);
      }
    }
  }
  // A null buffer with a nonzero length must be refused rather than read. The confirmed checker
  // returns a result code, and the unconfirmed checker returns false.
  EXPECT_EQ(AsnCheckConfirmedRequest(12, nullptr, 7), 0x60000004u);
  EXPECT_FALSE(AsnCheckUnconfirmedRequest(8, nullptr, 3));
}

}  // namespace

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The fuzz seeds must stay valid APDUs, or the fuzzer starts from noise;
// inputs kept as regressions ("regression-*") need only not crash.
TEST(CheckApduCorpus, SeedsAreAccepted) {
  // Counts only the files actually checked; regression inputs are skipped before this is
  // incremented.
  size_t seeds = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(VELMORA_SOURCE_DIR "/fuzz/corpus/apdu")) {
    // The file name is taken first so that both the skip test and the failure messages can use it.
    const std::string name = entry.path().filename().string();
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from parsing as a function
    // declaration.
    const std::vector<uint8_t> octets((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
    // Regression inputs are read but never checked; the name must begin with the prefix, since
    // `rfind` at position 0 matches only there.
    if (name.rfind("regression-", 0) == 0) continue;
    // `ASSERT` leaves the whole test on the first seed shorter than two octets, so later files go
    // unchecked.
    ASSERT_GE(octets.size(), 2u) << name;
    // In a seed's layout, octet 0 selects the check, octet 1 is the service or element selector,
    // and the remaining octets are the parameters.
    const std::vector<uint8_t> params(octets.begin() + 2, octets.end());
    const auto n = static_cast<uint32_t>(params.size());
    bool ok = false;
    // Kinds 0 to 3 follow the same order as `Pdu`. Each case turns its checker's own convention
    // into `ok`: a result of 0 for the 32-bit checkers, and true for the others.
    switch (octets[0]) {
      case 0:
        ok = AsnCheckConfirmedRequest(octets[1], params.data(), n) == 0;
        break;
      case 1:
        ok = AsnCheckUnconfirmedRequest(octets[1], params.data(), n);
        break;
      case 2:
        ok = AsnCheckComplexAck(octets[1], params.data(), n) == 0;
        break;
      case 3:
        ok = AsnCheckErrorPdu(octets[1], params.data(), n);
        break;
      // Any kind byte above 3 checks with a reader directly: 4 checks one element, and any other
      // value checks a sequence-of.
      default: {
        AsnCheckReader reader;
        AsnCheckReaderInit(&reader, params.data(), n);
        // Octet 1 is passed to the element or sequence-of check as its second argument.
        const uint32_t r = octets[0] == 4 ? AsnCheckElement(&reader, octets[1])
                                          : AsnCheckSequenceOf(&reader, octets[1]);
        // Both conditions are required, so a seed that leaves octets unread fails even if it
        // passes the check.
        ok = r == AsnCheckOk && reader.remaining == 0;
      }
    }
    // The file name is streamed into the message, so a failure names the seed at fault.
    EXPECT_TRUE(ok) << name;
    ++seeds;
  }
  // Guards against an empty or misplaced corpus directory, which would otherwise pass with nothing
  // checked.
  EXPECT_GE(seeds, 20u);
}

}  // namespace
