// The in-place editors, the panel scroller and the description pane, through real widgets.
#include <gtest/gtest.h>

#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "MessageSink.h"
#include "PropEditors.h"
#include "PropsPanel.h"
#include "WidgetApp.h"

namespace common {
namespace {

// Waits until the window is active, since Qt gives keyboard focus only to widgets of an active
// window and most of these tests depend on focus events.
class EditorTest : public ::testing::Test, public testing::WithWidgetApp {
 protected:
  EditorTest() {
    window.resize(300, 300);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // Declared before scoped, so the sink exists when it is installed and is still there when scoped
  // is destroyed.
  std::shared_ptr<ui::RecordingSink> sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped{sink};
  QWidget window;
};

// A stored line holds the name, the type and the value; the default is a real number D with the
// value 2. Other tests pass a line of another type.
CCommonProperty Double(const char* stored = "D VT_R8 2") {
  CCommonProperty p;
  p.SetFormat(stored);
  return p;
}

TEST_F(EditorTest, PropEditStoresTypedLengths) {
  struct Case {
    const char* typed;
    bool empty;
    double stored;
    const char* units;
  };
  // Units are kept beside the number and nothing is converted: "1 in" stores 1.0 and "in", and a
  // bare number leaves the units empty. "f" is read as the letter drill F, 0.257 in. Empty text is
  // accepted and empties the value.
  const Case cases[] = {
      {"1 in", false, 1.0, "in"},
      {"25.4", false, 25.4, ""},
      {"f", false, 0.257, "in"},
      {"", true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // A fresh property for each case, so units or an empty value from one case can't carry over to
    // the next.
    CCommonProperty prop = Double();
    CPropEdit edit(&prop, "2", &window);
    edit.setText(c.typed);
    EXPECT_EQ(edit.UpdateVal(), 1);
    EXPECT_EQ(prop.m_varValue.IsEmpty(), c.empty);
    if (!c.empty) {
      EXPECT_NEAR(prop.m_varValue.ToDouble(), c.stored, 1e-9);
    }
    EXPECT_EQ(prop.m_strUnits, c.units);
  }
  EXPECT_TRUE(sink->Boxes().empty());
}

TEST_F(EditorTest, PropEditRefusesTextThatIsNoNumber) {
  CCommonProperty prop = Double();
  prop.m_strUnits = "mm";
  CPropEdit edit(&prop, "2", &window);
  edit.show();
  edit.setFocus();
  // "x" alone is the letter drill X (0.397 in); a text that is neither number nor drill fails.
  edit.setText("abc");
  EXPECT_EQ(edit.UpdateVal(), 0);
  ASSERT_EQ(sink->Boxes().size(), 1u);
  EXPECT_EQ(sink->Boxes()[0].request.text, "Please input correct value");
  // The refused text is replaced from the property: the editor was opened with "2", and the units
  // now follow the number. Value and units in the property stay as they were.
  EXPECT_EQ(edit.text(), "2 mm");
  EXPECT_TRUE(edit.hasFocus());
  EXPECT_DOUBLE_EQ(prop.m_varValue.ToDouble(), 2);
  EXPECT_EQ(prop.m_strUnits, "mm");
}

// Every way an edit ends reports it once; only Escape does not store.
TEST_F(EditorTest, PropEditEndsOnceByEnterEscapeOrFocusLoss) {
  struct Case {
    const char* how;
    double stored;
  };
  // Enter and loss of focus store the 7; Escape and Cancel keep the 2. Cancel differs from Escape
  // in that it doesn't emit EditEnded.
  for (const Case& c : {Case{"enter", 7}, Case{"escape", 2}, Case{"focus", 7}, Case{"cancel", 2}}) {
    SCOPED_TRACE(c.how);
    CCommonProperty prop = Double();
    QLineEdit other(&window);
    // On the heap so that it can be deleted inside the loop, before the counters are checked and
    // while the property and the captured counters still exist.
    auto* edit = new CPropEdit(&prop, "2", &window);
    int ended = 0, gained = 0, lost = 0;
    QObject::connect(edit, &CPropEdit::EditEnded, [&](QWidget* e) { ended += e == edit; });
    QObject::connect(edit, &CPropEdit::FocusGained, [&](QWidget* e) { gained += e == edit; });
    QObject::connect(edit, &CPropEdit::FocusLost, [&](QWidget* e) { lost += e == edit; });
    other.show();
    edit->show();
    edit->setFocus();
    EXPECT_EQ(gained, 1);
    // Without the selection the key would be added to the old text instead of replacing the 2.
    edit->selectAll();
    QTest::keyClicks(edit, "7");
    // As a std::string, so that the comparisons below compare the text and not the pointers.
    const std::string how = c.how;
    if (how == "enter") QTest::keyClick(edit, Qt::Key_Return);
    if (how == "escape") QTest::keyClick(edit, Qt::Key_Escape);
    if (how == "cancel") edit->Cancel();
    if (how == "focus") other.setFocus();
    // Whatever follows (the focus leaving, Enter again, the editor's end) reports nothing more.
    other.setFocus();
    // The key is sent straight to the editor although it no longer has the focus, to show that a
    // finished edit ignores a late Enter.
    QTest::keyClick(edit, Qt::Key_Return);
    delete edit;
    EXPECT_EQ(ended, how == "cancel" ? 0 : 1);
    EXPECT_EQ(lost, 1);
    EXPECT_DOUBLE_EQ(prop.m_varValue.ToDouble(), c.stored);
  }
}

TEST_F(EditorTest, HelperListFollowsTheText) {
  CCommonProperty prop = Double("T VT_BSTR a");
  CPropEditEx edit(&prop, "", &window);
  edit.setGeometry(10, 10, 100, 20);
  edit.show();
  CPropHelperListBox* list = edit.InitHelperList(0, 0);
  ASSERT_NE(list, nullptr);
  list->addItems({"alpha", "beta", "gamma"});
  // The list is found from the window, so it is not confined to the small area of the edit.
  EXPECT_EQ(FindControl(&window, 2555), list);
  // The list opens 2 pixels under the edit: 10 + 20 + 2 = 32. It takes the edit's left side and
  // width.
  EXPECT_EQ(list->geometry(), QRect(10, 32, 100, 75));
  edit.setFocus();
  // The match may lie inside an entry: "et" finds "beta", row 1.
  QTest::keyClicks(&edit, "et");
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->currentRow(), 1);
  // The text is now "etzz", which no entry contains, so the list hides and drops its selection.
  QTest::keyClicks(&edit, "zz");
  EXPECT_FALSE(list->isVisible());
  EXPECT_TRUE(list->selectedItems().isEmpty());
  edit.DeleteHelperListBox();
  // The list has to be gone as soon as the call returns, with no event loop run in between.
  EXPECT_EQ(FindControl(&window, 2555), nullptr);
}

TEST_F(EditorTest, ComboBoxMapsEntriesBack) {
  CCommonProperty flag;
  flag.SetFormat("F VT_BOOL 0");
  CPropComboBox yesNo("Yes", {"Yes", "No"}, &flag, false, &window);
  EXPECT_EQ(yesNo.currentIndex(), 0);
  EXPECT_FALSE(yesNo.IsChanged());
  // UpdateVal writes the shown entry even when IsChanged is false: the flag was stored as 0 and
  // becomes true.
  EXPECT_EQ(yesNo.UpdateVal(), 1);
  EXPECT_TRUE(flag.m_varValue.ToBool());
  yesNo.setCurrentIndex(1);
  EXPECT_TRUE(yesNo.IsChanged());
  yesNo.UpdateVal();
  EXPECT_FALSE(flag.m_varValue.ToBool());

  CCommonProperty hand;
  hand.SetFormat("Hand VT_BSTR Right");
  CPropComboBox hands("Right", {"Right", "Left"}, &hand, false, &window);
  // The shown text and the value differ here: the list says "Left hand", but GetWindowTextA and
  // the property use the entry "Left".
  EXPECT_EQ(hands.itemText(1), "Left hand");
  hands.setCurrentIndex(1);
  EXPECT_EQ(hands.GetWindowTextA(), "Left");
  hands.UpdateVal();
  EXPECT_EQ(std::string(hand), "Left");
}

TEST_F(EditorTest, ComboBoxEndsOnceAfterEnter) {
  CCommonProperty n;
  n.SetFormat("N VT_I4 1");
  auto* combo = new CPropComboBox("1", {"1", "2"}, &n, false, &window);
  combo->show();
  combo->setFocus();
  int ended = 0;
  QObject::connect(combo, &CPropComboBox::EditEnded, [&] { ++ended; });
  combo->setCurrentIndex(1);
  QTest::keyClick(combo, Qt::Key_Return);
  window.setFocus();
  // Gives events and timers that follow the Enter and the focus change time to run, so a second
  // EditEnded would be counted before the combo is deleted.
  QTest::qWait(200);
  delete combo;
  EXPECT_EQ(ended, 1);
  // The test doesn't call UpdateVal itself; ending the edit with Enter stored the 2.
  EXPECT_EQ(int(n), 2);
}

// ---- the scroller ----------------------------------------------------------------------

class ScrollerTest : public EditorTest {
 protected:
  ScrollerTest() {
    scroller = new CPanelScroller(&window);
    scroller->setGeometry(0, 0, 250, 200);
    scroller->show();
  }
  // Measured in the scroller's coordinates, so the result changes as the panel scrolls. RowTop
  // works the same way.
  int RowBottom(QWidget* control) {
    return control->mapTo(scroller, QPoint(0, 0)).y() + control->height();
  }
  int RowTop(QWidget* control) { return control->mapTo(scroller, QPoint(0, 0)).y(); }
  CPanelScroller* scroller;
};

TEST_F(ScrollerTest, RangeFollowsThePanelHeight) {
  auto* panel = new QWidget;
  panel->resize(200, 400);
  // Stands for the control that SetPanel replaces: afterwards no child has the id 77, and the
  // panel is a child of the scroller.
  auto* placeholder = new QWidget(scroller);
  SetControlId(placeholder, 77);
  scroller->SetPanel(panel, 77);
  EXPECT_EQ(FindControl(scroller, 77), nullptr);
  EXPECT_EQ(panel->parentWidget(), scroller);
  EXPECT_EQ(panel->pos(), QPoint(2, 2));
  EXPECT_TRUE(scroller->VerticalBar()->isEnabled());
  EXPECT_EQ(scroller->VerticalBar()->minimum(), 0);
  // 206 for a panel 400 high. Fully scrolled, the panel's top is at 2 - 206 = -204 and its bottom
  // at 196, just inside the 200 pixel scroller.
  EXPECT_EQ(scroller->VerticalBar()->maximum(), 398 - 200 + 8);

  // One wheel notch of any size is one line step.
  for (int delta : {-15, -120, -960}) {
    const int before = scroller->VerticalBar()->value();
    // The wheel event is sent to the panel, not to the scroller, as it is when the mouse is over
    // the rows.
    QWheelEvent wheel(QPointF(5, 5), scroller->mapToGlobal(QPointF(5, 5)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(panel, &wheel);
    EXPECT_EQ(scroller->VerticalBar()->value(), before + 10);
    // The panel starts at y = 2 and moves up by the bar's value, so the three notches put it at
    // -8, -18 and -28.
    EXPECT_EQ(panel->y(), 2 - (before + 10));
  }
  panel->resize(200, 150);
  // The panel is now 150 high and fits into 200, so nothing is left to scroll.
  scroller->UpdatePanel(nullptr);
  EXPECT_FALSE(scroller->VerticalBar()->isEnabled());
}

TEST_F(ScrollerTest, FocusedRowIsScrolledIntoView) {
  auto* panel = new CPropsPanel;
  panel->resize(220, 10);
  CPropertyArray props;
  for (int i = 0; i < 30; ++i) {
    props.push_back(std::make_unique<CCommonProperty>());
    props.back()->SetFormat("P" + std::to_string(i) + " VT_I4 " + std::to_string(i));
  }
  panel->SetPropertyArray(&props);
  scroller->SetPanel(panel, 0);
  std::vector<int> in, out;
  // Context object for both connections. It is declared after the two vectors and so destroyed
  // first, which disconnects the lambdas before the vectors they write to are gone.
  QObject receiver;
  QObject::connect(scroller, &CPanelScroller::ItemFocusIn, &receiver,
                   [&](int id) { in.push_back(id); });
  QObject::connect(scroller, &CPanelScroller::ItemFocusOut, &receiver,
                   [&](int id) { out.push_back(id); });

  panel->GetItemCtrl(7)->setFocus();
  EXPECT_EQ(scroller->VerticalBar()->value(), 0);  // already in view
  QTest::keyClick(panel->GetItemCtrl(7), Qt::Key_Tab);
  ASSERT_TRUE(panel->GetItemCtrl(8)->hasFocus());
  // A row below the view is scrolled just far enough to leave 10 pixels under it; item 12, reached
  // from below, gets the same margin above it.
  EXPECT_EQ(RowBottom(panel->GetItemCtrl(8)), 200 - 10);
  panel->GetItemCtrl(20)->setFocus();
  EXPECT_EQ(RowBottom(panel->GetItemCtrl(20)), 200 - 10);
  panel->GetItemCtrl(12)->setFocus();
  EXPECT_EQ(RowTop(panel->GetItemCtrl(12)), 10);
  // The signals carry 1000 plus the item number. Item 12 still has the focus, so its id is missing
  // from the second list.
  EXPECT_EQ(in, (std::vector<int>{1007, 1008, 1020, 1012}));
  EXPECT_EQ(out, (std::vector<int>{1007, 1008, 1020}));
  // The order matters: hiding takes the focus off the row while its property still exists. The
  // panel was given the address of the local array, so it is deleted here and not left to the
  // window, which outlives the array.
  panel->hide();
  props.clear();
  delete panel;
}

// ---- the description pane -------------------------------------------------------------

TEST_F(EditorTest, DescriptionFollowsMouseAndFocus) {
  CDescriptionWnd pane(&window);
  pane.m_strDefault = "Move over a field";
  // Returns false for an id it doesn't know and then leaves the text alone.
  pane.m_hResModule = [](int id, std::string& out) {
    if (id != 9001) return false;
    out = "Feed: how fast the tool moves";
    return true;
  };
  // Maps control 501 to text 9001. Control 502 is left out on purpose, to get the default text.
  pane.AddToMap(501, 9001);
  QLineEdit mapped(&window), plain(&window);
  SetControlId(&mapped, 501);
  SetControlId(&plain, 502);
  mapped.show();
  plain.show();

  QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), mapped.mapToGlobal(QPointF(2, 2)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  pane.ProcessMessage(&mapped, &move);
  EXPECT_EQ(pane.Text(), "Feed: how fast the tool moves");
  EXPECT_EQ(pane.m_nCurrentID, 9001);
  // The same event serves again because the widget passed in decides the prompt. An unmapped one
  // brings back the default text and sets the current id to 0.
  pane.ProcessMessage(&plain, &move);
  EXPECT_EQ(pane.Text(), "Move over a field");
  EXPECT_EQ(pane.m_nCurrentID, 0);

  mapped.setFocus();
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
  // For a key the focused control counts, not the widget passed in: the event names the unmapped
  // field, yet the prompt is that of the mapped one.
  pane.ProcessMessage(&plain, &release);
  EXPECT_EQ(pane.Text(), "Feed: how fast the tool moves");
}

}  // namespace
}  // namespace common
