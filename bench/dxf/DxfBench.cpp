// Importing generated DXF files of 10,000 and 100,000 entities, reported per entity: the
// time per entity at 100,000 should be at most 1.5 times the time at 10,000.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "DxfImport.h"

namespace {

namespace fs = std::filesystem;

// A mix of what CAD drawings hold: lines, arcs, circles, bulged closed polylines and
// block inserts, spread over a grid so nothing coincides.
std::string MakeDxf(int n) {
  std::string t = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n";
  t += "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nHOLE\n70\n0\n10\n0\n20\n0\n30\n0\n"
       "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1.5\n0\nENDBLK\n8\n0\n0\nENDSEC\n";
  t += "0\nSECTION\n2\nENTITIES\n";
  char buf[512];
  for (int i = 0; i < n; ++i) {
    double x = (i % 1000) * 20.0, y = (i / 1000) * 20.0;
    switch (i % 5) {
      case 0:
        std::snprintf(buf, sizeof buf,
                      "0\nLINE\n8\nL\n10\n%g\n20\n%g\n30\n0\n11\n%g\n21\n%g\n31\n0\n", x, y, x + 10,
                      y + 5);
        break;
      case 1:
        std::snprintf(buf, sizeof buf,
                      "0\nARC\n8\nL\n10\n%g\n20\n%g\n30\n0\n40\n4\n50\n15\n51\n200\n", x, y);
        break;
      case 2:
        std::snprintf(buf, sizeof buf, "0\nCIRCLE\n8\nL\n10\n%g\n20\n%g\n30\n0\n40\n3\n", x, y);
        break;
      case 3:
        std::snprintf(buf, sizeof buf,
                      "0\nLWPOLYLINE\n8\nL\n90\n4\n70\n1\n10\n%g\n20\n%g\n42\n0.4\n10\n%g\n20\n%"
                      "g\n10\n%g\n20\n%g\n"
                      "42\n-0.2\n10\n%g\n20\n%g\n",
                      x, y, x + 10, y, x + 10, y + 8, x, y + 8);
        break;
      default:
        std::snprintf(buf, sizeof buf, "0\nINSERT\n8\nL\n2\nHOLE\n10\n%g\n20\n%g\n30\n0\n50\n30\n",
                      x, y);
        break;
    }
    t += buf;
  }
  t += "0\nENDSEC\n0\nEOF\n";
  return t;
}

const fs::path& File(int n) {
  static std::map<int, fs::path> files;
  auto& p = files[n];
  if (p.empty()) {
    p = fs::temp_directory_path() / ("kcam-dxf-bench-" + std::to_string(n) + ".dxf");
    std::ofstream(p, std::ios::binary) << MakeDxf(n);
  }
  return p;
}

void ImportEntities(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const fs::path& p = File(n);
  for (auto _ : state) {
    auto imported = host::ImportDxf(p);
    benchmark::DoNotOptimize(imported.drawing);
  }
  // Read as entities per second; the inverse is the time per entity.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(ImportEntities)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
