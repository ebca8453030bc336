// The configuration store's text form: stores of 1,000 to 100,000 sections
// (one key each below the parameters key, with two values) parsed from
// memory, and the whole store read from its file, as every registry call
// does (the first under the machine-wide start-up lock); a call parses it
// again only when its bytes changed.
// Times per section that stay flat across the rows are a linear parse.
// The start-up rows read the library's settings from a store of n sections
// of one value each (460,000 of them come near the 16 MiB cap) as
// VelmoraInit does: the OSA layer's start-up and the transaction layer's
// twelve Cli and four Tsml values; the crafted_names row from a store of
// one section of n value names made to collide in the fixed name hash the
// store's index once had.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <string>

#include "runtime/osa/osa.h"
#include "runtime/platform/plat_regfile.h"
#include "runtime/platform/plat_registry.h"
#include "runtime/tsml/tsml_config.h"
#include "tests/support/colliding_names.h"

namespace {

std::string Store(int64_t sections) {
  std::string text = "Windows Registry Editor Version 5.00\n";
  char line[160];
  for (int64_t i = 0; i < sections; ++i) {
    snprintf(line, sizeof line,
             "\n[SYSTEM\\CurrentControlSet\\Services\\Velmora\\Parameters\\Key%07lld]\n"
             "\"Apdu_Timeout\"=dword:%08llx\n\"ConnIPC\"=\"tcp:127.0.0.1:46396\"\n",
             static_cast<long long>(i), static_cast<long long>(i));
    text += line;
  }
  return text;
}

void BM_Parse(benchmark::State& state) {
  const std::string text = Store(state.range(0));
  for (auto _ : state) {
    RegTree root;
    RegParseError error{};
    if (!RegParse(text, &root, &error)) state.SkipWithError(error.message.c_str());
    benchmark::DoNotOptimize(root.subkeys.data());
  }
  state.counters["per_section"] =
      benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_Parse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Opening the parameters key reads the whole file and compares it with the
// text of the last parse.
void BM_OpenKeyOfFile(benchmark::State& state) {
  char path[] = "/tmp/registry_bench.XXXXXX";
  const int fd = mkstemp(path);
  const std::string text = Store(state.range(0));
  if (fd < 0 || write(fd, text.data(), text.size()) != ssize_t(text.size())) {
    state.SkipWithError("cannot write the store");
    return;
  }
  close(fd);
  setenv("VELMORA_REGISTRY", path, 1);
  for (auto _ : state) {
    PlatRegKey* key = nullptr;
    if (PlatRegOpenKey(PLAT_HKEY_LOCAL_MACHINE,
                       "SYSTEM\\CurrentControlSet\\Services\\Velmora\\Parameters", PLAT_KEY_READ,
                       &key) != PLAT_ERROR_SUCCESS) {
      state.SkipWithError("cannot open the parameters key");
      break;
    }
    PlatRegCloseKey(key);
  }
  unlink(path);
  state.counters["per_section"] =
      benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenKeyOfFile)->Arg(100000)->Unit(benchmark::kMillisecond);

// n small sections.
std::string ManySections(int64_t sections) {
  std::string text;
  text.reserve(static_cast<size_t>(sections) * 36 + 256);
  char line[80];
  for (int64_t i = 0; i < sections; ++i) {
    snprintf(line, sizeof line, "\n[K%07lld]\n\"Value\"=dword:%08llx\n", static_cast<long long>(i),
             static_cast<long long>(i));
    text += line;
  }
  return text;
}

// One section (key number 1) of n value names whose old fixed hash falls
// into the first sixteenth of the slots that the index of n values had.
std::string CraftedNames(int64_t names) {
  const auto count = static_cast<uint64_t>(names);
  // Its values and the library's two.
  const uint64_t slots = std::bit_ceil(2 * (count + 2) + 2);
  std::string text = "[Crafted]\n";
  for (const std::string& name : CollidingNames(1, count, slots, count / 16))
    text += '"' + name + "\"=dword:1\n";
  return text;
}

// The library's own sections after text; marker tells two stores apart.
std::string WithLibrarySections(std::string text, int marker) {
  char line[80];
  snprintf(line, sizeof line, "\"Apdu_Timeout\"=dword:%08x\n", 3000 + marker);
  text += "\n[SYSTEM\\CurrentControlSet\\Services\\Velmora\\Parameters\\Cli]\n";
  text += line;
  text +=
      "\n[SYSTEM\\CurrentControlSet\\Services\\Velmora\\Parameters\\Tsml]\n"
      "\"ConnIPC\"=\"tcp:127.0.0.1:46396\"\n";
  return text;
}

// Each iteration reads the other of two stores that differ in one value, so
// that it parses afresh as a new process does.
void BM_StartUp(benchmark::State& state, bool crafted) {
  const std::string body = crafted ? CraftedNames(state.range(0)) : ManySections(state.range(0));
  char paths[2][32] = {"/tmp/registry_bench.XXXXXX", "/tmp/registry_bench.XXXXXX"};
  for (int i = 0; i < 2; ++i) {
    const int fd = mkstemp(paths[i]);
    const std::string text = WithLibrarySections(body, i);
    const bool written = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (fd >= 0) close(fd);
    if (!written || text.size() > PLAT_REG_FILE_MAX) {
      state.SkipWithError("cannot write the store");
      return;
    }
  }
  int turn = 0;
  for (auto _ : state) {
    setenv("VELMORA_REGISTRY", paths[turn], 1);
    turn ^= 1;
    TsmlConfig config{};
    TsmlParams params{};
    const bool read = OsaInit() && TsmlConfigRead("Cli\\", &config) && TsmlParamsRead(&params);
    TsmlParamsFree(&params);
    OsaTerm();
    if (!read || config.Apdu_Timeout < 3000) {
      state.SkipWithError("cannot read the settings");
      break;
    }
  }
  unlink(paths[0]);
  unlink(paths[1]);
  state.counters["per_section"] =
      benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
void BM_StartUp(benchmark::State& state) { BM_StartUp(state, false); }
BENCHMARK(BM_StartUp)->Arg(10000)->Arg(100000)->Arg(460000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, crafted_names, true)->Arg(160000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
