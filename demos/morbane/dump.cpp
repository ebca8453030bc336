// The dump of a device: its Object_List, then every property of each
// object, by ReadPropertyMultiple of all or, when the device cannot answer
// that, by ReadProperty over the object type's property list.
#include <cstdio>
#include <cstdlib>

#include "bacnet/asn_datatype_code.h"
#include "bacnet/bacnet_enums.h"
#include "bacnet/records_read.h"
#include "demos/common/demo_common.h"
#include "demos/common/demo_output.h"
#include "demos/morbane/morbane.h"
#include "demos/morbane/property_lists.h"
#include "runtime/apil/velmora.h"
#include "text/enum_names.h"
#include "text/status_text.h"
#include "text/value_text.h"

namespace {

// Both the first buffer size and the first *count given to ReadDeviceObjectList. A device with
// more objects makes DumpDeviceObjects grow the buffer to the length the device reports.
constexpr uint32_t kFirstCapacity = 100;
// The value record counts its buffer's bytes in 32 bits.
constexpr uint32_t kLargestCapacity = UINT32_MAX / sizeof(VelmoraObjectId);
// Room, in bytes, for one property's name text (0x8000 is 32768).
constexpr uint32_t kNameRoom = 0x8000;

// Every PrintPropertyLead call shares this buffer and overwrites it. Its text is used only by the
// fprintf right after the conversion.
char propertyName[kNameRoom];

// "      NAME : " of a property.
void PrintPropertyLead(std::FILE* out, uint32_t property) {
  VelmoraEnumToString(propertyName, kNameRoom, property, VELMORA_ENUM_PROPERTY, 0);
  std::fprintf(out, "      %s : ", propertyName);
}

// The whole value of a property (PrintValue's text).
void PrintPropertyValue(std::FILE* out, const VelmoraAnyValue* value, uint32_t type,
                        uint32_t property) {
  char text[DEMO_VALUE_ROOM];
  // The local buffer is only scratch room for the formatting. The text goes to out with no line
  // end, which the callers add.
  DemoWriteValue(out, text, sizeof text, value, type, property, -1, 0);
}

// Properties an object does not have are left out of its dump.
bool IsMissingProperty(uint32_t errorCode) {
  // Only these two codes are dropped. Any other error of a property is printed with its status, so
  // a failed read still shows in the dump.
  return errorCode == BACNET_ERROR_CODE_UNKNOWN_PROPERTY ||
         errorCode == BACNET_ERROR_CODE_UNSUPPORTED_OBJECT_TYPE;
}

// One line, so that a user sees that the object is read property by
// property and why: whatever failed, not only an Error, a Reject or an
// Abort (an answer the library could not read is one too).
void PrintReadMultiFallback(std::FILE* out, VelmoraStatus status, const VelmoraFailure* failure) {
  char detail[256];
  // withDetail is true only when the detail text has at least one character. Otherwise the "; "
  // separator and the detail are both printed as empty strings, leaving just the code and its
  // status text.
  const bool withDetail = VelmoraFailureDetailText(detail, sizeof detail, status, failure) > 0;
  std::fprintf(out,
               "   ReadPropertyMultiple failed (Velmora Status Code %d: %s%s%s), reading property "
               "by property\n",
               int(status), VelmoraStatusText(status), withDetail ? "; " : "",
               withDetail ? detail : "");
}

// Reads Object_List one array element at a time, indices 1 to length, each into buffer[i - 1] as a
// single object identifier. The caller keeps length at most the buffer's capacity. With length 0
// nothing is read and OK is returned. The first failure stops it, with the earlier elements
// already filled.
VelmoraStatus ReadElementByElement(const DeviceRecord* record,
                                   const VelmoraReadPropertyRequest* whole, uint32_t length,
                                   VelmoraObjectId* buffer, VelmoraFailure* failure) {
  // A copy, so the array index set on each pass never changes the caller's whole-list request.
  VelmoraReadPropertyRequest request = *whole;
  for (uint32_t i = 1; i <= length; ++i) {
    VelmoraAnyValue value;
    VelmoraAnyValueInit(&value, ASN_TYPE_OBJECT_ID, &buffer[i - 1], sizeof(VelmoraObjectId));
    // Object_List is a BACnet array, whose elements start at index 1. Index 0 holds its length,
    // which ReadObjectListLength reads.
    VelmoraReadPropertyRequestSetArrayIndex(&request, int32_t(i));
    VelmoraStatus status = VelmoraReadPropertyByAddress(0, &record->address, &request, nullptr,
                                                        nullptr, nullptr, &value, failure, nullptr);
    // An element that does not fit one identifier is bad data, not a short buffer. Reporting it as
    // out of space would make DumpDeviceObjects grow the buffer and read again.
    if (status == VELMORA_STATUS_VALUE_OUT_OF_SPACE) return VELMORA_STATUS_INVALID_DATA_TYPE;
    if (status != VELMORA_STATUS_OK) return status;
    if (VelmoraAnyValueGetType(&value) != ASN_TYPE_OBJECT_ID)
      return VELMORA_STATUS_INVALID_DATA_TYPE;
  }
  return VELMORA_STATUS_OK;
}

}  // namespace

