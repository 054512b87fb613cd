// The property panel: rows, editors and the owner protocol, through real widgets.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <map>

#include "CommonProperty.h"
#include "MessageSink.h"
#include "Numbers.h"
#include "PropsPanel.h"
#include "WidgetApp.h"

namespace common {
namespace {

// Answers types and lists per row and records every reported change.
class RecordingOwner : public IEditListOwner {
 public:
  // Keyed by row. A row that is not listed here gets type 0, so a test only names the rows that
  // need something else.
  std::map<int, DWORD> types;
  std::map<int, std::string> lists;   // sub-item 0
  std::map<int, std::string> values;  // sub-item 1
  struct End {
    EditListRecord record;
    std::string text;
  };
  std::vector<End> ends;

  DWORD GetSubItemType(const EditListRecord& r) override {
    auto it = types.find(CellKeyRow(r.cellKey));
    return it == types.end() ? 0 : it->second;
  }
  std::string GetSubItemList(const EditListRecord& r) override {
    // Column 0 asks for the choices of a list, another column for the row's text. A row without an
    // entry gives an empty string, which OwnerWithEmptyListOpensAnEmptyList relies on.
    auto& map = CellKeyColumn(r.cellKey) == 0 ? lists : values;
    auto it = map.find(CellKeyRow(r.cellKey));
    return it == map.end() ? std::string() : it->second;
  }
  // A null text is recorded as "<null>", so a test can tell it from an emptied editor.
  long EndEditItem(const EditListRecord& r, const std::string* text) override {
    ends.push_back({r, text ? *text : std::string("<null>")});
    return 1;
  }
};

std::unique_ptr<CCommonProperty> Prop(const std::string& stored) {
  auto p = std::make_unique<CCommonProperty>();
  p->SetFormat(stored);
  return p;
}

// A null pointer in the list becomes a null element of the array, not a property with empty text.
CPropertyArray Props(std::initializer_list<const char*> stored) {
  CPropertyArray a;
  for (const char* s : stored) a.push_back(s ? Prop(s) : nullptr);
  return a;
}

// Row i is named "P<i>" and holds the value i, so an editor's text or a label tells which row it
// belongs to.
CPropertyArray TenProps() {
  CPropertyArray a;
  for (int i = 0; i < 10; ++i)
    a.push_back(Prop("P" + std::to_string(i) + " VT_I4 " + std::to_string(i)));
  return a;
}

class PropsPanelTest : public ::testing::Test, public testing::WithWidgetApp {
 protected:
  // 1200 is the sender id that the owner later finds in its records. The focus tests need an
  // active window, since a widget gets the keyboard focus only there. A constructor cannot use the
  // ASSERT macros, so the wait is checked with EXPECT.
  PropsPanelTest() {
    SetControlId(&panel, 1200);
    panel.resize(300, 10);
    panel.show();
    panel.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&panel));
  }
  // The cast gives null when the row has another kind of editor, so a non-null result also proves
  // the kind.
  QLineEdit* Edit(int row) { return qobject_cast<QLineEdit*>(panel.GetItemCtrl(row)); }
  QComboBox* Combo(int row) { return qobject_cast<QComboBox*>(panel.GetItemCtrl(row)); }
  std::shared_ptr<ui::RecordingSink> sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped{sink};
  // Declared before the panel and so destroyed after it: the panel never holds a pointer to a dead
  // owner.
  RecordingOwner owner;
  CPropsPanel panel;
};

TEST_F(PropsPanelTest, EmptyArrayGivesNoRows) {
  CPropertyArray empty;
  // An empty array and a null one are equal here: height 0 and no child widgets left behind.
  EXPECT_EQ(panel.SetPropertyArray(&empty, nullptr, nullptr, &owner), 0);
  EXPECT_EQ(panel.SetPropertyArray(nullptr), 0);
  EXPECT_TRUE(panel.findChildren<QWidget*>().isEmpty());
}

