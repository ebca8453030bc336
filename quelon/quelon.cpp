// quelon, the monitor tool: asks stack daemons (the local one, one device
// by its MAC address, or every device answering a Who-Is) for their state
// by ioctl and prints it, or connects or disconnects a port, or writes or
// sends a broadcast distribution table.
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "quelon/app_reports.h"
#include "quelon/bdt_reports.h"
#include "quelon/daemon_reports.h"
#include "quelon/ipc_reports.h"
#include "quelon/long_options.h"
#include "quelon/port_reports.h"
#include "quelon/report.h"
#include "quelon/search_device.h"
#include "runtime/apil/velmora.h"
#include "runtime/platform/plat_output.h"
#include "text/banner.h"
#include "text/status_text.h"
#include "text/value_text.h"

namespace {

// Source name passed to each Fatal call in this file.
constexpr const char kFile[] = ".\\quelon.c";

// What the command line asks for at each target.
enum MonitorMode : int32_t {
  // The mode starts as MODE_NONE and only InterpretOptions changes it; RunAction treats MODE_NONE
  // like any unlisted mode, doing nothing and reporting success.
  MODE_NONE = 0,
  MODE_INFO = 1,
  MODE_CONNECT = 2,
  MODE_DISCONNECT = 3,
  MODE_BDT_WRITE = 4,
  MODE_BDT_SEND = 5,
  // Set only between the two passes of InterpretOptions: the second pass always replaces it with
  // MODE_INFO, so RunAction never sees this value.
  MODE_DEFAULT = 6,  // no info option: read as if --full were given
};

// Exit codes beside 0: the library did not start, a control failed at a
// target, a remote target's reply could not be read. A fatal error exits
// with -1, which the system reports as 255.
constexpr int kExitNoLibrary = 1;
// Returned when RunAction fails at one or more targets; it takes precedence over
// kExitUnreadableReply.
constexpr int kExitControlFailed = 2;
// Returned only when no control failed and ReportUnreadableAnswers counts at least one unreadable
// reply.
constexpr int kExitUnreadableReply = 3;

// Filled by MonitorOptionsInit and InterpretOptions once, then reused for every target, with only
// `target` changing between targets.
struct MonitorOptions {
  const VelmoraAddress* target;  // none: the local daemon
  int32_t application_id;        // -1: all
  int32_t port_id;               // -1: all
  // Holds a MonitorMode value; RunAction switches on it.
  int32_t mode;
  BdtRequest bdt;
  // One flag per report section, each 0 or 1; PrintSections prints the set sections in a fixed
  // order, whatever the order of the arguments.
  uint8_t appl, bip, fdt, daemon, nl, pdu, apptsmstatus, ipc;
};

// The targets: the local daemon alone, or the devices of the list.
struct Targets {
  // When true, `devices` is empty and main runs the action once against the local daemon.
  bool local;
  std::vector<VelmoraAddress> devices;
};

// Alias lists, split on blanks and commas, so the space in "w, write" is harmless. The four info
// lists share "f,full", so --full sets all four of them.
constexpr const char kHelp[] = "?,h,help";
constexpr const char kHelpInternal[] = "help-internal";
constexpr const char kVersion[] = "v,version";
constexpr const char kSearch[] = "s,search";
constexpr const char kMac[] = "m,mac";
constexpr const char kNet[] = "n,net";
constexpr const char kDaemon[] = "d,daemon,f,full";
constexpr const char kAppl[] = "a,appl,f,full";
constexpr const char kNl[] = "l,nl,f,full";
constexpr const char kPdu[] = "p,pdu,f,full";
constexpr const char kBip[] = "b,bip";
constexpr const char kWrite[] = "w, write";
constexpr const char kSend[] = "send";
constexpr const char kRemote[] = "r";
constexpr const char kFdt[] = "fdt";
constexpr const char kAid[] = "aid";
constexpr const char kPort[] = "port";
constexpr const char kConnect[] = "connect,up";
constexpr const char kDisconnect[] = "disconnect,down";
constexpr const char kAppTsmStatus[] = "apptsmstatus";
constexpr const char kIpc[] = "ipc";

// Every option quelon reads, for the line that names an argument it skips.
constexpr OptionRow kOptionRows[] = {
    {kHelp, false}, {kHelpInternal, false}, {kVersion, false},    {kSearch, false},
    {kMac, true},   {kNet, true},           {kDaemon, false},     {kAppl, false},
    {kNl, false},   {kPdu, false},          {kBip, false},        {kWrite, true},
    {kSend, false}, {kRemote, true},        {kFdt, false},        {kAid, true},
    {kPort, true},  {kConnect, false},      {kDisconnect, false}, {kAppTsmStatus, false},
    {kIpc, false},
};

// The size of the MAC buffer in SelectTargets. GetMacOption checks that the value is whole against
// 3 * 7 = 21 characters.
constexpr uint32_t kMacMax = 7;
// The --write buffer is one byte larger, so a BDT text of up to 200 characters fits with its
// terminator.
constexpr uint32_t kBdtTextMax = 200;
// Buffer size for the address printed in each target's heading.
constexpr uint32_t kAddressText = 40;

// The options that ask for reports; "b,bip" is one only without a write or
// a send, which make it a control.
constexpr const char* kInfoOptions[] = {kDaemon, kAppl, kNl, kPdu, kFdt, kAppTsmStatus, kIpc};

// The controls in the order they are read, each with its conflict text.
enum Control {
  // The order matters: CheckControl treats any control with a lower index that is also present as
  // a conflict.
  CONTROL_WRITE,
  CONTROL_SEND,
  CONTROL_CONNECT,
  CONTROL_DISCONNECT,
  CONTROL_COUNT
};
// Indexed by Control, so it must keep the enum's order.
constexpr const char* kConflicts[CONTROL_COUNT] = {
    "Control options (--write) can't be union with other optionsinstead of --port.\n",
    "Control options (--send) can't be union with other optionsinstead of --port.\n",
    "Control options (--connect) can't be union with other optionsinstead of --port.\n",
    "Control options (--disconnect) can't be union with other optionsinstead of --port.\n",
};

struct Args {
  int argc;
  const char* const* argv;
  // Rescans argv on each call, so every check reads the whole command line, whatever its order.
  bool Has(const char* spec) const { return OptionIsSet(argv, argc, spec); }
};

// Printed for any help alias, before the library starts and before any other option is read.
void PrintUsage() {
  std::fputs(
      "Velmora utility for getting some info about Velmora devices by IOCTL.\n"
      "\n"
      "Usage: quelon [TARGET OPTIONS...] ([INFO OPTIONS...] | [CONTROL OPTIONS...])\n"
      "\n"
      "Target options:\n"
      "    -s, --search    search devices by broadcast Who-Is message. On local or\n"
      "                    remote net\n"
      "    -m, --mac <MAC> use remote single device with mac address MAC. On local\n"
      "                    or remote net\n"
      "    <empty>         use local device\n"
      "\n"
      "    Default - empty\n"
      "\n"
      "Target modifiers:\n"
      "    -n, --net=NET   search or mac in net with number NET\n"
      "\n"
      "Info type options:\n"
      "    -f, --full     print full information\n"
      "    -a, --appl     print application info (info, status, statistics, ...)\n"
      "    -d, --daemon   print Velmora daemon info (status, statistics)\n"
      "    -l, --nl       print NL ports info (ports configuration, port to nets,\n"
      "                   statistics, status)\n"
      "    -p, --pdu      print PDU info (status, statistics)\n"
      "    -b, --bip      work with B/IP port (BDT read, write, send)\n"
      "    --fdt          read FDT (foreign device table)\n"
      "\n"
      "    Default - full (-a -d -l -p)\n"
      "\n"
      "Internal Velmora requests (IPC, TSM pool) - try --help-internal\n"
      "\n"
      "Info modifiers:\n"
      "    --aid <APP_ID>   application ID. Integer (-1 process all applications).\n"
      "    --port <PORT_ID> NL port ID. Integer (-1 process all NL ports).\n"
      "\n"
      "Control options:\n"
      "    --up, --connect       connect PTP  port\n"
      "    --down, --disconnect  disconnect PTP  port\n"
      "\n"
      "B/IP BDT options:\n"
      "    --port <portNmb> -b --write \"<bdt cell 1>, [<bdt cell 2>,...]\" write BDT\n"
      "    --port <portNmb> -b [-r <MAC>] --send send the local BDT\n"
      "\n"
      "Help information:\n"
      "    -h, -?, --help  print this help info, then exit\n"
      "    --help-internal print help internal Velmora IOCTL requests, then exit\n"
      "    -v, --version   print version number, then exit\n"
      "\n"
      "Examples:\n"
      "    quelon             # print full information about local device\n"
      "    quelon -s -n:2 -d  # search devices on net #2 and print daemon info\n"
      "    quelon -m:C0A80001BAC0 -n:14 -a  # print application info from device with\n"
      "                                     # address {14,X'C0A80001BAC0'}\n"
      "    quelon -s -d | grep -e \"Version\\|Velmora device\"\n"
      "    quelon -b --port 1     # print BDT\n"
      "    quelon -b --port 1 --write \\\"C0A80001BAC0FFFFFFFF, C0A80101BAC0FFFFFFFF, "
      "C0A80201BAC0FFFFFFFF\\\"  # write new BDT with 2 external BBMD (and self!)\n"
      "\n"
      "\n",
      stdout);
}

void PrintInternalUsage() {
  std::fputs(
      "Usage of internal Velmora requests (TSM pool information, IPC information\n"
      "\n"
      "Options:\n"
      "    --apptsmstatus   print status of application TSM pool\n"
      "    --ipc            print IPC information (status, statistics, application\n"
      "                     IPC status and statistics)\n"
      "\n"
      "\n",
      stdout);
}

// Absent gives -1 (all applications). A value that is not a whole integer, or any value below -1,
// is fatal, so the result is -1 or a value of 0 or more.
int32_t GetAidOption(const Args& a) {
  if (!a.Has(kAid)) return -1;
  int32_t aid = 0;
  if (!OptionGetInt(a.argv, a.argc, kAid, &aid)) Fatal(kFile, "Invalid options --aid\n");
  if (aid < -1) Fatal(kFile, "Invalid application ID.\nTry '--help' for more information.\n");
  return aid;
}

// Absent gives -1 (all ports). The value 0 and any value below -1 are fatal; valid port IDs start
// at 1.
int32_t GetPortOption(const Args& a) {
  if (!a.Has(kPort)) return -1;
  int32_t port = 0;
  if (!OptionGetInt(a.argv, a.argc, kPort, &port)) Fatal(kFile, "Invalid options --port\n");
  if (port < 1 && port != -1)
    Fatal(kFile, "Invalid port ID.\nTry '--help' for more information.\n");
  return port;
}

// For options that need one concrete port: an absent --port and an explicit "--port -1" are both
// fatal.
int32_t GetRealPortOption(const Args& a) {
  int32_t port = GetPortOption(a);
  if (port == -1) Fatal(kFile, "Real port ID need!\n");
  return port;
}

// Hex octets of an option, all of its value: at most `max`, at least one.
uint32_t GetMacOption(const Args& a, const char* spec, uint8_t* mac, uint32_t max) {
  // The byte count from OptionGetHex. A zero count is fatal, as is a value that OptionValueIsWhole
  // with 3 * max characters does not read whole (trailing junk or too many digits).
  uint32_t count = 0;
  if (!OptionGetHex(a.argv, a.argc, spec, mac, max, &count) || count == 0 ||
      !OptionValueIsWhole(a.argv, a.argc, spec, 3 * max))
    Fatal(kFile, "Can't get MAC address");
  return count;
}

// Only reached after a Has(kNet) check, but an absent option would fail OptionGetInt and be fatal
// anyway. The range 0..0xFFFF matches the uint16_t cast.
uint16_t GetNetOption(const Args& a) {
  int32_t net = 0;
  if (!OptionGetInt(a.argv, a.argc, kNet, &net) || net < 0 || net > 0xFFFF)
    Fatal(kFile, "Can't get net number");
  return uint16_t(net);
}

// Runs before InterpretOptions, so a search broadcast has already gone out by the time a
// conflicting control option is found fatal.
Targets SelectTargets(const Args& a) {
  // --mac takes precedence: when it is given, any --search is ignored.
  if (a.Has(kMac)) {
    uint8_t mac[kMacMax] = {};
    uint32_t count = GetMacOption(a, kMac, mac, kMacMax);
    VelmoraAddress address = {};
    // The address uses only the `count` octets that were read; it gets a network number only when
    // --net is also given.
    VelmoraAddressInitLocal(&address, mac, uint8_t(count));
    if (a.Has(kNet)) VelmoraAddressSetNetwork(&address, GetNetOption(a));
    return {false, {address}};
  }
  if (!a.Has(kSearch)) return {true, {}};
  // Stays 0 when --net is absent; the message then says "local net".
  uint16_t network = 0;
  if (a.Has(kNet)) {
    network = GetNetOption(a);
    std::printf("Search devices on net %u\n", unsigned(network));
  } else {
    std::fputs("Search devices on local net\n", stdout);
  }
  // An empty result leaves main's loop with no targets, so no action runs and the exit code
  // depends only on unreadable replies.
  Targets targets = {false, SearchDeviceAddresses(SearchDevice(network, -1))};
  if (targets.devices.empty()) std::fputs("Devices was not found\n", stdout);
  return targets;
}

// Leaves `bdt` untouched; main zero-initializes the whole struct before this call.
void MonitorOptionsInit(MonitorOptions* options) {
  options->target = nullptr;
  options->application_id = -1;
  options->port_id = -1;
  options->mode = MODE_NONE;
  options->appl = options->bip = options->fdt = options->daemon = 0;
  options->nl = options->pdu = options->apptsmstatus = options->ipc = 0;
}

// A control goes alone: with any info option, or after another control, it
// is fatal, whatever the order of the arguments.
void CheckControl(const Args& a, const bool (&present)[CONTROL_COUNT], Control control) {
  // -b counts as an info option only when it is used alone. With --write or --send it is part of
  // that control, so it must not conflict with itself.
  bool info = a.Has(kBip) && !present[CONTROL_WRITE] && !present[CONTROL_SEND];
  for (const char* spec : kInfoOptions)
    info = info || a.Has(spec);
  bool earlier = false;
  // Any control present with a lower enum index is a conflict. For example, --up with --down fails
  // at the check for the disconnect, and --write with --send fails at the check for the send.
  for (int c = 0; c < control; ++c)
    earlier = earlier || present[c];
  if (info || earlier) Fatal(kFile, kConflicts[control]);
}

// Called whenever -b is given. Without --write or --send the pending mode is MODE_INFO, which
// prints the BDT of the port.
void ReadBdtOptions(const Args& a, const bool (&present)[CONTROL_COUNT], MonitorOptions* o,
                    int32_t* pending) {
  // Every B/IP action needs a concrete port, so a missing --port is fatal here.
  o->port_id = GetRealPortOption(a);
  o->bdt.port_id = uint32_t(o->port_id);
  *pending = MODE_INFO;
  if (present[CONTROL_WRITE]) {
    CheckControl(a, present, CONTROL_WRITE);
    char text[kBdtTextMax + 1] = "";
    // The text must be read whole into the 201-byte buffer; a truncated or unterminated quoted
    // value is fatal rather than parsed in part.
    if (!OptionGetString(a.argv, a.argc, kWrite, text, sizeof text) ||
        !OptionValueIsWhole(a.argv, a.argc, kWrite, sizeof text))
      Fatal(kFile, "Can't get BDT from command line\n");
    if (!BdtParseText(text, &o->bdt)) Fatal(kFile, "Can't convert BDT from str to structure\n");
    *pending = MODE_BDT_WRITE;
  }
  if (present[CONTROL_SEND]) {
    CheckControl(a, present, CONTROL_SEND);
    // A send carries no entries of its own: the daemon sends its local BDT.
    o->bdt.entries.reset();
    o->bdt.mac_present = a.Has(kRemote);
    // A remote MAC given with -r must have exactly BIP_MAC_SIZE octets; any shorter value is
    // fatal.
    if (o->bdt.mac_present && GetMacOption(a, kRemote, o->bdt.mac, BIP_MAC_SIZE) != BIP_MAC_SIZE)
      Fatal(kFile, "Can't get MAC address");
    *pending = MODE_BDT_SEND;
  }
  o->bip = 1;
}

// The first pass reads only the options that are given. If none of them sets a pending mode, the
// loop runs a second pass with full = true, which enables the daemon, application, NL and PDU
// reports and always returns MODE_INFO.
void InterpretOptions(const Args& a, MonitorOptions* o) {
  bool bip = a.Has(kBip);
  // --write and --send count as controls only together with -b; without it they are never read.
  const bool present[CONTROL_COUNT] = {bip && a.Has(kWrite), bip && a.Has(kSend), a.Has(kConnect),
                                       a.Has(kDisconnect)};
  for (bool full = false;; full = true) {
    int32_t pending = MODE_NONE;
    if (full || a.Has(kDaemon)) {
      o->daemon = 1;
      // Each report that uses --aid reads it again. Every call returns the same value, so the last
      // assignment changes nothing.
      o->application_id = GetAidOption(a);
      pending = MODE_INFO;
    }
    if (full || a.Has(kAppl)) {
      o->appl = 1;
      o->application_id = GetAidOption(a);
      pending = MODE_INFO;
    }
    if (full || a.Has(kNl)) {
      o->nl = 1;
      o->port_id = GetPortOption(a);
      pending = MODE_INFO;
    }
    if (full || a.Has(kPdu)) {
      o->pdu = 1;
      pending = MODE_INFO;
    }
    // May set a control mode. Later info blocks cannot overwrite it, because CheckControl has
    // already made any info option with a control fatal.
    if (bip) ReadBdtOptions(a, present, o, &pending);
    if (a.Has(kFdt)) {
      o->port_id = GetRealPortOption(a);
      o->bdt.port_id = uint32_t(o->port_id);
      o->fdt = 1;
      pending = MODE_INFO;
    }
    // Connect is checked before disconnect, so when both are present the conflict is reported at
    // the disconnect.
    for (Control c : {CONTROL_CONNECT, CONTROL_DISCONNECT}) {
      if (!present[c]) continue;
      CheckControl(a, present, c);
      o->port_id = GetRealPortOption(a);
      pending = c == CONTROL_CONNECT ? MODE_CONNECT : MODE_DISCONNECT;
    }
    if (a.Has(kAppTsmStatus)) {
      o->apptsmstatus = 1;
      o->application_id = GetAidOption(a);
      pending = MODE_INFO;
    }
    // --ipc ends the pass at once with MODE_INFO, so --ipc alone never triggers the full default.
    // Reports set earlier in the same pass are kept.
    if (a.Has(kIpc)) {
      o->ipc = 1;
      o->application_id = GetAidOption(a);
      o->mode = MODE_INFO;
      return;
    }
    // Any option that was read ends the loop. Only an empty pass falls through to the second, full
    // pass.
    if (pending != MODE_NONE) {
      o->mode = pending;
      return;
    }
    o->mode = MODE_DEFAULT;
  }
}

void PrintDaemonSection(const MonitorOptions* o) {
  std::fputs("\n--- Daemon:\n", stdout);
  // The status is queried only when the info query succeeds.
  if (!DaemonInfoPrint(o->target)) return;
  std::fputs("\n", stdout);
  DaemonStatusPrint(o->target);
}

void PrintIpcSection(const MonitorOptions* o) {
  std::fputs("\n--- IPC:\n", stdout);
  if (!IpcStatusPrint(o->target)) return;
  std::fputs("\n", stdout);
  if (!IpcStatisticsPrint(o->target)) return;
  std::fputs("\n", stdout);
  // -1 prints every application's statistics. Any other ID prints the header and then that one
  // application.
  if (o->application_id == -1) {
    IpcAppStatisticsPrintAll(o->target);
    return;
  }
  IpcAppStatisticsPrintHeader();
  IpcAppStatisticsPrintOne(o->target, uint32_t(o->application_id));
}

void PrintApplicationsSection(const MonitorOptions* o) {
  std::fputs("\n--- Applications:\n", stdout);
  if (o->application_id == -1) {
    // Each of the all-applications queries stops the section when it returns 0.
    if (AppInfoPrintAll(o->target) == 0) return;
    std::fputs("\n", stdout);
    if (AppStatisticsPrintAll(o->target) == 0) return;
    std::fputs("\n", stdout);
    AppPidListPrintAll(o->target);
    return;
  }
  uint32_t id = uint32_t(o->application_id);
  AppInfoPrintHeader();
  if (!AppInfoPrintOne(o->target, id)) return;
  std::fputs("\n", stdout);
  AppStatisticsPrintHeader();
  if (!AppStatisticsPrintOne(o->target, id)) return;
  std::fputs("\n", stdout);
  AppPidListPrintHeader();
  AppPidListPrintOne(o->target, id);
}

void PrintTsmStatusSection(const MonitorOptions* o) {
  std::fputs("\n", stdout);
  if (o->application_id == -1) {
    AppTsmStatusPrintAll(o->target);
    return;
  }
  AppTsmStatusPrintHeader();
  AppTsmStatusPrintOne(o->target, uint32_t(o->application_id));
}

// Each query runs only when the previous one succeeded; the closing newline is printed either way.
// The signature matches the callback that PortListForEach takes.
bool PrintPortSection(const VelmoraAddress* target, uint32_t port) {
  std::printf("Port %lu\n", (unsigned long)port);
  std::fputs(" Port information:", stdout);
  bool ok = PortInfoPrintOne(target, port);
  if (ok) {
    std::fputs(" List all networks accessible through port:", stdout);
    ok = PortToNetsPrintOne(target, port);
  }
  if (ok) {
    std::fputs(" Port status:", stdout);
    ok = PortStatusPrintOne(target, port);
  }
  if (ok) {
    std::fputs(" Port statistics:", stdout);
    ok = PortStatisticsPrintOne(target, port);
  }
  std::fputs("\n", stdout);
  return ok;
}

void PrintNlSection(const MonitorOptions* o) {
  std::fputs("\n--- NL timeouts info:\n", stdout);
  if (!NlTimeoutsPrint(o->target)) return;
  std::fputs("--- NL ports:\n", stdout);
  // -1 (no --port) walks every port; otherwise only the given port is printed.
  if (o->port_id == -1)
    PortListForEach(o->target, PrintPortSection);
  else
    PrintPortSection(o->target, uint32_t(o->port_id));
}

void PrintPduSection(const MonitorOptions* o) {
  std::fputs("\n--- PDU:\n", stdout);
  if (PduStatusPrint(o->target)) PduStatisticsPrint(o->target);
}

void PrintBipSection(const MonitorOptions* o) {
  // port_id is never -1 here, because both -b and --fdt require a concrete port.
  std::printf("\n--- B/IP port (%lu):\n", (unsigned long)o->port_id);
  if (o->bip) {
    std::fputs("Broadcast distribution table:\n", stdout);
    // A negative result from the BDT walk also skips the FDT.
    if (BdtForEach(o->target, uint32_t(o->port_id), BdtPrintEntry) < 0) return;
  }
  if (o->fdt) {
    std::fputs("Foreign device table:\n", stdout);
    FdtForEach(o->target, uint32_t(o->port_id), FdtPrintEntry);
  }
}

bool ControlPortConnect(const MonitorOptions* o) {
  // The result becomes RunAction's result, which drives kExitControlFailed.
  return NlPortConnect(o->target, uint32_t(o->port_id), 0);
}

bool ControlPortDisconnect(const MonitorOptions* o) {
  return NlPortDisconnect(o->target, uint32_t(o->port_id));
}

void PrintSections(const MonitorOptions* o) {
  if (o->daemon) PrintDaemonSection(o);
  if (o->ipc) PrintIpcSection(o);
  if (o->appl) PrintApplicationsSection(o);
  if (o->apptsmstatus) PrintTsmStatusSection(o);
  if (o->nl) PrintNlSection(o);
  if (o->pdu) PrintPduSection(o);
  if (o->bip || o->fdt) PrintBipSection(o);
}

// The action at the current target; false when a control failed.
bool RunAction(const MonitorOptions* o) {
  // Info mode always returns true, so a failed report never sets kExitControlFailed; only the
  // control modes can.
  switch (o->mode) {
    case MODE_INFO:
      PrintSections(o);
      return true;
    case MODE_CONNECT:
      return ControlPortConnect(o);
    case MODE_DISCONNECT:
      return ControlPortDisconnect(o);
    case MODE_BDT_WRITE:
      return BdtWrite(o->target, &o->bdt);
    case MODE_BDT_SEND:
      return BdtSend(o->target, &o->bdt);
    default:
      return true;
  }
}

}  // namespace

