#pragma once
// What the milling family's command benchmarks share: the host_pick mix of graphics at one
// density around a pocket, the time per step of each case at each size, and the run that
// prints each case's two times and their ratio (the target is at most 2 for each).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "AreaDriver.h"

namespace millbench {

inline std::map<std::string, std::map<int, double>>& SecondsPerStep() {
  static std::map<std::string, std::map<int, double>> seconds;
  return seconds;
}

// The host_pick mix of n graphics around the origin, as dense at every n as 10,000 in a
// field of 1,000 x 1,000, kept clear of the pocket (-30, -20)-(30, 20).
inline void AddMix(host::Drawing& d, int n) {
  const double side = 1000.0 * std::sqrt(n / 10000.0);
  std::mt19937 random(20261218);
  std::uniform_real_distribution<double> at(-side / 2, side / 2), size(0.5, 5);
  for (int i = 0; i < n;) {
    const double x = at(random), y = at(random), s = size(random);
    if (std::abs(x) < 40 && std::abs(y) < 30) continue;
    if (i % 2 == 0) {
      host::testing::PolylineBuilder(d.Graphics()).MoveTo(x, y).LineTo(x + s, y + s / 2);
    } else if (i % 4 == 1) {
      host::testing::AddCircle(d.Graphics(), x, y, s);
    } else {
      host::testing::PolylineBuilder(d.Graphics()).MoveTo(x, y).LineTo(x + s, y).ArcTo(x + s, y + s, x + s, y + s / 2, true);
    }
    ++i;
  }
}

// The time per step of the case `name` at the state's size.
inline void Record(benchmark::State& state, const char* name, double seconds, int64_t steps) {
  SecondsPerStep()[name][static_cast<int>(state.range(0))] = seconds / static_cast<double>(steps);
}

inline void PrintRatios() {
  for (const auto& [name, sizes] : SecondsPerStep()) {
    if (sizes.size() < 2) continue;
    const auto small = sizes.begin(), large = std::prev(sizes.end());
    std::printf("%s: %.3f ms at %d, %.3f ms at %d, ratio %.2f (target at most 2)\n", name.c_str(),
                small->second * 1e3, small->first, large->second * 1e3, large->first,
                large->second / small->second);
  }
}

using Clock = std::chrono::steady_clock;

// Click on the island of the rectangle (-30, -20)-(30, 20) around a circle of radius 5 at
// the origin, then One Step Back; the external rectangle stays picked. The mix of the
// state's size around them.
inline void IslandPick(benchmark::State& state, const cmdkit::testing::AreaCommandUnderTest& command, const char* name) {
  cmdkit::testing::AreaDriver run(command, {});
  AddMix(*run.drawing, static_cast<int>(state.range(0)));
  host::testing::AddRectangle(run.drawing->Graphics(), -30, -20, 30, 20);
  host::testing::AddCircle(run.drawing->Graphics(), 0, 0, 5);
  run.host.Run(command.path);
  run.host.Click(host::Point3{-30, 0, 0});
  double seconds = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    run.host.Click(host::Point3{5, 0, 0});
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    state.PauseTiming();
    int32_t back = cmdkit::kAreaOneStepBackItem;
    run.Command().DoLMCommand(back);
    state.ResumeTiming();
    ++steps;
  }
  Record(state, name, seconds, steps);
}

// The Finish of one operation, its contours picked by `clicks` on what `add` drew, in a job
// that holds the state's number of such operations already.
inline void FinishInJob(benchmark::State& state, const cmdkit::testing::AreaCommandUnderTest& command,
                        const char* name, void (*add)(host::Drawing&), const std::vector<host::Point3>& clicks) {
  cmdkit::testing::AreaDriver run(command, {});
  const int n = static_cast<int>(state.range(0));
  add(*run.drawing);
  run.host.Run(command.path);
  run.Set("CAM_MillOffsetAmount", com::Variant(4.0));
  auto pick = [&] {
    for (const auto& at : clicks) run.host.Click(at);
  };
  for (int i = 0; i < n; ++i) {
    pick();
    run.Menu("Finish");
  }
  double seconds = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    pick();
    const auto start = Clock::now();
    run.Menu("Finish");
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    ++steps;
  }
  Record(state, name, seconds, steps);
}

// The benchmarks' main: runs them, then prints the ratios.
inline int RunAndPrintRatios(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios();
  return 0;
}

}  // namespace millbench
