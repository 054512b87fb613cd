// Data exchange and the helpers on a dialog's child controls, through real controls.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include "Controls.h"
#include "DataExchange.h"
#include "MessageSink.h"
#include "Numbers.h"
#include "WidgetApp.h"

namespace common {
namespace {

// Labels, line edits and combos on a shown dialog are laid out, read, written and range-checked
// through helpers that find them by numeric id. A CDataExchange built with 1 carries control text
// into variables, one built with 0 carries variables into controls, and it remembers a failure.
// Message boxes go to a recording sink, so tests can check their text or their absence. The
// constructor waits for the dialog to become active because the focus checks depend on it.
class DialogTest : public ::testing::Test, public testing::WithWidgetApp {
 protected:
  DialogTest() {
    dialog.resize(400, 300);
    dialog.show();
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
  }
  // The dialog is the parent and deletes the control, so callers only borrow the pointer. The id
  // set here is what the helpers search for.
  template <class W>
  W* Add(int id, const QString& text) {
    auto* w = new W(text, &dialog);
    SetControlId(w, id);
    w->show();
    return w;
  }
  std::shared_ptr<ui::RecordingSink> sink = std::make_shared<ui::RecordingSink>();
  // Installs the sink for the lifetime of the fixture, so it is declared after the sink it is
  // given.
  ui::ScopedSink scoped{sink};
  QWidget dialog;
};

TEST_F(DialogTest, ReplaceChildsTextSwapsUnitLabels) {
  auto* mm = Add<QLabel>(1, "mm");
  auto* in = Add<QLabel>(2, "in");
  auto* feed = Add<QLabel>(3, "mm/min");
  // The fourth argument allows matches inside a longer text and the fifth makes the exchange work
  // both ways. With 0 and 1 only whole texts are swapped, so "mm/min" stays.
  ReplaceChildsText(&dialog, "mm", "in", 0, 1);
  EXPECT_EQ(mm->text(), "in");
  EXPECT_EQ(in->text(), "mm");
  EXPECT_EQ(feed->text(), "mm/min");
  // With 1 and 0, "mm" is replaced wherever it occurs and "in" is left alone, so both labels end
  // up in inches.
  ReplaceChildsText(&dialog, "mm", "in", 1, 0);
  EXPECT_EQ(feed->text(), "in/min");
  EXPECT_EQ(in->text(), "in");
}

TEST_F(DialogTest, NumbersFromControls) {
  Add<QLineEdit>(10, "2.5");
  Add<QLineEdit>(11, "x");
  Add<QLineEdit>(12, "42");
  // Starts as a valid pointer so that the null after a failed lookup is seen to come from the
  // call.
  QWidget* control = &dialog;
  double d = 7;
  EXPECT_EQ(GetDoubleFromCtl(&dialog, 99, &control, &d), 0);
  EXPECT_EQ(control, nullptr);
  EXPECT_EQ(GetDoubleFromCtl(&dialog, 10, &control, &d), 1);
  EXPECT_EQ(control, FindControl(&dialog, 10));
  EXPECT_DOUBLE_EQ(d, 2.5);
  // The control exists but its text is no number, so the result is 0 as well.
  EXPECT_EQ(GetDoubleFromCtl(&dialog, 11, &control, &d), 0);
  long n = 0;
  EXPECT_EQ(GetLongFromCtl(&dialog, 12, &control, &n), 1);
  EXPECT_EQ(n, 42);
  EXPECT_EQ(GetLongFromCtl(&dialog, 99, &control, &n), 0);
  EXPECT_EQ(control, nullptr);

  // The decimal character is global to the program, so it is restored at the end for the tests
  // that follow.
  const char saved = g_SysVars.chDecimalPoint;
  g_SysVars.chDecimalPoint = ',';
  static_cast<QLineEdit*>(FindControl(&dialog, 10))->setText("2,5");
  EXPECT_EQ(GetDoubleFromCtl(&dialog, 10, &control, &d), 1);
  EXPECT_DOUBLE_EQ(d, 2.5);
  g_SysVars.chDecimalPoint = saved;
}

TEST_F(DialogTest, FormatNumericKeepsTheUsersSpelling) {
  // This is 1.23456 rounded to four decimals, the precision passed below.
  auto* edit = Add<QLineEdit>(20, "1.2346");
  double value = 1.23456;
  {
    // The text equals the value as it would be displayed, so the variable keeps its full precision
    // and does not become 1.2346.
    CDataExchange dx(&dialog, 1);
    DDX_FormatNumeric(&dx, 20, value, 4, 1);
    EXPECT_FALSE(dx.Failed());
    EXPECT_DOUBLE_EQ(value, 1.23456);  // the text still shows the value
  }
  edit->setText("1.50");
  {
    CDataExchange dx(&dialog, 1);
    DDX_FormatNumeric(&dx, 20, value, 4, 1);
    EXPECT_DOUBLE_EQ(value, 1.5);
  }
  {
    // In the other direction the text is rewritten only when it reads as a different number, so
    // the trailing zero of "1.50" survives until the value becomes 2.25.
    CDataExchange dx(&dialog, 0);
    DDX_FormatNumeric(&dx, 20, value, 4, 1);
    EXPECT_EQ(edit->text(), "1.50");  // reads as the value: left as typed
    value = 2.25;
    DDX_FormatNumeric(&dx, 20, value, 4, 1);
    EXPECT_EQ(edit->text(), "2.25");
  }
  // Unreadable text fails the exchange, focuses the control and shows nothing.
  auto* other = Add<QLineEdit>(21, "");
  // Focus is moved away first, so that the later check shows the failed exchange brought it back.
  other->setFocus();
  edit->setText("1.2.3");
  CDataExchange dx(&dialog, 1);
  DDX_FormatNumeric(&dx, 20, value, 4, 1);
  EXPECT_TRUE(dx.Failed());
  EXPECT_DOUBLE_EQ(value, 2.25);
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_TRUE(sink->Boxes().empty());
}

TEST_F(DialogTest, CreateControlsAndExchangeThroughThem) {
  QLabel labelTemplate("x", &dialog);
  labelTemplate.resize(50, 16);
  labelTemplate.setAlignment(Qt::AlignRight);
  QLineEdit editTemplate(&dialog);
  editTemplate.resize(50, 22);
  CPropertyArray props;
  // Each format gives a name, a type and a value, followed for the two numbers by the minimum and
  // maximum.
  for (const char* s : {"Depth VT_R8 1.5 0 10", "Passes VT_I4 3 1 9", "Name VT_BSTR a"}) {
    props.push_back(std::make_unique<CCommonProperty>());
    props.back()->SetFormat(s);
  }
  std::vector<QWidget*> controls;
  const QRect rect(10, 20, 200, 100);
  // The result counts a label and an edit for each of the three properties.
  EXPECT_EQ(CreateControls(&props, &dialog, 500, &controls, rect, 4, &labelTemplate, &editTemplate),
            6);
  ASSERT_EQ(controls.size(), 6u);
  // Rows are spaced by the taller template, the edit at 22, plus the gap of 4.
  const int step = 22 + 4;
  for (int i = 0; i < 3; ++i) {
    // Ids run in pairs from the base: property 1 has label 502 and edit 503.
    QWidget* label = FindControl(&dialog, 500 + 2 * i);
    QWidget* edit = FindControl(&dialog, 500 + 2 * i + 1);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(edit, nullptr);
    // The area spans x from 10 to 210. The label runs from 10 to 114, and after the gap of 4 the
    // edit fills 118 to 210.
    EXPECT_EQ(label->geometry(), QRect(10, 20 + i * step, 210 - 100 + 4 - 10, 16));
    EXPECT_EQ(edit->geometry(), QRect(210 - 100 + 4 + 4, 20 + i * step, 210 - (118), 22));
  }
  EXPECT_EQ(ControlText(FindControl(&dialog, 500)), "Depth : ");
  EXPECT_EQ(ControlText(FindControl(&dialog, 501)), "1.5");

  static_cast<QLineEdit*>(FindControl(&dialog, 501))->setText("2.75");
  // Above the maximum of 9. The exchange stores it all the same, because the range check is a
  // separate call made afterwards.
  static_cast<QLineEdit*>(FindControl(&dialog, 503))->setText("12");
  static_cast<QLineEdit*>(FindControl(&dialog, 505))->setText("b");
  CDataExchange save(&dialog, 1);
  DDX_PropertyArray(&save, 500, &props);
  EXPECT_FALSE(save.Failed());
  EXPECT_DOUBLE_EQ(double(*props[0]), 2.75);
  EXPECT_EQ(int(*props[1]), 12);
  EXPECT_EQ(std::string(*props[2]), "b");
  // The check marks the same exchange as failed, shows one box naming the range and focuses the
  // offending edit.
  EXPECT_EQ(DDV_MinMaxPropertyArray(&save, 500, &props), 0);
  EXPECT_TRUE(save.Failed());
  ASSERT_EQ(sink->Boxes().size(), 1u);
  EXPECT_EQ(sink->Boxes()[0].request.text, "Please enter a value between 1 and 9");
  EXPECT_TRUE(FindControl(&dialog, 503)->hasFocus());

  // Rebuilding destroys the earlier controls.
  EXPECT_EQ(CreateControls(&props, &dialog, 600, &controls, rect, 4, &labelTemplate, &editTemplate),
            6);
  // The same vector was passed again, which is how the rebuild knows the controls to delete before
  // making those from 600 on.
  EXPECT_EQ(FindControl(&dialog, 500), nullptr);
  EXPECT_EQ(
      CreateControls(nullptr, &dialog, 600, &controls, rect, 4, &labelTemplate, &editTemplate), 0);
}

TEST_F(DialogTest, ComboDroppedWidthStaysBetweenComboAndScreenEdge) {
  auto* combo = new QComboBox(&dialog);
  combo->setGeometry(10, 10, 120, 22);
  combo->show();
  combo->addItem("a");
  // A short entry never makes the list narrower than the combo itself.
  EXPECT_EQ(ComboCalcDroppedWidth(combo, combo->font()), 120);
  combo->addItem(QString(500, 'W'));
  const int width = ComboCalcDroppedWidth(combo, combo->font());
  // QRect::right() is the last pixel inside, so one is added to get the edge.
  const int screenRight = combo->screen()->availableGeometry().right() + 1;
  EXPECT_GE(width, 120);
  EXPECT_LE(combo->mapToGlobal(QPoint(0, 0)).x() + width, screenRight);
}

}  // namespace
}  // namespace common
