// velmorad as a program: its options, refusing a socket in use, removing a
// stale one, what it leaves in its directory, and the clean stop on SIGTERM.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "daemon/vmd_cli.h"
#include "runtime/ipc/ipc_frame.h"
#include "support/daemon_fixture.h"
#include "tests/support/netns.h"
#include "tests/support/program_run.h"
#include "tests/support/pseudo_file.h"
#include "tests/support/socket_probe.h"

namespace {

const char* kProgram = VELMORA_BINARY_DIR "/daemon/velmorad";
// What only an older stack service holds (the library probes for it).
const char* kOlderServiceObject = "Velmora Semaphore 1004";

struct Child {
  pid_t pid = -1;
  std::string out_path, err_path;
};

// The exit status of a child that could not mount its small disk.
constexpr int kNoSmallDisk = 125;

// velmorad serving in `dir`; with `smallDisk`, a folder there, on a disk of
// 12 KiB of its own mounted at that folder (in a mount namespace of its own).
Child Spawn(const std::string& dir, std::vector<std::string> args,
            const std::string& smallDisk = "") {
  Child r;
  r.out_path = dir + "/out.txt";
  r.err_path = dir + "/err.txt";
  r.pid = fork();
  if (r.pid == 0) {
    if (!smallDisk.empty() && (unshare(CLONE_NEWNS) != 0 ||
                               mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                               mount("tmpfs", smallDisk.c_str(), "tmpfs", 0, "size=12k") != 0))
      _exit(kNoSmallDisk);
    setenv("VELMORA_PIPE_DIR", dir.c_str(), 1);
    int out = open(r.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(r.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(kProgram)};
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(kProgram, argv.data());
    _exit(127);
  }
  return r;
}

// The exit status, or -1 when the program is still running at the deadline
// (it is killed then).
int Wait(Child* r) {
  int status = 0;
  if (!WaitUntil([&] { return waitpid(r->pid, &status, WNOHANG) != 0; })) {
    kill(r->pid, SIGKILL);
    waitpid(r->pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool WaitForFile(const std::string& path) {
  return WaitUntil([&] { return access(path.c_str(), F_OK) == 0; });
}

// A quiet in-process daemon on the socket `path`.
VmdConfig InProcess(const std::string& path) {
  VmdConfig config;
  config.pipe_path = path;
  config.log_quiet = true;
  VmdSiteDefaults(&config.site);
  return config;
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }
  TempDir temp_;
  std::string dir_ = temp_.path();
};

TEST_F(Cli, OptionTable) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    const char* pipe;  // socket file name in $VELMORA_PIPE_DIR, "" for none
    bool tcp;
    const char* host;
    uint16_t port;
  } cases[] = {
      {{}, true, "velmora", false, "127.0.0.1", 46396},
      {{"--pipe", "\\\\.\\pipe\\site7"}, true, "site7", false, "", 0},
      {{"--pipe=plain"}, true, "plain", false, "", 0},
      {{"--tcp", "5000"}, true, "", true, "127.0.0.1", 5000},
      {{"--tcp", "10.1.2.3:0"}, true, "", true, "10.1.2.3", 0},
      {{"--tcp=7000", "--pipe", "both"}, true, "both", true, "127.0.0.1", 7000},
      {{"--tcp", "65536"}, false, "", false, "", 0},
      {{"--tcp", "host:"}, false, "", false, "", 0},
      {{"--tcp", ":80"}, false, "", false, "", 0},
      {{"--tcp", "0x10"}, false, "", false, "", 0},
      {{"--tcp", "5000junk"}, false, "", false, "", 0},
      {{"--tcp", "127.0.0.1:-1"}, false, "", false, "", 0},
      {{"--tcp", "10.1.2:80"}, false, "", false, "", 0},
      {{"--tcp"}, false, "", false, "", 0},
      {{"--pipe", ""}, false, "", false, "", 0},
      {{"--pipe", "\\\\.\\PIPE\\"}, false, "", false, "", 0},
      {{"--log"}, false, "", false, "", 0},
      {{"--frobnicate"}, false, "", false, "", 0},
      {{"extra"}, false, "", false, "", 0},
  };
  for (const Case& k : cases) {
    std::vector<const char*> argv{"velmorad"};
    argv.insert(argv.end(), k.args.begin(), k.args.end());
    std::string trace;
    for (const char* a : k.args)
      trace += std::string(a) + " ";
    SCOPED_TRACE(trace);
    VmdCli cli;
    std::string error;
    ASSERT_EQ(VmdCliParse(int(argv.size()), argv.data(), &cli, &error), k.ok) << error;
    if (!k.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    VmdConfig config = VmdCliConfig(cli);
    EXPECT_EQ(config.pipe_path, *k.pipe ? VmdPipePathFor(k.pipe) : "");
    EXPECT_EQ(config.tcp, k.tcp);
    if (k.tcp) {
      EXPECT_EQ(config.tcp_host, k.host);
      EXPECT_EQ(config.tcp_port, k.port);
    }
  }
}

TEST_F(Cli, PipeNamesMapIntoThePipeDirectory) {
  EXPECT_EQ(VmdPipePathFor("\\\\.\\pipe\\velmora", "/d"), "/d/velmora");
  // The prefix in any case, as the library reads it.
  EXPECT_EQ(VmdPipePathFor("\\\\.\\PIPE\\velmora", "/d"), "/d/velmora");
  EXPECT_EQ(VmdPipePathFor("\\\\.\\Pipe\\site7", "/d"), "/d/site7");
  EXPECT_EQ(VmdPipePathFor("velmora", "/d"), "/d/velmora");
  EXPECT_EQ(VmdPipePathFor("/run/x.sock", "/d"), "/run/x.sock");
}

TEST_F(Cli, HelpDocumentsEveryOption) {
  Child r = Spawn(dir_, {"--help"});
  ASSERT_EQ(Wait(&r), 0);
  std::string out = ReadTextFile(r.out_path);
  for (const char* opt : {"--pipe NAME", "--tcp [HOST:]PORT", "--bip [HOST:]PORT", "--site FILE",
                          "--log FILE", "--version", "--help", "VELMORA_PIPE_DIR"})
    EXPECT_NE(out.find(opt), std::string::npos) << opt;
  EXPECT_EQ(out.find("Semaphore"), std::string::npos);
  Child v = Spawn(dir_, {"--version"});
  ASSERT_EQ(Wait(&v), 0);
  EXPECT_EQ(ReadTextFile(v.out_path).rfind("velmorad 6.2.", 0), 0u);
}

TEST_F(Cli, BadOptionAndBadSiteAreClearErrors) {
  Child r = Spawn(dir_, {"--bogus"});
  EXPECT_EQ(Wait(&r), 2);
  EXPECT_NE(ReadTextFile(r.err_path).find("unknown option '--bogus'"), std::string::npos);
  std::ofstream(dir_ + "/bad.site") << "[daemon]\nmac = 00:11\nmax_apdu = 9999\n";
  Child s = Spawn(dir_, {"--site", dir_ + "/bad.site", "--pipe", "x"});
  EXPECT_EQ(Wait(&s), 1);
  EXPECT_NE(ReadTextFile(s.err_path).find("bad.site:3: bad max_apdu '9999'"), std::string::npos)
      << ReadTextFile(s.err_path);
}

// A listener or a B/IP port at a broadcast, multicast or network address
// is one no station can reach: a bad option, named with the reason, before
// anything starts.
TEST_F(Cli, HostsNoStationCanReachAreBadOptions) {
  const struct {
    const char* option;
    const char* value;
    const char* is;  // null: taken
  } cases[] = {
      {"--tcp", "255.255.255.255:0", "a broadcast address"},
      {"--tcp", "224.0.0.1:0", "a multicast address"},
      {"--bip", "127.255.255.255:0", "a broadcast address"},
      {"--bip", "239.255.255.250:47808", "a multicast address"},
      {"--bip", "255.255.255.255:47808", "a broadcast address"},
      {"--bip", "127.0.0.0:0", "a subnet's network address"},
      {"--tcp", "127.0.0.0:0", "a subnet's network address"},
      {"--tcp", "127.0.0.1:0", nullptr},
      {"--bip", "0.0.0.0:0", nullptr},
      {"--bip", "127.0.0.2:0", nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.option) + " " + k.value);
    const char* argv[] = {"velmorad", k.option, k.value};
    VmdCli cli;
    std::string error;
    EXPECT_EQ(VmdCliParse(3, argv, &cli, &error), !k.is);
    if (!k.is) continue;
    EXPECT_EQ(error, std::string("bad ") + k.option + " value '" + k.value + "': HOST " +
                         std::string(k.value, strchr(k.value, ':')) + " is " + k.is +
                         ", which no station can reach");
  }
  Child r = Spawn(dir_, {"--tcp", "224.0.0.1:0"});
  EXPECT_EQ(Wait(&r), 2);
  EXPECT_EQ(ReadTextFile(r.err_path),
            "velmorad: bad --tcp value '224.0.0.1:0': HOST 224.0.0.1 is a multicast address, "
            "which no station can reach\nTry 'velmorad --help'.\n");
}

// Which addresses are a broadcast the host's subnets say: on a host with
// 10.0.0.5/24 10.0.0.255 is one, 10.0.0.7 a station's; on one with
// 10.0.1.5/24 broadcast 10.0.1.77, 10.0.1.77 is one too.
TEST_F(Cli, ALocalSubnetsBroadcastIsABadHost) {
  TestDeadline deadline(std::chrono::seconds(60));
  std::string why;
  const bool ran = RunInNetworkNamespace(
      {"10.0.0.5/24", "10.0.1.5/24 broadcast 10.0.1.77"},
      [&] {
        for (const char* option : {"--tcp", "--bip"}) {
          for (const char* host : {"10.0.0.255", "10.0.1.77", "10.0.1.255"}) {
            SCOPED_TRACE(std::string(option) + " " + host);
            const std::string value = std::string(host) + ":0";
            Child r = Spawn(dir_, {option, value, "--pipe", "x"});
            EXPECT_EQ(Wait(&r), 2);
            EXPECT_EQ(ReadTextFile(r.err_path), std::string("velmorad: bad ") + option +
                                                    " value '" + value + "': HOST " + host +
                                                    " is a broadcast address, which no station "
                                                    "can reach\nTry 'velmorad --help'.\n");
          }
          const char* argv[] = {"velmorad", option, "10.0.0.7:0"};
          VmdCli cli;
          EXPECT_TRUE(VmdCliParse(3, argv, &cli, &why)) << why;
        }
      },
      &why);
  if (!ran) GTEST_SKIP() << why;
}

// What is no site file stops the start with its reason, instead of an empty
// site or the demo site served until SIGTERM; a /proc file, whose size says
// 0, and a sysfs file, whose size says more than it holds, are read to
// their end and refused for what they hold.
TEST_F(Cli, WhatIsNoSiteFileStopsTheStart) {
  struct Row {
    std::string path;
    std::string err;
  };
  std::vector<Row> rows = {
      {dir_, "velmorad: " + dir_ + ": cannot read: Is a directory\n"},
      {"", "velmorad: '': cannot open: No such file or directory\n"},
      {"/proc/version", "velmorad: /proc/version:1: expected KEY = VALUE\n"},
  };
  if (const std::string sysfs = SysfsFileLargerThanItsBytes(); !sysfs.empty())
    rows.push_back({sysfs, "velmorad: " + sysfs + ":1: expected KEY = VALUE\n"});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    Child s = Spawn(dir_, {"--site", row.path, "--pipe", "x"});
    EXPECT_EQ(Wait(&s), 1);
    EXPECT_EQ(ReadTextFile(s.err_path), row.err);
    EXPECT_NE(access((dir_ + "/x").c_str(), F_OK), 0) << "nothing served";
  }
}

TEST_F(Cli, ABadPropertyValueStopsTheStartWithItsLine) {
  std::ofstream(dir_ + "/bad.site") << "[device 5]\nmac = 05\n\n"
                                       "[object analog-input 1]\npresent-value = real 1,5\n";
  Child s = Spawn(dir_, {"--site", dir_ + "/bad.site", "--pipe", "x"});
  EXPECT_EQ(Wait(&s), 1);
  EXPECT_NE(
      ReadTextFile(s.err_path).find("bad.site:5: present-value: expected the end of the value"),
      std::string::npos)
      << ReadTextFile(s.err_path);
  EXPECT_NE(access((dir_ + "/x").c_str(), F_OK), 0) << "nothing served";
}

// Without --site the program serves the demo site: a global Who-Is finds its
// six devices, and each answers a read of its name.
TEST_F(Cli, WithoutASiteItServesTheDemoSite) {
  std::string log_path = dir_ + "/daemon.log";
  Child d = Spawn(dir_, {"--log", log_path});
  ASSERT_TRUE(WaitUntil([&] { return UnixSocketListening(dir_ + "/velmora"); }))
      << ReadTextFile(log_path);
  RawClient c;
  ASSERT_TRUE(RawConnectUnix(&c, dir_ + "/velmora"));
  ASSERT_EQ(Register(&c).size(), 28u);
  ASSERT_TRUE(RawSendFrame(&c, Unconfirmed(8, Mac({}, 0xFFFF), {})));
  ASSERT_TRUE(RawSendFrame(&c, Message(IPC_KIND_GET_VALUE_ALL, 4)));
  std::vector<LinkAddress> found;
  std::vector<uint32_t> instances;
  std::vector<uint8_t> r;
  while (RawReadFrame(&c, &r) == 1 && IpcGet16(r, 0) != IPC_KIND_GET_VALUE_ALL) {
    if (IpcGet16(r, 0) != IPC_KIND_UNCONF_INDICATION) continue;
    LinkAddress a{};
    LinkAddressRead(r, 28, &a);
    found.push_back(a);
    instances.push_back((uint32_t(r[70]) << 16 | uint32_t(r[71]) << 8 | r[72]) & 0x3FFFFF);
  }
  EXPECT_EQ(found.size(), 6u);
  for (size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(instances[i]);
    uint32_t id = 0x02000000 | instances[i];
    std::vector<uint8_t> name = {
        0x0C, uint8_t(id >> 24), uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id), 0x19, 0x4D};
    ASSERT_TRUE(RawSendFrame(&c, Confirmed(12, found[i], name, 1, uint32_t(i))));
    ASSERT_EQ(RawReadFrame(&c, &r), 1);  // the acknowledgement
    ASSERT_EQ(RawReadFrame(&c, &r), 1);
    EXPECT_EQ(IpcGet16(r, 0), IPC_KIND_CONFIRMATION);
    EXPECT_EQ(IpcGet16(r, 12), 0) << "outcome";
    ASSERT_GT(r.size(), 68u + name.size());
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 68, r.begin() + 68 + 7), name) << "the echo";
  }
  kill(d.pid, SIGTERM);
  EXPECT_EQ(Wait(&d), 0);
  EXPECT_NE(ReadTextFile(log_path).find("site demo.site (built in): 6 simulated devices"),
            std::string::npos);
}

