// Picks in seeded drawings of N graphics (one half lines, one quarter circles, one quarter
// polylines with an arc group each), the view at fit:
//   - 1,000 picks at seeded points with the default aperture;
//   - 1,000 cycles of moving one preview graphic and then picking, as a command does on
//     every mouse move;
//   - the first pick of a drawing just opened, which builds the index.
// Each prints its time at N = 10,000 and N = 100,000 and their ratio.
// In a 1,000 x 1,000 field, ten times the graphics put ten times as many within the
// aperture, and each of them must be measured to answer: the picks print how many each
// finds and the ratio per graphic found. The same-density runs grow the field with N, so
// that a pick finds as many graphics at both sizes: there the ratio itself shows that a
// pick does not walk every graphic (a walk would show about 10; the target is at most 2
// for the picks, at most 15 for the build).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "Drawing.h"
#include "HitTest.h"
#include "HostBuilders.h"

namespace {

using Clock = std::chrono::steady_clock;
double lastHits = 0;  // graphics found per pick in the last run

// The side of the field: fixed, or as dense at n graphics as 10,000 in 1,000 x 1,000.
double FieldSide(int n, bool sameDensity) {
  return sameDensity ? 1000.0 * std::sqrt(n / 10000.0) : 1000.0;
}

std::string DrawingText(int n, bool sameDensity) {
  auto d = host::Drawing::Create();
  std::mt19937 random(20261217);
  std::uniform_real_distribution<double> at(0, FieldSide(n, sameDensity)), size(0.5, 5);
  for (int i = 0; i < n; ++i) {
    double x = at(random), y = at(random), s = size(random);
    if (i % 2 == 0) {
      host::testing::PolylineBuilder(d->Graphics()).MoveTo(x, y).LineTo(x + s, y + s / 2);
    } else if (i % 4 == 1) {
      host::testing::AddCircle(d->Graphics(), x, y, s);
    } else {
      host::testing::PolylineBuilder(d->Graphics())
          .MoveTo(x, y)
          .LineTo(x + s, y)
          .ArcTo(x + s, y + s, x + s, y + s / 2, true);
    }
  }
  return host::WriteDrawing(*d);
}

const std::string& Text(int n, bool sameDensity) {
  static std::map<std::pair<int, bool>, std::string> cache;
  auto& t = cache[{n, sameDensity}];
  if (t.empty()) t = DrawingText(n, sameDensity);
  return t;
}

std::shared_ptr<host::Drawing> Open(int n, bool sameDensity = false) {
  auto d = host::ReadDrawing(Text(n, sameDensity), "bench");
  auto view = d->ActiveView() ? d->ActiveView() : d->AddView("View1");
  view->SetWindow(1000, 1000, 1.0);
  const double middle = FieldSide(n, sameDensity) / 2;
  view->SetViewMatrix(
      host::Matrix4::Translation(-middle, -middle, 0));  // the window's 1,000 pixels at the middle
  return d;
}

// Seconds for `cycles` picks (each after moving the preview under the pointer when
// `preview`); `shift` is how far the view's middle lies from (500, 500).
double Picks(host::Drawing& d, int cycles, bool preview, double shift = 0) {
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
      line->Vertices().Item(0)->SetX(x + shift);
      line->Vertices().Item(0)->SetY(1000 - y + shift);
      line->Vertices().Item(1)->SetX(x + 10 + shift);
      line->Vertices().Item(1)->SetY(1000 - y + shift);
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

// Both sizes picked in one run; the fixed field also prints the graphics found per pick
// and the ratio per graphic found.
void RunPicks(benchmark::State& state, bool preview, bool sameDensity) {
  auto small = Open(10000, sameDensity), large = Open(100000, sameDensity);
  const double shiftSmall = FieldSide(10000, sameDensity) / 2 - 500;
  const double shiftLarge = FieldSide(100000, sameDensity) / 2 - 500;
  double a = 0, b = 0;
  for (auto _ : state) {
    a = Picks(*small, 1000, preview, shiftSmall);
    const double hitsSmall = lastHits;
    b = Picks(*large, 1000, preview, shiftLarge);
    state.counters["hits_10000"] = hitsSmall;
    state.counters["hits_100000"] = lastHits;
    if (hitsSmall > 0 && lastHits > 0)
      state.counters["ratio_per_hit"] = (b / lastHits) / (a / hitsSmall);
  }
  Report(state, a, b);
}

void BM_Picks(benchmark::State& state) {
  RunPicks(state, false, false);
}
void BM_MovePreviewThenPick(benchmark::State& state) {
  RunPicks(state, true, false);
}
void BM_PicksSameDensity(benchmark::State& state) {
  RunPicks(state, false, true);
}
void BM_MovePreviewThenPickSameDensity(benchmark::State& state) {
  RunPicks(state, true, true);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

void BM_BuildOnFirstPick(benchmark::State& state) {
  // A first pick at 10,000 graphics is a few tens of milliseconds and the machine may be
  // busy: one round of both sizes warms the allocator and the caches, and the ratio is
  // taken of the best runs (the medians are printed beside them).
  FirstPick(10000);
  FirstPick(100000);
  std::vector<double> a, b;
  for (auto _ : state) {
    a.push_back(FirstPick(10000));
    b.push_back(FirstPick(100000));
  }
  Report(state, *std::min_element(a.begin(), a.end()), *std::min_element(b.begin(), b.end()));
  state.counters["median_ms_10000"] = Median(a) * 1e3;
  state.counters["median_ms_100000"] = Median(b) * 1e3;
  state.counters["median_ratio"] = Median(b) / Median(a);
}

BENCHMARK(BM_Picks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MovePreviewThenPick)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PicksSameDensity)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MovePreviewThenPickSameDensity)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildOnFirstPick)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
