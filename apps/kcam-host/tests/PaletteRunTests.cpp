// The plate example through the palette in the host window: the job tree, the program of
// the part in the G-code pane against `kcam gcode` of the same drawing, the caret marking
// a toolpath segment, and a drawing with a broken operation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDockWidget>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "HostWindow.h"
#include "JobCommands.h"
#include "MessageSink.h"
#include "NcPanelApp.h"
#include "Palette.h"
#include "PanelSite.h"
#include "Profile.h"
#include "ScopedConfigDir.h"

namespace {

namespace fs = std::filesystem;

std::string Lf(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Pump() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

QApplication& App() {
  static int argc = 1;
  static char name[] = "PaletteRunTests";
  static char* argv[] = {name, nullptr};
  static auto* app = new QApplication(argc, argv);
  return *app;
}

class PaletteRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    work = fs::temp_directory_path() / ("kcam-palette-run-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    // The CAM folder is a copy: the palette writes its tool-magazine file there.
    fs::copy(fs::path(KCAM_SOURCE_DIR) / "data" / "CAM", work / "CAM", fs::copy_options::recursive);
    ::setenv("KCAM_HOME", (work / "CAM").c_str(), 1);
    kcamjob::RegisterComponents();
    hostwin::ClearPalettes();
    ncpanel::RegisterNcPanel();
    ncpanel::SetNotFirstRun();
    ncpanel::WriteProfileValue("m_bShowNcSplash", int32_t{0}, ncpanel::kCommonSection);
    previous = ui::InstallSink(messages);
    window = std::make_unique<hostwin::HostWindow>(host::Application::Instance());
    window->resize(1100, 800);
    window->LoadPalettes();
    window->show();
    Pump();
  }
  void TearDown() override {
    window.reset();
    auto app = host::Application::Instance();
    for (auto d : std::vector(app->Drawings())) app->CloseDrawing(d);
    hostwin::ClearPalettes();
    ui::InstallSink(previous);
    fs::remove_all(work);
  }
  ncpanel::CNcPanelDlg& Dlg() {
    auto palette = std::dynamic_pointer_cast<ncpanel::CNcPanelApp>(hostwin::Palettes().front());
    return *palette->Dialog();
  }
  std::shared_ptr<host::Drawing> Open(const fs::path& file) {
    auto d = window->OpenFile(file);
    Pump();
    Dlg().Refresh();
    Dlg().OnCommand(ncpanel::cmd::kViewCode);
    Pump();
    return d;
  }
  // Operation items in tree order, with their parents' labels.
  std::vector<QTreeWidgetItem*> Operations() {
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
  settings::ScopedConfigDir config;
  std::shared_ptr<ui::RecordingSink> messages = std::make_shared<ui::RecordingSink>();
  std::shared_ptr<ui::MessageSink> previous;
  std::unique_ptr<hostwin::HostWindow> window;
};

TEST_F(PaletteRunTest, ThePlateShowsItsJobAndThePartsProgramIsKcamsProgram) {
  ASSERT_NE(Open(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd"), nullptr);
  QDockWidget* dock = window->PaletteDock("CAM");
  ASSERT_NE(dock, nullptr);
  EXPECT_TRUE(dock->isVisible());
  const auto ops = Operations();
  ASSERT_EQ(ops.size(), 2u);
  // The side milling under T1, the pocket under T2, both below the one part.
  EXPECT_EQ(ops[0]->parent()->parent()->text(0).toStdString().rfind("T1 - ", 0), 0u);
  EXPECT_EQ(ops[1]->parent()->parent()->text(0).toStdString().rfind("T2 - ", 0), 0u);
  EXPECT_EQ(Dlg().Tree()->topLevelItemCount(), 1);

  QTreeWidgetItem* part = Dlg().Tree()->topLevelItem(0);
  Dlg().SelectNodeItem(part);
  Pump();
  const std::string pane = PaneText();
  ASSERT_FALSE(pane.empty());
  // The drawing as it stands now, written out and given to kcam.
  const fs::path saved = work / "plate-now.kcd";
  ASSERT_TRUE(window->SaveAs(saved));
  EXPECT_EQ(pane, Lf(KcamGCode(saved)));

  // The caret on a cutting line of the pocket marks its segment in the view.
  const auto d = host::Application::Instance()->ActiveDrawing();
  const auto& keys = Dlg().GCodeMap().Keys();
  ASSERT_EQ(keys.size(), 3u);
  const int32_t line = keys[1].nFirstLine + (keys[1].nLastLine - keys[1].nFirstLine) / 2;
  d->SetHighlight(nullptr);
  Dlg().GCodeEditor().SelectText(line, 0, 0);
  Pump();
  const auto segment = d->Highlight();
  ASSERT_NE(segment, nullptr);
  EXPECT_NE(segment->GetProperty("Info").ToString().find(std::to_string(line) + ":"),
            std::string::npos);
}

TEST_F(PaletteRunTest, ABrokenPocketShowsWithoutACrashAndTheFileStaysAsItWas) {
  std::string text = ReadWhole(fs::path(KCAM_SOURCE_DIR) / "examples" / "plate.kcd");
  const size_t pocket = text.find("\"v\": \"PocketMilling\"");
  ASSERT_NE(pocket, std::string::npos);
  const size_t type = text.rfind("\"t\": \"str\"", pocket);
  text.replace(pocket, std::string("\"v\": \"PocketMilling\"").size(), "\"v\": 12345");
  text.replace(type, std::string("\"t\": \"str\"").size(), "\"t\": \"i4\"");
  const size_t tool = text.rfind("\"n\": \"ToolNumber\"", pocket);
  ASSERT_NE(tool, std::string::npos);
  const size_t toolType = text.find("\"t\": \"i4\"", tool);
  text.replace(toolType, std::string("\"t\": \"i4\"").size(), "\"t\": \"str\"");
  const size_t toolValue = text.find("\"v\": 2", tool);
  text.replace(toolValue, std::string("\"v\": 2").size(), "\"v\": \"x\"");
  const fs::path broken = work / "broken.kcd";
  { std::ofstream(broken, std::ios::binary) << text; }
  const std::string before = ReadWhole(broken);

  ASSERT_NE(Open(broken), nullptr);
  const auto ops = Operations();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[1]->data(0, Qt::UserRole + 1).toInt(), 2);
  Dlg().SelectNodeItem(ops[0]);
  Pump();
  const std::string side = PaneText();
  EXPECT_NE(side.find("( MILLING SIDE )"), std::string::npos);
  EXPECT_EQ(ReadWhole(broken), before);
}

}  // namespace
