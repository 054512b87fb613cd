// The "Trajectory" graphic written and read back for toolpaths of 10,000 and 100,000 moves,
// lines and arcs mixed. Both take time in proportion to the moves: the time per move at
// 100,000 should be at most 1.2 times that at 10,000, for the writer and for the reader.
// The run reports the time per move of each size and both ratios.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "Application.h"
#include "ContourGeometry.h"
#include "TrajectoryGraphic.h"

namespace {

using geometry::Contour;
using geometry::Segment;

Segment Line(double x0, double y0, double x1, double y1, double z, int16_t upDown) {
  Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x0, y0, z};
  s.xyEnd = {x1, y1, z};
  geometry::LineLengthAngle(x0, y0, x1, y1, s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
  s.UpDown = upDown;
  return s;
}

// A half circle of radius 1 over (x, y) - (x + 2, y), counter-clockwise.
Segment HalfArc(double x, double y, double z) {
  Segment s;
  s.SegType = geometry::segtype::kArc;
  s.xyBeg = {x + 2, y, z};
  s.xyEnd = {x, y, z};
  s.xyCent = {x + 1, y, z};
  s.R = 1;
  s.Rot = 1;
  geometry::ArcMidPoint(x + 1, y, x + 2, y, x, y, 1, 1, s.xyMid[0], s.xyMid[1]);
  s.xyMid[2] = z;
  geometry::ArcEndTangents(x + 2, y, x, y, x + 1, y, 1, 1, s.Alp[0], s.Alp[1]);
  s.UpDown = 1;
  return s;
}

// Rows of four moves: a rapid over, a plunge, a cut and a half arc back.
Contour MixedPath(int32_t moves) {
  Contour path;
  for (int32_t i = 0; path.NumSegm < moves; ++i) {
    const double y = i * 0.5;
    path.AddSegment(Line(0, y, 2, y, 5, 0));
    if (path.NumSegm < moves) path.AddSegment(Line(2, y, 2, y, -1, 2));
    if (path.NumSegm < moves) path.AddSegment(Line(2, y, 4, y, -1, 1));
    if (path.NumSegm < moves) path.AddSegment(HalfArc(2, y, -1));
  }
  return path;
}

struct Timing {
  double write = 0, read = 0;
};

void RunOnce(host::Drawing& drawing, const Contour& path, Timing& t) {
  enginekit::TrajectoryOptions options;
  options.maxArcAngle = geometry::kPi;  // each half arc is one child
  const auto t0 = std::chrono::steady_clock::now();
  host::GraphicPtr g = enginekit::WriteTrajectoryGraphic(path, drawing, options);
  const auto t1 = std::chrono::steady_clock::now();
  Contour read;
  if (!g || !enginekit::ReadTrajectoryGraphic(*g, read) || read.NumSegm != path.NumSegm)
    throw std::runtime_error("the trajectory did not come back whole");
  const auto t2 = std::chrono::steady_clock::now();
  g->Delete();
  t.write += std::chrono::duration<double>(t1 - t0).count();
  t.read += std::chrono::duration<double>(t2 - t1).count();
}

void BM_TrajectoryGraphic(benchmark::State& state) {
  constexpr int32_t kSmall = 10'000, kLarge = 100'000;
  auto drawing = host::Application::Instance()->NewDrawing();
  const Contour small = MixedPath(kSmall), large = MixedPath(kLarge);
  Timing s, l;
  for (auto _ : state) {
    RunOnce(*drawing, small, s);
    RunOnce(*drawing, large, l);
  }
  const double n = static_cast<double>(state.iterations());
  auto perMoveUs = [&](double seconds, int32_t moves) { return 1e6 * seconds / n / moves; };
  state.counters["write_us_10k"] = perMoveUs(s.write, kSmall);
  state.counters["write_us_100k"] = perMoveUs(l.write, kLarge);
  state.counters["read_us_10k"] = perMoveUs(s.read, kSmall);
  state.counters["read_us_100k"] = perMoveUs(l.read, kLarge);
  state.counters["write_ratio"] =
      s.write > 0 ? perMoveUs(l.write, kLarge) / perMoveUs(s.write, kSmall) : 0;
  state.counters["read_ratio"] =
      s.read > 0 ? perMoveUs(l.read, kLarge) / perMoveUs(s.read, kSmall) : 0;
}
BENCHMARK(BM_TrajectoryGraphic)->Unit(benchmark::kMillisecond);

}  // namespace
