// Ioctl bodies: the frame and the status-only answer as octets, and what the
// serving side makes of received bodies, well formed or not.
#include "runtime/ioctl/ioctl_body.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runtime/support/ioctl_frame.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each encoding goes into the same stack buffer through a sink that is set up again before every
// write, so sink.length counts only the octets of that write; the ASSERT_TRUE on each write fails
// if the answer does not fit in IOCTL_STATUS_ANSWER_MAX octets.
TEST(IoctlBodyTest, FrameAndStatusAnswerOctets) {
  // The expected frame octets depend on this vendor identifier, so a change to it stops the build
  // here instead of failing the byte comparisons below.
  static_assert(IOCTL_VENDOR_ID == 555);
  uint8_t room[IOCTL_STATUS_ANSWER_MAX];
  TagStreamBufferSink sink;
  TagStreamBufferSinkInit(&sink, room, sizeof room);
  ASSERT_TRUE(IoctlWriteFrame(&sink.writer));
  EXPECT_EQ(Bytes(room, room + sink.length), kIoctlFrame);

  TagStreamBufferSinkInit(&sink, room, sizeof room);
  ASSERT_TRUE(IoctlWriteStatusAnswer(&sink.writer, IOCTL_STATUS_NOT_SUPPORTED));
  // A small status such as NOT_SUPPORTED takes one value octet, 0x07, after its tag octet 0x91,
  // and the block ends with the closing octet 0x2F.
  EXPECT_EQ(Bytes(room, room + sink.length), IoctlFramed({0x91, 0x07, 0x2F}));
  TagStreamBufferSinkInit(&sink, room, sizeof room);
  // The largest status needs four value octets, and the tag octet becomes 0x94 instead of 0x91, so
  // the low bits of the tag octet carry the value length.
  ASSERT_TRUE(IoctlWriteStatusAnswer(&sink.writer, 0xFFFFFFFF));
  EXPECT_EQ(Bytes(room, room + sink.length), IoctlFramed({0x94, 0xFF, 0xFF, 0xFF, 0xFF, 0x2F}));

  // The frame is skipped without looking at its values.
  const Bytes answer = {0x09, 0x07, 0x1A, 0x12, 0x34, 0x2E, 0x91, 0x00, 0x2F};
  // The cursor starts on nine octets; IoctlSkipFrame must consume the first six whatever vendor
  // and service they name, which leaves the three octets of the status block.
  TagCursor c{answer.data(), uint32_t(answer.size())};
  ASSERT_TRUE(IoctlSkipFrame(&c));
  EXPECT_EQ(c.remaining, 3u);
  // A body that ends before the frame is complete is refused, and the cursor is left where it was,
  // with all 3 octets remaining.
  const Bytes noFrame = {0x09, 0x07, 0x2E};
  c = {noFrame.data(), uint32_t(noFrame.size())};
  EXPECT_FALSE(IoctlSkipFrame(&c));
  EXPECT_EQ(c.remaining, 3u);
}

