// The palette window's full Refresh (node load and tree fill) followed by the property
// pane of the root group, in the properties view, on jobs of 100 and 1,000 operations over
// 10 tools and 5 groups. The time per operation at 1,000 should be at most 1.5 times that
// at 100: neither the tree fill nor the pane is quadratic. The program prints both times
// and their ratio after the benchmarks. It runs offscreen. The G-code generator answers the
// work offsets from the job's code system, as in the window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <map>

#include "Application.h"
#include "GCGenerator.h"
#include "NcJobStoreRegistration.h"
#include "NcPanelDlg.h"
#include "PlateJob.h"
#include "ObjectFactory.h"
#include "ScopedConfigDir.h"

namespace {

using com::Variant;

// A job of `ops` side-milling operations over 10 tools and 5 groups, made active.
void Job(int ops) {
  static std::map<int, std::shared_ptr<host::Drawing>> cache;
  auto& d = cache[ops];
  if (!d) {
    auto store = panelbench::NewPlateJob(d);
    for (int i = 0; i < ops; ++i) {
      auto bs = panelbench::NewSideMilling(i);
      bs->SetPropertyByName("CAM_ParentName", Variant("Plate"));
      bs->SetPropertyByName("OperationGroupName", Variant("Group " + std::to_string(i % 5)));
      bs->SetPropertyByName("Feed", Variant(100.0 + i % 7));
      store->InsertBlockSet(bs);
    }
  }
  host::Application::Instance()->SetActiveDrawing(d);
}

ncpanel::CNcPanelDlg& Palette() {
  static ncpanel::CNcPanelProfileInfo profile;
  static auto* parent = new QWidget;
  static auto* dialog = [] {
    auto* d = new ncpanel::CNcPanelDlg(nullptr, profile);
    d->CreatePanel(parent, 1);
    d->OnCommand(ncpanel::cmd::kViewProperties);
    return d;
  }();
  return *dialog;
}

// One Refresh and the root group's rows.
void RefreshAndRootRows() {
  ncpanel::CNcPanelDlg& dialog = Palette();
  dialog.Refresh();
  dialog.SelectNodeItem(dialog.Tree()->topLevelItem(0));
  dialog.ShowSelection();
}

void RefreshWithRootRows(benchmark::State& state) {
  const int ops = static_cast<int>(state.range(0));
  Job(ops);
  for (auto _ : state) RefreshAndRootRows();
  state.SetItemsProcessed(state.iterations() * ops);
}
BENCHMARK(RefreshWithRootRows)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

double PerOperation(int ops) {
  Job(ops);
  const auto start = std::chrono::steady_clock::now();
  RefreshAndRootRows();
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / ops;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  settings::ScopedConfigDir config;
  QApplication app(argc, argv);
  ncpostgen::RegisterNcPostGen();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PerOperation(100);  // warm up
  const double small = PerOperation(100), large = PerOperation(1000);
  std::printf(
      "palette refresh + root group rows: %.1f us/operation at 100, %.1f us/operation at 1000, "
      "ratio %.2f (at most 1.5)\n",
      small * 1e6, large * 1e6, large / small);
  return 0;
}
