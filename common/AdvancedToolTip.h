#pragma once
// Tool tips. The advanced tip is one shared window per process whose content its current
// owner draws: the owner says how big the content is and draws it once into a picture,
// which painting then only copies. A caller polls IsActivate while the mouse rests and
// shows the tip when it answers TRUE; a tip the user dismissed does not come back at the
// same place for the same id. Tips stay inside the available area of the screen that
// holds their point, and out of an area the caller keeps clear.
//
// The advanced tip's window has a 1 px border round the owner's picture. Without an owner
// picture it shows its plain text form. The plain text tip sizes itself to its text; the
// tool bars' fly-out popups use one.
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "CommonTypes.h"

namespace common {

// What the owner of an advanced tip answers; the owner is a widget that also derives
// from this interface.
class AdvancedToolTipOwner {
 public:
  virtual ~AdvancedToolTipOwner() = default;
  // The content size in pixels; false hides the tip.
  virtual bool GetSize(QPainter* painter, QSize& size) = 0;
  // Draws the content on the tip's background, with the tip's text colour set; false
  // hides the tip.
  virtual bool Draw(QPainter* painter, const QSize& size) = 0;
};

// Placement of the tip at its point: one horizontal and one vertical flag.
inline constexpr unsigned ATT_HCENTER = 0x4;
inline constexpr unsigned ATT_RIGHT = 0x8;  // wins over ATT_HCENTER
inline constexpr unsigned ATT_VCENTER = 0x10;
inline constexpr unsigned ATT_BOTTOM = 0x20;  // wins over ATT_VCENTER

// A frameless tip window that shows its text on the tip colours and sizes itself to it.
class AFX_TOOLTIP : public QWidget {
  Q_OBJECT
 public:
  explicit AFX_TOOLTIP(QWidget* parent = nullptr);
  // Sets the text and moves and sizes the tip to it at the anchor point.
  void SetText(const QString& text);
  QString Text() const { return text_; }
  unsigned m_nCommand = 0;
  QPoint m_ptAnchor;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

class CToolTipEx {
 public:
  CToolTipEx() = default;
  ~CToolTipEx();
  BOOL IsActivate(QPoint point, DWORD id, BOOL countDown);
  BOOL SetHideParams(QPoint point, DWORD id);
  // Makes the content picture of that size, filled with the tip background.
  BOOL SetSize(QSize size);
  // Has the owner draw the content; an owner that answers false hides the tip (FALSE).
  BOOL CreateBitmap();
  // The plain text form, shown while no owner draws the tip: keeps the text (at most 255
  // characters) and moves and sizes the window to it at m_ptText. Creates the window when
  // needed; does not show it.
  BOOL SetText(const QString& text);

  QPoint m_ptText;    // top-left corner of the plain text form
  QString m_strText;  // its text

  QPointer<QWidget> m_hOwner;
  QPoint m_ptLast{-1, -1};
  DWORD m_nLastID = 0xFFFFFFFF;
  QPoint m_ptHide{-1, -1};
  DWORD m_nHideID = 0xFFFFFFFF;
  int m_nCountDown = 5;
  int m_nTimeOut = 5;
  QImage m_bitmap;
  QPointer<QWidget> m_pWindow;
};

extern CToolTipEx g_AdvancedToolTip;

void AdvancedToolTip_Create(QWidget* parent);
void AdvancedToolTip_Destroy();
BOOL AdvancedToolTip_IsVisible();
void AdvancedToolTip_GetCurrentRect(QRect& rect);
int AdvancedToolTip_SetTimeOut(int count);
BOOL AdvancedToolTip_IsActivate(QPoint point, DWORD id, BOOL countDown);
BOOL AdvancedToolTip_SetHideParams(QPoint point, DWORD id);
// Hides the tip when it shows for this owner; other owners change nothing.
void AdvancedToolTip_Hide(QWidget* owner, BOOL destroy);
// Shows the owner's tip at the screen point; TRUE when it was not visible before.
BOOL AdvancedToolTip_Show(QWidget* owner, QPoint point, unsigned flags, const QRect* keepClear,
                          BOOL forceRedraw);

}  // namespace common
