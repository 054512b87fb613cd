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
// both sizes and their ratio. The cut is placed again on every move once placed, so its
// ratio is that of the best of a few placements; the first placement at each size, which
// also pays for the pages the process takes from the system for the first time, is
// printed beside it ("first").
// GrooveHover: 1,000 pointer moves over the two regions of the grooving command at step 1,
// through the scripted driver, on the same blanks; its ratio of the time per move per blank
// segment should stay at most 2 as well.
// TurnSide: TrimContourToBlank and the turning command's trimmed RegionSide of a stepped
// profile of M segments (M = 1,000 and 10,000) across the blank of 1,000 segments; its
// ratio of the time per profile segment should stay at most 2.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Application.h"
#include "GroovingCmd.h"
#include "HostBuilders.h"
#include "LatheContours.h"
#include "LatheKit.h"
#include "LatheRegion.h"
#include "ContourGeometry.h"
#include "CutSplit.h"
#include "Drawing.h"
#include "HitTest.h"
#include "ThreadLine.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "ScriptedHost.h"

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

inline constexpr int kCutRuns = 5;

struct CutTimes {
  double first = -1, best = -1;
};

CutTimes PartOffCut(int n) {
  Scene s = MakeScene(n);
  CutTimes t;
  for (int run = 0; run < kCutRuns; ++run) {
    bool split = false;
    const double seconds = Seconds([&] {
      partoffcmd::CutPieces pieces;
      split = partoffcmd::SplitAtCut(s.blank, 30.05, pieces);
      for (auto* side : {&pieces.left, &pieces.right})
        for (int32_t i = 0; i < side->NumCont; ++i) lathecmd::DrawContourPolyline(side->Cont[i], *s.drawing);
    });
    if (!split) return {};
    if (run == 0) t.first = t.best = seconds;
    t.best = std::min(t.best, seconds);
  }
  host::Application::Instance()->CloseDrawing(s.drawing);
  return t;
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
  for (auto _ : state) {
    const CutTimes small = PartOffCut(1000), large = PartOffCut(10000);
    Report(state, "cut", small.best, large.best);
    Report(state, "cut_first", small.first, large.first);
  }
}
BENCHMARK(BM_PartOffCut)->Name("PartOffCut")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// ---- GrooveHover: the grooving command at step 1, through the scripted driver ----------

namespace {

using com::Variant;

// A lathe job on a new drawing of the driver: the selected part's blank is `blank`, the
// tool set's selected tool a grooving blade.
std::shared_ptr<host::Drawing> GrooveJob(host::testing::ScriptedHost& host, const Contour& blank) {
  auto& f = com::ObjectFactory::Instance();
  // The job store works on the process application's active drawing; the driver shows it.
  auto d = host::Application::Instance()->NewDrawing();
  host.AdoptDrawing(d);
  d->Properties().Set("LinearUnitName", Variant("mm"));
  d->Properties().Set("TileMode", Variant(int32_t{1}));
  auto store = f.CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  auto tools = f.CreateAs<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  tools->Init();
  store->AddToolSet(tools);
  store->SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{1}));
  store->SetPropertyByName("CAM_UnitsSystem", Variant(int32_t{2}));
  auto tool = f.CreateAs<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  tool->SetPosition(1);
  for (const auto& [key, value] : std::vector<std::pair<const char*, Variant>>{
           {"Name", Variant("Groove")}, {"CAM_ToolType", Variant("Lathe")}, {"CAM_ToolSubType", Variant("Groove")},
           {"CAM_ToolWidth", Variant(3.0)}, {"Feed", Variant(100.0)}, {"Speed", Variant(800.0)}})
    tool->SetPropByName(key, value);
  store->GetToolSet()->AddTool(tool);
  store->GetToolSet()->SelectToolByPosition(1);
  auto part = f.CreateAs<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  part->SetPropertyByName("CAM_PartName", Variant("Bar"));
  part = store->InsertPart(part);
  store->SelectPartByID(part->ID(), true);
  auto body = lathekit::FindBlankBody(part->GetGraphic());
  const std::string name = body ? body->Name() : "PartBlank";
  if (body) body->Delete();
  host::testing::PolylineBuilder b(part->GetGraphic()->Graphics());
  b.MoveTo(blank.Segm[0].xyBeg[0], blank.Segm[0].xyBeg[1]);
  for (int32_t i = 0; i < blank.NumSegm; ++i) b.LineTo(blank.Segm[i].xyEnd[0], blank.Segm[i].xyEnd[1]);
  b.Graphic()->SetName(name);
  host::testing::PolylineBuilder g(d->Graphics());
  for (size_t i = 0; i < kGroove.size(); ++i)
    i == 0 ? g.MoveTo(kGroove[i].first, kGroove[i].second) : g.LineTo(kGroove[i].first, kGroove[i].second);
  return d;
}


