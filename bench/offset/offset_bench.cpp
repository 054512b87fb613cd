// RunOffset of the ring (2,000 lines and arcs) inwards and outwards by 2, against Clipper's
// round offset of the same ring flattened to chords of at most 0.001 error. The exact
// offset should take no longer than the flattened one. Then the growth of the offset from
// 1,000 to 10,000 segments.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <polyclipping/clipper.hpp>
#include <string>

#include "CreateOffset.h"
#include "RingFixture.h"

namespace {

constexpr double kScale = 1e6;
constexpr double kChordError = 0.001;

const geometry::Contour& Ring() {
  static const geometry::Contour ring = geometry::bench::MakeRing();
  return ring;
}

const ClipperLib::Path& FlatRing() {
  static const ClipperLib::Path path = [] {
    ClipperLib::Path p;
    const geometry::Contour& ring = Ring();
    for (int32_t i = 0; i < ring.NumSegm; ++i) {
      const geometry::Segment& s = ring.Segm[i];
      p.push_back({std::llround(s.xyBeg[0] * kScale), std::llround(s.xyBeg[1] * kScale)});
      if (!s.IsArc()) continue;
      const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
      const double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
      double sweep = a1 - a0;  // the ring's arcs run counter-clockwise
      while (sweep <= 0) sweep += 2 * geometry::kPi;
      const double step = 2 * std::acos(1 - kChordError / s.R);
      const int n = std::max(1, static_cast<int>(std::ceil(sweep / step)));
      for (int k = 1; k < n; ++k) {
        const double a = a0 + sweep * k / n;
        p.push_back({std::llround((s.xyCent[0] + s.R * std::cos(a)) * kScale),
                     std::llround((s.xyCent[1] + s.R * std::sin(a)) * kScale)});
      }
    }
    return p;
  }();
  return path;
}

void BM_RunOffset(benchmark::State& state, const char* direction) {
  geometry::CreateOffset offset;
  geometry::Contours conts;
  for (auto _ : state) {
    benchmark::DoNotOptimize(offset.RunOffset(Ring(), direction, 2, "Single", 1, conts));
  }
  state.counters["segments"] = conts.NumCont > 0 ? conts.Cont[0].NumSegm : 0;
}
BENCHMARK_CAPTURE(BM_RunOffset, Internal, "Internal")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunOffset, External, "External")->Unit(benchmark::kMillisecond);

void BM_ClipperOffset(benchmark::State& state, double delta) {
  ClipperLib::Paths out;
  for (auto _ : state) {
    ClipperLib::ClipperOffset co(2.0, kChordError * kScale);
    co.AddPath(FlatRing(), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    co.Execute(out, delta * kScale);
    benchmark::DoNotOptimize(out);
  }
  state.counters["vertices"] = static_cast<double>(FlatRing().size());
}
BENCHMARK_CAPTURE(BM_ClipperOffset, Internal, -2.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ClipperOffset, External, 2.0)->Unit(benchmark::kMillisecond);

// The best of `runs` offsets of `c`, in seconds.
double BestOffset(const geometry::Contour& c, const char* direction, double d, int runs) {
  geometry::CreateOffset offset;
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    geometry::Contours conts;
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(offset.RunOffset(c, direction, d, "Single", 1, conts));
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Each offset at 1,000 and at 10,000 segments in one run: the time per segment at the larger
// over that at the smaller ("ratio", at most 1.5). The larger contours are the smaller ones
// drawn ten times as long with features of the same size (the ring's sides, the toothed
// ring's teeth), so that each offset piece meets as many others at both sizes. Features
// made finer than the offset distance instead cost in proportion to the crossings they add:
// each raw piece then meets more of its neighbours' offsets, as in every exact offset.
void BM_OffsetAtTwoSizes(benchmark::State& state) {
  struct Case {
    const char* name;
    geometry::Contour small, large;
    const char* direction;
    double d;
  };
  using geometry::bench::MakeRing;
  using geometry::bench::MakeToothedRing;
  const Case cases[] = {
      {"ring_out", MakeRing(0, 0, 500, 1000), MakeRing(0, 0, 5000, 10000), "External", 2},
      {"ring_in", MakeRing(0, 0, 500, 1000), MakeRing(0, 0, 5000, 10000), "Internal", 2},
      {"teeth_out", MakeToothedRing(100, 105, 0, 500), MakeToothedRing(1000, 1005, 0, 5000),
       "External", 2},
      {"teeth_in", MakeToothedRing(100, 105, 0, 500), MakeToothedRing(1000, 1005, 0, 5000),
       "Internal", 2},
  };
  for (auto _ : state) {
    for (const Case& c : cases) {
      const double small = BestOffset(c.small, c.direction, c.d, 10) / c.small.NumSegm;
      const double large = BestOffset(c.large, c.direction, c.d, 3) / c.large.NumSegm;
      state.counters[std::string(c.name) + "_us_per_segment_1000"] = small * 1e6;
      state.counters[std::string(c.name) + "_us_per_segment_10000"] = large * 1e6;
      state.counters[std::string(c.name) + "_ratio"] = large / small;
    }
  }
}
BENCHMARK(BM_OffsetAtTwoSizes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
