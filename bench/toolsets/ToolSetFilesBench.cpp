// A tool set of the setup sheet (name, place, ten properties and the load sequence per
// tool) written and read back; the counters give the time per tool.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "ToolSetFiles.h"

namespace {

namespace fs = std::filesystem;
using nctooldbui::CCAMToolInfo;
using nctooldbui::CCAMToolSetInfo;
using nctooldbui::ToolSetVariant;

// Appends `count` tools to `set` without clearing it, so it expects a set that holds no tools yet.
// IDs and places start at 1, and each property value depends on both indexes: tool 3, property 4
// holds 0.5 * (4 + 3) = 3.5.
void Fill(CCAMToolSetInfo& set, int count) {
  set.PartName = "Bench part";
  for (int i = 0; i < count; ++i) {
    auto t = std::make_unique<CCAMToolInfo>();
    t->Name = "End mill " + std::to_string(i);
    t->DBTableName = "Flat End Mills";
    t->DBToolID = i + 1;
    t->DBToolType = "MILL";
    t->DBToolSubType = "FLAT";
    t->ToolPlace = i + 1;
    t->SeqToolLoad = "Load tool";
    for (int k = 0; k < 10; ++k) {
      auto p = std::make_unique<common::CCommonProperty>();
      p->m_strName = "Value_" + std::to_string(k);
      p->m_vtType = common::VT_R8;
      p->m_varValue = com::Variant(0.5 * (k + i));
      t->m_Props.push_back(std::move(p));
    }
    set.tools.push_back(std::move(t));
  }
}

// A scratch directory that lives as long as the benchmark function's local. The process ID in its
// name keeps runs going on at the same time apart; both benchmarks use the same path, one after
// the other.
struct Folder {
  fs::path dir = fs::temp_directory_path() / ("kcam-toolset-bench-" + std::to_string(::getpid()));
  Folder() { fs::create_directories(dir); }
  ~Folder() { fs::remove_all(dir); }
};

void BM_WriteToolSet(benchmark::State& state) {
  Folder folder;
  const std::string file = (folder.dir / "bench.cts").string();
  CCAMToolSetInfo set(ToolSetVariant::SetupSheet);
  Fill(set, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Without this, every pass after the first would find the file of the pass before. The removal
    // is part of the measured time.
    fs::remove(file);
    if (!set.WriteToolSet(file, nullptr, true, true)) state.SkipWithError("write failed");
  }
  // Tools per second, inverted to seconds per tool: 10 passes over 100 tools in 0.5 s give 2000,
  // shown as 0.0005.
  state.counters["per_tool"] = benchmark::Counter(
      static_cast<double>(state.iterations() * state.range(0)),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReadToolSet(benchmark::State& state) {
  Folder folder;
  const std::string file = (folder.dir / "bench.cts").string();
  CCAMToolSetInfo set(ToolSetVariant::SetupSheet);
  Fill(set, static_cast<int>(state.range(0)));
  // Written once ahead of the loop, so that only reading is timed.
  if (!set.WriteToolSet(file, nullptr, true, true)) state.SkipWithError("write failed");
  for (auto _ : state) {
    // A new set for each pass, so the size check below counts the tools of this read alone.
    CCAMToolSetInfo back(ToolSetVariant::SetupSheet);
    if (!back.ReadToolSet(file, nullptr) ||
        back.tools.size() != static_cast<size_t>(state.range(0)))
      state.SkipWithError("read failed");
    benchmark::DoNotOptimize(back.tools.data());
  }
  state.counters["per_tool"] = benchmark::Counter(
      static_cast<double>(state.iterations() * state.range(0)),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_WriteToolSet)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadToolSet)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