// Seconds for the moves alternating between the groove region and the rest of the blank.
double HoverSeconds(int n) {
  host::testing::ScriptedHost host;
  auto d = GrooveJob(host, SteppedBlank(n));
  host.SetView(800, 600, 0.25, {50, 0, 0});
  host.Register(groovecmd::kProgId);
  host.Run("&CAM|&Functions|Lathe &Groove");
  host.Click(host::Point3{40, 22, 0});
  auto* command = dynamic_cast<groovecmd::WFGrooveTool*>(
      host.App().Tools().Find("&CAM|&Functions|Lathe &Groove")->Command().get());
  if (!command || command->Step() != 1) return -1;  // no regions to hover over
  const double seconds = Seconds([&] {
    for (int i = 0; i < kHoverMoves; ++i) host.Move(i % 2 ? host::Point3{45, 22.5, 0} : host::Point3{20, 10, 0});
  });
  host.Escape();
  host::Application::Instance()->CloseDrawing(d);
  return seconds;
}

void BM_GrooveHover(benchmark::State& state) {
  jobstore::RegisterNcJobStore();
  groovecmd::RegisterNcGroovingCmd();
  for (auto _ : state) {
    const double small = HoverSeconds(1000), large = HoverSeconds(10000);
    const double perSmall = small / kHoverMoves / 1000, perLarge = large / kHoverMoves / 10000;
    state.counters["ms_N1000"] = small * 1e3;
    state.counters["ms_N10000"] = large * 1e3;
    state.counters["ns_per_move_segment_N1000"] = perSmall * 1e9;
    state.counters["ns_per_move_segment_N10000"] = perLarge * 1e9;
    state.counters["ratio"] = perLarge / perSmall;
  }
}
BENCHMARK(BM_GrooveHover)->Name("GrooveHover")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// ---- TurnSide: the turning command's trimmed side test ---------------------------------

namespace {

// A profile of m segments across the blank: down at x 40 from above the blank, then m − 1
// steps between heights 15 and 15.2 out past the blank's end at x 110.
Contour SteppedProfile(int m) {
  Points pts{{40, 30}, {40, 15}};
  const int steps = m - 1;
  for (int i = 1; i <= steps; ++i) pts.push_back({40 + 70.0 * i / steps, i % 2 ? 15.2 : 15});
  return Lines(pts);
}

constexpr int kSideRuns = 5;

struct SideTimes {
  double trim = 0, side = 0;
};

SideTimes RunProfile(int m, const Contour& blank) {
  const Contour profile = SteppedProfile(m);
  geometry::lathe::BlankSplit split;
  SideTimes t;
  if (!geometry::lathe::TrimWorkContourToBlank(profile, blank, split, 0.5)) return {-1, -1};
  // The best of a few runs: the first pays for the allocator's warm-up.
  const char* side = nullptr;
  t.trim = t.side = 1e9;
  for (int run = 0; run < kSideRuns; ++run) {
    Contour trimmed = profile, sided = profile;
    t.trim = std::min(t.trim, Seconds([&] { geometry::lathe::TrimContourToBlank(trimmed, blank, 0.5); }));
    t.side = std::min(t.side, Seconds([&] {
      side = geometry::lathe::RegionSide(sided, blank, split.pieceA, geometry::lathe::SideTrim::ToBlank, 0.5);
    }));
  }
  if (!side) t.side = -1;
  return t;
}

void BM_TurnSide(benchmark::State& state) {
  const Contour blank = SteppedBlank(1000);
  for (auto _ : state) {
    const SideTimes small = RunProfile(1000, blank), large = RunProfile(10000, blank);
    const double perSmall = (small.trim + small.side) / 1000, perLarge = (large.trim + large.side) / 10000;
    state.counters["trim_ms_M1000"] = small.trim * 1e3;
    state.counters["trim_ms_M10000"] = large.trim * 1e3;
    state.counters["side_ms_M1000"] = small.side * 1e3;
    state.counters["side_ms_M10000"] = large.side * 1e3;
    state.counters["us_per_segment_M1000"] = perSmall * 1e6;
    state.counters["us_per_segment_M10000"] = perLarge * 1e6;
    state.counters["ratio"] = perLarge / perSmall;
  }
}
BENCHMARK(BM_TurnSide)->Name("TurnSide")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
