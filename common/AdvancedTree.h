#pragma once
// Trees that drag one item with autoscroll and auto-expand, edit labels in place and
// count their children; and the objects tree of the palette, which hangs every drawing
// object under a path of group items, merges and splits those groups, marks one item and
// keeps its expanded and selected items across refills.
//
// An item handle is the QTreeWidgetItem itself. The drag is run by the tree: a left-button
// press on an item followed by a move past the start distance begins it, the mouse stays
// grabbed until the left button is released (drop) or Escape is pressed (cancel), and a
// 50 ms timer paces the scrolling near the edges and the expanding of a rested-on item.
// The drag shows the drop target highlighted (or, in the objects tree, a drop band); it
// carries no drag image.
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "CommonTypes.h"
#include "ControlsSettings.h"

namespace common {

class CDwgObject;

using HTREEITEM = QTreeWidgetItem*;
// Places of an insertion and the drop below the last item; never real items.
extern HTREEITEM const TVI_ROOT;
extern HTREEITEM const TVI_FIRST;
extern HTREEITEM const TVI_LAST;

class CAdvancedTreeCtrl : public QTreeWidget {
  Q_OBJECT
 public:
  static constexpr int kDragTimerMs = 50;
  static constexpr DWORD kExpandTicks = 25;

  explicit CAdvancedTreeCtrl(QWidget* parent = nullptr);
  ~CAdvancedTreeCtrl() override;

  // Ends a drag and performs the drop.
  virtual void OnButtonUp(Qt::KeyboardModifiers flags, QPoint point);
  // What a drop means; this tree moves nothing and answers FALSE.
  virtual BOOL TransferItem(HTREEITEM drag, HTREEITEM drop, Qt::KeyboardModifiers flags);

  // TRUE when `parent` is `child` itself or one of its ancestors.
  BOOL IsChildNodeOf(HTREEITEM child, HTREEITEM parent) const;
  int GetChildCount(HTREEITEM item) const;
  // The direct child at the 0-based position (null item: a top-level item); null past the
  // last child.
  HTREEITEM GetChildByIndex(HTREEITEM parent, int index) const;
  // The 0-based position among its siblings, top-level items included; -1 for null.
  int GetSiblingIndex(HTREEITEM item) const;
  HTREEITEM GetParentItem(HTREEITEM item) const { return item ? item->parent() : nullptr; }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetSelectedItem() const { return currentItem(); }

  // The drag cycle; the timer calls OnTimer, which a caller may also call tick by tick.
  void OnBegindrag(QPoint point);
  void OnDragMove(QPoint point, QPoint globalPoint);
  virtual void OnTimer();
  void CancelDrag();
  // Starts a label edit of the item (it becomes editable).
  void EditLabel(HTREEITEM item);
  // The item shown with the drop highlight (null: none).
  void SelectDropTarget(HTREEITEM item);
  HTREEITEM GetDropHilightItem() const { return dropHilite_; }
  bool IsDragTimerActive() const { return dragTimer_.isActive(); }

  bool m_bLDragging = false;
  bool m_bEditingLabel = false;
  HTREEITEM m_hitemDrag = nullptr;
  HTREEITEM m_hitemDrop = nullptr;
  HTREEITEM m_hitemExpand = nullptr;
  int m_nTimerID = 0;
  DWORD m_nScrollTicks = 0;
  DWORD m_nExpandTicks = 0;
  QString m_strLabelOld;
  QString m_strLabelNew;
  bool m_bSelectDropTarget = true;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
  void commitData(QWidget* editor) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  // The item (null: every item) is about to leave the tree: handles to it are forgotten,
  // and a drag of it ends with no drop.
  virtual void ForgetItem(HTREEITEM removed);
  // TRUE when `item` is `removed` or lies under it (null `removed`: every item).
  static bool Within(HTREEITEM item, HTREEITEM removed);

  // The item under a viewport point and whether the point is on its icon or label (not
  // its indent and not right of its label).
  HTREEITEM HitTest(QPoint point, bool* onItem = nullptr) const;
  // The last pointer position that the drag saw, in global coordinates.
  QPoint m_ptCursor;
  // Ends the drag state shared by a drop and a cancel.
  void EndDragState();
  // Releases the mouse and clears the dragging state and the drop highlight.
  void FinishDrag();

 private:
  void BeginLabelEdit(HTREEITEM item);
  HTREEITEM dropHilite_ = nullptr;
  QTimer dragTimer_;
  QPoint pressPoint_;
  bool pressed_ = false;
  QString committedText_;
  bool committed_ = false;
};

// The objects tree. Group items carry their kind + 1 as item data; object items carry the
// address of their CDwgObject.
class CObjectsTree : public CAdvancedTreeCtrl {
  Q_OBJECT
 public:
  explicit CObjectsTree(QWidget* parent = nullptr);
  ~CObjectsTree() override;

