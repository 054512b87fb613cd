// The contour-by-pick command on a large boundary: one click through the scripted host
// inside the ring of the offset benchmark, of 2,000 and of 8,000 segments (sides of equal
// length), with four circle islands near the click, one of them between the click and the
// ring. The pick passes the island, walks the whole ring and stores it; its time per
// segment must not grow with the ring: the run prints both times and the ratio of the
// times per segment, which must stay at most 1.5.
#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

#include "ByPickPoint.h"
#include "ContourGraphic.h"
#include "HostBuilders.h"
#include "RingFixture.h"
#include "ScriptedHost.h"

namespace {

using Clock = std::chrono::steady_clock;

inline constexpr int kSmallSegments = 2000, kLargeSegments = 8000;
inline constexpr double kRatioLimit = 1.5;

// Seconds for one click inside the ring of `segments` segments; throws when no contour of
// the ring's size was stored.
double PickSeconds(int segments) {
  host::testing::ScriptedHost host;
  auto d = host.NewDrawing();
  d->Properties().Set("TileMode", int16_t{1});
  d->Properties().Set("LinearUnitName", "mm");
  // Each side is a line and a half circle; the radius grows with the sides, so every side
  // keeps its length.
  const int sides = segments / 2;
  const double radius = sides;
  geometry::Contour ring = geometry::bench::MakeRing(0, 0, sides, radius);
  cmdkit::WriteContourGraphic(ring, d->Graphics(), cmdkit::ContourGraphicPreset::ForContourOffsetCmd());
  const double left = -radius;
  for (const auto& [x, y] : {std::pair{0.6, 0.0}, {0.6, 1.0}, {0.6, -1.0}, {2.0, 0.8}})
    host::testing::AddCircle(d->Graphics(), left + x, y, 0.15);
  host.SetView(800, 600, 0.01, {left + 1, 0, 0});
  host.Register(pickcmd::kByPickProgId);
  host.Run(pickcmd::kByPickPath);
  const auto start = Clock::now();
  host.Click(host::Point3{left + 1.5, 0, 0});
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  int32_t vertices = 0;
  for (const auto& g : d->Graphics().Live())
    if (g->Layer() == "CAMContours") vertices = g->Vertices().Count();
  if (vertices < segments) throw std::runtime_error("the ring was not stored");
  host.Escape();
  return seconds;
}

void BM_PickInsideARingWithIslands(benchmark::State& state) {
  pickcmd::RegisterNcContourPickCmd();
  double small = 0, large = 0;
  for (auto _ : state) {
    small = PickSeconds(kSmallSegments);
    large = PickSeconds(kLargeSegments);
  }
  const double ratio = (large / kLargeSegments) / (small / kSmallSegments);
  state.counters["ms_2000"] = small * 1e3;
  state.counters["ms_8000"] = large * 1e3;
  state.counters["per_segment_ratio"] = ratio;
  if (ratio > kRatioLimit) state.SkipWithError("the pick's time per segment grows with the boundary: ratio above 1.5");
}

BENCHMARK(BM_PickInsideARingWithIslands)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
