// Painting seeded drawings of N graphics (half lines, a quarter circles, a quarter arcs)
// into a 1600 x 1000 image: at fit, and zoomed to a 50 x 50 world window at the middle.
// The field grows with N (1,000 x 1,000 at N = 10,000) so that the graphics are as dense
// at both sizes: the zoomed window then holds about as many graphics at N = 100,000 as at
// N = 10,000, and only a paint that walked the off-screen graphics would take longer. At
// fit every graphic is drawn, so that paint is linear at best.
// Each benchmark paints both sizes in one run and prints their times and the ratio
// (targets: at fit at most 12, zoomed at most 2).
// Through the view's kept scene, at fit: selecting one graphic after another (what a
// selection in the palette asks of the view), and a frame of the simulator (one graphic
// moved, another highlighted); each is timed beside a paint of the whole drawing (targets:
// a selection under 0.1 s at 100,000 graphics, a frame at least 50 per second there).
// Jobs of 1,000 and 10,000 operations laid out on a grid, each a graphic holding a
// toolpath of six lines and two arcs (10 graphics an operation): a whole paint at fit, and
// the view zoomed in and out and panned at fit through the view's kept scene, as the window
// does. Each prints both sizes and "ratio", the time per graphic at 10,000 operations over
// that at 1,000 (targets at 10,000 operations: a whole paint at most 0.1 s, a zoom or pan
// at most 0.05 s; a ratio of at most 1.2).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <random>

#include "Camera.h"
#include "HostBuilders.h"
#include "MathConstants.h"
#include "ViewPainter.h"

namespace {

using Clock = std::chrono::steady_clock;

// The side of the field that holds n graphics as densely as 10,000 in 1,000 x 1,000.
double FieldSide(int n) {
  return 1000.0 * std::sqrt(n / 10000.0);
}

std::shared_ptr<host::Drawing> MakeDrawing(int n) {
  auto d = host::Drawing::Create();
  d->AddView("View1");
  std::mt19937 random(20261217);
  std::uniform_real_distribution<double> at(0, FieldSide(n)), size(0.5, 5);
  for (int i = 0; i < n; ++i) {
    double x = at(random), y = at(random), s = size(random);
    if (i % 2 == 0) {
      auto g = d->Graphics().Add("WFW50Polyline");
      g->Vertices().Add(x, y, 0);
      g->Vertices().Add(x + s, y + s / 2, 0);
    } else if (i % 4 == 1) {
      host::testing::AddCircle(d->Graphics(), x, y, s);
    } else {
      host::testing::AddArc(d->Graphics(), x, y, s, 0, 2);
    }
  }
  return d;
}

std::shared_ptr<host::Drawing>& Cached(int n) {
  static std::map<int, std::shared_ptr<host::Drawing>> cache;
  auto& d = cache[n];
  if (!d) d = MakeDrawing(n);
  return d;
}

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "host_redraw";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
  }
}

