// Whole pieces on standard output, also when an interrupt ends the program.
#include "demos/common/demo_output.h"

#include <signal.h>

#include <atomic>
#include <cstdlib>

namespace {

// Whether a piece is being written, and whether a signal came meanwhile.
enum WriteState : int {
  kIdle = 0,
  kWriting = 1,
  kWritingStopped = 2,
};

// Set by a handler on any thread: lock-free atomics only.
std::atomic<int> g_state{kIdle};
std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Ctrl-C, a stop asked for, a terminal that hung up.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Ends the program as the signal does by default.
void EndBySignal(int sig) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  raise(sig);
}

void OnStopSignal(int sig) {
  g_stopSignal.store(sig);
  int writing = kWriting;
  // During a write the program ends after it; otherwise, and at a second
  // signal, now.
  if (g_state.compare_exchange_strong(writing, kWritingStopped)) return;
  EndBySignal(sig);
}

// Writes and flushes with the signals held off until the end of the write.
void WriteWhole(const char* data, size_t size) {
  g_state.store(kWriting);
  if (size > 0) std::fwrite(data, 1, size, stdout);
  std::fflush(stdout);
  if (g_state.exchange(kIdle) == kWritingStopped) EndBySignal(g_stopSignal.load());
}

}  // namespace

bool DemoOutputGuard() {
  for (int sig : kStopSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) return false;
    // A program started in the background keeps ignoring what its shell
    // made it ignore.
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(sig, &action, nullptr) != 0) return false;
  }
  return true;
}

void DemoOutputTextOpen(DemoOutputText* text) {
  text->data = nullptr;
  text->size = 0;
  text->stream = open_memstream(&text->data, &text->size);
  if (!text->stream) text->stream = stdout;
}

void DemoOutputTextWrite(DemoOutputText* text) {
  if (text->stream == stdout) {
    WriteWhole(nullptr, 0);
    return;
  }
  // Closing the stream settles its data and size.
  std::fclose(text->stream);
  text->stream = nullptr;
  WriteWhole(text->data, text->data ? text->size : 0);
  std::free(text->data);
  text->data = nullptr;
  text->size = 0;
}

void DemoOutputFlush() { WriteWhole(nullptr, 0); }
