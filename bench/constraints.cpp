// The constraint store at 1,000 and 100,000 coincidences: chains of 50 lines, each line's
// end bound to the next line's start.
//   - 10,000 wfmGraphicGetConstrainCount and 10,000 wfmIsCoincidentVertices queries at
//     seeded IDs, both sizes in one run: the time per query at 100,000 against 1,000 is
//     the ratio printed (target: at most 2, the queries do not grow with the store);
//   - opening and saving the 100,000-coincidence drawing against the same lines without
//     constraints (target ratio: at most 1.5).
// Absolute times are printed beside each ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>

#include "Application.h"
#include "ConstraintApi.h"
#include "Drawing.h"
#include "HandleTable.h"
#include "HostBuilders.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kChainLength = 50;
constexpr int kQueries = 10000;

struct Chains {
  std::shared_ptr<host::Drawing> drawing;
  std::vector<int32_t> graphics;                    // line IDs in order
  std::vector<std::pair<int32_t, int32_t>> ends;    // each line's start and end vertex IDs
};

// `coincidences` bindings over chains of lines; without `bind` the same lines, unbound.
Chains Build(int coincidences, bool bind) {
  Chains c;
  c.drawing = host::Drawing::Create();
  const int links = kChainLength - 1;
  const int chains = (coincidences + links - 1) / links;
  int bound = 0;
  for (int chain = 0; chain < chains; ++chain) {
    host::GraphicPtr previous;
    for (int i = 0; i < kChainLength; ++i) {
      const double x = i, y = chain * 2.0;
      auto line = host::testing::AddLine(c.drawing->Graphics(), {x, y}, {x + 1, y});
      c.graphics.push_back(line->ID());
      if (!bind) continue;
      c.ends.emplace_back(line->Vertices().ID(0), line->Vertices().ID(1));
      if (previous && bound < coincidences) {
        host::testing::Coincide(*c.drawing, previous, 1, line, 0);
        ++bound;
      }
      previous = line;
    }
  }
  return c;
}

// Seconds per query for both query kinds, at seeded IDs (half of the vertex pairs bound).
std::pair<double, double> PerQuery(const Chains& c) {
  const int32_t handle = hostapi::HandleTable::Instance().Of(c.drawing);
  std::mt19937 random(20261218);
  std::uniform_int_distribution<size_t> line(0, c.graphics.size() - 2);
  std::vector<int32_t> graphics;
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (int i = 0; i < kQueries; ++i) {
    size_t k = line(random);
    graphics.push_back(c.graphics[k]);
    pairs.emplace_back(c.ends[k].second, i % 2 ? c.ends[k + 1].first : c.ends[k + 1].second);
  }
  int64_t sum = 0;
  auto start = Clock::now();
  for (int32_t g : graphics) sum += hostapi::wfmGraphicGetConstrainCount(handle, g, 1);
  const double count = std::chrono::duration<double>(Clock::now() - start).count() / kQueries;
  start = Clock::now();
  for (auto [a, b] : pairs) sum += hostapi::wfmIsCoincidentVertices(handle, a, b);
  const double coincident = std::chrono::duration<double>(Clock::now() - start).count() / kQueries;
  benchmark::DoNotOptimize(sum);
  return {count, coincident};
}

void BM_Queries(benchmark::State& state) {
  const Chains small = Build(1000, true), large = Build(100000, true);
  std::pair<double, double> a{1e9, 1e9}, b{1e9, 1e9};
  for (auto _ : state) {
    auto s = PerQuery(small), l = PerQuery(large);
    a = {std::min(a.first, s.first), std::min(a.second, s.second)};
    b = {std::min(b.first, l.first), std::min(b.second, l.second)};
  }
  state.counters["count_ns_1000"] = a.first * 1e9;
  state.counters["count_ns_100000"] = b.first * 1e9;
  state.counters["count_ratio"] = b.first / a.first;
  state.counters["coincident_ns_1000"] = a.second * 1e9;
  state.counters["coincident_ns_100000"] = b.second * 1e9;
  state.counters["coincident_ratio"] = b.second / a.second;
}

// Seconds to open the drawing's text and write it again.
double OpenAndSave(const std::string& text) {
  auto start = Clock::now();
  auto d = host::ReadDrawing(text, "bench.kcd");
  benchmark::DoNotOptimize(host::WriteDrawing(*d));
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_OpenAndSave(benchmark::State& state) {
  const std::string bound = host::WriteDrawing(*Build(100000, true).drawing);
  const std::string plain = host::WriteDrawing(*Build(100000, false).drawing);
  double a = 1e9, b = 1e9;
  for (auto _ : state) {
    a = std::min(a, OpenAndSave(plain));
    b = std::min(b, OpenAndSave(bound));
  }
  state.counters["ms_without"] = a * 1e3;
  state.counters["ms_with"] = b * 1e3;
  state.counters["ratio"] = b / a;
}

BENCHMARK(BM_Queries)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenAndSave)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
