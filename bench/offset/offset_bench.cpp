// RunOffset of the ring (2,000 lines and arcs) inwards and outwards by 2, against Clipper's
// round offset of the same ring flattened to chords of at most 0.001 error. The exact
// offset should take no longer than the flattened one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <polyclipping/clipper.hpp>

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

}  // namespace

BENCHMARK_MAIN();