  BOOL SetDwgObjectsArray(const std::vector<CDwgObject*>* objects, BOOL keepState);
  void DeleteAllItemsEx();
  HTREEITEM AddObject(CDwgObject* object, CDwgObject* prev, std::vector<HTREEITEM>* chain);
  HTREEITEM InsertObject(CDwgObject* object, HTREEITEM after, CDwgObject* prev,
                         std::vector<HTREEITEM>* chain);
  HTREEITEM MoveItem(HTREEITEM item, HTREEITEM newParent, HTREEITEM after, BOOL withChildren);
  HTREEITEM SplitSubTree(HTREEITEM group, HTREEITEM after);
  CDwgObject* GetItemDwgObject(HTREEITEM item) const;
  // Shows on the object's item whether it needs attention: its text in the warning colour
  // with the reason as the tip, or as plain as any other item.
  static void ShowAttention(HTREEITEM item, const CDwgObject& object);
  int GetItemType(HTREEITEM item) const;
  HTREEITEM GetObjectItemParents(CDwgObject* object, std::vector<HTREEITEM>* chain) const;
  void SaveControlsSettings(CControlsSettings* settings = nullptr);
  void RestoreControlsSettings(CControlsSettings* settings = nullptr);
  void UpdateSelectedFlags();
  // The marker strip holds images `cx` wide; white is transparent.
  void SetMarker(const QPixmap& strip, int cx, int image, DWORD flags, HTREEITEM item);
  void SetMarkerItem(HTREEITEM item);
  void ClearMarker();
  QRect GetMarkerRect(HTREEITEM item = nullptr) const;
  void DrawMarker(QPainter* painter) const;
  BOOL IsItemVisible(HTREEITEM item) const;
  void ShowFocusRect(const QRect* rect);
  void HideFocusRect();
  void ClearFocusRect();

  // The item's stored data: kind + 1 for a group, the object's address for an object.
  static quintptr GetItemData(HTREEITEM item);
  static void SetItemData(HTREEITEM item, quintptr data);

  BOOL TransferItem(HTREEITEM drag, HTREEITEM drop, Qt::KeyboardModifiers flags) override;
  void OnButtonUp(Qt::KeyboardModifiers flags, QPoint point) override;
  void OnTimer() override;
  // The hover poll: while the cursor was last seen over the tree, a 50 ms timer updates
  // m_dwFlatState; once the cursor has left, the timer stops, and the focus goes back to
  // the drawing when it lies in another window than the tree's dialog.
  void OnFlatTimer();
  bool IsFlatTimerActive() const { return flatTimer_.isActive(); }

  // The owner's answer to a drop: the dragged item and the drop item (TVI_LAST below the
  // last item); TRUE when it took it.
  std::function<bool(HTREEITEM drag, HTREEITEM drop)> DropItem;

  bool m_bFocusRectShown = false;
  QRect m_rectFocus;
  bool m_bMarkerOn = false;
  QSize m_sizeMarker;
  HTREEITEM m_hMarkerItem = nullptr;
  DWORD m_dwMarkerFlags = 0;
  int m_nMarkerImage = 0;
  std::vector<QPixmap> m_imlMarker;
  std::vector<unsigned char> m_abAdded;
  DWORD m_dwFlatState = 0;
  std::vector<QIcon> m_imlItems;
  CControlsSettings m_ControlsSettings;
  const std::vector<CDwgObject*>* m_pDwgObjects = nullptr;
  int m_nUserValue = 0;
  BOOL m_bFillEnabled = 1;
  BOOL m_bUseParentChain = 1;
  std::vector<std::string> m_astrLevelNames;
  std::vector<uint16_t> m_awLevelOrder;
  std::vector<uint16_t> m_awLevelExpand;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void ForgetItem(HTREEITEM removed) override;

 private:
  void TakeHoverFocus();
  QTimer flatTimer_;
  HTREEITEM InsertItem(const QString& text, int image, quintptr data, HTREEITEM parent,
                       HTREEITEM after);
  HTREEITEM CopyItem(HTREEITEM item, HTREEITEM parent, HTREEITEM after);
  void ExpandByLevel(HTREEITEM parent, int depth);
  HTREEITEM FindGroupChild(HTREEITEM parent, const QString& text) const;
  void Chain(HTREEITEM item, std::vector<HTREEITEM>* chain) const;
  int LevelKind(int depth) const;
};

}  // namespace common
