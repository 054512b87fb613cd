// The advanced tree's drag (drop rules, autoscroll and auto-expand paced by the drag
// timer, cancel), its label edits and child indexing; and the objects tree's grouping,
// inserts that split and merge groups, kept state, drops, drop band and marker.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <array>
#include <memory>

#include "AdvancedTree.h"
#include "DwgObject.h"
#include "MessageSink.h"
#include "WidgetApp.h"

namespace common {
namespace {

// Mouse events sent straight to a tree's viewport, so no event loop runs between them
// and the drag timer ticks only when a test calls it.
void SendMouse(QAbstractItemView* view, QEvent::Type type, QPoint p,
               Qt::MouseButton button = Qt::NoButton, Qt::MouseButtons held = Qt::LeftButton) {
  // Item views take mouse input on their viewport, so the event goes there and `p` is in viewport
  // coordinates, the same space `visualItemRect` answers in.
  QWidget* vp = view->viewport();
  // For a move, `button` stays NoButton and `held` carries the left button; without that held
  // button the move would be a hover, not part of a drag.
  QMouseEvent e(type, QPointF(p), QPointF(vp->mapToGlobal(p)), button, held, Qt::NoModifier);
  QApplication::sendEvent(vp, &e);
}

// A point on an item's label.
QPoint Label(QTreeWidget* tree, QTreeWidgetItem* item) {
  // The rectangle starts after the indent, so 8 px in lies on the label at each depth. A row
  // inside a collapsed parent has no rectangle, so its parents must be open first.
  const QRect r = tree->visualItemRect(item);
  return QPoint(r.left() + 8, r.center().y());
}

// Presses on `from`'s label and moves past the start distance onto `to` (a viewport point).
void DragTo(QTreeWidget* tree, QTreeWidgetItem* from, QPoint to) {
  const QPoint start = Label(tree, from);
  SendMouse(tree, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  // 12 px is just over Qt's default start distance of 10, so the drag begins on `from`'s own row
  // before the pointer jumps to the target.
  SendMouse(tree, QEvent::MouseMove, start + QPoint(12, 0));
  // The button stays down afterwards: the caller has to end the drag with `Release` or Escape
  // before the next one.
  SendMouse(tree, QEvent::MouseMove, to);
}
void Release(QTreeWidget* tree, QPoint at) {
  // Qt leaves the released button out of the held set, hence Left as the button and NoButton as
  // held.
  SendMouse(tree, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Records the drops the base class lets through. Refused drops never reach `TransferItem`, so an
// empty list means that the drop rules stopped the drag.
class CountingTree : public CAdvancedTreeCtrl {
 public:
  using CAdvancedTreeCtrl::CAdvancedTreeCtrl;
  // Answers success without moving anything, so the item pointers a test holds stay valid and
  // later drags start from the same tree.
  BOOL TransferItem(HTREEITEM drag, HTREEITEM drop, Qt::KeyboardModifiers) override {
    transfers.emplace_back(drag, drop);
    return 1;
  }
  // Drag and drop items in call order. The list grows over a whole test unless the test clears it.
  std::vector<std::pair<HTREEITEM, HTREEITEM>> transfers;
};

class AdvancedTreeTest : public ::testing::Test, public testing::WithWidgetApp {
 protected:
  // Ten top-level items with three children each: 40 items.
  AdvancedTreeTest() {
    // The window is the tree's parent and deletes it. `sink` and `scoped` are declared before
    // `window`, so they are destroyed after it and the tree's teardown still finds the sink in
    // place.
    tree = new CountingTree(&window);
    for (int i = 0; i < 10; ++i) {
      auto* top = new QTreeWidgetItem(tree, {QString("T%1").arg(i)});
      for (int j = 0; j < 3; ++j) new QTreeWidgetItem(top, {QString("T%1.%2").arg(i).arg(j)});
    }
    // The height has to leave free space under the 13 rows shown when T1 is open, because
    // `BelowItems` must hit no item there; with all 40 rows open there must be something to
    // scroll.
    tree->setGeometry(0, 0, 200, 400);
    window.resize(220, 420);
    window.show();
    window.activateWindow();
    // An EXPECT, as a constructor cannot hold a fatal assertion. The window must be active because
    // `QApplication::focusWidget()`, which the label edit test reads, is null otherwise.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    tree->setFocus();
  }
  QTreeWidgetItem* Top(int i) { return tree->topLevelItem(i); }
  QPoint BelowItems() { return QPoint(40, tree->viewport()->height() - 5); }
  std::shared_ptr<ui::RecordingSink> sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped{sink};
  QWidget window;
  CountingTree* tree;
};

// Each case drags one item to one target and checks three outcomes: a beep for a forbidden target,
// silence for a child dropped on empty space, and a transfer. For example T1 on T1.0 beeps, while
// T1 on T3 transfers.
TEST_F(AdvancedTreeTest, DropsThatAreRefusedOrTaken) {
  struct Case {
    const char* name;
    int dragTop, dragChild;  // child -1: the top-level item itself
    int dropTop, dropChild;  // top -1: the empty area below the items
    bool beep, transfer;
  };
  const Case cases[] = {
      {"on itself", 1, -1, 1, -1, true, false},
      {"on a descendant", 1, -1, 1, 0, true, false},
      {"on its parent", 1, 0, 1, -1, true, false},
      {"top level on no item", 1, -1, -1, -1, true, false},
      {"child on no item", 1, 0, -1, -1, false, false},
      {"on another item", 1, -1, 3, -1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink->Clear();
    tree->transfers.clear();
    // T1.0 needs a visible row to be pressed or hit, both as the dragged child and as the
    // descendant target.
    Top(1)->setExpanded(true);
    QTreeWidgetItem* drag = c.dragChild < 0 ? Top(c.dragTop) : Top(c.dragTop)->child(c.dragChild);
    QTreeWidgetItem* drop = c.dropTop < 0     ? nullptr
                            : c.dropChild < 0 ? Top(c.dropTop)
                                              : Top(c.dropTop)->child(c.dropChild);
    const QPoint at = drop ? Label(tree, drop) : BelowItems();
    DragTo(tree, drag, at);
    ASSERT_TRUE(tree->m_bLDragging);
    EXPECT_EQ(tree->m_hitemDrag, drag);
    // The target is recorded even when it will be refused; the drop rules are applied at release,
    // as the beep and transfer checks below show.
    EXPECT_EQ(tree->m_hitemDrop, drop);
    Release(tree, at);
    EXPECT_FALSE(tree->m_bLDragging);
    EXPECT_FALSE(tree->IsDragTimerActive());
    EXPECT_EQ(sink->Beeps().size(), c.beep ? 1u : 0u);
    // Fatal on a mismatch, since `transfers[0]` is read next.
    ASSERT_EQ(tree->transfers.size(), c.transfer ? 1u : 0u);
    if (c.transfer) {
      EXPECT_EQ(tree->transfers[0].first, drag);
      EXPECT_EQ(tree->transfers[0].second, drop);
      // After an accepted drop the tree selects the target, not the dragged item.
      EXPECT_EQ(tree->currentItem(), drop);
    }
  }
}

// The closer or further out the pointer, the fewer ticks between steps: 5 px inside the top edge
// scrolls every 6th tick, 30 px above it every 4th, and 90 px above it on each tick.
TEST_F(AdvancedTreeTest, AutoscrollIsPacedByTheDistanceFromTheEdge) {
  struct Case {
    int y;  // relative to the client top
    std::vector<int> scrollTicks;
  };
  const Case cases[] = {
      {5, {6, 12}},
      {-30, {4, 8, 12}},
      {-90, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
  };
  tree->expandAll();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    // Starting at 20 leaves room for twelve steps up (down to 8), so the top of the range never
    // cuts the fastest case short.
    tree->verticalScrollBar()->setValue(20);
    DragTo(tree, Top(6), QPoint(40, c.y));
    std::vector<int> scrolled;
    for (int tick = 1; tick <= 12; ++tick) {
      const int before = tree->verticalScrollBar()->value();
      tree->OnTimer();
      // Counts only a move of exactly one step up, so a jump of two or a scroll the wrong way is
      // missing from the list and fails the comparison.
      if (tree->verticalScrollBar()->value() == before - 1) scrolled.push_back(tick);
    }
    EXPECT_EQ(scrolled, c.scrollTicks);
    // Ends the drag and with it the button-down state, so the next case begins its tick count with
    // a new drag.
    QTest::keyClick(tree, Qt::Key_Escape);
    EXPECT_FALSE(tree->m_bLDragging);
  }
  // Near the bottom the tree scrolls down and the drop target is the last row in view.
  tree->verticalScrollBar()->setValue(0);
  DragTo(tree, Top(0), QPoint(40, tree->viewport()->height() + 100));
  tree->OnTimer();
  EXPECT_EQ(tree->verticalScrollBar()->value(), 1);
  ASSERT_NE(tree->m_hitemDrop, nullptr);
  // Whole rows that fit the viewport; `rows - 1` steps down from T0 reach the last of them. With
  // 20 rows, 19 calls of `itemBelow` are made, which walk through children and top-level items
  // alike.
  const int rows = tree->viewport()->height() / tree->visualItemRect(Top(0)).height();
  QTreeWidgetItem* expected = Top(0);
  for (int i = 1; i < rows; ++i) expected = tree->itemBelow(expected);
  EXPECT_EQ(tree->m_hitemDrop, expected);
  QTest::keyClick(tree, Qt::Key_Escape);
}

TEST_F(AdvancedTreeTest, RestingOnAnItemExpandsItAfter25TicksButNotOnItsIndent) {
  DragTo(tree, Top(0), Label(tree, Top(5)));
  // Stops at 24 ticks, one short of the threshold, so the single call after the check is the one
  // that must open the item.
  for (int tick = 1; tick < 25; ++tick) tree->OnTimer();
  EXPECT_FALSE(Top(5)->isExpanded());
  tree->OnTimer();
  EXPECT_TRUE(Top(5)->isExpanded());
  // The count goes back to 0 on opening, so further resting starts a new count.
  EXPECT_EQ(tree->m_nExpandTicks, 0u);
  QTest::keyClick(tree, Qt::Key_Escape);

  // The branch decoration left of the label is the indent: the expand count restarts
  // and nothing opens.
  const QPoint indent(3, tree->visualItemRect(Top(7)).center().y());
  // x = 3 lies in the branch column but on T7's row, so the row still counts as the drop target
  // while the label is missed.
  DragTo(tree, Top(0), indent);
  EXPECT_EQ(tree->m_hitemDrop, Top(7));
  // 60 ticks is more than twice the threshold of 25, so a count that kept running would have
  // opened T7.
  for (int tick = 1; tick <= 60; ++tick) tree->OnTimer();
  EXPECT_FALSE(Top(7)->isExpanded());
  // Dropped there, it still drops on that item, although it was never highlighted.
  Release(tree, indent);
  // One entry only: the earlier drag in this test ended with Escape and recorded no transfer.
  ASSERT_EQ(tree->transfers.size(), 1u);
  EXPECT_EQ(tree->transfers[0].second, Top(7));
}

TEST_F(AdvancedTreeTest, RightReleaseKeepsTheDragAndEscapeCancelsIt) {
  DragTo(tree, Top(1), Label(tree, Top(4)));
  EXPECT_EQ(tree->GetDropHilightItem(), Top(4));
  // The left button stays in the held set through the right press and release, so only the right
  // button changes and the drag must go on.
  SendMouse(tree, QEvent::MouseButtonPress, Label(tree, Top(4)), Qt::RightButton,
            Qt::LeftButton | Qt::RightButton);
  SendMouse(tree, QEvent::MouseButtonRelease, Label(tree, Top(4)), Qt::RightButton, Qt::LeftButton);
  EXPECT_TRUE(tree->m_bLDragging);
  EXPECT_TRUE(tree->IsDragTimerActive());
  QTest::keyClick(tree, Qt::Key_Escape);
  EXPECT_FALSE(tree->m_bLDragging);
  EXPECT_FALSE(tree->IsDragTimerActive());
  EXPECT_EQ(tree->GetDropHilightItem(), nullptr);
  // The left button comes up after the cancel. This late release must neither drop nor beep.
  Release(tree, Label(tree, Top(4)));
  EXPECT_TRUE(tree->transfers.empty());
  EXPECT_TRUE(sink->Beeps().empty());
}

TEST_F(AdvancedTreeTest, LabelEditEnterKeepsEscapeCancels) {
  tree->EditLabel(Top(2));
  ASSERT_TRUE(tree->m_bEditingLabel);
  EXPECT_EQ(tree->m_strLabelOld, "T2");
  // The editor is not exposed by the tree, so it is found as the focused widget. It is fetched
  // again for the second edit because each edit may have its own editor.
  auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(edit, nullptr);
  // Selecting the old text makes the typed text replace it instead of being added to "T2".
  edit->selectAll();
  QTest::keyClicks(edit, "Roughing");
  QTest::keyClick(edit, Qt::Key_Return);
  // Qt's item delegate leaves the commit on Enter to the event loop, so pending events run before
  // the result is read.
  QApplication::processEvents();
  EXPECT_FALSE(tree->m_bEditingLabel);
  EXPECT_EQ(tree->m_strLabelNew, "Roughing");
  EXPECT_EQ(Top(2)->text(0), "Roughing");

  tree->EditLabel(Top(3));
  edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, "zzz");
  QTest::keyClick(edit, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(tree->m_bEditingLabel);
  // An empty new label is the mark of a cancelled edit; it also shows that "Roughing" from the
  // first edit was not left behind.
  EXPECT_TRUE(tree->m_strLabelNew.isEmpty());
  EXPECT_EQ(Top(3)->text(0), "T3");
}

TEST_F(AdvancedTreeTest, ChildCountsAndIndexes) {
  EXPECT_EQ(tree->GetChildCount(Top(0)), 3);
  EXPECT_EQ(tree->GetChildCount(Top(0)->child(0)), 0);
  EXPECT_EQ(tree->GetChildByIndex(Top(0), 2), Top(0)->child(2));
  // Three children have indexes 0 to 2, so 3 is the first one out of range and answers null.
  EXPECT_EQ(tree->GetChildByIndex(Top(0), 3), nullptr);
  EXPECT_EQ(tree->GetChildByIndex(nullptr, 10), nullptr);
  // Top-level items count among their siblings like any other item.
  EXPECT_EQ(tree->GetSiblingIndex(Top(0)), 0);
  EXPECT_EQ(tree->GetSiblingIndex(Top(2)), 2);
  EXPECT_EQ(tree->GetSiblingIndex(Top(9)), 9);
  EXPECT_EQ(tree->GetSiblingIndex(Top(4)->child(1)), 1);
  EXPECT_TRUE(tree->IsChildNodeOf(Top(4)->child(1), Top(4)));
  // An item counts as a node of itself, so one ancestor test covers both a drop on itself and a
  // drop on a descendant. The order of the arguments matters, as the next check shows.
  EXPECT_TRUE(tree->IsChildNodeOf(Top(4), Top(4)));
  EXPECT_FALSE(tree->IsChildNodeOf(Top(4), Top(4)->child(1)));
}

TEST_F(AdvancedTreeTest, TreeRefilledDuringADragEndsItWithoutADrop) {
  DragTo(tree, Top(1), Label(tree, Top(3)));
  ASSERT_TRUE(tree->m_bLDragging);
  // Clearing deletes the dragged item and the target, so the tree must drop both pointers here,
  // before a later mouse event or tick could use them.
  tree->clear();
  for (int i = 0; i < 5; ++i) new QTreeWidgetItem(tree, {QString("N%1").arg(i)});
  EXPECT_FALSE(tree->m_bLDragging);
  EXPECT_EQ(tree->m_hitemDrag, nullptr);
  EXPECT_EQ(tree->m_hitemDrop, nullptr);
  // The left button is still reported as held, yet moving over the new items must not revive the
  // ended drag.
  SendMouse(tree, QEvent::MouseMove, Label(tree, Top(2)));
  tree->OnTimer();
  Release(tree, Label(tree, Top(2)));
  EXPECT_TRUE(tree->transfers.empty());

  // Removing only the drop target keeps the drag, with no target.
  DragTo(tree, Top(0), Label(tree, Top(3)));
  // Deleting an item takes it out of the tree. Only the target is lost, so the drag can still find
  // another one.
  delete Top(3);
  EXPECT_TRUE(tree->m_bLDragging);
  EXPECT_EQ(tree->m_hitemDrop, nullptr);
  Release(tree, QPoint(-50, -50));
  EXPECT_TRUE(tree->transfers.empty());
}

// ---- the objects tree ----------------------------------------------------------------------

// An object in a part, an operation and a tool (the three group kinds).
std::unique_ptr<CDwgObject> Obj(const char* name, const char* part, const char* op,
                                const char* tool) {
  auto o = std::make_unique<CDwgObject>();
  o->m_strName = name;
  // The position in these arrays is the group kind: 0 part, 1 operation, 2 tool. `m_awLevelOrder`
  // refers to kinds by that index.
  o->m_arrGroupNames = {part, op, tool};
  o->m_arrGroupImages = {1, 2, 3};
  return o;
}

// The tree as text: "P1(O1(T1(a b)))".
QString Dump(QTreeWidgetItem* item);
QString DumpChildren(const QList<QTreeWidgetItem*>& items) {
  QStringList parts;
  for (QTreeWidgetItem* i : items) parts << Dump(i);
  return parts.join(' ');
}
QString Dump(QTreeWidgetItem* item) {
  QList<QTreeWidgetItem*> children;
  for (int i = 0; i < item->childCount(); ++i) children << item->child(i);
  // An item without children prints as bare text, so an empty group would look like an object in
  // the dump.
  return children.isEmpty() ? item->text(0) : item->text(0) + "(" + DumpChildren(children) + ")";
}
std::string Dump(QTreeWidget* tree) {
  QList<QTreeWidgetItem*> tops;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) tops << tree->topLevelItem(i);
  return DumpChildren(tops).toStdString();
}

// The objects tree with its three levels open and a recording drop callback. Tests fill it through
// `Fill` and find rows again through `ItemOf`.
class ObjectsTreeTest : public ::testing::Test, public testing::WithWidgetApp {
 protected:
  ObjectsTreeTest() {
    tree = new CObjectsTree(&window);
    tree->m_astrLevelNames = {"Part", "Operation", "Tool"};
    tree->m_awLevelOrder = {0, 1, 2};
    tree->m_awLevelExpand = {1, 1, 1};
    // Stands for the owner of the tree: it accepts the drop but changes neither the list nor the
    // tree.
    tree->DropItem = [this](HTREEITEM drag, HTREEITEM drop) {
      drops.emplace_back(drag, drop);
      return true;
    };
    tree->setGeometry(0, 0, 200, 400);
    window.resize(220, 420);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  void Fill(std::initializer_list<std::array<const char*, 4>> specs) {
    owned.clear();
    list.clear();
    for (const auto& s : specs) {
      // `owned` keeps the objects alive and `list` holds plain pointers in the same order, so
      // index i means the same object in both.
      owned.push_back(Obj(s[0], s[1], s[2], s[3]));
      list.push_back(owned.back().get());
    }
    // The 0 asks for a plain refill; with 1 the tree carries expanded groups and the selection
    // over.
    tree->SetDwgObjectsArray(&list, 0);
  }
  HTREEITEM ItemOf(int i) {
    std::vector<HTREEITEM> chain;
    // The lookup needs a chain to fill, since it answers null without one. Items are looked up
    // anew each time because a refill replaces them.
    return tree->GetObjectItemParents(list[i], &chain);
  }
  std::shared_ptr<ui::RecordingSink> sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped{sink};
  std::vector<std::unique_ptr<CDwgObject>> owned;
  std::vector<CDwgObject*> list;
  std::vector<std::pair<HTREEITEM, HTREEITEM>> drops;
  // Declared after `owned` and `list`, so the window and its tree are destroyed before the objects
  // the items point to.
  QWidget window;
  CObjectsTree* tree;
};

TEST_F(ObjectsTreeTest, GroupsFollowTheListOrder) {
  struct Case {
    const char* name;
    std::vector<uint16_t> order;
    std::vector<std::array<const char*, 4>> objects;
    const char* tree;
  };
  const Case cases[] = {
      {"adjacent equal paths share",
       {0, 1, 2},
       {{"a", "P1", "O1", "T1"}, {"b", "P1", "O1", "T1"}, {"c", "P1", "O2", "T1"}},
       "P1(O1(T1(a b)) O2(T1(c)))"},
      {"an earlier equal group does not count",
       {0, 1, 2},
       {{"a", "P1", "O1", "T1"}, {"b", "P2", "O1", "T1"}, {"c", "P1", "O1", "T1"}},
       "P1(O1(T1(a))) P2(O1(T1(b))) P1(O1(T1(c)))"},
      {"level order puts kind 1 on top",
       {1, 0},
       {{"a", "P1", "O1", "T1"}, {"b", "P2", "O1", "T1"}},
       "O1(P1(a) P2(b))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree->m_awLevelOrder = c.order;
    owned.clear();
    list.clear();
    for (const auto& s : c.objects) {
      owned.push_back(Obj(s[0], s[1], s[2], s[3]));
      list.push_back(owned.back().get());
    }
    EXPECT_EQ(tree->SetDwgObjectsArray(&list, 0), 1);
    EXPECT_EQ(Dump(tree), c.tree);
  }
  // The same grouping without the parent chain: a group is found among its parent's children.
  tree->m_awLevelOrder = {0, 1, 2};
  // `list` still holds a (P1) and b (P2) from the last case. Both have an O1, but b gets its own
  // because the search looks only under P2.
  tree->m_bUseParentChain = 0;
  tree->SetDwgObjectsArray(&list, 0);
  EXPECT_EQ(Dump(tree), "P1(O1(T1(a))) P2(O1(T1(b)))");
}

TEST_F(ObjectsTreeTest, LevelExpandAndItemKinds) {
  // Level 0 opens and level 1 stays closed, so a fill must expand P1 but not O1.
  tree->m_awLevelExpand = {1, 0};
  Fill({{"a", "P1", "O1", "T1"}});
  HTREEITEM part = tree->topLevelItem(0);
  HTREEITEM op = part->child(0);
  HTREEITEM tool = op->child(0);
  EXPECT_TRUE(part->isExpanded());
  EXPECT_FALSE(op->isExpanded());
  // A group item's data is its kind plus one: part 1, operation 2, tool 3. That leaves type 0 for
  // items that are not groups.
  EXPECT_EQ(CObjectsTree::GetItemData(part), 1u);
  EXPECT_EQ(CObjectsTree::GetItemData(op), 2u);
  EXPECT_EQ(CObjectsTree::GetItemData(tool), 3u);
  EXPECT_EQ(tree->GetItemType(tool->child(0)), 0);
  EXPECT_EQ(tree->GetItemDwgObject(tool->child(0)), list[0]);
  EXPECT_EQ(tree->GetItemType(op), 2);
  EXPECT_EQ(tree->GetItemType(tool), 3);
  EXPECT_EQ(tree->GetItemDwgObject(tool), nullptr);
  // 7 is above the three group kinds, so the item no longer counts as a group.
  CObjectsTree::SetItemData(tool, 7);
  EXPECT_EQ(tree->GetItemType(tool), 0);
  // The chain of an object's parents, top level first.
  std::vector<HTREEITEM> chain;
  EXPECT_EQ(tree->GetObjectItemParents(list[0], &chain), tool->child(0));
  EXPECT_EQ(chain, (std::vector<HTREEITEM>{part, op, tool}));
  EXPECT_EQ(tree->GetObjectItemParents(list[0], nullptr), nullptr);
  EXPECT_EQ(tree->AddObject(nullptr, nullptr, nullptr), nullptr);
  tree->m_bFillEnabled = 0;
  EXPECT_EQ(tree->AddObject(list[0], nullptr, nullptr), nullptr);
}

TEST_F(ObjectsTreeTest, InsertInTheMiddleSplitsAndInsertFirstMerges) {
  Fill({{"a", "P1", "O1", "T1"}, {"b", "P1", "O1", "T1"}, {"c", "P1", "O1", "T1"}});
  auto d = Obj("d", "P1", "O2", "T1");
  std::vector<HTREEITEM> chain;
  tree->GetObjectItemParents(list[1], &chain);
  // d goes in after b and shares only P1 with it. O1 is therefore split: a and b stay, d gets O2,
  // and c moves to a second O1 behind it.
  HTREEITEM item = tree->InsertObject(d.get(), ItemOf(1), list[1], &chain);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(Dump(tree), "P1(O1(T1(a b)) O2(T1(d)) O1(T1(c)))");
  EXPECT_EQ(tree->GetItemDwgObject(item), d.get());
  // The chain passed in is updated to the new item's parents, so a caller can go on inserting with
  // it.
  EXPECT_EQ(chain.back(), item->parent());

  // A new path at the top merges with the group that already holds the same part.
  auto x = Obj("x", "P1", "O1", "T1");
  tree->InsertObject(x.get(), TVI_FIRST, nullptr, nullptr);
  EXPECT_EQ(Dump(tree), "P1(O1(T1(x a b)) O2(T1(d)) O1(T1(c)))");

  // A split at the top copies the path down to the item's group and moves only the items
  // after it there; the copies keep the groups' expanded state.
  HTREEITEM last = tree->SplitSubTree(tree->topLevelItem(0), ItemOf(0));
  EXPECT_EQ(Dump(tree), "P1(O1(T1(x a)) O2(T1(d)) O1(T1(c))) P1(O1(T1(b)))");
  EXPECT_EQ(last->text(0), "T1");
  EXPECT_TRUE(last->isExpanded());
}

TEST_F(ObjectsTreeTest, RefillKeepsExpandedGroupsAndTheSelection) {
  // Refilled groups open collapsed, so a group found open afterwards can only have come from the
  // kept state.
  tree->m_awLevelExpand = {0, 0};
  Fill({{"a", "P1", "O1", "T1"}, {"b", "P2", "O1", "T1"}, {"c", "P3", "O1", "T1"}});
  auto expandAndSelect = [this] {
    tree->topLevelItem(1)->setExpanded(true);
    tree->topLevelItem(1)->child(0)->setExpanded(true);
    tree->topLevelItem(2)->setExpanded(true);
    // The selected item is P2's T1 group, not an object, so the selection has to be found again by
    // its group path.
    tree->setCurrentItem(tree->topLevelItem(1)->child(0)->child(0));
  };
  expandAndSelect();
  tree->SaveControlsSettings();
  tree->SetDwgObjectsArray(&list, 0);
  EXPECT_FALSE(tree->topLevelItem(1)->isExpanded());
  tree->RestoreControlsSettings();
  EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());
  EXPECT_TRUE(tree->topLevelItem(1)->child(0)->isExpanded());
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(1)->child(0)->child(0));

  // One refill that keeps state: P2's path stays (after a new first group) and keeps its
  // state; P3's path is gone and P5 in its place opens collapsed.
  expandAndSelect();
  std::vector<CDwgObject*> old = list;
  // The old objects must outlive the refill, because the tree's items still point to them when it
  // starts.
  auto keep = std::move(owned);
  owned.clear();
  list.clear();
  for (auto s : {std::array<const char*, 4>{"z", "P0", "O1", "T1"},
                 {"b", "P2", "O1", "T1"},
                 {"c", "P5", "O1", "T1"}}) {
    owned.push_back(Obj(s[0], s[1], s[2], s[3]));
    list.push_back(owned.back().get());
  }
  EXPECT_EQ(tree->SetDwgObjectsArray(&list, 1), 1);
  EXPECT_EQ(Dump(tree), "P0(O1(T1(z))) P2(O1(T1(b))) P5(O1(T1(c)))");
  EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());
  EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());
  // The third place held the open P3 before, so a closed P5 shows that state is matched by group
  // path and not by position.
  EXPECT_FALSE(tree->topLevelItem(2)->isExpanded());
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(1)->child(0)->child(0));

  EXPECT_EQ(tree->SetDwgObjectsArray(nullptr, 1), 1);
  EXPECT_EQ(tree->topLevelItemCount(), 0);
}

TEST_F(ObjectsTreeTest, DropsGoToTheOwnerWithTheBand) {
  Fill({{"a", "P1", "O1", "T1"}, {"b", "P1", "O1", "T1"}, {"c", "P1", "O1", "T1"}});
  HTREEITEM a = ItemOf(0), c = ItemOf(2);
  // On itself: a beep and no owner call.
  DragTo(tree, a, Label(tree, a));
  Release(tree, Label(tree, a));
  EXPECT_EQ(sink->Beeps().size(), 1u);
  EXPECT_TRUE(drops.empty());
  // On another item: the band is 2 px from the drop row's top.
  DragTo(tree, a, Label(tree, c));
  EXPECT_TRUE(tree->m_bFocusRectShown);
  // The band starts at the left edge of the viewport and spans its full width, whatever the indent
  // of the drop row.
  EXPECT_EQ(tree->m_rectFocus,
            QRect(0, tree->visualItemRect(c).top(), tree->viewport()->width(), 2));
  Release(tree, Label(tree, c));
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0], std::make_pair(a, c));
  EXPECT_FALSE(tree->m_bFocusRectShown);
  EXPECT_TRUE(tree->m_rectFocus.isEmpty());
  // Below the last item: TVI_LAST, with the band under the last row.
  const QPoint below(40, tree->viewport()->height() - 20);
  DragTo(tree, a, below);
  const QRect lastRow = tree->visualItemRect(c);
  // Uses top plus height because `QRect::bottom()` is one pixel less; the band begins on the first
  // pixel under the row.
  EXPECT_EQ(tree->m_rectFocus.top(), lastRow.top() + lastRow.height());
  Release(tree, below);
  ASSERT_EQ(drops.size(), 2u);
  // Unlike the plain tree, where an item on empty space is refused or ignored, the objects tree
  // passes such a drop on as "after the last".
  EXPECT_EQ(drops[1], std::make_pair(a, TVI_LAST));
}

