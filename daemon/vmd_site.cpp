/*
 * Turns the text of a site file into a VmdSite of [daemon] settings, [device INSTANCE] sections
 * with their [object TYPE INSTANCE] sections, and [port ID] sections. Parser::Run reads one
 * cleaned line at a time through NextLine and sends headers to DeviceHeader, ObjectHeader or
 * PortHeader, which append a new entry. It sends KEY = VALUE lines to DaemonKey, PortKey,
 * DeviceSetting or Property, which always act on the last device, object or port appended. Finish
 * then checks the whole site at once. VmdSiteParse fills a defaulted copy and replaces the
 * caller's site only on success, so a failed parse leaves it as it was.
 */
#include "daemon/vmd_site.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "bacnet/records.h"
#include "daemon/vmd_names.h"
#include "daemon/vmd_value.h"
#include "runtime/platform/plat_ascii.h"
#include "runtime/platform/plat_file.h"

namespace {

// Ten minutes in milliseconds: the upper limit of apdu_timeout, slow and the network timers given
// in milliseconds.
constexpr uint64_t kMaxMs = 600000;
// One day in seconds, for the network timers given in seconds.
constexpr uint64_t kMaxSeconds = 86400;

// The network layer's timers, by their keys in [daemon].
struct NlKey {
  const char* key;
  // A pointer to member, so DaemonKey can write the named timer through site->nl.*field without a
  // branch per key.
  uint32_t VmdNlTimeouts::*field;
  uint64_t max;
};
// DaemonKey tries these only after its named keys; each entry's max is the upper limit passed to
// Number, with 0 as the lower.
constexpr NlKey kNlKeys[] = {
    {"ptp_term_time", &VmdNlTimeouts::ptp_term_time, kMaxSeconds},
    {"default_term_time", &VmdNlTimeouts::default_term_time, kMaxSeconds},
    {"ptp_safety_time", &VmdNlTimeouts::ptp_safety_time, kMaxMs},
    {"find_dnet_time", &VmdNlTimeouts::find_dnet_time, kMaxMs},
    {"ptp_connect_time", &VmdNlTimeouts::ptp_connect_time, kMaxMs},
    {"connect_ack_time", &VmdNlTimeouts::connect_ack_time, kMaxMs},
    {"router_busy_time", &VmdNlTimeouts::router_busy_time, kMaxMs},
    {"router_broadcast_period", &VmdNlTimeouts::router_broadcast_period, kMaxSeconds},
};

// Blanks are space, tab and carriage return, so lines of a CRLF file lose their '\r'; for example
// "  a b\r" gives "a b", and an all-blank line gives "".
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The line without its comment: '#' starts one outside double quotes.
std::string StripComment(const std::string& line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    // A backslash inside quotes skips the next character, so an escaped quote does not end the
    // quoted part; for example label = "a\"#b" # note keeps "a\"#b".
    if (quoted && c == '\\') {
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == '#' && !quoted) {
      return line.substr(0, i);
    }
  }
  return line;
}

// VmdParseUnsigned applies the upper limit and this adds the lower one; the two are inclusive.
bool ParseNumber(const std::string& text, uint64_t lo, uint64_t hi, uint64_t* out) {
  return VmdParseUnsigned(text, hi, out) && *out >= lo;
}

bool ParseVersion(const std::string& text, uint8_t version[3]) {
  unsigned a = 0, b = 0, c = 0;
  char tail = 0;
  // The trailing %c catches text after the third number: "6.2.4x" makes four conversions and "6.2"
  // makes two, and both are refused.
  if (sscanf(text.c_str(), "%u.%u.%u%c", &a, &b, &c, &tail) != 3) return false;
  if (a > 255 || b > 255 || c > 255) return false;
  version[0] = uint8_t(a);
  version[1] = uint8_t(b);
  version[2] = uint8_t(c);
  return true;
}

