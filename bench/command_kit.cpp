// The operation form's status poll, which the host runs after every input event for each
// CAM command that wants updates: a drawing of 1,000 graphics against one of 20,000 (a part,
// two tools, the rest lines). The poll reads the control kind, the tool set and the parts
// count through a fresh job store, so its cost must not grow with the drawing: the run
// prints both times and their ratio, which must stay at most 2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "Application.h"
#include "HostBuilders.h"
#include "KitJob.h"
#include "StatusPolls.h"

namespace {

using Clock = std::chrono::steady_clock;

inline constexpr int kSmall = 1000, kLarge = 20000;
inline constexpr int kPolls = 2000;
inline constexpr double kLineSpacing = 0.5;

// Seconds for kPolls polls on a drawing of `graphics` graphics.
double PollSeconds(int graphics) {
  auto app = host::Application::Instance();
  auto d = app->NewDrawing();
  d->Properties().Set("TileMode", int16_t{1});
  cmdkit::testing::BuildKitJob(*d, {});
  for (int i = d->Graphics().Count(); i < graphics; ++i)
    host::testing::AddLine(d->Graphics(), {0, i * kLineSpacing}, {10, i * kLineSpacing});
  bool enabled = cmdkit::PollStatus(cmdkit::StatusForm::Operation, app).enabled;  // warm the store's caches
  auto start = Clock::now();
  for (int i = 0; i < kPolls; ++i) enabled &= cmdkit::PollStatus(cmdkit::StatusForm::Operation, app).enabled;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  benchmark::DoNotOptimize(enabled);
  for (auto open : std::vector(app->Drawings())) app->CloseDrawing(open);
  return seconds;
}

void BM_OperationFormPoll(benchmark::State& state) {
  double small = 0, large = 0;
  for (auto _ : state) {
    small = PollSeconds(kSmall);
    large = PollSeconds(kLarge);
  }
  state.counters["us_per_poll_1000"] = small / kPolls * 1e6;
  state.counters["us_per_poll_20000"] = large / kPolls * 1e6;
  state.counters["ratio"] = large / small;
  if (large / small > 2) state.SkipWithError("the poll grows with the drawing: ratio above 2");
}

BENCHMARK(BM_OperationFormPoll)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
