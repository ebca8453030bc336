/*
 * Checks and splits ConfirmedPrivateTransfer bodies of the ioctl service and writes their frame.
 * ReadOurFrame matches the vendor identifier and service number. ReadBlock takes the octets
 * between the opening tag and a closing tag that ends the body, then an enumerated value is read
 * and ValuesReadable walks the rest. IoctlParseRequest turns the first step that fails into a
 * verdict, while IoctlAnswerWellFormed only reports whether every step passed.
 */
#include "runtime/ioctl/ioctl_body.h"

namespace {

constexpr uint16_t kVendorTag = TagContext(0);
constexpr uint16_t kServiceTag = TagContext(1);

// Status and reason default to 0 for verdicts that carry neither.
void Verdict(IoctlParsedRequest* out, IoctlVerdict verdict, IoctlStatus status = 0,
             uint8_t reason = 0) {
  out->verdict = verdict;
  out->status = status;
  out->reason = reason;
}

// Every value must be an application-tagged one inside the block.
bool ValuesReadable(TagCursor values, uint8_t* reason) {
  // The cursor is taken by value, so the caller's cursor is not moved. An empty block counts as
  // readable.
  while (values.remaining > 0) {
    uint16_t tag;
    uint32_t length;
    // The length is checked against what remains after the header, so the skip below cannot pass
    // the block's end. For example, 3 octets left with a length of 5 is rejected.
    if (!TagCursorReadHeader(&values, &tag, &length) || length > values.remaining) {
      *reason = BACNET_REJECT_INVALID_TAG;
      return false;
    }
    if (tag & TAG_CLASS_CONTEXT) {
      *reason = BACNET_REJECT_INVALID_PARAMETER_DATA_TYPE;
      return false;
    }
    values.next += length;
    values.remaining -= length;
  }
  return true;
}

// What follows our vendor identifier and service number; false for a body
// of another vendor or service, or one that ends there.
bool ReadOurFrame(const uint8_t* body, uint32_t length, TagCursor* rest) {
  // A null body is read as zero octets, so the first read fails and the result is false.
  TagCursor c{body, body ? length : 0};
  uint32_t vendor, service;
  if (!TagCursorReadU32(&c, kVendorTag, &vendor) || vendor != IOCTL_VENDOR_ID ||
      !TagCursorReadU32(&c, kServiceTag, &service) || service != IOCTL_SERVICE_NUMBER ||
      c.remaining == 0)
    return false;
  *rest = c;
  return true;
}

// The block lies between the opening tag and a closing tag that is the
// body's last octet.
bool ReadBlock(TagCursor rest, TagCursor* block) {
  // Only the first and last octets are compared. For example, a rest of exactly 0x2E 0x2F yields
  // an empty block, which IoctlParseRequest answers with INVALID_NUM_ARG.
  if (rest.remaining < 2 || rest.next[0] != IOCTL_OPENING_TAG ||
      rest.next[rest.remaining - 1] != IOCTL_CLOSING_TAG)
    return false;
  *block = {rest.next + 1, rest.remaining - 2};
  return true;
}

}  // namespace

// The opening header is written with length 0; the caller appends the values and the closing tag.
bool IoctlWriteFrame(TagStreamWriter* sink) {
  return TagStreamWriteU32(sink, kVendorTag, IOCTL_VENDOR_ID) &&
         TagStreamWriteU32(sink, kServiceTag, IOCTL_SERVICE_NUMBER) &&
         TagStreamWriteHeader(sink, TagOpening(2), 0);
}

bool IoctlSkipFrame(TagCursor* cursor) {
  const TagCursor start = *cursor;
  uint32_t value;
  uint16_t tag;
  uint32_t length;
  // The header is read without checking which tag it is.
  if (TagCursorReadU32(cursor, kVendorTag, &value) &&
      TagCursorReadU32(cursor, kServiceTag, &value) && TagCursorReadHeader(cursor, &tag, &length))
    return true;
  *cursor = start;
  return false;
}

bool IoctlAnswerWellFormed(const uint8_t* body, uint32_t length) {
  TagCursor rest{}, block{};
  IoctlStatus status;
  uint8_t reason;
  // An empty block fails here because the status cannot be read.
  return ReadOurFrame(body, length, &rest) && ReadBlock(rest, &block) &&
         TagCursorReadU32(&block, TAG_ENUMERATED, &status) && ValuesReadable(block, &reason);
}

bool IoctlWriteStatusAnswer(TagStreamWriter* sink, IoctlStatus status) {
  return IoctlWriteFrame(sink) && TagStreamWriteU32(sink, TAG_ENUMERATED, status) &&
         TagStreamWriteHeader(sink, TagClosing(2), 0);
}

void IoctlParseRequest(const uint8_t* body, uint32_t length, IoctlParsedRequest* out) {
  *out = {};
  TagCursor rest{}, block{};
  if (!ReadOurFrame(body, length, &rest)) {
    Verdict(out, IoctlVerdict::NotIoctl);
    return;
  }
  if (!ReadBlock(rest, &block)) {
    Verdict(out, IoctlVerdict::Reject, 0, BACNET_REJECT_INVALID_TAG);
    return;
  }
  if (block.remaining == 0) {
    Verdict(out, IoctlVerdict::Answer, IOCTL_STATUS_INVALID_NUM_ARG);
    return;
  }
  // Reading the code advances the block past it, so the values start after it.
  if (!TagCursorReadU32(&block, TAG_ENUMERATED, &out->code)) {
    Verdict(out, IoctlVerdict::Answer, IOCTL_STATUS_INVALID_PARAM);
    return;
  }
  uint8_t reason = 0;
  if (!ValuesReadable(block, &reason)) {
    Verdict(out, IoctlVerdict::Reject, 0, reason);
    return;
  }
  // The cursor points into body, which must outlive its use.
  out->values = block;
  Verdict(out, IoctlVerdict::Request);
}
