// The palette's load of a job (LoadObjects) and the rows of the job's root group, on
// drawings of 100 and 1,000 side-milling operations with 10 tools. The time per operation
// at 1,000 should be at most 1.5 times that at 100: no step of a load is quadratic. After
// the benchmarks the program prints both per-operation times and their ratio. The G-code
// generator answers the work offsets from the job's code system, as in the window; the load
// reads that once, however many operations the job holds (a read per operation is most of a
// load, and shows in the time per operation).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

#include "Application.h"
#include "GCGenerator.h"
#include "NcJobStoreRegistration.h"
#include "Nodes.h"
#include "ObjectFactory.h"
#include "PlateJob.h"
#include "PropertyEdits.h"

namespace {

using com::Variant;

// A job of `ops` side-milling operations over 10 tools, made active.
std::shared_ptr<host::Drawing> Job(int ops) {
  static std::map<int, std::shared_ptr<host::Drawing>> cache;
  auto& d = cache[ops];
  if (!d) {
    auto store = panelbench::NewPlateJob(d);
    for (int i = 0; i < ops; ++i) {
      auto bs = panelbench::NewSideMilling(i);
      bs->SetPropertyByName("OperationNumber", Variant(int32_t{i + 1}));
      bs->SetPropertyByName("OperationGroupName", Variant("Group"));
      bs->SetPropertyByName("Feed", Variant(100.0 + i % 7));
      store->InsertBlockSet(bs);
    }
  }
  host::Application::Instance()->SetActiveDrawing(d);
  return d;
}

const ncpanel::PropertyFormat& Format() {
  static const ncpanel::PropertyFormat format =
      ncpanel::LoadPropertyFormat(ncpanel::DefaultFormatPath());
  return format;
}

void LoadObjects(benchmark::State& state) {
  const int ops = static_cast<int>(state.range(0));
  Job(ops);
  for (auto _ : state) {
    ncpanel::PaletteObjects objects;
    objects.LoadObjects(Format());
    benchmark::DoNotOptimize(objects.BlockSets().size());
  }
  state.SetItemsProcessed(state.iterations() * ops);
}
BENCHMARK(LoadObjects)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void RootGroupRows(benchmark::State& state) {
  const int ops = static_cast<int>(state.range(0));
  Job(ops);
  ncpanel::PaletteObjects objects;
  objects.LoadObjects(Format());
  std::vector<ncpanel::CCAMBlockSet*> nodes;
  for (const auto& n : objects.BlockSets()) nodes.push_back(n.get());
  for (auto _ : state) benchmark::DoNotOptimize(ncpanel::GroupRows(nodes));
  state.SetItemsProcessed(state.iterations() * ops);
}
BENCHMARK(RootGroupRows)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Seconds per operation of one load and one group-row pass.
double PerOperation(int ops) {
  Job(ops);
  const auto start = std::chrono::steady_clock::now();
  ncpanel::PaletteObjects objects;
  objects.LoadObjects(Format());
  std::vector<ncpanel::CCAMBlockSet*> nodes;
  for (const auto& n : objects.BlockSets()) nodes.push_back(n.get());
  benchmark::DoNotOptimize(ncpanel::GroupRows(nodes));
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / ops;
}

}  // namespace

int main(int argc, char** argv) {
  ncpostgen::RegisterNcPostGen();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PerOperation(100);  // warm up
  const double small = PerOperation(100), large = PerOperation(1000);
  std::printf(
      "load + root group rows: %.1f us/operation at 100, %.1f us/operation at 1000, "
      "ratio %.2f (at most 1.5)\n",
      small * 1e6, large * 1e6, large / small);
  return 0;
}
