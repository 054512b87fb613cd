// Work that must grow at most as n log n in the size of a job, each case run once at two
// sizes ten apart, with the time per unit at both and their ratio (target: 2 at most):
// - a pocket with 10 and 100 round islands, and side milling round 10 and 100 bosses: the
//   whole operation (passes, toolpath, removed-material body) per island or boss;
// - a closed polyline of 1,000 and 10,000 vertices made into a solid, per vertex;
// - the store's look-ups and kcam info on 1,000 and 100,000 operations, per operation,
//   with the memory an operation takes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "Application.h"
#include "JobCommands.h"
#include "MessageSink.h"
#include "MillPocket.h"
#include "MillSide.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "Boolean3D.h"
#include "RemovedBody.h"
#include "Solids.h"

namespace {

using com::Variant;
namespace fs = std::filesystem;

double Seconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Two sizes ten apart: the time per unit at each and the ratio of the larger to the smaller.
void Report(benchmark::State& state, const char* unit, int small, double smallSeconds, int large,
            double largeSeconds) {
  const double a = smallSeconds / small, b = largeSeconds / large;
  state.counters[std::string("ms_per_") + unit + "_at_" + std::to_string(small)] = 1000 * a;
  state.counters[std::string("ms_per_") + unit + "_at_" + std::to_string(large)] = 1000 * b;
  state.counters["ratio"] = a > 0 ? b / a : 0;  // target: 2 at most
}

// ---- Islands and bosses --------------------------------------------------------------

std::shared_ptr<host::Drawing> OpenPlate() {
  jobstore::RegisterNcJobStore();
  sidemill::RegisterNcSideMill(com::ObjectFactory::Instance());
  pocketmill::RegisterNcPocketMill(com::ObjectFactory::Instance());
  solids::Register();
  solids::RegisterBoolean3D();
  auto app = host::Application::Instance();
  auto d = app->OpenDrawing(fs::path(KCAM_SOURCE_ROOT) / "examples" / "plate.kcd");
  app->SetActiveDrawing(d);
  return d;
}

host::GraphicPtr Operation(host::Drawing& d, const char* type) {
  for (const auto& g : d.Graphics().Live())
    if (g->RegenMethod() == "CAM.Operation" && g->GetProperty("OperationType").IsString() &&
        g->GetProperty("OperationType").StringRef() == type)
      return g;
  throw std::runtime_error(std::string("the example has no ") + type);
}

host::GraphicPtr Rectangle(host::Drawing& d, double x0, double y0, double x1, double y1) {
  auto g = d.Graphics().Add("WFW50Polyline");
  auto& v = g->Vertices();
  v.Add(x0, y0, 0, false);
  v.Add(x1, y0, 0);
  v.Add(x1, y1, 0);
  v.Add(x0, y1, 0);
  v.Close();
  return g;
}

// The example's operation of that type again, on an outline of n cells of 20 x 20 with an
// island (a circle for the pocket, a square boss for side milling) in each: the seconds of
// the whole operation, and whether it made its removed-material body.
double RunOperation(const char* type, int n, bool& body) {
  auto app = host::Application::Instance();
  auto d = OpenPlate();
  auto example = Operation(*d, type);
  const bool pocket = std::string(type) == "PocketMilling";
  std::shared_ptr<pocketmill::MillPocket> pocketEngine;
  std::shared_ptr<sidemill::MillSide> sideEngine;
  std::shared_ptr<engines::OperationEngine> engine;
  if (pocket)
    engine = pocketEngine =
        com::ObjectFactory::Instance().CreateAs<pocketmill::MillPocket>(pocketmill::kProgId);
  else
    engine = sideEngine =
        com::ObjectFactory::Instance().CreateAs<sidemill::MillSide>(sidemill::kProgId);
  for (const auto& [name, value] : example->Properties().Entries()) engine->SetParameter(name, value);
  const int side = static_cast<int>(std::ceil(std::sqrt(n)));
  auto set = d->CreateGraphicSet();
  set->AddGraphic(Rectangle(*d, -100, -100, -100 + 20 * side, -100 + 20 * side));
  for (int i = 0; i < n; ++i) {
    const double cx = -90 + 20 * (i % side), cy = -90 + 20 * (i / side);
    set->AddGraphic(pocket ? d->Graphics().AddCircle(cx, cy, 0, cx + 3, cy, 0)
                           : Rectangle(*d, cx - 3, cy - 3, cx + 3, cy + 3));
  }
  auto bs = engine->CreateBlockSet(*set);
  if (!bs) throw std::runtime_error("no block set");
  bs->SetPropertyByName("ToolNumber", example->GetProperty("ToolNumber"));
  bool done = false;
  host::GraphicPtr made;
  const double s = Seconds([&] {
    done = engine->Do(*bs);
    if (pocket) {
      // The body of the plan the operation was computed from, planned again as the
      // engine keeps nothing between calls.
      auto job = pocketEngine->ReadJob(*bs, "bench");
      auto plan = job ? pocketmill::PlanPocket(*job) : com::Expected<pocketmill::PocketPlan>(com::Failure{});
      made = plan ? pocketEngine->BuildRemovedMaterial(*bs, *job, *plan) : nullptr;
    } else {
      made = sideEngine->RemovedBodySide(*bs);
    }
  });
  if (!done) throw std::runtime_error(std::string(type) + " failed");
  body = made != nullptr;
  app->CloseDrawing(d);
  return s;
}

void Islands(benchmark::State& state, const char* type, const char* unit) {
  ui::ScopedSink quiet(std::make_shared<ui::RecordingSink>());
  double small = 0, large = 0;
  bool bodySmall = false, bodyLarge = false;
  for (auto _ : state) {
    small = RunOperation(type, 10, bodySmall);
    large = RunOperation(type, 100, bodyLarge);
  }
  Report(state, unit, 10, small, 100, large);
  state.counters["bodies"] = bodySmall + bodyLarge;
}

void BM_PocketIslands(benchmark::State& state) { Islands(state, "PocketMilling", "island"); }
BENCHMARK(BM_PocketIslands)->Iterations(1)->Unit(benchmark::kSecond);

void BM_SideMillingBosses(benchmark::State& state) { Islands(state, "SideMilling", "boss"); }
BENCHMARK(BM_SideMillingBosses)->Iterations(1)->Unit(benchmark::kSecond);

// ---- Dense polylines as solids ---------------------------------------------------------

double PolylineSolid(int n) {
  solids::Register();
  auto app = host::Application::Instance();
  auto d = app->NewDrawing();
  auto g = d->Graphics().Add("WFW50Polyline");
  auto& v = g->Vertices();
  for (int i = 0; i < n; ++i) {
    // A wavy ring, so that no two edges lie on one line.
    const double a = 2 * M_PI * i / n, r = 50 + (i % 2 ? 0.5 : 0);
    v.Add(r * std::cos(a), r * std::sin(a), 0, i > 0);
  }
  v.Close();
  g->SetProperty("Thickness", 5.0);
  g->SetProperty("Solid", int16_t{1});
  double volume = 0;
  const double s = Seconds([&] { volume = solids::Volume(*g).value_or(0); });
  if (!(volume > 0)) throw std::runtime_error("the polyline made no solid");
  app->CloseDrawing(d);
  return s;
}

void BM_PolylineSolid(benchmark::State& state) {
  double small = 0, large = 0;
  for (auto _ : state) {
    small = PolylineSolid(1000);
    large = PolylineSolid(10000);
  }
  Report(state, "vertex", 1000, small, 10000, large);
}
BENCHMARK(BM_PolylineSolid)->Iterations(1)->Unit(benchmark::kSecond);

// ---- Many operations ---------------------------------------------------------------------

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// A job of the example's part, tool set and n copies of its side-milling operation (its
// properties, without toolpath), saved; the memory each operation took.
fs::path ManyOperations(int n, double& bytesPerOperation) {
  auto app = host::Application::Instance();
  auto d = OpenPlate();
  auto example = Operation(*d, "SideMilling");
  auto entries = example->Properties().Entries();
  for (const auto& g : d->Graphics().Live())
    if (g->RegenMethod() == "CAM.Operation") g->Delete();
  const size_t before = ResidentBytes();
  for (int i = 0; i < n; ++i) {
    auto op = d->Graphics().Add("CAM.Operation");
    op->SetLayer(example->Layer());
    op->Properties().Assign(entries);
  }
  bytesPerOperation = static_cast<double>(ResidentBytes() - before) / n;
  fs::path path = fs::temp_directory_path() / ("hostile-scale-" + std::to_string(::getpid()) + "-" +
                                               std::to_string(n) + ".kcd");
  d->Save(path);
  app->CloseDrawing(d);
  return path;
}

// Every operation by place and by ID, and each one's place in the job.
double Lookups(const fs::path& path) {
  auto app = host::Application::Instance();
  auto d = app->OpenDrawing(path);
  app->SetActiveDrawing(d);
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
      jobstore::progid::kNcJobStore);
  const double s = Seconds([&] {
    const int32_t n = store->GetBlockSetsCount();
    for (int32_t i = 0; i < n; ++i) {
      auto bs = store->GetBlockSetByInd(i);
      benchmark::DoNotOptimize(store->GetBlockSetByID(bs->ID()));
      benchmark::DoNotOptimize(bs->GetPropertyByName("OperationNumber"));
    }
  });
  app->CloseDrawing(d);
  return s;
}

