#include "AdvancedToolTip.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace common {

CToolTipEx g_AdvancedToolTip;

namespace {
constexpr Qt::WindowFlags kTipFlags =
    Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;

// Most characters a text tip shows.
constexpr int kTipTextMax = 255;

// The tip colours of the widget's palette.
void FillTip(QPainter& painter, const QWidget* widget, const QRect& rect) {
  painter.fillRect(rect, widget->palette().color(QPalette::ToolTipBase));
  painter.setPen(widget->palette().color(QPalette::ToolTipText));
}

// The 1 px frame round a tip window, in the tip's text colour.
void DrawTipBorder(QPainter& painter, const QWidget* widget) {
  painter.setPen(widget->palette().color(QPalette::ToolTipText));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(widget->rect().adjusted(0, 0, -1, -1));
}

// The window of a text tip at the anchor: the text, one space to each side, a pixel above
// and below, and the 1 px border.
QRect TextTipGeometry(const QWidget* widget, QPoint anchor, const QString& text) {
  const QFontMetrics fm(widget->font());
  return QRect(anchor, QSize(fm.horizontalAdvance(text) + 2 * fm.horizontalAdvance(' ') + 2,
                             fm.height() + 2 + 2));
}

// A text tip's face: the background, the text after one space, and the border.
void PaintTextTip(QPainter& painter, const QWidget* widget, const QString& text) {
  FillTip(painter, widget, widget->rect());
  const QFontMetrics fm(widget->font());
  painter.drawText(QPoint(1 + fm.horizontalAdvance(' '), 2 + fm.ascent()), text);
  DrawTipBorder(painter, widget);
}

// The advanced tip's window: it copies the owner's picture inside its border, or shows
// the plain text form without one.
class TipWindow : public QWidget {
 public:
  explicit TipWindow(QWidget* parent) : QWidget(parent, kTipFlags) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setGeometry(0, 0, 100, 100);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (g_AdvancedToolTip.m_bitmap.isNull() || !g_AdvancedToolTip.m_hOwner) {
      PaintTextTip(painter, this, g_AdvancedToolTip.m_strText);
      return;
    }
    // The picture starts inside the border, which covers the window's outer pixels.
    painter.drawImage(1, 1, g_AdvancedToolTip.m_bitmap);
    DrawTipBorder(painter, this);
  }
};

// The available area of the screen that holds the point.
QRect WorkArea(QPoint point) {
  QScreen* screen = QGuiApplication::screenAt(point);
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}
}  // namespace

// ---- the plain text tip ---------------------------------------------------------------------

AFX_TOOLTIP::AFX_TOOLTIP(QWidget* parent) : QWidget(parent, kTipFlags) {
  setAttribute(Qt::WA_ShowWithoutActivating);
}

void AFX_TOOLTIP::SetText(const QString& text) {
  text_ = text.left(kTipTextMax);
  setGeometry(TextTipGeometry(this, m_ptAnchor, text_));
  update();
}

void AFX_TOOLTIP::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintTextTip(painter, this, text_);
}

// ---- the advanced tip -----------------------------------------------------------------------

CToolTipEx::~CToolTipEx() {
  // Windows left at exit go with their application.
  m_pWindow.clear();
}

BOOL CToolTipEx::IsActivate(QPoint point, DWORD id, BOOL countDown) {
  BOOL result = 0;
  if (point == m_ptLast && id == m_nLastID) {
    result = countDown ? (--m_nCountDown < 1 ? 1 : 0) : 1;
  } else {
    m_nCountDown = m_nTimeOut;
  }
  m_ptLast = point;
  m_nLastID = id;
  // A tip the user dismissed stays away from the same place and id.
  if (result && m_ptHide != QPoint(-1, -1) && point == m_ptHide && id == m_nHideID) result = 0;
  if (result) {
    m_ptHide = QPoint(-1, -1);
    m_nHideID = 0xFFFFFFFF;
  }
  return result;
}

BOOL CToolTipEx::SetText(const QString& text) {
  AdvancedToolTip_Create(nullptr);
  m_strText = text.left(kTipTextMax);
  m_pWindow->setGeometry(TextTipGeometry(m_pWindow, m_ptText, m_strText));
  m_pWindow->update();
  return 1;
}

BOOL CToolTipEx::SetHideParams(QPoint point, DWORD id) {
  m_ptHide = point;
  m_nHideID = id;
  return 1;
}

BOOL CToolTipEx::SetSize(QSize size) {
  m_bitmap = QImage();
  if (size.isEmpty()) return 0;
  m_bitmap = QImage(size, QImage::Format_ARGB32_Premultiplied);
  const QPalette palette = m_pWindow ? m_pWindow->palette() : QPalette();
  m_bitmap.fill(palette.color(QPalette::ToolTipBase));
  return 1;
}

BOOL CToolTipEx::CreateBitmap() {
  auto* owner = dynamic_cast<AdvancedToolTipOwner*>(m_hOwner.data());
  if (m_bitmap.isNull() || !owner) return 0;
  bool drawn;
  {
    QPainter painter(&m_bitmap);
    FillTip(painter, m_pWindow ? m_pWindow.data() : m_hOwner.data(), m_bitmap.rect());
    painter.setBackgroundMode(Qt::TransparentMode);
    drawn = owner->Draw(&painter, m_bitmap.size());
  }
  if (drawn) return 1;
  AdvancedToolTip_Hide(m_hOwner, 0);
  m_hOwner = nullptr;
  return 0;
}

