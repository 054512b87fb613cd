// The solid of a closed polyline of 2,000 and of 20,000 vertices extruded 5 mm: its volume
// (what `kcam info` prints) and its STL and STEP files (`kcam export-solid`), each from a
// fresh graphic, so that the solid is built as well. Targets: 20,000 vertices exported in
// under 10 s; the time per vertex at 20,000 at most 1.5 times the one at 2,000 (at most
// n log n).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "Drawing.h"
#include "Solids.h"

namespace {

// A wavy outline about (50, 50) extruded along z.
host::GraphicPtr Extrusion(host::Drawing& d, int vertices) {
  auto e = d.Graphics().Add("WFW40EXTRUDE");
  e->Vertices().Add(0, 0, 0);
  e->Vertices().Add(0, 0, 5);
  e->SetProperty("Solid", 1);
  auto outline = e->Graphics().Add("WFW50Polyline");
  for (int i = 0; i < vertices; ++i) {
    const double a = 2 * std::numbers::pi * i / vertices, r = 40 * (1 + 0.1 * std::sin(9 * a));
    outline->Vertices().Add(50 + r * std::cos(a), 50 + r * std::sin(a), 0);
  }
  outline->Vertices().Close();
  return e;
}

void PerVertex(benchmark::State& state, int vertices) {
  state.counters["per_vertex_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * vertices * 1e-6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Volume(benchmark::State& state) {
  solids::Register();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto d = host::Drawing::Create();
    auto e = Extrusion(*d, n);
    state.ResumeTiming();
    if (!solids::Volume(*e)) state.SkipWithError("no volume");
  }
  PerVertex(state, n);
}
BENCHMARK(Volume)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

void ExportStl(benchmark::State& state) {
  solids::Register();
  const int n = static_cast<int>(state.range(0));
  const auto file = std::filesystem::temp_directory_path() / "kcam-solids-bench.stl";
  for (auto _ : state) {
    state.PauseTiming();
    auto d = host::Drawing::Create();
    auto e = Extrusion(*d, n);
    state.ResumeTiming();
    solids::ExportStl({e}, file);
  }
  PerVertex(state, n);
  state.counters["stl_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
  std::filesystem::remove(file);
}
BENCHMARK(ExportStl)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

void ExportStep(benchmark::State& state) {
  solids::Register();
  const int n = static_cast<int>(state.range(0));
  const auto file = std::filesystem::temp_directory_path() / "kcam-solids-bench.step";
  for (auto _ : state) {
    state.PauseTiming();
    auto d = host::Drawing::Create();
    auto e = Extrusion(*d, n);
    state.ResumeTiming();
    solids::ExportStep({e}, file);
  }
  PerVertex(state, n);
  std::filesystem::remove(file);
}
BENCHMARK(ExportStep)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
