// The join-contour tie on joined polylines of 200 and 2,000 line sources, each tied, with
// one pocket operation on the polyline: the free end of the last source moves, timed from
// the change to the end of the tie queue. The engine does nothing and succeeds. The list
// is read once and the polyline and its list are written in one pass each, so the time per
// source at 2,000 should be at most 2 times that at 200.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

#include "Application.h"
#include "BlockSetTie.h"
#include "JoinContourTie.h"
#include "JoinTies.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "TieBench.h"

namespace {

constexpr const char* kEngine = "NcPocketMill.MillPocket";
constexpr int kSmall = 200;
constexpr int kLarge = 2000;
constexpr int kSamples = 40;

struct Job {
  std::shared_ptr<host::Drawing> drawing;
  host::GraphicPtr lastSource;
};

// A staircase of lines, joined into one polyline that lists them all.
Job MakeJob(int sources) {
  const tiebench::JobStart start = tiebench::StartJob();
  Job job{start.drawing, nullptr};
  auto& graphics = job.drawing->Graphics();
  std::vector<host::GraphicPtr> lines;
  std::vector<int32_t> ids;
  auto joined = graphics.Add("WFW50Polyline");
  double x = 0, y = 0;
  joined->Vertices().Add(x, y, 0);
  for (int i = 0; i < sources; ++i) {
    const double nx = i % 2 == 0 ? x + 1 : x, ny = i % 2 == 0 ? y : y + 1;
    auto line = graphics.Add("GRAPHIC");
    line->Vertices().Add(x, y, 0, false);
    line->Vertices().Add(nx, ny, 0);
    joined->Vertices().Add(nx, ny, 0);
    lines.push_back(line);
    ids.push_back(line->ID());
    x = nx;
    y = ny;
  }
  cmdkit::WriteJoinIds(*joined, ids);
  for (const auto& line : lines) job.drawing->TieSets().Add(jointie::kProgId, line, joined);
  tiebench::AddOperation(start, "PocketMilling", {joined});
  job.lastSource = lines.back();
  return job;
}

Job& JobOf(int sources) {
  static std::map<int, Job> jobs;
  auto it = jobs.find(sources);
  if (it == jobs.end()) it = jobs.emplace(sources, MakeJob(sources)).first;
  host::Application::Instance()->SetActiveDrawing(it->second.drawing);
  return it->second;
}

// Swings the free end of the last line out and back, one change per call.
void MoveOnce(Job& job, int step) {
  auto& v = job.lastSource->Vertices();
  const host::Point3 p = v.Point(1);
  v.SetPoint(1, {p.x + (step % 2 == 0 ? 0.5 : -0.5), p.y, p.z});
  job.lastSource->Update();
}

void BM_MoveLastSource(benchmark::State& state) {
  Job& job = JobOf(static_cast<int>(state.range(0)));
  int step = 0;
  for (auto _ : state) MoveOnce(job, step++);
}
BENCHMARK(BM_MoveLastSource)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);

// The median time of one change, in microseconds.
double MedianMove(int sources) {
  Job& job = JobOf(sources);
  return tiebench::MedianMicroseconds(kSamples, [&](int i) { MoveOnce(job, i); });
}

}  // namespace

int main(int argc, char** argv) {
  jobstore::RegisterNcJobStore();
  blocksettie::RegisterNcBlockSetTie();
  jointie::RegisterNcJoinTie();
  com::ObjectFactory::Instance().Register(kEngine, "",
                                          [] { return std::make_shared<tiebench::IdleEngine>(); });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const double small = MedianMove(kSmall) / kSmall, large = MedianMove(kLarge) / kLarge;
  std::printf(
      "joined source moved, per source: %d sources %.3f us, %d sources %.3f us, ratio %.2f (target "
      "<= 2)\n",
      kSmall, small, kLarge, large, large / small);
  benchmark::Shutdown();
  return 0;
}
