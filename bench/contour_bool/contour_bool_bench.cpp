// Union and subtraction of two toothed rings of 1,000 segments each (500 arcs, 500 radial
// lines) that cross at 500 points, each timed with its RunIntersect, against Clipper's
// union and difference of the same rings flattened to a chord error of 0.001. Ours should
// take at most the Clipper time of the same operation. Then the subtraction beside
// Clipper's difference at 1,000 and at 10,000 segments per ring, in one run: the time of
// each over Clipper's ("over_clipper", at most 1), the intersection's share, and the time
// per segment at 10,000 over that at 1,000 ("ratio", of the intersection alone
// "intersect_ratio", of the walk after it "walk_ratio"). The crossings stay at one per two
// segments, but ten times the teeth in the same ring put ten times as many segments in each
// slanted line's box ("box_pairs_per_segment"), and a ray from a point inside the rings
// crosses ten times as many teeth: the time per crossing ("us_per_crossing") shows what
// that costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <polyclipping/clipper.hpp>
#include <string>

#include "Boolean2D.h"
#include "ContourGeometry.h"
#include "DefineIntersections.h"
#include "RingFixture.h"
#include "SegmentBoxIndex.h"

namespace {

using namespace geometry;

constexpr int kTeeth = 500;

Contour Toothed(double r0, double r1, double turn, int teeth = kTeeth) {
  return bench::MakeToothedRing(r0, r1, turn, teeth);
}

const Contour& A() {
  static const Contour c = Toothed(100, 105, 0);
  return c;
}
const Contour& B() {
  static const Contour c = Toothed(102, 107, kPi / kTeeth);
  return c;
}

template <bool (Boolean2D::*Method)(const Contour&, const Contour&, IntersTwoCont&, Contours&)
              const>
void RunBoolean(benchmark::State& state) {
  const DefineIntersections di;
  const Boolean2D b2d;
  Contours out;
  int32_t crossings = 0;
  for (auto _ : state) {
    IntersTwoCont table;
    if (!di.RunIntersect(A(), B(), table)) state.SkipWithError("no crossings");
    crossings = table.NumInt;
    if (!(b2d.*Method)(A(), B(), table, out)) state.SkipWithError("the walk gave up");
    benchmark::DoNotOptimize(out);
  }
  state.counters["crossings"] = crossings;
  state.counters["results"] = out.NumCont;
}

void BM_BoolAdd(benchmark::State& state) {
  RunBoolean<&Boolean2D::BoolAdd>(state);
}
BENCHMARK(BM_BoolAdd)->Unit(benchmark::kMicrosecond);

void BM_BoolSubtract(benchmark::State& state) {
  RunBoolean<&Boolean2D::BoolSubtract>(state);
}
BENCHMARK(BM_BoolSubtract)->Unit(benchmark::kMicrosecond);

// The contour as a polygon: each arc cut into chords of sagitta at most 0.001, in integer
// units of 1e-6.
ClipperLib::Path Flatten(const Contour& c) {
  constexpr double kChordError = 0.001;
  constexpr double kScale = 1e6;
  ClipperLib::Path path;
  auto add = [&](double x, double y) {
    path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(x * kScale)),
                      static_cast<ClipperLib::cInt>(std::llround(y * kScale)));
  };
  for (const Segment& s : c.Segm) {
    if (s.IsLine()) {
      add(s.xyBeg[0], s.xyBeg[1]);
      continue;
    }
    const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
    double sweep = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]) - a0;
    if (s.Rot == 1 && sweep < 0) sweep += kTwoPi;
    if (s.Rot != 1 && sweep > 0) sweep -= kTwoPi;
    const double maxStep = 2 * std::acos(1 - kChordError / s.R);
    const int n = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / maxStep)));
    for (int i = 0; i < n; ++i) {
      const double a = a0 + sweep * i / n;
      add(s.xyCent[0] + s.R * std::cos(a), s.xyCent[1] + s.R * std::sin(a));
    }
  }
  return path;
}

template <ClipperLib::ClipType Type>
void RunClipper(benchmark::State& state) {
  const ClipperLib::Paths a{Flatten(A())};
  const ClipperLib::Paths b{Flatten(B())};
  ClipperLib::Paths out;
  for (auto _ : state) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(a, ClipperLib::ptSubject, true);
    clipper.AddPaths(b, ClipperLib::ptClip, true);
    clipper.Execute(Type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    benchmark::DoNotOptimize(out);
  }
  state.counters["vertices"] = static_cast<double>(a[0].size() + b[0].size());
  state.counters["results"] = static_cast<double>(out.size());
}

