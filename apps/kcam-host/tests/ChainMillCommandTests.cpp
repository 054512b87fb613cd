// The chain-offset milling command with everything kcam-host registers (the real setup
// object, engine and palette site; the tie servers recorded): a scripted run opens the
// "Chain-Offset Milling Setup" sheet from the local menu, types a new depth and chooses OK,
// then makes two operations, a 60 x 40 rectangle milled outside and an open chain of three
// lines milled on its right with a lead-in; the first operation's depth is the one typed,
// and the drawing is saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "Application.h"
#include "ChainMillCmd.h"
#include "CommandTestApp.h"
#include "Components.h"
#include "Controls.h"
#include "EntryPoint.h"
#include "HostBuilders.h"
#include "JoinTies.h"
#include "OperationJob.h"
#include "OperationKinds.h"
#include "PropertySheet.h"
#include "RecordingTieServer.h"
#include "ScopedConfigDir.h"
#include "ScriptedHost.h"

namespace {

using host::Point3;

inline constexpr const char* kPath = "&CAM|&Functions|&Chain-Offset Milling";
// The Z Parameters page of the sheet, its depth field and the sheet's OK button.
inline constexpr int kZPage = 1, kDepthField = 270, kOkButton = 1;

class ChainMillInHost : public ::testing::Test {
 protected:
  void SetUp() override {
    commandtest::App("kcamHostChainMillTests");
    kcamhost::RegisterComponents();
    app = host::Application::Instance();
    drawing = app->NewDrawing();
    store = cmdkit::testing::BuildOperationJob(*drawing, {});
    host.RecordPaletteEvents();
    host.AdoptDrawing(drawing);
    host.SetView(800, 600, 0.1, {0, 0, 0});
    host.Register(chainmillcmd::kProgId);
  }
  void TearDown() override {
    opdialogs::SetOperationSheetHook(nullptr);
    app->CloseDrawing(drawing);
  }
  bool Menu(const std::string& caption) {
    return host.RightClick(Point3{38, 28, 0}).has_value() && host.ChooseLocalMenu(caption);
  }

  // Settings the sheet or the palette write stay in a folder of the test's own.
  settings::ScopedConfigDir config;
  host::testing::RecordingTieServer entryTies{cmdkit::kEntryTieProgId}, joinTies{cmdkit::kJoinTieProgId};
  host::testing::ScriptedHost host;
  std::shared_ptr<host::Application> app;
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<jobstore::NcJobStore> store;
};

TEST_F(ChainMillInHost, TheSetupSheetsDepthReachesTheFirstOperationAndBothOperationsAreMade) {
  auto& g = drawing->Graphics();
  host::testing::AddRectangle(g, -30, -20, 30, 20);
  host::testing::AddLine(g, {60, 0}, {80, 0});
  host::testing::AddLine(g, {80, 0}, {80, 20});
  host::testing::AddLine(g, {80, 20}, {100, 20});
  bool sheetShown = false;
  opdialogs::SetOperationSheetHook([&](common::CNewPropSheet& sheet) {
    sheetShown = true;
    sheet.SetActivePage(kZPage);
    auto* depth = commandtest::ControlOf<QLineEdit>(sheet.GetPage(kZPage), kDepthField);
    auto* ok = commandtest::ControlOf<QPushButton>(&sheet, kOkButton);
    if (!depth || !ok) return sheet.reject();
    depth->setFocus();
    depth->selectAll();
    depth->setText("6");
    emit depth->textEdited("6");
    ok->click();
  });
  ASSERT_TRUE(host.Run(kPath));
  ASSERT_TRUE(Menu("Chain-Offset Milling Setup"));
  ASSERT_TRUE(sheetShown);
  auto tool = host.App().Tools().Find(kPath);
  EXPECT_DOUBLE_EQ(tool->Properties().Item("Depth")->Value().ToDouble(), -6);

  // The rectangle by graphic, milled outside.
  ASSERT_TRUE(Menu("By Chain"));
  host.Click(Point3{0, -20, 0});
  host.Click(Point3{0, -30, 0});
  ASSERT_TRUE(Menu("Finish"));
  auto first = store->GetSelectedBlockSet();
  ASSERT_TRUE(first);
  EXPECT_DOUBLE_EQ(first->GetPropertyByName("FinalZDepth").ToDouble(), -6);
  EXPECT_EQ(first->GetPropertyByName("CAM_MillOffsetDirection").ToString(), "External");

  // The chain by chain, milled on its right with a lead-in on that side.
  ASSERT_TRUE(Menu("By Graphic"));
  host.Click(Point3{65, 0, 0});
  host.Click(Point3{70, -3, 0});
  ASSERT_TRUE(Menu("Add LeadIn"));
  ASSERT_TRUE(Menu("Mirror LeadIn"));
  ASSERT_TRUE(Menu("Finish"));
  auto second = store->GetSelectedBlockSet();
  ASSERT_TRUE(second);
  EXPECT_NE(second->ID(), first->ID());
  EXPECT_EQ(second->GetPropertyByName("CAM_MillOffsetDirection").ToString(), "External");
  EXPECT_EQ(drawing->Graphics().Query("RegenMethod=CAM.Operation")->Live().size(), 2u);
  host.Escape();

  const std::filesystem::path saved =
      std::filesystem::temp_directory_path() / ("kcam-chain-mill-" + std::to_string(::getpid()) + ".kcd");
  drawing->Save(saved);
  EXPECT_TRUE(std::filesystem::exists(saved));
  std::filesystem::remove(saved);
}

}  // namespace
