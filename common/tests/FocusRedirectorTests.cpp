// Focus passed between windows by redirectors, and the hover and focus helpers.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include "FocusRedirector.h"
#include "WidgetApp.h"

namespace common {
namespace {

// Qt needs its application object before any widget. The base classes are constructed before the
// window member, so that order must stay.
class RedirectTest : public ::testing::Test, public testing::WithWidgetApp {
 protected:
  RedirectTest() {
    window.resize(300, 200);
    // Tab follows the order in which the children are created, so the redirector has to come
    // between first and after for Tab to reach it.
    first = new QLineEdit(&window);
    redirector = new CFocusRedirector(&window);
    after = new QLineEdit(&window);
    other = new QWidget(&window);
    other->setGeometry(0, 100, 300, 100);
    // The label takes no focus of its own. depth is created right after it, which makes it the
    // next control.
    label = new QLabel("&Depth", other);
    depth = new QLineEdit(other);
    feed = new QLineEdit(other);
    window.show();
    window.activateWindow();
    // hasFocus is true only in the active window, so the tests cannot begin before this.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  QWidget window;
  QLineEdit* first;
  CFocusRedirector* redirector;
  QLineEdit* after;
  QWidget* other;
  QLabel* label;
  QLineEdit* depth;
  QLineEdit* feed;
};

TEST_F(RedirectTest, TabOntoARedirectorFocusesItsTarget) {
  redirector->SetWindowToFocusRedirection(feed);
  first->setFocus();
  QTest::keyClick(first, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_TRUE(feed->hasFocus());
}

TEST_F(RedirectTest, LabelTargetPassesOnToTheNextControl) {
  redirector->SetWindowToFocusRedirection(label);
  first->setFocus();
  QTest::keyClick(first, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_TRUE(depth->hasFocus());
}

TEST_F(RedirectTest, CopiedMnemonicFocusesItsControl) {
  // The panel's labels carry the mnemonics; the redirectors live in the window.
  EXPECT_EQ(CFocusRedirector::AutoAddRedirectorsFromTo(&window, other), 1);
  first->setFocus();
  QTest::keyClick(first, Qt::Key_D, Qt::AltModifier);
  QApplication::processEvents();
  EXPECT_TRUE(depth->hasFocus());
}

TEST(FlatState, LowestBitFollowsThePoint) {
  testing::WidgetApp();
  QWidget w;
  w.resize(50, 40);
  const QPoint inside(10, 10), outside(60, 10);
  // Bit 0 alone changes and 0x10 is kept. The widget is 50 wide, so x = 60 is outside.
  EXPECT_EQ(UpdateFlatState(0x10, &w, &inside), 0x11u);
  EXPECT_EQ(UpdateFlatState(0x11, &w, &outside), 0x10u);
}

TEST(DrawingFocus, GoesBackToTheMainWindow) {
  testing::WidgetApp();
  QMainWindow main;
  main.show();
  QWidget tool;
  auto* edit = new QLineEdit(&tool);
  tool.show();
  tool.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&tool));
  edit->setFocus();
  RestoreDrawingFocus(1);
  // The change is deferred: nothing has moved right after the call, and the event loop has to run
  // first.
  EXPECT_FALSE(main.hasFocus());
  QApplication::processEvents();
  QTest::qWait(20);
  EXPECT_TRUE(main.isActiveWindow());
}

}  // namespace
}  // namespace common