// Each case gives a body, the verdict IoctlParseRequest must reach, and one detail number whose
// meaning depends on that verdict: the status for Answer, the reject reason for Reject, the
// request code for Request, and nothing for NotIoctl.
TEST(IoctlBodyTest, ServingSideReadsOrRefusesEachBody) {
  const struct {
    const char* what;
    Bytes body;
    IoctlVerdict verdict;
    uint32_t detail;  // status, reason or code
    Bytes values;
  } cases[] = {
      {"a request",
       IoctlFramed({0x91, 0x0B, 0x21, 0x05, 0x2F}),
       IoctlVerdict::Request,
       11,
       {0x21, 0x05}},
      {"code 256 with no inputs",
       IoctlFramed({0x92, 0x01, 0x00, 0x2F}),
       IoctlVerdict::Request,
       256,
       {}},
      {"every application type",
       IoctlFramed({0x91, 0x01, 0x00, 0x11, 0x21, 0x01, 0x31, 0xFF, 0x72, 0x00, 'a', 0x60, 0x81,
                    0x00, 0x91, 0x02, 0x2F}),
       IoctlVerdict::Request,
       1,
       {0x00, 0x11, 0x21, 0x01, 0x31, 0xFF, 0x72, 0x00, 'a', 0x60, 0x81, 0x00, 0x91, 0x02}},
      {"another vendor",
       {0x0A, 0x02, 0x2C, 0x1C, 0xFF, 0xFF, 0xFF, 0xFF, 0x2E, 0x91, 0x0A, 0x2F},
       IoctlVerdict::NotIoctl,
       0,
       {}},
      {"another service",
       {0x0A, 0x02, 0x2B, 0x19, 0x01, 0x2E, 0x91, 0x0A, 0x2F},
       IoctlVerdict::NotIoctl,
       0,
       {}},
      {"the frame's values only",
       {0x0A, 0x02, 0x2B, 0x1C, 0xFF, 0xFF, 0xFF, 0xFF},
       IoctlVerdict::NotIoctl,
       0,
       {}},
      {"nothing", {}, IoctlVerdict::NotIoctl, 0, {}},
      {"an empty block",
       IoctlFramed({0x2F}),
       IoctlVerdict::Answer,
       IOCTL_STATUS_INVALID_NUM_ARG,
       {}},
      {"an unsigned code",
       IoctlFramed({0x21, 0x0A, 0x2F}),
       IoctlVerdict::Answer,
       IOCTL_STATUS_INVALID_PARAM,
       {}},
      {"a five-octet code",
       IoctlFramed({0x95, 0x05, 1, 2, 3, 4, 5, 0x2F}),
       IoctlVerdict::Answer,
       IOCTL_STATUS_INVALID_PARAM,
       {}},
      // The block's tags are checked: an opening tag alone, another
      // opening tag, no closing tag, octets after it.
      {"an opening tag alone",
       IoctlFramed({}),
       IoctlVerdict::Reject,
       BACNET_REJECT_INVALID_TAG,
       {}},
      {"opening tag 3",
       {0x0A, 0x02, 0x2B, 0x1C, 0xFF, 0xFF, 0xFF, 0xFF, 0x3E, 0x91, 0x0A, 0x2F},
       IoctlVerdict::Reject,
       BACNET_REJECT_INVALID_TAG,
       {}},
      {"a value where the opening tag goes",
       {0x0A, 0x02, 0x2B, 0x1C, 0xFF, 0xFF, 0xFF, 0xFF, 0x91, 0x0A, 0x2F},
       IoctlVerdict::Reject,
       BACNET_REJECT_INVALID_TAG,
       {}},
      {"no closing tag",
       IoctlFramed({0x91, 0x0A}),
       IoctlVerdict::Reject,
       BACNET_REJECT_INVALID_TAG,
       {}},
      {"an input octet 2F in place of the closing tag",
       IoctlFramed({0x91, 0x0A, 0x21, 0x2F}),
       IoctlVerdict::Reject,
       BACNET_REJECT_INVALID_TAG,
       {}},
      {"an octet after the closing tag",
       IoctlFramed({0x91, 0x0A, 0x2F, 0x00}),
       IoctlVerdict::Reject,
       BACNET_REJECT_INVALID_TAG,
       {}},
      {"a context-tagged input",
       IoctlFramed({0x91, 0x0B, 0x09, 0x05, 0x2F}),
       IoctlVerdict::Reject,
       BACNET_REJECT_INVALID_PARAMETER_DATA_TYPE,
       {}},
      {"a nested block",
       IoctlFramed({0x91, 0x0B, 0x3E, 0x3F, 0x2F}),
       IoctlVerdict::Reject,
       BACNET_REJECT_INVALID_PARAMETER_DATA_TYPE,
       {}},
      {"an input past the block",
       IoctlFramed({0x91, 0x0B, 0x22, 0x05, 0x2F}),
       IoctlVerdict::Reject,
       BACNET_REJECT_INVALID_TAG,
       {}},
      {"an unreadable input header",
       IoctlFramed({0x91, 0x0B, 0xF8, 0xFF, 0x2F}),
       IoctlVerdict::Reject,
       BACNET_REJECT_INVALID_TAG,
       {}},
  };
  // Only the fields that belong to the verdict are checked, so a case says nothing about the other
  // fields of r.
  for (const auto& c : cases) {
    IoctlParsedRequest r;
    // The result comes back only through r; the call's return value is not used.
    IoctlParseRequest(c.body.data(), uint32_t(c.body.size()), &r);
    EXPECT_EQ(r.verdict, c.verdict) << c.what;
    switch (c.verdict) {
      case IoctlVerdict::Answer:
        EXPECT_EQ(r.status, c.detail) << c.what;
        break;
      case IoctlVerdict::Reject:
        EXPECT_EQ(r.reason, c.detail) << c.what;
        break;
      case IoctlVerdict::Request:
        EXPECT_EQ(r.code, c.detail) << c.what;
        // For a request, next and remaining bound the octets between the code and the closing tag,
        // so the expected values leave out both of them.
        EXPECT_EQ(Bytes(r.values.next, r.values.next + r.values.remaining), c.values) << c.what;
        break;
      case IoctlVerdict::NotIoctl:
        break;
    }
  }
}

}  // namespace
