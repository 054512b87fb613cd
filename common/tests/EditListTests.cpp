// The editable list: editors by cell type, red changes, apply and reset, and one end
// report per edit whatever ends it.
#include <gtest/gtest.h>

#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <map>

#include "EditListCtrl.h"
#include "WidgetApp.h"

namespace common::editlist {
namespace {

// Mouse clicks and key presses drive the editable list in an active window, and the tests compare
// cell texts, editors, pixels and reports to the owner. A click makes the list ask the owner for
// the cell's type and, where needed, its entries, and then open an editor. Ending an edit reports
// through EndEditItem, and OnMbOk later sends the collected changes through EndEditItemSet. This
// owner looks cells up by the row and column held in the cell key, so a test fills the tables
// before it clicks; an unlisted cell has type 0, a plain line edit.
class RecordingOwner : public IEditListOwner {
 public:
  std::map<std::pair<int, int>, DWORD> types;
  std::map<std::pair<int, int>, std::string> lists;
  std::vector<std::pair<DWORD, std::string>> ends;
  std::vector<DWORD> setKeys;
  std::vector<std::string> setTexts;
  DWORD GetSubItemType(const EditListRecord& r) override {
    auto it = types.find({CellKeyRow(r.cellKey), CellKeyColumn(r.cellKey)});
    return it == types.end() ? 0 : it->second;
  }
  std::string GetSubItemList(const EditListRecord& r) override {
    auto it = lists.find({CellKeyRow(r.cellKey), CellKeyColumn(r.cellKey)});
    return it == lists.end() ? std::string() : it->second;
  }
  long EndEditItem(const EditListRecord& r, const std::string* text) override {
    // A null text is recorded as a visible marker, so it cannot be confused with an empty one.
    ends.emplace_back(r.cellKey, text ? *text : "<null>");
    return 1;
  }
  void EndEditItemSet(const std::vector<DWORD>& keys,
                      const std::vector<std::string>& texts) override {
    setKeys = keys;
    setTexts = texts;
  }
};

class EditListTest : public ::testing::Test, public testing::WithWidgetApp {
 protected:
  EditListTest() {
    list = new CEditListCtrl(&window);
    // This id comes back as the first key when changes are applied.
    SetControlId(list, 1500);
    list->setColumnCount(3);
    // Forty rows do not fit into 200 pixels, which gives the scrolling tests something to scroll.
    for (int i = 0; i < 40; ++i)
      new QTreeWidgetItem(list, {QString("row %1").arg(i), QString::number(i), "x"});
    list->SetOwner(&owner);
    list->setGeometry(0, 0, 300, 200);
    window.resize(320, 220);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // The list goes first, while the owner it points to still exists. One test deletes it early and
  // leaves a null pointer, for which delete does nothing.
  ~EditListTest() override { delete list; }
  QPoint CellCentre(int row, int column) {
    return list->visualRect(list->model()->index(row, column)).center();
  }
  void Click(int row, int column) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CellCentre(row, column));
  }
  // The cast gives null when no editor is open or when it is of the other kind, so these two
  // helpers also tell which editor was opened.
  QLineEdit* Edit() { return qobject_cast<QLineEdit*>(list->ItemControl()); }
  CInPlaceListBox* Box() { return qobject_cast<CInPlaceListBox*>(list->ItemControl()); }
  void TypeAndEnter(const char* text) {
    Edit()->selectAll();
    // Typing an empty text sends no keys, so the old text has to be removed explicitly for a blank
    // entry.
    QTest::keyClick(Edit(), Qt::Key_Backspace);
    QTest::keyClicks(Edit(), text);
    QTest::keyClick(Edit(), Qt::Key_Return);
    QApplication::processEvents();
  }
  RecordingOwner owner;
  QWidget window;
  CEditListCtrl* list;
};

TEST_F(EditListTest, FirstColumnOpensNothingOthersOpenTheirEditor) {
  Click(1, 0);
  EXPECT_EQ(list->ItemControl(), nullptr);
  EXPECT_EQ(list->EditSubItem(1, 0, {}), 1);
  Click(1, 1);
  ASSERT_NE(Edit(), nullptr);
  // The open editor is a child of the list with the control id 100.
  EXPECT_EQ(FindControl(list, 100), Edit());
  EXPECT_EQ(Edit()->text(), "1");
  EXPECT_TRUE(Edit()->hasFocus());
  // A type the list does not know opens no editor.
  owner.types[{2, 1}] = 999;
  Click(2, 1);
  EXPECT_EQ(list->ItemControl(), nullptr);
}

TEST_F(EditListTest, EnterChangesTheCellMarksItRedAndReportsOnce) {
  Click(3, 1);
  TypeAndEnter("30");
  EXPECT_EQ(list->GetItemText(3, 1), "30");
  EXPECT_TRUE(list->IsRedItem(3, 1));
  ASSERT_EQ(owner.ends.size(), 1u);
  // Exactly one report is expected, even though closing the editor also takes the focus from it,
  // which could end the edit a second time.
  EXPECT_EQ(owner.ends[0], std::make_pair(MakeCellKey(3, 1), std::string("30")));
  EXPECT_EQ(list->ItemControl(), nullptr);
}

TEST_F(EditListTest, EscapeLeavesCellAndPendingChanges) {
  Click(3, 1);
  Edit()->selectAll();
  QTest::keyClicks(Edit(), "99");
  QTest::keyClick(Edit(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(list->GetItemText(3, 1), "3");
  EXPECT_TRUE(owner.ends.empty());
  // A cancelled edit must leave no pending key, or a later apply would send it.
  EXPECT_TRUE(list->m_adwChangeKeys.empty());
  EXPECT_EQ(list->ItemControl(), nullptr);
}

TEST_F(EditListTest, ResetRestoresTheFirstOldTextApplySendsEveryEdit) {
  Click(1, 1);
  TypeAndEnter("a");
  Click(1, 1);
  TypeAndEnter("b");
  // The cell was changed from "1" to "a" to "b". Reset goes back to the text before the first
  // edit, not to the previous one.
  list->OnMbCancel();
  EXPECT_EQ(list->GetItemText(1, 1), "1");
  EXPECT_FALSE(list->IsRedItem(1, 1));

  Click(1, 1);
  TypeAndEnter("p");
  Click(2, 1);
  TypeAndEnter("q");
  list->OnMbOk();
  // The keys begin with the list's own id and the texts have no such lead, so text i belongs to
  // key i + 1. The edits follow in the order they were made.
  EXPECT_EQ(owner.setKeys, (std::vector<DWORD>{1500, MakeCellKey(1, 1), MakeCellKey(2, 1)}));
  EXPECT_EQ(owner.setTexts, (std::vector<std::string>{"p", "q"}));
  // Applying clears the red mark and keeps the new text.
  EXPECT_FALSE(list->IsRedItem(1, 1));
  EXPECT_EQ(list->GetItemText(2, 1), "q");
}

TEST_F(EditListTest, ListTypesOpenOnTheirEntryAndReport) {
  struct Case {
    int type;
    DWORD flags;
    const char* cell;
    const char* list;
    int opensOn;
    int choose;  // -1: keep
    const char* reports;
  };
  // Type 6 reports positions counted from one, so "2" opens on index 1. Types 4 and 5 count from
  // zero, and type 4 needs no entries from the owner. Type 7 shows the part before '^' and reports
  // the part after it, so "5" opens on "Coarse".
  const Case cases[] = {
      {6, 0, "2", "A|B|C|", 1, -1, "2"},
      {4, 0, "1", "", 1, 0, "0"},
      {7, 0, "5", "Fine^1|Coarse^5|", 1, -1, "5"},
      {5, 0, "1", "No|Yes|", 1, 0, "0"},
  };
  int row = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    list->SetItemText(row, 1, c.cell);
    // The low 16 bits hold the type and the flags sit above them.
    owner.types[{row, 1}] = c.type | (c.flags << 16);
    owner.lists[{row, 1}] = c.list;
    // Each case uses a new row, but the owner is shared between them.
    owner.ends.clear();
    Click(row, 1);
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->currentIndex(), c.opensOn);
    if (c.type == 7) {
      EXPECT_EQ(Box()->currentText(), "Coarse");
    }
    if (c.choose >= 0) Box()->setCurrentIndex(c.choose);
    // The reported text is what goes into the cell, not the entry shown in the box.
    EXPECT_EQ(Box()->ReportedText(), c.reports);
    QTest::keyClick(Box(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(list->ItemControl(), nullptr);
    EXPECT_EQ(list->GetItemText(row, 1), c.reports);
    ++row;
  }
}

TEST_F(EditListTest, BlankTextIsRejectedUnlessTypeOne) {
  // Type 1 accepts an empty text. Row 2 keeps type 0, so its blank entry is dropped without a
  // report and the cell stays "2", leaving one report in total.
  owner.types[{1, 1}] = 1;
  Click(1, 1);
  TypeAndEnter("");
  EXPECT_EQ(list->GetItemText(1, 1), "");
  Click(2, 1);
  TypeAndEnter(" ");
  EXPECT_EQ(list->GetItemText(2, 1), "2");
  EXPECT_EQ(owner.ends.size(), 1u);
}

TEST_F(EditListTest, EmptyOwnerListOpensNoEditor) {
  owner.types[{1, 1}] = 5;
  // The owner has no entries for this cell, so a list type opens nothing.
  Click(1, 1);
  EXPECT_EQ(list->ItemControl(), nullptr);
  owner.lists[{1, 1}] = std::string(10000, 'a');  // no '|': one entry of no end
  Click(1, 1);
  ASSERT_NE(Box(), nullptr);
  // Every entry must be closed by '|'. A text without one opens the box but adds no entry, however
  // long it is.
  EXPECT_EQ(Box()->count(), 0);
}

TEST_F(EditListTest, ScrollingReportsTheOpenEditOnceAndRemovesIt) {
  Click(1, 1);
  Edit()->setText("11");
  // Scrolling moves the cell from under its editor, so the edit is ended and its text reported.
  list->verticalScrollBar()->setValue(5);
  QApplication::processEvents();
  EXPECT_EQ(list->ItemControl(), nullptr);
  ASSERT_EQ(owner.ends.size(), 1u);
  EXPECT_EQ(owner.ends[0].second, "11");
  // The focus change comes after the editor has gone and must not report the same edit again.
  list->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(owner.ends.size(), 1u);
}

TEST_F(EditListTest, ClickElsewhereAndResizeEndTheEditOnce) {
  Click(1, 1);
  Edit()->setText("a");
  Click(2, 2);  // ends the first edit, opens the next
  ASSERT_EQ(owner.ends.size(), 1u);
  ASSERT_NE(Edit(), nullptr);
  Edit()->setText("b");
  // A resize ends an open edit just as a click on another cell does.
  list->resize(280, 190);
  QApplication::processEvents();
  EXPECT_EQ(owner.ends.size(), 2u);
  EXPECT_EQ(list->ItemControl(), nullptr);
}

TEST_F(EditListTest, DestroyedListReportsNothing) {
  Click(1, 1);
  Edit()->setText("gone");
  delete list;
  // Cleared so that the fixture's destructor does not delete the list twice.
  list = nullptr;
  QApplication::processEvents();
  EXPECT_TRUE(owner.ends.empty());
}

TEST_F(EditListTest, MiniBarShowsSetupAloneThenResetAndApply) {
  list->m_bUseMiniBar = 1;
  // The bar is expected only after the list has been painted with the flag set, so painting is
  // forced.
  list->viewport()->repaint();
  list->repaint();
  QApplication::processEvents();
  QWidget* bar = list->MiniBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(FindControl(list, 1036), bar);
  const QRect client = list->contentsRect();
  // With nothing to apply, the bar is 16 pixels wide and sits in the lower right corner. A pending
  // change widens it to 46 to show the other buttons.
  EXPECT_EQ(bar->width(), 16);
  EXPECT_EQ(bar->geometry().right(), client.right());
  EXPECT_EQ(bar->geometry().bottom(), client.bottom());
  EXPECT_FALSE(FindControl(bar, 32882)->isVisible());
  Click(1, 1);
  TypeAndEnter("z");
  EXPECT_EQ(bar->width(), 46);
  EXPECT_TRUE(FindControl(bar, 32882)->isEnabled());
  EXPECT_TRUE(FindControl(bar, 32881)->isVisible());
  // This button resets: the old text returns, and with no change pending the bar shrinks again.
  QTest::mouseClick(static_cast<QWidget*>(FindControl(bar, 32881)), Qt::LeftButton);
  EXPECT_EQ(list->GetItemText(1, 1), "1");
  EXPECT_EQ(bar->width(), 16);
}

TEST_F(EditListTest, SavedStateBringsBackSelectionAndScroll) {
  ListCtrl_SetSelectedItem(list, 20);
  list->scrollToItem(list->topLevelItem(17), QAbstractItemView::PositionAtTop);
  EXPECT_EQ(ListCtrl_GetFirstSelectedItem(list), 20);
  list->SaveCtrlState();
  // The top row is saved relative to the selected one: 17 - 20 = -3.
  EXPECT_EQ(list->m_nSavedTopOffset, -3);
  ListCtrl_SetSelectedItem(list, 0);
  list->scrollToTop();
  list->RestoreCtrlState();
  EXPECT_EQ(ListCtrl_GetFirstSelectedItem(list), 20);
  // Restoring selects row 20 again and puts the row three above it at the top.
  EXPECT_EQ(list->indexAt(QPoint(1, 1)).row(), 17);
  list->clearSelection();
  EXPECT_EQ(ListCtrl_GetFirstSelectedItem(list), -1);
}

// Pixels of the cells: only a changed cell is drawn in pure red, selected or not, and an
// owner that draws a cell itself replaces the list's drawing of that cell alone.
class PaintingOwner : public RecordingOwner {
 public:
  // Returning false hands the cell back to the list's own drawing, so only cell (2, 1) is
  // replaced.
  bool DrawSubItem(const EditListRecord& r, QPainter* painter,
                   const QStyleOptionViewItem& option) override {
    if (CellKeyRow(r.cellKey) != 2 || CellKeyColumn(r.cellKey) != 1) return false;
    // The two-pixel margin stays unpainted, so the test asks for more than half the cell to be
    // blue, not all of it.
    painter->fillRect(option.rect.adjusted(2, 2, -2, -2), QColor(0, 0, 255));
    return true;
  }
};

// Exact comparison suits a flat fill. Text needs the looser test of RedInk.
int CountColour(const QImage& image, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
  return n;
}

// Pixels of red ink: the text is anti-aliased, so red dominates rather than being pure.
int RedInk(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Red must lead both other channels by more than 80: (200, 100, 100) counts, (200, 130, 130)
      // does not.
      n += c.red() > 150 && c.red() > c.green() + 80 && c.red() > c.blue() + 80;
    }
  return n;
}

TEST_F(EditListTest, OnlyTheChangedCellIsRed) {
  auto cell = [this](int row, int column) {
    // Pending updates run first, so the picture shows the state after the last edit.
    QApplication::processEvents();
    return list->viewport()->grab(list->visualRect(list->model()->index(row, column))).toImage();
  };
  Click(3, 1);
  TypeAndEnter("30");
  // Row 3 is selected: its changed cell stays red on the highlight.
  EXPECT_GT(RedInk(cell(3, 1)), 3);
  // The neighbours in the row, and the cells above and below, show that the colour does not leak.
  for (auto [row, column] : {std::pair{3, 0}, {3, 2}, {4, 1}, {2, 1}})
    EXPECT_EQ(RedInk(cell(row, column)), 0) << row << "," << column;
  list->clearSelection();
  EXPECT_GT(RedInk(cell(3, 1)), 3);
  list->OnMbOk();
  EXPECT_EQ(RedInk(cell(3, 1)), 0);
}

TEST_F(EditListTest, AnOwnerDrawnCellReplacesOnlyThatCell) {
  PaintingOwner painter;
  list->SetOwner(&painter);
  QApplication::processEvents();
  auto cell = [this](int row, int column) {
    return list->viewport()->grab(list->visualRect(list->model()->index(row, column))).toImage();
  };
  const QImage drawn = cell(2, 1);
  const QColor blue(0, 0, 255);
  EXPECT_GT(CountColour(drawn, blue), drawn.width() * drawn.height() / 2);
  EXPECT_EQ(CountColour(cell(2, 2), blue), 0);
  EXPECT_EQ(CountColour(cell(1, 1), blue), 0);
  // The other cells show their text as before.
  list->SetOwner(&owner);
  // Taken under the recording owner, which draws nothing itself, as the reference for the same
  // cell under the painting owner.
  const QImage plain = cell(1, 1);
  list->SetOwner(&painter);
  EXPECT_EQ(cell(1, 1), plain);
  // The painting owner is a local that ends with this test, while the list lives until the fixture
  // is destroyed, so the pointer is switched back.
  list->SetOwner(&owner);
}

}  // namespace
}  // namespace common::editlist
