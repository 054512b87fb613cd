// Playing the simulator's tool body along long toolpaths (10,000 and 100,000 moves of
// alternating feed lines and quarter arcs) with the delay at 0, each position painted
// unshaded into a 1600 x 1000 view image. The view shows the first moves' region in both
// drawings, so a paint costs the same at both sizes and only a play that walked the whole
// toolpath at each position would take longer at 100,000.
// Prints frames per second, the time per frame over one plain paint of the same view
// (target: at most 2) and the time per move at both sizes with their ratio (at most 1.5).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <chrono>

#include "Application.h"
#include "Camera.h"
#include "SimPlayer.h"
#include "SimToolpath.h"
#include "Simulator.h"
#include "Solids.h"
#include "ViewPainter.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kImageWidth = 1600, kImageHeight = 1000;
// The moves played at each size, and the region of the view that holds them.
constexpr int kPlayedMoves = 100;
constexpr double kRegionWidth = kPlayedMoves, kRegionHeight = kPlayedMoves / 2.0;
constexpr int kPlainPaints = 20;

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "sim_play";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
  }
}

struct PlayResult {
  double secondsPerMove = 0, secondsPerFrame = 0, plainPaint = 0;
  int frames = 0;
};

void ShowRegion(host::View& view) {
  view.SetViewMatrix(host::Matrix4::Translation(-kRegionWidth / 2, -kRegionHeight / 2, 0));
  view.SetWindow(kImageWidth, kImageHeight, kRegionWidth * 1.1 / kImageWidth);
}

double BestPlainPaint(QImage& image, const host::Drawing& d, const host::View& view) {
  hostwin::PaintView(image, d, view, {});  // the index is built at the first paint
  double best = 1e9;
  for (int i = 0; i < kPlainPaints; ++i) {
    const auto start = Clock::now();
    hostwin::PaintView(image, d, view, {});
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

PlayResult Play(int moves, benchmark::State& bench) {
  auto app = host::Application::Create();
  auto drawing = app->NewDrawing();
  auto op = benchsim::MakeOperation(*drawing, moves);
  auto view = drawing->ActiveView();
  ShowRegion(*view);
  QImage image(kImageWidth, kImageHeight, QImage::Format_RGB32);
  PlayResult result;
  result.plainPaint = BestPlainPaint(image, *drawing, *view);
  cutsim::SimulatorState sim;
  sim.SimToolSubType = "Flat End Mill";
  sim.SimToolDiameter = 0.5;
  sim.SimToolLength = 3;
  cutsim::SimulateOperationGraphic(sim, op, [&](cutsim::SimulatorState& s) {
    cutsim::SimPlayer player(s);
    cutsim::PlayerSession session(player);
    if (!s.SimToolBody) bench.SkipWithError("no tool body");
    player.PlayForward();
    const auto start = Clock::now();
    while (player.MoveIndex() < kPlayedMoves && player.Tick()) {
      hostwin::PaintView(image, *drawing, *view, {});
      ++result.frames;
    }
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    result.secondsPerMove = took / kPlayedMoves;
    result.secondsPerFrame = result.frames > 0 ? took / result.frames : 0;
  });
  app->CloseDrawing(drawing);
  return result;
}

void BM_SimPlay(benchmark::State& state) {
  EnsureApplication();
  solids::Register();
  PlayResult small, large;
  for (auto _ : state) {
    small = Play(10000, state);
    large = Play(100000, state);
  }
  state.counters["frames_per_s_10k"] = small.secondsPerFrame > 0 ? 1 / small.secondsPerFrame : 0;
  state.counters["frame_over_paint"] = small.plainPaint > 0 ? small.secondsPerFrame / small.plainPaint : 0;
  state.counters["us_per_move_10k"] = small.secondsPerMove * 1e6;
  state.counters["us_per_move_100k"] = large.secondsPerMove * 1e6;
  state.counters["move_ratio"] = small.secondsPerMove > 0 ? large.secondsPerMove / small.secondsPerMove : 0;
}
BENCHMARK(BM_SimPlay)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
