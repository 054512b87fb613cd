/*
 * Tree widgets that turn mouse moves into their own drag and drop, and fill themselves with
 * drawing objects sorted under group rows. The base class starts a drag once the mouse has moved
 * far enough, then a timer scrolls and expands rows until a release, Esc or the loss of the
 * dragged item ends it. The derived tree builds group rows while inserting objects, splitting and
 * merging neighbouring groups as needed. Moving a row means copying it and deleting the original,
 * so item pointers change. Any item pointer kept between events is therefore cleared through
 * ForgetItem before its row goes.
 */
#include "AdvancedTree.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "DwgObject.h"
#include "FocusRedirector.h"
#include "MessageSink.h"

namespace common {

// The values of the platform's insertion places, which no item address can take.
HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(~quintptr(0xFFFF));
HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(~quintptr(0xFFFE));
HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(~quintptr(0xFFFD));

namespace {
// The three places are marker values and not real items, so code that may receive one tests it
// here before following the pointer.
bool IsPlace(HTREEITEM item) {
  return item == TVI_ROOT || item == TVI_FIRST || item == TVI_LAST;
}
// One number per row: an object row holds the address of its object, a group row its kind plus
// one. GetItemType tells the two apart.
constexpr int kDataRole = Qt::UserRole;
// The image index is kept beside the icon because an icon cannot be turned back into its index,
// and CopyItem needs the index to rebuild the row.
constexpr int kImageRole = Qt::UserRole + 1;
// CopyItem cuts labels to this length, so a longer label is shortened when its row is moved, not
// when it is first inserted.
constexpr int kMaxCopiedText = 511;
// The text colour of an item that needs attention: a dark red that reads on the tree's
// white and on its selection.
constexpr QRgb kAttentionColour = 0xB00020;
}  // namespace

// ---- the advanced tree ---------------------------------------------------------------------

CAdvancedTreeCtrl::CAdvancedTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setDragEnabled(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  dragTimer_.setInterval(kDragTimerMs);
  connect(&dragTimer_, &QTimer::timeout, this, [this] { OnTimer(); });
  // Clearing the whole tree resets the model without announcing each removed row, so
  // rowsAboutToBeRemoved does not cover it. A null argument makes ForgetItem drop every kept
  // pointer.
  connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { ForgetItem(nullptr); });
}

CAdvancedTreeCtrl::~CAdvancedTreeCtrl() {
  // The base destructor still tears down the model after this one. Cutting the connection first
  // keeps its signals from reaching members that are already gone.
  disconnect(model(), nullptr, this, nullptr);
  dragTimer_.stop();
  if (m_bLDragging) viewport()->releaseMouse();
}

// The base tree refuses every transfer; a derived tree decides what a drop does.
BOOL CAdvancedTreeCtrl::TransferItem(HTREEITEM, HTREEITEM, Qt::KeyboardModifiers) {
  return 0;
}

BOOL CAdvancedTreeCtrl::IsChildNodeOf(HTREEITEM child, HTREEITEM parent) const {
  // The walk starts at the child itself, so an item counts as lying within itself. A null parent
  // is never matched and gives 0.
  for (HTREEITEM it = child; it; it = it->parent())
    if (it == parent) return 1;
  return 0;
}

int CAdvancedTreeCtrl::GetChildCount(HTREEITEM item) const {
  return item ? item->childCount() : 0;
}

HTREEITEM CAdvancedTreeCtrl::GetChildByIndex(HTREEITEM parent, int index) const {
  if (index < 0) return nullptr;
  return parent ? parent->child(index) : topLevelItem(index);
}

int CAdvancedTreeCtrl::GetSiblingIndex(HTREEITEM item) const {
  if (!item) return -1;
  return item->parent() ? item->parent()->indexOfChild(item) : indexOfTopLevelItem(item);
}

HTREEITEM CAdvancedTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
  if (!item) return nullptr;
  const int i = GetSiblingIndex(item) + 1;
  // Past the last sibling both lookups answer null, which callers use as the end of the list.
  return item->parent() ? item->parent()->child(i) : topLevelItem(i);
}

// The returned item covers the whole row, while onItem is true only over the icon and label. With
// a cell starting at x = 40 and a natural width of 100, x = 139 is on the item and x = 140 is not,
// yet both return the row.
HTREEITEM CAdvancedTreeCtrl::HitTest(QPoint point, bool* onItem) const {
  HTREEITEM item = itemAt(point);
  if (onItem) *onItem = false;
  if (!item) return nullptr;
  if (onItem) {
    // The icon and label start where the indent ends and are as wide as the item's
    // natural size.
    const QModelIndex index = indexFromItem(item);
    const QRect cell = visualRect(index);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int width = itemDelegate()->sizeHint(option, index).width();
    *onItem = point.x() >= cell.left() && point.x() < cell.left() + width;
  }
  return item;
}

