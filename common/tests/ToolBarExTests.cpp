// Fly-out buttons: a short click runs the command, a hold opens the group's popup, the
// chosen command becomes the button's on every bar, and the popup's tip.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include "ToolBarEx.h"
#include "WidgetApp.h"

namespace common {
namespace {

constexpr UINT kGroup = 1044;
// In the order of the pictures in the strip: 32908, 32909, 32910. The group's separator has no
// picture, so 32910 takes index 2.
const QColor kColours[] = {QColor(255, 0, 0), QColor(0, 160, 0), QColor(0, 0, 255)};

// Two bars in one window show the same group. The fixture plays the owner: it records each command
// either bar sends and passes it to both, which is how a choice on one bar reaches the other.
class ToolBarTest : public ::testing::Test, public testing::WithWidgetApp {
 protected:
  ToolBarTest() {
    // Three pictures of 16 px, each a 12 px coloured square with a 2 px grey edge, so pixel (8, 8)
    // of an icon tells which picture it is.
    QPixmap strip(48, 16);
    strip.fill(QColor(0xC0, 0xC0, 0xC0));
    {
      // The inner block ends the painter before the pixmap is handed on.
      QPainter p(&strip);
      for (int i = 0; i < 3; ++i) p.fillRect(QRect(i * 16 + 2, 2, 12, 12), kColours[i]);
    }
    RegisterToolBarGroup(kGroup, {32908, 32909, 0, 32910}, strip);
    RegisterCommandText(32908, "Mill");
    RegisterCommandText(32909, "Drill");
    RegisterCommandText(32910, "Tap");
    // A global that outlives the test, and UpdateFlyOutButtons depends on it, so a value left by
    // the test before must go.
    g_nIDLastFlyOutItem = 0;
    bar1 = new CToolBarEx(&window);
    bar1->AddButton(32900);
    // The 0 takes up a position as well, which puts the fly-out button at index 2.
    bar1->AddButton(0);
    bar1->AddButton(32913);
    EXPECT_EQ(bar1->SetFlyOut(2, kGroup, 32908), 1);
    bar2 = new CToolBarEx(&window);
    bar2->AddButton(32913);
    bar2->SetFlyOut(0, kGroup, 32908);
    bar2->move(0, 40);
    for (CToolBarEx* bar : {bar1, bar2})
      QObject::connect(bar, &CToolBarEx::Command, bar, [this](UINT id) {
        commands.push_back(id);
        bar1->UpdateFlyOutButtons(id);
        bar2->UpdateFlyOutButtons(id);
      });
    window.resize(300, 100);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  ~ToolBarTest() override {
    // Closes a popup the test left open while the bars and the window still exist.
    if (QMenu* menu = bar1->FlyOutMenu()) menu->hide();
  }
  CToolBarButton* FlyOut() { return bar1->GetButton(2); }
  // Presses without releasing and lets the event loop run until the open timer has fired. The
  // button is still held on return. The result is nullptr if no popup came within 2 s, so callers
  // assert on it first.
  QMenu* HoldOpen() {
    QTest::mousePress(FlyOut(), Qt::LeftButton);
    EXPECT_TRUE(bar1->IsTimerActive(CToolBarEx::kOpenTimer));
    EXPECT_TRUE(QTest::qWaitFor([this] { return bar1->FlyOutMenu() != nullptr; }, 2000));
    QMenu* menu = bar1->FlyOutMenu();
    if (menu) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
    }
    return menu;
  }
  QAction* ItemOf(QMenu* menu, UINT command) {
    for (QAction* a : menu->actions())
      if (a->data().toUInt() == command) return a;
    return nullptr;
  }
  // Sends the move straight to the menu, so the real pointer plays no part.
  void Hover(QMenu* menu, QAction* action) {
    const QPoint p = menu->actionGeometry(action).center();
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(menu->mapToGlobal(p)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(menu, &e);
  }
  // One pixel format for all icons, so that images can be compared with ==.
  static QImage IconImage(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  }
  QWidget window;
  CToolBarEx* bar1;
  CToolBarEx* bar2;
  std::vector<UINT> commands;
};

TEST_F(ToolBarTest, AShortClickRunsTheCurrentCommandAndOpensNothing) {
  QTest::mouseClick(FlyOut(), Qt::LeftButton);
  EXPECT_EQ(commands, std::vector<UINT>{32908});
  EXPECT_FALSE(bar1->IsTimerActive(CToolBarEx::kOpenTimer));
  // Waits past the opening delay, so a timer that was still running would show itself.
  QTest::qWait(CToolBarEx::kFlyOutDelayMs + 50);
  EXPECT_EQ(bar1->FlyOutMenu(), nullptr);
  // An ordinary button has no group.
  EXPECT_FALSE(bar1->IsFlyOut(0));
  EXPECT_FALSE(bar1->IsFlyOut(1));
  EXPECT_TRUE(bar1->IsFlyOut(2));
}

TEST_F(ToolBarTest, AHoldOpensEveryItemOfAGroupWithASeparator) {
  QMenu* menu = HoldOpen();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());
  EXPECT_TRUE(FlyOut()->isDown());
  int items = 0;
  for (QAction* a : menu->actions()) {
    const QRect r = menu->actionGeometry(a);
    if (a->isSeparator()) {
      EXPECT_EQ(r.height(), 4);
      continue;
    }
    ++items;
    // Wide enough for the picture, separator or not.
    EXPECT_GE(r.width(), 16);
    EXPECT_EQ(r.height(), FlyOut()->height());
  }
  EXPECT_EQ(items, 3);
  auto* popup = static_cast<CButtonPopupMenu*>(menu);
  EXPECT_TRUE(popup->m_bSeparator);
  const int check = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
  // The widths come from the style, so the expected value is computed here. With a 24 px button
  // and a 13 px indicator it would be 24 - 13 + 7 = 18, and 18 is also the least.
  EXPECT_EQ(popup->MeasureItem(false).width(), std::max(FlyOut()->width() - check + 7, 18));
  // Releasing the held button runs nothing; the popup stays for the choice.
  QTest::mouseRelease(FlyOut(), Qt::LeftButton);
  EXPECT_TRUE(commands.empty());
  EXPECT_TRUE(menu->isVisible());
}

TEST_F(ToolBarTest, TheChosenCommandBecomesTheButtonsOnBothBars) {
  QMenu* menu = HoldOpen();
  ASSERT_NE(menu, nullptr);
  QAction* tap = ItemOf(menu, 32910);
  ASSERT_NE(tap, nullptr);
  // The hover records the highlighted item in g_nIDLastFlyOutItem. The buttons take over a command
  // only if it matches that value.
  Hover(menu, tap);
  EXPECT_EQ(g_nIDLastFlyOutItem, 32910u);
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(tap).center());
  QApplication::processEvents();
  EXPECT_EQ(commands, std::vector<UINT>{32910});
  const QImage tapImage = IconImage(CToolBarEx::GetToolBarButtonIcon(kGroup, 32910));
  EXPECT_EQ(tapImage.pixelColor(8, 8), kColours[2]);
  for (CToolBarButton* button : {bar1->GetButton(2), bar2->GetButton(0)}) {
    EXPECT_EQ(button->m_nCommand, 32910u);
    EXPECT_EQ(IconImage(button->icon()), tapImage);
    EXPECT_EQ(button->toolTip(), "Tap");
  }
  // The popup is given up some time after the choice, so the loop has to run until the pointer is
  // cleared.
  EXPECT_TRUE(QTest::qWaitFor([this] { return bar1->FlyOutMenu() == nullptr; }, 2000));
  EXPECT_FALSE(FlyOut()->isDown());
  // A later short click runs the new command.
  QTest::mouseClick(FlyOut(), Qt::LeftButton);
  EXPECT_EQ(commands.back(), 32910u);
}

TEST_F(ToolBarTest, CommandsFromOutsideTheGroupOrNotHighlightedChangeNothing) {
  // 32909 belongs to the group but was not highlighted, so it is not taken over.
  bar1->UpdateFlyOutButtons(32909);
  EXPECT_EQ(FlyOut()->m_nCommand, 32908u);
  EXPECT_EQ(bar1->ActivateFlyOutButton(12345), 0);
  EXPECT_EQ(bar1->ActivateFlyOutButton(0), 0);
  EXPECT_EQ(FlyOut()->m_nCommand, 32908u);
  // Activating sets the button's command and picture and records the item as highlighted. It acts
  // on bar2 alone; bar1 follows with the update below.
  EXPECT_EQ(bar2->ActivateFlyOutButton(32909), 1);
  EXPECT_EQ(bar2->GetButton(0)->m_nCommand, 32909u);
  EXPECT_EQ(g_nIDLastFlyOutItem, 32909u);
  EXPECT_EQ(IconImage(bar2->GetButton(0)->icon()).pixelColor(8, 8), kColours[1]);
  // Now highlighted, it reaches the other bar through the owner's routing.
  bar1->UpdateFlyOutButtons(32909);
  EXPECT_EQ(FlyOut()->m_nCommand, 32909u);
  // An unknown command, group 0 and an unregistered group each give a null icon.
  EXPECT_TRUE(CToolBarEx::GetToolBarButtonIcon(kGroup, 32999).isNull());
  EXPECT_TRUE(CToolBarEx::GetToolBarButtonIcon(0, 32908).isNull());
  EXPECT_TRUE(CToolBarEx::GetToolBarButtonIcon(777, 32908).isNull());
}

TEST_F(ToolBarTest, TheMarkerSitsInTheBottomRightCorner) {
  CToolBarButton* flyOut = FlyOut();
  EXPECT_EQ(flyOut->MarkerRect(), QRect(flyOut->width() - 6, flyOut->height() - 6, 6, 6));
  // Counts the pixels of the rectangle that are darker than 80 in lightness.
  auto darkIn = [](QWidget* w, QRect r) {
    const QImage image = w->grab().toImage();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += image.pixelColor(x, y).lightness() < 80;
    return n;
  };
  // At least 10 of the 36 pixels, which leaves room for differences in how the marker is drawn.
  EXPECT_GE(darkIn(flyOut, flyOut->MarkerRect()), 10);
  CToolBarButton* plain = bar1->GetButton(0);
  EXPECT_EQ(darkIn(plain, plain->MarkerRect()), 0);
}

TEST_F(ToolBarTest, ThePopupTipShowsAfterTheDelayAndHidesLater) {
  QMenu* menu = HoldOpen();
  ASSERT_NE(menu, nullptr);
  Hover(menu, ItemOf(menu, 32909));
  EXPECT_TRUE(bar1->IsTimerActive(CToolBarEx::kTipTimer));
  EXPECT_EQ(bar1->FlyOutTip(), nullptr);
  // The bar's timers, one tick at a time: 50 ms, then 3 s.
  bar1->OnTimer(CToolBarEx::kTipTimer);
  ASSERT_NE(bar1->FlyOutTip(), nullptr);
  EXPECT_TRUE(bar1->FlyOutTip()->isVisible());
  EXPECT_EQ(bar1->FlyOutTip()->Text(), "Drill");
  EXPECT_TRUE(bar1->IsTimerActive(CToolBarEx::kTipHideTimer));
  bar1->OnTimer(CToolBarEx::kTipHideTimer);
  // The tip object is kept after the delay and just hidden.
  EXPECT_FALSE(bar1->FlyOutTip()->isVisible());
}

TEST_F(ToolBarTest, AltDownOpensTheGroupFromTheKeyboard) {
  FlyOut()->setFocus();
  QTest::keyClick(FlyOut(), Qt::Key_Down, Qt::AltModifier);
  ASSERT_NE(bar1->FlyOutMenu(), nullptr);
  EXPECT_TRUE(bar1->FlyOutMenu()->isVisible());
  // A plain Down or an ordinary button opens nothing.
  bar1->FlyOutMenu()->hide();
  QApplication::processEvents();
  QTest::keyClick(bar1->GetButton(0), Qt::Key_Down, Qt::AltModifier);
  // The closed popup may take a moment to go. Waiting for nullptr also shows that the ordinary
  // button did not open a new one.
  EXPECT_TRUE(QTest::qWaitFor([this] { return bar1->FlyOutMenu() == nullptr; }, 2000));
}

}  // namespace
}  // namespace common
