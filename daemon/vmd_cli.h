// Command line of velmorad.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "daemon/vmd_core.h"
#include "runtime/ipc/link_names.h"

struct VmdCli {
  bool help = false;
  bool version = false;
  std::string pipe;  // the name as given (IPC_DEFAULT_PIPE_NAME by default)
  bool pipe_given = false;
  bool tcp = false;
  std::string tcp_host = "127.0.0.1";
  uint16_t tcp_port = IPC_DEFAULT_TCP_PORT;
  bool bip = false;
  std::string bip_host = "127.0.0.1";
  uint16_t bip_port = 0xBAC0;
  VmdBipAddress bip_broadcast{};  // all zero: none given
  std::string site_path;
  bool site_given = false;  // else the built-in demo site
  std::string log_path;
};

// HOST:PORT, or PORT alone unless `host_needed` (`host` is then left as it
// is): HOST a dotted IPv4 address, PORT decimal digits from `lowest` to
// 65535 and nothing after them. False with `why` set otherwise. Every
// option and setting of this form is read here; `address`, when given,
// gets HOST's address as VmdBipHost gives it.
bool VmdParseHostPort(std::string_view text, bool host_needed, uint16_t lowest, std::string* host,
                      uint16_t* port, std::string* why, uint32_t* address = nullptr);
// Parses argv[1..]; false with `error` set on a bad option or value.
bool VmdCliParse(int argc, const char* const* argv, VmdCli* cli, std::string* error);
// The configuration the options describe (the site not loaded yet).
VmdConfig VmdCliConfig(const VmdCli& cli);
const char* VmdUsage();
const char* VmdVersionText();