// Only these four lowercase words are accepted; "Yes" or "1" fails.
bool ParseSwitch(const std::string& text, bool* out) {
  if (text == "yes" || text == "true") {
    *out = true;
    return true;
  }
  if (text == "no" || text == "false") {
    *out = false;
    return true;
  }
  return false;
}

// The yes/no switches of a device section.
struct SwitchKey {
  const char* key;
  // A pointer to a bool member of VmdDeviceSwitches; DeviceSetting sets it through
  // d->switches.*field.
  bool VmdDeviceSwitches::*field;
};
constexpr SwitchKey kSwitchKeys[] = {
    {"silent", &VmdDeviceSwitches::silent},
    {"refuse_whole_object_list", &VmdDeviceSwitches::refuse_whole_object_list},
    {"answers_ioctls", &VmdDeviceSwitches::answers_ioctls},
    {"foreign_private_transfer_ack", &VmdDeviceSwitches::foreign_private_transfer_ack},
    {"malformed_ioctl_answer", &VmdDeviceSwitches::malformed_ioctl_answer},
    {"echo_private_transfer", &VmdDeviceSwitches::echo_private_transfer},
};

// The object type's text and the instance, separated by a blank, for error messages.
std::string ObjectText(uint32_t type, uint32_t instance) {
  return VmdObjectTypeText(type) + " " + std::to_string(instance);
}

// How a key of a device or object section went.
enum class Key {
  Done,
  Failed,
  Unknown
};

// One parse of one text. `line` counts every raw line read, including blank and continuation
// lines, so messages give the file's line. `name` is a reference and must outlive the Parser. Run
// loads the text into `in`.
struct Parser {
  VmdSite* site;
  const std::string& name;
  std::string* error;
  int line = 0;
  std::istringstream in;

  bool Fail(const std::string& msg) { return FailAt(line, msg); }
  // Writes "name:line: message" when an error string was given, and always returns false so
  // callers can write return Fail(...).
  bool FailAt(int at, const std::string& msg) {
    if (error) *error = name + ":" + std::to_string(at) + ": " + msg;
    return false;
  }

  // The next line without comment and surrounding blanks; false at the end.
  bool NextLine(std::string* s) {
    std::string raw;
    // Reaching the end of `in` is the only case that returns false; a blank or comment-only line
    // comes back as "".
    if (!std::getline(in, raw)) return false;
    ++line;
    *s = Trim(StripComment(raw));
    return true;
  }

  // Network number: 0 means the local network, 1..65534 a remote one.
  bool Network(const std::string& value, LinkAddress* a) {
    uint64_t n = 0;
    if (!ParseNumber(value, 0, 65534, &n))
      return Fail("bad network '" + value + "' (expected 0 to 65534)");
    a->net = uint16_t(n);
    // Network 0 is stored with net_present false; for example "5" gives net 5 with net_present
    // true.
    a->net_present = n != 0;
    return true;
  }

  bool Mac(const std::string& value, LinkAddress* a) {
    if (!VmdParseMac(value, a))
      return Fail("bad mac '" + value + "' (expected 1 to 7 hex octets separated by ':')");
    return true;
  }

  bool Number(const std::string& key, const std::string& value, uint64_t lo, uint64_t hi,
              uint32_t* out) {
    uint64_t n = 0;
    if (!ParseNumber(value, lo, hi, &n))
      return Fail("bad " + key + " '" + value + "' (expected " + std::to_string(lo) + " to " +
                  std::to_string(hi) + ")");
    *out = uint32_t(n);
    return true;
  }

  bool Switch(const std::string& key, const std::string& value, bool* out) {
    if (!ParseSwitch(value, out))
      return Fail("bad " + key + " '" + value + "' (expected yes or no)");
    return true;
  }

