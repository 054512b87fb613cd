// Hole bodies and hole paths at scale. The drilling body (Ø10, 118°, depth 20) over grids of
// holes at pitch 15: 10 x 10 and 20 x 20 through the multi-argument union, and 20 x 20 with
// one union at a time. The tapping-head body (Ø10, depth 20) over 10 x 10 holes both ways. The G83
// path with its "Trajectory" graphic for 1,000 and 10,000 holes. Each body case runs once, each
// path case three times (the best counts); each reports seconds per hole or per segment; a
// summary with the ratios follows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "Application.h"
#include "Boolean3D.h"
#include "HolePaths.h"
#include "HoleSolid.h"
#include "ObjectFactory.h"
#include "Solids.h"
#include "TapHead.h"
#include "TrajectoryGraphic.h"

namespace {

std::map<std::string, double> perUnit;

std::vector<enginekit::CircleParam> Grid(int side) {
  std::vector<enginekit::CircleParam> c;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) c.push_back({15.0 * i, 15.0 * j});
  return c;
}

std::shared_ptr<host::Drawing> NewDrawing() {
  solids::Register();
  solids::RegisterBoolean3D();
  return host::Application::Instance()->NewDrawing();
}

enginekit::HoleProfile DrillProfile() {
  drilling::HoleTool tool;
  tool.SubType = "Twist Drill";
  tool.Diameter = 10;
  tool.Angle = 118 * 3.14159265358979 / 180;
  return drilling::HoleProfileOf(tool, 20, drilling::HoleAxis::Drilling);
}

void Body(benchmark::State& state, const char* name, int side, bool oneAtATime,
          const enginekit::HoleProfile& profile = DrillProfile()) {
  auto d = NewDrawing();
  auto server =
      com::ObjectFactory::Instance().CreateAs<solids::Boolean3D>(solids::kBoolean3DProgId);
  server->SetOneAtATime(oneAtATime);
  const auto centres = Grid(side);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    auto body = enginekit::RevolveAtCentres(*d, server.get(), profile, centres, 0,
                                            enginekit::HolePlacement::United);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!body) state.SkipWithError("no body");
    state.SetIterationTime(s);
    perUnit[name] = s / static_cast<double>(centres.size());
    state.counters["s/hole"] = perUnit[name];
    if (body) body->Delete();
  }
  host::Application::Instance()->CloseDrawing(d);
}

void Path(benchmark::State& state, const char* name, int holes) {
  auto d = NewDrawing();
  std::vector<enginekit::CircleParam> centres;
  for (int k = 0; k < holes; ++k) centres.push_back({k % 100 * 15.0, k / 100 * 15.0});
  enginekit::TrajectoryOptions options;
  options.emptyTypeAsLine = true;
  options.markCalculated = true;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    auto path = drilling::DrillPath(drilling::DrillCycle::G83, centres, {20, 2.5, -20}, 5, 8);
    auto graphic = enginekit::WriteTrajectoryGraphic(path, *d, options);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    // The best run: the first at a size pays for the heap growing to it, which the smaller
    // size would have had from the cases before it.
    const double perSegment = s / path.NumSegm;
    if (!perUnit.count(name) || perSegment < perUnit[name]) perUnit[name] = perSegment;
    state.counters["s/segment"] = perUnit[name];
    if (graphic) graphic->Delete();
  }
  host::Application::Instance()->CloseDrawing(d);
}

void BodyAll10(benchmark::State& s) {
  Body(s, "BodyAll10", 10, false);
}
void BodyAll20(benchmark::State& s) {
  Body(s, "BodyAll20", 20, false);
}
void BodyOneAtATime20(benchmark::State& s) {
  Body(s, "BodyOneAtATime20", 20, true);
}
// The tapping-head body: Ø10, depth 20, a 31-vertex thread profile.
void TapHeadAll10(benchmark::State& s) {
  Body(s, "TapHeadAll10", 10, false, taphead::ThreadProfile(10, 20));
}
void TapHeadOneAtATime10(benchmark::State& s) {
  Body(s, "TapHeadOneAtATime10", 10, true, taphead::ThreadProfile(10, 20));
}
void Path1000(benchmark::State& s) {
  Path(s, "Path1000", 1000);
}
void Path10000(benchmark::State& s) {
  Path(s, "Path10000", 10000);
}

BENCHMARK(BodyAll10)->Iterations(1)->UseManualTime();
BENCHMARK(BodyAll20)->Iterations(1)->UseManualTime();
BENCHMARK(BodyOneAtATime20)->Iterations(1)->UseManualTime();
BENCHMARK(TapHeadAll10)->Iterations(1)->UseManualTime();
BENCHMARK(TapHeadOneAtATime10)->Iterations(1)->UseManualTime();
BENCHMARK(Path1000)->Iterations(3)->UseManualTime();
BENCHMARK(Path10000)->Iterations(3)->UseManualTime();

double Of(const char* prefix) {
  for (const auto& [name, value] : perUnit)
    if (name.rfind(prefix, 0) == 0) return value;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  std::printf("one union at a time / multi-argument union, 400 holes: %.2f (target >= 3)\n",
              ratio(Of("BodyOneAtATime20"), Of("BodyAll20")));
  std::printf(
      "tapping head, one union at a time / multi-argument union, 100 holes: %.2f "
      "(target >= 3)\n",
      ratio(Of("TapHeadOneAtATime10"), Of("TapHeadAll10")));
  std::printf("per hole at 400 / per hole at 100: %.2f (target <= 2)\n",
              ratio(Of("BodyAll20"), Of("BodyAll10")));
  std::printf("per segment at 10,000 holes / at 1,000: %.2f (target <= 1.5)\n",
              ratio(Of("Path10000"), Of("Path1000")));
  return 0;
}
