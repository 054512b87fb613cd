// The chain-offset path builder over long rings: the self-intersection test, both offsets,
// the lead arcs and the assembly, per contour segment, on 2,000 and 8,000 segments. The
// 8,000-segment time per segment should stay within 1.5 times the 2,000-segment one.
#include <benchmark/benchmark.h>

#include <chrono>

#include "ChainPath.h"
#include "ContourSelfIntersects.h"
#include "CreateOffset.h"
#include "RingFixture.h"

namespace {

using chainmill::ChainMillState;
using chainmill::MakeCAMOperation;

const geometry::Contour& Ring(int sides) {
  static const geometry::Contour small = geometry::bench::MakeRing(0, 0, 1000, 1000);
  static const geometry::Contour large = geometry::bench::MakeRing(0, 0, 4000, 4000);
  return sides == 1000 ? small : large;
}

ChainMillState State() {
  ChainMillState s;
  s.ToolDiameter = 4;
  s.RapidZPlane = 5;
  s.ClearPlaneHeight = 1;
  s.MaterialZTop = 0;
  s.FinalZDepth = -3;
  s.ZLevels = {-1, -2, -3};
  s.EntryKind = "Arc";
  s.OffsetDirection = "External";
  s.OffsetAmount = 2;
  s.FinishThickness = 0.5;
  s.FinishPass = true;
  return s;
}

// Seconds per contour segment of one build.
double Build(int sides) {
  geometry::Contour c = Ring(sides);
  ChainMillState s = State();
  geometry::Contours passes;
  geometry::Contour traj;
  bool makeOffset = false;
  const auto t0 = std::chrono::steady_clock::now();
  MakeCAMOperation op(s, passes);
  benchmark::DoNotOptimize(op.RunMakeOperation(c, makeOffset, traj));
  const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
  return dt.count() / c.NumSegm;
}

void BM_RunMakeOperation(benchmark::State& state) {
  const int sides = static_cast<int>(state.range(0));
  double perSegment = 0;
  for (auto _ : state) perSegment = Build(sides);
  state.counters["segments"] = Ring(sides).NumSegm;
  state.counters["us_per_segment"] = perSegment * 1e6;
}
BENCHMARK(BM_RunMakeOperation)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// The parts of a build alone, per segment.
void BM_SelfIntersects(benchmark::State& state) {
  geometry::Contour c = Ring(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(geometry::ContourSelfIntersects(c));
  state.counters["segments"] = c.NumSegm;
}
BENCHMARK(BM_SelfIntersects)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_Offset(benchmark::State& state) {
  const geometry::Contour& c = Ring(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    geometry::CreateOffset offset;
    geometry::Contours out;
    benchmark::DoNotOptimize(offset.RunOffset(c, "External", 2.5, "Single", 1, out));
  }
  state.counters["segments"] = c.NumSegm;
}
BENCHMARK(BM_Offset)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// Both fixtures in one run, and their ratio (the target is at most 1.5).
void BM_PerSegmentRatio(benchmark::State& state) {
  double ratio = 0;
  for (auto _ : state) {
    const double small = Build(1000), large = Build(4000);
    ratio = large / small;
  }
  state.counters["ratio_8000_to_2000"] = ratio;
}
BENCHMARK(BM_PerSegmentRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