  bool DaemonKey(const std::string& key, const std::string& value) {
    if (key == "mac") return Mac(value, &site->local);
    if (key == "network") return Network(value, &site->local);
    // APDU sizes from 50 to 1476 octets; the same range holds for a device's max_apdu.
    if (key == "max_apdu") return Number(key, value, 50, 1476, &site->max_apdu);
    if (key == "apdu_timeout") return Number(key, value, 0, kMaxMs, &site->apdu_timeout_ms);
    if (key == "version") {
      if (!ParseVersion(value, site->version))
        return Fail("bad version '" + value + "' (expected MAJOR.MINOR.PATCH)");
      return true;
    }
    for (const NlKey& k : kNlKeys)
      if (key == k.key) return Number(key, value, 0, k.max, &(site->nl.*k.field));
    // Unlike device and object sections, any key not known to [daemon] is an error here.
    return Fail("unknown key '" + key + "' in [daemon]");
  }

  // Turns a bool result into Done or Failed, so the bool helpers can serve DeviceSetting and
  // Property.
  static Key Done(bool ok) { return ok ? Key::Done : Key::Failed; }

  // Device settings come before properties, so a setting name shadows a property of the same name
  // in a [device] section. Any other key returns Unknown so that Run tries it as a property of the
  // device object.
  Key DeviceSetting(VmdDevice* d, const std::string& key, const std::string& value) {
    if (key == "mac") return Done(Mac(value, &d->address));
    if (key == "network") return Done(Network(value, &d->address));
    if (key == "vendor") return Done(Number(key, value, 0, 65535, &d->vendor));
    if (key == "max_apdu") return Done(Number(key, value, 50, 1476, &d->max_apdu));
    // The device's delay before it answers, in milliseconds, from 0 to kMaxMs.
    if (key == "slow") return Done(Number(key, value, 0, kMaxMs, &d->switches.slow_ms));
    for (const SwitchKey& k : kSwitchKeys)
      if (key == k.key) return Done(Switch(key, value, &(d->switches.*k.field)));
    if (key == "refuse_private_transfer") {
      if (value != "reject" && value != "error")
        return Done(Fail("bad " + key + " '" + value + "' (expected reject or error)"));
      // Only "reject" or "error" gets this far, so anything that is not "error" is a reject.
      d->switches.refusal =
          value == "error" ? VmdTransferRefusal::Error : VmdTransferRefusal::Reject;
      return Key::Done;
    }
    if (key != "segmentation") return Key::Unknown;
    // A negative result means the name is not a known segmentation.
    int32_t s = VmdSegmentationFromName(value);
    if (s < 0)
      return Done(Fail("bad segmentation '" + value +
                       "' (expected segmented-both, segmented-transmit, segmented-receive or "
                       "no-segmentation)"));
    d->segmentation = uint8_t(s);
    return Key::Done;
  }

  // KEY = VALUE of a property: the value may go on over further lines,
  // each line but the last ending in ','.
  Key Property(VmdObject* o, const std::string& key, std::string value) {
    // A negative id is a name that is not a property, which goes back to Run as Unknown.
    const int64_t id = VmdPropertyFromName(key);
    if (id < 0) return Key::Unknown;
    const int first = line;
    std::vector<std::pair<size_t, int>> starts{{0, line}};  // where each line's text begins
    while (!value.empty() && value.back() == ',') {
      std::string more;
      if (!NextLine(&more))
        return Done(
            Fail("the value of " + key + " ends in ',' but the file ends (expected more of it)"));
      // Blank lines and comment-only lines inside a continued value are skipped, not taken as its
      // end.
      if (more.empty()) continue;
      // A section header means the value was cut short, so the header is not silently taken into
      // the value.
      if (more.front() == '[')
        return Done(Fail("the value of " + key +
                         " ends in ',' on an earlier line (expected more of "
                         "it here)"));
      value += ' ';
      starts.emplace_back(value.size(), line);
      value += more;
    }
    // This check comes after the continuation lines are read, and the error names the property's
    // first line.
    if (VmdObjectFindProperty(*o, uint32_t(id)))
      return Done(FailAt(first, VmdPropertyText(uint32_t(id)) + " defined twice in " +
                                    ObjectText(o->type, o->instance)));
    VmdProperty p{uint32_t(id), {}, first};
    std::string why;
    size_t at = 0;
    // On failure VmdValueParse sets `at` to an offset in the joined value, which the loop below
    // maps back to a file line.
    if (!VmdValueParse(value, &p.value, &why, &at)) {
      int where = first;
      for (const auto& [offset, l] : starts)
        if (offset <= at) where = l;
      return Done(FailAt(where, key + ": " + why));
    }
    o->properties.push_back(std::move(p));
    return Key::Done;
  }

