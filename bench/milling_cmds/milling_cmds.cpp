// The milling family's commands in large drawings, each printing its time per step at the
// two sizes and their ratio (the target is at most 2 for each):
//   - a pocket island pick (click, then One Step Back) in drawings of 1,000 and 10,000
//     graphics of the host_pick mix at the same density around the pocket;
//   - the path milling pick with its direction preview (click, then One Step Back) in the
//     same drawings;
//   - the pocket Finish of one circle pocket in jobs of 100 and 1,000 operations.
#include <benchmark/benchmark.h>

#include <chrono>

#include "AreaDriver.h"
#include "Mill.h"
#include "MillPocket.h"
#include "MillingCmd.h"
#include "MillingCommandBench.h"
#include "PocketMillCmd.h"

namespace {

using host::Point3;

using millbench::AddMix;
using millbench::Clock;
using millbench::Record;

cmdkit::testing::AreaCommandUnderTest Pocket() {
  return {"&CAM|&Functions|&Pocket Milling", pocketmillcmd::kProgId, pocketmill::RegisterNcPocketMill,
          pocketmillcmd::RegisterNcPocketMillCmd};
}

cmdkit::testing::AreaCommandUnderTest Milling() {
  return {"&CAM|&Functions|Path &Milling", millingcmd::kProgId, profilemill::RegisterNcMilling,
          millingcmd::RegisterNcMillingCmd};
}

void PocketIslandPick(benchmark::State& state) { millbench::IslandPick(state, Pocket(), "pocket island pick"); }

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
  millbench::FinishInJob(
      state, Pocket(), "pocket Finish",
      [](host::Drawing& d) { host::testing::AddCircle(d.Graphics(), 0, 0, 20); }, {Point3{20, 0, 0}});
}

BENCHMARK(PocketIslandPick)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PathPreviewPick)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PocketFinish)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return millbench::RunAndPrintRatios(argc, argv); }
