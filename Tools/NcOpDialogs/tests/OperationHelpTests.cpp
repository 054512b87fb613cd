// What every operation sheet, page and panel shows and opens besides its values: the
// picture beside the pages, the header text of each page, the Recalculate icon, and the
// help of the operation from the sheet's Help button and from F1.
#include <QPushButton>

#include "HelpRouting.h"
#include "NcOpDialogs.h"
#include "RecordingTool.h"
#include "OperationPictures.h"
#include "PanelFixture.h"
#include "UrlRecorder.h"

namespace opdialogs::test {
namespace {

constexpr const char* kMillingPage = "WFC-ch04Machining/WFC-ch04Machining.htm";

class OperationHelpTest : public PanelTest {
 protected:
  void SetUp() override {
    home_.AddHelpPage(kMillingPage);
    MakeJob();
    tool_ = HostTool(PocketProps());
  }
  std::string Opened() const { return urls_.Last(home_.Help()); }
  ScopedCamHome home_;
  UrlRecorder urls_;
  HostToolPtr tool_;
};

TEST_F(OperationHelpTest, TheSheetShowsItsPictureAndOpensTheOperationsHelp) {
  bool shown = false;
  SetOperationSheetHook([&](common::CNewPropSheet& sheet) {
    shown = true;
    Pump();
    const auto& pictures = sheet.Splash()->m_arrPictures;
    ASSERT_EQ(static_cast<int>(pictures.size()), sheet.GetPageCount());
    for (const auto& p : pictures) EXPECT_EQ(p, OperationSplashPicture());

    QTest::mouseClick(sheet.HelpButton(), Qt::LeftButton);
    EXPECT_EQ(Opened(), std::string(kMillingPage) + "#XREF_Milling_Procedures");

    // F1 in a field of the Z Parameters page.
    urls_.opened.clear();
    sheet.SetActivePage(1);
    Pump();
    QTest::keyClick(Control<QLineEdit>(sheet.GetPage(1), 270), Qt::Key_F1);
    EXPECT_EQ(Opened(), std::string(kMillingPage) + "#XREF_Milling_Procedures");
    sheet.reject();
  });
  EXPECT_TRUE(RunOperationSheet(OperationKind::PocketMilling, tool_));
  EXPECT_TRUE(shown);
}

TEST_F(OperationHelpTest, EveryPageHeadsItselfWithItsCaptionInTheDescriptionWindow) {
  SetOperationSheetHook([&](common::CNewPropSheet& sheet) {
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
      sheet.SetActivePage(i);
      Pump();
      auto* page = dynamic_cast<COperationPage*>(sheet.GetPage(i));
      ASSERT_NE(page, nullptr);
      auto* description = page->Description();
      ASSERT_NE(description, nullptr);
      EXPECT_EQ(common::FindControl(page, kIdDescription), description);
      EXPECT_EQ(description->Text(), page->Caption());
      // A control without a tip keeps the caption.
      if (auto* field = page->findChild<QLineEdit*>()) {
        field->setFocus();
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
        QApplication::sendEvent(field, &up);
        EXPECT_EQ(description->Text(), page->Caption());
      }
    }
    sheet.reject();
  });
  EXPECT_TRUE(RunOperationSheet(OperationKind::PocketMilling, tool_));
}

TEST_F(OperationHelpTest, ThePanelsRecalculateIsAnIconAndF1OpensTheOperationsHelp) {
  ShowOperationPanel(OperationKind::Milling, tool_, true);
  auto* recalc = Control<QPushButton>(frame_.get(), kIdRecalculate);
  EXPECT_FALSE(recalc->icon().isNull());
  EXPECT_TRUE(recalc->text().isEmpty());
  EXPECT_EQ(recalc->toolTip(), "Recalculate");
  QTest::keyClick(Control<QLineEdit>(frame_.get(), kIdFeed), Qt::Key_F1);
  EXPECT_EQ(Opened(), std::string(kMillingPage) + "#XREF_Milling");
  ShowOperationPanel(OperationKind::Milling, tool_, false);
}

// The offset-copy panel's own number is also the Save G-code row's: while the offset-copy
// command runs, F1 in its panel opens that command's topic; with no command, the number's.
TEST_F(OperationHelpTest, F1InAPanelOpensTheRunningCommandsTopic) {
  constexpr const char* kPath = "&CAM|&Functions|Offset Co&pying";
  home_.AddHelpPage("WFC-ch05Toolpaths/WFC-ch05Toolpaths.htm");
  auto copying = std::make_shared<host::testing::RecordingTool>(
      host::testing::OneCommand(kPath, "Offset Co&pying", "Copy", "1008"));
  ASSERT_EQ(app_->Tools().Load(copying, "copying"), 1);
  auto o = com::ObjectFactory::Instance().CreateAs<CCNcOpDialogs>(kProgId);
  ASSERT_TRUE(o->Initialize(std::make_shared<host::Tool>(app_, 1, 0, host::CommandInfo{}, o)));
  RegisterCommandHelpIds();
  const int32_t id = app_->Tools().FindToolID(kPath);
  ASSERT_NE(id, 0);
  struct Running {
    bool running;
    const char* opened;
  } cases[] = {
      {true, "WFC-ch04Machining/WFC-ch04Machining.htm#XREF_Copying_and_Moving"},
      {false, "WFC-ch05Toolpaths/WFC-ch05Toolpaths.htm#XREF_Saving_G-Code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.running);
    ASSERT_EQ(o->SetKeyboardHook(c.running ? copying : nullptr, c.running ? id : 0), com::S_OK);
    ShowOperationPanel(OperationKind::OffsetCoping, tool_, true);
    urls_.opened.clear();
    QTest::keyClick(frame_->Panel(), Qt::Key_F1);
    EXPECT_EQ(Opened(), c.opened);
    ShowOperationPanel(OperationKind::OffsetCoping, tool_, false);
  }
  o->SetKeyboardHook(nullptr, 0);
}

}  // namespace
}  // namespace opdialogs::test
