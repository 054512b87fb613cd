// Painting seeded drawings of N graphics (half lines, a quarter circles, a quarter arcs)
// in a 1,000 x 1,000 field into a 1600 x 1000 image: at fit, and zoomed to a 50 x 50
// world window. The ratio of the times at N = 100,000 and N = 10,000 tells whether a
// paint walks every graphic (the fit ratio is about 10) or only what is on screen.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <map>
#include <random>

#include "Camera.h"
#include "HostBuilders.h"
#include "ViewPainter.h"

namespace {

std::shared_ptr<host::Drawing> MakeDrawing(int n) {
  auto d = host::Drawing::Create();
  d->AddView("View1");
  std::mt19937 random(20261217);
  std::uniform_real_distribution<double> at(0, 1000), size(0.5, 5);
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

void Paint(benchmark::State& state, bool zoomed) {
  static int argc = 1;
  static char name[] = "host_redraw";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
  }
  auto& d = Cached(static_cast<int>(state.range(0)));
  auto view = d->ActiveView();
  view->SetWindow(1600, 1000, 1);
  hostwin::Fit(*d, *view);
  if (zoomed) {
    view->SetViewMatrix(host::Matrix4::Translation(-500, -500, 0));
    view->SetWindow(1600, 1000, 50.0 / 1000);
  }
  QImage image(1600, 1000, QImage::Format_RGB32);
  // The drawing's index is built once, when the window first shows the drawing; the
  // paints after it are measured.
  hostwin::PaintView(image, *d, *view, {});
  for (auto _ : state) hostwin::PaintView(image, *d, *view, {});
}

void PaintAtFit(benchmark::State& state) { Paint(state, false); }
void PaintZoomed(benchmark::State& state) { Paint(state, true); }

BENCHMARK(PaintAtFit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintZoomed)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
