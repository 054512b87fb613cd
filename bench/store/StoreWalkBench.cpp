// Walking every operation of a job through the root store, and finding an operation by
// ID, in drawings with many plain graphics. The 1,000-operation walk should cost about
// four times the 250-operation walk (linear in the operations), and the look-up by ID
// should not grow with the number of plain graphics. And a contour list of 10,000 and of
// 100,000 graphics given to an operation and read back as contours: the time per contour
// at 100,000 at most 1.5 times the one at 10,000.
#include <benchmark/benchmark.h>

#include <map>

#include "Application.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "StoreImpl.h"

namespace {

// `plain` polylines with `ops` operations spread evenly among them.
std::shared_ptr<host::Drawing> MakeJob(int plain, int ops) {
  auto d = host::Drawing::Create(host::Application::Instance());
  int every = ops > 0 ? std::max(1, plain / ops) : plain + 1;
  int made = 0;
  for (int i = 0; i < plain; ++i) {
    auto g = d->Graphics().Add("WFW50Polyline");
    g->Vertices().Add(i, 0, 0, false);
    g->Vertices().Add(i + 1, 1, 0);
    if (i % every == 0 && made < ops) {
      auto op = d->Graphics().Add(jobstore::kOperationMethod);
      op->SetProperty("OperationType", com::Variant("Milling"));
      ++made;
    }
  }
  return d;
}

std::shared_ptr<host::Drawing> Job(int plain, int ops) {
  static std::map<std::pair<int, int>, std::shared_ptr<host::Drawing>> cache;
  auto& d = cache[{plain, ops}];
  if (!d) d = MakeJob(plain, ops);
  host::Application::Instance()->SetActiveDrawing(d);
  return d;
}

std::shared_ptr<jobstore::NcJobStore> Store() {
  jobstore::RegisterNcJobStore();
  return com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
      jobstore::progid::kNcJobStore);
}

void WalkOperations(benchmark::State& state) {
  int ops = static_cast<int>(state.range(0));
  Job(50000, ops);
  auto store = Store();
  for (auto _ : state) {
    int32_t n = store->GetBlockSetsCount();
    for (int32_t i = 0; i < n; ++i)
      benchmark::DoNotOptimize(store->GetBlockSetByInd(i)->GetPropertyByName("OperationType"));
  }
  state.SetItemsProcessed(state.iterations() * ops);
}
BENCHMARK(WalkOperations)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

void BlockSetById(benchmark::State& state) {
  int plain = static_cast<int>(state.range(0));
  auto d = Job(plain, 250);
  auto store = Store();
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i)
    ids.push_back(store->GetBlockSetByInd(i)->ID());
  for (auto _ : state)
    for (int32_t id : ids) benchmark::DoNotOptimize(store->GetBlockSetByID(id));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ids.size()));
}
BENCHMARK(BlockSetById)->Arg(500)->Arg(50000);

void ContourList(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto d = Job(n, 1);
  Store();
  std::shared_ptr<host::GraphicSet> contours = d->CreateGraphicSet();
  for (const auto& g : d->Graphics().Live())
    if (g->TypeName() == "WFW50Polyline") contours->AddGraphic(g);
  for (auto _ : state) {
    auto op = com::ObjectFactory::Instance().CreateAs<jobstore::CAMBlockSet>(jobstore::progid::kCAMBlockSet);
    op->Init();
    op->AddContourGraphics(contours);
    benchmark::DoNotOptimize(op->ContourGraphics());
    state.PauseTiming();
    op->GetGraphic()->Delete();
    state.ResumeTiming();
  }
  state.counters["per_contour_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * n * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ContourList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
