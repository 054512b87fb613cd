// The whole turning run (DoTurning on an in-memory drawing) on a stepped shaft of k steps:
// blank (0,0)-(10k + 20, 25), work contour (5,30), (5,24), then (10j, 24 - 0.1(j - 1)) and
// (10j, 24 - 0.1j) for j = 1..k, then (10k + 30, 24 - 0.1k). It reports the time per
// work-contour segment at k = 100 and k = 200 and their ratio, which should stay at most
// 2.5: work that rescans every segment for every segment of every pass breaks it. A second
// run times a work contour of 10,000 segments.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "Application.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "Turning.h"

namespace {

using com::Variant;

// `rise` is the height of each step (0.1 in the shaft above).
double RunShaft(int k, double rise = 0.1) {
  jobstore::RegisterNcJobStore();
  auto& f = com::ObjectFactory::Instance();
  turning::RegisterNcTurning(f);
  auto d = host::Application::Instance()->NewDrawing();
  d->Properties().Set("LinearUnitName", Variant("mm"));
  auto store = f.CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  auto toolSet = f.CreateAs<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  toolSet->Init();
  store->AddToolSet(toolSet);
  store->SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{1}));
  auto part = f.CreateAs<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  part->SetPropertyByName("CAM_PartBlankBodyLength", Variant(10.0 * k + 20));
  part->SetPropertyByName("CAM_PartBlankBodyWidth", Variant(50.0));
  part = store->InsertPart(part);
  store->SelectPartByID(part->ID(), true);
  auto tool = f.CreateAs<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  tool->SetPosition(1);
  for (auto [key, value] : {std::pair{"CAM_ToolSubType", Variant("Turning")},
                            {"Measure", Variant("mm")},
                            {"Angle", Variant(55.0)},
                            {"CAM_ToolFrontAngle", Variant(3.0)},
                            {"CAM_ToolCornerRadius", Variant(0.8)},
                            {"CAM_ToolInscribedCircle", Variant(12.7)}})
    tool->SetPropByName(key, value);
  store->GetToolSet()->AddTool(tool);
  auto contour = d->Graphics().Add("WFW50Polyline");
  auto& v = contour->Vertices();
  v.Add(5, 30, 0, false);
  v.Add(5, 24, 0);
  for (int j = 1; j <= k; ++j) {
    v.Add(10.0 * j, 24 - rise * (j - 1), 0);
    v.Add(10.0 * j, 24 - rise * j, 0);
  }
  v.Add(10.0 * k + 30, 24 - rise * k, 0);
  contour->SetName("WorkContour");
  auto set = d->CreateGraphicSet();
  set->AddGraphic(contour);
  auto engine = f.CreateAs<turning::Turning>(turning::kProgId);
  engine->SetParameter("CAM_TurningDepthOnPass", Variant(3.0));
  engine->SetParameter("CAM_TurningFinishThickness", Variant(0.2));
  engine->SetParameter("CAM_TurningSemiFinishThickness", Variant(0.5));
  auto bs = engine->CreateBlockSet(*set);
  store->InsertBlockSet(bs);
  const auto start = std::chrono::steady_clock::now();
  const bool ok = engine->DoTurning(*bs);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  host::Application::Instance()->CloseDrawing(d);
  return ok ? seconds : -1;
}

void BM_TurningStepsPerSegment(benchmark::State& state) {
  auto sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped(sink);
  for (auto _ : state) {
    const double t100 = RunShaft(100) / (2 * 100 + 2);
    const double t200 = RunShaft(200) / (2 * 200 + 2);
    state.counters["us_per_segment_k100"] = t100 * 1e6;
    state.counters["us_per_segment_k200"] = t200 * 1e6;
    state.counters["ratio"] = t200 / t100;
  }
}
BENCHMARK(BM_TurningStepsPerSegment)->Unit(benchmark::kMillisecond)->Iterations(1);

// A work contour of 10,000 segments: the same shaft with 4,999 steps, 10 lower in all. The
// counter "finished" is 1 when the run computed its operation.
void BM_TurningTenThousandSegments(benchmark::State& state) {
  auto sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped(sink);
  const int k = 4999;
  for (auto _ : state) {
    const double seconds = RunShaft(k, 10.0 / k);
    state.counters["finished"] = seconds >= 0 ? 1 : 0;
    state.counters["seconds"] = seconds;
    state.counters["us_per_segment"] = seconds / (2 * k + 2) * 1e6;
  }
}
BENCHMARK(BM_TurningTenThousandSegments)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
