// Importing generated DXF files of 10,000 and 100,000 entities (a mix, and lines alone) and
// of 1,000 splines, reported per entity: the time per entity at 100,000 should be at most
// 1.5 times the time at 10,000, a simple graphic should hold at most 1 KB of memory, and a
// spline should take at most a few milliseconds, to import and to read as a contour of arcs.
// Importing and saving as `kcam import` does, in a process of its own: its peak memory above
// that of an empty drawing should stay within the DXF file's size + 1.5 KB per graphic + 64
// bytes per vertex (lines, block inserts, splines of 500 control points, each at two sizes).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "DxfImport.h"
#include "Graphic.h"
#include "InitializeContour.h"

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

const char* const kHeader = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n";

// Lines alone, on a grid.
std::string MakeLines(int n) {
  std::string t = std::string(kHeader) + "0\nSECTION\n2\nENTITIES\n";
  char buf[256];
  for (int i = 0; i < n; ++i) {
    double x = (i % 1000) * 20.0, y = (i / 1000) * 20.0;
    std::snprintf(buf, sizeof buf, "0\nLINE\n8\nL\n10\n%g\n20\n%g\n30\n0\n11\n%g\n21\n%g\n31\n0\n",
                  x, y, x + 10, y + 5);
    t += buf;
  }
  return t + "0\nENDSEC\n0\nEOF\n";
}

// Cubic splines of 8 control points over about 60 x 20 mm, waving differently each.
std::string MakeSplines(int n) {
  std::string t = std::string(kHeader) + "0\nSECTION\n2\nENTITIES\n";
  char buf[256];
  for (int i = 0; i < n; ++i) {
    double x0 = (i % 30) * 80.0, y0 = (i / 30) * 40.0;
    t += "0\nSPLINE\n8\nS\n70\n8\n71\n3\n72\n12\n73\n8\n74\n0\n";
    for (double k : {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5}) {
      std::snprintf(buf, sizeof buf, "40\n%g\n", k);
      t += buf;
    }
    for (int j = 0; j < 8; ++j) {
      std::snprintf(buf, sizeof buf, "10\n%g\n20\n%g\n30\n0\n", x0 + 8.0 * j,
                    y0 + 10 * std::sin(0.9 * j + 0.37 * i));
      t += buf;
    }
  }
  return t + "0\nENDSEC\n0\nEOF\n";
}

// Block inserts alone, of one block holding a circle.
std::string MakeInserts(int n) {
  std::string t = std::string(kHeader) +
                  "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nHOLE\n70\n0\n10\n0\n20\n0\n30\n0\n"
                  "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1.5\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
                  "0\nSECTION\n2\nENTITIES\n";
  char buf[256];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "0\nINSERT\n8\nL\n2\nHOLE\n10\n%g\n20\n%g\n30\n0\n50\n30\n",
                  (i % 1000) * 20.0, (i / 1000) * 20.0);
    t += buf;
  }
  return t + "0\nENDSEC\n0\nEOF\n";
}

// Cubic splines of 500 control points each, about 4 m long, waving differently each.
std::string MakeLongSplines(int n) {
  constexpr int kPoints = 500;
  std::string t = std::string(kHeader) + "0\nSECTION\n2\nENTITIES\n";
  char buf[256];
  for (int i = 0; i < n; ++i) {
    double x0 = (i % 30) * 4000.0, y0 = (i / 30) * 40.0;
    std::snprintf(buf, sizeof buf, "0\nSPLINE\n8\nS\n70\n8\n71\n3\n72\n%d\n73\n%d\n74\n0\n", kPoints + 4,
                  kPoints);
    t += buf;
    for (int k = 0; k < kPoints + 4; ++k) {
      std::snprintf(buf, sizeof buf, "40\n%d\n", std::clamp(k - 3, 0, kPoints - 3));
      t += buf;
    }
    for (int j = 0; j < kPoints; ++j) {
      std::snprintf(buf, sizeof buf, "10\n%g\n20\n%g\n30\n0\n", x0 + 8.0 * j,
                    y0 + 10 * std::sin(0.9 * j + 0.37 * i));
      t += buf;
    }
  }
  return t + "0\nENDSEC\n0\nEOF\n";
}

const fs::path& File(const std::string& kind, int n) {
  static std::map<std::string, fs::path> files;
  auto& p = files[kind + std::to_string(n)];
  if (p.empty()) {
    p = fs::temp_directory_path() / ("kcam-dxf-bench-" + kind + "-" + std::to_string(n) + ".dxf");
    std::ofstream(p, std::ios::binary)
        << (kind == "lines"         ? MakeLines(n)
            : kind == "splines"     ? MakeSplines(n)
            : kind == "inserts"     ? MakeInserts(n)
            : kind == "longsplines" ? MakeLongSplines(n)
                                    : MakeDxf(n));
  }
  return p;
}

