// Opening a large program in the G-code editor against a plain text view of the same size:
// A is AddText of the whole program, a scroll to the last line and one grab of the control;
// B is setPlainText, a scroll to the end and one grab of a plain view. Prints A / B for a
// million lines and A(1,000,000) / A(100,000), and B(1,000,000) / B(100,000) beside it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "NcProgramEditorCtrl.h"

namespace {

struct Program {
  std::string text;
  std::vector<com::Variant> classes;
};

// "N123456 G01 X123.4567 Y-45.6789 F250." with the generator's classes per byte.
Program MakeProgram(int lines) {
  Program p;
  p.text.reserve(static_cast<size_t>(lines) * 38);
  p.classes.reserve(static_cast<size_t>(lines) * 38);
  auto add = [&](const std::string& word, int cls) {
    p.text += word;
    p.classes.insert(p.classes.end(), word.size(), com::Variant(cls));
  };
  char n[16];
  for (int i = 0; i < lines; ++i) {
    std::snprintf(n, sizeof n, "N%06d", i % 1000000);
    add(n, 5);
    add(" ", 0);
    add("G01", 2);
    add(" ", 0);
    add("X123.4567 Y-45.6789", 4);
    add(" ", 0);
    add("F250.", 5);
    if (i + 1 < lines) add("\n", 0);
  }
  return p;
}

std::map<std::string, double> gSeconds;

template <class F>
double Seconds(F&& f) {
  auto begin = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

void EditorOpen(benchmark::State& state) {
  Program p = MakeProgram(static_cast<int>(state.range(0)));
  com::Variant result(std::vector<com::Variant>{com::Variant(p.text), com::Variant(p.classes)});
  for (auto _ : state) {
    nceditor::CNcProgramEditorCtrl ctrl;
    ctrl.resize(1000, 700);
    ctrl.show();
    QApplication::processEvents();
    double s = Seconds([&] {
      ctrl.AddText(result);
      ctrl.ScrollText(ctrl.LineCount() - 1);
      benchmark::DoNotOptimize(ctrl.grab());
    });
    state.SetIterationTime(s);
    gSeconds["A" + std::to_string(state.range(0))] = s;
  }
}

void PlainOpen(benchmark::State& state) {
  Program p = MakeProgram(static_cast<int>(state.range(0)));
  QString text = QString::fromStdString(p.text);
  for (auto _ : state) {
    QPlainTextEdit view;
    view.resize(1000, 700);
    view.show();
    QApplication::processEvents();
    double s = Seconds([&] {
      view.setPlainText(text);
      view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
      benchmark::DoNotOptimize(view.grab());
    });
    state.SetIterationTime(s);
    gSeconds["B" + std::to_string(state.range(0))] = s;
  }
}

BENCHMARK(EditorOpen)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PlainOpen)->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gSeconds.count("A1000000") && gSeconds.count("B1000000"))
    std::printf("A / B (1,000,000 lines): %.2f (target at most 2.0)\n",
                gSeconds["A1000000"] / gSeconds["B1000000"]);
  if (gSeconds.count("A1000000") && gSeconds.count("A100000"))
    std::printf("A(1,000,000) / A(100,000): %.2f (target at most 12)\n",
                gSeconds["A1000000"] / gSeconds["A100000"]);
  // How far plain text itself is from linear on this machine, to read the ratio above by.
  if (gSeconds.count("B1000000") && gSeconds.count("B100000"))
    std::printf("B(1,000,000) / B(100,000): %.2f (plain text, for reference)\n",
                gSeconds["B1000000"] / gSeconds["B100000"]);
  return 0;
}
