// Split bars: placing windows by a factor and the modal drag, driven by mouse events sent
// while the drag's loop runs.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>
#include <functional>

#include "CommonStrings.h"
#include "Controls.h"
#include "SplitBar.h"
#include "WidgetApp.h"

namespace common {
namespace {

// The drag runs its own event loop inside the call that starts it, so nothing after that call
// executes until the drag has ended. A test therefore queues its mouse steps with During first and
// then starts the drag, whose loop fires the timer. Swapped round, the drag would wait with no
// event to end it.
class SplitTest : public ::testing::Test, public testing::WithWidgetApp {
 protected:
  SplitTest() {
    parent.resize(400, 300);
    // Parented before parent.show(), so showing the parent shows the five children too.
    for (QWidget* w : {&a, &b, &c, &s, &s2}) w->setParent(&parent);
    parent.show();
    QApplication::processEvents();
  }
  // Sends events to the parent once the drag's loop runs.
  void During(std::function<void()> steps) { QTimer::singleShot(0, &parent, std::move(steps)); }
  // Takes the point in the parent's coordinates and derives the global one from it. A move names
  // no button as its cause but reports the left one as held, as in a real drag. sendEvent delivers
  // at once, so the steps of a test arrive in the order written.
  void Mouse(QEvent::Type type, QPoint local, Qt::MouseButton button = Qt::NoButton) {
    QMouseEvent e(type, local, parent.mapToGlobal(QPointF(local)), button,
                  type == QEvent::MouseMove ? Qt::LeftButton : Qt::MouseButtons(button),
                  Qt::NoModifier);
    QApplication::sendEvent(&parent, &e);
  }
  void Key(int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&parent, &e);
  }
  // A and B side by side over 0..204 with the bar between them.
  void SideBySide() {
    // The windows cover 0..99 and 104..203 and the bar 100..103, a total length of 204, which is
    // the divisor in the factors expected below.
    a.setGeometry(0, 0, 100, 200);
    s.setGeometry(100, 0, 4, 200);
    b.setGeometry(104, 0, 100, 200);
  }
  // The parent is declared first and so destroyed last. The children are members, not heap
  // objects, and must detach themselves before the parent's destructor would delete them.
  QWidget parent, a, b, c, s, s2;
};

TEST_F(SplitTest, ApplySplitFactorSideBySideAndStacked) {
  a.setGeometry(0, 0, 50, 100);
  s.setGeometry(50, 0, 4, 100);
  b.setGeometry(54, 0, 150, 100);
  // The length is 50 + 4 + 150 = 204. Half of it, 102, is the middle of the bar, so its left edge
  // goes to 102 - 2 = 100. The last argument picks the direction: 1 is side by side, 0 stacked.
  ApplySplitFactor(&parent, &a, &b, &s, 0.5f, 1);
  EXPECT_EQ(a.geometry(), QRect(0, 0, 100, 100));
  EXPECT_EQ(s.geometry(), QRect(100, 0, 4, 100));
  EXPECT_EQ(b.geometry(), QRect(104, 0, 100, 100));

  a.setGeometry(0, 0, 100, 50);
  s.setGeometry(0, 50, 100, 4);
  b.setGeometry(0, 54, 100, 150);
  ApplySplitFactor(&parent, &a, &b, &s, 0.5f, 0);
  EXPECT_EQ(a.geometry(), QRect(0, 0, 100, 100));
  EXPECT_EQ(s.geometry(), QRect(0, 100, 100, 4));
  EXPECT_EQ(b.geometry(), QRect(0, 104, 100, 100));
  // -1 follows the bar's shape: wider than high, so stacked again.
  ApplySplitFactor(&parent, &a, &b, &s, 0.25f, -1);
  // 204 * 0.25 = 51, less half the bar's 4 px, gives 49.
  EXPECT_EQ(s.geometry(), QRect(0, 49, 100, 4));
  // A missing window changes nothing.
  ApplySplitFactor(&parent, &a, nullptr, &s, 0.5f, -1);
  EXPECT_EQ(s.geometry(), QRect(0, 49, 100, 4));
}

TEST_F(SplitTest, ApplySplitFactor3) {
  a.setGeometry(0, 0, 100, 100);
  s.setGeometry(100, 0, 4, 100);
  b.setGeometry(104, 0, 100, 100);
  s2.setGeometry(204, 0, 4, 100);
  c.setGeometry(208, 0, 196, 100);
  // Both factors apply to the whole length of 404: 101 - 2 = 99 for the first bar and 303 - 2 =
  // 301 for the second. The middle window fills the gap from 103 to 301, the last one runs from
  // 305 to 404.
  ApplySplitFactor3(&parent, &a, &b, &c, &s, &s2, 0.25f, 0.75f, -1);
  EXPECT_EQ(s.geometry(), QRect(99, 0, 4, 100));
  EXPECT_EQ(s2.geometry(), QRect(301, 0, 4, 100));
  EXPECT_EQ(b.geometry(), QRect(103, 0, 301 - 103, 100));
  EXPECT_EQ(c.geometry(), QRect(305, 0, 99, 100));

  // Stacked windows are placed as they are.
  a.setGeometry(0, 0, 100, 50);
  s.setGeometry(0, 50, 100, 4);
  b.setGeometry(0, 54, 100, 50);
  s2.setGeometry(0, 104, 100, 4);
  c.setGeometry(0, 108, 100, 50);
  ApplySplitFactor3(&parent, &a, &b, &c, &s, &s2, 0.25f, 0.75f, -1);
  // The factor 0.25 of the length 158 would have put the bar near 38, so 50 shows that it was not
  // applied.
  EXPECT_EQ(s.geometry(), QRect(0, 50, 100, 4));
  EXPECT_EQ(c.geometry(), QRect(0, 108, 100, 50));
}

TEST_F(SplitTest, PressOutsideTheBarStartsNothing) {
  SideBySide();
  // The point is 3 px left of the bar. No steps are queued here, because the call has to return
  // without entering the loop. 0 is the answer for "no split".
  EXPECT_EQ(SplitConnectedWindows(&parent, &a, &b, &s, QPoint(97, 50), -1), 0.0f);
  EXPECT_EQ(SplitConnectedWindows(&parent, &a, nullptr, &s, QPoint(101, 50), -1), 0.0f);
  EXPECT_EQ(s.geometry(), QRect(100, 0, 4, 200));
}

TEST_F(SplitTest, DragMovesTheBarAndReturnsTheFactor) {
  SideBySide();
  During([&] {
    Mouse(QEvent::MouseMove, QPoint(120, 60));
    Mouse(QEvent::MouseMove, QPoint(131, 70));
    Mouse(QEvent::MouseButtonRelease, QPoint(131, 70), Qt::LeftButton);
  });
  // The press is 1 px inside the bar and the drop at 131 is 30 px further on, so the bar's edge
  // counts as 130 of 204. Placing by that factor takes off half the bar again: 130 - 2 = 128.
  const float factor = SplitConnectedWindows(&parent, &a, &b, &s, QPoint(101, 50), -1);
  EXPECT_FLOAT_EQ(factor, 130.0f / 204.0f);
  // Applied at once: the bar's left edge 2 px before where it was dropped.
  EXPECT_EQ(s.geometry(), QRect(128, 0, 4, 200));
  // QRect::right() is the last column inside, one less than left + width.
  EXPECT_EQ(a.geometry().right() + 1, 128);
  EXPECT_EQ(b.geometry().left(), 132);
}

TEST_F(SplitTest, DragIsClampedToTheWindows) {
  struct Case {
    int to;
    int expectedX;  // the clamped pointer
  };
  for (const Case& c : {Case{500, 0 + 200 - 4}, Case{-50, 0 + 2}}) {
    SCOPED_TRACE(c.to);
    // Laid out afresh on each pass, since the drag before has moved the windows.
    SideBySide();
    During([&] {
      Mouse(QEvent::MouseMove, QPoint(c.to, 50));
      Mouse(QEvent::MouseButtonRelease, QPoint(c.to, 50), Qt::LeftButton);
    });
    const float factor = SplitConnectedWindows(&parent, &a, &b, &s, QPoint(101, 50), -1);
    // The pointer stops at 196 or at 2, and the grip offset counts as in a free drag: 100 + 196 -
    // 101 = 195 of 204, and 100 + 2 - 101 = 1 of 204.
    EXPECT_FLOAT_EQ(factor, static_cast<float>(100 + c.expectedX - 101) / 204.0f);
  }
}

TEST_F(SplitTest, ReleaseWithoutMovingRightClickAndEscapeChangeNothing) {
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    SideBySide();
    During([&, how] {
      // The pointer first goes away from the bar in all three cases, so a drag is under way when
      // it is brought back, cancelled by the right button or cancelled by Escape.
      Mouse(QEvent::MouseMove, QPoint(150, 50));
      if (how == 0) {
        Mouse(QEvent::MouseMove, QPoint(101, 50));
        Mouse(QEvent::MouseButtonRelease, QPoint(101, 50), Qt::LeftButton);
      } else if (how == 1) {
        Mouse(QEvent::MouseButtonPress, QPoint(150, 50), Qt::RightButton);
      } else {
        Key(Qt::Key_Escape);
      }
    });
    EXPECT_EQ(SplitConnectedWindows(&parent, &a, &b, &s, QPoint(101, 50), -1), 0.0f);
    EXPECT_EQ(s.geometry(), QRect(100, 0, 4, 200));
    EXPECT_EQ(a.geometry(), QRect(0, 0, 100, 200));
  }
}