// Imports the file in a loop. Counters: the time per entity, the heap the drawing holds per
// graphic it made, and the process's peak resident memory.
void Import(benchmark::State& state, const std::string& kind) {
  const int n = static_cast<int>(state.range(0));
  const fs::path& p = File(kind, n);
  double bytesPerGraphic = 0;
  for (auto _ : state) {
    size_t before = mallinfo2().uordblks;
    auto imported = host::ImportDxf(p);
    benchmark::DoNotOptimize(imported.drawing);
    state.PauseTiming();
    size_t graphics = 0;
    for (const auto& [k, made] : imported.report.graphics) graphics += static_cast<size_t>(made);
    bytesPerGraphic = (static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before)) /
                      static_cast<double>(std::max<size_t>(1, graphics));
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["per_entity_us"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * n * 1e-6,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_graphic"] = bytesPerGraphic;
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  state.counters["peak_MB"] = static_cast<double>(u.ru_maxrss) / 1024;
}

void ImportEntities(benchmark::State& state) {
  Import(state, "mix");
}
void ImportLines(benchmark::State& state) {
  Import(state, "lines");
}
void ImportSplines(benchmark::State& state) {
  Import(state, "splines");
}
// Every imported spline read as a contour of arcs, as the side and pocket mills read it.
// Counters: the time and the segments per spline, and the edges of its polyline (what
// reading it as lines makes).
void ReadSplinesAsArcs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto imported = host::ImportDxf(File("splines", n));
  geometry::InitializeContour reader(geometry::InitializeOptions::ForSideMill());
  const auto splines = imported.drawing->Graphics().Live();
  size_t segments = 0;
  for (auto _ : state) {
    segments = 0;
    for (const auto& g : splines) {
      geometry::Contour c;
      reader.RunInitialize(*g, c, 0, 0);
      segments += static_cast<size_t>(c.NumSegm);
    }
  }
  state.counters["per_spline_us"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(splines.size()) * 1e-6,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["segments_per_spline"] =
      static_cast<double>(segments) / static_cast<double>(std::max<size_t>(1, splines.size()));
  size_t edges = 0;
  for (const auto& g : splines) edges += static_cast<size_t>(g->Graphics().Item(1)->Vertices().Count() - 1);
  state.counters["polyline_edges_per_spline"] =
      static_cast<double>(edges) / static_cast<double>(std::max<size_t>(1, splines.size()));
}

// What one import and save in a process of its own came to.
struct SavedImport {
  double peakBytes = 0;  // the process's peak resident memory
  double graphics = 0, vertices = 0;
};

size_t VerticesOf(const host::Graphic& g) {
  size_t n = static_cast<size_t>(g.Vertices().Count());
  for (const auto& c : g.Graphics().All()) n += VerticesOf(*c);
  return n;
}

// Imports the file and saves the drawing in a child process, as `kcam import` does.
SavedImport ImportAndSaveAlone(const fs::path& dxf) {
  int counts[2];
  if (::pipe(counts) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    auto imported = host::ImportDxf(dxf);
    fs::path kcd = dxf;
    imported.drawing->Save(kcd.replace_extension(".kcd"));
    double sizes[2] = {0, 0};
    for (const auto& g : imported.drawing->Graphics().All()) sizes[0] += 1, sizes[1] += static_cast<double>(VerticesOf(*g));
    ssize_t written = ::write(counts[1], sizes, sizeof sizes);
    ::_exit(written == sizeof sizes ? 0 : 1);
  }
  ::close(counts[1]);
  SavedImport out;
  double sizes[2] = {0, 0};
  if (::read(counts[0], sizes, sizeof sizes) == sizeof sizes) out.graphics = sizes[0], out.vertices = sizes[1];
  ::close(counts[0]);
  int status = 0;
  rusage u{};
  ::wait4(child, &status, 0, &u);
  out.peakBytes = static_cast<double>(u.ru_maxrss) * 1024;
  std::error_code ignored;  // a saved file left behind costs only disk space
  fs::path kcd = dxf;
  fs::remove(kcd.replace_extension(".kcd"), ignored);
  return out;
}

// Counters: the peak above an empty drawing's and the budget for it, in MB, their ratio
// (at most 1), and the time per graphic.
void ImportAndSave(benchmark::State& state, const std::string& kind) {
  const int n = static_cast<int>(state.range(0));
  const fs::path& dxf = File(kind, n);
  const double empty = ImportAndSaveAlone(File("lines", 0)).peakBytes;
  SavedImport made;
  for (auto _ : state) made = ImportAndSaveAlone(dxf);
  const double above = made.peakBytes - empty;
  const double budget =
      static_cast<double>(fs::file_size(dxf)) + 1536.0 * made.graphics + 64.0 * made.vertices;
  state.counters["peak_above_empty_MB"] = above / 1e6;
  state.counters["budget_MB"] = budget / 1e6;
  state.counters["of_budget"] = above / budget;
  state.counters["per_graphic_us"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * made.graphics * 1e-6,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ImportAndSaveLines(benchmark::State& state) {
  ImportAndSave(state, "lines");
}
void ImportAndSaveInserts(benchmark::State& state) {
  ImportAndSave(state, "inserts");
}
void ImportAndSaveLongSplines(benchmark::State& state) {
  ImportAndSave(state, "longsplines");
}

BENCHMARK(ImportEntities)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportSplines)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadSplinesAsArcs)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportAndSaveLines)->Arg(20000)->Arg(200000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ImportAndSaveInserts)->Arg(5000)->Arg(50000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ImportAndSaveLongSplines)->Arg(100)->Arg(1000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
