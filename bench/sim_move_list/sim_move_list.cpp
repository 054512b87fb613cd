// The move list of the simulator read from long toolpaths: the time per move must not grow
// with the length of the toolpath (the list is not copied at every append).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "Application.h"
#include "SimToolpath.h"
#include "Simulator.h"

namespace {

double SecondsPerMove(const host::GraphicPtr& op, int moves, benchmark::State& state) {
  cutsim::SimulatorState sim;
  const auto start = std::chrono::steady_clock::now();
  cutsim::SimulateOperationGraphic(sim, op, [](cutsim::SimulatorState&) {});
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (sim.SimMoves.NumSegm != moves) state.SkipWithError("moves were lost");
  return took.count() / moves;
}

void BM_SimMoveList(benchmark::State& state) {
  auto app = host::Application::Create();
  auto drawing = app->NewDrawing();
  auto small = benchsim::MakeOperation(*drawing, 10000);
  auto large = benchsim::MakeOperation(*drawing, 100000);
  double perSmall = 0, perLarge = 0;
  for (auto _ : state) {
    perSmall = SecondsPerMove(small, 10000, state);
    perLarge = SecondsPerMove(large, 100000, state);
  }
  state.counters["ns_per_move_10k"] = perSmall * 1e9;
  state.counters["ns_per_move_100k"] = perLarge * 1e9;
  state.counters["ratio"] = perSmall > 0 ? perLarge / perSmall : 0;
}
BENCHMARK(BM_SimMoveList)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
