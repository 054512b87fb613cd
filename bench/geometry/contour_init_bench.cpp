// Reading a closed wavy ring polyline of 20,000 segments (10,000 lines and 10,000 arcs)
// with the offset command's preset, with and without the self-crossing check. The check
// sweeps the segment boxes, so the first should take at most three times the second.
#include <benchmark/benchmark.h>

#include <cmath>

#include "Drawing.h"
#include "HostBuilders.h"
#include "InitializeContour.h"

namespace {

struct Ring {
  std::shared_ptr<host::Drawing> drawing = host::Drawing::Create();
  host::GraphicPtr graphic;
  Ring() {
    const int sides = 10000;
    const double radius = 1000, twoPi = 2 * 3.14159265358979;
    host::testing::PolylineBuilder b(drawing->Graphics());
    auto vertex = [&](int i) {
      double a = twoPi * (i % sides) / sides;
      return std::pair{radius * std::cos(a), radius * std::sin(a)};
    };
    b.MoveTo(vertex(0).first, vertex(0).second);
    for (int i = 0; i < sides; ++i) {
      auto [x0, y0] = vertex(i);
      auto [x1, y1] = i + 1 == sides ? vertex(0) : vertex(i + 1);
      double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
      b.LineTo(mx, my);
      // A half circle over the side's second half, bulging outwards (clockwise).
      b.ArcTo(x1, y1, (mx + x1) / 2, (my + y1) / 2, false);
    }
    graphic = b.Graphic();
  }
};

const Ring& TheRing() {
  static const Ring ring;
  return ring;
}

void Run(benchmark::State& state, bool selfCheck) {
  geometry::InitializeOptions o = geometry::InitializeOptions::ForContourOffsetCmd();
  o.openSelfCrossing = selfCheck;
  geometry::InitializeContour reader(o);
  geometry::Contour c;
  int16_t drawn = 0;
  for (auto _ : state) {
    reader.RunInitialize(*TheRing().graphic, c, 0, 0, drawn);
    benchmark::DoNotOptimize(c.NumSegm);
  }
  state.counters["segments"] = c.NumSegm;
  state.counters["closed"] = c.Closed;
}

void BM_RunInitialize_SelfCheck(benchmark::State& state) {
  Run(state, true);
}
void BM_RunInitialize_NoSelfCheck(benchmark::State& state) {
  Run(state, false);
}
BENCHMARK(BM_RunInitialize_SelfCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunInitialize_NoSelfCheck)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