void CAdvancedTreeCtrl::SelectDropTarget(HTREEITEM item) {
  if (dropHilite_ == item) return;
  dropHilite_ = item;
  viewport()->update();
}

void CAdvancedTreeCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  // The drop target is painted as selected without touching the real selection, so ending the drag
  // only needs a repaint to restore the look.
  if (dropHilite_ && itemFromIndex(index) == dropHilite_) opt.state |= QStyle::State_Selected;
  QTreeWidget::drawRow(painter, opt, index);
}

void CAdvancedTreeCtrl::OnBegindrag(QPoint point) {
  m_nScrollTicks = m_nExpandTicks = 0;
  dragTimer_.start();
  m_nTimerID = 1;
  m_ptCursor = viewport()->mapToGlobal(point);
  m_bLDragging = true;
  m_hitemDrag = HitTest(point);
  m_hitemDrop = m_hitemExpand = nullptr;
  // The grab keeps move and release events coming while the cursor is outside the viewport;
  // scrolling by distance beyond the edge depends on it.
  viewport()->grabMouse();
}

void CAdvancedTreeCtrl::OnDragMove(QPoint point, QPoint globalPoint) {
  m_ptCursor = globalPoint;
  bool onItem = false;
  HTREEITEM item = HitTest(point, &onItem);
  if (item && onItem) {
    m_hitemExpand = item;
    if (m_bSelectDropTarget) SelectDropTarget(item);
    m_hitemDrop = item;
    return;
  }
  // Beside the label the row is still the drop target, or null over empty space, but the highlight
  // goes and the wait for expanding starts again.
  if (m_bSelectDropTarget) SelectDropTarget(nullptr);
  m_hitemDrop = item;
  m_nExpandTicks = 0;
}

// One timer drives both scrolling and expanding, each with its own tick counter. It works from the
// last global cursor position, so both go on while the mouse rests.
void CAdvancedTreeCtrl::OnTimer() {
  if (!m_bLDragging) return;
  ++m_nScrollTicks;
  ++m_nExpandTicks;
  const int y = m_ptCursor.y();
  const int top = viewport()->mapToGlobal(QPoint(0, 0)).y();
  const int bottom = top + viewport()->height();
  HTREEITEM first = itemAt(QPoint(1, 1));
  // The farther the cursor is past the edge line, the fewer ticks between scroll steps: 10 pixels
  // gives every 6th tick, 40 every 4th, and 100 or more every tick.
  auto divisor = [](int beyond) { return std::max(1, 6 - beyond / 20); };
  auto scroll = [&](QAbstractSlider::SliderAction action, HTREEITEM target) {
    verticalScrollBar()->triggerAction(action);
    if (m_bSelectDropTarget && target) SelectDropTarget(target);
    // The rows move under a resting mouse and no move event reports it, so the drop target is set
    // here.
    m_hitemDrop = target;
  };
  if (y < top + 10) {
    if (m_nScrollTicks % divisor(top + 10 - y) == 0)
      scroll(QAbstractSlider::SliderSingleStepSub, first);
  } else if (y > bottom - 10) {
    if (m_nScrollTicks % divisor(y - bottom + 10) == 0) {
      // The new target is the last fully visible row before the scroll.
      HTREEITEM last = first;
      const int row = first ? visualItemRect(first).height() : 0;
      // With a viewport of 200 pixels and rows of 18 this is 11, and ten steps down from the first
      // row reach the eleventh. A zero row height gives 0 and avoids the division.
      const int visible = row > 0 ? viewport()->height() / row : 0;
      for (int i = 1; last && i < visible; ++i) last = itemBelow(last);
      scroll(QAbstractSlider::SliderSingleStepAdd, last);
    }
  }
  if (m_nExpandTicks % kExpandTicks == 0) {
    m_nExpandTicks = 0;
    // Only the row that is both the last one hovered on its label and the current drop target
    // opens. Clearing the candidate afterwards stops it from being expanded again until the mouse
    // moves onto a label.
    if (m_hitemExpand && m_hitemExpand == m_hitemDrop && m_hitemExpand->childCount() > 0) {
      m_hitemExpand->setExpanded(true);
      if (m_bSelectDropTarget) SelectDropTarget(m_hitemExpand);
      viewport()->update();
      m_hitemExpand = nullptr;
    }
  }
}

// Stops the ticking but leaves the drag flag and the drag and drop items in place, because
// OnButtonUp still reads them. FinishDrag does the rest.
void CAdvancedTreeCtrl::EndDragState() {
  m_hitemExpand = nullptr;
  dragTimer_.stop();
  m_nTimerID = 0;
}

