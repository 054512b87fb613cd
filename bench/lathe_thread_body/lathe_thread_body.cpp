// The thread body and the threading passes (ThreadBody and ThreadPasses of the lathe
// threading engine) on a metric bar (-250…0) × (0…20): pitch 0.5, depth 0.3, from Z 2 over
// a thread 50 and 200 long (102 and 402 teeth). It reports the time per tooth of both and
// their ratio, which should stay at most 1.5: a groove profile or boolean whose work grows
// with the square of the teeth breaks it. The times are the thread's processor time, the
// fastest of the runs ("ratio"); the mean ("ratio_mean") and the wall-clock ratios stand
// beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <tuple>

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

// The processor time of the calling thread: on a machine shared with other work it leaves
// out the time the thread waits for a processor, which wall time charges more often to the
// longer run.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Took {
  double wall;
  double cpu;
};

// One thread body and its passes.
Took Run(Job& job, bool& ok) {
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = ThreadSeconds();
  ok = job.engine->ThreadBody(*job.operation) && job.engine->ThreadPasses();
  benchmark::DoNotOptimize(job.engine->NextBlankContour.NumSegm);
  const double cpu = ThreadSeconds() - cpuStart;
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), cpu};
}

void BM_ThreadBodyPerTooth(benchmark::State& state) {
  auto sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped{sink};
  Job shortThread = MakeJob(50), longThread = MakeJob(200);
  // One untimed run of each: the first computation of a job sizes the arrays later runs reuse.
  for (Job* job : {&shortThread, &longThread}) {
    bool ok = true;
    Run(*job, ok);
    if (!ok) state.SkipWithError("the thread could not be computed");
  }
  Took shortSum{0, 0}, longSum{0, 0}, shortBest{1e30, 1e30}, longBest{1e30, 1e30};
  for (auto _ : state) {
    bool ok = true, okLong = true;
    // The two lengths alternate, so that both meet the same neighbours.
    const Took s = Run(shortThread, ok), l = Run(longThread, okLong);
    for (auto [sum, best, took] :
         {std::tuple{&shortSum, &shortBest, s}, {&longSum, &longBest, l}}) {
      sum->wall += took.wall;
      sum->cpu += took.cpu;
      best->wall = std::min(best->wall, took.wall);
      best->cpu = std::min(best->cpu, took.cpu);
    }
    if (!ok || !okLong) state.SkipWithError("the thread could not be computed");
  }
  const double runs = static_cast<double>(state.iterations());
  auto ratio = [](double shortSeconds, double longSeconds) {
    return shortSeconds > 0 ? (longSeconds / 402) / (shortSeconds / 102) : 0;
  };
  state.counters["us_per_tooth_102"] = shortBest.cpu / 102 * 1e6;
  state.counters["us_per_tooth_402"] = longBest.cpu / 402 * 1e6;
  // The fastest run of each length in processor time: the mean also measures the neighbours
  // (cache and memory bandwidth they take). This is the ratio the target is about.
  state.counters["ratio"] = ratio(shortBest.cpu, longBest.cpu);
  state.counters["ratio_mean"] = ratio(shortSum.cpu / runs, longSum.cpu / runs);
  state.counters["ratio_wall"] = ratio(shortBest.wall, longBest.wall);
  state.counters["ratio_wall_mean"] = ratio(shortSum.wall / runs, longSum.wall / runs);
  for (Job* job : {&shortThread, &longThread})
    host::Application::Instance()->CloseDrawing(job->drawing);
}
BENCHMARK(BM_ThreadBodyPerTooth)->Iterations(60);

}  // namespace
