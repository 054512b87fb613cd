// The custom-drawn list's hooks (nothing asked unless asked for, a cell's colour and font
// for that cell alone) and the header that hosts controls under its titles.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include "CustomDrawList.h"
#include "WidgetApp.h"

namespace common {
namespace {

// Counts every row and cell hook; draws cell (1, 1) red and bold when asked about cells.
class HookedList : public CListCtrlWithCustomDraw {
 public:
  bool notify = false;
  // IsNotifyItemDraw does not add to this, since the list may ask it even when every other hook
  // must stay silent.
  int calls = 0;
  QFont big;
  HookedList() {
    big = font();
    big.setBold(true);
    big.setPointSize(12);
  }
  bool IsNotifyItemDraw() override { return notify; }
  // The comma operator counts the call and then yields the answer, here always true, so the cell
  // hooks get asked.
  bool IsNotifySubItemDraw(int, unsigned, qintptr) override { return ++calls, true; }
  const QFont* FontForItem(int, unsigned, qintptr) override { return ++calls, nullptr; }
  QColor TextColorForItem(int, unsigned, qintptr) override { return ++calls, QColor(); }
  QColor TextColorForSubItem(int item, int sub, unsigned, qintptr) override {
    ++calls;
    // A default QColor is invalid, which leaves the cell's own colour in place.
    return item == 1 && sub == 1 ? QColor(255, 0, 0) : QColor();
  }
  const QFont* FontForSubItem(int item, int sub, unsigned, qintptr) override {
    ++calls;
    // The list receives a pointer, so the font is a member that outlives the drawing and not a
    // local.
    return item == 1 && sub == 1 ? &big : nullptr;
  }
};

class CustomDrawTest : public ::testing::Test, public testing::WithWidgetApp {
 protected:
  CustomDrawTest() {
    // Both lists get the same columns, rows and size, so any pixel that differs between them comes
    // from the hooks.
    for (CListCtrlWithCustomDraw* l : {static_cast<CListCtrlWithCustomDraw*>(&hooked), &plain}) {
      l->setColumnCount(3);
      for (int i = 0; i < 4; ++i)
        new QTreeWidgetItem(l, {QString("Mill %1").arg(i), "WWWW 10", "x"});
      l->resize(300, 150);
      l->show();
    }
    QApplication::processEvents();
  }
  // Renders just the rectangle of one cell, which lets two lists be compared cell by cell.
  QImage Cell(QTreeWidget* list, int row, int column) {
    const QRect r = list->visualRect(list->model()->index(row, column));
    return list->viewport()->grab(r).toImage();
  }
  static int RedPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // The limits leave room for anti-aliased edges: (230, 60, 60) counts as red, while grey or
        // black text does not.
        n += c.red() > 200 && c.green() < 80 && c.blue() < 80;
      }
    return n;
  }
  HookedList hooked;
  CListCtrlWithCustomDraw plain;
};

TEST_F(CustomDrawTest, WithoutItemNotificationNoHookIsAsked) {
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 3; ++column)
      EXPECT_EQ(Cell(&hooked, row, column), Cell(&plain, row, column));
  EXPECT_EQ(hooked.calls, 0);
  // -1 means that no item is being drawn.
  EXPECT_EQ(hooked.m_nCurItem, -1);
}

TEST_F(CustomDrawTest, ACellsColourAndFontChangeOnlyThatCell) {
  hooked.notify = true;
  const QImage changed = Cell(&hooked, 1, 1);
  EXPECT_GT(hooked.calls, 0);
  EXPECT_GT(RedPixels(changed), 10);
  // The plain list's cell at the same position serves as the reference for default drawing.
  EXPECT_NE(changed, Cell(&plain, 1, 1));
  // The next row and the neighbouring cells are drawn as by default: the bold font was
  // put back although no post-paint was asked for.
  for (auto [row, column] : {std::pair{1, 0}, {1, 2}, {2, 1}, {3, 1}, {0, 1}}) {
    // Row and column are packed into one number for the failure message: 12 is row 1, column 2.
    SCOPED_TRACE(row * 10 + column);
    EXPECT_EQ(Cell(&hooked, row, column), Cell(&plain, row, column));
  }
  // Both indexes must be back at -1 once painting is over, so that no cell still counts as
  // current.
  EXPECT_EQ(hooked.m_nCurItem, -1);
  EXPECT_EQ(hooked.m_nCurSubItem, -1);
}

