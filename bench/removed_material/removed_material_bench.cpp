// Removed-material bodies of pocket toolpaths: a plunge, then cutting lines of 80 joined by
// half turns of radius 2, 200 and 2,000 segments. Flat, ball, bull-nose (corner radius 2)
// and tapered tools of diameter 10, each through RemovedMaterial; and as the baseline, the
// ball's sweeps united as they were before the stacked bodies, through the multi-argument
// union and one union at a time (200 segments only: they take minutes, the second most of
// an hour on a busy machine; --benchmark_filter=Mill leaves them out). Then every tool's
// body cut from the part's blank as the removed-material display cuts it (the body
// intersected with the blank, the blank less that), the body built beforehand and not timed
// (--benchmark_filter=Cut runs those alone); and the removed material given back to what
// stays, as an operation's regeneration gives it back before it cuts again, the cut not
// timed (--benchmark_filter=GiveBack); and the flat tool's whole regeneration, the material
// given back, the body built and cut again (--benchmark_filter=Regen). Each body and cut case
// runs kRuns times, the others once, and reports seconds per toolpath segment; a summary with
// the ratios of the medians follows, so that one busy moment of the machine does not decide a
// ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "ContourGeometry.h"
#include "RemovedMaterial.h"
#include "Solids.h"
#include "ToolSweep.h"

using namespace geometry;

