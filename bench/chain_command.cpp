// The chain command over a zig-zag of N separate lines joined end to end (N = 200 and
// N = 2,000): the click on the first line, the direction point, the automatic walk to the
// last line's end and the store, through the scripted driver. The view is fixed (ViewSize
// 6), so each line costs the same samples; the time per line at 2,000 against 200 shows
// that the walk neither rescans the drawing per sample nor grows with the chain (the
// target is at most 2). Both sizes run in one run and print their absolute times.
#include <benchmark/benchmark.h>

#include <chrono>

#include "ByChain.h"
#include "HostBuilders.h"
#include "ScriptedHost.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds for one chain over n lines, and the vertices of the contour it stored.
double ChainOver(int n, int32_t& vertices) {
  host::testing::ScriptedHost host;
  auto d = host.NewDrawing();
  d->Properties().Set("TileMode", int16_t{1});
  host.SetView(800, 600, 0.01);
  for (int i = 0; i < n; ++i)
    host::testing::AddLine(d->Graphics(), {double(i), double(i % 2)}, {double(i + 1), double((i + 1) % 2)});
  host.Register(chaincmd::kByChainProgId);
  const auto start = Clock::now();
  host.Run(chaincmd::kByChainPath);
  host.Click(host::Point3{0.5, 0.5, 0});
  host.Click(host::Point3{0.8, 0.8, 0});
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  vertices = 0;
  for (const auto& g : d->Graphics().Live())
    if (g->Layer() == "CAMContours") vertices = g->Vertices().Count();
  return seconds;
}

void ZigZagChain(benchmark::State& state) {
  chaincmd::RegisterNcContourChainCmd();
  for (auto _ : state) {
    int32_t small = 0, large = 0;
    const double tSmall = ChainOver(200, small), tLarge = ChainOver(2000, large);
    state.counters["ms_200"] = tSmall * 1e3;
    state.counters["ms_2000"] = tLarge * 1e3;
    state.counters["vertices_2000"] = large;
    state.counters["ratio_per_line"] = (tLarge / 2000) / (tSmall / 200);
    if (small != 201 || large != 2001) state.SkipWithError("the chain did not reach the last line");
  }
}
BENCHMARK(ZigZagChain)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
