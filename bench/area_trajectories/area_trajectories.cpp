// The area toolpaths on a 300 x 200 pocket with ten round islands (tool 6, stepover 2.4)
// and on the same pocket at twice the size. The passes are built once; the timed loop
// copies the pass set and links it into a spiral or a horizontal zig-zag, at one level and
// at five. Reported: the moves made and the time per move. Linking must stay proportional
// to what it writes: the time per move at twice the size should be at most 1.5 times the
// time per move at the base size, and five levels should cost no more per move than one
// (the deeper levels are copies of the first).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "Application.h"
#include "ContourGeometry.h"
#include "MillSide.h"
#include "NcJobStoreRegistration.h"
#include "Trajectory.h"

namespace {

using geometry::Contour;
using geometry::Contours;

Contour Polygon(std::initializer_list<std::pair<double, double>> pts, const char* kind) {
  Contour c;
  std::vector<std::pair<double, double>> v(pts);
  for (size_t i = 0; i < v.size(); ++i) {
    const auto [x1, y1] = v[i];
    const auto [x2, y2] = v[(i + 1) % v.size()];
    geometry::Segment s;
    s.SegType = geometry::segtype::kLine;
    s.xyBeg = {x1, y1, 0};
    s.xyEnd = {x2, y2, 0};
    double a = 0;
    geometry::LineLengthAngle(x1, y1, x2, y2, s.L, a);
    s.Alp = {a, a, 0};
    c.AddSegment(s);
  }
  c.ConType = kind;
  return c;
}

Contour Circle(double cx, double cy, double r) {
  geometry::Segment s;
  s.SegType = geometry::segtype::kCircle;
  s.xyBeg = s.xyEnd = {cx + r, cy, 0};
  s.xyCent = {cx, cy, 0};
  s.xyMid = {cx - r, cy, 0};
  s.R = r;
  s.Rot = 1;
  Contour c;
  c.AddSegment(s);
  c.ConType = "InternalBase";
  return c;
}

// The passes of one pocket.
struct Pocket {
  std::shared_ptr<sidemill::ContourLists> plan;
};

// Pass building depends on the trajectory: the raster needs only the passes along the walls.
sidemill::ContourLists& PocketOf(int scale, const char* code) {
  static std::map<std::pair<int, std::string>, Pocket> pockets;
  const std::pair<int, std::string> key{scale, code};
  auto it = pockets.find(key);
  if (it != pockets.end()) return *it->second.plan;
  jobstore::RegisterNcJobStore();
  sidemill::RegisterNcSideMill(com::ObjectFactory::Instance());
  static auto drawing = host::Application::Instance()->NewDrawing();
  sidemill::SideJob job;
  auto& w = job.area;
  w.toolDiameter = 6;
  w.stepover = 2.4;
  w.rapidZ = 10;
  w.clearZ = 2;
  w.topZ = 0;
  w.finalZ = -5;
  w.totalDepth = 5;
  w.entry = sidemill::EntryKind::Plunge;
  w.direction = sidemill::CutDirection::Climb;
  const std::string trajectory = code;
  w.trajectory = trajectory == "HorStraight"   ? sidemill::TrajectoryKind::HorizontalZigZag
                 : trajectory == "VerStraight" ? sidemill::TrajectoryKind::VerticalZigZag
                                               : sidemill::TrajectoryKind::Spiral;
  sidemill::ContourLists lists;
  const double W = 300.0 * scale, H = 200.0 * scale;
  lists.PartContours.AddContour(Polygon({{0, 0}, {W, 0}, {W, H}, {0, H}}, "ExternalBase"));
  for (int i = 1; i <= 5; ++i)
    for (double y : {65.0 * scale, 135.0 * scale})
      lists.PartContours.AddContour(Circle(50.0 * scale * i, y, 10));
  auto passes = sidemill::BuildOffsetPasses(job.area, "Pocket", lists);
  auto e = std::make_shared<sidemill::ContourLists>(passes ? std::move(passes).Value()
                                                           : sidemill::ContourLists());
  pockets[key] = Pocket{e};
  return *e;
}

void Run(benchmark::State& state, const char* code) {
  const int scale = static_cast<int>(state.range(0));
  const int levels = static_cast<int>(state.range(1));
  const sidemill::ContourLists& lists = PocketOf(scale, code);
  sidemill::AreaTrajectory t;
  t.params.WorkToolDiameter = 6;
  t.params.StepoverWork = 2.4;
  t.params.WorkRapidZ = 10;
  t.params.WorkClearZ = 2;
  t.params.WorkMaterialTopZ = 0;
  t.params.WorkFinalZ = levels == 1 ? -1 : -5;
  t.params.WorkDepthPerPass = 1;
  t.params.TrajectoryCode = code;
  t.PassContours = lists.PassContours;
  t.IslandOffsetContours = lists.IslandOffsetContours;
  int64_t moves = 0;
  for (auto _ : state) {
    Contours parts = lists.PartContours;
    Contour path;
    t.MakeTrajectory(parts, path);
    moves = path.NumSegm;
    benchmark::DoNotOptimize(path.Segm.data());
  }
  state.counters["moves"] = static_cast<double>(moves);
  state.counters["passes"] = lists.PartContours.NumCont;
  int32_t segs = 0;
  for (int32_t i = 0; i < t.PassContours.NumCont; ++i) segs += t.PassContours.Cont[i].NumSegm;
  state.counters["limit_segments"] = segs;
  state.counters["time_per_move"] =
      benchmark::Counter(static_cast<double>(moves) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Spiral(benchmark::State& state) {
  Run(state, "Spiral");
}
void HorizontalZigZag(benchmark::State& state) {
  Run(state, "HorStraight");
}

BENCHMARK(Spiral)->ArgsProduct({{1, 2}, {1, 5}})->Unit(benchmark::kMillisecond);
BENCHMARK(HorizontalZigZag)->ArgsProduct({{1, 2}, {1, 5}})->Unit(benchmark::kMillisecond);

}  // namespace
