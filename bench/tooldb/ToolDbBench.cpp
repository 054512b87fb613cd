// The tool database on FLAT_END_MILL with 1,000, 10,000 and 100,000 tools: look-up by ID
// (GetToolProps), by name (IsToolNameUnique), and a filtered listing (the ±4 % diameter
// band and the unit, then GetFirstTool/GetNextTool to the end) that matches about 20 tools
// at every size. The time per query should not grow with the table. An import of a tool
// record file of 1,000 to 20,000 new tools into the table of the shipped tools: each line is
// looked for among the rows there are, so the time per line should not grow with the file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "NcToolDbObj.h"

namespace {

namespace fs = std::filesystem;
using com::Variant;
using nctooldb::NcToolDbObj;

struct Db {
  fs::path dir;
  std::unique_ptr<NcToolDbObj> server;
  int firstId = 0;
  int count = 0;
};

// Half the tools in mm, half in inches; the mm diameters rise by 0.04 mm, so the band
// 9.6 .. 10.4 mm holds 20 of them whatever the size (the inch diameters stay below 5.1).
Db& Fixture(int tools) {
  static std::map<int, Db> made;
  auto it = made.find(tools);
  if (it != made.end()) return it->second;
  Db& d = made[tools];
  d.dir = fs::temp_directory_path() /
          ("kcam-tooldb-bench-" + std::to_string(::getpid()) + "-" + std::to_string(tools));
  fs::remove_all(d.dir);
  nctooldb::ToolDbPaths p;
  p.camTools = KCAM_TOOLS_SOURCES;
  p.dataDir = d.dir;
  p.migrations = d.dir / "none";
  p.schemaVersion = nctooldb::kSchemaVersion;
  d.server = std::make_unique<NcToolDbObj>(p);
  d.server->OpenDefaultDataBase();
  nctooldb::Connection& c = d.server->Database();
  nctooldb::WriteTransaction tx(c);
  auto ins = c.Prepare(
      "INSERT INTO FLAT_END_MILL (Name, ToolUnit, Diameter, \"Flutes_#\") VALUES (?, ?, ?, ?)");
  for (int i = 0; i < tools; ++i) {
    bool mm = i % 2 == 0;
    double diameter = mm ? 1 + (i / 2) * 0.04 : 0.05 + (i / 2 % 5000) * 0.001;
    ins.Reset();
    ins.BindAll({std::string("bench ") + std::to_string(i), std::string(mm ? "mm" : "in"), diameter,
                 int64_t{2 + i % 3}});
    ins.Step();
    if (i == 0) d.firstId = static_cast<int>(c.LastInsertId());
  }
  tx.Commit();
  d.count = tools;
  return d;
}

void LookupById(benchmark::State& state) {
  Db& d = Fixture(static_cast<int>(state.range(0)));
  int i = 0;
  for (auto _ : state) {
    Variant names, values;
    d.server->GetToolProps("FLAT_END_MILL", d.firstId + (i++ * 7919) % d.count, names, values);
    benchmark::DoNotOptimize(values);
  }
}

void LookupByName(benchmark::State& state) {
  Db& d = Fixture(static_cast<int>(state.range(0)));
  int i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(d.server->IsToolNameUnique(
        "FLAT_END_MILL", "bench " + std::to_string((i++ * 7919) % d.count)));
}

void FilteredListing(benchmark::State& state) {
  Db& d = Fixture(static_cast<int>(state.range(0)));
  int64_t rows = 0;
  for (auto _ : state) {
    d.server->SetTabFilter("FLAT_END_MILL",
                           "[Diameter] >= 9.6 AND [Diameter] <= 10.4 AND [ToolUnit] = 'mm'", "");
    Variant names, values;
    d.server->GetFirstTool("FLAT_END_MILL", names, values);
    while (values.IsArray()) {
      ++rows;
      values = Variant();
      d.server->GetNextTool("FLAT_END_MILL", values);
    }
  }
  state.counters["matches"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}

// A fresh copy of the shipped database for each run, and a file of `tools` new end mills.
void ImportFile(benchmark::State& state) {
  const int tools = static_cast<int>(state.range(0));
  const fs::path dir =
      fs::temp_directory_path() / ("kcam-tooldb-import-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "tools.tdb";
  {
    std::ofstream out(file);
    out << "WFC_tool_table_version=1.0\nWFC_tool_table_name=FLAT_END_MILL\n"
           "WFC_table_export_type=WFC_exported_by_"
           "table\n\"Name\"\t\"ToolUnit\"\t\"Diameter\"\t\"Flutes_#\"\t\n";
    for (int i = 0; i < tools; ++i)
      out << "\"import " << i << "\"\t\"mm\"\t\"" << 1 + i * 0.001 << "\"\t\"2\"\t\n";
  }
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dir / "data");
    nctooldb::ToolDbPaths p;
    p.camTools = KCAM_TOOLS_SOURCES;
    p.dataDir = dir / "data";
    p.migrations = dir / "none";
    p.schemaVersion = nctooldb::kSchemaVersion;
    NcToolDbObj server(p);
    server.OpenDefaultDataBase();
    state.ResumeTiming();
    const auto report = server.ImportToolRecordsFromFile(file.string(), 0);
    if (report.added != tools) state.SkipWithError("not every tool was added");
  }
  state.SetItemsProcessed(state.iterations() * tools);
  fs::remove_all(dir);
}

BENCHMARK(ImportFile)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(LookupById)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(LookupByName)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(FilteredListing)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
