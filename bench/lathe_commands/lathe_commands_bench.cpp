// The lathe commands' region step on a stepped blank outline of N segments (N = 1,000 and
// 10,000): FitRegion of a three-segment groove (fit, crossing counts, regions, drawn into
// an in-memory drawing) and FindWorkContourPortion on a contour that crosses the blank four
// times. It reports the absolute times, the time per blank segment at both sizes and their
// ratio, which should stay at most 2: a step that walks the blank once per blank segment
// breaks it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

#include "Application.h"
#include "LatheContours.h"
#include "LatheRegion.h"

namespace {

using geometry::Contour;
using Points = std::vector<std::pair<double, double>>;

Contour Lines(const Points& pts) {
  Contour c;
  for (size_t i = 1; i < pts.size(); ++i)
    c.AddSegment(geometry::lathe::LineMove(pts[i - 1].first, pts[i - 1].second, pts[i].first,
                                           pts[i].second, 0));
  return c;
}

// A closed outline of n segments: the bar (0, 0)–(100, 25) whose top is a zigzag of
// n − 3 steps between heights 25 and 25.5.
Contour SteppedBlank(int n) {
  const int k = n - 3;
  Points pts{{0, 0}, {100, 0}};
  for (int j = 0; j <= k; ++j) pts.push_back({100.0 - 100.0 * j / k, 25 + 0.5 * (j % 2)});
  pts.push_back({0, 0});
  return Lines(pts);
}

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const Points kGroove{{40, 30}, {40, 20}, {50, 20}, {50, 30}};
const Points kTwoDips{{10, 30}, {10, 20}, {20, 20}, {20, 30},
                      {30, 30}, {30, 20}, {40, 20}, {40, 30}};

struct Times {
  double fit = 0, portion = 0;
};

Times RunBlank(int n) {
  auto app = host::Application::Instance();
  auto d = app->NewDrawing();
  lathecmd::LatheRegion region;
  region.BlankCont = SteppedBlank(n);
  region.WorkCont = Lines(kGroove);
  Times t;
  lathecmd::FitOutcome outcome = lathecmd::FitOutcome::TooFewCrossings;
  t.fit = Seconds([&] { outcome = lathecmd::FitRegion(region, 45, 20, 150, 1.0, *d).outcome; });
  if (outcome != lathecmd::FitOutcome::Accepted) t.fit = -1;
  Contour work = Lines(kTwoDips), portion;
  bool found = false;
  t.portion = Seconds([&] {
    found = geometry::lathe::FindWorkContourPortion(work, region.BlankCont, 35, 20, 150, 1.0,
                                                    portion);
  });
  if (!found) t.portion = -1;
  app->CloseDrawing(d);
  return t;
}

void BM_LatheRegionPerBlankSegment(benchmark::State& state) {
  for (auto _ : state) {
    const Times small = RunBlank(1000), large = RunBlank(10000);
    state.counters["fit_ms_N1000"] = small.fit * 1e3;
    state.counters["fit_ms_N10000"] = large.fit * 1e3;
    state.counters["portion_ms_N1000"] = small.portion * 1e3;
    state.counters["portion_ms_N10000"] = large.portion * 1e3;
    const double perSmall = (small.fit + small.portion) / 1000;
    const double perLarge = (large.fit + large.portion) / 10000;
    state.counters["us_per_segment_N1000"] = perSmall * 1e6;
    state.counters["us_per_segment_N10000"] = perLarge * 1e6;
    state.counters["ratio"] = perLarge / perSmall;
  }
}
BENCHMARK(BM_LatheRegionPerBlankSegment)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
