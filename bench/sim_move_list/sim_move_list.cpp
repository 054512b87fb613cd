// The move list of the simulator read from long toolpaths: the time per move must not grow
// with the length of the toolpath (the list is not copied at every append).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "Application.h"
#include "Simulator.h"

namespace {

// An operation whose "Trajectory" alternates red lines and quarter-circle arcs, each move
// starting where the one before ends.
host::GraphicPtr MakeOperation(host::Drawing& drawing, int moves) {
  auto op = drawing.Graphics().Add(7, "GRAPHIC");
  auto path = op->Graphics().Add(7, "GRAPHIC");
  path->SetName("Trajectory");
  double x = 0, y = 0;
  for (int i = 0; i < moves; ++i) {
    if (i % 2 == 0) {
      auto line = path->Graphics().Add(11);
      line->Vertices().Add(x, y, 0);
      line->Vertices().Add(x + 1, y, 0);
      line->SetPenColor(255);
      x += 1;
    } else {
      // A quarter circle of radius 1 about (x, y + 1) from (x, y) to (x + 1, y + 1).
      auto arc = path->Graphics().Add("ARC");
      arc->Vertices().Add(x, y + 1, 0);
      arc->Vertices().Add(x, y, 0);
      arc->Vertices().Add(x + 1, y + 1, 0);
      arc->Vertices().Add(x + std::sqrt(0.5), y + 1 - std::sqrt(0.5), 0);
      x += 1;
      y += 1;
    }
  }
  return op;
}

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
  auto small = MakeOperation(*drawing, 10000);
  auto large = MakeOperation(*drawing, 100000);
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
