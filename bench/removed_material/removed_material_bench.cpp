// Removed-material bodies of a 200-segment pocket toolpath: a plunge, then 100 cutting
// lines of 80 joined by 99 half turns of radius 2. Flat end mill; ball end mill through
// the multi-argument union; ball end mill one union at a time. Each case runs once and
// reports seconds per toolpath segment; the ratio of the two ball cases follows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "ContourGeometry.h"
#include "RemovedMaterial.h"
#include "Solids.h"

using namespace geometry;

namespace {

constexpr double kD = 10, kTop = 0, kBot = -5;
constexpr int kSegments = 200;

Contour Pocket() {
  Contour c;
  auto line = [&](double x0, double y0, double z0, double x1, double y1, double z1,
                  int16_t upDown) {
    Segment s;
    s.SegType = segtype::kLine;
    s.xyBeg = {x0, y0, z0};
    s.xyEnd = {x1, y1, z1};
    LineLengthAngle(x0, y0, x1, y1, s.L, s.Alp[0]);
    s.UpDown = upDown;
    c.AddSegment(s);
  };
  line(0, 0, 2, 0, 0, kBot, 2);
  for (int i = 0; i < 100; ++i) {
    double y = 4.0 * i;
    bool right = i % 2 == 0;
    line(right ? 0 : 80, y, kBot, right ? 80 : 0, y, kBot, 1);
    if (i == 99) break;
    Segment a;
    a.SegType = segtype::kArc;
    double x = right ? 80 : 0;
    a.xyBeg = {x, y, kBot};
    a.xyEnd = {x, y + 4, kBot};
    a.xyCent = {x, y + 2, kBot};
    a.R = 2;
    a.Rot = right ? 1 : -1;
    ArcMidPoint(x, y + 2, x, y, x, y + 4, 2, a.Rot, a.xyMid[0], a.xyMid[1]);
    ArcEndTangents(x, y, x, y + 4, x, y + 2, 2, a.Rot, a.Alp[0], a.Alp[1]);
    a.UpDown = 1;
    c.AddSegment(a);
  }
  return c;
}

double ballMulti = 0, ballSingle = 0;

void Run(benchmark::State& state, const char* kind, bool oneAtATime, double* seconds) {
  solids::Register();
  Contour path = Pocket();
  for (auto _ : state) {
    auto d = host::Drawing::Create();
    auto set = d->CreateGraphicSet();
    set->AddGraphic(d->Graphics().Add("WFW50Polyline"));
    auto server = std::make_shared<solids::Boolean3D>();
    server->SetOneAtATime(oneAtATime);
    ToolData tool;
    tool.SubType = kind;
    tool.Diameter = kD;
    tool.Angle = 20 * kPi / 180;
    RemovedMaterial rm(RemovedMaterialForm::NcChainMill, tool, server);
    auto start = std::chrono::steady_clock::now();
    auto body = rm.RemovedBody(set, path, kD, kTop, kBot);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!body) state.SkipWithError("no body");
    if (seconds) *seconds = s;
    state.counters["s_per_segment"] = s / kSegments;
  }
}

void BM_FlatEndMill(benchmark::State& s) {
  Run(s, "Flat End Mill", false, nullptr);
}
void BM_BallMultiArgumentUnion(benchmark::State& s) {
  Run(s, "Ball End Mill", false, &ballMulti);
}
void BM_BallOneUnionAtATime(benchmark::State& s) {
  Run(s, "Ball End Mill", true, &ballSingle);
}

BENCHMARK(BM_FlatEndMill)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_BallMultiArgumentUnion)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_BallOneUnionAtATime)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (ballMulti > 0 && ballSingle > 0)
    std::printf("one-at-a-time / multi-argument: %.2f (target >= 3)\n", ballSingle / ballMulti);
  return 0;
}