void AdvancedToolTip_Create(QWidget* parent) {
  if (!g_AdvancedToolTip.m_pWindow) g_AdvancedToolTip.m_pWindow = new TipWindow(parent);
}

void AdvancedToolTip_Destroy() {
  delete g_AdvancedToolTip.m_pWindow.data();
  g_AdvancedToolTip.m_bitmap = QImage();
}

BOOL AdvancedToolTip_IsVisible() {
  return g_AdvancedToolTip.m_pWindow && g_AdvancedToolTip.m_pWindow->isVisible() ? 1 : 0;
}

void AdvancedToolTip_GetCurrentRect(QRect& rect) {
  rect = g_AdvancedToolTip.m_pWindow ? g_AdvancedToolTip.m_pWindow->geometry() : QRect(0, 0, 0, 0);
}

int AdvancedToolTip_SetTimeOut(int count) {
  const int previous = g_AdvancedToolTip.m_nTimeOut;
  g_AdvancedToolTip.m_nTimeOut = count;
  return previous;
}

BOOL AdvancedToolTip_IsActivate(QPoint point, DWORD id, BOOL countDown) {
  return g_AdvancedToolTip.IsActivate(point, id, countDown);
}

BOOL AdvancedToolTip_SetHideParams(QPoint point, DWORD id) {
  return g_AdvancedToolTip.SetHideParams(point, id);
}

void AdvancedToolTip_Hide(QWidget* owner, BOOL destroy) {
  CToolTipEx& tip = g_AdvancedToolTip;
  if (!AdvancedToolTip_IsVisible() || !owner || tip.m_hOwner != owner) return;
  tip.m_pWindow->hide();
  tip.m_hOwner = nullptr;
  tip.m_ptHide = tip.m_ptLast;
  tip.m_nHideID = tip.m_nLastID;
  if (destroy) AdvancedToolTip_Destroy();
}

BOOL AdvancedToolTip_Show(QWidget* owner, QPoint point, unsigned flags, const QRect* keepClear,
                          BOOL forceRedraw) {
  CToolTipEx& tip = g_AdvancedToolTip;
  const BOOL result = AdvancedToolTip_IsVisible() ? 0 : 1;
  auto* ownerIf = dynamic_cast<AdvancedToolTipOwner*>(owner);
  if (!owner || !ownerIf) return result;
  AdvancedToolTip_Create(nullptr);
  if (tip.m_hOwner != owner) {
    if (tip.m_hOwner) QObject::disconnect(tip.m_hOwner, nullptr, tip.m_pWindow, nullptr);
    tip.m_hOwner = owner;
    // An owner that goes away while its tip shows takes the tip down with it.
    QObject::connect(owner, &QObject::destroyed, tip.m_pWindow, [] {
      if (g_AdvancedToolTip.m_pWindow) g_AdvancedToolTip.m_pWindow->hide();
      g_AdvancedToolTip.m_hOwner = nullptr;
      g_AdvancedToolTip.m_bitmap = QImage();
    });
  }
  QSize size(0, 0);
  bool shown;
  {
    // The owner measures with the tip's font on a scratch picture.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    painter.setFont(tip.m_pWindow->font());
    shown = ownerIf->GetSize(&painter, size);
  }
  if (!shown || size.isEmpty()) {
    AdvancedToolTip_Hide(owner, 0);
    tip.m_hOwner = nullptr;
    return 0;
  }
  QRect r(point, size);
  if (flags & ATT_RIGHT)
    r.moveLeft(point.x() - size.width());
  else if (flags & ATT_HCENTER)
    r.moveLeft(point.x() - size.width() / 2);
  if (flags & ATT_BOTTOM)
    r.moveTop(point.y() - size.height());
  else if (flags & ATT_VCENTER)
    r.moveTop(point.y() - size.height() / 2);

  const QRect work = WorkArea(point);
  if (work.isValid()) {
    // Edges as the work area's: right and bottom exclusive.
    auto shift = [](int low, int high, int workLow, int workHigh) {
      return low < workLow ? workLow - low : high > workHigh ? workHigh - high : 0;
    };
    const int dx = shift(r.left(), r.left() + r.width(), work.left(), work.left() + work.width());
    const int dy = shift(r.top(), r.top() + r.height(), work.top(), work.top() + work.height());
    if (dx || dy) {
      r.translate(dx, dy);
      if (keepClear && r.intersects(*keepClear)) {
        const int clearRight = keepClear->left() + keepClear->width();
        const int clearBottom = keepClear->top() + keepClear->height();
        if (dx > 0) r.moveLeft(clearRight + 1);
        if (dx < 0) r.moveLeft(keepClear->left() - 1 - r.width());
        if (dy > 0) r.moveTop(clearBottom + 1);
        if (dy < 0) r.moveTop(keepClear->top() - 1 - r.height());
      }
    }
  }
  QWidget* window = tip.m_pWindow;
  const bool resized = window->size() != size;
  if (tip.m_bitmap.isNull() || forceRedraw || resized) {
    tip.SetSize(size);
    if (!tip.CreateBitmap()) return 0;  // the owner refused to draw
  }
  window->setGeometry(r);
  window->show();
  if (forceRedraw || resized) window->update();
  return result;
}

}  // namespace common