TEST_F(SplitTest, ConnectedBarStoresItsFactor) {
  SideBySide();
  CSplitBar bar;
  bar.Create(&parent, QRect(100, 0, 4, 200), 0);
  EXPECT_EQ(FindControl(&parent, 100), &bar);
  float factor = 0;
  // The bar keeps the address of factor and writes the result there when the drag ends, so the
  // variable has to live as long as the bar may be dragged.
  bar.SetConnectedWindows(&a, &b, &factor);
  During([&] {
    Mouse(QEvent::MouseMove, QPoint(131, 50));
    Mouse(QEvent::MouseButtonRelease, QPoint(131, 50), Qt::LeftButton);
  });
  // The press goes to the bar in its own coordinates, (1, 50), which is (101, 50) in the parent.
  // The moves after it go to the parent, so the factor is the same 130 / 204 as above.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 50), bar.mapToGlobal(QPointF(1, 50)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&bar, &press);
  EXPECT_FLOAT_EQ(factor, 130.0f / 204.0f);
  EXPECT_EQ(bar.cursor().shape(), Qt::SizeHorCursor);
}

TEST_F(SplitTest, UnconnectedBarReportsOnlyMovesAcrossIt) {
  CSplitBar bar;
  bar.Create(&parent, QRect(100, 0, 4, 200), 0);
  int ends = 0;
  // Adds 1 only if the signal carries this very bar.
  QObject::connect(&bar, &CSplitBar::EndSplit, [&](CSplitBar* b) { ends += b == &bar; });
  auto dragTo = [&](QPoint to) {
    During([&, to] {
      Mouse(QEvent::MouseMove, to);
      Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton);
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 50), bar.mapToGlobal(QPointF(1, 50)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &press);
  };
  // 40 px down and none across: for an upright bar that is no move, and EndSplit stays silent.
  dragTo(QPoint(101, 90));  // along the bar only
  EXPECT_EQ(ends, 0);
  dragTo(QPoint(121, 90));
  EXPECT_EQ(ends, 1);
  // From 101 to 121 is 20 across. The 40 px downwards are reported as 0.
  EXPECT_EQ(bar.m_nLastMoveH, 20);
  EXPECT_EQ(bar.m_nLastMoveV, 0);
}

}  // namespace
}  // namespace common

