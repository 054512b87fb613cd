// RunIntersect of the ring with a copy shifted by (0.5, 0.3): the indexed search against
// the all-pairs reference loop. The indexed call should take at most a tenth of the time.
#include <benchmark/benchmark.h>

#include "DefineIntersections.h"
#include "RingFixture.h"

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

}  // namespace

BENCHMARK_MAIN();