TEST_F(PropsPanelTest, TenRowsLaidOutLabelsLeftEditorsRight) {
  auto props = TenProps();
  // 233 is 3 + 10 * 23: a margin of 3 above, then ten rows of 20 pixels with a gap of 3 after
  // each.
  EXPECT_EQ(panel.SetPropertyArray(&props, nullptr, nullptr, &owner), 233);
  EXPECT_EQ(panel.height(), 233);
  // Read after the rows are made, because filling the panel may widen it. At a width of 300 the
  // editors would span 153 to 294 and the labels 3 to 147.
  const int W = panel.width();
  for (int i = 0; i < 10; ++i) {
    QWidget* editor = panel.GetItemCtrl(i);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->objectName(), QString::number(1000 + i));
    EXPECT_EQ(editor->property("controlId").toInt(), 1000 + i);
    EXPECT_EQ(editor->geometry().left(), W / 2 + 3);
    // QRect::right() is the last column inside the rectangle, so 1 is added to get the edge.
    EXPECT_EQ(editor->geometry().right() + 1, W - 6);
    EXPECT_EQ(editor->geometry().top(), 3 + i * 23);
    EXPECT_EQ(editor->height(), 20);
    EXPECT_EQ(Edit(i)->text(), QString::number(i));
  }
  // The labels: right-aligned in [3, W/2 - 3], after the editors' ids.
  auto* label = qobject_cast<QLabel*>(FindControl(&panel, 1010));
  // Ten editors use 1000 to 1009, so the label of row 0 is 1010. The first label id therefore
  // depends on the number of rows.
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "P0");
  EXPECT_TRUE(label->alignment() & Qt::AlignRight);
  EXPECT_EQ(label->geometry().left(), 3);
  EXPECT_EQ(label->geometry().right() + 1, W / 2 - 3);
}

TEST_F(PropsPanelTest, HeadingAddsARowWithTitleAndLine) {
  auto props = TenProps();
  // The heading stands before property 4 and is 20 high: 253 is 233 + 20. Row 3 keeps its place at
  // 72, row 4 moves from 95 to 115, and the title takes the free space at 95.
  const std::vector<DWORD> headings{4};
  const std::vector<std::string> titles{"Cutting"};
  EXPECT_EQ(panel.SetPropertyArray(&props, &headings, &titles, &owner), 253);
  EXPECT_EQ(panel.GetItemCtrl(3)->geometry().top(), 3 + 3 * 23);
  EXPECT_EQ(panel.GetItemCtrl(4)->geometry().top(), 3 + 4 * 23 + 20);
  QLabel* title = nullptr;
  QFrame* line = nullptr;
  for (QLabel* l : panel.findChildren<QLabel*>())
    if (l->text() == "Cutting") title = l;
  for (QFrame* f : panel.findChildren<QFrame*>())
    if (f->frameShape() == QFrame::HLine) line = f;
  ASSERT_NE(title, nullptr);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(title->geometry().top(), 3 + 4 * 23);
  EXPECT_EQ(line->geometry().left(), title->geometry().right() + 1);
  EXPECT_EQ(line->height(), 4);
}

TEST_F(PropsPanelTest, HiddenRowKeepsItsIdAndTakesNoSpace) {
  auto props = TenProps();
  const std::vector<std::string> hidden{"P2"};
  panel.SetHiddenPropsNames(&hidden);
  // Nine visible rows give 3 + 9 * 23 = 210. Indexes do not close up: row 2 still has an editor,
  // though an invisible one, and row 3 moves up to its place at 49.
  EXPECT_EQ(panel.SetPropertyArray(&props, nullptr, nullptr, &owner), 233 - 23);
  ASSERT_NE(panel.GetItemCtrl(2), nullptr);
  EXPECT_FALSE(panel.GetItemCtrl(2)->isVisible());
  EXPECT_EQ(panel.GetItemCtrl(3)->geometry().top(), 3 + 2 * 23);
}