void CAdvancedTreeCtrl::OnButtonUp(Qt::KeyboardModifiers flags, QPoint) {
  if (!m_bLDragging) return;
  EndDragState();
  HTREEITEM drag = m_hitemDrag, drop = m_hitemDrop;
  // Refused are a drop on the item itself, on anything below it, and on the parent it already has.
  // Without a drop item, a top-level drag also beeps because its parent is null too, while a
  // deeper one ends silently.
  if (drop == drag || (drop && IsChildNodeOf(drop, drag)) || (drag && drop == drag->parent())) {
    ui::Beep(ui::BeepKind::Default);
  } else if (drag && drop) {
    TransferItem(drag, drop, flags);
    // The owner may have refilled the tree; a vanished drop item is null by now.
    if (m_hitemDrop) setCurrentItem(m_hitemDrop);
  }
  FinishDrag();
}

void CAdvancedTreeCtrl::FinishDrag() {
  viewport()->releaseMouse();
  m_bLDragging = false;
  SelectDropTarget(nullptr);
}

void CAdvancedTreeCtrl::CancelDrag() {
  // Without a running drag this does nothing, so ForgetItem can call it whenever the dragged item
  // vanishes.
  if (!m_bLDragging) return;
  EndDragState();
  FinishDrag();
}

void CAdvancedTreeCtrl::mousePressEvent(QMouseEvent* event) {
  if (m_bLDragging) return;  // the drag owns the mouse until it ends
  QTreeWidget::mousePressEvent(event);
  // A press on empty space or with another button leaves this false, so no drag can grow out of
  // it.
  pressed_ = event->button() == Qt::LeftButton && itemAt(event->position().toPoint());
  pressPoint_ = event->position().toPoint();
}

void CAdvancedTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (m_bLDragging) {
    OnDragMove(p, event->globalPosition().toPoint());
    return;
  }
  if (pressed_ && (event->buttons() & Qt::LeftButton) && !m_bEditingLabel &&
      (p - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
    // Cleared so that one press starts at most one drag. The move is then handled at once with the
    // current position, as OnBegindrag only knows the point of the press.
    pressed_ = false;
    // The dragged item is the one the button went down on.
    OnBegindrag(pressPoint_);
    OnDragMove(p, event->globalPosition().toPoint());
    return;
  }
  QTreeWidget::mouseMoveEvent(event);
}

void CAdvancedTreeCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = false;
  if (m_bLDragging) {
    // The right button's release keeps the drag going.
    if (event->button() == Qt::LeftButton)
      OnButtonUp(event->modifiers(), event->position().toPoint());
    return;
  }
  QTreeWidget::mouseReleaseEvent(event);
}

void CAdvancedTreeCtrl::keyPressEvent(QKeyEvent* event) {
  if (m_bLDragging && event->key() == Qt::Key_Escape) {
    CancelDrag();
    event->accept();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void CAdvancedTreeCtrl::EditLabel(HTREEITEM item) {
  if (!item) return;
  // Items are not editable by default, and editItem would open no editor without this flag.
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  setCurrentItem(item);
  editItem(item, 0);
}

bool CAdvancedTreeCtrl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const bool started = QTreeWidget::edit(index, trigger, event);
  // The base can answer true for an event the delegate handled without opening an editor, so the
  // state is checked as well. The flag test keeps a second call during an edit from overwriting
  // the old label.
  if (started && state() == QAbstractItemView::EditingState && !m_bEditingLabel)
    BeginLabelEdit(itemFromIndex(index));
  return started;
}

void CAdvancedTreeCtrl::BeginLabelEdit(HTREEITEM item) {
  m_bEditingLabel = true;
  committed_ = false;
  m_strLabelOld = item ? item->text(0) : QString();
}

void CAdvancedTreeCtrl::commitData(QWidget* editor) {
  // A commit arrives before closeEditor, and a cancelled edit sends none. Noting the text here is
  // how closeEditor tells the two endings apart.
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    committedText_ = line->text();
    committed_ = true;
  }
  QTreeWidget::commitData(editor);
}

void CAdvancedTreeCtrl::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  if (m_bEditingLabel) {
    // A cancelled edit ends with an empty new text.
    m_strLabelNew = committed_ ? committedText_ : QString();
    // Reset before the base call, because a hint to edit the next item opens a new editor inside
    // it. With the flag still set, edit would not record that label edit.
    m_bEditingLabel = false;
    committed_ = false;
  }
  QTreeWidget::closeEditor(editor, hint);
}

// Tells whether an item is the removed one or lies below it. A null removed item stands for the
// whole tree and matches every real item; null and the place values never match.
bool CAdvancedTreeCtrl::Within(HTREEITEM item, HTREEITEM removed) {
  if (!item || IsPlace(item)) return false;
  if (!removed) return true;
  for (HTREEITEM it = item; it; it = it->parent())
    if (it == removed) return true;
  return false;
}

void CAdvancedTreeCtrl::ForgetItem(HTREEITEM removed) {
  if (Within(m_hitemDrag, removed)) {
    // Nulled before the cancel, so nothing in the ending of the drag can reach the dying item.
    // Losing only the drop or expand item lets the drag go on.
    m_hitemDrag = nullptr;
    CancelDrag();
  }
  if (Within(m_hitemDrop, removed)) m_hitemDrop = nullptr;
  if (Within(m_hitemExpand, removed)) m_hitemExpand = nullptr;
  if (Within(dropHilite_, removed)) dropHilite_ = nullptr;
}

