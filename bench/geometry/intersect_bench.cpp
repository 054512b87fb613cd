// RunIntersect of the ring with a copy shifted by (0.5, 0.3): the indexed search against
// the all-pairs reference loop. The indexed call should take at most a tenth of the time.
// And the self-crossing test of a ring of 10,000 and of 100,000 segments (what a pocket's
// outline is read through before its work is estimated): the time per segment at the
// larger size at most 1.5 times the one at the smaller.
#include <benchmark/benchmark.h>

#include "DefineIntersections.h"
#include "RingFixture.h"
#include "SelfIntersections.h"

namespace {

const geometry::Contour& Ring() {
  static const geometry::Contour ring = geometry::bench::MakeRing();
  return ring;
}

const geometry::Contour& Shifted() {
  static const geometry::Contour ring = geometry::bench::MakeRing(0.5, 0.3);
  return ring;
}

void BM_RunIntersectIndexed(benchmark::State& state) {
  const geometry::DefineIntersections di;
  geometry::IntersTwoCont table;
  for (auto _ : state) {
    benchmark::DoNotOptimize(di.RunIntersect(Ring(), Shifted(), table));
  }
  state.counters["crossings"] = table.NumInt;
}
BENCHMARK(BM_RunIntersectIndexed)->Unit(benchmark::kMillisecond);

void BM_RunIntersectAllPairs(benchmark::State& state) {
  geometry::IntersTwoCont table;
  for (auto _ : state) {
    benchmark::DoNotOptimize(geometry::RunIntersectAllPairs(Ring(), Shifted(), table));
  }
  state.counters["crossings"] = table.NumInt;
}
BENCHMARK(BM_RunIntersectAllPairs)->Unit(benchmark::kMillisecond);

void BM_FindSelfIntersections(benchmark::State& state) {
  const int segments = static_cast<int>(state.range(0));
  geometry::Contour ring = geometry::bench::MakeRing(0, 0, segments / 2, 1000);
  bool crosses = true;
  for (auto _ : state) benchmark::DoNotOptimize(crosses = geometry::FindSelfIntersections(ring));
  if (crosses) state.SkipWithError("the ring does not cross itself");
  state.counters["per_segment_us"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * segments * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FindSelfIntersections)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
