// velmora-ping as a program: a daemon that answers, found as the library
// finds it, and daemons that stall anywhere in the exchange, which end the
// ping by its time-out instead of hanging it.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "runtime/ipc/ipc_frame.h"
#include "support/daemon_fixture.h"
#include "tests/support/program_run.h"

namespace {

const char* kPing = VELMORA_BINARY_DIR "/daemon/velmora-ping";
const char* kPexil = VELMORA_BINARY_DIR "/demos/pexil/pexil";
const char* kTimedOut =
    "velmora-ping: '\\\\.\\pipe\\velmora' did not finish the exchange within 1 s\n";

// The time-out's tests wait one second instead of the five a user gets.
struct ShortTimeOut {
  ShortTimeOut() { setenv("VELMORA_TEST_PING_TIMEOUT_S", "1", 1); }
  ~ShortTimeOut() { unsetenv("VELMORA_TEST_PING_TIMEOUT_S"); }
  ShortTimeOut(const ShortTimeOut&) = delete;
  ShortTimeOut& operator=(const ShortTimeOut&) = delete;
};

int Listen(const std::string& path, int backlog) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(fd, backlog) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

bool WaitReadable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, int(kTestWait.count())) == 1;
}

// A daemon at `path` that stalls: with `fullQueue` its listen queue is full
// (a connect waits), otherwise it answers the first registration with
// `reply` (a part of a frame) and then holds the link, silent.
class StalledDaemon {
 public:
  StalledDaemon(const std::string& path, bool fullQueue, std::vector<uint8_t> reply)
      : listener_(Listen(path, 0)), reply_(std::move(reply)) {
    if (listener_ < 0) return;
    if (fullQueue) {
      // Backlog 0 admits one waiting connection; the next connect waits.
      filler_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
      ready_ = connect(filler_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      return;
    }
    ready_ = true;
    answerer_ = std::thread([this] {
      if (!WaitReadable(listener_)) return;
      link_ = accept(listener_, nullptr, nullptr);
      uint8_t request[256];
      if (link_ < 0 || !WaitReadable(link_) || recv(link_, request, sizeof request, 0) <= 0) return;
      if (!reply_.empty()) send(link_, reply_.data(), reply_.size(), MSG_NOSIGNAL);
    });
  }
  ~StalledDaemon() {
    if (answerer_.joinable()) answerer_.join();
    for (int fd : {link_, filler_, listener_})
      if (fd >= 0) close(fd);
  }
  bool ready() const { return ready_; }

 private:
  int listener_;
  int filler_ = -1;
  int link_ = -1;
  bool ready_ = false;
  std::vector<uint8_t> reply_;
  std::thread answerer_;
};

// The length word of a registration reply, little-endian, and `count` of
// its message bytes.
std::vector<uint8_t> ReplyStart(size_t count) {
  std::vector<uint8_t> bytes = {IPC_REGISTER_REPLY_MIN, 0, 0, 0};
  bytes.resize(bytes.size() + count, 0);
  return bytes;
}

TEST(Ping, StallAnywhereEndsByTheTimeOut) {
  TestDeadline deadline(std::chrono::seconds(90));
  ShortTimeOut shortTimeOut;
  const struct {
    const char* name;
    bool full_queue;
    std::vector<uint8_t> reply;
  } cases[] = {
      {"the connect waits", true, {}},
      {"no reply", false, {}},
      {"the length word only", false, ReplyStart(0)},
      {"half a frame", false, ReplyStart(IPC_REGISTER_REPLY_MIN / 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir temp;
    StalledDaemon daemon(temp.File("velmora"), c.full_queue, c.reply);
    ASSERT_TRUE(daemon.ready());
    ProgramRun r = RunProgram(kPing, temp.path(), {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(ReadTextFile(temp.File("velmora-ping.err")).find(kTimedOut), std::string::npos);
  }
}

// A slip on the command line is named on standard error with the usage and
// exit 2, and reaches no daemon; the usage asked for goes to standard output.
TEST(Ping, CommandLineSlipsAreNamed) {
  TestDeadline deadline(std::chrono::seconds(60));
  TempDir temp;
  const struct {
    std::vector<std::string> args;
    int status;
    std::string said;  // standard error's first line
  } cases[] = {
      {{"--help"}, 0, ""},
      {{"-h"}, 0, ""},
      {{"-v"}, 2, "velmora-ping: unknown option '-v'"},
      {{"--verbose", "x"}, 2, "velmora-ping: unknown option '--verbose'"},
      {{"a", "b"}, 2, "velmora-ping: argument 'b' not taken: one connection name at most"},
  };
  for (const auto& c : cases) {
    const std::string shown = CommandLine("velmora-ping", c.args);
    ProgramRun r = RunProgram(kPing, temp.path(), c.args);
    EXPECT_EQ(r.status, c.status) << shown;
    const std::string usage = c.status == 0 ? r.out : r.err;
    EXPECT_NE(usage.find("Usage: velmora-ping [CONNECTION-NAME]\n"), std::string::npos) << shown;
    if (c.status != 0) {
      EXPECT_EQ(r.out, "") << shown;
      EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.said) << shown;
    }
  }
}

class PingDaemon : public DaemonTest {};

TEST_F(PingDaemon, AnswersAndDisconnects) {
  TestDeadline deadline(std::chrono::seconds(60));
  ProgramRun r = RunProgram(kPing, dir_, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_OUTPUT("daemon at \\\\.\\pipe\\velmora = " + dir_ +
                    "/velmora (the default, no Tsml\\ConnIPC in " + dir_ +
                    "/registry.reg): status 0, runtime 6.2.4, max APDU {N}, user {N}, "
                    "local MAC {*}\ndisconnect answered\n",
                r.out);
}

// The configuration store's Tsml values, as the programs' test runs find it.
std::string TsmlStore(const std::string& values) {
  return "[SYSTEM\\CurrentControlSet\\Services\\Velmora\\Parameters\\Tsml]\n" + values + "\n";
}

// Without a name velmora-ping reaches the daemon that the library reaches
// with the same store (pexil starts the library), or fails as the library
// does; a name given overrides the store. Its line names the daemon and
// where the name came from.
TEST_F(PingDaemon, FindsTheDaemonAsTheLibraryDoes) {
  TestDeadline deadline(std::chrono::seconds(90));
  const std::string store = dir_ + "/registry.reg";
  const std::string inStore = " (Tsml\\ConnIPC in " + store + ")";
  const std::string port = std::to_string(VmdTcpPort(server_));
  const std::string answered = ": status 0, {*}\ndisconnect answered\n";
  const struct {
    const char* name;
    std::string store;  // empty: no store file
    std::vector<std::string> args;
    std::string out;
    std::string err;  // a line of it
  } cases[] = {
      {"the store's name",
       TsmlStore(R"("ConnIPC"="\\\\.\\pipe\\velmora")"),
       {},
       "daemon at \\\\.\\pipe\\velmora = " + dir_ + "/velmora" + inStore + answered,
       ""},
      {"a name in the socket directory",
       TsmlStore(R"("ConnIPC"="velmora")"),
       {},
       "daemon at velmora = " + dir_ + "/velmora" + inStore + answered,
       ""},
      {"the TCP form",
       TsmlStore(R"("ConnIPC"="tcp:127.0.0.1:)" + port + "\""),
       {},
       "daemon at tcp:127.0.0.1:" + port + " = 127.0.0.1 port " + port + inStore + answered,
       ""},
      {"another daemon",
       TsmlStore(R"("ConnIPC"="\\\\.\\pipe\\nothere")"),
       {},
       "",
       "velmora-ping: no daemon at \\\\.\\pipe\\nothere = " + dir_ + "/nothere" + inStore + "\n"},
      {"a name given",
       TsmlStore(R"("ConnIPC"="\\\\.\\pipe\\nothere")"),
       {"\\\\.\\pipe\\velmora"},
       "daemon at \\\\.\\pipe\\velmora = " + dir_ + "/velmora (the command line)" + answered,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTextFile(store, c.store);
    ProgramRun r = RunProgram(kPing, dir_, c.args);
    EXPECT_EQ(r.status, c.out.empty() ? 1 : 0);
    EXPECT_OUTPUT(c.out, r.out);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    if (!c.args.empty()) continue;
    // The library with the same store: it starts (and the read of a device
    // that is not there fails) exactly when the ping answered.
    ProgramRun pexil = RunProgram(kPexil, dir_, {"-a", "01", "-t", "8", "-o", "1", "-p", "76"});
    EXPECT_EQ(pexil.status, 5);
    EXPECT_EQ(pexil.out.find("Init Failed.") != std::string::npos, c.out.empty()) << pexil.out;
  }
}

// A store the library refuses makes velmora-ping fail as the programs fail
// (pexil here): the library's lines naming what it refused, and the status
// line the programs print. The library reads the Cli values before the
// Tsml ones, and a store that does not parse stops it before either.
TEST_F(PingDaemon, RefusesTheStoreAsTheProgramsDo) {
  TestDeadline deadline(std::chrono::seconds(90));
  const std::string key = "[SYSTEM\\CurrentControlSet\\Services\\Velmora\\Parameters\\";
  const struct {
    std::string store;
    int code;  // the programs' status
  } cases[] = {
      {key + "Cli]\n\"Apdu_Timeout\"=\"3000\"\n", 33},
      {key + "Cli]\n\"Seg_Window_Size\"=dword:00000080\n", 33},
      {key + "Cli]\n\"Apdu_Timeout\"=dword:ffffffff\n", 33},
      {key + "Cli]\n\"Cli_Tsm_Pool_Size\"=dword:00000000\n", 33},
      {key + "Cli]\n\"Srv_Tsm_Pool_Size\"=dword:00000000\n", 33},
      {key + "Cli]\n\"Max_Seg_Accepted\"=dword:00000000\n", 33},
      {key + "Cli]\n\"Apdu_Length\"=dword:00000031\n", 33},
      {key + "Cli]\n\"Apdu_Timeout\"=dword:ffffffff\n" +
           TsmlStore("\"Pdu_Pool_Size\"=dword:00000000"),
       33},
      {TsmlStore("\"Pdu_Pool_Size\"=dword:00000000"), 2},
      {TsmlStore("\"ConnIPC\"=dword:00000001"), 2},
      {key + "Cli\n", 33},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.store);
    WriteTextFile(dir_ + "/registry.reg", c.store);
    ProgramRun pexil = RunProgram(kPexil, dir_, {"-a", "01", "-t", "8", "-o", "1", "-p", "76"});
    const std::string status = LinesBeginningWith(pexil.out, "Velmora Status Code ");
    EXPECT_EQ(status.substr(0, status.find(':')), "Velmora Status Code " + std::to_string(c.code));
    ProgramRun r = RunProgram(kPing, dir_, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(LinesBeginningWith(r.err, "velmora-ping: ") + LinesBeginningWith(r.err, "Velmora "),
              "velmora-ping: the library does not start\n" + status);
    const std::string refused = LinesBeginningWith(pexil.err, "VELMORA ERROR: ");
    EXPECT_NE(refused, "");
    EXPECT_EQ(LinesBeginningWith(r.err, "VELMORA ERROR: "), refused);
  }
}

// What was printed before the time-out struck is kept.
TEST_F(PingDaemon, UnansweredDisconnectEndsByTheTimeOut) {
  TestDeadline deadline(std::chrono::seconds(60));
  ShortTimeOut shortTimeOut;
  VmdBehaviour b = VmdGetBehaviour(server_);
  b.ignore_disconnect = true;
  VmdSetBehaviour(server_, b);
  ProgramRun r = RunProgram(kPing, dir_, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_OUTPUT("daemon at \\\\.\\pipe\\velmora = {*}: status 0, {*}\n", r.out);
  EXPECT_NE(ReadTextFile(dir_ + "/velmora-ping.err").find(kTimedOut), std::string::npos);
}

}  // namespace
