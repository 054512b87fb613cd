// The thread-milling engine's hot paths.
// - Path and writer: the M20 thread 22.5 deep (15 turns) on 100 and on 400 holes. The
//   time per segment must not grow with the path: the binary prints time per segment of
//   400 holes over that of 100, which should stay at most 1.5.
// - Body: the M20 thread 15 deep (10 turns) on a 10 x 10 grid of holes 30 apart, united
//   in one call and one hole at a time. The binary prints one at a time over one call,
//   which should be at least 3.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

#include "Application.h"
#include "Boolean3D.h"
#include "RevolvedBodies.h"
#include "MillThread.h"
#include "Solids.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds per iteration of each benchmark run, by its name.
std::map<std::string, double>& Seconds() {
  static std::map<std::string, double> s;
  return s;
}

threadmill::ThreadInputs M20(double finalZ) {
  threadmill::ThreadInputs in;
  in.Zr = 20, in.Zc = 0, in.Zf = finalZ, in.D = 20, in.p = 1.5, in.d = 8;
  in.hand = "Right Hand", in.side = "Internal";
  return in;
}

std::vector<enginekit::CircleParam> Grid(int holes) {
  std::vector<enginekit::CircleParam> out;
  for (int i = 0; i < holes; ++i) out.push_back({30.0 * (i % 10), 30.0 * (i / 10)});
  return out;
}

void BM_PathAndWriter(benchmark::State& state) {
  solids::Register();
  auto d = host::Drawing::Create();
  const auto holes = Grid(static_cast<int>(state.range(0)));
  const auto in = M20(-22.5);
  double segments = 0, spent = 0;
  int runs = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    geometry::Contour path;
    threadmill::MakeThreadPath(in, holes, path);
    auto t = threadmill::WriteThreadTrajectory(path, *d, 3.14159265358979);
    spent += std::chrono::duration<double>(Clock::now() - start).count();
    ++runs;
    segments = path.NumSegm;
    state.PauseTiming();
    if (t) t->Delete();
    state.ResumeTiming();
  }
  state.counters["segments"] = segments;
  Seconds()["path" + std::to_string(state.range(0))] = spent / runs / segments;
}
BENCHMARK(BM_PathAndWriter)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_Body(benchmark::State& state) {
  solids::Register();
  auto d = host::Drawing::Create();
  const auto holes = Grid(100);
  const int32_t n = 10;
  const auto profile = threadmill::ThreadProfile("Internal", 20, 1.5, n);
  solids::Boolean3D server;
  server.SetOneAtATime(state.range(0) != 0);
  double spent = 0;
  int runs = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto body = enginekit::RevolveOverHoles(*d, profile, n * 1.5, -15 + n * 1.5, holes, server);
    spent += std::chrono::duration<double>(Clock::now() - start).count();
    ++runs;
    state.PauseTiming();
    if (body) body->Delete();
    state.ResumeTiming();
  }
  Seconds()[state.range(0) ? "oneAtATime" : "oneCall"] = spent / runs;
}
BENCHMARK(BM_Body)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto& s = Seconds();
  if (s.count("path100") && s.count("path400"))
    std::printf("time per segment, 400 holes / 100 holes: %.3f (target at most 1.5)\n",
                s["path400"] / s["path100"]);
  if (s.count("oneCall") && s.count("oneAtATime"))
    std::printf("body, one union at a time / one call: %.2f (target at least 3)\n",
                s["oneAtATime"] / s["oneCall"]);
  return 0;
}
