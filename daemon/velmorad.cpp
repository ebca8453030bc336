// velmorad: the stand-in stack daemon as a foreground program.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstring>

#include "daemon/vmd_cli.h"
#include "runtime/platform/plat_output.h"

int main(int argc, char** argv) PLAT_REQUIRES(!g_plat_leaf) {
  PlatOutputCheck("velmorad");
  VmdCli cli;
  std::string error;
  if (!VmdCliParse(argc, argv, &cli, &error)) {
    fprintf(stderr, "velmorad: %s\nTry 'velmorad --help'.\n", error.c_str());
    return 2;
  }
  if (cli.help) {
    fputs(VmdUsage(), stdout);
    return 0;
  }
  if (cli.version) {
    fputs(VmdVersionText(), stdout);
    return 0;
  }
  // Before any step of the start-up: a stop asked for while it runs waits
  // until it is over (no step of it waits on anything outside the daemon:
  // files and sockets are opened without blocking), and is then taken at
  // once. Every thread the core starts inherits this mask; only sigwait
  // sees them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);
  VmdConfig config = VmdCliConfig(cli);
  // An empty name is a file that is not there, not the demo site.
  bool loaded = cli.site_given ? VmdSiteLoad(&config.site, cli.site_path, &error)
                               : VmdSiteLoadDemo(&config.site, &error);
  if (!loaded) {
    fprintf(stderr, "velmorad: %s\n", error.c_str());
    return 1;
  }
  VmdServer* server = VmdStart(config, &error);
  if (!server) {
    fprintf(stderr, "velmorad: %s\n", error.c_str());
    return 1;
  }
  VmdLog(server, "site %s: %zu simulated devices, %zu network ports",
         cli.site_given ? cli.site_path.c_str() : "demo.site (built in)",
         config.site.devices.size(), config.site.ports.size());
  int sig = 0;
  sigwait(&stop, &sig);
  VmdLog(server, "stopping on %s", sig == SIGINT ? "SIGINT" : "SIGTERM");
  VmdStop(server);
  return 0;
}