void CAdvancedTreeCtrl::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
  // The rows still exist at this point, so their parents can be walked to find kept pointers
  // deeper in the removed subtrees.
  for (int row = start; row <= end; ++row)
    ForgetItem(itemFromIndex(model()->index(row, 0, parent)));
  QTreeWidget::rowsAboutToBeRemoved(parent, start, end);
}

// ---- the objects tree ----------------------------------------------------------------------

CObjectsTree::CObjectsTree(QWidget* parent) : CAdvancedTreeCtrl(parent) {
  // This tree shows the target as a line between rows, drawn by ShowFocusRect, instead of
  // highlighting a row.
  m_bSelectDropTarget = false;
  setMouseTracking(true);
  flatTimer_.setInterval(kDragTimerMs);
  connect(&flatTimer_, &QTimer::timeout, this, &CObjectsTree::OnFlatTimer);
}

CObjectsTree::~CObjectsTree() = default;

quintptr CObjectsTree::GetItemData(HTREEITEM item) {
  return item ? item->data(0, kDataRole).value<quintptr>() : 0;
}

void CObjectsTree::SetItemData(HTREEITEM item, quintptr data) {
  if (item) item->setData(0, kDataRole, QVariant::fromValue(data));
}

// The level order is indexed by kind and holds depths, so this is the reverse lookup. With the
// order {1, 0}, depth 0 gives kind 1, depth 1 gives kind 0, and depth 2 gives -1, which ends the
// group levels.
int CObjectsTree::LevelKind(int depth) const {
  for (size_t k = 0; k < m_awLevelOrder.size(); ++k)
    if (m_awLevelOrder[k] == depth) return static_cast<int>(k);
  return -1;
}

HTREEITEM CObjectsTree::InsertItem(const QString& text, int image, quintptr data, HTREEITEM parent,
                                   HTREEITEM after) {
  if (parent == TVI_ROOT) parent = nullptr;
  auto* item = new QTreeWidgetItem(QStringList{text});
  item->setData(0, kImageRole, image);
  if (image >= 0 && image < static_cast<int>(m_imlItems.size()))
    item->setIcon(0, m_imlItems[image]);
  SetItemData(item, data);
  const int count = parent ? parent->childCount() : topLevelItemCount();
  // The new row goes last unless told otherwise. An item to insert after counts only when it has
  // the same parent in this tree; any other one is ignored.
  int position = count;
  if (after == TVI_FIRST)
    position = 0;
  else if (after && !IsPlace(after) && after->parent() == parent && after->treeWidget() == this)
    position = GetSiblingIndex(after) + 1;
  if (parent)
    parent->insertChild(position, item);
  else
    insertTopLevelItem(position, item);
  return item;
}

void CObjectsTree::ExpandByLevel(HTREEITEM parent, int depth) {
  if (!parent || IsPlace(parent) || depth <= 0) return;
  // The depth is that of the rows below the parent, so the parent's own setting is one lower. A
  // level without a setting is collapsed.
  const size_t level = static_cast<size_t>(depth - 1);
  parent->setExpanded(level < m_awLevelExpand.size() && m_awLevelExpand[level] != 0);
}

HTREEITEM CObjectsTree::FindGroupChild(HTREEITEM parent, const QString& text) const {
  const int count = parent ? parent->childCount() : topLevelItemCount();
  for (int i = 0; i < count; ++i) {
    HTREEITEM child = parent ? parent->child(i) : topLevelItem(i);
    if (child->text(0) == text) return child;
  }
  return nullptr;
}

void CObjectsTree::Chain(HTREEITEM item, std::vector<HTREEITEM>* chain) const {
  chain->clear();
  // Lists the ancestors from the top level down, without the item itself, so an index in the chain
  // equals the depth of that group.
  for (HTREEITEM it = item ? item->parent() : nullptr; it; it = it->parent())
    chain->insert(chain->begin(), it);
}

namespace {
QString GroupName(const CDwgObject* object, int kind) {
  const auto& names = object->m_arrGroupNames;
  return kind < static_cast<int>(names.size()) ? QString::fromStdString(names[kind]) : QString();
}
int GroupImage(const CDwgObject* object, int kind) {
  const auto& images = object->m_arrGroupImages;
  return kind < static_cast<int>(images.size()) ? images[kind] : 0;
}
}  // namespace

HTREEITEM CObjectsTree::AddObject(CDwgObject* object, CDwgObject* prev,
                                  std::vector<HTREEITEM>* chain) {
  return InsertObject(object, TVI_LAST, prev, chain);
}

