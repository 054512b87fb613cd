// Building a job one operation at a time through the store, as the commands do: jobs of
// 1,000 and 10,000 operations among as many plain graphics, in one run. Each new operation
// goes after the selected one, or at the end when none is selected. The time per operation
// at 10,000 over that at 1,000 is printed as "ratio", which should stay at most 1.5: an
// insertion that walks the job (to find the selected operation, to renumber the graphics
// or to look through the set of operations) grows it with the job.
#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "Application.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"

namespace {

using com::Variant;

// Seconds per operation of inserting `ops` operations into a new drawing with `ops` plain
// polylines; with `selectFirst` the first operation stays selected, so that every later one
// is placed after it.
double SecondsPerInsert(int ops, bool selectFirst) {
  jobstore::RegisterNcJobStore();
  auto app = host::Application::Instance();
  auto d = app->NewDrawing();
  for (int i = 0; i < ops; ++i) {
    auto g = d->Graphics().Add("WFW50Polyline");
    g->Vertices().Add(i, 0, 0, false);
    g->Vertices().Add(i + 1, 1, 0);
  }
  auto& factory = com::ObjectFactory::Instance();
  auto store = factory.CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < ops; ++i) {
    auto bs = factory.CreateAs<jobstore::CAMBlockSet>(jobstore::progid::kCAMBlockSet);
    bs->Init();
    bs->SetPropertyByName("OperationType", Variant("Milling"));
    if (!store->InsertBlockSet(bs)) throw std::runtime_error("the store refused an operation");
    if (i == 0 && selectFirst) store->SelectBlockSetByID(bs->ID(), Variant(true));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (store->GetBlockSetsCount() != ops) throw std::runtime_error("the job lost operations");
  app->CloseDrawing(d);
  return seconds / ops;
}

void InsertPerOperation(benchmark::State& state, bool selectFirst) {
  constexpr int kSmall = 1000, kLarge = 10000;
  for (auto _ : state) {
    const double small = SecondsPerInsert(kSmall, selectFirst), large = SecondsPerInsert(kLarge, selectFirst);
    state.counters["us_per_op_N" + std::to_string(kSmall)] = small * 1e6;
    state.counters["us_per_op_N" + std::to_string(kLarge)] = large * 1e6;
    state.counters["ratio"] = large / small;
  }
}

void BM_InsertBlockSetNoneSelected(benchmark::State& state) { InsertPerOperation(state, false); }
BENCHMARK(BM_InsertBlockSetNoneSelected)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_InsertBlockSetAfterSelected(benchmark::State& state) { InsertPerOperation(state, true); }
BENCHMARK(BM_InsertBlockSetAfterSelected)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