TEST_F(PropsPanelTest, NullElementsAreSkipped) {
  auto props = Props({"A VT_I4 1", nullptr, "C VT_I4 3"});
  // Two rows are laid out, but the null element keeps its index: "C" is still row 2 and row 1 has
  // no editor. Storing the whole panel passes over the gap and succeeds.
  EXPECT_EQ(panel.SetPropertyArray(&props, nullptr, nullptr, &owner), 3 + 2 * 23);
  EXPECT_EQ(panel.GetItemCtrl(1), nullptr);
  EXPECT_EQ(Edit(2)->text(), "3");
  EXPECT_EQ(panel.UpdateProps(1), 1);
}

TEST_F(PropsPanelTest, ListRowsSelectByValueOrIndex) {
  struct Case {
    int type;
    const char* list;
    const char* stored;
    const char* shown;
  };
  // The type decides how a stored value finds its entry. With type 6 the number counts from 1, so
  // 1 in "a|b|c|" shows "a". Type 5 matches the text or, for a number in a list of two, takes zero
  // or non-zero. Type 4 needs no list from the owner and brings its own two entries.
  const Case cases[] = {
      {5, "No|Yes|", "A VT_I4 2", "Yes"},    // two values: any non-zero is the second
      {6, "No|Yes|", "A VT_I4 2", "Yes"},    // counted from 1
      {5, "No|Yes|", "A VT_BSTR No", "No"},  // by value
      {6, "a|b|c|", "A VT_I4 1", "a"},      {4, "", "A VT_BOOL -1", "True"},
      {4, "", "A VT_BOOL 0", "False"},
  };
  // The same panel is filled again for each case, so the test also covers replacing the rows of an
  // earlier array.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " " + c.stored);
    owner.types = {{0, static_cast<DWORD>(c.type)}};
    owner.lists = {{0, c.list}};
    auto props = Props({c.stored});
    panel.SetPropertyArray(&props, nullptr, nullptr, &owner);
    ASSERT_NE(Combo(0), nullptr);
    EXPECT_EQ(Combo(0)->currentText(), c.shown);
    if (c.type == 4) {
      ASSERT_EQ(Combo(0)->count(), 2);
      EXPECT_EQ(Combo(0)->itemText(0), "False");
      EXPECT_EQ(Combo(0)->itemText(1), "True");
    }
  }
}

TEST_F(PropsPanelTest, ListRowStoresIndexOrValue) {
  // The reverse direction of the same types. Type 6 stores the index counted from 1, so index 2
  // becomes 3; type 5 on a string property stores the chosen text, "y"; type 4 stores index 1 as
  // true.
  owner.types = {{0, 6}, {1, 5}, {2, 4}};
  owner.lists = {{0, "a|b|c|"}, {1, "x|y|z|"}};
  auto props = Props({"A VT_I4 1", "B VT_BSTR x", "C VT_BOOL 0"});
  panel.SetPropertyArray(&props, nullptr, nullptr, &owner);
  Combo(0)->setCurrentIndex(2);
  Combo(1)->setCurrentIndex(1);
  Combo(2)->setCurrentIndex(1);
  // The argument 1 moves the editors' contents into the properties; until then the new selections
  // exist in the combo boxes alone.
  ASSERT_EQ(panel.UpdateProps(1), 1);
  EXPECT_EQ(int(*props[0]), 3);
  EXPECT_EQ(std::string(*props[1]), "y");
  EXPECT_TRUE(props[2]->m_varValue.ToBool());
}

TEST_F(PropsPanelTest, NumericRowAcceptsDigitsOnly) {
  owner.types = {{0, 2}};
  auto props = Props({"N VT_I4 7"});
  panel.SetPropertyArray(&props, nullptr, nullptr, &owner);
  Edit(0)->setFocus();
  // The old "7" is selected so that the first accepted key replaces it; otherwise it would remain
  // in the result.
  Edit(0)->selectAll();
  // Typed key by key, so the characters pass through the editor's input handling. The letter, the
  // minus sign and the point are dropped and "123" is left.
  QTest::keyClicks(Edit(0), "1a-2.3");
  EXPECT_EQ(Edit(0)->text(), "123");
}

