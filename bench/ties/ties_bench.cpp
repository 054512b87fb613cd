// The block-set contour tie on jobs of 10 and 1,000 operations, each with its own
// contour: the contour of the last operation moves, timed from the move to the end of the
// tie queue. The engine records nothing and writes no removed material (no stock goes
// back, no later operation regenerates). The tie reaches its operation through the tie
// set and the store's look-up by ID, so 1,000 operations should cost at most 3 times 10.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

#include "Application.h"
#include "BlockSetTie.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "TieBench.h"

namespace {

constexpr const char* kEngine = "NcMilling.Mill";
constexpr int kSmall = 10;
constexpr int kLarge = 1000;
constexpr int kSamples = 400;

struct Job {
  std::shared_ptr<host::Drawing> drawing;
  host::GraphicPtr lastContour;
};

Job MakeJob(int operations) {
  const tiebench::JobStart start = tiebench::StartJob();
  Job job{start.drawing, nullptr};
  for (int i = 0; i < operations; ++i) {
    auto contour = job.drawing->Graphics().Add("WFW50Polyline");
    for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}}) contour->Vertices().Add(x + i * 20, y, 0);
    tiebench::AddOperation(start, "Milling", {contour});
    job.lastContour = contour;
  }
  return job;
}

Job& JobOf(int operations) {
  static std::map<int, Job> jobs;
  auto it = jobs.find(operations);
  if (it == jobs.end()) it = jobs.emplace(operations, MakeJob(operations)).first;
  host::Application::Instance()->SetActiveDrawing(it->second.drawing);
  return it->second;
}

// Moves the contour there and back, one move per call.
void MoveOnce(Job& job, int step) { job.lastContour->Move(step % 2 == 0 ? 1.0 : -1.0, 0, 0); }

void BM_MoveLastContour(benchmark::State& state) {
  Job& job = JobOf(static_cast<int>(state.range(0)));
  int step = 0;
  for (auto _ : state) MoveOnce(job, step++);
}
BENCHMARK(BM_MoveLastContour)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);

// The median time of one move, in microseconds.
double MedianMove(int operations) {
  Job& job = JobOf(operations);
  return tiebench::MedianMicroseconds(kSamples, [&](int i) { MoveOnce(job, i); });
}

}  // namespace

int main(int argc, char** argv) {
  jobstore::RegisterNcJobStore();
  blocksettie::RegisterNcBlockSetTie();
  com::ObjectFactory::Instance().Register(kEngine, "", [] { return std::make_shared<tiebench::IdleEngine>(); });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const double small = MedianMove(kSmall), large = MedianMove(kLarge);
  std::printf("move to end of tie queue: %d operations %.2f us, %d operations %.2f us, ratio %.2f (target <= 3)\n",
              kSmall, small, kLarge, large, large / small);
  benchmark::Shutdown();
  return 0;
}