// The element count comes from reading Object_List at array index 0 into a 32-bit unsigned.
// *length is cleared first so that every failure leaves it at 0.
VelmoraStatus ReadObjectListLength(uint32_t instance, const VelmoraAddress* address,
                                   uint32_t* length, VelmoraFailure* failure) {
  *length = 0;
  VelmoraObjectId device;
  VelmoraReadPropertyRequest request;
  if (!VelmoraObjectIdInit(&device, BACNET_OBJ_DEVICE, instance) ||
      !VelmoraReadPropertyRequestInit(&request, &device, BACNET_PROP_OBJECT_LIST) ||
      !VelmoraReadPropertyRequestSetArrayIndex(&request, 0))
    return VELMORA_STATUS_UNKNOWN_ERROR;
  uint32_t number = 0;
  VelmoraAnyValue value;
  VelmoraAnyValueInit(&value, ASN_TYPE_UNSIGNED, &number, sizeof number);
  VelmoraStatus status = VelmoraReadPropertyByAddress(0, address, &request, nullptr, nullptr,
                                                      nullptr, &value, failure, nullptr);
  // A count too large for 32 bits comes back as out of space. It is turned into a type error so
  // that callers never take it as a request for a bigger buffer.
  if (status == VELMORA_STATUS_VALUE_OUT_OF_SPACE) return VELMORA_STATUS_INVALID_DATA_TYPE;
  if (status != VELMORA_STATUS_OK) return status;
  if (VelmoraAnyValueGetType(&value) != ASN_TYPE_UNSIGNED) return VELMORA_STATUS_INVALID_DATA_TYPE;
  *length = number;
  return VELMORA_STATUS_OK;
}

