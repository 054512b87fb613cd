// Look-up by ID and by condition in drawings of 1,000 and 100,000 graphics; saving and
// opening a 100,000-graphic drawing, reported as graphics per second. And one undo step that
// moves every graphic of a drawing of 1,000 and of 10,000 (a selection moved as a whole):
// the time per graphic at both sizes and their ratio, at most 2. A step that counts each
// graphic's place against every entry before it shows as a ratio near 10; what is left above
// 1 is the heap growing to hold the step's states (some 3 kB a graphic) and giving the pages
// back at the end, which glibc's trimming makes the larger step pay again on every run.
// And opening a drawing of 6,000 and of 60,000 layers: the time per layer at the larger size
// at most 1.5 times the one at the smaller (60,000 in well under a second).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>

#include "Drawing.h"

namespace {

// A drawing of n polylines of five vertices with a few properties; every tenth graphic
// is an operation carrying a tool number.
std::shared_ptr<host::Drawing> MakeDrawing(int n) {
  auto d = host::Drawing::Create();
  for (int i = 0; i < n; ++i) {
    auto g = d->Graphics().Add(i % 10 == 0 ? "CAM.Operation" : "WFW50Polyline");
    for (int k = 0; k < 5; ++k) g->Vertices().Add(i + k, k * 0.5, 0, k > 0);
    g->SetProperty("ToolNumber", int32_t{i % 7});
    g->SetProperty("CAM_Name", "Graphic " + std::to_string(i));
  }
  return d;
}

std::shared_ptr<host::Drawing>& Cached(int n) {
  static std::map<int, std::shared_ptr<host::Drawing>> cache;
  auto& d = cache[n];
  if (!d) d = MakeDrawing(n);
  return d;
}

// The same number of IDs (1,000, spread over the whole drawing) at both sizes, so the
// two runs compare the cost of the look-up rather than the size of the memory touched.
void LookupById(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  auto& d = Cached(n);
  std::vector<int32_t> ids;
  for (int i = 0; i < 1000; ++i) ids.push_back(1 + static_cast<int32_t>(int64_t{i} * n / 1000));
  std::shuffle(ids.begin(), ids.end(), std::mt19937(42));
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(d->GraphicByID(ids[k]));
    if (++k == ids.size()) k = 0;
  }
}
BENCHMARK(LookupById)->Arg(1000)->Arg(100000);

void QueryByCondition(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  auto& d = Cached(n);
  for (auto _ : state) benchmark::DoNotOptimize(d->Graphics().Query("RegenMethod=CAM.Operation"));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(QueryByCondition)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void QueryByPropertyValue(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  auto& d = Cached(n);
  for (auto _ : state) benchmark::DoNotOptimize(d->Graphics().Query("ToolNumber = 3"));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(QueryByPropertyValue)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

std::filesystem::path BenchFile() {
  return std::filesystem::temp_directory_path() / "kcam-host-bench.kcd";
}

void SaveDrawing(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  auto& d = Cached(n);
  for (auto _ : state) d->Save(BenchFile());
  state.SetItemsProcessed(state.iterations() * n);  // graphics per second
}
BENCHMARK(SaveDrawing)->Arg(100000)->Unit(benchmark::kMillisecond);

void OpenDrawing(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Cached(n)->Save(BenchFile());
  for (auto _ : state) benchmark::DoNotOptimize(host::OpenDrawing(BenchFile()));
  state.SetItemsProcessed(state.iterations() * n);  // graphics per second
  std::filesystem::remove(BenchFile());
}
BENCHMARK(OpenDrawing)->Arg(100000)->Unit(benchmark::kMillisecond);

void OpenLayers(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "kcam-host-bench-layers.kcd";
  {
    auto d = host::Drawing::Create();
    for (int i = 0; i < n; ++i) d->Layers().Add("Layer " + std::to_string(i), i % 2 == 0, true);
    d->Save(file);
  }
  for (auto _ : state) benchmark::DoNotOptimize(host::OpenDrawing(file));
  state.counters["per_layer_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * n * 1e-6,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  std::filesystem::remove(file);
}
BENCHMARK(OpenLayers)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond);

// One undo record entering each graphic as changed and moving it, then closing: seconds.
double MoveAllInOneStep(int n) {
  auto d = MakeDrawing(n);
  const auto start = std::chrono::steady_clock::now();
  auto record = d->StartUndoRecord("Move");
  for (const auto& g : d->Graphics().All()) {
    record->AddGraphic(g, host::UndoAction::Modified);
    g->Move(1, 0, 0);
  }
  record->Close();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void MoveAllPerGraphic(benchmark::State& state) {
  for (auto _ : state) {
    // The best of three at each size: the first also pays for the heap growing to it.
    double small = 1e30, large = 1e30;
    for (int run = 0; run < 3; ++run) {
      small = std::min(small, MoveAllInOneStep(1000) / 1000);
      large = std::min(large, MoveAllInOneStep(10000) / 10000);
    }
    state.counters["us_per_graphic_1000"] = small * 1e6;
    state.counters["us_per_graphic_10000"] = large * 1e6;
    state.counters["ratio"] = large / small;
  }
}
BENCHMARK(MoveAllPerGraphic)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
