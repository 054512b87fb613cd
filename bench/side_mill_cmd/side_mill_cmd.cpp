// The side milling command in large drawings and jobs, printing its time per step at the
// two sizes and their ratio (the target is at most 2 for each):
//   - an island pick (click, then One Step Back) in drawings of 1,000 and 10,000 graphics
//     of the host_pick mix at the same density around the external contour;
//   - the Finish of a one-boss operation in jobs of 100 and 1,000 operations.
#include <benchmark/benchmark.h>

#include "AreaDriver.h"
#include "MillSide.h"
#include "MillingCommandBench.h"
#include "SideMillCmd.h"

namespace {

cmdkit::testing::AreaCommandUnderTest Side() {
  return {"&CAM|&Functions|&Side Milling", sidemillcmd::kProgId, sidemill::RegisterNcSideMill,
          sidemillcmd::RegisterNcSideMillCmd};
}

void SideIslandPick(benchmark::State& state) { millbench::IslandPick(state, Side(), "side milling island pick"); }

// The rectangle (-30, -20)-(30, 20) around a boss of radius 5 at the origin.
void AddBossJob(host::Drawing& d) {
  host::testing::AddRectangle(d.Graphics(), -30, -20, 30, 20);
  host::testing::AddCircle(d.Graphics(), 0, 0, 5);
}

void SideFinish(benchmark::State& state) {
  millbench::FinishInJob(state, Side(), "side milling Finish", AddBossJob, {host::Point3{-30, 0, 0}, host::Point3{5, 0, 0}});
}

BENCHMARK(SideIslandPick)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(SideFinish)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return millbench::RunAndPrintRatios(argc, argv); }