// With the parent chain, an object joins a group only if the neighbouring object's path has the
// same name at that depth; otherwise one group per name is reused. Objects appended in groups A,
// A, B, A give three group rows A, B, A with the chain and two without it.
HTREEITEM CObjectsTree::InsertObject(CDwgObject* object, HTREEITEM after, CDwgObject* prev,
                                     std::vector<HTREEITEM>* chain) {
  if (!object || !m_bFillEnabled) return nullptr;
  std::vector<HTREEITEM> local;
  std::vector<HTREEITEM>& ch = chain ? *chain : local;
  const bool first = after == TVI_FIRST;
  // With no previous object to go by, the chain is taken from the last object row in the tree.
  if (m_bUseParentChain && !prev && !first) GetObjectItemParents(nullptr, &ch);
  HTREEITEM following = IsPlace(after) ? nullptr : GetNextSiblingItem(after);
  HTREEITEM objectAfter = after ? after : TVI_LAST;
  HTREEITEM parent = nullptr;
  int depth = 0;
  for (;; ++depth) {
    const int kind = LevelKind(depth);
    if (kind < 0) break;
    const QString name = GroupName(object, kind);
    HTREEITEM found = nullptr;
    HTREEITEM element = depth < static_cast<int>(ch.size()) ? ch[depth] : nullptr;
    if (!m_bUseParentChain)
      found = FindGroupChild(parent, name);
    else if (!first && element && element->text(0) == name)
      found = element;
    if (!found) {
      HTREEITEM place = TVI_LAST;
      if (m_bUseParentChain) {
        // A group path that changes between two items is split there first.
        if (following && element) SplitSubTree(element, after);
        // Only the outermost level that differs is split. Emptying the chain makes every deeper
        // level start a new group too; the element was read before that and still serves as the
        // place, so the new group lands between the two halves.
        following = nullptr;
        ch.clear();
        place = first ? TVI_FIRST : after != TVI_LAST && element ? element : TVI_LAST;
      }
      found = InsertItem(name, GroupImage(object, kind), static_cast<quintptr>(kind + 1), parent,
                         place);
      ExpandByLevel(parent, depth);
      // The item to insert after lies in another group now, so the object simply goes last in the
      // new one.
      objectAfter = TVI_LAST;
    }
    parent = found;
  }
  HTREEITEM item = InsertItem(QString::fromStdString(object->m_strName), object->m_nTypeIndex,
                              reinterpret_cast<quintptr>(object), parent, objectAfter);
  ShowAttention(item, *object);
  ExpandByLevel(parent, depth);
  if (after != TVI_LAST) {
    // Neighbouring groups of the same name merge back into one.
    std::vector<HTREEITEM> ancestors;
    // Merging runs from the top level down: joining two outer groups puts their inner groups side
    // by side, where the next round can join them. After a merge, the first level without an equal
    // neighbour ends it.
    Chain(item, &ancestors);
    bool merged = false;
    for (HTREEITEM ancestor : ancestors) {
      HTREEITEM next = GetNextSiblingItem(ancestor);
      if (next && next->text(0) == ancestor->text(0)) {
        const bool expanded = ancestor->isExpanded() || next->isExpanded();
        while (next->childCount() > 0) MoveItem(next->child(0), ancestor, TVI_LAST, 1);
        delete next;
        ancestor->setExpanded(expanded);
        merged = true;
      } else if (merged) {
        break;
      }
    }
  }
  // Built afresh from the finished row, so the caller can hand it to the next call even when
  // groups were created or merged.
  if (chain && m_bUseParentChain) Chain(item, chain);
  return item;
}

void CObjectsTree::ShowAttention(HTREEITEM item, const CDwgObject& object) {
  if (!item) return;
  if (object.m_strAttention.empty()) {
    item->setData(0, Qt::ForegroundRole, QVariant());
    item->setToolTip(0, QString());
    return;
  }
  item->setForeground(0, QBrush(QColor(kAttentionColour)));
  item->setToolTip(0, QString::fromStdString("Needs attention: " + object.m_strAttention));
}

HTREEITEM CObjectsTree::CopyItem(HTREEITEM item, HTREEITEM parent, HTREEITEM after) {
  // Copies the row alone, without children or expanded state. Selection, current item and marker
  // pass to the copy, since the callers that move rows delete the original next.
  HTREEITEM copy = InsertItem(item->text(0).left(kMaxCopiedText), item->data(0, kImageRole).toInt(),
                              GetItemData(item), parent, after);
  copy->setFlags(item->flags());
  copy->setData(0, Qt::ForegroundRole, item->data(0, Qt::ForegroundRole));
  copy->setToolTip(0, item->toolTip(0));
  if (item->isSelected()) copy->setSelected(true);
  if (currentItem() == item) setCurrentItem(copy);
  if (m_hMarkerItem == item) m_hMarkerItem = copy;
  return copy;
}

// The old pointer is dead afterwards; only the returned one may be used. Without withChildren, the
// children are deleted together with the original.
HTREEITEM CObjectsTree::MoveItem(HTREEITEM item, HTREEITEM newParent, HTREEITEM after,
                                 BOOL withChildren) {
  if (!item || IsPlace(item)) return nullptr;
  const bool expanded = item->isExpanded();
  HTREEITEM copy = CopyItem(item, newParent, after);
  if (withChildren)
    while (item->childCount() > 0) MoveItem(item->child(0), copy, TVI_LAST, 1);
  copy->setExpanded(expanded);
  delete item;
  return copy;
}

