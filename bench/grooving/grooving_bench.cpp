// The whole grooving run (DoGroove on an in-memory drawing) on a flat external groove
// (20,32), (20,20), (20 + w,20), (20 + w,32) in the blank (0,0)-(300,25), with a blade 4
// wide of corner radius 0.4, 2 deep per peck and 0.2 to finish. It reports the time per
// station (about 100 per blade width of the groove) at w = 80 and w = 160 and their ratio,
// which should stay at most 1.3: a chord list or plunge selection that rescans the whole
// groove for every station breaks it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "Application.h"
#include "Groove.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"

namespace {

using com::Variant;

// Seconds of one DoGroove, -1 when it fails.
double RunGroove(double w) {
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
  v.Add(20, 32, 0, false);
  v.Add(20, 20, 0);
  v.Add(20 + w, 20, 0);
  v.Add(20 + w, 32, 0);
  contour->SetName("WorkContour");
  auto set = d->CreateGraphicSet();
  set->AddGraphic(contour);
  auto engine = f.CreateAs<grooving::Groove>(grooving::kProgId);
  engine->SetParameter("CAM_TurningDepthOnPass", Variant(2.0));
  engine->SetParameter("CAM_TurningFinishThickness", Variant(0.2));
  auto bs = engine->CreateBlockSet(*set);
  store->InsertBlockSet(bs);
  const auto start = std::chrono::steady_clock::now();
  const bool ok = engine->DoGroove(*bs);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  host::Application::Instance()->CloseDrawing(d);
  return ok ? seconds : -1;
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

}  // namespace
