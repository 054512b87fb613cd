#pragma once
// A report list whose drawing a derived class adjusts through a fixed set of hooks (fonts
// and colours per row and per cell, or drawing a row or a cell itself), and a header that
// grows taller and hosts one control under each column title, so that a list can carry
// filter fields under its titles.
//
// A row is asked about only when IsNotifyItemDraw answers true, a cell only when
// IsNotifySubItemDraw answers true for its row; a font or colour a hook gives applies to
// that row or cell alone.
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QPointer>
#include <QTreeWidget>
#include <optional>
#include <vector>

#include "CommonTypes.h"

namespace common {

class CListCtrlWithCustomDraw : public QTreeWidget {
  Q_OBJECT
 public:
  // Item states passed to the hooks.
  static constexpr unsigned kStateFocused = 0x1;
  static constexpr unsigned kStateSelected = 0x2;

  explicit CListCtrlWithCustomDraw(QWidget* parent = nullptr);
  ~CListCtrlWithCustomDraw() override;

  // The item's data as the hooks get it (the first column's user data).
  static qintptr ItemData(const QTreeWidgetItem* item);
  static void SetItemData(QTreeWidgetItem* item, qintptr data);

  // The row and column being drawn; -1 outside the drawing.
  mutable int m_nCurItem = -1;
  mutable int m_nCurSubItem = -1;

  // The hooks, in the order the drawing asks them. A colour that is not valid and a null
  // font leave the default.
  virtual bool IsDraw() { return false; }
  virtual bool OnDraw(QPainter*) { return false; }
  virtual bool IsNotifyItemDraw() { return false; }
  virtual bool IsNotifyPostPaint() { return false; }
  virtual bool IsPostDraw() { return false; }
  virtual bool OnPostDraw(QPainter*) { return false; }
  virtual const QFont* FontForItem(int, unsigned, qintptr) { return nullptr; }
  virtual QColor TextColorForItem(int, unsigned, qintptr) { return {}; }
  virtual QColor BkColorForItem(int, unsigned, qintptr) { return {}; }
  virtual bool IsItemDraw(int, unsigned, qintptr) { return false; }
  virtual bool OnItemDraw(QPainter*, int, unsigned, qintptr) { return false; }
  virtual bool IsNotifySubItemDraw(int, unsigned, qintptr) { return false; }
  virtual bool IsNotifyItemPostPaint(int, unsigned, qintptr) { return false; }
  virtual bool IsItemPostDraw() { return false; }
  virtual bool OnItemPostDraw(QPainter*, int, unsigned, qintptr) { return false; }
  virtual const QFont* FontForSubItem(int, int, unsigned, qintptr) { return nullptr; }
  virtual QColor TextColorForSubItem(int, int, unsigned, qintptr) { return {}; }
  virtual QColor BkColorForSubItem(int, int, unsigned, qintptr) { return {}; }
  virtual bool IsSubItemDraw(int, int, unsigned, qintptr) { return false; }
  virtual bool OnSubItemDraw(QPainter*, int, int, unsigned, qintptr) { return false; }
  virtual bool IsNotifySubItemPostPaint(int, int, unsigned, qintptr) { return false; }
  virtual bool IsSubItemPostDraw() { return false; }
  virtual bool OnSubItemPostDraw(QPainter*, int, int, unsigned, qintptr) { return false; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

 private:
  friend class CustomDrawDelegate;
  // What the row's hooks set for its cells while the row is drawn.
  struct RowLook {
    bool notifyCells = false;
    QColor text, background;
    std::optional<QFont> font;
  };
  mutable RowLook row_;
};

class CHeaderCtrlEx : public QHeaderView {
  Q_OBJECT
 public:
  explicit CHeaderCtrlEx(QWidget* parent = nullptr);
  ~CHeaderCtrlEx() override;

  // Hosts the control in the column's lower band; FALSE in every case.
  BOOL SetCustomCtrl(int column, QWidget* control);
  QRect GetCustomCtrlRect(int column) const;
  // Makes the header `factor` times its normal height; whether it now differs from it.
  BOOL ChangeHeight(float factor);
  void UpdateCustomCtrlPos();
  QWidget* GetCustomCtrl(int column) const;

  QColor m_brCtrlBk;
  int m_nCtrlHeight = 0;
  QFont m_fontText;
  BOOL m_bHeightChanged = 0;
  std::vector<QPointer<QWidget>> m_arrCtrls;

  QSize sizeHint() const override;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  float factor_ = 1.0f;
};

}  // namespace common