TEST_F(Cli, ServesUntilSigintOrSigtermThenCleansUp) {
  for (int sig : {SIGTERM, SIGINT}) {
    const char* name = sig == SIGTERM ? "SIGTERM" : "SIGINT";
    SCOPED_TRACE(name);
    std::string sock = dir_ + "/velmora";
    std::string log_path = dir_ + "/daemon-" + name + ".log";
    Child d =
        Spawn(dir_, {"--site", VELMORA_SOURCE_DIR "/daemon/sites/demo.site", "--log", log_path});
    ASSERT_TRUE(WaitForFile(sock));
    RawClient c;
    ASSERT_TRUE(WaitUntil([&] { return RawConnectUnix(&c, sock); }));
    std::vector<uint8_t> reply = Register(&c);
    ASSERT_EQ(reply.size(), 28u);
    EXPECT_EQ(reply[16], 6);  // the demo site's MAC length

    // A second daemon on the same socket refuses to start.
    Child second = Spawn(dir_, {});
    EXPECT_EQ(Wait(&second), 1);
    EXPECT_NE(ReadTextFile(second.err_path).find("is in use by a running daemon"),
              std::string::npos);

    kill(d.pid, sig);
    EXPECT_EQ(Wait(&d), 0);
    EXPECT_TRUE(RawWaitClosed(&c));
    EXPECT_NE(access(sock.c_str(), F_OK), 0);
    std::string log = ReadTextFile(log_path);
    for (std::string line : {"listening on", "connection 1 accepted", "registered user 1",
                             "stopping on ", "closed by the daemon", "stopped"}) {
      if (line == "stopping on ") line += name;
      EXPECT_NE(log.find(line), std::string::npos) << line;
    }
  }
}

