/*
 * Runs an in-process daemon whose answers come from a test's Script. Values builds tagged byte
 * strings through Header and Integer, and a script returns them in its Answer. Both the ioctl
 * handler and the private-transfer handler go through ScriptAnswer. ScriptAnswer hands the script
 * the request code and its first unsigned value, then wraps the reply between kFrame and the
 * closing tag.
 */
#include "tests/quelon/support/scripted_daemon.h"

#include "bacnet/bacnet_enums.h"
#include "runtime/ioctl/ioctl_body.h"

namespace {

// The library's vendor identifier 555 (context 0), the service number
// 0xFFFFFFFF (context 1), then the opening of context 2.
const std::vector<uint8_t> kFrame = {0x0A, 0x02, 0x2B, 0x1C, 0xFF, 0xFF, 0xFF, 0xFF, 0x2E};
constexpr uint8_t kClosing = 0x2F;

// The length sits in the low bits up to 4. Beyond that, 5 marks an extended length: one byte up to
// 253, else 254 and two big-endian bytes. For example, tag 7 with length 6 gives 0x75 0x06.
void Header(std::vector<uint8_t>* out, uint8_t tagNumber, size_t length) {
  uint8_t tag = uint8_t(tagNumber << 4);
  if (length <= 4) {
    out->push_back(uint8_t(tag | length));
  } else if (length <= 253) {
    out->insert(out->end(), {uint8_t(tag | 5), uint8_t(length)});
  } else {
    out->insert(out->end(), {uint8_t(tag | 5), 254, uint8_t(length >> 8), uint8_t(length)});
  }
}

void Integer(std::vector<uint8_t>* out, uint8_t tagNumber, uint32_t v) {
  // Uses the fewest big-endian bytes that hold v, and at least one. For example, 300 needs 2 and
  // is written 0x01 0x2C after the header.
  size_t n = v > 0xFFFFFF ? 4 : v > 0xFFFF ? 3 : v > 0xFF ? 2 : 1;
  Header(out, tagNumber, n);
  for (size_t i = n; i-- > 0;)
    out->push_back(uint8_t(v >> (8 * i)));
}

// The script's answer to an ioctl body: the daemon status, and for 0 the
// answer body.
uint16_t ScriptAnswer(const Script& script, std::span<const uint8_t> body,
                      std::vector<uint8_t>* answer) {
  IoctlParsedRequest rq;
  IoctlParseRequest(body.data(), uint32_t(body.size()), &rq);
  // input starts at 0, and the script sees that value when the request carries no unsigned.
  uint32_t input = 0;
  TagCursor values = rq.values;
  TagCursorReadU32(&values, TAG_UNSIGNED, &input);
  Answer a = script(rq.code, input);
  // A nonzero daemon status is returned alone, and answer is left untouched.
  if (a.daemon_status != 0) return a.daemon_status;
  *answer = kFrame;
  // The status uses tag 9, the same encoding as Values::Enum. The script's values follow only when
  // the status is 0.
  Integer(answer, 9, a.status);
  if (a.status == 0) answer->insert(answer->end(), a.values.bytes.begin(), a.values.bytes.end());
  answer->push_back(kClosing);
  return 0;
}

}  // namespace

Values& Values::Unsigned(uint32_t v) {
  Integer(&bytes, 2, v);
  return *this;
}

Values& Values::Enum(uint32_t v) {
  Integer(&bytes, 9, v);
  return *this;
}

Values& Values::Boolean(bool v) {
  // Tag 1 with the value in the length bits and no content byte.
  bytes.push_back(v ? 0x11 : 0x10);
  return *this;
}

Values& Values::Text(const std::string& text) {
  // The length counts a leading 0 byte written before the characters.
  Header(&bytes, 7, text.size() + 1);
  bytes.push_back(0);
  bytes.insert(bytes.end(), text.begin(), text.end());
  return *this;
}

Values& Values::Octets(const std::vector<uint8_t>& octets) {
  Header(&bytes, 6, octets.size());
  bytes.insert(bytes.end(), octets.begin(), octets.end());
  return *this;
}

Values& Values::Bits(uint8_t unused, const std::vector<uint8_t>& octets) {
  Header(&bytes, 8, octets.size() + 1);
  bytes.push_back(unused);
  bytes.insert(bytes.end(), octets.begin(), octets.end());
  return *this;
}

ScriptedDaemon::ScriptedDaemon(const std::string& dir, Script script, const std::string& siteText) {
  VmdConfig config;
  config.pipe_path = dir + "/velmora";
  config.log_quiet = true;
  VmdSiteDefaults(&config.site);
  // Unanswered requests time out at once: the tests wait for that.
  config.site.apdu_timeout_ms = 0;
  // An empty siteText keeps the defaults. A failed parse or start returns with error_ filled and
  // no handlers set.
  if (!siteText.empty() && !VmdSiteParse(&config.site, siteText, "test.site", &error_)) return;
  server_ = VmdStart(config, &error_);
  if (!server_) return;
  VmdSetIoctlHandler(
      server_, [script](uint32_t, std::span<const uint8_t> body, std::vector<uint8_t>* answer) {
        return ScriptAnswer(script, body, answer);
      });
  // Each lambda holds its own copy of script. Only private-transfer requests whose script answer
  // has daemon status 0 are handled; for anything else the handler returns false.
  VmdSetConfirmedHandler(server_, [script](const VmdConfirmed& rq, VmdAnswer* a) {
    return rq.params.service == BACNET_SERVICE_PRIVATE_TRANSFER &&
           ScriptAnswer(script, rq.request, &a->answer) == 0;
  });
}

ScriptedDaemon::~ScriptedDaemon() {
  if (server_) VmdStop(server_);
}
