#pragma once
// The setup dialogs' test fixture: one Qt application, the components the dialogs create
// through the factory, a recording message sink and a drawing in the process's host
// application, which the job store reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "Application.h"
#include "Controls.h"
#include "GCGenerator.h"
#include "HostBuilders.h"
#include "HostWindowServices.h"
#include "MessageSink.h"
#include "NcFeedCalc.h"
#include "NcJobStoreRegistration.h"
#include "NcOpDialogs.h"
#include "NcToolDbObj.h"
#include "ObjectFactory.h"
#include "ScopedConfigDir.h"
#include "SetupSheet.h"
#include "StoreAccess.h"

namespace opdialogs::test {

inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "NcOpDialogsTests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

inline void RegisterComponents() {
  static bool done = false;
  if (done) return;
  done = true;
  jobstore::RegisterNcJobStore();
  ncpostgen::RegisterNcPostGen();
  ncfeedcalc::RegisterNcFeedCalc();
  nctooldb::RegisterNcToolDb();
  RegisterNcOpDialogs();
}

// A copy of the CAM folder as KCAM_HOME for the test's lifetime.
class ScopedCamHome {
 public:
  ScopedCamHome() {
    const char* home = std::getenv("KCAM_HOME");
    before_ = home ? home : "";
    dir_ = std::filesystem::temp_directory_path() /
           ("opdlg-cam-" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
    std::filesystem::remove_all(dir_);
    std::filesystem::copy(before_, dir_, std::filesystem::copy_options::recursive);
    ::setenv("KCAM_HOME", dir_.c_str(), 1);
  }
  ~ScopedCamHome() {
    ::setenv("KCAM_HOME", before_.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path CodeSystems() const { return dir_ / "CodeSystems"; }
  std::filesystem::path Help() const { return dir_ / "Help"; }
  // A help page at a path inside the help folder: the shipped page, with its sections,
  // where the CAM folder has one, else a page holding just the anchor of "page#anchor".
  void AddHelpPage(const std::string& topic) {
    const size_t hash = topic.find('#');
    const auto file = Help() / topic.substr(0, hash);
    if (std::filesystem::is_regular_file(file)) return;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file);
    out << "<html>";
    if (hash != std::string::npos) out << "<h2 id=\"" << topic.substr(hash + 1) << "\"></h2>";
    out << "</html>";
  }
  // A copy of a shipped system under a new name, with values replaced (an empty value
  // removes the property's block).
  void Derive(const std::string& from, const std::string& to,
              const std::vector<std::pair<std::string, std::string>>& values) {
    std::ifstream in(CodeSystems() / (from + ".gcs"));
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    for (const auto& [name, value] : values) {
      const size_t at = s.find("\n" + name + "\n");
      if (at == std::string::npos) continue;
      const size_t close = s.find('}', at);
      if (value.empty()) {
        s.erase(at + 1, close - at);
        continue;
      }
      const size_t key = s.find(".Value", at);
      const size_t open = s.find('"', key);
      const size_t end = s.find('"', open + 1);
      if (key < close) s.replace(open + 1, end - open - 1, value);
    }
    std::ofstream(CodeSystems() / (to + ".gcs")) << s;
  }

 private:
  std::string before_;
  std::filesystem::path dir_;
  static inline int count_ = 0;
};

// The control of the id on a page or sheet, of the kind asked for.
template <class W>
W* Control(QWidget* w, int id) {
  auto* c = qobject_cast<W*>(common::FindControl(w, id));
  EXPECT_NE(c, nullptr) << id;
  return c;
}

// What the host is asked to do: host commands and repaints.
class RecordingUi : public host::IHostUi {
 public:
  void OnHostCommand(int32_t number) override { commands.push_back(number); }
  void OnRepaint(const host::Drawing*) override { ++repaints; }
  std::vector<int32_t> commands;
  int repaints = 0;
  std::function<void(int32_t)> onCommand;
};

// The palette's event site, recording what it is told.
class RecordingSite : public com::Object, public jobstore::INcJobStoreEvents {
 public:
  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }
  void OnAddPart(int32_t id) override { Log().push_back("OnAddPart(" + std::to_string(id) + ")"); }
  void OnAddBlockSet(int32_t, int32_t) override { Log().push_back("OnAddBlockSet"); }
  void OnChange(int32_t flags, int32_t value) override {
    Log().push_back("OnChange(" + std::to_string(flags) + ", " + std::to_string(value) + ")");
  }
  void OnSetCustomPanel(const std::shared_ptr<com::Object>&, int32_t window, bool set,
                        bool show) override {
    Log().push_back("OnSetCustomPanel(" + std::to_string(window) + ", " + std::to_string(set) +
                    ", " + std::to_string(show) + ")");
  }
  void OnSelectBlockSet(int32_t, int32_t) override {}
  void OnDeletePart(int32_t) override {}
  void OnDeleteBlockSet(int32_t) override {}
  void OnAddToolSet(int32_t id) override { Log().push_back("OnAddToolSet"); }
  void OnDeleteToolSet(int32_t) override {}
};

class DialogsTest : public ::testing::Test {
 protected:
  DialogsTest() : sink_(std::make_shared<ui::RecordingSink>()), scoped_(sink_) {
    EnsureApplication();
    RegisterComponents();
    app_ = host::Application::Instance();
    app_->SetHostUi(&ui_);
    RecordingSite::Log().clear();
  }
  ~DialogsTest() override {
    CSetupSheet::SetShowHook(nullptr);
    app_->SetHostUi(nullptr);
    for (auto d : std::vector(app_->Drawings())) app_->CloseDrawing(d);
    SetModuleApplication(nullptr);
  }