  bool DeviceHeader(const std::string& head) {
    uint64_t inst = 0;
    // The first six characters are "device"; Run has checked that a blank follows them.
    std::string num = Trim(head.substr(6));
    // Instances up to one below VELMORA_WILDCARD_INSTANCE, so the wildcard itself cannot name a
    // device.
    if (!ParseNumber(num, 0, VELMORA_WILDCARD_INSTANCE - 1, &inst))
      return Fail("bad device instance '" + num + "' (expected 0 to 4194302)");
    if (VmdSiteFindDevice(*site, uint32_t(inst))) return Fail("device " + num + " defined twice");
    VmdDevice d{};
    d.instance = uint32_t(inst);
    // The same link kind that VmdSiteDefaults gives the daemon's local address.
    d.address.kind = 130;
    d.line = line;
    // The device object comes first in each device. It is the last object until an [object]
    // section follows, so properties in the [device] section land on it.
    d.objects.push_back(VmdObject{BACNET_OBJ_DEVICE, d.instance, {}, line});
    site->devices.push_back(std::move(d));
    return true;
  }

  bool ObjectHeader(const std::string& head) {
    if (site->devices.empty()) return Fail("[" + head + "] before any [device INSTANCE]");
    // The words after "object": a type, an instance and nothing more. A third word such as in
    // "object analog-input 1 2" fills `extra` and is refused.
    std::istringstream words(head.substr(6));
    std::string type, instance, extra;
    words >> type >> instance >> extra;
    int32_t t = VmdObjectTypeFromName(type);
    uint64_t inst = 0;
    if (t < 0 || !ParseNumber(instance, 0, VELMORA_WILDCARD_INSTANCE - 1, &inst) || !extra.empty())
      return Fail("bad object section '[" + head +
                  "]' (expected [object TYPE INSTANCE]: a type name such as analog-input or 0 to "
                  "1023, and an instance from 0 to 4194302)");
    VmdDevice& d = site->devices.back();
    // The device object is made by DeviceHeader, so it cannot also be declared in an [object]
    // section.
    if (uint32_t(t) == BACNET_OBJ_DEVICE)
      return Fail("the device object of device " + std::to_string(d.instance) +
                  " is its [device] section");
    if (VmdDeviceFindObject(d, uint32_t(t), uint32_t(inst)))
      return Fail(ObjectText(uint32_t(t), uint32_t(inst)) + " defined twice in device " +
                  std::to_string(d.instance));
    d.objects.push_back(VmdObject{uint32_t(t), uint32_t(inst), {}, line});
    return true;
  }

  bool PortHeader(const std::string& head) {
    uint64_t id = 0;
    std::string num = Trim(head.substr(4));
    // Port identifiers run from 1 to 65535; 0 is refused.
    if (!ParseNumber(num, 1, 65535, &id))
      return Fail("bad port identifier '" + num + "' (expected 1 to 65535)");
    if (VmdSiteFindPort(*site, uint32_t(id))) return Fail("port " + num + " defined twice");
    VmdPort p;
    p.id = uint32_t(id);
    p.line = line;
    site->ports.push_back(std::move(p));
    return true;
  }

  // Two blank-separated words: a table entry's B/IP address and its mask or
  // time to live.
  static bool Entry(const std::string& value, uint8_t* address, std::string* second) {
    std::istringstream words(value);
    std::string first, extra;
    words >> first >> *second >> extra;
    return extra.empty() && VmdParseHex(first, address, kVmdBipAddressSize);
  }

