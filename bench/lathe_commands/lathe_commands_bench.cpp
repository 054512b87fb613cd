// The lathe commands' region step on a stepped blank outline of N segments (N = 1,000 and
// 10,000): FitRegion of a three-segment groove (fit, crossing counts, regions, drawn into
// an in-memory drawing) and FindWorkContourPortion on a contour that crosses the blank four
// times. It reports the absolute times, the time per blank segment at both sizes and their
// ratio, which should stay at most 2: a step that walks the blank once per blank segment
// breaks it.
// On the same blanks: "ThreadHover", 1,000 pointer moves of the threading command's first
// step (the view's pick at the pointer and FindThreadLine on the outline), and
// "PartOffCut", placing the part-off cut (the split's two intersections and two
// subtractions, and the hatched pieces drawn), each with its time per blank segment at
// both sizes and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Application.h"
#include "LatheContours.h"
#include "LatheRegion.h"
#include "ContourGeometry.h"
#include "CutSplit.h"
#include "Drawing.h"
#include "HitTest.h"
#include "ThreadLine.h"

namespace {

using geometry::Contour;
using Points = std::vector<std::pair<double, double>>;

Contour Lines(const Points& pts) {
  Contour c;
  for (size_t i = 1; i < pts.size(); ++i)
    c.AddSegment(geometry::lathe::LineMove(pts[i - 1].first, pts[i - 1].second, pts[i].first,
                                           pts[i].second, 0));
  return c;
}

// A closed outline of n segments: the bar (0, 0)–(100, 25) whose top is a zigzag of
// n − 3 steps between heights 25 and 25.5.
Contour SteppedBlank(int n) {
  const int k = n - 3;
  Points pts{{0, 0}, {100, 0}};
  for (int j = 0; j <= k; ++j) pts.push_back({100.0 - 100.0 * j / k, 25 + 0.5 * (j % 2)});
  pts.push_back({0, 0});
  return Lines(pts);
}

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const Points kGroove{{40, 30}, {40, 20}, {50, 20}, {50, 30}};
const Points kTwoDips{{10, 30}, {10, 20}, {20, 20}, {20, 30},
                      {30, 30}, {30, 20}, {40, 20}, {40, 30}};

struct Times {
  double fit = 0, portion = 0;
};

Times RunBlank(int n) {
  auto app = host::Application::Instance();
  auto d = app->NewDrawing();
  lathecmd::LatheRegion region;
  region.BlankCont = SteppedBlank(n);
  region.WorkCont = Lines(kGroove);
  Times t;
  lathecmd::FitOutcome outcome = lathecmd::FitOutcome::TooFewCrossings;
  t.fit = Seconds([&] { outcome = lathecmd::FitRegion(region, 45, 20, 150, 1.0, *d).outcome; });
  if (outcome != lathecmd::FitOutcome::Accepted) t.fit = -1;
  Contour work = Lines(kTwoDips), portion;
  bool found = false;
  t.portion = Seconds([&] {
    found = geometry::lathe::FindWorkContourPortion(work, region.BlankCont, 35, 20, 150, 1.0,
                                                    portion);
  });
  if (!found) t.portion = -1;
  app->CloseDrawing(d);
  return t;
}

void BM_LatheRegionPerBlankSegment(benchmark::State& state) {
  for (auto _ : state) {
    const Times small = RunBlank(1000), large = RunBlank(10000);
    state.counters["fit_ms_N1000"] = small.fit * 1e3;
    state.counters["fit_ms_N10000"] = large.fit * 1e3;
    state.counters["portion_ms_N1000"] = small.portion * 1e3;
    state.counters["portion_ms_N10000"] = large.portion * 1e3;
    const double perSmall = (small.fit + small.portion) / 1000;
    const double perLarge = (large.fit + large.portion) / 10000;
    state.counters["us_per_segment_N1000"] = perSmall * 1e6;
    state.counters["us_per_segment_N10000"] = perLarge * 1e6;
    state.counters["ratio"] = perLarge / perSmall;
  }
}
BENCHMARK(BM_LatheRegionPerBlankSegment)->Unit(benchmark::kMillisecond)->Iterations(1);

// The outline drawn into a new drawing whose view shows it whole: 800 x 600 pixels at 0.25
// units per pixel around (50, 0).
struct Scene {
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<host::View> view;
  Contour blank;
};

Scene MakeScene(int n) {
  Scene s;
  s.drawing = host::Application::Instance()->NewDrawing();
  s.view = s.drawing->ActiveView() ? s.drawing->ActiveView() : s.drawing->AddView("View1");
  s.view->SetWindow(800, 600, 0.25);
  s.view->SetViewMatrix(host::Matrix4::Translation(-50, 0, 0));
  s.blank = SteppedBlank(n);
  lathecmd::DrawContourPolyline(s.blank, *s.drawing);
  geometry::ContourBoundingBox(s.blank);
  return s;
}

inline constexpr int kHoverMoves = 1000;

double ThreadHover(int n) {
  Scene s = MakeScene(n);
  int found = 0;
  const double seconds = Seconds([&] {
    for (int i = 0; i < kHoverMoves; ++i) {
      // Along the top of the outline, pixel by pixel.
      const int32_t x = 200 + i % 400, y = 200;
      com::Variant aperture;
      const auto picked = s.view->Pick(x, y, aperture);
      const host::Point3 p = s.view->ViewToWorld(s.view->WindowToView(x, y));
      if (!picked->entries.empty() && lathethreadcmd::FindThreadLine(s.blank, s.view->ViewSize() / 50, p.x, p.y))
        ++found;
    }
  });
  benchmark::DoNotOptimize(found);
  host::Application::Instance()->CloseDrawing(s.drawing);
  return seconds;
}

double PartOffCut(int n) {
  Scene s = MakeScene(n);
  bool split = false;
  const double seconds = Seconds([&] {
    partoffcmd::CutPieces pieces;
    split = partoffcmd::SplitAtCut(s.blank, 30.05, pieces);
    for (auto* side : {&pieces.left, &pieces.right})
      for (int32_t i = 0; i < side->NumCont; ++i) lathecmd::DrawContourPolyline(side->Cont[i], *s.drawing);
  });
  host::Application::Instance()->CloseDrawing(s.drawing);
  return split ? seconds : -1;
}

void Report(benchmark::State& state, const char* name, double small, double large) {
  const double perSmall = small / 1000, perLarge = large / 10000;
  state.counters[std::string(name) + "_ms_N1000"] = small * 1e3;
  state.counters[std::string(name) + "_ms_N10000"] = large * 1e3;
  state.counters[std::string(name) + "_ratio"] = perLarge / perSmall;
}

void BM_ThreadHover(benchmark::State& state) {
  for (auto _ : state) Report(state, "hover", ThreadHover(1000), ThreadHover(10000));
}
BENCHMARK(BM_ThreadHover)->Name("ThreadHover")->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PartOffCut(benchmark::State& state) {
  for (auto _ : state) Report(state, "cut", PartOffCut(1000), PartOffCut(10000));
}
BENCHMARK(BM_PartOffCut)->Name("PartOffCut")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