// A FIFO nobody reads is no log: the start stops at once with the path and
// the cause, instead of waiting in the open where no signal reaches it.
TEST_F(Cli, ALogFifoWithoutAReaderStopsTheStartAtOnce) {
  TestDeadline deadline(std::chrono::seconds(60));
  const std::string fifo = dir_ + "/log.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Child d = Spawn(dir_, {"--log", fifo, "--pipe", "x"});
  EXPECT_EQ(Wait(&d), 1);
  EXPECT_EQ(ReadTextFile(d.err_path),
            "velmorad: cannot open log file " + fifo + ": a FIFO with no reader\n");
  EXPECT_NE(access((dir_ + "/x").c_str(), F_OK), 0) << "nothing served";
}

// A FIFO with a reader takes the log lines. A reader that stops reading
// costs lines, never the daemon: it goes on serving and stops on SIGTERM,
// and once the reader reads again the next line says how many were lost.
TEST_F(Cli, ALogFifoWithAReaderTakesTheLinesAndAStalledOneHoldsNothingUp) {
  TestDeadline deadline(std::chrono::seconds(90));
  const std::string fifo = dir_ + "/log.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  // The smallest FIFO, so that a few hundred lines fill it.
  const int capacity = fcntl(reader, F_SETPIPE_SZ, 4096);
  ASSERT_GT(capacity, 0);
  std::string text;
  auto drain = [&] {
    char buffer[4096];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<size_t>(n));
    return text;
  };
  const std::string sock = dir_ + "/v";
  Child d = Spawn(dir_, {"--log", fifo, "--pipe", "v"});
  ASSERT_TRUE(WaitUntil([&] { return drain().find("listening on " + sock) != std::string::npos; }))
      << ReadTextFile(d.err_path);
  // Each registered link has had its lines written (or dropped): far more
  // than the FIFO holds.
  auto fill = [&] {
    for (int i = 0; i < 150; ++i) {
      RawClient c;
      if (!RawConnectUnix(&c, sock) || Register(&c).size() != 28u) return false;
    }
    return true;
  };
  ASSERT_TRUE(fill());
  text.clear();
  drain();
  RawClient c;
  ASSERT_TRUE(RawConnectUnix(&c, sock));
  ASSERT_EQ(Register(&c).size(), 28u);
  ASSERT_TRUE(WaitUntil([&] { return drain().find("registered user") != std::string::npos; }));
  EXPECT_NE(text.find(" log lines lost (the log's reader did not keep up)\n"), std::string::npos)
      << text;
  // Whole lines only, each behind its time stamp.
  EXPECT_EQ(text.back(), '\n');
  for (size_t pos = 0, end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1)
    EXPECT_EQ(text.substr(pos, end - pos).find(" velmorad: "), strlen("2026-01-01 00:00:00.000"))
        << text.substr(pos, end - pos);
  RawClose(&c);
  ASSERT_TRUE(fill());
  kill(d.pid, SIGTERM);
  EXPECT_EQ(Wait(&d), 0);
  close(reader);
}