  bool PortKey(VmdPort* p, const std::string& key, const std::string& value) {
    if (key == "type" || key == "protocol") {
      bool type = key == "type";
      // Both lookups return a negative number for an unknown name; the message says numbers 0 to
      // 255 are also accepted.
      int32_t v = type ? VmdPortTypeFromName(value) : VmdPortProtocolFromName(value);
      if (v < 0)
        return Fail("bad " + key + " '" + value + "' (expected " +
                    (type ? VmdPortTypeNames() : VmdPortProtocolNames()) + ", or 0 to 255)");
      (type ? p->type : p->protocol) = v;
      return true;
    }
    if (key == "network") {
      uint32_t n = 0;
      if (!Number(key, value, 0, 65534, &n)) return false;
      p->network = uint16_t(n);
      return true;
    }
    if (key == "nic" || key == "info" || key == "label") {
      std::string why;
      // These three take a double-quoted text, with the escapes of VmdTextParse.
      if (!VmdTextParse(value, key == "nic" ? &p->nic : key == "info" ? &p->info : &p->label, &why))
        return Fail(key + ": " + why);
      return true;
    }
    // A comma-separated list that replaces any earlier one. For example "5, 7" gives {5, 7}; an
    // empty value gives an empty list; "5," fails on its empty last item.
    if (key == "networks") {
      p->networks.clear();
      size_t at = 0;
      while (!value.empty()) {
        size_t comma = value.find(',', at);
        uint64_t n = 0;
        // With no comma left, comma is npos and substr takes the rest of the value.
        if (!ParseNumber(Trim(value.substr(at, comma - at)), 1, 65534, &n))
          return Fail("bad networks '" + value +
                      "' (expected network numbers 1 to 65534 separated by ',')");
        p->networks.push_back(uint16_t(n));
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
      return true;
    }
    if (key == "enabled") return Switch(key, value, &p->enabled);
    if (key == "bbmd") return Switch(key, value, &p->bbmd);
    if (key == "status") {
      if (value != "connected" && value != "disconnected")
        return Fail("bad status '" + value + "' (expected connected or disconnected)");
      p->status = value == "connected" ? kVmdPortConnected : kVmdPortDisconnected;
      return true;
    }
    if (key == "bdt") {
      VmdBdtEntry e{};
      std::string mask;
      // The B/IP address fills the entry's first kVmdBipAddressSize octets and the mask the rest.
      if (!Entry(value, e.octets, &mask) ||
          !VmdParseHex(mask, e.octets + kVmdBipAddressSize, kVmdBdtEntrySize - kVmdBipAddressSize))
        return Fail("bad bdt entry '" + value +
                    "' (expected a B/IP address of 12 hex digits and a mask of 8)");
      // The format is checked before the count, so a bad entry past the limit reports its format.
      if (p->bdt.size() >= kVmdBdtMax)
        return Fail("more than " + std::to_string(kVmdBdtMax) + " bdt entries");
      p->bdt.push_back(e);
      return true;
    }
    if (key == "fdt") {
      VmdFdtEntry e{};
      std::string ttl;
      uint64_t seconds = 0;
      // The time to live runs from 1 to 65535 seconds; 0 is refused.
      if (!Entry(value, e.address, &ttl) || !ParseNumber(ttl, 1, 65535, &seconds))
        return Fail("bad fdt entry '" + value +
                    "' (expected a B/IP address of 12 hex digits and a time to live of 1 to "
                    "65535 seconds)");
      if (p->fdt.size() >= kVmdFdtMax)
        return Fail("more than " + std::to_string(kVmdFdtMax) + " fdt entries");
      e.ttl = uint16_t(seconds);
      p->fdt.push_back(e);
      return true;
    }
    return Fail("unknown key '" + key + "' in [port " + std::to_string(p->id) + "]");
  }

  // Runs after the whole text is read, because these checks span sections. Each port is first
  // completed by VmdPortFinish, then compared with every earlier port so that no network is
  // reached through two ports. Each device must have a mac and an address unlike every earlier
  // device's before VmdDeviceComplete runs on it.
  bool Finish() {
    for (size_t i = 0; i < site->ports.size(); ++i) {
      VmdPort& p = site->ports[i];
      std::string why;
      // The error is given at the port's header line, since no single key is to blame.
      if (!VmdPortFinish(&p, &why)) return FailAt(p.line, why);
      for (uint16_t n : VmdPortNetworks(p))
        for (size_t j = 0; j < i; ++j)
          for (uint16_t m : VmdPortNetworks(site->ports[j]))
            if (n == m)
              return FailAt(p.line, "network " + std::to_string(n) + " is reached through port " +
                                        std::to_string(site->ports[j].id) + " and port " +
                                        std::to_string(p.id));
    }
    for (size_t i = 0; i < site->devices.size(); ++i) {
      VmdDevice& d = site->devices[i];
      // A mac of length 0 means no mac key was given for the device.
      if (d.address.mac_len == 0)
        return FailAt(d.line, "device " + std::to_string(d.instance) + " has no mac");
      for (size_t j = 0; j < i; ++j)
        if (VmdSameAddress(site->devices[j].address, d.address))
          return FailAt(d.line, "device " + std::to_string(d.instance) +
                                    " has the address of device " +
                                    std::to_string(site->devices[j].instance));
      VmdDeviceComplete(&d);
    }
    return true;
  }

  bool Run(const std::string& text) {
    in.str(text);
    std::string s;
    enum {
      kNone,
      kDaemon,
      kDevice,
      kObject,
      kPort
    } section = kNone;
    while (NextLine(&s)) {
      if (s.empty()) continue;
      if (s.front() == '[') {
        if (s.back() != ']') return Fail("unterminated section header");
        std::string head = Trim(s.substr(1, s.size() - 2));
        // "device" and "object" are both six letters, so this checks that a blank follows them.
        // "device" alone or "devices 1" fails it and ends as an unknown section.
        bool tail = head.size() > 6 && (head[6] == ' ' || head[6] == '\t');
        if (head == "daemon") {
          section = kDaemon;
        } else if (head.rfind("device", 0) == 0 && tail) {
          if (!DeviceHeader(head)) return false;
          section = kDevice;
        } else if (head.rfind("object", 0) == 0 && tail) {
          if (!ObjectHeader(head)) return false;
          section = kObject;
        } else if (head.rfind("port", 0) == 0 && head.size() > 4 &&
                   (head[4] == ' ' || head[4] == '\t')) {
          if (!PortHeader(head)) return false;
          section = kPort;
        } else {
          return Fail("unknown section '" + head + "'");
        }
        continue;
      }
      size_t eq = s.find('=');
      // Any non-blank line that is not a header must contain '='; only the first '=' splits, so a
      // value may contain more of them.
      if (eq == std::string::npos) return Fail("expected KEY = VALUE");
      std::string key = Trim(s.substr(0, eq));
      std::string value = Trim(s.substr(eq + 1));
      if (key.empty()) return Fail("missing key before '='");
      if (section == kNone) return Fail("'" + key + "' outside a section");
      if (section == kDaemon) {
        if (!DaemonKey(key, value)) return false;
        continue;
      }
      if (section == kPort) {
        // ports is not empty here, because section is kPort only after PortHeader appended one.
        if (!PortKey(&site->ports.back(), key, value)) return false;
        continue;
      }
      // The section is kDevice or kObject, and both headers leave at least one device.
      VmdDevice& d = site->devices.back();
      // In an object section only properties are allowed, so device settings are not tried there.
      Key k = section == kDevice ? DeviceSetting(&d, key, value) : Key::Unknown;
      if (k == Key::Unknown) k = Property(&d.objects.back(), key, value);
      if (k == Key::Failed) return false;
      if (k == Key::Unknown)
        return Fail("unknown key '" + key + "' (expected " +
                    std::string(section == kDevice ? "a device setting or " : "") +
                    "a property name or number)");
    }
    // Reaching the end of the text is the only normal exit; Finish then decides the result.
    return Finish();
  }
};

}  // namespace

