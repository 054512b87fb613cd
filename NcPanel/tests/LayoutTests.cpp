// The palette's layout: anchored controls, the lower pane above the Apply row, the tree
// splitter's share kept in the settings, and dragged separators.
#include <QApplication>
#include <QDockWidget>
#include <QMouseEvent>
#include <QTimer>

#include "PaletteFixture.h"

namespace ncpanel::testing {
namespace {

// A palette window on a plain parent, free of the dock's layout.
class FreePaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application object has to exist before the first widget is made.
    App();
    parent = std::make_unique<QWidget>();
    dialog = std::make_unique<CNcPanelDlg>(nullptr, profile);
    parent->resize(600, 800);
    ASSERT_TRUE(dialog->CreatePanel(parent.get(), 1));
    parent->show();
    QApplication::processEvents();
  }
  // Members are destroyed in reverse order, so the home and settings folders declared here outlast
  // the profile, the parent and the dialog.
  ScopedCamHome home;
  settings::ScopedConfigDir config;
  CNcPanelProfileInfo profile;
  // The dialog goes first: its window is a child of the parent.
  std::unique_ptr<QWidget> parent;
  std::unique_ptr<CNcPanelDlg> dialog;
  // Runs before the members are destroyed, so both windows close while the scoped folders still
  // stand.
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
  // The two steps differ, 60 across and 90 down, so a control that follows the wrong axis is
  // noticed.
  w->resize(start + QSize(60, 90));
  QApplication::processEvents();
  EXPECT_EQ(dialog->Tree()->width(), tree.width() + 60);
  EXPECT_EQ(dialog->ViewBar()->width(), bar.width() + 60);
  // Held at the left and the bottom, Apply moves down only; the Autoapply box below is held at the
  // right and the bottom and moves both ways.
  EXPECT_EQ(dialog->ApplyButton()->geometry().topLeft(), apply.topLeft() + QPoint(0, 90));
  EXPECT_EQ(dialog->AutoapplyBox()->geometry().topLeft(), autoapply.topLeft() + QPoint(60, 90));
}

TEST_F(PaletteTest, TheLowerPaneEndsTwoPixelsAboveTheApplyRow) {
  QWidget* w = Dlg().Window();
  for (int height : {420, 300, 260}) {
    w->resize(w->width(), height);
    Pump();
    // QRect's bottom is the last row inside the rectangle, hence 3 for a gap of two: with the
    // button's top at 100 the pane may end at 97, which leaves rows 98 and 99 free.
    EXPECT_LE(Dlg().LowerPaneRect().bottom(), Dlg().ApplyButton()->geometry().top() - 3) << height;
  }
}

TEST_F(PaletteTest, TheTreeSplitShareIsStoredAndRestoredWithANewWindow) {
  Palette().Profile().m_fPaletteSplitFactor = 0.3;
  Palette().Profile().Save();
  // Only the window goes. The dialog object stays and is asked for its share again once the new
  // window stands.
  delete Dlg().Window();
  QWidget* again = Palette().CreateWindow(window.get(), 1);
  ASSERT_NE(again, nullptr);
  EXPECT_FLOAT_EQ(Dlg().SplitFactor(), 0.3f);
  delete again;
}

TEST_F(PaletteTest, ViewCodeAndViewPropertiesSwitchTheLowerPaneAndItsButtons) {
  Dlg().OnCommand(cmd::kViewCode);
  // isHidden tells the widget's own state, whereas isVisible would also depend on whether its
  // parents are on the screen.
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

// Drags a separator of the palette window from its middle by `by`, as the user's left
// button does: press, moves, release.
void DragSeparator(QWidget* window, QWidget* separator, QPoint by) {
  // The separator's geometry is in the coordinates of its parent, and the events go to that window
  // and not to the separator.
  const QPoint start = separator->geometry().center();
  auto send = [window](QEvent::Type type, QPoint local, Qt::MouseButton button) {
    // A move has no button of its own but lists the left one as held, which tells a drag from
    // plain hovering.
    QMouseEvent e(type, local, window->mapToGlobal(QPointF(local)), button,
                  type == QEvent::MouseMove ? Qt::LeftButton : Qt::MouseButtons(button),
                  Qt::NoModifier);
    QApplication::sendEvent(window, &e);
  };
  // Queued before the press, because the press may run an event loop of its own until the release.
  // The moves then arrive inside that loop; if the press returns at once, processEvents delivers
  // them. The captures are copies because the code runs later.
  QTimer::singleShot(0, window, [=] {
    send(QEvent::MouseMove, start + by / 2, Qt::NoButton);
    send(QEvent::MouseMove, start + by, Qt::NoButton);
    send(QEvent::MouseButtonRelease, start + by, Qt::LeftButton);
  });
  send(QEvent::MouseButtonPress, start, Qt::LeftButton);
  QApplication::processEvents();
}

TEST_F(PaletteTest, DraggingTheTreeSeparatorStoresTheShareAndANewWindowRestoresIt) {
  QWidget* w = Dlg().Window();
  const int treeHeight = Dlg().Tree()->height();
  const float before = Dlg().SplitFactor();
  DragSeparator(w, Dlg().Splitter(ctl::kSplitV), QPoint(0, 40));
  // Ten pixels less than the drag of 40, as room for rounding and limits in the layout.
  EXPECT_GT(Dlg().Tree()->height(), treeHeight + 30);
  EXPECT_GT(Dlg().SplitFactor(), before);
  EXPECT_FLOAT_EQ(static_cast<float>(Palette().Profile().m_fPaletteSplitFactor),
                  Dlg().SplitFactor());
  // Read before the window is deleted, to compare with what the new window restores.
  const float dragged = Dlg().SplitFactor();
  delete Dlg().Window();
  QWidget* again = Palette().CreateWindow(window.get(), 1);
  ASSERT_NE(again, nullptr);
  EXPECT_FLOAT_EQ(Dlg().SplitFactor(), dragged);
  delete again;
}

TEST_F(PaletteTest, ADraggedRowSeparatorKeepsItsProportionThroughAResize) {
  QWidget* w = Dlg().Window();
  // Wide enough for the parts and tools boxes side by side, with the separator between them.
  constexpr int kWideEnough = 600;
  w->resize(std::max(w->width(), kWideEnough), w->height());
  Pump();
  auto share = [this] {
    // QRect's right is the last column inside, so 1 is added to get the full span from the parts
    // box to the end of the group name box.
    const double span =
        Dlg().GroupNameEdit()->geometry().right() + 1 - Dlg().PartsBox()->geometry().left();
    return Dlg().PartsBox()->width() / span;
  };
  const double before = share();
  DragSeparator(w, Dlg().Splitter(ctl::kSplitRow1), QPoint(-20, 0));
  const double dragged = share();
  EXPECT_LT(dragged, before);
  EXPECT_NEAR(Palette().Profile().m_fPaletteSplitFactor2, dragged, 0.01);
  w->resize(w->width() + 80, w->height());
  Pump();
  // Controls sit on whole pixels, so the share can shift slightly when the span grows.
  EXPECT_NEAR(share(), dragged, 0.02);
}

}  // namespace
}  // namespace ncpanel::testing