VelmoraStatus ReadDeviceObjectList(const DeviceRecord* record, uint32_t* count,
                                   VelmoraObjectId* buffer, uint32_t capacity,
                                   VelmoraFailure* failure) {
  VelmoraObjectId device;
  VelmoraReadPropertyRequest request;
  if (!VelmoraObjectIdInit(&device, BACNET_OBJ_DEVICE, record->instance) ||
      !VelmoraReadPropertyRequestInit(&request, &device, BACNET_PROP_OBJECT_LIST))
    return VELMORA_STATUS_UNKNOWN_ERROR;
  VelmoraAnyValue value;
  // The byte size fits in 32 bits because DumpDeviceObjects never passes a capacity above
  // kLargestCapacity.
  VelmoraAnyValueInitCount(&value, ASN_TYPE_OBJECT_ID, buffer,
                           uint32_t(capacity * sizeof(VelmoraObjectId)), *count);
  VelmoraStatus status = VelmoraReadPropertyByAddress(0, &record->address, &request, nullptr,
                                                      nullptr, nullptr, &value, failure, nullptr);
  if (status == VELMORA_STATUS_OK) {
    if (VelmoraAnyValueGetType(&value) != ASN_TYPE_OBJECT_ID)
      return VELMORA_STATUS_INVALID_DATA_TYPE;
    *count = VelmoraAnyValueGetCount(&value);
    return VELMORA_STATUS_OK;
  }
  // An Error, Reject or Abort answer means the device would not send the whole list in one reply,
  // so the list is read again piece by piece.
  const bool refused = status == VELMORA_STATUS_BACNET_ERROR ||
                       status == VELMORA_STATUS_BACNET_REJECT ||
                       status == VELMORA_STATUS_BACNET_ABORT;
  // Any other failure is returned as it is. Only a full buffer or a refusal goes on to read the
  // length.
  if (status != VELMORA_STATUS_VALUE_OUT_OF_SPACE && !refused) return status;
  uint32_t length = 0;
  // The length is needed in both cases: after out of space it gives the room to ask for, after a
  // refusal the number of elements to read. If this read fails, its status replaces the first one.
  VelmoraStatus lengthStatus =
      ReadObjectListLength(record->instance, &record->address, &length, failure);
  if (lengthStatus != VELMORA_STATUS_OK) return lengthStatus;
  *count = length;
  // Example: capacity 100 and a reported length of 250 give *count 250 and out of space, and the
  // caller reallocates for 250. A whole read that ran out of space is still reported as out of
  // space even when the length fits, and the caller's loop then stops.
  if (status == VELMORA_STATUS_VALUE_OUT_OF_SPACE || length > capacity)
    return VELMORA_STATUS_VALUE_OUT_OF_SPACE;
  return ReadElementByElement(record, &request, length, buffer, failure);
}

void DumpDeviceObjects(const DeviceRecord* record) {
  uint32_t capacity = kFirstCapacity;
  uint32_t count = kFirstCapacity;
  // Stays the result when the very first allocation fails, so the failure is then reported as out
  // of resources.
  VelmoraStatus status = VELMORA_STATUS_OUT_OF_RESOURCES;
  VelmoraObjectId* buffer = nullptr;
  VelmoraFailure failure{};
  bool grown = true;
  for (;;) {
    // realloc of the null buffer acts as malloc on the first pass. A capacity past
    // kLargestCapacity counts as a failed allocation, so the byte count never wraps. On failure
    // the old buffer stays valid and is freed below.
    void* larger = capacity <= kLargestCapacity
                       ? std::realloc(buffer, capacity * sizeof(VelmoraObjectId))
                       : nullptr;
    if (!larger) {
      grown = false;
      break;
    }
    buffer = static_cast<VelmoraObjectId*>(larger);
    const uint32_t had = capacity;
    status = ReadDeviceObjectList(record, &count, buffer, capacity, &failure);
    // After out of space, count is the room the device needs; after success, the number of
    // identifiers read. Example: had 100 and 250 needed reads again with 250; if that read still
    // needs 250, 250 <= 250 ends the loop.
    capacity = count;
    // A list that does not fit a buffer of the length the device tells
    // would be read again and again.
    if (status != VELMORA_STATUS_VALUE_OUT_OF_SPACE || capacity <= had) break;
  }
  // Only when growing stopped for want of memory while the list still did not fit. capacity then
  // holds the number of identifiers that would have been needed.
  if (!grown && status == VELMORA_STATUS_VALUE_OUT_OF_SPACE) {
    VelmoraPrintStatus(VELMORA_STATUS_VALUE_OUT_OF_SPACE, &failure, "Not enough memory.");
    std::printf("Not enough space for %u objects in Object List\n", unsigned(capacity));
  }
  if (status != VELMORA_STATUS_OK) {
    VelmoraPrintStatus(status, &failure, "Couldn't Get Object List.");
    std::free(buffer);
    return;
  }
  // Each object is gathered in its own output text and written whole. When ReadPropertyMultiple
  // fails, its one fallback line is already in that text, ahead of the property-by-property dump.
  for (uint32_t i = 0; i < count; ++i) {
    DemoOutputText text;
    DemoOutputTextOpen(&text);
    if (!DumpObjectByReadMulti(record, &buffer[i], text.stream))
      DumpObjectByReadProperty(record, &buffer[i], text.stream);
    // Objects are separated by a comma and a blank line, and the last ends with a single line
    // break.
    std::fputs(i + 1 < count ? ",\n\n" : "\n", text.stream);
    DemoOutputTextWrite(&text);
  }
  std::free(buffer);
}