HTREEITEM CObjectsTree::SplitSubTree(HTREEITEM group, HTREEITEM after) {
  if (!group || !after || IsPlace(group) || IsPlace(after)) return nullptr;
  HTREEITEM from = after->parent();
  // The second half starts as an equal row right behind the first. Splitting a group holding X, Y,
  // Z after Y leaves X and Y in it and puts Z in the copy.
  HTREEITEM copy = CopyItem(group, group->parent(), group);
  copy->setExpanded(group->isExpanded());
  std::vector<HTREEITEM> ancestors;
  Chain(after, &ancestors);
  auto it = std::find(ancestors.begin(), ancestors.end(), group);
  if (it != ancestors.end()) {
    for (++it; it != ancestors.end(); ++it) {
      HTREEITEM deeper = CopyItem(*it, copy, TVI_LAST);
      if (IsItemVisible(*it)) copy->setExpanded(true);
      copy = deeper;
    }
  }
  if (!from) return copy;
  const bool firstVisible = from->childCount() > 0 && IsItemVisible(from->child(0));
  // Every item after the split point moves, whole subtrees with it, so nothing is lost.
  const int at = from->indexOfChild(after);
  while (from->childCount() > at + 1) MoveItem(from->child(at + 1), copy, TVI_LAST, 1);
  if (firstVisible) copy->setExpanded(true);
  return copy;
}

CDwgObject* CObjectsTree::GetItemDwgObject(HTREEITEM item) const {
  if (!item) item = currentItem();
  if (!item || GetItemType(item) != 0) return nullptr;
  return reinterpret_cast<CDwgObject*>(GetItemData(item));
}

int CObjectsTree::GetItemType(HTREEITEM item) const {
  const quintptr data = GetItemData(item);
  // Small numbers are group kinds and anything larger is taken as an object address. With three
  // level names, 2 gives type 2, while an address gives 0.
  if (data == 0 || data > m_astrLevelNames.size()) return 0;
  return static_cast<int>(data);
}

namespace {
// Every item of the tree, depth first.
template <class F>
void ForEachItem(const QTreeWidget* tree, F&& visit) {
  std::vector<QTreeWidgetItem*> stack;
  for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) stack.push_back(tree->topLevelItem(i));
  while (!stack.empty()) {
    QTreeWidgetItem* item = stack.back();
    stack.pop_back();
    visit(item);
    // Children are pushed in reverse so they are visited in tree order. The item is read again
    // after the visit, so a visitor must not delete it.
    for (int i = item->childCount() - 1; i >= 0; --i) stack.push_back(item->child(i));
  }
}
std::string ParentPath(const QTreeWidgetItem* item) {
  std::string path;
  // Names run from the nearest parent outwards: an item in B, itself in A, gets "B|A|", and a
  // top-level item gets an empty path.
  for (const QTreeWidgetItem* it = item->parent(); it; it = it->parent())
    path += it->text(0).toStdString() + "|";
  return path;
}
}  // namespace

HTREEITEM CObjectsTree::GetObjectItemParents(CDwgObject* object,
                                             std::vector<HTREEITEM>* chain) const {
  if (!chain) return nullptr;
  chain->clear();
  HTREEITEM found = nullptr;
  ForEachItem(this, [&](HTREEITEM item) {
    if (GetItemType(item) != 0 || GetItemData(item) == 0) return;
    // With no object given, each object row replaces the one before, which leaves the last in the
    // tree; with an object, the first match stays.
    if (!object ? true : !found && GetItemData(item) == reinterpret_cast<quintptr>(object))
      found = item;
  });
  if (found) Chain(found, chain);
  return found;
}

void CObjectsTree::SaveControlsSettings(CControlsSettings* settings) {
  m_ControlsSettings.RemoveAll();
  CControlsSettings* store = settings ? settings : &m_ControlsSettings;
  store->RemoveAll();
  ForEachItem(this, [&](HTREEITEM item) {
    // An expanded and selected row is stored as 12, and RestoreControlsSettings tests the same two
    // bits.
    const uint32_t state = (item->isExpanded() ? 8u : 0u) | (item->isSelected() ? 4u : 0u);
    store->AddEx(item->text(0).toStdString(), ParentPath(item), -1, 0, 0, state);
  });
}

void CObjectsTree::RestoreControlsSettings(CControlsSettings* settings) {
  CControlsSettings* store = settings ? settings : &m_ControlsSettings;
  SelectDropTarget(nullptr);
  clearSelection();
  ForEachItem(this, [&](HTREEITEM item) {
    const std::string path = ParentPath(item);
    const SControlSettings* record =
        store->GetAt(store->FindEx(item->text(0).toStdString(), path, -1, 0));
    // Only the same text path counts: a name found under another parent is not this item.
    if (!record || record->strNameEx != path) return;
    if (record->nState & 8u) item->setExpanded(true);
    if (record->nState & 4u) setCurrentItem(item);
  });
}