  // Records the palette's events for the test's lifetime. Once: a second registration
  // would hand back the first's predecessor (the null site) when the first one ends.
  void RecordPalette() {
    if (site_) return;
    site_ = std::make_unique<com::ObjectFactory::ScopedRegistration>(
        jobstore::kDataStoreEventsSiteProgId, jobstore::kDataStoreEventsSiteClsid,
        [] { return std::make_shared<RecordingSite>(); });
  }

  // Runs a command of a setup object; `onShow` acts on each sheet it shows (the n-th from
  // 0) and must end it. A sheet left open is cancelled and the test fails.
  void RunCommand(const std::shared_ptr<CCNcOpDialogs>& o, int index,
                  std::function<void(CSetupSheet&, int)> onShow = {}) {
    int shown = 0;
    CSetupSheet::SetShowHook([&](CSetupSheet& sheet) {
      if (onShow) onShow(sheet, shown);
      ++shown;
      if (sheet.isVisible()) {
        ADD_FAILURE() << "the sheet stayed open";
        sheet.done(kSheetCancel);
      }
    });
    auto tool = std::make_shared<host::Tool>(app_, 1, index, host::CommandInfo{}, o);
    if (!ModuleApplication()) o->Initialize(tool);
    o->Run(tool);
    CSetupSheet::SetShowHook(nullptr);
    sheetsShown_ = shown;
  }

  // A new active drawing in model space, in inches or millimetres.
  std::shared_ptr<host::Drawing> NewDrawing(bool metric = true) {
    auto d = app_->NewDrawing();
    d->Properties().Set("TileMode", com::Variant(int16_t{1}));
    d->Properties().Set("LinearUnitName", com::Variant(metric ? "mm" : "in"));
    d->Properties().Set("LinearUnitSystem", com::Variant(int32_t{metric ? 2 : 1}));
    return d;
  }

  // The drawing file's text without what the host's undo does not cover (layers and
  // graphic sets the store makes on first use).
  static std::string UndoableState(const host::Drawing& d) {
    return host::testing::SnapshotWithout(d, {"layers", "graphicSets"});
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> out;
    for (const auto& b : sink_->Boxes()) out.push_back(b.request.text);
    return out;
  }

  // Pages write the system's settings (render mode, dock layout ...): each test keeps its
  // own, so tests running side by side never read one another's.
  settings::ScopedConfigDir config_;
  RecordingUi ui_;
  std::unique_ptr<com::ObjectFactory::ScopedRegistration> site_;
  int sheetsShown_ = 0;
  std::shared_ptr<ui::RecordingSink> sink_;
  ui::ScopedSink scoped_;
  // The help pages and palette numbers the program gives its window.
  common::ScopedHostWindowServices windowServices_;
  std::shared_ptr<host::Application> app_;
};

}  // namespace opdialogs::test