namespace common {
namespace {
TEST(Splitter, HasNoCursorOfItsOwn) {
  // Has to precede the first QWidget, which Qt can't create without an application object.
  testing::WidgetApp();
  QWidget owner;
  owner.setCursor(Qt::SplitHCursor);
  CSplitter splitter(&owner);
  // Qt sets this attribute when a widget is given a cursor. While it is clear, cursor() answers
  // the parent's, which is what the next check relies on.
  EXPECT_FALSE(splitter.testAttribute(Qt::WA_SetCursor));
  EXPECT_EQ(splitter.cursor().shape(), Qt::SplitHCursor);
}
}  // namespace
}  // namespace common

namespace common {
namespace {

// A window dragged over drop windows, a right side widened, the focus frame and the prompt.
class WinDragTest : public SplitTest {
 protected:
  // In the parent's coordinates the edit covers (200, 20) to (279, 43), the label starts at (210,
  // 130) and the hidden edit at (210, 170). The points in the tests are chosen from these.
  WinDragTest() {
    a.setGeometry(0, 0, 100, 200);
    target = new QLineEdit(&parent);
    target->setGeometry(200, 20, 80, 24);
    box = new QGroupBox("Tools", &parent);
    box->setGeometry(200, 100, 150, 120);
    label = new QLabel("Mill", box);
    label->setGeometry(10, 30, 100, 30);
    hidden = new QLineEdit(box);
    hidden->setGeometry(10, 70, 100, 30);
    // Hidden explicitly, so that showing the box later does not bring it up.
    hidden->hide();
    target->show();
    box->show();
    label->show();
    QApplication::processEvents();
  }
  // The point is in the parent's coordinates. The drag starts inside a, and the result is the
  // window found at the drop, or nullptr.
  QWidget* DragTo(QPoint local, const QMetaObject* cls, bool cancel = false) {
    During([=, this] {
      Mouse(QEvent::MouseMove, local);
      if (cancel)
        Mouse(QEvent::MouseButtonPress, local, Qt::RightButton);
      else
        Mouse(QEvent::MouseButtonRelease, local, Qt::LeftButton);
    });
    CWinDrag drag;
    return drag.Drag(&a, cls, parent.mapToGlobal(QPoint(10, 10)));
  }
  QLineEdit* target;
  QGroupBox* box;
  QLabel* label;
  QLineEdit* hidden;
};

TEST_F(WinDragTest, DragFindsTheDropWindowUnderTheLastPoint) {
  const QMetaObject* edit = &QLineEdit::staticMetaObject;
  EXPECT_EQ(DragTo(QPoint(220, 30), edit), target);
  EXPECT_EQ(DragTo(QPoint(220, 30), edit, true), nullptr);
  // Neither the edit nor the box reaches this point.
  EXPECT_EQ(DragTo(QPoint(150, 250), edit), nullptr);
  EXPECT_EQ(DragTo(QPoint(220, 30), nullptr), nullptr);
  // Downwards to a hidden child, upwards to the parent.
  EXPECT_EQ(DragTo(QPoint(220, 180), edit), hidden);
  // The label lies under (220, 140) but is no group box, so the search goes on to its parent.
  EXPECT_EQ(DragTo(QPoint(220, 140), &QGroupBox::staticMetaObject), box);
}

TEST_F(WinDragTest, TheRightSideFollowsOnlyRightOfTheLeftEdge) {
  CWinDrag drag;
  During([this] {
    Mouse(QEvent::MouseMove, QPoint(140, 50));
    Mouse(QEvent::MouseMove, QPoint(-20, 50));
    Mouse(QEvent::MouseButtonRelease, QPoint(-20, 50), Qt::LeftButton);
  });
  EXPECT_TRUE(drag.DragRightSide(&a, parent.mapToGlobal(QPoint(100, 50))));
  // The move to 140 widens the outline from 100 to 140. The one to -20 lies left of the window's
  // left edge and is ignored, so 140 survives to the release.
  EXPECT_EQ(drag.m_rcOutline.width(), 140);
  EXPECT_EQ(drag.m_rcOutline.left(), parent.mapToGlobal(QPoint(0, 0)).x());
}

TEST_F(WinDragTest, FocusFrameShowsAndGoes) {
  // Without this a plain child does not paint its own white background, and the pixels inside the
  // frame could not be told from the parent's.
  a.setAutoFillBackground(true);
  QPalette pal = a.palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::Highlight, QColor(0, 0, 200));
  a.setPalette(pal);
  a.show();
  CWinDrag drag;
  drag.DrawFocusFrame(&a);
  QImage image = a.grab().toImage();
  EXPECT_EQ(image.pixelColor(0, 50), QColor(0, 0, 200));
  EXPECT_EQ(image.pixelColor(1, 50), QColor(0, 0, 200));
  EXPECT_EQ(image.pixelColor(99, 199), QColor(0, 0, 200));
  // The frame is 2 px thick: columns 0 and 1 are coloured, column 2 is background.
  EXPECT_EQ(image.pixelColor(2, 50), QColor(Qt::white));
  // The same call again takes the frame away.
  drag.DrawFocusFrame(&a);
  QApplication::processEvents();
  EXPECT_EQ(a.grab().toImage().pixelColor(0, 50), QColor(Qt::white));
}

TEST_F(WinDragTest, ThePromptShowsDuringTheDragAndTheOldOneComesBack) {
  QMainWindow frame;
  frame.statusBar()->showMessage("Ready");
  std::string prompt;
  LoadCommonString(prompt, IDS_INPUT_CORRECT_VALUE);
  // An empty prompt would equal an empty status bar, and the comparison below would prove nothing.
  ASSERT_FALSE(prompt.empty());
  QString during;
  During([&] {
    // Read inside the drag's loop, the one moment when the prompt is up. The release after it lets
    // Drag return and restore "Ready".
    during = frame.statusBar()->currentMessage();
    Mouse(QEvent::MouseButtonRelease, QPoint(20, 20), Qt::LeftButton);
  });
  CWinDrag drag;
  drag.SetStartDragPrompt(&frame, IDS_INPUT_CORRECT_VALUE);
  drag.Drag(&a, nullptr, parent.mapToGlobal(QPoint(10, 10)));
  EXPECT_EQ(during.toStdString(), prompt);
  EXPECT_EQ(frame.statusBar()->currentMessage(), "Ready");
  // Without a frame nothing is kept.
  drag.SetStartDragPrompt(nullptr, IDS_INPUT_CORRECT_VALUE);
  EXPECT_EQ(drag.m_nPromptID, 0);
}

}  // namespace
}  // namespace common
