// Peak memory (RSS) and time per operation of `kcam gcode` on the plate example grown to
// 1,000, 10,000 and 100,000 circular-pocket operations, in one run. The copies of the pocket
// carry their parameters and contour but no toolpath, so `kcam gcode` computes every one of
// them. Each size runs `kcam info` (the drawing's own size: reading it) and `kcam gcode`
// (recomputing every operation and writing the program) as child processes and takes their
// peak RSS from the kernel.
//
// Targets: at most 1 ms per operation at every size, so that 100,000 operations are written
// in under 2 minutes; a time per operation at 10,000 and at 100,000 at most 1.3 times the one
// at 1,000; at most 10 KiB of peak memory per operation in all (the drawing read included),
// so that 100,000 operations stay under 1 GB. All are printed at the end, with what reading
// the drawing costs per operation.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The pocket operation of the plate example, the one that is copied.
constexpr int64_t kPocketId = 147;
constexpr double kKiBPerMiB = 1024.0;

// The plate drawing with its pocket operation `operations` times (ties and the block-set
// collection included), written to `out`.
void WritePlateJob(int operations, const fs::path& out) {
  std::ifstream in(fs::path(KCAM_SOURCE_ROOT) / "examples/plate.kcd");
  json d = json::parse(in);
  json pocket;
  for (const auto& g : d["graphics"])
    if (g.value("id", int64_t{0}) == kPocketId) pocket = g;
  pocket["children"] = json::array();  // no stored toolpath: kcam computes it
  std::vector<json> pocketTies;
  for (const auto& t : d["ties"])
    if (t.value("subordinate", int64_t{0}) == kPocketId) pocketTies.push_back(t);
  int64_t next = d["nextId"].get<int64_t>();
  json* blockSets = nullptr;
  for (auto& s : d["graphicSets"])
    if (s["name"] == "CAMBlockSets") blockSets = &s;
  for (int k = 1; k < operations; ++k) {
    json copy = pocket;
    copy["id"] = next;
    d["graphics"].push_back(copy);
    (*blockSets)["ids"].push_back(next);
    for (json tie : pocketTies) {
      tie["subordinate"] = next;
      d["ties"].push_back(tie);
    }
    ++next;
  }
  d["nextId"] = next;
  std::ofstream(out) << d.dump();
}

// The same, written by a child process. A child's peak RSS counts what it held before it
// ran kcam, the pages it shares with this process included: this process never holds the
// parsed job, so that the figures below are kcam's own.
bool WritePlateJobApart(int operations, const fs::path& out) {
  const pid_t pid = fork();
  if (pid == 0) {
    try {
      WritePlateJob(operations, out);
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct ChildRun {
  int status = -1;
  double seconds = 0;
  double peakKiB = 0;
};

// Runs kcam with the arguments, its output thrown away; peak RSS from the kernel.
ChildRun RunKcam(const std::vector<std::string>& args) {
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv{const_cast<char*>(KCAM_EXE)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (!std::freopen("/dev/null", "w", stdout)) _exit(127);
    execv(KCAM_EXE, argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKiB = static_cast<double>(usage.ru_maxrss);  // Linux counts KiB
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}

std::map<int64_t, double> g_secondsPerOperation;
std::map<int64_t, double> g_kibPerOperation;
std::map<int64_t, double> g_drawingKiB;
std::map<int64_t, double> g_peakKiB;

void BM_KcamGCodeMemory(benchmark::State& state) {
  const int operations = static_cast<int>(state.range(0));
  const fs::path folder =
      fs::temp_directory_path() / ("kcam-gcode-memory-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path drawing = folder / ("plate-" + std::to_string(operations) + ".kcd");
  if (!WritePlateJobApart(operations, drawing)) {
    state.SkipWithError("the plate job could not be written");
    return;
  }
  if (!std::getenv("KCAM_HOME"))
    setenv("KCAM_HOME", (fs::path(KCAM_SOURCE_ROOT) / "data/CAM").c_str(), 1);
  ChildRun info, gcode;
  for (auto _ : state) {
    info = RunKcam({"info", drawing.string()});
    gcode = RunKcam({"gcode", drawing.string()});
    if (info.status != 0 || gcode.status != 0) {
      state.SkipWithError("kcam failed");
      break;
    }
    state.SetIterationTime(gcode.seconds);
  }
  fs::remove_all(folder);
  const double perOperation = (gcode.peakKiB - info.peakKiB) / operations;
  g_kibPerOperation[operations] = perOperation;
  g_drawingKiB[operations] = info.peakKiB;
  g_peakKiB[operations] = gcode.peakKiB;
  g_secondsPerOperation[operations] = gcode.seconds / operations;
  state.counters["peak_rss_MiB"] = gcode.peakKiB / kKiBPerMiB;
  state.counters["drawing_rss_MiB"] = info.peakKiB / kKiBPerMiB;
  state.counters["KiB_per_op"] = perOperation;
  state.counters["peak_KiB_per_op"] = gcode.peakKiB / operations;
  state.counters["ms_per_op"] = 1000 * gcode.seconds / operations;
}
BENCHMARK(BM_KcamGCodeMemory)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The sizes that ran (a filter may leave some out), each against the smallest.
  if (g_secondsPerOperation.empty()) return 0;
  const int64_t smallest = g_secondsPerOperation.begin()->first;
  for (const auto& [operations, seconds] : g_secondsPerOperation)
    std::printf(
        "%lld operations: %.3f ms per operation (target <= 1), %.2f times the one at %lld "
        "(target <= 1.3); %.1f KiB of peak memory per operation in all (target <= 10), %.1f "
        "beyond the drawing; the drawing alone %.0f MiB, the peak %.0f MiB\n",
        static_cast<long long>(operations), 1000 * seconds,
        seconds / g_secondsPerOperation[smallest], static_cast<long long>(smallest),
        g_peakKiB[operations] / operations, g_kibPerOperation[operations],
        g_drawingKiB[operations] / kKiBPerMiB, g_peakKiB[operations] / kKiBPerMiB);
  const int64_t largest = g_drawingKiB.rbegin()->first;
  if (largest > smallest)
    std::printf("reading the drawing: %.1f KiB per operation from %lld to %lld\n",
                (g_drawingKiB[largest] - g_drawingKiB[smallest]) / double(largest - smallest),
                static_cast<long long>(smallest), static_cast<long long>(largest));
  return 0;
}
