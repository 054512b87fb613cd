// The chain-offset milling command through the scripted driver, each size pair in one run:
// - "By Chain" along a zig-zag of N separate lines joined end to end (N = 200 and 2,000):
//   the click on the first line and the directional click that walks the chain to the
//   last line's end. The time per line at 2,000 against 200 shows that the walk neither
//   rescans the drawing per step nor grows with the chain (target at most 2).
// Each time is the least of five runs.
// - The first pick in drawings of 1,000 and 10,000 lines at the same density (the view
//   shows the same number of lines around the click): the pick asks the drawing's index,
//   so the ratio of the two times stays at most 2.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "Application.h"
#include "ChainMillCmd.h"
#include "HostBuilders.h"
#include "OperationJob.h"
#include "ScriptedHost.h"

namespace {

// The thread's own CPU time: the machine is shared, and waiting for a core is not the
// command's cost.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}
inline constexpr const char* kPath = "&CAM|&Functions|&Chain-Offset Milling";
// The lines lie below the job's part, so that no click meets its outline.
inline constexpr double kBelowPart = -10;

// A drawing with the operation commands' job (the command needs a part and a tool), shown
// by `host`; closed again when it goes.
struct BenchDrawing {
  explicit BenchDrawing(host::testing::ScriptedHost& host) : app(host::Application::Instance()) {
    drawing = app->NewDrawing();
    cmdkit::testing::BuildOperationJob(*drawing, {});
    host.AdoptDrawing(drawing);
    host.SetView(800, 600, 0.01, {0, kBelowPart, 0});
    host.Register(chainmillcmd::kProgId);
  }
  ~BenchDrawing() { app->CloseDrawing(drawing); }
  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::Drawing> drawing;
};

// Seconds for the walk over n lines, and the number of segments the chain took.
double WalkOver(int n, int32_t& segments) {
  host::testing::ScriptedHost host;
  BenchDrawing bench(host);
  const double y0 = kBelowPart;
  for (int i = 0; i < n; ++i)
    host::testing::AddLine(bench.drawing->Graphics(), {double(i), y0 + i % 2}, {double(i + 1), y0 + (i + 1) % 2});
  host.Run(kPath);
  const double start = CpuSeconds();
  host.Click(host::Point3{0.5, y0 + 0.5, 0});
  host.Click(host::Point3{0.8, y0 + 0.8, 0});
  const double seconds = CpuSeconds() - start;
  auto tool = host.App().Tools().Find(kPath);
  const auto& command = dynamic_cast<chainmillcmd::WFOffsetTool&>(*tool->Command());
  segments = 0;
  for (const auto& piece : command.Pieces()) segments += piece.NumSegm;
  host.Escape();
  return seconds;
}

// Seconds for the first pick in a grid of n half-unit lines, 1 apart.
double FirstPickAmong(int n, bool& picked) {
  host::testing::ScriptedHost host;
  BenchDrawing bench(host);
  const int side = static_cast<int>(std::sqrt(double(n)));
  for (int i = 0; i < n; ++i) {
    const double x = i % side, y = kBelowPart - i / side;
    host::testing::AddLine(bench.drawing->Graphics(), {x, y}, {x + 0.5, y});
  }
  // The drawing's pick index is built by its first pick; that is the drawing's cost, not
  // the command's.
  com::Variant aperture;
  bench.drawing->ActiveView()->Pick(0, 0, aperture);
  host.Run(kPath);
  const double start = CpuSeconds();
  host.Click(host::Point3{0.25, kBelowPart, 0});
  const double seconds = CpuSeconds() - start;
  auto tool = host.App().Tools().Find(kPath);
  picked = dynamic_cast<chainmillcmd::WFOffsetTool&>(*tool->Command()).Step() == chainmillcmd::PickStep::Direction;
  host.Escape();
  return seconds;
}

// The least of a few runs: one run of a few milliseconds is at the mercy of the machine.
inline constexpr int kRuns = 5;
template <class F>
double Least(F&& run) {
  double least = run();
  for (int i = 1; i < kRuns; ++i) least = std::min(least, run());
  return least;
}

void ZigZagWalk(benchmark::State& state) {
  chainmillcmd::RegisterNcChainMillCmd();
  for (auto _ : state) {
    int32_t small = 0, large = 0;
    const double tSmall = Least([&] { return WalkOver(200, small); });
    const double tLarge = Least([&] { return WalkOver(2000, large); });
    state.counters["ms_200"] = tSmall * 1e3;
    state.counters["ms_2000"] = tLarge * 1e3;
    state.counters["ratio_per_line"] = (tLarge / 2000) / (tSmall / 200);
    if (small != 200 || large != 2000) state.SkipWithError("the walk did not reach the last line");
  }
}
BENCHMARK(ZigZagWalk)->Iterations(1)->Unit(benchmark::kMillisecond);

void FirstPick(benchmark::State& state) {
  chainmillcmd::RegisterNcChainMillCmd();
  for (auto _ : state) {
    bool smallPicked = false, largePicked = false;
    const double tSmall = Least([&] { return FirstPickAmong(1000, smallPicked); });
    const double tLarge = Least([&] { return FirstPickAmong(10000, largePicked); });
    state.counters["ms_1000"] = tSmall * 1e3;
    state.counters["ms_10000"] = tLarge * 1e3;
    state.counters["ratio"] = tLarge / tSmall;
    if (!smallPicked || !largePicked) state.SkipWithError("the first pick took no line");
  }
}
BENCHMARK(FirstPick)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
