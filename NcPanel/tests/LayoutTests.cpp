// The palette's layout: anchored controls, the lower pane above the Apply row, and the
// tree splitter's share kept in the settings.
#include <QDockWidget>

#include "PaletteFixture.h"

namespace ncpanel::testing {
namespace {

// A palette window on a plain parent, free of the dock's layout.
class FreePaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    parent = std::make_unique<QWidget>();
    dialog = std::make_unique<CNcPanelDlg>(nullptr, profile);
    parent->resize(600, 800);
    ASSERT_TRUE(dialog->CreatePanel(parent.get(), 1));
    parent->show();
    QApplication::processEvents();
  }
  ScopedCamHome home;
  settings::ScopedConfigDir config;
  CNcPanelProfileInfo profile;
  // The dialog goes first: its window is a child of the parent.
  std::unique_ptr<QWidget> parent;
  std::unique_ptr<CNcPanelDlg> dialog;
  void TearDown() override {
    dialog.reset();
    parent.reset();
  }
};

TEST_F(FreePaletteTest, ResizingMovesAndStretchesTheControlsByTheirAnchors) {
  QWidget* w = dialog->Window();
  const QSize start = w->size();
  const QRect tree = dialog->Tree()->geometry(), apply = dialog->ApplyButton()->geometry(),
              autoapply = dialog->AutoapplyBox()->geometry(), bar = dialog->ViewBar()->geometry();
  w->resize(start + QSize(60, 90));
  QApplication::processEvents();
  EXPECT_EQ(dialog->Tree()->width(), tree.width() + 60);
  EXPECT_EQ(dialog->ViewBar()->width(), bar.width() + 60);
  EXPECT_EQ(dialog->ApplyButton()->geometry().topLeft(), apply.topLeft() + QPoint(0, 90));
  EXPECT_EQ(dialog->AutoapplyBox()->geometry().topLeft(), autoapply.topLeft() + QPoint(60, 90));
}

TEST_F(PaletteTest, TheLowerPaneEndsTwoPixelsAboveTheApplyRow) {
  QWidget* w = Dlg().Window();
  for (int height : {420, 300, 260}) {
    w->resize(w->width(), height);
    Pump();
    EXPECT_LE(Dlg().LowerPaneRect().bottom(), Dlg().ApplyButton()->geometry().top() - 3) << height;
  }
}

TEST_F(PaletteTest, TheTreeSplitShareIsStoredAndRestoredWithANewWindow) {
  Palette().Profile().m_fPaletteSplitFactor = 0.3;
  Palette().Profile().Save();
  delete Dlg().Window();
  QWidget* again = Palette().CreateWindow(window.get(), 1);
  ASSERT_NE(again, nullptr);
  EXPECT_FLOAT_EQ(Dlg().SplitFactor(), 0.3f);
  delete again;
}

TEST_F(PaletteTest, ViewCodeAndViewPropertiesSwitchTheLowerPaneAndItsButtons) {
  Dlg().OnCommand(cmd::kViewCode);
  EXPECT_FALSE(Dlg().CodeView()->isHidden());
  EXPECT_TRUE(Dlg().PropList()->isHidden());
  EXPECT_FALSE(Dlg().AutoapplyBox()->isEnabled());
  EXPECT_EQ(Palette().Profile().m_bGCodeView, 1);
  Dlg().OnCommand(cmd::kViewProperties);
  EXPECT_TRUE(Dlg().CodeView()->isHidden());
  EXPECT_FALSE(Dlg().PropList()->isHidden());
  EXPECT_TRUE(Dlg().AutoapplyBox()->isEnabled());
  EXPECT_FALSE(Dlg().ApplyButton()->isEnabled());
  EXPECT_EQ(Palette().Profile().m_bGCodeView, 0);
}

}  // namespace
}  // namespace ncpanel::testing
