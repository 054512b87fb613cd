// G-code output speed: one milling block set of 100,000 one-segment feed polylines (a
// zig-zag, every move changes X or Y) written through the machine with "Info" on, against
// a baseline that only formats the same end points with snprintf.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "Application.h"
#include "Drawing.h"
#include "Graphic.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "NcPostApi.h"
#include "ObjectFactory.h"

namespace {

using com::Variant;
constexpr int kSegments = 100000;

// Processor time of this thread: the machine is shared, wall time would measure the others.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Point {
  double x, y, z;
};

std::vector<Point> ZigZag() {
  std::vector<Point> points;
  points.reserve(kSegments + 1);
  for (int i = 0; i <= kSegments; ++i) {
    int row = i / 2;
    points.push_back({(i % 4 == 1 || i % 4 == 2) ? 100.125 : 0.0, row * 0.5, -1.25});
  }
  return points;
}

// Trailing zeros stripped as the word rules do: "X12.500" becomes "X12.5", "X3.000" "X3.".
void AppendWord(std::string& out, char letter, double v) {
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%c%.3f", letter, v);
  while (n > 0 && buf[n - 1] == '0') --n;
  out.append(buf, static_cast<size_t>(n));
}

struct Fixture {
  Fixture() {
    jobstore::RegisterNcJobStore();
    app = host::Application::Instance();
    drawing = app->NewDrawing();
    drawing->Properties().Set("LinearUnitName", Variant("mm"));
    auto& factory = com::ObjectFactory::Instance();
    store = factory.CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
    auto ts = factory.CreateAs<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
    ts->Init();
    auto tool = factory.CreateAs<jobstore::CAMTool>(jobstore::progid::kCAMTool);
    tool->Init();
    tool->SetPosition(1);
    tool->SetPropByName("Measure", Variant("mm"));
    tool->SetPropByName("Diameter", Variant(10.0));
    ts->AddTool(tool);
    store->AddToolSet(ts);
    blockSet = factory.CreateAs<jobstore::CAMBlockSet>(jobstore::progid::kCAMBlockSet);
    blockSet->Init();
    blockSet->SetPropertyByName("OperationType", Variant("Milling"));
    blockSet->SetPropertyByName("OperationGroupName", Variant("ZigZag"));
    blockSet->SetPropertyByName("ToolNumber", Variant(int32_t{1}));
    blockSet->SetPropertyByName("Feed", Variant(500.0));
    blockSet->SetPropertyByName("Speed", Variant(3000.0));  // a program without one is refused
    store->InsertBlockSet(blockSet);
    auto trajectory = drawing->AddFreeGraphic("GRAPHIC", 7);
    points = ZigZag();
    for (int i = 0; i < kSegments; ++i) {
      auto g = trajectory->Graphics().Add("WFW50Polyline");
      g->SetPenColor(255);
      g->Vertices().Add(points[i].x, points[i].y, points[i].z);
      g->Vertices().Add(points[i + 1].x, points[i + 1].y, points[i + 1].z);
    }
    blockSet->AddToolPathGraphic(trajectory);
    system = gcGCodeSystemExCreate("FANUC");
  }
  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<jobstore::NcJobStore> store;
  std::shared_ptr<jobstore::CAMBlockSet> blockSet;
  std::vector<Point> points;
  CGCodeSystem* system = nullptr;
};

void BM_MillingBlockSetOutput(benchmark::State& state) {
  static Fixture fixture;
  if (!fixture.system) {
    state.SkipWithError("the FANUC code system is not found (KCAM_HOME)");
    return;
  }
  double librarySeconds = 0, baselineSeconds = 0;
  double addSeconds = 0, textSeconds = 0, disposeSeconds = 0;  // where the library's time goes
  size_t bytes = 0;
  for (auto _ : state) {
    CGMachine* m = gcMachineCreate(fixture.system);
    gcMachineReset(m);
    gcProgramSetOptions(m, true, true, true, true, 10, 1, "");
    gcMachineOutputToGProgram(m);
    void* marker = nullptr;
    gcGetProgramEndMarker(m, &marker);
    // The writing: the block set into G-code, and its text taken out.
    const double start = CpuSeconds();
    gcMachineAddBlockSet(m, fixture.blockSet);
    const double added = CpuSeconds();
    std::string text;
    std::vector<ENGCOLOR> colours;
    gcProgramGetGCodeAfterMarker(m, marker, text, colours);
    const double middle = CpuSeconds();
    // Freeing the program is not part of writing it (as the baseline's buffer is freed
    // untimed), but it is reported.
    gcMachineDispose(m);
    disposeSeconds += CpuSeconds() - middle;
    addSeconds += added - start;
    textSeconds += middle - added;
    const double baselineStart = CpuSeconds();
    std::string baseline;
    baseline.reserve(text.size());
    for (int i = 1; i <= kSegments; ++i) {
      const Point& p = fixture.points[i];
      AppendWord(baseline, 'X', p.x);
      baseline += ' ';
      AppendWord(baseline, 'Y', p.y);
      baseline += ' ';
      AppendWord(baseline, 'Z', p.z);
      baseline += "\r\n";
    }
    const double end = CpuSeconds();
    benchmark::DoNotOptimize(baseline.data());
    if (text.empty()) {
      state.SkipWithError("the milling operation wrote no G-code");
      return;
    }
    bytes += text.size();
    librarySeconds += middle - start;
    baselineSeconds += end - baselineStart;
    state.SetIterationTime(middle - start);
  }
  const double iterations = static_cast<double>(state.iterations());
  const double libraryRate = kSegments * iterations / librarySeconds;
  const double baselineRate = kSegments * iterations / baselineSeconds;
  state.counters["lines_per_second"] = libraryRate;
  state.counters["baseline_lines_per_second"] = baselineRate;
  state.counters["ratio_to_baseline"] = libraryRate / baselineRate;
  state.counters["bytes"] = static_cast<double>(bytes) / iterations;
  state.counters["add_block_set_ms"] = addSeconds * 1e3 / iterations;
  state.counters["text_after_marker_ms"] = textSeconds * 1e3 / iterations;
  state.counters["dispose_ms"] = disposeSeconds * 1e3 / iterations;
}
BENCHMARK(BM_MillingBlockSetOutput)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
