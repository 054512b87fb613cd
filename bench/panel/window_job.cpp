// The host window with the palette docked, offscreen, on jobs of 1,000 and 10,000
// side-milling operations (10,000 and 100,000 graphics) read from drawing files. Each case
// measures both sizes in one run and prints them with "ratio", the time per operation (or
// per action) at 10,000 over that at 1,000:
// - OpenUntilIdle: the file opened until the window is idle, per operation (targets: 1,000
//   operations in at most 1 s, one palette rebuild, ratio at most 1.5);
// - PaletteSelection: one hundred operations chosen one after another in the palette's
//   tree, more than the view draws over its kept scene, the view painted after each
//   (targets: under 0.1 s at 10,000 operations, ratio at most 1.5);
// - Repaint: the whole view painted again after a zoom;
// - SimulatorPace: the simulator's tool played along an operation's toolpath, the view
//   painted at every position, the view left at the whole drawing (target: about 50
//   positions a second at 10,000 operations);
// - EditAndRegeneration: an operation's feed changed fifty times, its regeneration run and
//   the view painted each time (targets: under 1 s at 10,000 operations, ratio at most 1.5).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QTreeWidgetItem>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Application.h"
#include "GCGenerator.h"
#include "HostWindow.h"
#include "MessageSink.h"
#include "NcJobStoreRegistration.h"
#include "NcPanelApp.h"
#include "NcPanelDlg.h"
#include "ObjectFactory.h"
#include "Palette.h"
#include "PanelSite.h"
#include "PaletteWindow.h"
#include "PlateJob.h"
#include "ScopedConfigDir.h"
#include "SimPlayer.h"
#include "Simulator.h"
#include "SimulatorState.h"
#include "Solids.h"
#include "ViewWidget.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using com::Variant;

constexpr int kSmall = 1000, kLarge = 10000;
constexpr int kSelections = 100, kRepaints = 5, kEdits = 50, kPositions = 100;

struct Bench {
  hostwin::HostWindow* window = nullptr;
  ncpanel::CNcPanelApp* palette = nullptr;
  fs::path dir;
  std::map<int, fs::path> files;
};
Bench bench;

void Pump() {
  panelbench::ProcessEvents();
}

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

const fs::path& JobFile(int ops) {
  fs::path& p = bench.files[ops];
  if (p.empty()) {
    p = bench.dir / ("job-" + std::to_string(ops) + ".kcd");
    panelbench::WritePlateJobFile(ops, p);
  }
  return p;
}

struct Opened {
  host::Drawing& drawing;
  hostwin::ViewWidget& view;
  jobstore::NcJobStore& store;
};

// Opens the job of `ops` operations until the window is idle, runs `f` on it and closes it.
// Gives the seconds of the open; `rebuilds`, when given, the palette rebuilds it made.
double WithJob(int ops, const std::function<void(Opened&)>& f = {}, int32_t* rebuilds = nullptr) {
  const fs::path& path = JobFile(ops);
  const int32_t before = bench.palette->Dialog()->RebuildCount();
  const auto start = Clock::now();
  auto d = bench.window->OpenFile(path);
  Pump();
  const double seconds = Since(start);
  if (!d) throw std::runtime_error("the job of " + std::to_string(ops) + " operations did not open");
  if (rebuilds) *rebuilds = bench.palette->Dialog()->RebuildCount() - before;
  hostwin::ViewWidget* view = bench.window->ViewOf(d.get());
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  if (!view || !store || store->GetBlockSetsCount() != ops) throw std::runtime_error("the job opened incomplete");
  if (f) {
    Opened o{*d, *view, *store};
    f(o);
  }
  d->SetModified(false);
  bench.window->CloseDrawing(d);
  Pump();
  return seconds;
}

// Runs `measure` on both jobs; it gives the seconds of one action. Prints both (in ms), the
// palette rebuilds and the paints of the whole scene they made, and the ratio, per action or
// per operation as asked.
void BothSizes(benchmark::State& state, const std::string& unit, bool perOperation,
               const std::function<double(Opened&)>& measure) {
  for (auto _ : state) {
    try {
      double seconds[2] = {0, 0};
      int32_t rebuilds[2] = {0, 0}, scenes[2] = {0, 0};
      const int sizes[2] = {kSmall, kLarge};
      for (int k = 0; k < 2; ++k)
        WithJob(sizes[k], [&](Opened& o) {
          const int32_t before = bench.palette->Dialog()->RebuildCount(), painted = o.view.Scene().ScenePaints();
          seconds[k] = measure(o);
          rebuilds[k] = bench.palette->Dialog()->RebuildCount() - before;
          scenes[k] = o.view.Scene().ScenePaints() - painted;
        });
      for (int k = 0; k < 2; ++k) {
        const std::string n = "_N" + std::to_string(sizes[k]);
        state.counters[unit + n] = seconds[k] * 1e3;
        state.counters["palette_rebuilds" + n] = rebuilds[k];
        state.counters["whole_scene_paints" + n] = scenes[k];
      }
      const double scale = perOperation ? static_cast<double>(kSmall) / kLarge : 1.0;
      state.counters["ratio"] = seconds[0] > 0 ? seconds[1] * scale / seconds[0] : 0;
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
    }
  }
}