int main(int argc, char** argv) {
  PlatOutputCheck("quelon");
  const Args a = {argc, argv};
  PrintBanner("QUELON", 2003);
  // Help, internal help and version are checked in that order, before the library starts, so the
  // first one present wins and no other option is validated.
  if (a.Has(kHelp)) {
    PrintUsage();
    return 0;
  }
  if (a.Has(kHelpInternal)) {
    PrintInternalUsage();
    return 0;
  }
  if (a.Has(kVersion)) {
    std::printf("Version %u.%u was compiled %s for Velmora %u.%u\n", 0u, 1u, "Oct 26 2013", 6u, 2u);
    return 0;
  }
  // Only warns on stderr about skipped arguments; its count is ignored and the run goes on.
  OptionReportSkipped(stderr, argv, argc, kOptionRows, std::size(kOptionRows));
  VelmoraInitParams params;
  VelmoraInitDefaults(&params, 6, 2);
  VelmoraStatus status = VelmoraInit(&params, 0);
  if (status != VELMORA_STATUS_OK) {
    VelmoraPrintStatus(status, nullptr, "Can't Velmora init.");
    return kExitNoLibrary;
  }
  // Targets are selected first, so a --mac or --net error is fatal before the action options are
  // checked.
  Targets targets = SelectTargets(a);
  MonitorOptions options = {};
  MonitorOptionsInit(&options);
  InterpretOptions(a, &options);
  // The local daemon is a single target; otherwise one pass per listed device, which may be none.
  size_t count = targets.local ? 1 : targets.devices.size();
  bool failed = false;
  for (size_t i = 0; i < count; ++i) {
    // A dashed separator goes between targets, not before the first one.
    if (i > 0) std::printf("%s\n", std::string(69, '-').c_str());
    if (targets.local) {
      options.target = nullptr;
      std::fputs("--- Local Velmora device\n", stdout);
    } else {
      // The pointer into the vector stays valid because the vector is not changed during the loop.
      options.target = &targets.devices[i];
      char text[kAddressText] = "";
      VelmoraAddressToString(text, sizeof text, options.target);
      std::printf("--- Velmora device %s\n", text);
    }
    // RunAction is evaluated before `failed`, so every target is still tried after one fails.
    failed = !RunAction(&options) || failed;
    std::fputs("\n", stdout);
  }
  // The library is shut down before the exit code is chosen, on every path that reached
  // VelmoraInit successfully.
  VelmoraTerminate();
  if (failed) return kExitControlFailed;
  return ReportUnreadableAnswers() > 0 ? kExitUnreadableReply : 0;
}
