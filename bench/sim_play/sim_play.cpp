// Playing the simulator's tool body along long toolpaths (10,000 and 100,000 moves of
// alternating feed lines and quarter arcs) with the delay at 0, a flat end mill body.
// - Painted: the first 100 moves played, each position painted unshaded into a 1600 x 1000
//   view image of the first moves' region. Gives frames per second at 10,000 moves and the
//   time per frame over one plain paint of the same view at both sizes (target: at most 2).
// - Whole: the play from the first move to the last, every position drawn into the drawing
//   (body moved, move highlighted) without painting, at both sizes. Gives the time per
//   move at both sizes and their ratio (target: at most 1.5).
// - Whole paint: one plain paint with the whole toolpath in the window, at both sizes.
// The toolpath is one graphic whose children are the moves; a paint draws only the runs of
// moves in the window, so a plain paint of the first moves' region takes about the same
// time at both sizes (both are printed), while a paint of the whole toolpath grows with it.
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
// The moves played painted, and the region of the view that holds them (a move goes 1 to
// the right, every second one 1 up as well).
constexpr int kPaintedMoves = 100;
constexpr double kRegionWidth = kPaintedMoves, kRegionHeight = kPaintedMoves / 2.0;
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
  double secondsPerMove = 0, secondsPerFrame = 0, plainPaint = 0, wholePaint = 0;
  int frames = 0, positions = 0;
};

// The whole toolpath in the window: every move is drawn.
void ShowWhole(host::View& view, const host::Graphic& op) {
  const host::Box3 box = op.BoundingBox();
  view.SetViewMatrix(
      host::Matrix4::Translation(-(box.min.x + box.max.x) / 2, -(box.min.y + box.max.y) / 2, 0));
  view.SetWindow(kImageWidth, kImageHeight,
                 1.1 * std::max((box.max.x - box.min.x) / kImageWidth,
                                (box.max.y - box.min.y) / kImageHeight));
}

void ShowRegion(host::View& view) {
  view.SetViewMatrix(host::Matrix4::Translation(-kRegionWidth / 2, -kRegionHeight / 2, 0));
  view.SetWindow(kImageWidth, kImageHeight, kRegionWidth * 1.1 / kImageWidth);
}

// The mean time of a plain paint (frames are timed by their mean too: paints of one
// view vary by half from one to the next).
double MeanPlainPaint(QImage& image, const host::Drawing& d, const host::View& view) {
  hostwin::PaintView(image, d, view, {});  // the index is built at the first paint
  const auto start = Clock::now();
  for (int i = 0; i < kPlainPaints; ++i) hostwin::PaintView(image, d, view, {});
  return std::chrono::duration<double>(Clock::now() - start).count() / kPlainPaints;
}

PlayResult Play(int moves, benchmark::State& bench) {
  auto app = host::Application::Create();
  auto drawing = app->NewDrawing();
  auto op = benchsim::MakeOperation(*drawing, moves);
  auto view = drawing->ActiveView();
  ShowRegion(*view);
  QImage image(kImageWidth, kImageHeight, QImage::Format_RGB32);
  PlayResult result;
  ShowWhole(*view, *op);
  result.wholePaint = MeanPlainPaint(image, *drawing, *view);
  ShowRegion(*view);
  result.plainPaint = MeanPlainPaint(image, *drawing, *view);
  cutsim::SimulatorState sim;
  sim.SimToolSubType = "Flat End Mill";
  sim.SimToolDiameter = 0.5;
  sim.SimToolLength = 3;
  cutsim::SimulateOperationGraphic(sim, op, [&](cutsim::SimulatorState& s) {
    cutsim::SimPlayer player(s);
    cutsim::PlayerSession session(player);
    if (!s.SimToolBody) bench.SkipWithError("no tool body");
    player.PlayForward();
    auto start = Clock::now();
    while (player.MoveIndex() < kPaintedMoves && player.Tick()) {
      hostwin::PaintView(image, *drawing, *view, {});
      ++result.frames;
    }
    const double painted = std::chrono::duration<double>(Clock::now() - start).count();
    result.secondsPerFrame = result.frames > 0 ? painted / result.frames : 0;

    player.BeginPoint();
    player.PlayForward();
    start = Clock::now();
    while (player.Tick()) ++result.positions;
    const double whole = std::chrono::duration<double>(Clock::now() - start).count();
    // Every line gives at least two positions and every arc three.
    if (result.positions < 2 * moves) bench.SkipWithError("the play did not reach the last move");
    result.secondsPerMove = whole / moves;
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
  state.counters["paint_ms_10k"] = small.plainPaint * 1e3;
  state.counters["paint_ms_100k"] = large.plainPaint * 1e3;
  state.counters["whole_paint_ms_10k"] = small.wholePaint * 1e3;
  state.counters["whole_paint_ms_100k"] = large.wholePaint * 1e3;
  state.counters["frame_over_paint_10k"] = small.plainPaint > 0 ? small.secondsPerFrame / small.plainPaint : 0;
  state.counters["frame_over_paint_100k"] = large.plainPaint > 0 ? large.secondsPerFrame / large.plainPaint : 0;
  state.counters["positions_10k"] = small.positions;
  state.counters["positions_100k"] = large.positions;
  state.counters["us_per_move_10k"] = small.secondsPerMove * 1e6;
  state.counters["us_per_move_100k"] = large.secondsPerMove * 1e6;
  state.counters["move_ratio"] = small.secondsPerMove > 0 ? large.secondsPerMove / small.secondsPerMove : 0;
}
BENCHMARK(BM_SimPlay)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
