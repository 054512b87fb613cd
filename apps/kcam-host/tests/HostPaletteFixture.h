#pragma once
// The host window with the CAM palette and every engine of `kcam`, over a private copy of
// the CAM folder, for tests that drive the palette as a user would; messages go to a
// recording sink.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "HostWindow.h"
#include "HostWindowServices.h"
#include "JobCommands.h"
#include "MessageSink.h"
#include "NcPanelApp.h"
#include "Palette.h"
#include "PanelSite.h"
#include "Profile.h"
#include "ScopedConfigDir.h"
#include "ShippedCamCopy.h"

namespace hostpalette {

namespace fs = std::filesystem;

inline std::string Lf(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

inline std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void Pump() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Long enough for the palette's command-state timer to have seen the drawing.
inline constexpr int kSettleMs = 1200;

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "HostPaletteTests";
  static char* argv[] = {name, nullptr};
  static auto* app = new QApplication(argc, argv);
  return *app;
}

class HostPaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    work = fs::temp_directory_path() / ("kcam-host-palette-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    // A read-only copy of the shipped CAM folder: the palette writes into the user's.
    shippedCam = std::make_unique<hosttest::ShippedCamCopy>(
        fs::path(KCAM_SOURCE_DIR) / "data" / "CAM", work / "CAM");
    ::setenv("KCAM_HOME", (work / "CAM").c_str(), 1);
    kcamjob::RegisterComponents();
    hostwin::ClearPalettes();
    ncpanel::RegisterNcPanel();
    ncpanel::SetNotFirstRun();
    ncpanel::WriteProfileValue("m_bShowNcSplash", int32_t{0}, ncpanel::kCommonSection);
    window = std::make_unique<hostwin::HostWindow>(host::Application::Instance());
    // After the window, whose own sink would show boxes that nobody closes.
    previous = ui::InstallSink(messages);
    window->resize(1100, 800);
    window->LoadPalettes();
    window->show();
    Pump();
  }
  void TearDown() override {
    ui::InstallSink(previous);
    window.reset();
    auto app = host::Application::Instance();
    for (auto d : std::vector(app->Drawings())) app->CloseDrawing(d);
    hostwin::ClearPalettes();
    shippedCam->ExpectUnchanged();
    shippedCam.reset();
    if (!HasFailure()) fs::remove_all(work);
  }
  ncpanel::CNcPanelDlg& Dlg() {
    auto palette = std::dynamic_pointer_cast<ncpanel::CNcPanelApp>(hostwin::Palettes().front());
    return *palette->Dialog();
  }
  // The drawing opened in the window, with the G-code pane shown.
  std::shared_ptr<host::Drawing> Open(const fs::path& file) {
    auto d = window->OpenFile(file);
    // The refresh the palette's state timer posts for a new drawing runs before the test
    // holds any tree item (on a busy machine it could otherwise rebuild the tree later).
    QTest::qWait(kSettleMs);
    Dlg().Refresh();
    Dlg().OnCommand(ncpanel::cmd::kViewCode);
    Pump();
    return d;
  }
  // Operation items in tree order.
  std::vector<QTreeWidgetItem*> OperationItems() {
    std::vector<QTreeWidgetItem*> out;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
      if (Dlg().Tree()->GetItemDwgObject(item)) out.push_back(item);
      for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
    };
    for (int i = 0; i < Dlg().Tree()->topLevelItemCount(); ++i) walk(Dlg().Tree()->topLevelItem(i));
    return out;
  }
  std::string PaneText() { return Lf(Dlg().GCodeEditor().GetText()); }
  // `kcam gcode` of a drawing file: its standard output.
  std::string KcamGCode(const fs::path& drawing) {
    QProcess kcam;
    kcam.start(KCAM_CLI, {"gcode", QString::fromStdString(drawing.string())});
    EXPECT_TRUE(kcam.waitForFinished(60000));
    EXPECT_EQ(kcam.exitCode(), 0) << kcam.readAllStandardError().toStdString();
    return kcam.readAllStandardOutput().toStdString();
  }

  fs::path work;
  std::unique_ptr<hosttest::ShippedCamCopy> shippedCam;
  settings::ScopedConfigDir config;
  std::shared_ptr<ui::RecordingSink> messages = std::make_shared<ui::RecordingSink>();
  std::shared_ptr<ui::MessageSink> previous;
  // The help pages and palette numbers the program gives its window.
  common::ScopedHostWindowServices windowServices;
  std::unique_ptr<hostwin::HostWindow> window;
};

}  // namespace hostpalette