// One registered link, its lines logged.
bool Registered(const std::string& socket) {
  RawClient c;
  const bool registered = RawConnectUnix(&c, socket) && Register(&c).size() == 28u;
  RawClose(&c);
  return registered;
}

// A log that cannot be written at all costs its lines, never the daemon:
// standard error says so once, and the daemon serves on.
TEST_F(Cli, ALogThatCannotBeWrittenIsToldOnceAndTheDaemonServesOn) {
  TestDeadline deadline(std::chrono::seconds(60));
  const std::string sock = dir_ + "/v";
  Child d = Spawn(dir_, {"--log", "/dev/full", "--pipe", "v"});
  ASSERT_TRUE(WaitUntil([&] { return UnixSocketListening(sock); }));
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(Registered(sock)) << i;
  EXPECT_EQ(ReadTextFile(d.err_path),
            "velmorad: cannot write log file /dev/full: " + std::string(strerror(ENOSPC)) + "\n");
  kill(d.pid, SIGTERM);
  EXPECT_EQ(Wait(&d), 0);
}

// A log on a disk that fills up: standard error says once that it cannot
// be written, and once that it is written again when the disk has room; the
// log goes on in whole lines, the first of them telling the lines lost.
TEST_F(Cli, ALogOnADiskThatFillsUpIsToldOnceAndAgainWhenItHasRoom) {
  TestDeadline deadline(std::chrono::seconds(90));
  const std::string small = dir_ + "/small";
  ASSERT_EQ(mkdir(small.c_str(), 0700), 0);
  const std::string log = small + "/v.log";
  const std::string sock = dir_ + "/v";
  Child d = Spawn(dir_, {"--log", log, "--pipe", "v"}, small);
  // The daemon's disk, reached through its root.
  const std::string seen = "/proc/" + std::to_string(d.pid) + "/root" + small;
  int status = 0;
  bool ended = false;
  ASSERT_TRUE(WaitUntil([&] {
    ended = waitpid(d.pid, &status, WNOHANG) != 0;
    return ended || ReadTextFile(seen + "/v.log").find("listening on") != std::string::npos;
  }));
  if (ended && WIFEXITED(status) && WEXITSTATUS(status) == kNoSmallDisk)
    GTEST_SKIP() << "no mount namespace for a disk of its own (not permitted here)";
  ASSERT_FALSE(ended) << ReadTextFile(d.err_path);

  const int filler = open((seen + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(filler, 0);
  const std::string block(1024, '.');
  while (write(filler, block.data(), block.size()) > 0) {
  }
  close(filler);
  int refused = 0;
  auto registered = [&] { refused += Registered(sock) ? 0 : 1; };
  const std::string full =
      "velmorad: cannot write log file " + log + ": " + strerror(ENOSPC) + "\n";
  ASSERT_TRUE(WaitUntil([&] {
    registered();
    return ReadTextFile(d.err_path) == full;
  })) << ReadTextFile(d.err_path);
  for (int i = 0; i < 10; ++i)
    registered();
  EXPECT_EQ(ReadTextFile(d.err_path), full);

  ASSERT_EQ(unlink((seen + "/filler").c_str()), 0);
  ASSERT_TRUE(WaitUntil([&] {
    registered();
    return ReadTextFile(d.err_path) != full;
  }));
  EXPECT_OUTPUT(full + "velmorad: log file " + log + " written again, {N} lines lost\n",
                ReadTextFile(d.err_path));
  EXPECT_EQ(refused, 0);
  const std::string text = ReadTextFile(seen + "/v.log");
  EXPECT_NE(text.find(" log lines lost (the log file could not be written: " +
                      std::string(strerror(ENOSPC)) + ")\n"),
            std::string::npos)
      << text;
  // Whole lines, each behind its time stamp, but for the one the full disk
  // cut, which is ended before the line that tells the lines lost.
  std::vector<std::string> lines;
  for (size_t pos = 0, end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1)
    lines.push_back(text.substr(pos, end - pos));
  const std::string mark = " velmorad: ";
  const size_t stamp = strlen("2026-01-01 00:00:00.000");
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool whole = lines[i].find(mark) == stamp && lines[i].rfind(mark) == stamp;
    const bool cut =
        i + 1 < lines.size() && lines[i + 1].find(" log lines lost (") != std::string::npos;
    EXPECT_TRUE(whole || cut) << lines[i];
  }
  kill(d.pid, SIGTERM);
  EXPECT_EQ(Wait(&d), 0);
}

// SIGTERM stops the daemon wherever its start-up is when it comes: before
// the signals are taken (the signal's own action), or during or after the
// start (a clean stop, which leaves no socket behind).
TEST_F(Cli, SigtermAtAnyPointOfTheStartStopsIt) {
  TestDeadline deadline(std::chrono::seconds(90));
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    Child d = Spawn(dir_, {"--log", dir_ + "/daemon.log", "--pipe", "v"});
    ASSERT_GT(d.pid, 0);
    kill(d.pid, SIGTERM);
    const int status = Wait(&d);
    EXPECT_TRUE(status == 0 || status == 128 + SIGTERM) << status;
    EXPECT_NE(access((dir_ + "/v").c_str(), F_OK), 0);
  }
}