// One read-access spec for the object with the ALL property asks for every property in a single
// request. The result's storage comes from CrtAllocator and is released through it after printing.
bool DumpObjectByReadMulti(const DeviceRecord* record, const VelmoraObjectId* object,
                           std::FILE* out) {
  VelmoraPropRef all;
  VelmoraPropRefInit(&all, BACNET_PROP_ALL);
  VelmoraReadAccessSpec spec;
  VelmoraReadAccessSpecInit(&spec, object, &all, 1);
  VelmoraReadMultiRequest request;
  VelmoraReadMultiRequestInit(&request, &spec, 1);
  VelmoraReadMultiResult result{};
  VelmoraFailure failure{};
  VelmoraStatus status = VelmoraReadPropertyMultipleByAddress(
      0, &record->address, &request, nullptr, nullptr, nullptr, &result, &failure, &CrtAllocator);
  if (status != VELMORA_STATUS_OK) {
    PrintReadMultiFallback(out, status, &failure);
    return false;
  }
  const uint32_t type = VelmoraObjectIdGetType(object);
  std::fputs("   {\n", out);
  const uint32_t stored = VelmoraReadMultiResultGetCount(&result, VELMORA_RESULT_STORED);
  for (uint32_t i = 0; i < stored; ++i) {
    const VelmoraReadResult* element = VelmoraReadMultiResultGetResult(&result, i);
    const uint32_t property = VelmoraReadResultGetProperty(element);
    if (VelmoraReadResultIsSuccess(element)) {
      PrintPropertyLead(out, property);
      PrintPropertyValue(out, VelmoraReadResultGetValue(element), type, property);
      std::fputs("\n", out);
    } else if (!IsMissingProperty(VelmoraReadResultGetErrorCode(element))) {
      PrintPropertyLead(out, property);
      // Built from the element's error class and code so that the error prints through the same
      // writer as a failed single read.
      VelmoraFailure error;
      VelmoraFailureInitError(&error, VelmoraReadResultGetErrorClass(element),
                              VelmoraReadResultGetErrorCode(element));
      VelmoraWriteStatus(out, VELMORA_STATUS_BACNET_ERROR, &error, "Couldn't Read Property.");
    }
  }
  std::fputs("   }", out);
  VelmoraReadMultiResultFreeAll(&CrtAllocator, &result, 1);
  return true;
}

// Each property is read on its own. Types without a list of their own get the default list, and
// properties the object lacks are left out.
void DumpObjectByReadProperty(const DeviceRecord* record, const VelmoraObjectId* object,
                              std::FILE* out) {
  const uint32_t type = VelmoraObjectIdGetType(object);
  std::fputs("   {\n", out);
  for (uint32_t property : PropertyListForType(type)) {
    VelmoraReadPropertyRequest request;
    VelmoraReadPropertyRequestInit(&request, object, property);
    VelmoraAnyValue value;
    // The value starts with no buffer, and the read is given CrtAllocator for its storage. That
    // storage is freed after printing, on success only.
    VelmoraAnyValueInitEmpty(&value, nullptr, 0);
    VelmoraFailure failure{};
    VelmoraStatus status = VelmoraReadPropertyByAddress(
        0, &record->address, &request, nullptr, nullptr, nullptr, &value, &failure, &CrtAllocator);
    if (status == VELMORA_STATUS_OK) {
      PrintPropertyLead(out, property);
      PrintPropertyValue(out, &value, type, property);
      std::fputs("\n", out);
      VelmoraAnyValueFree(&CrtAllocator, &value);
    } else if (status != VELMORA_STATUS_BACNET_ERROR ||
               !IsMissingProperty(VelmoraFailureGetErrorCode(&failure))) {
      PrintPropertyLead(out, property);
      VelmoraWriteStatus(out, status, &failure, "Couldn't Read Property.");
    }
  }
  std::fputs("   }", out);
}
