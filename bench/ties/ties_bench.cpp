// The block-set contour tie on jobs of 10 and 1,000 operations, each with its own
// contour: the contour of the last operation moves, timed from the move to the end of the
// tie queue. The engine records nothing and writes no removed material (no stock goes
// back, no later operation regenerates). The tie reaches its operation through the tie
// set and the store's look-up by ID, so 1,000 operations should cost at most 3 times 10.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include "Application.h"
#include "BlockSetTie.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"

namespace {

using com::Variant;

constexpr const char* kEngine = "NcMilling.Mill";
constexpr int kSmall = 10;
constexpr int kLarge = 1000;
constexpr int kSamples = 400;

// An engine that does nothing and succeeds.
class IdleEngine : public com::Object {
 public:
  Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) override {
    if (name == "UseUndo") return {};
    if (name == "UpdateBlockSet") return Variant(true);
    return com::Object::Invoke(name, kind, args);
  }
};

template <class T>
std::shared_ptr<T> Create(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

struct Job {
  std::shared_ptr<host::Drawing> drawing;
  host::GraphicPtr lastContour;
};

Job MakeJob(int operations) {
  auto app = host::Application::Instance();
  Job job{app->NewDrawing(), nullptr};
  auto store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  auto part = Create<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  part = store->InsertPart(part);
  store->SelectPartByID(part->ID(), true);
  auto ts = Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  ts->Init();
  store->AddToolSet(ts);
  for (int i = 0; i < operations; ++i) {
    auto contour = job.drawing->Graphics().Add("WFW50Polyline");
    for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}}) contour->Vertices().Add(x + i * 20, y, 0);
    auto op = Create<jobstore::CAMBlockSet>(jobstore::progid::kCAMBlockSet);
    op->Init();
    op->SetPropertyByName("OperationType", Variant("Milling"));
    op->SetPropertyByName("CAM_PartID", Variant(part->ID()));
    auto set = job.drawing->CreateGraphicSet();
    set->AddGraphic(contour);
    op->AddContourGraphics(set);
    store->InsertBlockSet(op);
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
  std::vector<double> times;
  for (int i = 0; i < kSamples; ++i) {
    auto start = std::chrono::steady_clock::now();
    MoveOnce(job, i);
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + kSamples / 2, times.end());
  return times[kSamples / 2];
}

}  // namespace

int main(int argc, char** argv) {
  jobstore::RegisterNcJobStore();
  blocksettie::RegisterNcBlockSetTie();
  com::ObjectFactory::Instance().Register(kEngine, "", [] { return std::make_shared<IdleEngine>(); });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const double small = MedianMove(kSmall), large = MedianMove(kLarge);
  std::printf("move to end of tie queue: %d operations %.2f us, %d operations %.2f us, ratio %.2f (target <= 3)\n",
              kSmall, small, kLarge, large, large / small);
  benchmark::Shutdown();
  return 0;
}
