// Contour intake, boss merging and offset passes of the side-milling engine on a plate
// with ten round islands, at the base size and at twice the size. Pass building has to
// stay proportional to the passes it makes: the time per pass at twice the size should
// be at most 1.5 times the time per pass at the base size. The run reports the passes
// made and the time per pass of both sizes. A second run compares a coarse and a fine
// step-over on a smaller plate. A third mills a 6 mm band round a 100 x 80 plate with a
// 6 mm end mill in four levels: it prints the cutting length and the machining time at the
// operation's feeds, whose target is at most 1.05 times that of one lap a level at the
// tool radius from the plate, and the time of pass building with the lap check against
// the same without it, whose target is at most 1.5.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "Application.h"
#include "HostBuilders.h"
#include "MillSide.h"
#include "NcJobStoreRegistration.h"
#include "Trajectory.h"

namespace {

using com::Variant;

struct Plate {
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<host::GraphicSet> contours;
  // The contours as the engine reads them into its job, once.
  sidemill::SideContours Read() const { return sidemill::ReadSideContours(*contours); }
};

// A plate of w x h with islands of radius 10 in two rows at `row1` and `row2`, `step` apart.
Plate MakePlate(double w, double h, double step, double row1, double row2) {
  jobstore::RegisterNcJobStore();
  sidemill::RegisterNcSideMill(com::ObjectFactory::Instance());
  auto app = host::Application::Instance();
  Plate p;
  p.drawing = app->NewDrawing();
  p.contours = p.drawing->CreateGraphicSet();
  auto& g = p.drawing->Graphics();
  auto outer = g.Add("WFW50Polyline");
  outer->Vertices().Add(0, 0, 0, false);
  for (auto [x, y] : {std::pair{w, 0.0}, {w, h}, {0.0, h}, {0.0, 0.0}})
    outer->Vertices().Add(x, y, 0);
  outer->Vertices().Close();
  p.contours->AddGraphic(outer);
  for (int i = 1; i <= 5; ++i)
    for (double y : {row1, row2})
      p.contours->AddGraphic(g.AddCircle(step * i, y, 0, step * i + 10, y, 0));
  return p;
}

// Reads the contours and builds the passes once, as the planner does.
std::optional<sidemill::SideWork> Plan(const sidemill::SideJob& job,
                                       const sidemill::SideContours& contours) {
  static const auto services = sidemill::MakeSideServices();
  auto work = sidemill::ReadContours(job.area, contours, *services);
  if (!work) return std::nullopt;
  sidemill::SideWork w = std::move(work).Value();
  w.lists.BossOutline = sidemill::PrepareBossOutline(job.area, w.lists.PartContours);
  auto passes = sidemill::BuildOffsetPasses(job.area, w.machiningKind, std::move(w.lists));
  if (!passes) return std::nullopt;
  w.lists = std::move(passes).Value();
  return w;
}

// Builds the passes once; returns the passes made.
int32_t BuildOnce(const sidemill::SideJob& job, const sidemill::SideContours& contours) {
  auto plan = Plan(job, contours);
  return plan ? plan->lists.PartContours.NumCont : -1;
}

// The job of the engine's parameters (no tool: the diameter is the parameter's).
sidemill::SideJob JobOf(const sidemill::MillSide& e) {
  auto area = e.ReadArea(e.Number("Diameter"));
  if (!area) throw std::runtime_error("the parameters are refused: " + area.Error().Text());
  return {*area, {}, {}};
}

struct Size {
  Plate plate;
  std::shared_ptr<sidemill::MillSide> engine;
  sidemill::SideJob job;
  int32_t passes = 0;
  double seconds = 0;
};

Size MakeSize(double scale) {
  Size s;
  s.plate = scale > 0 ? MakePlate(300 * scale, 200 * scale, 50 * scale, 65 * scale, 135 * scale)
                      : MakePlate(150, 90, 25, 25, 65);
  s.engine = com::ObjectFactory::Instance().CreateAs<sidemill::MillSide>(sidemill::kProgId);
  s.engine->SetParameter("Diameter", Variant(6.0));
  s.engine->SetParameter("CAM_MillOffsetAmount", Variant(2.4));
  s.engine->SetParameter("CAM_MillTrajectoryType", Variant("Spiral"));
  s.job = JobOf(*s.engine);
  return s;
}

void TimeOnce(Size& s) {
  const auto t0 = std::chrono::steady_clock::now();
  s.passes = BuildOnce(s.job, s.plate.Read());
  s.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Both cases in every iteration, so that one run reports their passes, the time per pass
// of each, and the ratio of the second's to the first's.
void TimePair(benchmark::State& state, Size& a, Size& b, const std::string& nameA,
              const std::string& nameB) {
  for (auto _ : state) {
    TimeOnce(a);
    TimeOnce(b);
  }
  const double n = static_cast<double>(state.iterations());
  const double perPassA = a.seconds / n / a.passes, perPassB = b.seconds / n / b.passes;
  state.counters["passes_" + nameA] = a.passes;
  state.counters["passes_" + nameB] = b.passes;
  state.counters["us_per_pass_" + nameA] = perPassA * 1e6;
  state.counters["us_per_pass_" + nameB] = perPassB * 1e6;
  state.counters["ratio"] = perPassB / perPassA;
  for (auto* s : {&a, &b}) host::Application::Instance()->CloseDrawing(s->plate.drawing);
}

// The ratio's target: 1.5 at most.
void BM_SideMillPasses(benchmark::State& state) {
  Size base = MakeSize(1), twice = MakeSize(2);
  TimePair(state, base, twice, "base", "twice");
}

BENCHMARK(BM_SideMillPasses)->Unit(benchmark::kMillisecond);

// A smaller plate (150 x 90, the islands 25 apart) with a coarse and a fine step-over: pass
// building must not grow with the passes already made, so the ratio's target is 2 at most.
void BM_SideMillFineStepover(benchmark::State& state) {
  Size coarse = MakeSize(0), fine = MakeSize(0);
  coarse.engine->SetParameter("CAM_MillOffsetAmount", Variant(0.04));
  fine.engine->SetParameter("CAM_MillOffsetAmount", Variant(0.005));
  for (auto* s : {&coarse, &fine}) s->job = JobOf(*s->engine);
  TimePair(state, coarse, fine, "0.04", "0.005");
}

BENCHMARK(BM_SideMillFineStepover)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- A band round a plate ------------------------------------------------------------

constexpr double kBand = 6, kFeed = 400, kPlungeFeed = 150, kLevels = 4;

// The plate and the stock outline kBand round it, with round corners.
Plate MakeBand() {
  jobstore::RegisterNcJobStore();
  sidemill::RegisterNcSideMill(com::ObjectFactory::Instance());
  Plate p;
  p.drawing = host::Application::Instance()->NewDrawing();
  p.contours = p.drawing->CreateGraphicSet();
  auto& g = p.drawing->Graphics();
  p.contours->AddGraphic(
      host::testing::AddRoundedRectangle(g, -kBand, -kBand, 100 + kBand, 80 + kBand, kBand));
  p.contours->AddGraphic(host::testing::AddRectangle(g, 0, 0, 100, 80));
  return p;
}

// Minutes at the operation's feeds: cutting moves at the feed, plunges at the plunge feed.
struct Machining {
  double cutting = 0, plunging = 0;
  double Minutes() const { return cutting / kFeed + plunging / kPlungeFeed; }
};

Machining MachiningOf(const geometry::Contour& path) {
  geometry::Contour cut;
  Machining m;
  for (int32_t i = 0; i < path.NumSegm; ++i) {
    const geometry::Segment& s = path.Segm[i];
    if (s.UpDown == sidemill::movekind::kFeed) cut.AddSegment(s);
    if (s.UpDown == sidemill::movekind::kPlunge)
      m.plunging +=
          std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1], s.xyEnd[2] - s.xyBeg[2]);
  }
  m.cutting = sidemill::SegmentListLength(cut);
  return m;
}

