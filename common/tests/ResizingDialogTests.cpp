// Resizing dialogs, the status bar with its text and the string dialog, as real windows.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QTest>

#include "Controls.h"
#include "IniStrings.h"
#include "ResizingDialog.h"
#include "TestFolders.h"
#include "WidgetApp.h"

namespace common {
namespace {

// The profile section is the template id in hexadecimal: 3016 is 0xbc8.
constexpr int kTemplate = 3016;  // section "bc8"
constexpr int kWide = 3020, kTall = 3021;

class ResizingTest : public ::testing::Test, public testing::WithWidgetApp {
 protected:
  // The rectangles are in dialog units and become pixels through the dialog's font. The three
  // templates share the item id 1001, so one button has a place in each of them.
  ResizingTest() {
    SetModuleProfile("commonWindowTests");
    RegisterDialogTemplate({kTemplate, QSize(200, 100), {{1001, QRect(10, 10, 100, 14)}}});
    RegisterDialogTemplate({kWide, QSize(200, 100), {{1001, QRect(10, 10, 100, 14)}}});
    RegisterDialogTemplate({kTall, QSize(100, 200), {{1001, QRect(5, 150, 80, 20)}}});
  }
  // A dialog of the template with one button 1001 at its template place.
  static QPushButton* AddButton(CResizingDialog& dialog, int templateId) {
    auto* button = new QPushButton("B", &dialog);
    // The id comes before the placing, which finds the button's rectangle by it.
    SetControlId(button, 1001);
    dialog.PlaceTemplateItems(templateId);
    return button;
  }
  static void ShowAndWait(QWidget& w) {
    w.show();
    // Showing and resizing take effect through events; without this the geometry could be read
    // before the layout has run.
    QApplication::processEvents();
  }
  static void ResizeBy(QWidget& w, int dx, int dy) {
    w.resize(w.width() + dx, w.height() + dy);
    QApplication::processEvents();
  }
  // Must stand before env, whose initializer reads this folder's path.
  testing::TempDir config;
  testing::ScopedEnv env{"KCAM_CONFIG_DIR", config.Str()};
};

TEST_F(ResizingTest, AnchoredControlsFollowTheEdges) {
  struct Case {
    int flags;
    int dLeft, dTop, dWidth, dHeight;
  };
  // The flags add up: 1 moves right, 2 moves down, 4 widens, 8 heightens. The dialog grows by 50
  // and 30, so 6 (4 + 2) widens the button by 50 and lowers it by 30.
  const Case cases[] = {
      {6, 0, 30, 50, 0},  // widen, move down: keeps its height and distance to the bottom
      {5, 0, 0, 50, 0},   // widening wins over moving right
      {1, 50, 0, 0, 0},  {8, 0, 0, 0, 30}, {0, 0, 0, 0, 0},  // ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    CResizingDialog dialog(kTemplate);
    // With remembering off, each case opens at the template size, whatever the profile holds.
    dialog.SetRememberSize(0);
    QPushButton* button = AddButton(dialog, kTemplate);
    dialog.SetControlInfo(1001, c.flags);
    ShowAndWait(dialog);
    // Taken after showing, so the differences below come from the resize alone.
    const QRect before = button->geometry();
    const int bottomGap = dialog.height() - before.bottom();
    ResizeBy(dialog, 50, 30);
    const QRect after = button->geometry();
    EXPECT_EQ(after.left() - before.left(), c.dLeft);
    EXPECT_EQ(after.top() - before.top(), c.dTop);
    EXPECT_EQ(after.width() - before.width(), c.dWidth);
    EXPECT_EQ(after.height() - before.height(), c.dHeight);
    if (c.flags == 6) {
      EXPECT_EQ(dialog.height() - after.bottom(), bottomGap);
    }
  }
}

TEST_F(ResizingTest, ReplaceOverwritesTheSameId) {
  CResizingDialog dialog(kTemplate);
  dialog.SetControlInfo(1001, 1);
  dialog.SetControlInfo(1002, 2);
  // This form overwrites the entry of 1001 in place, so the count stays 2 and the entry keeps
  // index 0. The plain call further down appends a second entry for the same id.
  dialog.SetControlInfo(1001, 4, 1, 1);
  ASSERT_EQ(dialog.GetControlInfoCount(), 2);
  // An entry packs the flags into the high 16 bits and the control id into the low 16.
  EXPECT_EQ(dialog.GetControlInfo(0), (4u << 16) | 1001u);
  dialog.SetControlInfo(1001, 8);
  EXPECT_EQ(dialog.GetControlInfoCount(), 3);
}

TEST_F(ResizingTest, ShrinkingStopsAtTheTemplateSize) {
  CResizingDialog dialog(kTemplate);
  dialog.SetRememberSize(0);
  ShowAndWait(dialog);
  const QSize templ = DluToPixels(QSize(200, 100), dialog.font());
  EXPECT_EQ(dialog.size(), templ);
  // Smaller than the template in both directions, and both must spring back.
  dialog.resize(templ.width() - 40, templ.height() - 20);
  QApplication::processEvents();
  EXPECT_EQ(dialog.size(), templ);
}

TEST_F(ResizingTest, TallShapeSwitchesToTheSecondTemplate) {
  CResizingDialog dialog(kWide);
  dialog.SetTemplates(kWide, kTall);
  dialog.SetRememberSize(0);
  QPushButton* button = AddButton(dialog, kWide);
  ShowAndWait(dialog);
  EXPECT_EQ(dialog.m_bHorz, 1);
  // Width and height are swapped, and 10 more pixels each way make it clearly taller than wide.
  // That turns m_bHorz to 0 and puts the button at its rectangle from the second template; it has
  // no anchoring flags that would shift it from there.
  dialog.resize(dialog.height() - 10, dialog.width() + 10);
  QApplication::processEvents();
  EXPECT_EQ(dialog.m_bHorz, 0);
  EXPECT_EQ(dialog.GetTemplateID(), kTall);
  EXPECT_EQ(button->geometry(), DluToPixels(QRect(5, 150, 80, 20), dialog.font()));
}

TEST_F(ResizingTest, SizeIsRememberedOnlyAfterAResize) {
  const QSize templ = DluToPixels(QSize(200, 100), QApplication::font());
  {
    // Accepted without a resize, so no size may be written. The braces end this dialog before the
    // next one opens.
    CResizingDialog dialog(kTemplate);
    ShowAndWait(dialog);
    dialog.accept();
  }
  EXPECT_EQ(LoadIniText("bc8", "CX"), "");
  {
    CResizingDialog dialog(kTemplate);
    ShowAndWait(dialog);
    ResizeBy(dialog, 40, 25);
    dialog.accept();
  }
  // The size is stored in pixels, not in dialog units: the template size plus the 40 and 25 added
  // above.
  EXPECT_EQ(LoadIniText("bc8", "CX"), std::to_string(templ.width() + 40));
  EXPECT_EQ(LoadIniText("bc8", "CY"), std::to_string(templ.height() + 25));
  CResizingDialog again(kTemplate);
  ShowAndWait(again);
  EXPECT_EQ(again.size(), templ + QSize(40, 25));
}

TEST_F(ResizingTest, UnusableSavedSizesAreIgnored) {
  const QSize templ = DluToPixels(QSize(200, 100), QApplication::font());
  for (const char* cx : {"-5", "1000000000", "abc"}) {
    SCOPED_TRACE(cx);
    SaveIniString("bc8", "CX", cx);
    // The height alone would be usable. It is still expected to be dropped with the bad width, so
    // the dialog opens at the template size in both directions.
    SaveIniString("bc8", "CY", "300");
    CResizingDialog dialog(kTemplate);
    ShowAndWait(dialog);
    EXPECT_EQ(dialog.size(), templ);
  }
}

TEST_F(ResizingTest, LockedLayoutOnlyRecordsTheSize) {
  CResizingDialog dialog(kTemplate);
  dialog.SetRememberSize(0);
  QPushButton* button = AddButton(dialog, kTemplate);
  // These flags would widen and lower the button if the layout were not locked, so an unchanged
  // rectangle proves the lock. The client size must be recorded all the same.
  dialog.SetControlInfo(1001, 6);
  dialog.m_bLockLayout = 1;
  ShowAndWait(dialog);
  const QRect before = button->geometry();
  ResizeBy(dialog, 50, 30);
  EXPECT_EQ(button->geometry(), before);
  EXPECT_EQ(dialog.m_szClient, dialog.size());
}

TEST_F(ResizingTest, SizeGripSitsInTheBottomRightCorner) {
  CResizingDialog dialog(kTemplate);
  dialog.SetRememberSize(0);
  ShowAndWait(dialog);
  ResizeBy(dialog, 30, 30);
  ASSERT_TRUE(dialog.m_gripper);
  EXPECT_TRUE(dialog.m_gripper->isVisible());
  // QRect::bottomRight() is the last pixel inside the rectangle, hence the width and height less
  // 1.
  EXPECT_EQ(dialog.m_gripper->geometry().bottomRight(),
            QPoint(dialog.width() - 1, dialog.height() - 1));
  const QSize before = dialog.size();
  const QPoint grip = dialog.m_gripper->rect().center();
  // The positions are relative to the grip. Press, move and release together must enlarge the
  // dialog by the drag of 40 and 20 once; the release may not add it again.
  QTest::mousePress(dialog.m_gripper, Qt::LeftButton, {}, grip);
  QTest::mouseMove(dialog.m_gripper, grip + QPoint(40, 20));
  QTest::mouseRelease(dialog.m_gripper, Qt::LeftButton, {}, grip + QPoint(40, 20));
  QApplication::processEvents();
  EXPECT_EQ(dialog.size(), before + QSize(40, 20));
}

// ---- status bar and string dialog ---------------------------------------------------------

TEST(StatusCtrl, TextColoursFollowTheFilledPart) {
  // Sets up the application before the first widget, since Qt widgets cannot exist without one.
  // These tests have no fixture that does it.
  testing::WidgetApp();
  CStatusCtrl bar;
  bar.resize(200, 24);
  bar.setRange(0, 100);
  QFont big = bar.font();
  // Large letters give strokes with solid pixels. The count below takes exact colours, so the
  // blended pixels at the edges of letters do not match.
  big.setPixelSize(18);
  bar.setFont(big);
  bar.SetText("HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH");  // text across the whole bar
  // Colours that nothing else of the bar uses, so a pixel of them is a pixel of the text.
  const QColor text(0, 0, 255), highlighted(0, 255, 0);
  QPalette pal = bar.palette();
  pal.setColor(QPalette::WindowText, text);
  pal.setColor(QPalette::HighlightedText, highlighted);
  bar.setPalette(pal);
  // Counts the pixels of exactly this colour in the columns from "from" up to, but not including,
  // "to".
  auto count = [](const QImage& image, int from, int to, const QColor& colour) {
    int n = 0;
    for (int x = from; x < to; ++x)
      for (int y = 0; y < image.height(); ++y) n += image.pixelColor(x, y) == colour;
    return n;
  };
  // The bar is 200 wide for a range of 100, so 50 fills columns 0 to 99. Text there must use the
  // highlighted colour and text to the right the normal one, even where the border cuts through
  // the string.
  bar.setValue(50);
  const QImage half = bar.grab().toImage();
  EXPECT_GT(count(half, 0, 100, highlighted), 0);
  EXPECT_EQ(count(half, 0, 100, text), 0);
  EXPECT_GT(count(half, 100, 200, text), 0);
  EXPECT_EQ(count(half, 100, 200, highlighted), 0);
  // Nothing is filled, so the highlighted colour must vanish from the whole width.
  bar.setValue(0);
  const QImage none = bar.grab().toImage();
  EXPECT_GT(count(none, 0, 100, text), 0);
  EXPECT_EQ(count(none, 0, 200, highlighted), 0);

  bar.SetText("one");
  // The extra 1 keeps the text before it, which RestorePrevText then brings back.
  bar.SetText("two", 1);
  EXPECT_EQ(bar.GetText(), "two");
  bar.RestorePrevText();
  EXPECT_EQ(bar.GetText(), "one");
}

TEST(StringDialog, OkReturnsTheTypedTextCancelKeepsIt) {
  testing::WidgetApp();
  for (bool ok : {true, false}) {
    CStringDialog dialog(0, "Layer name", 1001, "old");
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Layer name");
    EXPECT_TRUE(dialog.Edit()->hasFocus());
    EXPECT_EQ(FindControl(&dialog, 1001), dialog.Edit());
    // The result is "Parts" and not "oldParts", so the initial text must be selected when the
    // dialog opens.
    QTest::keyClicks(dialog.Edit(), "Parts");
    if (ok) {
      // Control 1 is the button that accepts the dialog.
      QTest::mouseClick(static_cast<QPushButton*>(FindControl(&dialog, 1)), Qt::LeftButton);
    } else {
      QTest::keyClick(dialog.Edit(), Qt::Key_Escape);
    }
    EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
    // After Escape the edit field had already been changed, yet the dialog still returns the text
    // it was given.
    EXPECT_EQ(dialog.GetUserString(), ok ? "Parts" : "old");
  }
}

}  // namespace
}  // namespace common
