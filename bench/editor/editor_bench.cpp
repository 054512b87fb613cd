// Opening a large program in the G-code editor against a plain text view of the same size:
// A is AddText of the whole program, a scroll to the last line and one grab of the control;
// B is setPlainText, a scroll to the end and one grab of a plain view. C is Qt's own text
// insertion alone (a document with the plain-text layout, no view), the floor under both.
//
// Each case runs several times and the fastest run counts: on a shared machine other work
// only ever slows a run down, so the fastest is the closest to the program's own cost.
// Prints A / B for a million lines and A(1,000,000) / A(100,000), with the same ratio of
// B and C beside it, by wall clock and by the thread's processor time, and the growth of the
// editor's own work beyond Qt's insertion (A less C).
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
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

// "N123456 G01 X123.4567 Y-45.6789 F250." with the generator's classes per byte (only
// when asked: a million lines of them take gigabytes).
Program MakeProgram(int lines, bool withClasses) {
  Program p;
  p.text.reserve(static_cast<size_t>(lines) * 38);
  if (withClasses) p.classes.reserve(static_cast<size_t>(lines) * 38);
  auto add = [&](const std::string& word, int cls) {
    p.text += word;
    if (withClasses) p.classes.insert(p.classes.end(), word.size(), com::Variant(cls));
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

struct Timing {
  double wall = 1e300;  // seconds
  double cpu = 1e300;   // seconds of this thread's processor time
};

std::map<std::string, Timing> gFastest;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs `f` once, reports its wall time to the benchmark and keeps the fastest run of `key`.
template <class F>
void Measure(benchmark::State& state, const char* key, F&& f) {
  const auto wall = std::chrono::steady_clock::now();
  const double cpu = ThreadSeconds();
  f();
  Timing t{std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(),
           ThreadSeconds() - cpu};
  state.SetIterationTime(t.wall);
  Timing& best = gFastest[key + std::to_string(state.range(0))];
  best.wall = std::min(best.wall, t.wall);
  best.cpu = std::min(best.cpu, t.cpu);
}

void EditorOpen(benchmark::State& state) {
  Program p = MakeProgram(static_cast<int>(state.range(0)), true);
  com::Variant result(
      std::vector<com::Variant>{com::Variant(p.text), com::Variant(std::move(p.classes))});
  for (auto _ : state) {
    nceditor::CNcProgramEditorCtrl ctrl;
    ctrl.resize(1000, 700);
    ctrl.show();
    QApplication::processEvents();
    Measure(state, "A", [&] {
      ctrl.AddText(result);
      ctrl.ScrollText(ctrl.LineCount() - 1);
      benchmark::DoNotOptimize(ctrl.grab());
    });
  }
}

void PlainOpen(benchmark::State& state) {
  const QString text =
      QString::fromStdString(MakeProgram(static_cast<int>(state.range(0)), false).text);
  for (auto _ : state) {
    QPlainTextEdit view;
    view.resize(1000, 700);
    view.show();
    QApplication::processEvents();
    Measure(state, "B", [&] {
      view.setPlainText(text);
      view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
      benchmark::DoNotOptimize(view.grab());
    });
  }
}

void QtInsertion(benchmark::State& state) {
  const QString text =
      QString::fromStdString(MakeProgram(static_cast<int>(state.range(0)), false).text);
  for (auto _ : state) {
    QTextDocument doc;
    doc.setDocumentLayout(new QPlainTextDocumentLayout(&doc));
    doc.setUndoRedoEnabled(false);
    Measure(state, "C", [&] { QTextCursor(&doc).insertText(text); });
  }
}

// Five runs of 100,000 lines and three of a million, for each case.
#define KCAM_EDITOR_SIZES(name)                                                                \
  BENCHMARK(name)->Arg(100000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond); \
  BENCHMARK(name)->Arg(1000000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond)
KCAM_EDITOR_SIZES(EditorOpen);
KCAM_EDITOR_SIZES(PlainOpen);
KCAM_EDITOR_SIZES(QtInsertion);

// The ratio of the fastest runs of two keys, by wall clock and by processor time.
void PrintRatio(const char* label, const std::string& a, const std::string& b, const char* target) {
  if (!gFastest.count(a) || !gFastest.count(b)) return;
  std::printf("%s: %.2f (processor time %.2f)%s\n", label, gFastest[a].wall / gFastest[b].wall,
              gFastest[a].cpu / gFastest[b].cpu, target);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [key, t] : gFastest)
    std::printf("fastest %s: %.3f s (processor %.3f s)\n", key.c_str(), t.wall, t.cpu);
  PrintRatio("A / B (1,000,000 lines)", "A1000000", "B1000000", " (target at most 2.0)");
  PrintRatio("A(1,000,000) / A(100,000)", "A1000000", "A100000",
             " (target at most 15: 1.5 per line for ten times the lines)");
  // The editor's own work beyond Qt's insertion of the same text, which sets the floor.
  if (gFastest.count("A1000000") && gFastest.count("A100000") && gFastest.count("C1000000") &&
      gFastest.count("C100000"))
    std::printf("(A - C)(1,000,000) / (A - C)(100,000): %.2f (the editor's own work)\n",
                (gFastest["A1000000"].wall - gFastest["C1000000"].wall) /
                    (gFastest["A100000"].wall - gFastest["C100000"].wall));
  // How far Qt itself is from linear on this machine, to read the ratio above by.
  PrintRatio("B(1,000,000) / B(100,000)", "B1000000", "B100000", " (plain view, for reference)");
  PrintRatio("C(1,000,000) / C(100,000)", "C1000000", "C100000",
             " (Qt's text insertion alone, for reference)");
  return 0;
}
