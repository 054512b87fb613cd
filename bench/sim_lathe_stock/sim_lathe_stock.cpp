// One look at a lathe stock while an operation plays: a turning insert (nose radius 0.8,
// 12.7 wide) swept along the moves played so far and taken off a bar of 100 x 25, for a
// roughing run of 1,000 and 10,000 passes (a feed line along the bar and a lift, at 50
// depths) and for a profile of 160 and 1,600 quarter arcs of radius 2 with lines between
// them, arcs chorded at the view's tolerance. A look stands in the play: its time grows
// with the chords and no faster (target: at most 0.25 s per 10,000 chords at either size,
// so that the simulator's cap of 25,000 chords a look keeps a look well under the 1.5 s a
// milling look may take).
#include <benchmark/benchmark.h>

#include "ContourGeometry.h"
#include "LatheSweep.h"

namespace {

using cutsim::PlanPoint;
using cutsim::Ring;
using cutsim::Rings;

geometry::Segment Line(double x0, double y0, double x1, double y1) {
  geometry::Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x0, y0, 0.0001};
  s.xyEnd = {x1, y1, 0.0001};
  return s;
}

Ring Bar(double length, double radius) { return {{0, 0}, {length, 0}, {length, radius}, {0, radius}}; }

// The insert about its nose centre: the nose and its two edges, 12.7 along.
Ring Insert() {
  const Rings outline{{{0, -0.8}, {0.8, 0}, {12, 12}, {12, 50}, {-3, 50}, {-3, 2}, {-0.8, 0}}};
  return cutsim::CuttingPattern(outline, 12.7);
}

void Look(benchmark::State& state, const geometry::Contour& moves) {
  const Rings start{Bar(100, 25)}, end{Bar(100, 10)};
  const Ring insert = Insert();
  for (auto _ : state) {
    const auto chords = cutsim::MoveChords(moves, 0, moves.NumSegm, 1e-3);
    auto shown = cutsim::StockAfterSweep(start, end, cutsim::SweptHulls(insert, chords));
    benchmark::DoNotOptimize(shown);
    state.counters["chords"] = static_cast<double>(chords.size());
  }
}

void BM_RoughingPasses(benchmark::State& state) {
  geometry::Contour moves;
  for (int64_t i = 0; i < state.range(0); ++i) {
    const double y = 25 - 15.0 * static_cast<double>(i % 50) / 50;
    moves.AddSegment(Line(110, y, 40, y));
    moves.AddSegment(Line(40, y, 42, y + 1));
  }
  Look(state, moves);
}
BENCHMARK(BM_RoughingPasses)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ProfileArcs(benchmark::State& state) {
  geometry::Contour moves;
  double x = 100;
  for (int64_t i = 0; i < state.range(0); ++i) {
    moves.AddSegment(geometry::ArcSegment(x, 12, x - 2, 14, x - 2, 12, 2, 1));
    moves.AddSegment(Line(x - 2, 14, x - 2.5, 12));
    x = x - 2.5 < 0 ? 100 : x - 2.5;
  }
  Look(state, moves);
}
BENCHMARK(BM_ProfileArcs)->Arg(160)->Arg(1600)->Unit(benchmark::kMillisecond);

}  // namespace