// The best of `paints` paints of the drawing of n graphics, in seconds.
double BestPaint(int n, bool zoomed, int paints) {
  auto& d = Cached(n);
  auto view = d->ActiveView();
  view->SetWindow(1600, 1000, 1);
  hostwin::Fit(*d, *view);
  if (zoomed) {
    const double middle = FieldSide(n) / 2;
    view->SetViewMatrix(host::Matrix4::Translation(-middle, -middle, 0));
    view->SetWindow(1600, 1000, 50.0 / 1000);
  }
  QImage image(1600, 1000, QImage::Format_RGB32);
  // The drawing's index is built once, when the window first shows the drawing; the
  // paints after it are measured.
  hostwin::PaintView(image, *d, *view, {});
  double best = 1e9;
  for (int i = 0; i < paints; ++i) {
    auto start = Clock::now();
    hostwin::PaintView(image, *d, *view, {});
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

void Paint(benchmark::State& state, bool zoomed) {
  EnsureApplication();
  // A paint is short and the machine may be busy: the best of several is the paint.
  const int paints = zoomed ? 50 : 5;
  double small = 0, large = 0;
  for (auto _ : state) {
    small = BestPaint(10000, zoomed, paints);
    large = BestPaint(100000, zoomed, paints);
  }
  state.counters["ms_10000"] = small * 1e3;
  state.counters["ms_100000"] = large * 1e3;
  state.counters["ratio"] = large / small;
}

void PaintAtFit(benchmark::State& state) {
  Paint(state, false);
}
void PaintZoomed(benchmark::State& state) {
  Paint(state, true);
}

// The mean time of `rounds` repaints through a kept scene, each after `change(i)`.
template <typename Change>
double MeanKeptRepaint(int n, int rounds, Change change) {
  auto& d = Cached(n);
  auto view = d->ActiveView();
  view->SetWindow(1600, 1000, 1);
  hostwin::Fit(*d, *view);
  QImage image(1600, 1000, QImage::Format_RGB32);
  hostwin::SceneCache cache;
  cache.Paint(image, *d, *view, {});
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    change(*d, i);
    cache.Paint(image, *d, *view, {});
  }
  const double mean = std::chrono::duration<double>(Clock::now() - start).count() / rounds;
  d->Selection().Clear();
  d->SetHighlight(nullptr);
  return mean;
}

// Graphics spread over the drawing, one per round.
host::GraphicPtr Spread(host::Drawing& d, int i) {
  const auto& all = d.Graphics().All();
  return all[(static_cast<size_t>(i) * 7919) % all.size()];
}

// A toolpath of 100 moves in a corner of the field, made once per drawing.
const host::GraphicPtr& ToolpathOf(host::Drawing& d) {
  static std::map<const host::Drawing*, host::GraphicPtr> paths;
  auto& path = paths[&d];
  if (!path) {
    path = d.Graphics().Add("WFW50Polyline");
    for (int i = 0; i < 100; ++i) {
      auto move = path->Graphics().Add("WFW50Polyline");
      move->Vertices().Add(i, 0, 0);
      move->Vertices().Add(i + 1, (i % 2) * 1.0, 0);
    }
  }
  return path;
}

void KeptRepaint(benchmark::State& state, bool frames) {
  EnsureApplication();
  constexpr int kRounds = 20;
  auto select = [](host::Drawing& d, int i) {
    d.Selection().Clear();
    d.Selection().AddGraphic(Spread(d, i));
  };
  // The tool is the first graphic, moved a little each frame; the move played, one of the
  // moves of a toolpath, is lit and drawn wider, as the simulator does.
  auto frame = [](host::Drawing& d, int i) {
    const host::GraphicPtr& path = ToolpathOf(d);
    d.Graphics().All().front()->Move(0.5, 0, 0);
    const auto& moves = path->Graphics().All();
    if (i > 0) moves[static_cast<size_t>(i - 1) % moves.size()]->SetPenWidth(0);
    moves[static_cast<size_t>(i) % moves.size()]->SetPenWidth(0.5);
    d.SetHighlight(moves[static_cast<size_t>(i) % moves.size()]);
  };
  double small = 0, large = 0, smallWhole = 0, largeWhole = 0;
  if (frames)
    for (int n : {10000, 100000}) ToolpathOf(*Cached(n));
  for (auto _ : state) {
    smallWhole = BestPaint(10000, false, 3);
    largeWhole = BestPaint(100000, false, 3);
    small = frames ? MeanKeptRepaint(10000, kRounds, frame) : MeanKeptRepaint(10000, kRounds, select);
    large = frames ? MeanKeptRepaint(100000, kRounds, frame) : MeanKeptRepaint(100000, kRounds, select);
  }
  state.counters["ms_10000"] = small * 1e3;
  state.counters["ms_100000"] = large * 1e3;
  state.counters["whole_ms_100000"] = largeWhole * 1e3;
  state.counters["over_whole_10000"] = small / smallWhole;
  state.counters["over_whole_100000"] = large / largeWhole;
  state.counters["ratio"] = large / small;
  if (frames) state.counters["frames_per_s_100000"] = 1 / large;
}

void SelectOneAfterAnother(benchmark::State& state) {
  KeptRepaint(state, false);
}
void SimulatorFrame(benchmark::State& state) {
  KeptRepaint(state, true);
}

// A job of `ops` operations on a square grid of cells 10 apart: each operation a graphic
// with a "Trajectory" child of six lines and two quarter arcs around its cell.
std::shared_ptr<host::Drawing> MakeJob(int ops) {
  auto d = host::Drawing::Create();
  d->AddView("View1");
  const int side = static_cast<int>(std::ceil(std::sqrt(ops)));
  for (int i = 0; i < ops; ++i) {
    const double x = 10.0 * (i % side), y = 10.0 * (i / side);
    auto op = d->Graphics().Add("GRAPHIC");
    auto path = op->Graphics().Add("GRAPHIC");
    path->SetName("Trajectory");
    auto line = [&](double x0, double y0, double x1, double y1) {
      auto g = path->Graphics().Add("WFW50Polyline");
      g->Vertices().Add(x + x0, y + y0, 0);
      g->Vertices().Add(x + x1, y + y1, 0);
    };
    line(1, 0, 7, 0);
    host::testing::AddArc(path->Graphics(), x + 7, y + 1, 1, -kcam::kPi / 2, 0);
    line(8, 1, 8, 7);
    host::testing::AddArc(path->Graphics(), x + 7, y + 7, 1, 0, kcam::kPi / 2);
    line(7, 8, 1, 8);
    line(1, 8, 1, 0.5);
    line(1, 0.5, 4, 4);
    line(4, 4, 1, 0);
  }
  return d;
}

std::shared_ptr<host::Drawing>& CachedJob(int ops) {
  static std::map<int, std::shared_ptr<host::Drawing>> cache;
  auto& d = cache[ops];
  if (!d) d = MakeJob(ops);
  return d;
}

constexpr int kSmallJob = 1000, kLargeJob = 10000;

void PrintBoth(benchmark::State& state, const double (&seconds)[2]) {
  state.counters["ms_1000_ops"] = seconds[0] * 1e3;
  state.counters["ms_10000_ops"] = seconds[1] * 1e3;
  state.counters["ratio"] = seconds[1] / seconds[0] * kSmallJob / kLargeJob;
}

// A whole paint of the job at fit, the best of `paints` after the first, which also shows
// the drawing's first paint (everything measured and drawn for the first time).
double JobPaint(int ops, int paints, double& first) {
  auto& d = CachedJob(ops);
  auto view = d->ActiveView();
  view->SetViewMatrix(host::Matrix4{});
  view->SetWindow(1600, 1000, 1);
  hostwin::Fit(*d, *view);
  QImage image(1600, 1000, QImage::Format_RGB32);
  auto start = Clock::now();
  hostwin::PaintView(image, *d, *view, {});
  first = std::chrono::duration<double>(Clock::now() - start).count();
  double best = 1e9;
  for (int i = 0; i < paints; ++i) {
    start = Clock::now();
    hostwin::PaintView(image, *d, *view, {});
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

void JobPaintAtFit(benchmark::State& state) {
  EnsureApplication();
  double seconds[2] = {0, 0}, first[2] = {0, 0};
  for (auto _ : state) {
    seconds[0] = JobPaint(kSmallJob, 5, first[0]);
    seconds[1] = JobPaint(kLargeJob, 5, first[1]);
  }
  PrintBoth(state, seconds);
  state.counters["first_ms_10000_ops"] = first[1] * 1e3;
}

// The mean of zooms in and out by 1.25 about the window's middle and pans by 40 x 25
// pixels there and back, each painted through a kept scene, from the job at fit.
double JobZoomAndPan(int ops, int rounds) {
  auto& d = CachedJob(ops);
  auto view = d->ActiveView();
  view->SetViewMatrix(host::Matrix4{});
  view->SetWindow(1600, 1000, 1);
  hostwin::Fit(*d, *view);
  QImage image(1600, 1000, QImage::Format_RGB32);
  hostwin::SceneCache cache;
  cache.Paint(image, *d, *view, {});
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    switch (i % 4) {
      case 0: hostwin::ZoomAbout(*view, 1.25, 800, 500); break;
      case 1: hostwin::ZoomAbout(*view, 0.8, 800, 500); break;
      case 2: hostwin::Pan(*view, 40, 25); break;
      default: hostwin::Pan(*view, -40, -25); break;
    }
    cache.Paint(image, *d, *view, {});
  }
  return std::chrono::duration<double>(Clock::now() - start).count() / rounds;
}

void JobZoomAndPanAtFit(benchmark::State& state) {
  EnsureApplication();
  double seconds[2] = {0, 0};
  for (auto _ : state) {
    seconds[0] = JobZoomAndPan(kSmallJob, 40);
    seconds[1] = JobZoomAndPan(kLargeJob, 20);
  }
  PrintBoth(state, seconds);
}

BENCHMARK(PaintAtFit)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SelectOneAfterAnother)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SimulatorFrame)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PaintZoomed)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(JobPaintAtFit)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(JobZoomAndPanAtFit)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