void BM_SideMillBandLaps(benchmark::State& state) {
  Size band;
  band.plate = MakeBand();
  auto& e = *(band.engine =
                  com::ObjectFactory::Instance().CreateAs<sidemill::MillSide>(sidemill::kProgId));
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, Variant>>{
           {"Diameter", Variant(6.0)},
           {"CAM_MillOffsetAmount", Variant(4.0)},
           {"CAM_MillTrajectoryType", Variant("Spiral")},
           {"FinalZDepth", Variant(-2.5 * kLevels)},
           {"CAM_MillDepthOnPass", Variant(2.5)},
           {"Feed", Variant(kFeed)},
           {"CAM_ToolSecondFeed", Variant(kPlungeFeed)}})
    e.SetParameter(name, value);
  band.job = JobOf(e);
  double plain = 0, checked = 0;
  std::optional<sidemill::SideWork> plan;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    BuildOnce(band.job, band.plate.Read());
    auto t1 = std::chrono::steady_clock::now();
    plan = Plan(band.job, band.plate.Read());
    if (plan)
      plan->lists.DroppedLaps =
          sidemill::DropRedundantLaps(band.job.area, plan->machiningKind, plan->lists.PartContours);
    auto t2 = std::chrono::steady_clock::now();
    plain += std::chrono::duration<double>(t1 - t0).count();
    checked += std::chrono::duration<double>(t2 - t1).count();
  }
  geometry::Contour path;
  if (plan) {
    auto made = sidemill::MakeAreaTrajectoryBuilder()->MakeTrajectory(band.job.area, *plan);
    if (made) path = std::move(made).Value();
  }
  const Machining m = MachiningOf(path);
  // One lap a level at the tool radius from the plate, entered as the path enters.
  const double lap = 2 * (100 + 80) + 2 * sidemill::kPi * 3;
  const double single = kLevels * lap / kFeed + m.plunging / kPlungeFeed;
  state.counters["cutting_mm"] = m.cutting;
  state.counters["minutes"] = m.Minutes();
  state.counters["single_lap_minutes"] = single;
  state.counters["time_ratio"] = m.Minutes() / single;
  state.counters["check_ratio"] = checked / plain;
  host::Application::Instance()->CloseDrawing(band.plate.drawing);
}

BENCHMARK(BM_SideMillBandLaps)->Unit(benchmark::kMillisecond);

}  // namespace
