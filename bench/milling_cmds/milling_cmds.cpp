// The milling family's commands in large drawings, each printing its time per step at the
// two sizes and their ratio (the target is at most 2 for each):
//   - a pocket island pick (click, then One Step Back) in drawings of 1,000 and 10,000
//     graphics of the host_pick mix at the same density around the pocket;
//   - the path milling pick with its direction preview (click, then One Step Back) in the
//     same drawings;
//   - the pocket Finish of one circle pocket in jobs of 100 and 1,000 operations.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "AreaDriver.h"
#include "Mill.h"
#include "MillPocket.h"
#include "MillingCmd.h"
#include "PocketMillCmd.h"

namespace {

using host::Point3;
using Clock = std::chrono::steady_clock;

std::map<std::string, std::map<int, double>> secondsPerStep;

// The host_pick mix of n graphics around the origin, as dense at every n as 10,000 in a
// field of 1,000 x 1,000, kept clear of the pocket (-30, -20)-(30, 20).
void AddMix(host::Drawing& d, int n) {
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

cmdkit::testing::AreaCommandUnderTest Pocket() {
  return {"&CAM|&Functions|&Pocket Milling", pocketmillcmd::kProgId, pocketmill::RegisterNcPocketMill,
          pocketmillcmd::RegisterNcPocketMillCmd};
}

cmdkit::testing::AreaCommandUnderTest Milling() {
  return {"&CAM|&Functions|Path &Milling", millingcmd::kProgId, profilemill::RegisterNcMilling,
          millingcmd::RegisterNcMillingCmd};
}

void Record(benchmark::State& state, const char* name, double seconds, int64_t steps) {
  secondsPerStep[name][static_cast<int>(state.range(0))] = seconds / static_cast<double>(steps);
}

// Click on the island, One Step Back; the external rectangle stays picked.
void PocketIslandPick(benchmark::State& state) {
  cmdkit::testing::AreaDriver run(Pocket(), {});
  AddMix(*run.drawing, static_cast<int>(state.range(0)));
  host::testing::AddRectangle(run.drawing->Graphics(), -30, -20, 30, 20);
  host::testing::AddCircle(run.drawing->Graphics(), 0, 0, 5);
  run.host.Run(Pocket().path);
  run.host.Click(Point3{-30, 0, 0});
  double seconds = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    run.host.Click(Point3{5, 0, 0});
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    state.PauseTiming();
    int32_t back = cmdkit::kAreaOneStepBackItem;
    run.Command().DoLMCommand(back);
    state.ResumeTiming();
    ++steps;
  }
  Record(state, "pocket island pick", seconds, steps);
}

// Click on the rectangle (pick and preview), One Step Back.
void PathPreviewPick(benchmark::State& state) {
  cmdkit::testing::AreaDriver run(Milling(), {});
  AddMix(*run.drawing, static_cast<int>(state.range(0)));
  host::testing::AddRectangle(run.drawing->Graphics(), -30, -20, 30, 20);
  run.host.Run(Milling().path);
  auto& command = run.CommandAs<millingcmd::WFMillingTool>();
  double seconds = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    run.host.Click(Point3{-30, 0, 0});
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    state.PauseTiming();
    int32_t back = millingcmd::kOneStepBackItem;
    command.DoLMCommand(back);
    state.ResumeTiming();
    ++steps;
  }
  Record(state, "path milling pick and preview", seconds, steps);
}

// The Finish of a circle pocket in a job that holds n operations already.
void PocketFinish(benchmark::State& state) {
  cmdkit::testing::AreaDriver run(Pocket(), {});
  const int n = static_cast<int>(state.range(0));
  auto circle = host::testing::AddCircle(run.drawing->Graphics(), 0, 0, 20);
  run.host.Run(Pocket().path);
  run.Set("CAM_MillOffsetAmount", com::Variant(4.0));
  for (int i = 0; i < n; ++i) {
    run.host.Click(Point3{20, 0, 0});
    run.Menu("Finish");
  }
  double seconds = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    run.host.Click(Point3{20, 0, 0});
    const auto start = Clock::now();
    run.Menu("Finish");
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    ++steps;
  }
  Record(state, "pocket Finish", seconds, steps);
  (void)circle;
}

BENCHMARK(PocketIslandPick)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PathPreviewPick)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PocketFinish)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);

void PrintRatios() {
  for (const auto& [name, sizes] : secondsPerStep) {
    if (sizes.size() < 2) continue;
    const auto small = sizes.begin(), large = std::prev(sizes.end());
    std::printf("%s: %.3f ms at %d, %.3f ms at %d, ratio %.2f (target at most 2)\n", name.c_str(),
                small->second * 1e3, small->first, large->second * 1e3, large->first,
                large->second / small->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios();
  return 0;
}
