/*
 * Reads velmorad's command line into a VmdCli and turns that into the daemon's VmdConfig.
 * VmdCliParse walks argv once, taking each option's value from "--opt=value" or from the next
 * argument. Host and port values go through HostPortOption, which wraps VmdParseHostPort and names
 * the option in the error. For --tcp and --bip they also go through Reachable, which checks the
 * host against the current interfaces. VmdCliConfig is meant to run on the parsed result: it
 * decides whether a local socket is served and fills the built-in site defaults.
 */
#include "daemon/vmd_cli.h"

#include <arpa/inet.h>

#include <vector>

#include "daemon/vmd_address_kind.h"

namespace {

// The option's value as HOST:PORT or PORT; false with `error` set.
bool HostPortOption(const std::string& option, const std::string& value, bool host_needed,
                    uint16_t lowest, std::string* host, uint16_t* port, std::string* error,
                    uint32_t* address = nullptr) {
  std::string why;
  // On failure the option name is put before the parser's reason, e.g. "--tcp" with "x:80" gives
  // "bad --tcp value 'x:80': HOST 'x' is not a dotted IPv4 address (expected [HOST:]PORT)".
  if (VmdParseHostPort(value, host_needed, lowest, host, port, &why, address)) return true;
  *error = "bad " + option + " value '" + value + "': " + why;
  return false;
}

// A listener or a port at a broadcast, multicast or network address would
// be one no station reaches: bound there, it hears what is sent to every
// station, and answers from an address none may have. False with `error`
// set.
bool Reachable(const std::string& option, const std::string& value, const std::string& host,
               uint32_t address, std::string* error) {
  std::vector<VmdInterface> interfaces;
  // The interfaces are read again on each call, so an address is judged against the interfaces
  // present when the option is parsed.
  VmdReadInterfaces(&interfaces);
  const VmdAddressKind kind = VmdAddressKindOf(interfaces, address);
  // Only these three kinds are refused; any other kind VmdAddressKindOf returns is accepted.
  if (kind != VmdAddressKind::Broadcast && kind != VmdAddressKind::Multicast &&
      kind != VmdAddressKind::Network)
    return true;
  *error = "bad " + option + " value '" + value + "': HOST " + host + " is " +
           VmdAddressKindText(kind) + ", which no station can reach";
  return false;
}

}  // namespace

bool VmdParseHostPort(std::string_view text, bool host_needed, uint16_t lowest, std::string* host,
                      uint16_t* port, std::string* why, uint32_t* address) {
  const size_t colon = text.rfind(':');
  const std::string form = host_needed ? "HOST:PORT" : "[HOST:]PORT";
  if (colon == std::string_view::npos && host_needed) {
    *why = "expected " + form;
    return false;
  }
  const std::string_view digits = colon == std::string_view::npos ? text : text.substr(colon + 1);
  uint32_t value = 0;
  // At most five characters are allowed. Longer or non-digit input may make `value` wrap or hold
  // garbage, but `ok` is already false, so that value is never used.
  bool ok = !digits.empty() && digits.size() <= 5;
  for (char c : digits) {
    ok = ok && c >= '0' && c <= '9';
    value = value * 10 + uint32_t(c - '0');
  }
  // Five digits can still exceed the range: "65536" passes the digit test and fails here. With
  // `lowest` 1, "0" fails too.
  if (!ok || value < lowest || value > 65535) {
    *why = "PORT '" + std::string(digits) + "' is not a decimal number from " +
           std::to_string(lowest) + " to 65535 (expected " + form + ")";
    return false;
  }
  std::string name = colon == std::string_view::npos ? *host : std::string(text.substr(0, colon));
  in_addr a{};
  // Only a four-part dotted IPv4 address gives 1. A name such as "localhost" or an IPv6 text is
  // refused.
  if (inet_pton(AF_INET, name.c_str(), &a) != 1) {
    *why = "HOST '" + name + "' is not a dotted IPv4 address (expected " + form + ")";
    return false;
  }
  *host = std::move(name);
  *port = uint16_t(value);
  // The address is returned in host byte order.
  if (address) *address = ntohl(a.s_addr);
  return true;
}

