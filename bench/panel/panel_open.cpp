// A job opened in the host window with the palette docked, until the window is idle: jobs
// of 1,000 and 10,000 side-milling operations, each with a toolpath of nine moves (10,000 and
// 100,000 graphics), read from a drawing file. Prints the seconds of each open, the palette
// rebuilds it made (one is enough), the time per operation and the ratio (at most 1.5; the
// open of 1,000 operations at most 1 s). It runs offscreen.
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Application.h"
#include "GCGenerator.h"
#include "HostWindow.h"
#include "MessageSink.h"
#include "NcJobStoreRegistration.h"
#include "NcPanelApp.h"
#include "ObjectFactory.h"
#include "Palette.h"
#include "PanelSite.h"
#include "PaletteWindow.h"
#include "PlateJob.h"
#include "ScopedConfigDir.h"

namespace {

namespace fs = std::filesystem;
using com::Variant;

void Pump() {
  panelbench::ProcessEvents();
}

struct Open {
  double seconds = 0;
  int32_t rebuilds = 0;
};

Open OpenJob(hostwin::HostWindow& window, ncpanel::CNcPanelApp& palette, const fs::path& path) {
  const int32_t before = palette.Dialog()->RebuildCount();
  const auto start = std::chrono::steady_clock::now();
  auto d = window.OpenFile(path);
  Pump();
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  Open o{spent.count(), palette.Dialog()->RebuildCount() - before};
  if (!d) return {};
  d->SetModified(false);
  window.CloseDrawing(d);
  Pump();
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  settings::ScopedConfigDir config;
  const fs::path dir = fs::temp_directory_path() / ("kcam-panel-open-" + std::to_string(::getpid()));
  fs::create_directories(dir / "user-data");
  ::setenv("KCAM_DATA_DIR", (dir / "user-data").c_str(), 1);
  QApplication qt(argc, argv);
  auto previous = ui::InstallSink(std::make_shared<ui::RecordingSink>());
  jobstore::RegisterNcJobStore();
  ncpostgen::RegisterNcPostGen();
  ncpanel::RegisterPanelSite();
  auto palette = std::make_shared<ncpanel::CNcPanelApp>();
  hostwin::RegisterPalette(palette);
  int status = 0;
  {
    hostwin::HostWindow window(host::Application::Instance());
    panelbench::ShowWithPalette(window);
    const int small = 1000, large = 10000;
    panelbench::WritePlateJobFile(small, dir / "small.kcd");
    panelbench::WritePlateJobFile(large, dir / "large.kcd");
    OpenJob(window, *palette, dir / "small.kcd");  // warm up
    const Open a = OpenJob(window, *palette, dir / "small.kcd");
    const Open b = OpenJob(window, *palette, dir / "large.kcd");
    if (a.seconds == 0 || b.seconds == 0) status = 1;
    const double perA = a.seconds / small, perB = b.seconds / large;
    std::printf(
        "open until idle: %d operations %.3f s (%d palette rebuilds), %d operations %.3f s (%d "
        "rebuilds); %.1f us/operation and %.1f us/operation, ratio %.2f (targets: 1,000 "
        "operations <= 1 s, one rebuild, ratio <= 1.5)\n",
        small, a.seconds, a.rebuilds, large, b.seconds, b.rebuilds, perA * 1e6, perB * 1e6,
        perB / perA);
  }
  hostwin::ClearPalettes();
  palette.reset();
  ui::InstallSink(previous);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return status;
}
