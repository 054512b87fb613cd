// The ring chain and its depth levels at two sizes: about 4,000 and 40,000 quarter arcs,
// each placed at 10 levels. One run reports the time of both and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>

#include "CircleBuilders.h"

namespace {

// The records live across iterations, as an engine's do between regenerations, so that
// the times compare the building and not the first touch of fresh memory.
struct Records {
  geometry::Contours first;
  geometry::Contour chain, path;
};

double RingSeconds(double R1, Records& r, int& segments) {
  const auto t0 = std::chrono::steady_clock::now();
  sidemill::CircleCut cut;
  cut.D = 1;
  sidemill::CircleData wall, island;
  sidemill::MakeCircleData(0, 0, R1, 0, wall);
  sidemill::MakeCircleData(0, 0, 10, 0, island);
  sidemill::CircleRegion region;
  sidemill::RingPocketPasses(cut, wall, island, r.first, r.chain, &region);
  sidemill::MakeCircleEntry(cut, {0, -10, 1, 10, 2, false}, region, r.chain, r.path);
  segments = r.path.NumSegm;
  benchmark::DoNotOptimize(r.path);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_CircularRing(benchmark::State& state) {
  double small = 0, large = 0;
  int smallSegments = 0, largeSegments = 0;
  Records smallRecords, largeRecords;
  for (auto _ : state) {
    small += RingSeconds(961, smallRecords, smallSegments);
    large += RingSeconds(9511, largeRecords, largeSegments);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["small_s"] = small / n;
  state.counters["large_s"] = large / n;
  state.counters["small_segments"] = smallSegments;
  state.counters["large_segments"] = largeSegments;
  state.counters["ratio"] = large / small;  // target: 12 at most
}
BENCHMARK(BM_CircularRing)->Unit(benchmark::kMillisecond);

}  // namespace