const char* VmdUsage() {
  return "Usage: velmorad [--pipe NAME] [--tcp [HOST:]PORT] [--bip [HOST:]PORT]\n"
         "                [--bip-broadcast HOST:PORT] [--site FILE] [--log FILE]\n"
         "                [--version] [--help]\n"
         "The stand-in BACnet stack daemon: serves client libraries on a local socket\n"
         "and/or TCP, in the foreground, until SIGINT or SIGTERM.\n"
         "\n"
         "  --pipe NAME          serve the socket NAME in $VELMORA_PIPE_DIR (default /tmp);\n"
         "                       NAME may be written \\\\.\\pipe\\NAME, and a NAME with a '/'\n"
         "                       is a socket path. Default: velmora. With --tcp alone, no socket.\n"
         "  --tcp [HOST:]PORT    also listen on TCP, on 127.0.0.1 unless HOST (an IPv4\n"
         "                       address) is given; PORT 0 takes any free port (logged).\n"
         "  --bip [HOST:]PORT    open a BACnet/IP port on UDP PORT (47808 is BAC0), on\n"
         "                       127.0.0.1 unless HOST is given; PORT 0 takes any free\n"
         "                       port. Each device of the local network gets a UDP port\n"
         "                       of its own on HOST. The log names every port.\n"
         "                       On a network, HOST is this host's address there: the\n"
         "                       port hears that subnet's broadcasts too (10.0.0.255\n"
         "                       for 10.0.0.5/24). 0.0.0.0 hears every interface and\n"
         "                       255.255.255.255 as well.\n"
         "  --bip-broadcast HOST:PORT\n"
         "                       where a client's Who-Is goes out of the B/IP port\n"
         "                       (default 255.255.255.255 at the port's own PORT); on\n"
         "                       a network, its subnet's broadcast (10.0.0.255:47808).\n"
         "  --site FILE          the site file: the daemon's address, network ports and\n"
         "                       simulated devices (default: the demo site\n"
         "                       daemon/sites/demo.site, built in).\n"
         "  --log FILE           append log lines to FILE instead of standard error.\n"
         "  --version            print the version and exit.\n"
         "  --help               print this help and exit.\n"
         "HOST is a dotted IPv4 address, PORT decimal digits alone; the HOST of --tcp\n"
         "and --bip is no broadcast, multicast or network address, which no station\n"
         "can reach.\n"
         "\n"
         "Exit status: 0 after a clean stop, 1 when it cannot start, 2 on a bad option,\n"
         "74 when this help or the version cannot be written.\n";
}

const char* VmdVersionText() { return "velmorad 6.2.4 (stand-in stack daemon)\n"; }

bool VmdCliParse(int argc, const char* const* argv, VmdCli* cli, std::string* error) {
  *cli = VmdCli{};
  cli->pipe = IPC_DEFAULT_PIPE_NAME;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool has_value = false;
    size_t eq = arg.find('=');
    // Only arguments starting with "--" are split at '='. "--tcp=" gives an empty value that still
    // counts as given, and the port check then refuses it.
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      has_value = true;
    }
    // Without an inline value, the next argument is consumed whatever it is, so "--site --log"
    // takes "--log" as the site path.
    auto take = [&](std::string* out) {
      if (has_value) {
        *out = value;
        return true;
      }
      if (i + 1 >= argc) {
        *error = "option " + arg + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    // Setting a flag does not stop the loop, so a bad option after --help still makes the parse
    // fail.
    if (arg == "--help" || arg == "-h") {
      cli->help = true;
    } else if (arg == "--version") {
      cli->version = true;
    } else if (arg == "--pipe") {
      if (!take(&cli->pipe)) return false;
      // Nothing after the prefix, or nothing at all.
      if (cli->pipe.size() == IpcPipePrefixLength(cli->pipe)) {
        *error = "empty pipe name";
        return false;
      }
      cli->pipe_given = true;
    } else if (arg == "--tcp" || arg == "--bip") {
      std::string v;
      if (!take(&v)) return false;
      const bool tcp = arg == "--tcp";
      std::string* host = tcp ? &cli->tcp_host : &cli->bip_host;
      uint32_t address = 0;
      // The host and port fields are written in place. Repeating --tcp or --bip means the last
      // valid value wins.
      if (!HostPortOption(arg, v, false, 0, host, tcp ? &cli->tcp_port : &cli->bip_port, error,
                          &address) ||
          !Reachable(arg, v, *host, address, error))
        return false;
      (tcp ? cli->tcp : cli->bip) = true;
    } else if (arg == "--bip-broadcast") {
      std::string v, host;
      if (!take(&v)) return false;
      // A broadcast goes to a UDP port, never to port 0.
      uint16_t port = 0;
      uint32_t address = 0;
      // HOST is required and PORT must be at least 1. Reachable is not applied here, because a
      // broadcast address is the expected target.
      if (!HostPortOption(arg, v, true, 1, &host, &port, error, &address)) return false;
      // The broadcast destination is built from the host-order address and the port.
      cli->bip_broadcast = VmdBipAddressOf(address, port);
    } else if (arg == "--site") {
      if (!take(&cli->site_path)) return false;
      cli->site_given = true;
    } else if (arg == "--log") {
      if (!take(&cli->log_path)) return false;
      if (cli->log_path.empty()) {
        *error = "empty log file name";
        return false;
      }
    } else {
      *error = "unknown option '" + std::string(argv[i]) + "'";
      return false;
    }
  }
  return true;
}

VmdConfig VmdCliConfig(const VmdCli& cli) {
  VmdConfig c;
  // A socket is served when --pipe is given or --tcp is absent. "--tcp 5000" alone serves TCP
  // only, "--pipe x --tcp 5000" serves both, and no options serve the default pipe.
  if (cli.pipe_given || !cli.tcp) c.pipe_path = VmdPipePathFor(cli.pipe);
  c.tcp = cli.tcp;
  c.tcp_host = cli.tcp_host;
  c.tcp_port = cli.tcp_port;
  c.bip = cli.bip;
  c.bip_host = cli.bip_host;
  c.bip_port = cli.bip_port;
  c.bip_broadcast = cli.bip_broadcast;
  c.log_path = cli.log_path;
  VmdSiteDefaults(&c.site);
  return c;
}
