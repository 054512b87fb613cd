// The thread body and the threading passes (ThreadBody and ThreadPasses of the lathe
// threading engine) on a metric bar (-250…0) × (0…20): pitch 0.5, depth 0.3, from Z 2 over
// a thread 50 and 200 long (102 and 402 teeth). It reports the time per tooth of both and
// their ratio, which should stay at most 1.5: a groove profile or boolean whose work grows
// with the square of the teeth breaks it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "Application.h"
#include "LatheKit.h"
#include "LatheThread.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"

namespace {

using com::Variant;

struct Job {
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<jobstore::NcJobStore> store;
  std::shared_ptr<lathethread::LatheThread> engine;
  jobstore::CAMBlockSetPtr operation;
};

Job MakeJob(double length) {
  jobstore::RegisterNcJobStore();
  auto& f = com::ObjectFactory::Instance();
  lathethread::RegisterNcLatheThreading(f);
  Job job;
  job.drawing = host::Application::Instance()->NewDrawing();
  job.drawing->Properties().Set("LinearUnitName", Variant("mm"));
  job.store = f.CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  auto toolSet = f.CreateAs<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  toolSet->Init();
  job.store->AddToolSet(toolSet);
  job.store->SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{1}));
  auto part = f.CreateAs<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  part->SetPropertyByName("CAM_PartBlankBodyLength", Variant(250.0));
  part->SetPropertyByName("CAM_PartBlankBodyWidth", Variant(40.0));
  part = job.store->InsertPart(part);
  job.store->SelectPartByID(part->ID(), true);
  // The bar's flat blank in place of the one the store made.
  auto body = lathekit::FindBlankBody(part->GetGraphic());
  const std::string name = body ? body->Name() : "PartBlank";
  if (body) body->Delete();
  auto blank = part->GetGraphic()->Graphics().Add("WFW50Polyline");
  auto& v = blank->Vertices();
  v.Add(-250, 0, 0, false);
  v.Add(0, 0, 0);
  v.Add(0, 20, 0);
  v.Add(-250, 20, 0);
  v.Add(-250, 0, 0);
  blank->SetName(name);
  job.engine = f.CreateAs<lathethread::LatheThread>(lathethread::kProgId);
  for (auto [key, value] : {std::pair{"StartPosZ", Variant(2.0)},
                            {"EndPosZ", Variant(2.0 - length)},
                            {"CAM_LatheThreadDiameter", Variant(40.0)},
                            {"CAM_LatheThreadPitch", Variant(0.5)},
                            {"CAM_LatheThreadDepth", Variant(0.3)},
                            {"CAM_LatheDepthFirstPass", Variant(0.05)},
                            {"CAM_LatheThreadCycle", Variant("")}})
    job.engine->SetParameter(key, value);
  auto set = job.drawing->CreateGraphicSet();
  job.operation = job.engine->CreateBlockSet(*set);
  job.store->InsertBlockSet(job.operation);
  return job;
}

// The seconds one thread body and its passes take.
double Seconds(Job& job, bool& ok) {
  const auto start = std::chrono::steady_clock::now();
  ok = job.engine->ThreadBody(*job.operation) && job.engine->ThreadPasses();
  benchmark::DoNotOptimize(job.engine->NextBlankContour.NumSegm);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ThreadBodyPerTooth(benchmark::State& state) {
  auto sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped{sink};
  Job shortThread = MakeJob(50), longThread = MakeJob(200);
  double shortSeconds = 0, longSeconds = 0;
  double shortBest = 1e30, longBest = 1e30;
  for (auto _ : state) {
    bool ok = true, okLong = true;
    const double s = Seconds(shortThread, ok), l = Seconds(longThread, okLong);
    shortSeconds += s;
    longSeconds += l;
    shortBest = std::min(shortBest, s);
    longBest = std::min(longBest, l);
    if (!ok || !okLong) state.SkipWithError("the thread could not be computed");
  }
  const double runs = static_cast<double>(state.iterations());
  const double shortTooth = shortSeconds / runs / 102, longTooth = longSeconds / runs / 402;
  state.counters["us_per_tooth_102"] = shortTooth * 1e6;
  state.counters["us_per_tooth_402"] = longTooth * 1e6;
  state.counters["ratio_mean"] = shortTooth > 0 ? longTooth / shortTooth : 0;
  // The fastest run of each length: on a machine shared with other work the mean also
  // measures the neighbours. This is the ratio the target is about.
  state.counters["ratio"] = shortBest > 0 ? (longBest / 402) / (shortBest / 102) : 0;
  for (Job* job : {&shortThread, &longThread})
    host::Application::Instance()->CloseDrawing(job->drawing);
}
BENCHMARK(BM_ThreadBodyPerTooth)->Iterations(20);

}  // namespace
