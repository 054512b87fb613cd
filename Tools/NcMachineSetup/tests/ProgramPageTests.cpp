/*
 * Drives the program page with simulated clicks, typing and mouse drags, then checks what reaches
 * the workspace, the saved file and the layout. The fixture opens FANUC first, and each test
 * builds its own page over that shared workspace. Widgets are fetched by numeric id, so the ids
 * here have to match those the page gives its controls. Edits go from a widget through the page
 * into the workspace, and reach the disk with FinishSaving().
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "CncSetupPages.h"
#include "Controls.h"
#include "GuiApp.h"
#include "WorkspaceFixture.h"

namespace ncsetup::test {
namespace {

class ProgramPageTest : public WorkspaceTest {
 protected:
  // The order matters: the base class seeds the name generator, Qt needs an application object
  // before any widget exists, and the pages expect an open code system.
  void SetUp() override {
    WorkspaceTest::SetUp();
    EnsureApplication();
    Start("FANUC");
  }
};

TEST_F(ProgramPageTest, SequencesAndTheirTexts) {
  CCNCProgramPage page(ws);
  page.show();
  auto* combo = Control<QComboBox>(&page, 1032);
  std::vector<std::string> entries;
  for (int i = 0; i < combo->count(); ++i) entries.push_back(combo->itemText(i).toStdString());
  EXPECT_EQ(entries,
            (std::vector<std::string>{"Program begin", "Program end", "Tool load", "Tool unload"}));
  EXPECT_FALSE(Control<QPushButton>(&page, 1066)->isEnabled());
  EXPECT_EQ(Control<QLineEdit>(&page, 1068)->text().toStdString(), ws.SequenceType());

  // A click inside "N598" at the start of line 2 of the example.
  auto* example = Control<QPlainTextEdit>(&page, 1010);
  QString text = example->toPlainText();
  int n598 = static_cast<int>(text.indexOf("N598"));
  ASSERT_GE(n598, 0);
  EXPECT_EQ(text.left(n598).count('\n'), 2);
  // An offset of 2 lands in the middle of the word, so the page has to map a position inside a
  // code back to the whole code, trailing blank included.
  page.ClickAt(true, n598 + 2);
  ASSERT_GE(ws.CurrentCode(), 0);
  EXPECT_EQ(ws.Codes()[ws.CurrentCode()], "@LineNumber");
  EXPECT_EQ(Control<QPlainTextEdit>(&page, 1027)->textCursor().selectedText(), "Block number   ");
  EXPECT_EQ(example->textCursor().selectedText(), "N598 ");
}

TEST_F(ProgramPageTest, TypingRenamesAndAddMakesACustomCopy) {
  CCNCProgramPage page(ws);
  page.show();
  auto* edit = Control<QComboBox>(&page, 1032)->lineEdit();
  edit->setText("My begin");
  // QLineEdit::setText() does not emit textEdited, so the signal that typing would send is emitted
  // by hand.
  emit edit->textEdited("My begin");
  EXPECT_EQ(edit->text(), "My begin");
  Control<QPushButton>(&page, 1065)->click();
  EXPECT_TRUE(Control<QPushButton>(&page, 1066)->isEnabled());
  EXPECT_TRUE(ws.IsSequenceCustom());
  ASSERT_TRUE(ws.FinishSaving());
  // Reading the file back through the library shows that the new name was written to disk and not
  // just held in the workspace. The handle is owned here and has to be released.
  CGCodeSystem* saved = gcGCodeSystemCreate(File("FANUC.gcs").string());
  EXPECT_EQ(gcGetSequenceDescription(saved, "$ProgramBegin"), "My begin");
  gcGCodeSystemRelease(saved);
}

TEST_F(ProgramPageTest, TheSplitFactorStaysInsideTheEnds) {
  CCNCProgramPage page(ws);
  page.show();
  page.SetSplitFactor(-3);
  EXPECT_FLOAT_EQ(page.SplitFactor(), 0.05f);
  page.SetSplitFactor(7);
  EXPECT_FLOAT_EQ(page.SplitFactor(), 0.95f);
}

// The bar between the two edits is dragged with the mouse; past either end the edit on
// that side keeps 5 percent of the room, also when the page is laid out again.
TEST_F(ProgramPageTest, DraggingTheBarPastEitherEndLeavesEachEditFivePercent) {
  CCNCProgramPage page(ws);
  page.resize(700, 520);
  page.show();
  QApplication::processEvents();
  QWidget* bar = common::FindControl(&page, 1044);
  auto* blocks = Control<QPlainTextEdit>(&page, 1027);
  auto* example = Control<QPlainTextEdit>(&page, 1010);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->cursor().shape(), Qt::SizeVerCursor);  // a bar across the page moves up and down
  auto share = [&] {
    // QRect::bottom() is top + height - 1, hence the + 1 to get the true lower edge.
    const double span = example->geometry().bottom() + 1 - blocks->geometry().top();
    return (bar->geometry().top() - blocks->geometry().top()) / span;
  };
  EXPECT_NEAR(share(), 0.6, 0.02);
  auto mouse = [&](QEvent::Type type, QPoint global, Qt::MouseButton button) {
    QPoint local = page.mapFromGlobal(global);
    QMouseEvent e(type, local, QPointF(global), button,
                  type == QEvent::MouseMove ? Qt::LeftButton : Qt::MouseButtons(button),
                  Qt::NoModifier);
    QApplication::sendEvent(&page, &e);
  };
  struct Case {
    int beyond;
    float factor;
  };
  // 2000 pixels is far more than the 520 of the page's height, so either drag ends well outside
  // the page and has to be clamped.
  for (Case c : {Case{+2000, 0.95f}, Case{-2000, 0.05f}}) {
    SCOPED_TRACE(c.beyond);
    const QPoint start = bar->mapToGlobal(bar->rect().center());
    const QPoint end = start + QPoint(0, c.beyond);
    // Queued before the press is sent: the factor is checked right after sendEvent() returns, so
    // the move and the release have to be delivered while the press is still being handled.
    QTimer::singleShot(0, &page, [&] {
      mouse(QEvent::MouseMove, end, Qt::NoButton);
      mouse(QEvent::MouseButtonRelease, end, Qt::LeftButton);
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(bar->rect().center()), QPointF(start),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    EXPECT_FLOAT_EQ(page.SplitFactor(), c.factor);
    EXPECT_NEAR(share(), c.factor, 0.02);
    // A new height forces a new layout; the bar has to keep its share of the room, not its pixel
    // position.
    page.resize(page.width(), page.height() + 40);
    QApplication::processEvents();
    EXPECT_NEAR(share(), c.factor, 0.02);
  }
}

}  // namespace
}  // namespace ncsetup::test