TEST_F(PropsPanelTest, RangeAndConversionFailuresKeepTheValue) {
  // After the type come the value and then the range: 50, allowed from 0 to 100.
  auto props = Props({"Feed VT_R8 50 0 100"});
  panel.SetPropertyArray(&props, nullptr, nullptr, &owner);
  // Takes the focus away from the row, so the later focus check proves that the failed update
  // brought it back. As a local it is destroyed before the panel, which therefore does not delete
  // a child that lives on the stack.
  QLineEdit other(&panel);
  other.show();
  other.setFocus();

  Edit(0)->setText("150");
  EXPECT_EQ(panel.UpdatePropery(0, 1), 0);
  EXPECT_DOUBLE_EQ(double(*props[0]), 50);
  ASSERT_EQ(sink->Boxes().size(), 1u);
  EXPECT_EQ(sink->Boxes()[0].request.text, "Please enter a value between 0 and 100");
  EXPECT_TRUE(Edit(0)->hasFocus());

  sink->Clear();
  Edit(0)->setText("abc");
  EXPECT_EQ(panel.UpdatePropery(0, 1), 0);
  ASSERT_EQ(sink->Boxes().size(), 1u);
  EXPECT_EQ(sink->Boxes()[0].request.text, "Please enter correct value.");
  EXPECT_EQ(sink->Boxes()[0].request.icon, ui::Icon::Error);
  EXPECT_DOUBLE_EQ(double(*props[0]), 50);
  // The property must keep its type as well: a failed conversion may not leave the text "abc" in
  // it as a string.
  EXPECT_EQ(props[0]->m_varValue.Type(), com::VarType::R8);

  sink->Clear();
  Edit(0)->setText("75.5");
  EXPECT_EQ(panel.UpdatePropery(0, 1), 1);
  EXPECT_DOUBLE_EQ(double(*props[0]), 75.5);
  EXPECT_TRUE(sink->Boxes().empty());
}

TEST_F(PropsPanelTest, RangeCheckReadsTheUsersDecimalComma) {
  // The decimal sign is global and must be put back for the tests that follow. Only EXPECT checks
  // are used up to there, because a failed ASSERT would return before the restoring line.
  const char saved = g_SysVars.chDecimalPoint;
  g_SysVars.chDecimalPoint = ',';
  auto props = Props({"Feed VT_R8 1 0 100"});
  panel.SetPropertyArray(&props, nullptr, nullptr, &owner);
  Edit(0)->setText("50,5");
  EXPECT_EQ(panel.UpdatePropery(0, 1), 1);
  // A reader that stopped at the comma would store 50, so the half proves that the fraction is
  // read too.
  EXPECT_DOUBLE_EQ(double(*props[0]), 50.5);
  Edit(0)->setText("150,5");
  EXPECT_EQ(panel.UpdatePropery(0, 1), 0);
  EXPECT_DOUBLE_EQ(double(*props[0]), 50.5);
  g_SysVars.chDecimalPoint = saved;
}

TEST_F(PropsPanelTest, OwnerProcessedRowGoesThroughTheOwner) {
  // Column 1 of the owner supplies the text of such a row, so the editor shows this and not
  // "stored".
  owner.values = {{0, "from owner"}};
  const std::vector<std::string> names{"Name"};
  panel.SetOwnerProcessedPropsNames(&names);
  auto props = Props({"Name VT_BSTR stored"});
  panel.SetPropertyArray(&props, nullptr, nullptr, &owner);
  EXPECT_EQ(Edit(0)->text(), "from owner");
  Edit(0)->setText("new");
  EXPECT_EQ(panel.UpdatePropery(0, 1), 1);
  ASSERT_EQ(owner.ends.size(), 1u);
  EXPECT_EQ(owner.ends[0].record.senderId, 1200);
  // The new text arrives under column 1, the same sub-item the text was read from. The property
  // itself is left alone, as the last check shows.
  EXPECT_EQ(owner.ends[0].record.cellKey, MakeCellKey(0, 1));
  EXPECT_EQ(owner.ends[0].text, "new");
  EXPECT_EQ(std::string(*props[0]), "stored");
}

