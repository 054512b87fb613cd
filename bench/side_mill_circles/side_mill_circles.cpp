// The ring chain and its depth levels at two sizes: about 4,000 and 40,000 quarter arcs,
// each placed at 10 levels. One run reports the time of both and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "Application.h"
#include "Boolean3D.h"
#include "CircleBuilders.h"
#include "ContourGeometry.h"
#include "MillSide.h"
#include "NcJobStoreRegistration.h"
#include "RemovedBody.h"
#include "Solids.h"

namespace {

// The records live across iterations, as an engine's do between regenerations, so that
// the times compare the building and not the first touch of fresh memory.
struct Records {
  geometry::Contours first;
  geometry::Contour chain, path;
};

double RingSeconds(double R1, Records& r, int& segments) {
  const auto t0 = std::chrono::steady_clock::now();
  sidemill::CircleCut cut;
  cut.D = 1;
  sidemill::CircleData wall, island;
  sidemill::MakeCircleData(0, 0, R1, 0, wall);
  sidemill::MakeCircleData(0, 0, 10, 0, island);
  sidemill::CircleRegion region;
  sidemill::RingPocketPasses(cut, wall, island, r.first, r.chain, &region);
  sidemill::MakeCircleEntry(cut, {0, -10, 1, 10, 2, false}, region, r.chain, r.path);
  segments = r.path.NumSegm;
  benchmark::DoNotOptimize(r.path);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_CircularRing(benchmark::State& state) {
  double small = 0, large = 0;
  int smallSegments = 0, largeSegments = 0;
  Records smallRecords, largeRecords;
  for (auto _ : state) {
    small += RingSeconds(961, smallRecords, smallSegments);
    large += RingSeconds(9511, largeRecords, largeSegments);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["small_s"] = small / n;
  state.counters["large_s"] = large / n;
  state.counters["small_segments"] = smallSegments;
  state.counters["large_segments"] = largeSegments;
  state.counters["ratio"] = large / small;  // target: 12 at most
}
BENCHMARK(BM_CircularRing)->Unit(benchmark::kMillisecond);

}  // namespace

// The flat removed-material body of a 200 x 200 square pass with a grid of round island
// passes: a 4 x 4 grid against a 2 x 2 grid. Target: a time ratio of 8 at most.
namespace {

geometry::Contour SquarePass() {
  geometry::Contour c;
  const double p[5][2] = {{0, 0}, {200, 0}, {200, 200}, {0, 200}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    geometry::Segment s;
    s.SegType = "Line";
    s.xyBeg = {p[i][0], p[i][1], 0};
    s.xyEnd = {p[i + 1][0], p[i + 1][1], 0};
    geometry::LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
    s.Alp[1] = s.Alp[0];
    c.AddSegment(s);
  }
  c.Closed = true;
  c.ConType = "External";
  return c;
}

geometry::Contour IslandPass(double x, double y) {
  geometry::Segment s;
  s.SegType = "Circle";
  s.xyCent = {x, y, 0};
  s.xyBeg = s.xyEnd = {x + 15, y, 0};
  s.xyMid = {x - 15, y, 0};
  s.R = 15;
  s.Rot = 1;
  geometry::Contour c;
  c.AddSegment(s);
  c.Closed = true;
  c.ConType = "Internal";
  return c;
}

struct BodyJob {
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<sidemill::MillSide> engine;
  sidemill::AreaParams area;
  geometry::Contours passes;
  double seconds = 0;
  double volume = 0;
};

BodyJob MakeBodyJob(int grid) {
  jobstore::RegisterNcJobStore();
  sidemill::RegisterNcSideMill(com::ObjectFactory::Instance());
  solids::Register();
  solids::RegisterBoolean3D();
  BodyJob job;
  job.drawing = host::Application::Instance()->NewDrawing();
  job.engine = com::ObjectFactory::Instance().CreateAs<sidemill::MillSide>(sidemill::kProgId);
  job.area.toolDiameter = 10;
  job.area.topZ = 0;
  job.area.finalZ = -5;
  job.passes.AddContour(SquarePass());
  const double step = 200.0 / grid;
  for (int i = 0; i < grid; ++i)
    for (int j = 0; j < grid; ++j)
      job.passes.AddContour(IslandPass(step * (i + 0.5), step * (j + 0.5)));
  return job;
}

void TimeBody(BodyJob& job) {
  const auto t0 = std::chrono::steady_clock::now();
  host::GraphicPtr body = sidemill::BuildRemovedBody(*job.engine, *job.drawing, job.area, job.passes);
  job.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  job.volume = body ? solids::Volume(*body).value_or(0) : 0;
  if (body && body->InDrawing()) body->Delete();
}

void BM_RemovedBodySide(benchmark::State& state) {
  BodyJob small = MakeBodyJob(2), large = MakeBodyJob(4);
  for (auto _ : state) {
    TimeBody(small);
    TimeBody(large);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["grid2_s"] = small.seconds / n;
  state.counters["grid4_s"] = large.seconds / n;
  state.counters["grid2_volume"] = small.volume;
  state.counters["grid4_volume"] = large.volume;
  state.counters["ratio"] = large.seconds / small.seconds;  // target: 8 at most
  for (auto* j : {&small, &large}) host::Application::Instance()->CloseDrawing(j->drawing);
}
BENCHMARK(BM_RemovedBodySide)->Unit(benchmark::kMillisecond);

}  // namespace
