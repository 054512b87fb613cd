// The whole pocket computation without solids (intake, passes, spiral, toolpath graphic)
// on a 100 x 60 pocket with two round islands, and on the same pocket scaled by 4 with
// the same tool and stepover. The work grows with the area, about 16 times, but the
// passes grow with the size, so the time ratio of the two should stay at most 8. The run
// reports both times and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "Application.h"
#include "MessageSink.h"
#include "MillPocket.h"
#include "NcJobStoreRegistration.h"
#include "PocketPlan.h"

namespace {

using com::Variant;

struct Pocket {
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<host::GraphicSet> contours;
  pocketmill::PocketArea area;
  enginekit::MillTool tool;
  double seconds = 0;
  int32_t moves = 0;
};

Pocket MakePocket(double k) {
  jobstore::RegisterNcJobStore();
  pocketmill::RegisterNcPocketMill(com::ObjectFactory::Instance());
  Pocket p;
  p.drawing = host::Application::Instance()->NewDrawing();
  p.contours = p.drawing->CreateGraphicSet();
  auto& g = p.drawing->Graphics();
  auto outer = g.Add("WFW50Polyline");
  outer->Vertices().Add(0, 0, 0, false);
  for (auto [x, y] : {std::pair{100 * k, 0.0}, {100 * k, 60 * k}, {0.0, 60 * k}, {0.0, 0.0}})
    outer->Vertices().Add(x, y, 0);
  outer->Vertices().Close();
  p.contours->AddGraphic(outer);
  for (double cx : {30 * k, 70 * k})
    p.contours->AddGraphic(g.AddCircle(cx, 30 * k, 0, cx + 8 * k, 30 * k, 0));
  auto engine = com::ObjectFactory::Instance().CreateAs<pocketmill::MillPocket>(pocketmill::kProgId);
  engine->SetParameter("Diameter", Variant(10.0));
  engine->SetParameter("FinalZDepth", Variant(-5.0));
  engine->SetParameter("CAM_MillDepthOnPass", Variant(2.5));
  engine->SetParameter("CAM_MillOffsetAmount", Variant(4.0));
  p.area = engine->ReadArea(engine->Number("Diameter")).Value();
  p.tool.CurToolDiameter = 10;
  p.tool.CurToolSubType = "Flat End Mill";
  return p;
}

void RunOnce(Pocket& p) {
  const auto t0 = std::chrono::steady_clock::now();
  auto job = pocketmill::ReadPocketJob(p.area, p.tool, *p.contours);
  job.Value().area.maxArcAngle = enginekit::ReadMaxArcAngle();
  auto plan = pocketmill::PlanPocket(*job);
  static const geometry::Contour none;
  const geometry::Contour& path = plan ? plan->path : none;
  p.moves = plan ? path.NumSegm : -1;
  enginekit::TrajectoryOptions options;
  options.maxArcAngle = job->area.maxArcAngle;
  if (auto graphic = enginekit::WriteTrajectoryGraphic(path, *p.drawing, options)) graphic->Delete();
  p.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PocketToolpath(benchmark::State& state) {
  ui::ScopedSink quiet(std::make_shared<ui::RecordingSink>());
  Pocket base = MakePocket(1), scaled = MakePocket(4);
  for (auto _ : state) {
    RunOnce(base);
    RunOnce(scaled);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["base_ms"] = 1000 * base.seconds / n;
  state.counters["scaled_ms"] = 1000 * scaled.seconds / n;
  state.counters["ratio"] = base.seconds > 0 ? scaled.seconds / base.seconds : 0;
  state.counters["base_moves"] = base.moves;
  state.counters["scaled_moves"] = scaled.moves;
}
BENCHMARK(BM_PocketToolpath)->Unit(benchmark::kMillisecond);

}  // namespace
