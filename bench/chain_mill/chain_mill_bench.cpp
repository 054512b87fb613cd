// The chain-offset path builder over long rings: the self-intersection test, both offsets,
// the lead arcs and the assembly, per contour segment, on 2,000 and 8,000 segments. The
// 8,000-segment time per segment should stay within 1.5 times the 2,000-segment one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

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
  // The thread's processor time: the build is single-threaded, and time the machine gave to
  // other work is not the builder's.
  auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
  };
  const double t0 = now();
  MakeCAMOperation op(s, passes);
  benchmark::DoNotOptimize(op.RunMakeOperation(c, makeOffset, traj));
  return (now() - t0) / c.NumSegm;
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
  // The best of several builds of each, so that a build the machine interrupted does not
  // count as the engine's time.
  double small = 1e30, large = 1e30;
  for (auto _ : state) {
    small = std::min(small, Build(1000));
    large = std::min(large, Build(4000));
  }
  const double ratio = large / small;
  state.counters["ratio_8000_to_2000"] = ratio;
  state.counters["us_per_segment_2000"] = small * 1e6;
  state.counters["us_per_segment_8000"] = large * 1e6;
}
BENCHMARK(BM_PerSegmentRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