void CObjectsTree::UpdateSelectedFlags() {
  HTREEITEM found = nullptr;
  ForEachItem(this, [&](HTREEITEM item) {
    CDwgObject* object = found ? nullptr : GetItemDwgObject(item);
    if (object && object->m_bSelected) found = item;
  });
  if (found) setCurrentItem(found);
}

BOOL CObjectsTree::SetDwgObjectsArray(const std::vector<CDwgObject*>* objects, BOOL keepState) {
  // States are saved by text path and not by pointer, since every row is about to be deleted and
  // built anew. Saving must come before the delete, restoring after the fill.
  if (keepState) SaveControlsSettings(nullptr);
  DeleteAllItemsEx();
  m_pDwgObjects = objects;
  if (objects) {
    m_abAdded.assign(objects->size(), 0);
    std::vector<HTREEITEM> chain;
    CDwgObject* prev = nullptr;
    for (size_t i = 0; i < objects->size(); ++i) {
      if (m_abAdded[i]) continue;
      AddObject((*objects)[i], prev, &chain);
      prev = (*objects)[i];
      m_abAdded[i] = 1;
    }
  }
  if (keepState) RestoreControlsSettings(nullptr);
  return 1;
}

void CObjectsTree::DeleteAllItemsEx() {
  ClearMarker();
  m_hMarkerItem = nullptr;
  m_abAdded.clear();
  setUpdatesEnabled(false);
  clear();
  setUpdatesEnabled(true);
}

void CObjectsTree::ForgetItem(HTREEITEM removed) {
  CAdvancedTreeCtrl::ForgetItem(removed);
  if (Within(m_hMarkerItem, removed)) m_hMarkerItem = nullptr;
}

// Visible here means that no ancestor is collapsed or hidden; the row may still be scrolled out of
// view.
BOOL CObjectsTree::IsItemVisible(HTREEITEM item) const {
  if (!item || IsPlace(item) || item->isHidden()) return 0;
  for (HTREEITEM it = item->parent(); it; it = it->parent())
    if (!it->isExpanded() || it->isHidden()) return 0;
  return 1;
}

void CObjectsTree::SetMarker(const QPixmap& strip, int cx, int image, DWORD flags, HTREEITEM item) {
  ClearMarker();
  m_dwMarkerFlags = flags;
  m_nMarkerImage = image;
  m_imlMarker.clear();
  if (strip.isNull() || cx <= 0) return;
  // Cuts the strip into images cx wide and drops a narrower rest: 50 pixels at 16 each give three
  // images. White becomes transparent.
  for (int x = 0; x + cx <= strip.width(); x += cx) {
    QPixmap one = strip.copy(x, 0, cx, strip.height());
    one.setMask(one.createMaskFromColor(Qt::white));
    m_imlMarker.push_back(one);
  }
  if (m_imlMarker.empty()) return;
  m_sizeMarker = QSize(cx, strip.height());
  SetMarkerItem(item);
  m_bMarkerOn = true;
}

void CObjectsTree::SetMarkerItem(HTREEITEM item) {
  ClearMarker();
  m_hMarkerItem = item;
  m_bMarkerOn = true;
  viewport()->update(GetMarkerRect(item));
}

void CObjectsTree::ClearMarker() {
  // Only asks for a repaint of the marker column; the marker item and its on state stay as they
  // are.
  viewport()->update(QRect(0, 0, m_sizeMarker.width(), viewport()->height()));
}

QRect CObjectsTree::GetMarkerRect(HTREEITEM item) const {
  if (!item) item = m_hMarkerItem;
  if (!item) return {};
  const QRect cell = visualItemRect(item);
  QRect row(0, cell.top(), viewport()->width(), cell.height());
  int left = row.left(), top = row.top();
  // For a row at 40 with height 18 and a marker 10 high, this gives 52, so the marker spans the
  // row's lower edge at 58.
  if (m_dwMarkerFlags & 0x1) left = 0;
  // The marker straddles the line below the item.
  if (m_dwMarkerFlags & 0x100) top = row.top() + row.height() - m_sizeMarker.height() / 2 - 1;
  return QRect(left, top, m_sizeMarker.width(), m_sizeMarker.height());
}

void CObjectsTree::DrawMarker(QPainter* painter) const {
  if (!m_bMarkerOn || !m_hMarkerItem || m_nMarkerImage < 0 ||
      m_nMarkerImage >= static_cast<int>(m_imlMarker.size()))
    return;
  HTREEITEM item = m_hMarkerItem;
  while (item && !IsItemVisible(item)) item = item->parent();
  // Inside a collapsed group the marker is drawn at the nearest ancestor that is visible.
  if (item) painter->drawPixmap(GetMarkerRect(item).topLeft(), m_imlMarker[m_nMarkerImage]);
}

