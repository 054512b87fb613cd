// Regen of an operation whose toolpath alternates lines and quarter arcs, highlighted on
// every other run so that every segment's pen is rewritten, with the run-time estimate.
// Prints the time per segment at both sizes and their ratio. Then the regeneration of one
// operation in jobs of 1,000 and 10,000 operations, per operation, and the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "Application.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "Operation.h"

namespace {

using com::Variant;

constexpr int kSmall = 10000;
constexpr int kLarge = 100000;
constexpr int kSamples = 9;

struct Job {
  std::shared_ptr<host::Drawing> drawing;
  host::GraphicPtr op;
  int runs = 0;
};

// An operation of the store with `segments` toolpath segments: a line, then a quarter arc.
Job MakeJob(int segments) {
  Job job;
  auto app = host::Application::Instance();
  job.drawing = app->NewDrawing();
  auto bs = com::ObjectFactory::Instance().CreateAs<jobstore::CAMBlockSet>(jobstore::progid::kCAMBlockSet);
  bs->Init();
  bs->SetPropertyByName("OperationType", Variant("Pocket"));
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  store->InsertBlockSet(bs);
  job.op = bs->GetGraphic();
  job.op->SetProperty("Feed", Variant(500.0));
  auto path = job.op->Graphics().Add(7, "GRAPHIC");
  path->SetName("Trajectory");
  double x = 0;
  for (int i = 0; i < segments; ++i) {
    if (i % 2 == 0) {
      auto line = path->Graphics().Add(11);
      line->Vertices().Add(x, 0, 0);
      line->Vertices().Add(x + 1, 0, 0);
      line->SetPenColor(255);
      x += 1;
    } else {
      // A quarter turn about (x, 1) from (x, 0) to (x + 1, 1).
      auto arc = path->Graphics().Add("ARC");
      for (auto [px, py] : {std::pair{x, 1.0}, {x, 0.0}, {x + 1, 1.0}, {x + std::sqrt(0.5), 1 - std::sqrt(0.5)}})
        arc->Vertices().Add(px, py, 0);
      x += 1;
    }
  }
  auto body = job.op->Graphics().Add(7, "GRAPHIC");
  body->SetName("RemovedMaterial");
  return job;
}

Job& JobOf(int segments) {
  static std::map<int, Job> jobs;
  auto it = jobs.find(segments);
  if (it == jobs.end()) it = jobs.emplace(segments, MakeJob(segments)).first;
  host::Application::Instance()->SetActiveDrawing(it->second.drawing);
  return it->second;
}

// One regeneration, the highlight switched first so that every pen changes.
void RegenOnce(Job& job) {
  job.op->SetProperty("CAM_BlockSetActive", Variant(int16_t{job.runs++ % 2 == 0 ? int16_t{3} : int16_t{0}}));
  job.op->Update();
}

void BM_Regen(benchmark::State& state) {
  Job& job = JobOf(static_cast<int>(state.range(0)));
  for (auto _ : state) RegenOnce(job);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Regen)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// The median time of one regeneration per segment, in microseconds.
double MedianPerSegment(int segments) {
  Job& job = JobOf(segments);
  std::vector<double> times;
  for (int i = 0; i < kSamples; ++i) {
    auto start = std::chrono::steady_clock::now();
    RegenOnce(job);
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + kSamples / 2, times.end());
  return times[kSamples / 2] / segments;
}

// A job of `ops` operations with a short toolpath each, made active: the regeneration of one
// of them must not cost more in a larger job.
std::shared_ptr<host::Drawing>& JobOfOperations(int ops) {
  static std::map<int, std::shared_ptr<host::Drawing>> jobs;
  auto& d = jobs[ops];
  auto app = host::Application::Instance();
  if (!d) {
    d = app->NewDrawing();
    auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
    for (int i = 0; i < ops; ++i) {
      auto bs = com::ObjectFactory::Instance().CreateAs<jobstore::CAMBlockSet>(jobstore::progid::kCAMBlockSet);
      bs->Init();
      bs->SetPropertyByName("OperationType", Variant("Pocket"));
      store->InsertBlockSet(bs);
      auto path = bs->GetGraphic()->Graphics().Add(7, "GRAPHIC");
      path->SetName("Trajectory");
      auto line = path->Graphics().Add(11);
      line->Vertices().Add(0, 0, 0);
      line->Vertices().Add(1, 0, 0);
    }
  }
  app->SetActiveDrawing(d);
  return d;
}

constexpr int kFewOps = 1000;
constexpr int kManyOps = 10000;
constexpr int kRegensPerRun = 200;

// Regenerates kRegensPerRun operations spread over the job; answers microseconds per
// operation.
double RegenSpread(int ops) {
  auto& d = JobOfOperations(ops);
  std::vector<host::GraphicPtr> picked;
  for (const auto& g : d->Graphics().All())
    if (g->RegenMethod() == "CAM.Operation") picked.push_back(g);
  const size_t step = std::max<size_t>(1, picked.size() / kRegensPerRun);
  int n = 0;
  auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < picked.size() && n < kRegensPerRun; i += step, ++n) picked[i]->Update();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
         std::max(n, 1);
}

void BM_RegenInJob(benchmark::State& state) {
  const int ops = static_cast<int>(state.range(0));
  double us = 0;
  for (auto _ : state) us = RegenSpread(ops);
  state.counters["us_per_operation"] = us;
}
BENCHMARK(BM_RegenInJob)->Arg(kFewOps)->Arg(kManyOps)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  jobstore::RegisterNcJobStore();
  opregen::RegisterNcOpRegen();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const double small = MedianPerSegment(kSmall), large = MedianPerSegment(kLarge);
  std::printf("regen per segment: %d segments %.3f us, %d segments %.3f us, ratio %.2f (target <= 1.5)\n",
              kSmall, small, kLarge, large, large / small);
  double few = 1e300, many = 1e300;
  for (int i = 0; i < 3; ++i) {
    few = std::min(few, RegenSpread(kFewOps));
    many = std::min(many, RegenSpread(kManyOps));
  }
  std::printf("regen per operation in a job: %d operations %.2f us, %d operations %.2f us, ratio %.2f (target <= 1.5)\n",
              kFewOps, few, kManyOps, many, many / few);
  benchmark::Shutdown();
  return 0;
}