TEST_F(PropsPanelTest, TypingReportsTheStoredValue) {
  auto props = Props({"A VT_I4 1", "B VT_I4 2"});
  panel.SetPropertyArray(&props, nullptr, nullptr, &owner);
  Edit(1)->setFocus();
  Edit(1)->selectAll();
  QTest::keyClicks(Edit(1), "42");
  // One report per key: first "4", which replaced the selected "2", then "42". An ordinary row
  // reports under column 0, unlike an owner-processed one.
  ASSERT_EQ(owner.ends.size(), 2u);
  EXPECT_EQ(owner.ends.back().record.cellKey, MakeCellKey(1, 0));
  EXPECT_EQ(owner.ends.back().text, "42");
  // Loading the property back is not reported.
  panel.UpdatePropery(1, 0);
  EXPECT_EQ(owner.ends.size(), 2u);
  // Typing had reported "42" but not written it to the property, so loading brings back the 2.
  EXPECT_EQ(Edit(1)->text(), "2");
}

TEST_F(PropsPanelTest, DisablingAppliesToLabelAndEditorAtOnce) {
  auto props = Props({"A VT_I4 1", "B VT_I4 2"});
  panel.SetPropertyArray(&props, nullptr, nullptr, &owner);
  const std::vector<std::string> names{"B"};
  // A list of names gives 1 and a null list 0; null also enables the rows again. With two rows the
  // editors are 1000 and 1001, the labels 1002 and 1003.
  EXPECT_EQ(panel.SetDisabledPropsNames(&names, 1), 1);
  EXPECT_TRUE(panel.GetItemCtrl(0)->isEnabled());
  EXPECT_FALSE(panel.GetItemCtrl(1)->isEnabled());
  EXPECT_FALSE(FindControl(&panel, 1003)->isEnabled());  // B's label
  EXPECT_TRUE(FindControl(&panel, 1002)->isEnabled());
  EXPECT_EQ(panel.SetDisabledPropsNames(nullptr, 1), 0);
  EXPECT_TRUE(panel.GetItemCtrl(1)->isEnabled());
}

TEST_F(PropsPanelTest, UpdatePropsStopsAtTheFirstFailure) {
  auto props = Props({"A VT_I4 1 0 10", "B VT_I4 2 0 10", "C VT_I4 3 0 10"});
  panel.SetPropertyArray(&props, nullptr, nullptr, &owner);
  Edit(0)->setText("4");
  Edit(1)->setText("40");
  Edit(2)->setText("5");
  // Rows are stored in order, without rollback: A keeps its new 4, B refuses 40 and stays 2, and C
  // is never reached, so its valid 5 is not stored.
  EXPECT_EQ(panel.UpdateProps(1), 0);
  EXPECT_EQ(int(*props[0]), 4);
  EXPECT_EQ(int(*props[1]), 2);
  EXPECT_EQ(int(*props[2]), 3);
  EXPECT_EQ(sink->Boxes().size(), 1u);
}

TEST_F(PropsPanelTest, FocusChangesReachTheParent) {
  auto props = Props({"A VT_I4 1", "B VT_I4 2"});
  panel.SetPropertyArray(&props, nullptr, nullptr, &owner);
  std::vector<int> in, out;
  QObject receiver;  // ends the connections before the vectors go
  QObject::connect(&panel, &CDlgPanel::ItemFocusIn, &receiver, [&](int id) { in.push_back(id); });
  QObject::connect(&panel, &CDlgPanel::ItemFocusOut, &receiver, [&](int id) { out.push_back(id); });
  Edit(0)->setFocus();
  // Tab leaves row 0 and enters row 1, which gives one more entry in both lists. Row 1 still has
  // the focus at the checks, so its id is missing from the second list.
  QTest::keyClick(Edit(0), Qt::Key_Tab);
  EXPECT_TRUE(Edit(1)->hasFocus());
  EXPECT_EQ(in, (std::vector<int>{1000, 1001}));
  EXPECT_EQ(out, (std::vector<int>{1000}));
}