// Resets every field to its initializer, then fills fixed defaults for the local address, APDU
// size, version and APDU timeout. VmdSiteParse starts from these, so a site file overrides only
// what it names.
void VmdSiteDefaults(VmdSite* site) {
  *site = VmdSite{};
  site->local.kind = 130;
  const uint8_t mac[] = {0x7f, 0x00, 0x00, 0x01, 0xba, 0xc0};
  site->local.mac_len = sizeof mac;
  memcpy(site->local.mac, mac, sizeof mac);
  site->max_apdu = 1476;
  site->version[0] = 6;
  site->version[1] = 2;
  site->version[2] = 4;
  site->apdu_timeout_ms = kVmdDefaultApduTimeoutMs;
}

// Octets of one or two hex digits separated by ':'. For example "1:ab:0" gives {0x01, 0xab, 0x00}
// with length 3. "1::2", a leading or trailing ':', an empty text, a three-digit octet or more
// than LINK_MAC_MAX octets fail, and a failure leaves the address unchanged.
bool VmdParseMac(const std::string& text, LinkAddress* address) {
  uint8_t mac[LINK_MAC_MAX] = {};
  size_t n = 0, digits = 0;
  // Octets of one or two hex digits, separated by ':'.
  for (char c : text) {
    if (c == ':' && digits > 0) {
      digits = 0;
      continue;
    }
    const int d = PlatHexDigit(c);
    // A ':' right after another ':' or at the start gets here with digits 0 and fails as a non-hex
    // character.
    if (d < 0 || digits == 2 || (digits == 0 && n == LINK_MAC_MAX)) return false;
    if (digits++ == 0) ++n;
    // Digits shift in from the right: "a" gives 0x0a and "ab" gives 0xab.
    mac[n - 1] = uint8_t(mac[n - 1] << 4 | d);
  }
  if (digits == 0) return false;
  // Clears the whole mac so octets beyond the new length are zero.
  memset(address->mac, 0, sizeof address->mac);
  memcpy(address->mac, mac, n);
  address->mac_len = uint8_t(n);
  return true;
}

