// The join-polyline command's one-click auto join on an open chain of N touching lines, with
// N = 200 and N = 2,000. Neighbours are found by picks at the chain end, so the time per line
// must not grow with the chain: the run prints both times and the ratio of the time per line
// at 2,000 to that at 200, which must stay at most 2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "HostBuilders.h"
#include "Polyline.h"
#include "ScriptedHost.h"

namespace {

using Clock = std::chrono::steady_clock;

inline constexpr int kSmall = 200, kLarge = 2000;
// The chain spans six of the view's eight units at every size.
inline constexpr double kChainLength = 6;
inline constexpr double kChainStart = -3;

// Seconds for one activation that auto-joins a chain of `lines` lines by one click.
double JoinSeconds(int lines) {
  joincmd::RegisterNcContourJoinCmd();
  host::testing::ScriptedHost host;
  auto d = host.NewDrawing();
  d->Properties().Set("TileMode", int16_t{1});
  host.SetView(800, 600, 0.01);
  const double step = kChainLength / lines;
  for (int i = 0; i < lines; ++i)
    host::testing::AddLine(d->Graphics(), {kChainStart + i * step, 0}, {kChainStart + (i + 1) * step, 0});
  host.Register(joincmd::kProgId);
  const auto [px, py] = host.Pixel({kChainStart + step / 2, 0, 0}, true);
  const auto start = Clock::now();
  host.Run(joincmd::kMenuPath);
  host.Click(px, py);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  benchmark::DoNotOptimize(d->Graphics().Count());
  return seconds;
}

void BM_AutoJoinChain(benchmark::State& state) {
  for (auto _ : state) {
    const double small = JoinSeconds(kSmall), large = JoinSeconds(kLarge);
    const double ratio = (large / kLarge) / (small / kSmall);
    std::printf("auto join: %d lines %.6f s, %d lines %.6f s, time per line ratio %.3f (at most 2)\n", kSmall,
                small, kLarge, large, ratio);
    state.counters["ratio"] = ratio;
  }
}
BENCHMARK(BM_AutoJoinChain)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