TEST_F(PropsPanelTest, OwnerWithEmptyListOpensAnEmptyList) {
  owner.types = {{0, 5}};
  auto props = Props({"A VT_I4 1"});
  panel.SetPropertyArray(&props, nullptr, nullptr, &owner);
  ASSERT_NE(Combo(0), nullptr);
  EXPECT_EQ(Combo(0)->count(), 0);
  // With no entry to select, storing the row still counts as success and does not block an update
  // of the panel.
  EXPECT_EQ(panel.UpdatePropery(0, 1), 1);
}

TEST_F(PropsPanelTest, CellKeysStayBelow65536) {
  bool ok = true;
  // The row fills the low 16 bits and the column the bits above. 70000 does not fit, so the key is
  // 0 and the flag is cleared.
  EXPECT_EQ(MakeCellKey(70000, 1, &ok), 0u);
  EXPECT_FALSE(ok);
  // Row -1 is allowed and is packed as 0xFFFF; with column 3 the key is 0x3FFFF. The largest row
  // checked for a round trip is therefore 65534.
  EXPECT_EQ(MakeCellKey(-1, 3, &ok), (3u << 16) | 0xFFFF);
  EXPECT_TRUE(ok);
  EXPECT_EQ(CellKeyRow(MakeCellKey(65534, 2)), 65534);
  EXPECT_EQ(CellKeyColumn(MakeCellKey(65534, 2)), 2);
}

// Whichever entry of a list is chosen shows whole, and every label too: a narrow panel widens
// both halves alike, so labels and values keep to their sides of the middle.
TEST_F(PropsPanelTest, ColumnsWidenToTheWidestLabelAndListEntry) {
  struct Case {
    const char* list;
    const char* stored;
  };
  // The first case is widened by a list entry that is not the selected one, the second by a label;
  // the third has short texts on both sides.
  const Case cases[] = {
      {"Uncoated|Titanium aluminium nitride (TiAlN) with a long trade name|", "Coating VT_I4 0"},
      {"a|b|", "APropertyNameFarLongerThanHalfOfTheNarrowPanelItIsShownIn VT_I4 0"},
      {"x|y|", "Short VT_I4 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    owner.types = {{0, 5}};
    owner.lists = {{0, c.list}};
    auto props = Props({c.stored, "Other VT_I4 1"});
    // An earlier case may have widened the panel, so the starting width is set again.
    panel.resize(300, 10);
    panel.SetPropertyArray(&props, nullptr, nullptr, &owner);
    QComboBox* combo = Combo(0);
    ASSERT_NE(combo, nullptr);
    auto* label = qobject_cast<QLabel*>(FindControl(&panel, 1002));
    ASSERT_NE(label, nullptr);
    const int W = panel.width();
    EXPECT_GE(W, 300);
    // Each entry is selected in turn, because the needed width is measured for the current entry
    // and the widest need not be the first.
    for (int i = 0; i < combo->count(); ++i) {
      combo->setCurrentIndex(i);
      EXPECT_GE(combo->width(), ComboWidthOfCurrent(combo)) << combo->currentText().toStdString();
    }
    EXPECT_GE(label->width(), label->sizeHint().width());
    // The short second row is checked too: both editors must share one column edge, whichever row
    // caused the widening.
    for (QWidget* editor : {panel.GetItemCtrl(0), panel.GetItemCtrl(1)}) {
      EXPECT_EQ(editor->geometry().left(), W / 2 + 3);
      EXPECT_EQ(editor->geometry().right() + 1, W - 6);
    }
    EXPECT_EQ(label->geometry().right() + 1, W / 2 - 3);
  }
}

}  // namespace
}  // namespace common