class HeaderTest : public ::testing::Test, public testing::WithWidgetApp {
 protected:
  HeaderTest() {
    list.setColumnCount(4);
    list.setHeaderLabels({"Name", "Diameter", "Type", "Flutes"});
    // The list is the parent and deletes the header, so the fixture keeps a plain pointer.
    header = new CHeaderCtrlEx(&list);
    list.setHeader(header);
    for (int i = 0; i < 4; ++i) header->resizeSection(i, 90);
    list.resize(420, 200);
    list.show();
    QApplication::processEvents();
    // Taken before any control is hosted, as the base for the later height check.
    normal = header->height();
  }
  // Sends the event straight to the header's viewport. The button is the one that changed and is
  // NoButton for a move, while held lists those down during the event.
  void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(p), QPointF(header->viewport()->mapToGlobal(p)), button, held,
                  Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &e);
  }
  QTreeWidget list;
  CHeaderCtrlEx* header;
  int normal = 0;
};

TEST_F(HeaderTest, HostedControlsSitInTheLowerBandAndFollowTheColumns) {
  auto* edit = new QLineEdit;
  EXPECT_EQ(header->SetCustomCtrl(2, edit), 0);
  QApplication::processEvents();
  // The array grows only as far as the highest column used: column 2 gives three slots, the first
  // two null. Column 3 lies past the end and also reads as null.
  ASSERT_EQ(header->m_arrCtrls.size(), 3u);
  EXPECT_EQ(header->GetCustomCtrl(0), nullptr);
  EXPECT_EQ(header->GetCustomCtrl(1), nullptr);
  EXPECT_EQ(header->GetCustomCtrl(2), edit);
  EXPECT_EQ(header->GetCustomCtrl(3), nullptr);
  // The header becomes a fifth taller to make room, with the fraction cut off by the cast.
  EXPECT_EQ(header->height(), static_cast<int>(normal * 1.2f));
  EXPECT_EQ(edit->parentWidget(), header);
  const int h = header->height();
  // QRect built from two points includes both corners, hence the extra -1 below: the column ends
  // before x + 90, the margin takes 3, and the last pixel is x + 86.
  const int x = header->sectionViewportPosition(2);
  // The lower half of the column, deflated 2 left, 3 right and 2 at the bottom.
  EXPECT_EQ(edit->geometry(), QRect(QPoint(x + 2, h / 2), QPoint(x + 90 - 3 - 1, h - 2 - 1)));
  EXPECT_EQ(header->m_nCtrlHeight, edit->height());

  // A taller combo raises the band of every column.
  auto* combo = new QComboBox;
  combo->addItems({"All", "End mill"});
  header->SetCustomCtrl(0, combo);
  // The band takes the height of the tallest hosted control, and the line edit is stretched to
  // match.
  EXPECT_EQ(header->m_nCtrlHeight, combo->sizeHint().height());
  EXPECT_EQ(edit->height(), header->m_nCtrlHeight);
  // The bottom edge stays where it was, so the band grows upwards.
  EXPECT_EQ(edit->geometry().bottom(), h - 3);

  // Column resizes move the hosted controls.
  header->resizeSection(1, 130);
  EXPECT_EQ(edit->x(), header->sectionViewportPosition(2) + 2);
  // Column 1 went from 90 to 130, which shifts column 2 and its control by 40.
  EXPECT_EQ(edit->x(), x + 40 + 2);

  // A bad column or a null control changes nothing.
  header->SetCustomCtrl(4, new QLineEdit(&list));
  // The line edit refused just above has the list as its parent, so it is still deleted with it.
  header->SetCustomCtrl(1, nullptr);
  EXPECT_EQ(header->m_arrCtrls.size(), 3u);
}

TEST_F(HeaderTest, ABorderDragAtTheVeryBottomResizesTheColumn) {
  header->SetCustomCtrl(2, new QLineEdit);
  QApplication::processEvents();
  // The last pixel of column 0 in the lowest row of the header, level with the band of hosted
  // controls, where a drag must still reach the header.
  const QPoint border(header->sectionViewportPosition(1) - 1, header->height() - 1);
  Mouse(QEvent::MouseButtonPress, border, Qt::LeftButton, Qt::LeftButton);
  // The drag takes two moves and ends 30 pixels from the press, so the column goes from 90 to 120.
  Mouse(QEvent::MouseMove, border + QPoint(15, 0), Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, border + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, border + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(header->sectionSize(0), 120);
}

}  // namespace
}  // namespace common