// kcam info: the drawing opened and its job listed.
double Info(const fs::path& path) {
  auto app = host::Application::Instance();
  std::ostringstream out;
  return Seconds([&] {
    auto d = app->OpenDrawing(path);
    app->SetActiveDrawing(d);
    kcamjob::PrintJob(*d, out);
    app->CloseDrawing(d);
  });
}

void BM_ManyOperations(benchmark::State& state) {
  kcamjob::RegisterComponents();
  double bytesSmall = 0, bytesLarge = 0;
  fs::path small = ManyOperations(1000, bytesSmall);
  fs::path large = ManyOperations(100000, bytesLarge);
  double lookSmall = 0, lookLarge = 0, infoSmall = 0, infoLarge = 0;
  for (auto _ : state) {
    lookSmall = Lookups(small);
    lookLarge = Lookups(large);
    infoSmall = Info(small);
    infoLarge = Info(large);
  }
  Report(state, "operation", 1000, infoSmall, 100000, infoLarge);
  state.counters["lookup_us_per_operation_at_1000"] = 1e6 * lookSmall / 1000;
  state.counters["lookup_us_per_operation_at_100000"] = 1e6 * lookLarge / 100000;
  state.counters["lookup_ratio"] = lookSmall > 0 ? (lookLarge / 100000) / (lookSmall / 1000) : 0;
  state.counters["bytes_per_operation"] = bytesLarge;
  fs::remove(small);
  fs::remove(large);
}
BENCHMARK(BM_ManyOperations)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
