// The job program of 50 and of 200 identical operations, each with a toolpath of 1,000
// line moves and 200 arcs. The time should grow linearly with the number of operations:
// compare the two sizes of one run (time(200) / time(50) should stay below 4.4).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Application.h"
#include "GCGenerator.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"

namespace {

using com::Variant;

template <class T>
std::shared_ptr<T> Create(const char* progId) {
  return com::ObjectFactory::Instance().CreateAs<T>(progId);
}

// Builds one store holding a single selected part, one tool set and the given number of
// operations. All toolpaths live in the same new drawing and have the same coordinates, so two
// jobs differ only in how many operations they hold.
std::shared_ptr<jobstore::NcJobStore> MakeJob(int operations) {
  // The function runs again for each size, and possibly more than once per size, in one process.
  // Without this clean-up the drawings of earlier jobs would stay open beside the new one.
  auto app = host::Application::Instance();
  // Closing takes the drawing out of the list: walk a copy.
  for (auto d : std::vector(app->Drawings())) app->CloseDrawing(d);
  auto d = app->NewDrawing();
  d->Properties().Set("LinearUnitName", Variant("mm"));
  auto store = Create<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  auto part = Create<jobstore::CAMPart>(jobstore::progid::kCAMPart);
  part->Init();
  part->SetPropertyByName("RapidZPlane", Variant(20.0));
  part->SetPropertyByName("ClearPlaneHeight", Variant(2.5));
  part->SetPropertyByName("MaterialZTop", Variant(0.0));
  // The part is replaced by the one InsertPart returns, so the ID selected next is that of the
  // store's part.
  part = store->InsertPart(part);
  store->SelectPartByID(part->ID(), true);
  auto ts = Create<jobstore::CAMToolSet>(jobstore::progid::kCAMToolSet);
  ts->Init();
  ts->SetPropertyByName("CAM_CNCControl", Variant("FANUC"));
  auto tool = Create<jobstore::CAMTool>(jobstore::progid::kCAMTool);
  tool->Init();
  // Position 1 pairs with the ToolNumber of 1 that every operation below is given.
  tool->SetPosition(1);
  tool->SetPropByName("Measure", Variant("mm"));
  tool->SetPropByName("Diameter", Variant(10.0));
  ts->AddTool(tool);
  store->AddToolSet(ts);
  store->GetGCodeUnit()->SetPropertyByName("CAM_GCodeNumeration", Variant(int32_t{1}));
  for (int n = 0; n < operations; ++n) {
    auto bs = Create<jobstore::CAMBlockSet>(jobstore::progid::kCAMBlockSet);
    bs->Init();
    for (auto [name, value] : std::initializer_list<std::pair<const char*, Variant>>{
             {"OperationType", Variant("Milling")},
             {"ToolNumber", Variant(int32_t{1})},
             {"Speed", Variant(int32_t{3000})},
             {"Feed", Variant(400.0)},
             {"ClearPlaneHeight", Variant(2.5)},
             {"MaterialZTop", Variant(0.0)},
             {"RapidZPlane", Variant(20.0)},
             {"FinalZDepth", Variant(-5.0)},
             {"CAM_MillEntryMethod", Variant("Plunge")},
             {"CAM_ToolSecondFeed", Variant(100.0)},
             {"CAM_OperationWorkCoordOffset", Variant("#CoordinateOffset1")}})
      bs->SetPropertyByName(name, value);
    store->InsertBlockSet(bs);
    auto trajectory = d->AddFreeGraphic("GRAPHIC", 7);
    bs->AddToolPathGraphic(trajectory);
    // A reference, so the moves added below land in the graphic already attached to the block set.
    auto& g = trajectory->Graphics();
    // 200 groups of five lines and an arc of a quarter circle, moving along X.
    double x = 0;
    // Each group advances x by 6, five for the lines and one for the arc: group 0 spans 0 to 6,
    // and group 199 ends at 1200.
    for (int k = 0; k < 200; ++k) {
      for (int i = 0; i < 5; ++i) {
        auto line = g.Add("WFW50Polyline");
        line->SetPenColor(255);
        line->Vertices().Add(x, 0, -5);
        line->Vertices().Add(x + 1, 0, -5);
        x += 1;
      }
      auto arc = g.Add("ARC");
      arc->SetPenColor(255);
      const double h = std::sqrt(0.5);
      for (auto [px, py] : {std::pair{x, 1.0}, std::pair{x, 0.0}, std::pair{x + 1, 1.0},
                            std::pair{x + 1 - h, 1 - h}})
        arc->Vertices().Add(px, py, -5);
      // Returns from the arc's end at y = 1 to y = 0, so the next group starts where this one
      // stops. In group 0 that is (6, 1) to (6, 0).
      auto back = g.Add("WFW50Polyline");
      back->SetPenColor(255);
      back->Vertices().Add(x + 1, 1, -5);
      back->Vertices().Add(x + 1, 0, -5);
      x += 1;
    }
  }
  return store;
}

void BM_BuildJobGCode(benchmark::State& state) {
  if (!std::getenv("KCAM_HOME"))
    setenv("KCAM_HOME", (std::filesystem::path(KCAM_SOURCE_ROOT) / "data/CAM").c_str(), 1);
  // Both registrations come before MakeJob and the loop, which create their objects by program id.
  jobstore::RegisterNcJobStore();
  ncpostgen::RegisterNcPostGen();
  // Built once outside the timed loop: the iterations share this store, and each makes its own
  // generator.
  auto store = MakeJob(static_cast<int>(state.range(0)));
  size_t lines = 0;
  for (auto _ : state) {
    auto generator = Create<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
    auto program = ncpostgen::BuildJobGCode(store, generator);
    if (!program.ok) {
      state.SkipWithError(program.error.c_str());
      return;
    }
    lines = static_cast<size_t>(std::count(program.text.begin(), program.text.end(), '\n'));
    benchmark::DoNotOptimize(program.text.data());
  }
  state.counters["lines"] = static_cast<double>(lines);
  // The count is for one iteration, so this flag multiplies it by the iterations before dividing
  // by the time: 1,000 lines over 10 iterations in 2 s give 5,000 per second.
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
}
// Four times the operations should cost about four times as much, so a limit of 4.4 leaves 10% for
// overhead. Process CPU time also counts work done on other threads.
BENCHMARK(BM_BuildJobGCode)
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
