// Drilling Finish over 100 and over 1,000 picked centres, in one run: the time per centre
// at 1,000 divided by that at 100 is printed as "ratio", which should stay at most 2. A
// Finish that visits every centre once per centre (a search of the picks for each pick,
// say) grows the ratio with the count. Likewise the offset copy's outline: a pointer move
// with 10 x 10 and with 30 x 30 copy markers, time per marker, "ratio" at most 2 (markers
// move in place; remaking them on every move, or a search per marker, shows here). And the
// offset copy of one drilling operation as 1 x 10 and as 10 x 10 copies: time per copy,
// "ratio" at most 2 (a copy that walks the copies made before it grows it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "BlockSetTie.h"
#include "DragOutline.h"
#include "Drill.h"
#include "DrillingCmd.h"
#include "HoleJob.h"
#include "OffsetCopy.h"
#include "ReferencePoint.h"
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

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds of one Finish over `count` centres picked by clicks; `picking` gets the seconds of
// the clicks.
double FinishSeconds(int32_t count, double* picking = nullptr) {
  cmdkit::testing::HoleDriver run(kDrillingPath, drillingcmd::kProgId, RegisterDrilling);
  run.host.Run(kDrillingPath);
  auto start = std::chrono::steady_clock::now();
  for (int32_t i = 0; i < count; ++i) {
    const double x = -30 + (i % kGridColumns) * kGridPitch, y = -20 + (i / kGridColumns) * kGridPitch;
    run.host.Click(host::Point3{x, y, 0}, host::kButtonLeft, 0, true);
  }
  if (picking) *picking = Since(start);
  start = std::chrono::steady_clock::now();
  run.Choose("Finish");
  const double seconds = Since(start);
  if (run.Operations() != 1) throw std::runtime_error("the drilling Finish made no operation");
  return seconds;
}

// The best of two runs of FinishSeconds(count): the first run at a size also pays for the
// heap growing to it (some 70 kB a centre, the undo states among them), which a smaller size
// had from the runs before it.
double BestFinishSeconds(int32_t count, double* picking) {
  double best = 1e30, bestPicking = 0;
  for (int run = 0; run < 2; ++run) {
    double p = 0;
    const double seconds = FinishSeconds(count, &p);
    if (seconds + p < best + bestPicking) {
      best = seconds;
      bestPicking = p;
    }
  }
  *picking = bestPicking;
  return best;
}

// The Finish over `small` and `large` centres, with `picks` the clicks that pick them too:
// the times and "ratio", the time per centre at `large` over that at `small`.
void DrillingPerCentre(benchmark::State& state, int32_t small, int32_t large, bool picks) {
  for (auto _ : state) {
    double pickSmall = 0, pickLarge = 0;
    const double a = BestFinishSeconds(small, &pickSmall), b = BestFinishSeconds(large, &pickLarge);
    const double perSmall = (a + (picks ? pickSmall : 0)) / small;
    const double perLarge = (b + (picks ? pickLarge : 0)) / large;
    const std::string n = "_N" + std::to_string(small), m = "_N" + std::to_string(large);
    state.counters["finish_ms" + n] = a * 1e3;
    state.counters["finish_ms" + m] = b * 1e3;
    if (picks) {
      state.counters["picks_ms" + n] = pickSmall * 1e3;
      state.counters["picks_ms" + m] = pickLarge * 1e3;
    } else {
      state.counters["us_per_centre" + n] = perSmall * 1e6;
      state.counters["us_per_centre" + m] = perLarge * 1e6;
    }
    state.counters["ratio"] = perLarge / perSmall;
  }
}

void BM_DrillingFinishPerCentre(benchmark::State& state) {
  DrillingPerCentre(state, 100, 1000, false);
}
BENCHMARK(BM_DrillingFinishPerCentre)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole drilling command over 1,000 and 10,000 centres: the clicks that pick them and the
// Finish, per centre; "ratio" at most 1.5.
void BM_DrillingPicksAndFinishPerCentre(benchmark::State& state) {
  DrillingPerCentre(state, 1000, 10000, true);
}
BENCHMARK(BM_DrillingPicksAndFinishPerCentre)->Unit(benchmark::kMillisecond)->Iterations(1);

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

// Seconds per copy of one drilling operation (three centres) copied `rows` x `cols` times.
double CopySeconds(int32_t rows, int32_t cols) {
  blocksettie::RegisterNcBlockSetTie();
  cmdkit::testing::HoleDriver run(kDrillingPath, drillingcmd::kProgId, RegisterDrilling);
  run.host.Run(kDrillingPath);
  for (double x : {-10.0, 0.0, 10.0}) run.host.Click(host::Point3{x, 0, 0}, host::kButtonLeft, 0, true);
  run.Choose("Finish");
  run.host.Escape();
  auto op = run.store->GetBlockSetByInd(0);
  if (!op) throw std::runtime_error("the drilling Finish made no operation");
  arraycopycmd::WFDragOutline outline;
  const auto base = *host::ReferencePoint(*op->GetGraphic(), true);
  outline.DragAddVector(*run.drawing, base.x, base.y);
  outline.nRows = rows;
  outline.nCols = cols;
  outline.DragOffset(5.0 * (cols - 1), 5.0 * (rows - 1));
  const arraycopycmd::OffsetJob job{{op->ID()}, outline.GetOutline(), "#CoordinateOffset1"};
  const int32_t copies = rows * cols - 1;
  const auto start = std::chrono::steady_clock::now();
  arraycopycmd::CopyBlockSets(run.drawing, *run.store, job, {}, "copy");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (run.Operations() != 1 + copies) throw std::runtime_error("the copy made the wrong number of operations");
  return seconds / copies;
}

void BM_OffsetCopyPerCopy(benchmark::State& state) {
  for (auto _ : state) {
    const double small = CopySeconds(1, 10), large = CopySeconds(10, 10);
    state.counters["copy_ms_1x10"] = small * 1e3;
    state.counters["copy_ms_10x10"] = large * 1e3;
    state.counters["ratio"] = large / small;
  }
}
BENCHMARK(BM_OffsetCopyPerCopy)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