void CObjectsTree::ShowFocusRect(const QRect* rect) {
  HideFocusRect();
  if (rect) m_rectFocus = *rect;
  if (m_rectFocus.isEmpty()) return;
  m_bFocusRectShown = true;
  viewport()->update(m_rectFocus);
}

void CObjectsTree::HideFocusRect() {
  if (!m_bFocusRectShown) return;
  m_bFocusRectShown = false;
  viewport()->update(m_rectFocus);
}

void CObjectsTree::ClearFocusRect() {
  HideFocusRect();
  m_rectFocus = QRect();
}

void CObjectsTree::paintEvent(QPaintEvent* event) {
  CAdvancedTreeCtrl::paintEvent(event);
  QPainter painter(viewport());
  DrawMarker(&painter);
  if (m_bFocusRectShown) painter.fillRect(m_rectFocus, palette().color(QPalette::WindowText));
}

BOOL CObjectsTree::TransferItem(HTREEITEM drag, HTREEITEM drop, Qt::KeyboardModifiers) {
  // Without a handler every drop is refused. The drop argument can be TVI_LAST, so a handler must
  // test for it before using it as an item.
  return DropItem && DropItem(drag, drop) ? 1 : 0;
}

void CObjectsTree::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (!m_bLDragging) {
    CAdvancedTreeCtrl::mouseMoveEvent(event);
  } else {
    m_ptCursor = event->globalPosition().toPoint();
    HTREEITEM item = itemAt(p);
    const QRect client = viewport()->rect();
    if (!item && !client.contains(p)) {
      m_hitemDrop = nullptr;
      m_nExpandTicks = 0;
    } else {
      QRect band;
      if (item) {
        // The drop goes before the item under the cursor.
        m_hitemDrop = m_hitemExpand = item;
        band = QRect(0, visualItemRect(item).top(), client.width(), 2);
      } else {
        HTREEITEM last = nullptr;
        // Below the rows or between them, the search goes up in steps of 5 pixels to find the row
        // the line is drawn under; the drop itself goes to the end.
        for (int y = p.y(); !last && y >= 0; y -= 5) last = itemAt(QPoint(p.x(), y));
        if (!last) last = itemAt(QPoint(1, std::min(p.y(), client.height() - 1)));
        m_hitemDrop = TVI_LAST;
        if (last) {
          const QRect r = visualItemRect(last);
          band = QRect(0, r.top() + r.height(), client.width(), 2);
        }
      }
      ShowFocusRect(&band);
    }
  }
  const QPoint inTree = viewport()->mapTo(this, p);
  m_dwFlatState = UpdateFlatState(m_dwFlatState, this, &inTree);
  if (m_dwFlatState & 1u) {
    TakeHoverFocus();
    // No move events arrive once the mouse has left, so the timer watches for that and then gives
    // the focus back.
    if (!flatTimer_.isActive()) flatTimer_.start();
  }
}

// Whether the focus lies in another window than the tree's own dialog, so that the hover
// takes it (and leaving gives it back to the drawing).
static bool FocusElsewhere(const QWidget* tree) {
  QWidget* focus = QApplication::focusWidget();
  if (!focus || focus == tree) return false;
  QWidget* parent = focus->parentWidget();
  // Focus in a widget beside the tree, or one level inside such a widget, counts as the same
  // dialog and is left alone.
  return parent && parent != tree->parentWidget() && parent->parentWidget() != tree->parentWidget();
}

void CObjectsTree::TakeHoverFocus() {
  if (FocusElsewhere(this)) setFocus();
}

void CObjectsTree::OnTimer() {
  CAdvancedTreeCtrl::OnTimer();
  OnFlatTimer();
}

void CObjectsTree::OnFlatTimer() {
  m_dwFlatState = UpdateFlatState(m_dwFlatState, this, nullptr);
  if (m_dwFlatState & 1u) return;
  if (!m_bLDragging) flatTimer_.stop();
  if (FocusElsewhere(this)) RestoreDrawingFocus(0);
}

void CObjectsTree::mousePressEvent(QMouseEvent* event) {
  CAdvancedTreeCtrl::mousePressEvent(event);
  if (event->button() == Qt::RightButton)
    if (HTREEITEM item = itemAt(event->position().toPoint())) setCurrentItem(item);
}

void CObjectsTree::OnButtonUp(Qt::KeyboardModifiers flags, QPoint) {
  if (m_bLDragging) {
    EndDragState();
    HTREEITEM drag = m_hitemDrag, drop = m_hitemDrop;
    // Only a drop on itself is refused here. The base test would walk up from the drop item, which
    // may be TVI_LAST and has no parent to follow.
    if (drop == drag)
      ui::Beep(ui::BeepKind::Default);
    else if (drag && drop)
      TransferItem(drag, drop, flags);
    FinishDrag();
  }
  ClearFocusRect();
}

}  // namespace common
