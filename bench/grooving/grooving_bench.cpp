// The whole grooving run (DoGroove on an in-memory drawing) on a flat external groove
// (20,32), (20,20), (20 + w,20), (20 + w,32) in the blank (0,0)-(300,25), with a blade 4
// wide of corner radius 0.4, 2 deep per peck and 0.2 to finish. It reports the time per
// station (about 100 per blade width of the groove) at w = 80 and w = 160 and their ratio,
// which should stay at most 1.3: a chord list or plunge selection that rescans the whole
// groove for every station breaks it.
//
// It also runs work contours of many short segments between the walls of a groove 20 wide,
// at 2,500 and 10,000 segments: a smooth dip 0.5 deep, which is cut, and a floor waving by
// 0.05 every 0.002, whose recesses the reach routine bridges one by one before it is cut.
// It reports the time per segment of both sizes and their ratio
// for each; near 1 means the work grows with the segments, about 4 with their square.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "Application.h"
#include "Groove.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"

namespace {

using com::Variant;

using Points = std::vector<std::pair<double, double>>;

// Seconds of one DoGroove on the work contour; `ok` tells whether it built a toolpath.
double RunGroove(const Points& pts, bool& ok) {
  jobstore::RegisterNcJobStore();
  auto& f = com::ObjectFactory::Instance();
  grooving::RegisterNcGrooving(f);
  auto d = host::Application::Instance()->NewDrawing();
  d->Properties().Set("LinearUnitName", Variant("mm"));
  auto store = f.CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  auto toolSet = f.CreateAs<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  toolSet->Init();
  store->AddToolSet(toolSet);
  store->SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{1}));
  auto part = f.CreateAs<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  part->SetPropertyByName("CAM_PartBlankBodyLength", Variant(300.0));
  part->SetPropertyByName("CAM_PartBlankBodyWidth", Variant(50.0));
  part = store->InsertPart(part);
  store->SelectPartByID(part->ID(), true);
  auto tool = f.CreateAs<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  tool->SetPosition(1);
  for (auto [key, value] : {std::pair{"CAM_ToolSubType", Variant("Groove")},
                            {"Measure", Variant("mm")},
                            {"CAM_ToolWidth", Variant(4.0)},
                            {"CAM_ToolCornerRadius", Variant(0.4)}})
    tool->SetPropByName(key, value);
  store->GetToolSet()->AddTool(tool);
  auto contour = d->Graphics().Add("WFW50Polyline");
  auto& v = contour->Vertices();
  for (size_t i = 0; i < pts.size(); ++i) v.Add(pts[i].first, pts[i].second, 0, i > 0);
  contour->SetName("WorkContour");
  auto set = d->CreateGraphicSet();
  set->AddGraphic(contour);
  auto engine = f.CreateAs<grooving::Groove>(grooving::kProgId);
  engine->SetParameter("CAM_TurningDepthOnPass", Variant(2.0));
  engine->SetParameter("CAM_TurningFinishThickness", Variant(0.2));
  auto bs = engine->CreateBlockSet(*set);
  store->InsertBlockSet(bs);
  const auto start = std::chrono::steady_clock::now();
  ok = engine->DoGroove(*bs);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  host::Application::Instance()->CloseDrawing(d);
  return seconds;
}

// Seconds of one DoGroove on the flat groove of width w, -1 when it fails.
double RunGroove(double w) {
  bool ok = false;
  const double seconds = RunGroove({{20, 32}, {20, 20}, {20 + w, 20}, {20 + w, 32}}, ok);
  return ok ? seconds : -1;
}

// A groove 20 wide at x 40 whose floor has n segments at the heights depth(t), t in [0, 1].
template <class Depth>
Points Floor(int n, Depth depth) {
  Points pts = {{40, 32}, {40, 20}};
  for (int i = 1; i < n - 2; ++i) {
    const double t = static_cast<double>(i) / (n - 2);
    pts.push_back({40 + 20 * t, 20 - depth(i, t)});
  }
  pts.push_back({60, 20});
  pts.push_back({60, 32});
  return pts;
}

void BM_GroovingPerStation(benchmark::State& state) {
  auto sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped(sink);
  for (auto _ : state) {
    // The stations span the region the low corner may take: the groove less the blade.
    const double t80 = RunGroove(80) / ((80 - 4 - 0.4) / 0.04);
    const double t160 = RunGroove(160) / ((160 - 4 - 0.4) / 0.04);
    state.counters["us_per_station_w80"] = t80 * 1e6;
    state.counters["us_per_station_w160"] = t160 * 1e6;
    state.counters["ratio"] = t160 / t80;
  }
}
BENCHMARK(BM_GroovingPerStation)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GroovingLongWorkContour(benchmark::State& state) {
  auto sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped(sink);
  const double pi = 3.14159265358979;
  auto smooth = [&](int, double t) { return 0.5 * std::sin(pi * t); };
  auto wavy = [](int i, double) { return 0.05 * (i % 2); };
  for (auto _ : state) {
    bool ok = false;
    const double s2500 = RunGroove(Floor(2500, smooth), ok) / 2500;
    if (!ok) state.SkipWithError("the smooth floor of 2,500 segments was not cut");
    const double s10000 = RunGroove(Floor(10000, smooth), ok) / 10000;
    if (!ok) state.SkipWithError("the smooth floor of 10,000 segments was not cut");
    const double w2500 = RunGroove(Floor(2500, wavy), ok) / 2500;
    if (!ok) state.SkipWithError("the wavy floor of 2,500 segments was not cut");
    const double w10000 = RunGroove(Floor(10000, wavy), ok) / 10000;
    if (!ok) state.SkipWithError("the wavy floor of 10,000 segments was not cut");
    state.counters["smooth_us_per_segment_2500"] = s2500 * 1e6;
    state.counters["smooth_us_per_segment_10000"] = s10000 * 1e6;
    state.counters["smooth_ratio"] = s10000 / s2500;
    state.counters["wavy_us_per_segment_2500"] = w2500 * 1e6;
    state.counters["wavy_us_per_segment_10000"] = w10000 * 1e6;
    state.counters["wavy_ratio"] = w10000 / w2500;
  }
}
BENCHMARK(BM_GroovingLongWorkContour)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