TEST_F(ObjectsTreeTest, RefillDuringADragAndFromTheOwnersDrop) {
  Fill({{"a", "P1", "O1", "T1"}, {"b", "P1", "O1", "T1"}, {"c", "P2", "O1", "T1"}});
  DragTo(tree, ItemOf(0), Label(tree, ItemOf(2)));
  tree->SetDwgObjectsArray(&list, 1);
  EXPECT_FALSE(tree->m_bLDragging);
  tree->OnTimer();
  Release(tree, Label(tree, ItemOf(2)));
  EXPECT_TRUE(drops.empty());
  // The palette refills the tree from its drop answer: nothing refers to the old items.
  tree->DropItem = [this](HTREEITEM, HTREEITEM) {
    tree->SetDwgObjectsArray(&list, 1);
    return true;
  };
  DragTo(tree, ItemOf(0), Label(tree, ItemOf(2)));
  Release(tree, Label(tree, ItemOf(2)));
  EXPECT_FALSE(tree->m_bLDragging);
  EXPECT_EQ(tree->m_hitemDrop, nullptr);
  EXPECT_EQ(Dump(tree), "P1(O1(T1(a b))) P2(O1(T1(c)))");
}

TEST_F(ObjectsTreeTest, MarkerBelowItsItemOrItsNearestVisibleAncestor) {
  Fill({{"a", "P1", "O1", "T1"}, {"b", "P1", "O1", "T1"}, {"c", "P2", "O1", "T1"}});
  QPixmap strip(14, 7);
  strip.fill(Qt::white);
  {
    // The inner block ends the painter before the pixmap is used as the marker strip.
    QPainter p(&strip);
    p.fillRect(QRect(0, 0, 7, 7), QColor(255, 0, 0));
    p.fillRect(QRect(7, 0, 7, 7), QColor(0, 0, 255));
  }
  HTREEITEM b = ItemOf(1);
  tree->SetMarker(strip, 7, 0, 0x101, b);
  EXPECT_TRUE(tree->m_bMarkerOn);
  EXPECT_EQ(tree->m_sizeMarker, QSize(7, 7));
  const QRect row = tree->visualItemRect(b);
  const QRect marker = tree->GetMarkerRect(b);
  // The marker straddles the row's lower edge: for a row at top 85 with height 17 it starts at 98,
  // with 4 px inside the row and 3 px below it.
  EXPECT_EQ(marker, QRect(0, row.top() + row.height() - 4, 7, 7));

  auto colourAt = [this](QPoint p) {
    QApplication::processEvents();
    return tree->viewport()->grab().toImage().pixelColor(p);
  };
  EXPECT_EQ(colourAt(marker.center()), QColor(255, 0, 0));
  // Collapsing the operation draws the marker beside it instead.
  HTREEITEM op = tree->topLevelItem(0)->child(0);
  // b no longer has a visible row, so the marker must move to O1, the closest parent still shown.
  op->setExpanded(false);
  const QRect opMarker = tree->GetMarkerRect(op);
  EXPECT_EQ(colourAt(opMarker.center()), QColor(255, 0, 0));
  EXPECT_NE(colourAt(marker.center()), QColor(255, 0, 0));
  // The refill forgets the marker item.
  tree->SetDwgObjectsArray(&list, 0);
  EXPECT_EQ(tree->m_hMarkerItem, nullptr);
}