bool VmdSiteParse(VmdSite* site, const std::string& text, const std::string& name,
                  std::string* error) {
  VmdSite parsed;
  VmdSiteDefaults(&parsed);
  std::string why;
  // The message goes into a local string and reaches the caller's error only on failure.
  Parser p{&parsed, name, &why, 0, {}};
  if (!p.Run(text)) {
    if (error) *error = why;
    return false;
  }
  *site = std::move(parsed);
  return true;
}

bool VmdSiteLoad(VmdSite* site, const std::string& path, std::string* error) {
  std::string text, why;
  // The read is limited to kVmdSiteMaxBytes. Its error is prefixed with the path, shown as '' when
  // the path is empty.
  if (PlatFileReadAll(path.c_str(), kVmdSiteMaxBytes, &text, &why) != 0) {
    if (error) *error = (path.empty() ? "''" : path) + ": " + why;
    return false;
  }
  return VmdSiteParse(site, text, path, error);
}

bool VmdSiteLoadDemo(VmdSite* site, std::string* error) {
  // The built-in text goes through the same parser as a file, with its own name in error messages.
  return VmdSiteParse(site, VmdDemoSiteText(), "demo.site (built in)", error);
}

// A linear search that returns the first port with the id; PortHeader refuses duplicate ids, so
// there is at most one.
const VmdPort* VmdSiteFindPort(const VmdSite& site, uint32_t id) {
  for (const VmdPort& p : site.ports)
    if (p.id == id) return &p;
  return nullptr;
}

// A linear search for the first device with the instance; DeviceHeader refuses duplicate
// instances.
const VmdDevice* VmdSiteFindDevice(const VmdSite& site, uint32_t instance) {
  for (const VmdDevice& d : site.devices)
    if (d.instance == instance) return &d;
  return nullptr;
}
