// Picks in seeded drawings of N graphics in a 1,000 x 1,000 field (one half lines, one
// quarter circles, one quarter polylines with an arc group each), the view at fit:
//   - 1,000 picks at seeded points with the default aperture;
//   - 1,000 cycles of moving one preview graphic and then picking, as a command does on
//     every mouse move;
//   - the first pick of a drawing just opened, which builds the index.
// Each prints its time at N = 10,000 and N = 100,000 and their ratio: a pick that walked
// every graphic would show about 10 per graphic found (the target is at most 2 for the
// picks, at most 15 for the build). The picks also print how many graphics each finds
// within the aperture, which grows with the density.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>

#include "Drawing.h"
#include "HitTest.h"
#include "HostBuilders.h"

namespace {

using Clock = std::chrono::steady_clock;
double lastHits = 0;  // graphics found per pick in the last run

std::string DrawingText(int n) {
  auto d = host::Drawing::Create();
  std::mt19937 random(20261217);
  std::uniform_real_distribution<double> at(0, 1000), size(0.5, 5);
  for (int i = 0; i < n; ++i) {
    double x = at(random), y = at(random), s = size(random);
    if (i % 2 == 0) {
      host::testing::PolylineBuilder(d->Graphics()).MoveTo(x, y).LineTo(x + s, y + s / 2);
    } else if (i % 4 == 1) {
      host::testing::AddCircle(d->Graphics(), x, y, s);
    } else {
      host::testing::PolylineBuilder(d->Graphics()).MoveTo(x, y).LineTo(x + s, y).ArcTo(x + s, y + s, x + s, y + s / 2, true);
    }
  }
  return host::WriteDrawing(*d);
}

const std::string& Text(int n) {
  static std::map<int, std::string> cache;
  auto& t = cache[n];
  if (t.empty()) t = DrawingText(n);
  return t;
}

std::shared_ptr<host::Drawing> Open(int n) {
  auto d = host::ReadDrawing(Text(n), "bench");
  auto view = d->ActiveView() ? d->ActiveView() : d->AddView("View1");
  view->SetWindow(1000, 1000, 1.0);
  view->SetViewMatrix(host::Matrix4::Translation(-500, -500, 0));  // at fit
  return d;
}

// Seconds for `cycles` picks (each after moving the preview when `preview`).
double Picks(host::Drawing& d, int cycles, bool preview) {
  auto view = d.ActiveView();
  auto line = host::testing::PolylineBuilder(d.Graphics()).MoveTo(0, 0).LineTo(10, 0).Graphic();
  com::Variant warm = com::Variant::Missing();
  view->Pick(500, 500, warm);  // the index is built before the clock starts
  std::mt19937 random(7);
  std::uniform_real_distribution<double> pixel(0, 1000);
  size_t found = 0;
  auto start = Clock::now();
  for (int i = 0; i < cycles; ++i) {
    double x = pixel(random), y = pixel(random);
    if (preview) {
      line->Vertices().Item(0)->SetX(x);
      line->Vertices().Item(0)->SetY(1000 - y);
      line->Vertices().Item(1)->SetX(x + 10);
      line->Vertices().Item(1)->SetY(1000 - y);
    }
    com::Variant aperture = com::Variant::Missing();
    found += static_cast<size_t>(view->Pick(x, y, aperture)->Count());
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  benchmark::DoNotOptimize(found);
  lastHits = static_cast<double>(found) / cycles;
  return seconds;
}

double FirstPick(int n) {
  auto d = Open(n);
  com::Variant aperture = com::Variant::Missing();
  auto start = Clock::now();
  benchmark::DoNotOptimize(d->ActiveView()->Pick(500, 500, aperture));
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Report(benchmark::State& state, double small, double large) {
  state.counters["ms_10000"] = small * 1e3;
  state.counters["ms_100000"] = large * 1e3;
  state.counters["ratio"] = large / small;
}

void BM_Picks(benchmark::State& state) {
  auto small = Open(10000), large = Open(100000);
  double a = 0, b = 0;
  for (auto _ : state) {
    a = Picks(*small, 1000, false);
    const double hitsSmall = lastHits;
    b = Picks(*large, 1000, false);
    state.counters["hits_10000"] = hitsSmall;
    state.counters["hits_100000"] = lastHits;
    // Ten times the graphics in the same field put ten times as many within the
    // aperture, and each is measured: per graphic found, the time must not grow.
    if (hitsSmall > 0 && lastHits > 0) state.counters["ratio_per_hit"] = (b / lastHits) / (a / hitsSmall);
  }
  Report(state, a, b);
}

void BM_MovePreviewThenPick(benchmark::State& state) {
  auto small = Open(10000), large = Open(100000);
  double a = 0, b = 0;
  for (auto _ : state) {
    a = Picks(*small, 1000, true);
    b = Picks(*large, 1000, true);
  }
  Report(state, a, b);
}

void BM_BuildOnFirstPick(benchmark::State& state) {
  // The best of the runs: a first pick is short and the machine may be busy.
  double a = 1e9, b = 1e9;
  for (auto _ : state) {
    a = std::min(a, FirstPick(10000));
    b = std::min(b, FirstPick(100000));
  }
  Report(state, a, b);
}

BENCHMARK(BM_Picks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MovePreviewThenPick)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildOnFirstPick)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