TEST_F(ObjectsTreeTest, TheHoverPollTakesTheFocusAndGivesItBackToTheDrawing) {
  Fill({{"a", "P1", "O1", "T1"}});
  QMainWindow main;
  main.show();
  QWidget other;
  auto* edit = new QLineEdit(&other);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  edit->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), edit);

  const QPoint inside(20, 10);
  // The real cursor is moved as well as the event sent, since the later poll calls carry no
  // position of their own.
  QCursor::setPos(tree->viewport()->mapToGlobal(inside));
  SendMouse(tree, QEvent::MouseMove, inside, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(tree->m_dwFlatState & 1u, 1u);
  EXPECT_TRUE(tree->IsFlatTimerActive());
  // Asks the window for its focus child, which holds even while another window is the active one.
  EXPECT_EQ(window.focusWidget(), tree);
  // Still over the tree: the poll keeps running.
  tree->OnFlatTimer();
  EXPECT_TRUE(tree->IsFlatTimerActive());

  // The cursor leaves while the focus lies in another window: it goes to the drawing.
  edit->setFocus();
  QCursor::setPos(tree->mapToGlobal(QPoint(-200, -200)));
  tree->OnFlatTimer();
  EXPECT_EQ(tree->m_dwFlatState & 1u, 0u);
  EXPECT_FALSE(tree->IsFlatTimerActive());
  // Activation arrives through the event loop, so the test waits for it instead of reading the
  // state at once.
  EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
}

}  // namespace
}  // namespace common
