// Drilling Finish over 100 and over 1,000 picked centres, in one run: the time per centre
// at 1,000 divided by that at 100 is printed as "ratio", which should stay at most 2. A
// Finish that visits every centre once per centre (a search of the picks for each pick,
// say) grows the ratio with the count. Likewise the offset copy's outline: a pointer move
// with 10 x 10 and with 30 x 30 copy markers, time per marker, "ratio" at most 2 (markers
// move in place; remaking them on every move, or a search per marker, shows here).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>

#include "Drill.h"
#include "DrillingCmd.h"
#include "DragOutline.h"
#include "HoleJob.h"
#include "ScriptedHost.h"

namespace {

constexpr const char* kDrillingPath = "&CAM|&Functions|&Drilling";
// The centres stand on a grid of this pitch inside the 80 x 60 view.
constexpr double kGridPitch = 1.5;
constexpr int32_t kGridColumns = 40;

void RegisterDrilling() {
  drilling::RegisterNcDrilling(com::ObjectFactory::Instance());
  drillingcmd::RegisterNcDrillingCmd();
}

// Seconds of one Finish over `count` centres picked by clicks.
double FinishSeconds(int32_t count) {
  cmdkit::testing::HoleDriver run(kDrillingPath, drillingcmd::kProgId, RegisterDrilling);
  run.host.Run(kDrillingPath);
  for (int32_t i = 0; i < count; ++i) {
    const double x = -30 + (i % kGridColumns) * kGridPitch, y = -20 + (i / kGridColumns) * kGridPitch;
    run.host.Click(host::Point3{x, y, 0}, host::kButtonLeft, 0, true);
  }
  const auto start = std::chrono::steady_clock::now();
  run.Choose("Finish");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (run.Operations() != 1) throw std::runtime_error("the drilling Finish made no operation");
  return seconds;
}

void BM_DrillingFinishPerCentre(benchmark::State& state) {
  for (auto _ : state) {
    const double small = FinishSeconds(100), large = FinishSeconds(1000);
    const double perSmall = small / 100, perLarge = large / 1000;
    state.counters["finish_ms_N100"] = small * 1e3;
    state.counters["finish_ms_N1000"] = large * 1e3;
    state.counters["us_per_centre_N100"] = perSmall * 1e6;
    state.counters["us_per_centre_N1000"] = perLarge * 1e6;
    state.counters["ratio"] = perLarge / perSmall;
  }
}
BENCHMARK(BM_DrillingFinishPerCentre)->Unit(benchmark::kMillisecond)->Iterations(1);

// Seconds per pointer move of an outline of one vector with `side` x `side` markers.
double OutlineMoveSeconds(int32_t side, int32_t moves) {
  host::testing::ScriptedHost host;
  auto drawing = host.NewDrawing();
  host.SetView(800, 600, 0.1, {0, 0, 0});
  arraycopycmd::WFDragOutline outline;
  outline.nRows = outline.nCols = side;
  outline.DragAddVector(*drawing, -30, -20);
  const auto view = drawing->ActiveView();
  outline.DragContinue(*view, 600, 100);  // the markers are made here, once
  const auto start = std::chrono::steady_clock::now();
  for (int32_t i = 0; i < moves; ++i) outline.DragContinue(*view, 500 + i % 200, 100 + i % 100);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (outline.GetOutline().front()->Graphics().Count() != side * side - 1)
    throw std::runtime_error("the outline lost its copy markers");
  return seconds / moves;
}

void BM_OutlineMovePerMarker(benchmark::State& state) {
  constexpr int32_t kMoves = 50;
  for (auto _ : state) {
    const double small = OutlineMoveSeconds(10, kMoves), large = OutlineMoveSeconds(30, kMoves);
    const double perSmall = small / 99, perLarge = large / 899;
    state.counters["move_us_10x10"] = small * 1e6;
    state.counters["move_us_30x30"] = large * 1e6;
    state.counters["ratio"] = perLarge / perSmall;
  }
}
BENCHMARK(BM_OutlineMovePerMarker)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