TEST_F(Cli, StaleSocketIsReplacedAndAForeignFileIsNot) {
  std::string sock = dir_ + "/velmora";
  {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    strcpy(sa.sun_path, sock.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    close(fd);  // bound, never listening: stale
  }
  VmdConfig config = InProcess(sock);
  std::string error;
  VmdServer* s = VmdStart(config, &error);
  ASSERT_NE(s, nullptr) << error;
  RawClient c;
  EXPECT_TRUE(RawConnectUnix(&c, sock));
  VmdStop(s);

  std::ofstream(sock) << "not a socket";
  EXPECT_EQ(VmdStart(config, &error), nullptr);
  EXPECT_NE(error.find("exists and is not a socket"), std::string::npos) << error;
  EXPECT_EQ(ReadTextFile(sock), "not a socket");
}

// Daemons hold nothing in their directory but their sockets: the object an
// older service would hold there is never made by one of ours, whether it
// serves a socket or TCP alone.
TEST_F(Cli, DaemonsLeaveOnlyTheirSocketsInTheDirectory) {
  Child d[2] = {Spawn(dir_, {"--pipe", "a", "--log", dir_ + "/a.log"}), {}};
  ASSERT_TRUE(WaitForFile(dir_ + "/a"));
  d[1] = Spawn(dir_, {"--tcp", "0", "--log", dir_ + "/tcp.log"});
  ASSERT_TRUE(WaitUntil([&] {
    return ReadTextFile(dir_ + "/tcp.log").find("listening on tcp") != std::string::npos;
  }));
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"a", "a.log", "tcp.log", "out.txt", "err.txt"}));
  EXPECT_EQ(names.count(kOlderServiceObject), 0u);
  for (Child& c : d) {
    kill(c.pid, SIGTERM);
    EXPECT_EQ(Wait(&c), 0);
  }
}

// A daemon whose socket file was removed and served again by another one
// leaves that one's socket in place when it stops.
TEST_F(Cli, AStoppingDaemonRemovesOnlyItsOwnSocket) {
  VmdConfig config = InProcess(dir_ + "/velmora");
  std::string error;
  VmdServer* a = VmdStart(config, &error);
  ASSERT_NE(a, nullptr) << error;
  ASSERT_EQ(unlink(config.pipe_path.c_str()), 0);
  VmdServer* b = VmdStart(config, &error);
  ASSERT_NE(b, nullptr) << error;
  VmdStop(a);
  RawClient c;
  ASSERT_TRUE(RawConnectUnix(&c, config.pipe_path));
  EXPECT_EQ(Register(&c).size(), 28u);
  VmdStop(b);
  EXPECT_NE(access(config.pipe_path.c_str(), F_OK), 0);
}

}  // namespace