void BM_ClipperUnion(benchmark::State& state) {
  RunClipper<ClipperLib::ctUnion>(state);
}
BENCHMARK(BM_ClipperUnion)->Unit(benchmark::kMicrosecond);

// The subtraction's like: Clipper's difference of the same rings.
void BM_ClipperDifference(benchmark::State& state) {
  RunClipper<ClipperLib::ctDifference>(state);
}
BENCHMARK(BM_ClipperDifference)->Unit(benchmark::kMicrosecond);

// The best of `runs` timings of `f`, in seconds.
template <class F>
double Best(int runs, F&& f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

struct Pair {
  double ours = 0, clipper = 0;
  double intersect = 0;  // of ours, the intersection alone
  double crossings = 0;  // entries of the intersection table
  double boxPairs = 0;   // pairs of segments whose grown boxes overlap
};

// The subtraction (with its intersection) and Clipper's difference of the rings of
// `teeth` teeth (2 * teeth segments each).
Pair SubtractAndDifference(int teeth, int runs, benchmark::State& state) {
  const Contour a = Toothed(100, 105, 0, teeth), b = Toothed(102, 107, kPi / teeth, teeth);
  const DefineIntersections di;
  const Boolean2D b2d;
  Pair p;
  p.ours = Best(runs, [&] {
    IntersTwoCont table;
    Contours out;
    if (!di.RunIntersect(a, b, table) || !b2d.BoolSubtract(a, b, table, out)) state.SkipWithError("the subtraction failed");
    benchmark::DoNotOptimize(out);
  });
  p.intersect = Best(runs, [&] {
    IntersTwoCont table;
    benchmark::DoNotOptimize(di.RunIntersect(a, b, table));
  });
  IntersTwoCont table;
  di.RunIntersect(a, b, table);
  p.crossings = table.NumInt;
  const SegmentBoxIndex ia(a, tol::kPoint), ib(b, tol::kPoint);
  ia.ForEachOverlap(ib, [&](int32_t, int32_t) { ++p.boxPairs; });
  const ClipperLib::Paths pa{Flatten(a)}, pb{Flatten(b)};
  p.clipper = Best(runs, [&] {
    ClipperLib::Clipper clipper;
    ClipperLib::Paths out;
    clipper.AddPaths(pa, ClipperLib::ptSubject, true);
    clipper.AddPaths(pb, ClipperLib::ptClip, true);
    clipper.Execute(ClipperLib::ctDifference, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    benchmark::DoNotOptimize(out);
  });
  return p;
}

void BM_SubtractBesideClipperAtTwoSizes(benchmark::State& state) {
  for (auto _ : state) {
    const Pair small = SubtractAndDifference(500, 20, state), large = SubtractAndDifference(5000, 5, state);
    state.counters["ours_ms_1000"] = small.ours * 1e3;
    state.counters["ours_ms_10000"] = large.ours * 1e3;
    state.counters["intersect_ms_1000"] = small.intersect * 1e3;
    state.counters["intersect_ms_10000"] = large.intersect * 1e3;
    state.counters["over_clipper_1000"] = small.ours / small.clipper;
    state.counters["over_clipper_10000"] = large.ours / large.clipper;
    state.counters["ratio"] = (large.ours / 10000) / (small.ours / 1000);
    state.counters["intersect_ratio"] = (large.intersect / 10000) / (small.intersect / 1000);
    // The rest, the walk after the intersection, alone.
    state.counters["walk_us_per_segment_1000"] = (small.ours - small.intersect) * 1e6 / 1000;
    state.counters["walk_us_per_segment_10000"] = (large.ours - large.intersect) * 1e6 / 10000;
    state.counters["walk_ratio"] =
        ((large.ours - large.intersect) / 10000) / ((small.ours - small.intersect) / 1000);
    state.counters["us_per_crossing_1000"] = small.ours * 1e6 / small.crossings;
    state.counters["us_per_crossing_10000"] = large.ours * 1e6 / large.crossings;
    state.counters["crossings_per_segment_1000"] = small.crossings / 1000;
    state.counters["crossings_per_segment_10000"] = large.crossings / 10000;
    state.counters["box_pairs_per_segment_1000"] = small.boxPairs / 1000;
    state.counters["box_pairs_per_segment_10000"] = large.boxPairs / 10000;
  }
}
BENCHMARK(BM_SubtractBesideClipperAtTwoSizes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