namespace {

constexpr double kD = 10, kTop = 0, kBot = -5;

// A plunge and rows - 1 pairs of a line and a half turn, then the last line: 2·rows segments.
Contour Pocket(int rows) {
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
  for (int i = 0; i < rows; ++i) {
    double y = 4.0 * i;
    bool right = i % 2 == 0;
    line(right ? 0 : 80, y, kBot, right ? 80 : 0, y, kBot, 1);
    if (i == rows - 1) break;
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

ToolData Tool(const std::string& kind) {
  ToolData t;
  t.SubType = kind;
  t.Diameter = kD;
  t.Angle = 20 * kPi / 180;
  if (kind == "Bull Nose End Mill") t.CornerRadius = 2;
  if (kind == "Tapered End Mill") {
    t.TopDiameter = 10;
    t.BottomDiameter = 6;
    t.FluteLength = 15;
  }
  return t;
}

// How many times each body and cut case runs.
constexpr int kRuns = 5;

// Seconds per segment of each run, by case name and segment count.
std::map<std::pair<std::string, int>, std::vector<double>>& Results() {
  static std::map<std::pair<std::string, int>, std::vector<double>> r;
  return r;
}

void Report(benchmark::State& state, const std::string& name, int segments, double seconds,
            bool made) {
  if (!made) state.SkipWithError("no body");
  Results()[{name, segments}].push_back(seconds / segments);
  state.counters["s_per_segment"] = seconds / segments;
}

// One drawing with an operation's graphic set, a boolean server and the tool's body maker.
struct Setup {
  std::shared_ptr<host::Drawing> d = host::Drawing::Create();
  std::shared_ptr<host::GraphicSet> set = d->CreateGraphicSet();
  std::shared_ptr<solids::Boolean3D> server = std::make_shared<solids::Boolean3D>();
  RemovedMaterial rm;
  explicit Setup(const std::string& kind)
      : rm(RemovedMaterialForm::NcChainMill, Tool(kind), server) {
    set->AddGraphic(d->Graphics().Add("WFW50Polyline"));
  }
  host::GraphicPtr Body(const Contour& path) { return rm.RemovedBody(set, path, kD, kTop, kBot); }
};

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Body(benchmark::State& state, const std::string& kind, int segments) {
  solids::Register();
  Contour path = Pocket(segments / 2);
  for (auto _ : state) {
    Setup setup(kind);
    auto start = std::chrono::steady_clock::now();
    auto body = setup.Body(path);
    Report(state, kind, segments, Since(start), body != nullptr && !setup.rm.TimedOut());
  }
}

// A blank of 20 around the pocket of `rows` rows, from 10 below the final depth up to the
// material top.
host::GraphicPtr Blank(host::Drawing& d, int rows) {
  auto blank = d.Graphics().Add("WFW50Polyline");
  const double x0 = -20, y0 = -20, x1 = 100, y1 = 4.0 * rows + 16;
  for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
    blank->Vertices().Add(x, y, 0);
  blank->Vertices().Close();
  blank->Move(0, 0, kBot - 10);
  blank->SetProperty("Thickness", kTop - kBot + 10);
  blank->SetProperty("Solid", 1);
  return blank;
}

std::string CutName(const std::string& kind) {
  return "cut: " + kind;
}

std::string GiveBackName(const std::string& kind) {
  return "give back: " + kind;
}

// The cut, or with `giveBack` the removed material united back into what stays.
void Cut(benchmark::State& state, const std::string& kind, int segments, bool giveBack) {
  solids::Register();
  Contour path = Pocket(segments / 2);
  for (auto _ : state) {
    Setup setup(kind);
    setup.rm.SetTimeLimit(std::numeric_limits<double>::infinity());
    auto body = setup.Body(path);
    auto blank = Blank(*setup.d, segments / 2);
    if (!body) {
      Report(state, CutName(kind), segments, 0, false);
      continue;
    }
    auto start = std::chrono::steady_clock::now();
    setup.server->SetSwitchA(true);
    setup.server->SetSwitchB(false);
    auto removed = setup.server->Intersect(body, blank);
    auto rest = removed ? setup.server->Subtract(blank, removed) : nullptr;
    if (!giveBack || !rest) {
      Report(state, CutName(kind), segments, Since(start), rest != nullptr);
      continue;
    }
    start = std::chrono::steady_clock::now();
    auto whole = setup.server->AddBack(rest, removed);
    Report(state, GiveBackName(kind), segments, Since(start), whole != nullptr);
  }
}

std::string RegenName(const std::string& kind) {
  return "regeneration: " + kind;
}

// An operation's regeneration with the 3D model on: the removed material of the previous
// regeneration (made beforehand, not timed) given back to what stays, the body built again
// and cut from the blank.
void Regen(benchmark::State& state, const std::string& kind, int segments) {
  solids::Register();
  Contour path = Pocket(segments / 2);
  for (auto _ : state) {
    Setup setup(kind);
    setup.rm.SetTimeLimit(std::numeric_limits<double>::infinity());
    setup.server->SetSwitchA(true);
    setup.server->SetSwitchB(false);
    auto body = setup.Body(path);
    auto blank = Blank(*setup.d, segments / 2);
    auto removed = body ? setup.server->Intersect(body, blank) : nullptr;
    auto rest = removed ? setup.server->Subtract(blank, removed) : nullptr;
    if (!rest) {
      Report(state, RegenName(kind), segments, 0, false);
      continue;
    }
    auto start = std::chrono::steady_clock::now();
    auto whole = setup.server->AddBack(rest, removed);
    removed->Delete();
    auto again = whole ? setup.Body(path) : nullptr;
    auto cut = again ? setup.server->Intersect(again, whole) : nullptr;
    auto stays = cut ? setup.server->Subtract(whole, cut) : nullptr;
    Report(state, RegenName(kind), segments, Since(start), stays != nullptr);
  }
}

// The ball's body as the sweeps of its runs united, as RemovedMaterial built it before.
void UnitedBall(benchmark::State& state, bool oneAtATime, int segments) {
  solids::Register();
  Contour path = Pocket(segments / 2);
  for (auto _ : state) {
    auto d = host::Drawing::Create();
    auto scratch = d->AddFreeGraphic("GRAPHIC", 7);
    auto server = std::make_shared<solids::Boolean3D>();
    server->SetOneAtATime(oneAtATime);
    auto start = std::chrono::steady_clock::now();
    Contours runs = SplitIntoRuns(path, kBot, RemovedMaterialForm::NcChainMill);
    for (auto& run : runs.Cont) {
      FlattenShallowArcs(run, kD);
      JoinNearlyCollinearLines(run, kD);
      RemoveDuplicateSegments(run);
    }
    SweepSetting setting{Tool("Ball End Mill"), RemovedMaterialForm::NcChainMill, server};
    auto body = UnitedSweeps(runs, kTop, kBot, scratch->Graphics(), setting, server);
    double s = Since(start);
    Report(state, oneAtATime ? "united one at a time" : "united multi-argument", segments, s,
           body != nullptr);
  }
}

const char* const kKinds[] = {"Flat End Mill", "Ball End Mill", "Bull Nose End Mill",
                              "Tapered End Mill"};

void Register() {
  for (int segments : {200, 2000})
    for (const char* kind : kKinds)
      benchmark::RegisterBenchmark(
          (std::string("BM_") + kind + "/" + std::to_string(segments)).c_str(),
          [=](benchmark::State& s) { Body(s, kind, segments); })
          ->Iterations(kRuns)
          ->Unit(benchmark::kSecond);
  for (int segments : {200, 2000})
    for (const char* kind : kKinds)
      benchmark::RegisterBenchmark(
          (std::string("BM_Cut_") + kind + "/" + std::to_string(segments)).c_str(),
          [=](benchmark::State& s) { Cut(s, kind, segments, false); })
          ->Iterations(kRuns)
          ->Unit(benchmark::kSecond);
  for (int segments : {200, 2000})
    for (const char* kind : kKinds)
      benchmark::RegisterBenchmark(
          (std::string("BM_GiveBack_") + kind + "/" + std::to_string(segments)).c_str(),
          [=](benchmark::State& s) { Cut(s, kind, segments, true); })
          ->Iterations(1)
          ->Unit(benchmark::kSecond);
  for (int segments : {200, 2000})
    benchmark::RegisterBenchmark(
        (std::string("BM_Regen_") + kKinds[0] + "/" + std::to_string(segments)).c_str(),
        [=](benchmark::State& s) { Regen(s, kKinds[0], segments); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  for (bool one : {false, true})
    benchmark::RegisterBenchmark(
        one ? "BM_BallUnitedOneAtATime/200" : "BM_BallUnitedMultiArgument/200",
        [=](benchmark::State& s) { UnitedBall(s, one, 200); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
}

// The median of a case's runs, 0 when it did not run.
double Get(const std::string& name, int n) {
  auto it = Results().find({name, n});
  if (it == Results().end() || it->second.empty()) return 0.0;
  std::vector<double> runs = it->second;
  std::sort(runs.begin(), runs.end());
  const size_t m = runs.size() / 2;
  return runs.size() % 2 ? runs[m] : (runs[m - 1] + runs[m]) / 2;
}

// One row per tool kind of the cases named by `name`: seconds per segment at 200 and 2,000
// segments, their ratio, and each shaped tool's ratio to the flat tool.
void Ratios(const char* title, const std::function<std::string(const char*)>& name) {
  std::printf("\n%s\n", title);
  for (const char* kind : kKinds) {
    double a = Get(name(kind), 200), b = Get(name(kind), 2000);
    if (a == 0 && b == 0) continue;  // not run (filtered out)
    std::printf("%-20s 200: %.3g  2000: %.3g  2000/200: %.2f", kind, a, b, a > 0 ? b / a : 0.0);
    double fa = Get(name(kKinds[0]), 200), fb = Get(name(kKinds[0]), 2000);
    if (kind != kKinds[0] && (fa > 0 || fb > 0))
      std::printf("  /flat at 200: %.1f  at 2000: %.1f", fa > 0 ? a / fa : 0.0,
                  fb > 0 ? b / fb : 0.0);
    std::printf("\n");
  }
}

void Summary() {
  auto get = Get;
  Ratios(
      "bodies: seconds per segment, and ratios (targets: ball / flat <= 5, other shapes / flat <= "
      "20, "
      "2000 / 200 <= 2)",
      [](const char* kind) { return std::string(kind); });
  Ratios(
      "cut from the blank: seconds per segment, and ratios (targets: shaped / flat <= 5, "
      "2000 / 200 <= 2)",
      [](const char* kind) { return CutName(kind); });
  Ratios("given back to what stays: seconds per segment, and ratios",
         [](const char* kind) { return GiveBackName(kind); });
  const double r200 = get(RegenName(kKinds[0]), 200), r2000 = get(RegenName(kKinds[0]), 2000);
  if (r200 > 0 && r2000 > 0)
    std::printf(
        "\nflat pocket regenerated with the 3D model on (give back, body, cut): 200: %.3g s/segment"
        "  2000: %.3g s/segment, %.2f s in all  2000/200: %.2f (targets: <= 2 s, <= 1.5)\n",
        r200, r2000, r2000 * 2000, r2000 / r200);
  double ball = get("Ball End Mill", 200);
  for (const char* old : {"united multi-argument", "united one at a time"}) {
    double o = get(old, 200);
    if (o > 0 && ball > 0)
      std::printf("ball, %-22s 200: %.6f  its time / the stacked ball's: %.0f\n", old, o, o / ball);
  }
  double multi = get("united multi-argument", 200), single = get("united one at a time", 200);
  if (multi > 0 && single > 0)
    std::printf("one-at-a-time / multi-argument: %.2f\n", single / multi);
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Summary();
  return 0;
}