void BM_OpenUntilIdle(benchmark::State& state) {
  for (auto _ : state) {
    try {
      WithJob(kSmall);  // each size's first open also reads what later ones find ready
      WithJob(kLarge);
      int32_t rebuildsSmall = 0, rebuildsLarge = 0;
      const double a = WithJob(kSmall, {}, &rebuildsSmall), b = WithJob(kLarge, {}, &rebuildsLarge);
      state.counters["s_N1000"] = a;
      state.counters["s_N10000"] = b;
      state.counters["us_per_op_N1000"] = a / kSmall * 1e6;
      state.counters["us_per_op_N10000"] = b / kLarge * 1e6;
      state.counters["rebuilds_N1000"] = rebuildsSmall;
      state.counters["rebuilds_N10000"] = rebuildsLarge;
      state.counters["ratio"] = (b / kLarge) / (a / kSmall);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
    }
  }
}
BENCHMARK(BM_OpenUntilIdle)->Unit(benchmark::kMillisecond)->Iterations(1);

// The tree's rows without children: the operations.
void Leaves(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& out) {
  if (item->childCount() == 0) out.push_back(item);
  for (int i = 0; i < item->childCount(); ++i) Leaves(item->child(i), out);
}

void BM_PaletteSelection(benchmark::State& state) {
  BothSizes(state, "ms", false, [](Opened& o) {
    ncpanel::CNcPanelDlg& dialog = *bench.palette->Dialog();
    std::vector<QTreeWidgetItem*> rows;
    for (int i = 0; i < dialog.Tree()->topLevelItemCount(); ++i) Leaves(dialog.Tree()->topLevelItem(i), rows);
    if (rows.size() < kSelections) throw std::runtime_error("the palette shows too few operations");
    o.view.repaint();
    const auto start = Clock::now();
    for (int i = 0; i < kSelections; ++i) {
      dialog.SelectNodeItem(rows[(static_cast<size_t>(i) * 7919) % rows.size()]);
      Pump();
      o.view.repaint();
    }
    return Since(start) / kSelections;
  });
}
BENCHMARK(BM_PaletteSelection)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Repaint(benchmark::State& state) {
  BothSizes(state, "ms", false, [](Opened& o) {
    o.view.repaint();
    const auto start = Clock::now();
    for (int i = 0; i < kRepaints; ++i) {
      bench.window->Zoom(i % 2 == 0 ? 1.25 : 0.8);
      o.view.repaint();
    }
    return Since(start) / kRepaints;
  });
}
BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SimulatorPace(benchmark::State& state) {
  BothSizes(state, "ms_per_position", false, [](Opened& o) {
    auto op = o.store.GetBlockSetByInd(o.store.GetBlockSetsCount() / 2);
    cutsim::SimulatorState sim;
    sim.SimToolSubType = "Flat End Mill";
    sim.SimToolDiameter = 0.5;
    sim.SimToolLength = 3;
    int positions = 0;
    double seconds = 0;
    o.view.repaint();
    cutsim::SimulateOperationGraphic(sim, op->GetGraphic(), [&](cutsim::SimulatorState& s) {
      cutsim::SimPlayer player(s);
      cutsim::PlayerSession session(player);
      if (!s.SimToolBody) throw std::runtime_error("the simulator made no tool body");
      player.PlayForward();
      const auto start = Clock::now();
      while (positions < kPositions && player.Tick()) {
        o.view.repaint();
        ++positions;
      }
      seconds = Since(start);
    });
    if (positions < 10) throw std::runtime_error("the simulator played too few positions");
    return seconds / positions;
  });
}
BENCHMARK(BM_SimulatorPace)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EditAndRegeneration(benchmark::State& state) {
  BothSizes(state, "ms", false, [](Opened& o) {
    auto op = o.store.GetBlockSetByInd(o.store.GetBlockSetsCount() / 2);
    o.view.repaint();
    const auto start = Clock::now();
    for (int i = 0; i < kEdits; ++i) {
      op->SetPropertyByName("Feed", Variant(150.0 + i));
      op->GetGraphic()->Update();
      Pump();
      o.view.repaint();
    }
    return Since(start) / kEdits;
  });
}
BENCHMARK(BM_EditAndRegeneration)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  settings::ScopedConfigDir config;
  bench.dir = fs::temp_directory_path() / ("kcam-window-job-" + std::to_string(::getpid()));
  fs::create_directories(bench.dir / "user-data");
  ::setenv("KCAM_DATA_DIR", (bench.dir / "user-data").c_str(), 1);
  QApplication qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  auto previous = ui::InstallSink(std::make_shared<ui::RecordingSink>());
  jobstore::RegisterNcJobStore();
  ncpostgen::RegisterNcPostGen();
  ncpanel::RegisterPanelSite();
  solids::Register();
  int status = 0;
  auto palette = std::make_shared<ncpanel::CNcPanelApp>();
  hostwin::RegisterPalette(palette);
  {
    hostwin::HostWindow window(host::Application::Instance());
    panelbench::ShowWithPalette(window);
    bench.window = &window;
    bench.palette = palette.get();
    // The first job a window shows makes the palette fill itself once more on the next poll
    // of its commands; that is start-up, not the job: it is over before the measures.
    try {
      WithJob(kSmall, [](Opened&) {
        const auto start = Clock::now();
        while (Since(start) < 1.0) QApplication::processEvents();
      });
      benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      status = 1;
    }
    bench.window = nullptr;
  }
  hostwin::ClearPalettes();
  palette.reset();
  ui::InstallSink(previous);
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(bench.dir, ec);
  return status;
}
