#pragma once
// kcam-host as its program starts it (every component, the tools' menus and toolbars, the
// CAM palette, the window shown at the last session's layout), over private copies of the
// CAM folder, the user's data folder and the settings; messages go to a recording sink.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <filesystem>
#include <memory>
#include <vector>

#include "Components.h"
#include "HostWindow.h"
#include "MessageSink.h"
#include "Mnemonics.h"
#include "NcPanelApp.h"
#include "NcPanelDlg.h"
#include "Palette.h"
#include "Profile.h"
#include "ScopedConfigDir.h"
#include "ShippedCamCopy.h"

namespace hostapp {

namespace fs = std::filesystem;

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "kcamHostAppTests";
  static char* argv[] = {name, nullptr};
  static auto* app = new QApplication(argc, argv);
  return *app;
}

inline void Pump(int ms = 50) {
  QApplication::processEvents();
  QTest::qWait(ms);
  QApplication::processEvents();
}

class HostAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    work = fs::temp_directory_path() / ("kcam-host-app-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "data");
    shippedCam = std::make_unique<hosttest::ShippedCamCopy>(
        fs::path(KCAM_SOURCE_DIR) / "data" / "CAM", work / "CAM");
    ::setenv("KCAM_HOME", (work / "CAM").c_str(), 1);
    ::setenv("KCAM_DATA_DIR", (work / "data").c_str(), 1);
    hostwin::ClearPalettes();
    kcamhost::RegisterComponents();
    kcamhost::RegisterWindowComponents();
    ncpanel::SetNotFirstRun();
    ncpanel::WriteProfileValue("m_bShowNcSplash", int32_t{0}, ncpanel::kCommonSection);
  }
  void TearDown() override {
    CloseWindow();
    auto app = host::Application::Instance();
    for (auto d : std::vector(app->Drawings())) app->CloseDrawing(d);
    hostwin::ClearPalettes();
    shippedCam->ExpectUnchanged();
    shippedCam.reset();
    if (!HasFailure()) fs::remove_all(work);
  }

  // The window as `kcam-host` starts it, drawings opened before it shows.
  hostwin::HostWindow& StartWindow(const std::vector<fs::path>& drawings = {}) {
    CloseWindow();
    window = std::make_unique<hostwin::HostWindow>(host::Application::Instance());
    previous = ui::InstallSink(messages);
    window->LoadTools();
    window->LoadPalettes();
    for (const auto& d : drawings) window->OpenFile(d);
    if (window->Views().empty()) window->NewDrawing();
    window->ShowWithLayout();
    Pump();
    return *window;
  }
  // Closes the window as the user does, which keeps its layout for the next start.
  void CloseWindow() {
    if (!window) return;
    window->close();
    Pump();
    window.reset();
    ui::InstallSink(previous);
  }
  // The window on a copy of a shipped example drawing (a command may change it).
  hostwin::HostWindow& StartOnExample(const std::string& name) {
    const fs::path copy = work / name;
    fs::copy_file(fs::path(KCAM_SOURCE_DIR) / "examples" / name, copy,
                  fs::copy_options::overwrite_existing);
    return StartWindow({copy});
  }
  // The palette's first tool whose entry holds `word`, chosen as the user chooses it.
  void ChooseTool(const char* word) {
    QComboBox* tools = Dlg().ToolsBox();
    const int index = tools->findText(word, Qt::MatchContains);
    ASSERT_GE(index, 0) << word << " in " << tools->itemText(0).toStdString() << " ...";
    tools->setCurrentIndex(index);
    emit tools->activated(index);  // as a user's choice in the list sends it
    Pump(20);
  }
  QDockWidget* Palette() const { return window->PaletteDock("CAM"); }
  // The menu bar's entry at the path, each level read without its mnemonic. With
  // `openMenus` each menu on the way is opened, so that its entries show their commands'
  // states as a user sees them.
  QAction* MenuBarAction(const std::vector<QString>& path, bool openMenus = false) {
    QList<QAction*> actions = window->menuBar()->actions();
    for (size_t i = 0; i < path.size(); ++i) {
      QAction* found = nullptr;
      for (QAction* a : actions)
        if (hostwin::WithoutMnemonic(a->text()).trimmed() == path[i]) found = a;
      if (!found || i + 1 == path.size()) return found;
      if (!found->menu()) return nullptr;
      if (openMenus) emit found->menu()->aboutToShow();
      actions = found->menu()->actions();
    }
    return nullptr;
  }
  ncpanel::CNcPanelDlg& Dlg() {
    auto palette = std::dynamic_pointer_cast<ncpanel::CNcPanelApp>(hostwin::Palettes().front());
    return *palette->Dialog();
  }
  fs::path Plate() const { return fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd"; }

  fs::path work;
  std::unique_ptr<hosttest::ShippedCamCopy> shippedCam;
  settings::ScopedConfigDir config;
  std::shared_ptr<ui::RecordingSink> messages = std::make_shared<ui::RecordingSink>();
  std::shared_ptr<ui::MessageSink> previous;
  std::unique_ptr<hostwin::HostWindow> window;
};

}  // namespace hostapp
