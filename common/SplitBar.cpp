/*
 * Drags outlines and separators with the mouse and turns the result into window geometry. A
 * CWinDrag holds the mode, the outline, the last accepted point and the limits; these must be set
 * before Track, which blocks in a nested event loop while an application-wide filter passes mouse
 * positions to Move. SplitConnectedWindows converts the distance dragged into a factor, and
 * ApplySplitFactor places the two windows and the separator by it. A CSplitBar starts a drag on a
 * left press: with connected windows it goes through those functions and stores the factor,
 * otherwise it records the distance and emits EndSplit.
 */
#include "SplitBar.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QStatusBar>
#include <algorithm>

#include "CommonStrings.h"
#include "Controls.h"

namespace common {

namespace {

// The thickness the split functions give a separator. The 2 subtracted in SplitPosition is half of
// it and the 4 in SplitConnectedWindows matches it, so the three change together.
constexpr int kThickness = 4;

// Left, top, right, bottom with the right and bottom edges outside, as the split rules
// measure them.
struct Box {
  int left, top, right, bottom;
  static Box Of(const QWidget* w, const QWidget* parent) {
    // A widget that is not a direct child is measured through its ancestors, so `parent` must be
    // one of them. PlaceOn converts back the same way.
    const QPoint p = w->parentWidget() == parent ? w->pos() : w->mapTo(parent, QPoint(0, 0));
    return {p.x(), p.y(), p.x() + w->width(), p.y() + w->height()};
  }
  void PlaceOn(QWidget* w, const QWidget* parent) const {
    QPoint p(left, top);
    if (w->parentWidget() != parent && w->parentWidget()) p = w->parentWidget()->mapFrom(parent, p);
    w->setGeometry(p.x(), p.y(), right - left, bottom - top);
  }
};

// The separator's position for a factor, truncated toward zero. A factor is kept in single
// precision, so 130/204 of 204 comes back as 129.99999: the position is first nudged by
// less than a pixel's thousandth, or a split applied again would land a pixel short.
int SplitPosition(int start, double span, float factor) {
  // Subtracting 2 centres the separator on the split: start 0, span 204 and factor 0.5 give 100,
  // so it covers pixels 100 to 103.
  const double exact = start + span * static_cast<double>(factor) - 2;
  return static_cast<int>(exact + (exact >= 0 ? 1e-3 : -1e-3));
}

bool IsVertical(const QWidget* separator, int orientation) {
  // With -1 the shape decides: a separator narrower than it is tall divides left from right. Any
  // other value is a plain yes or no.
  if (orientation == -1) return separator->width() < separator->height();
  return orientation != 0;
}

// Follows the mouse for a drag loop: moves, the left button's release, and the cancels.
class LoopFilter : public QObject {
 public:
  LoopFilter(CWinDrag& drag, QEventLoop& loop) : drag_(drag), loop_(loop) {}
  bool released = false;

 protected:
  // Returning true swallows the event, so no widget reacts to the mouse or keyboard during the
  // drag. Everything else, such as painting and timers, passes through.
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseMove:
        drag_.Move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
          // The release position is applied before the loop ends, as it can differ from that of
          // the last move event.
          drag_.Move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
          released = true;
          loop_.quit();
        }
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        // A right press, like Escape, leaves `released` false, which Track reports as a cancelled
        // drag.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) loop_.quit();
        return true;
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) loop_.quit();
        return true;
      case QEvent::KeyRelease:
      case QEvent::Wheel:
        return true;
      default:
        return false;
    }
  }

 private:
  CWinDrag& drag_;
  QEventLoop& loop_;
};

}  // namespace

// ---- CWinDrag -----------------------------------------------------------------------------------

CWinDrag::~CWinDrag() {
  CancelLoop();
}

void CWinDrag::Move(QPoint p) {
  if (m_bSplitMode && m_bVertical) {
    // The point is limited before it is compared with m_ptLast, so outline and point stop
    // together: with a limit of 300 and a last x of 290, a mouse at 350 moves the outline by 10.
    // std::clamp needs the lower limit not to exceed the upper one.
    p.setX(std::clamp(p.x(), m_rcLimits.left(), m_rcLimits.right()));
    m_rcOutline.translate(p.x() - m_ptLast.x(), 0);
    m_ptLast.setX(p.x());
  } else if (m_bSplitMode) {
    p.setY(std::clamp(p.y(), m_rcLimits.top(), m_rcLimits.bottom()));
    m_rcOutline.translate(0, p.y() - m_ptLast.y());
    m_ptLast.setY(p.y());
  } else if (m_bRightSideMode) {
    // A point at or left of the outline's left edge is ignored, so the width cannot turn negative.
    // m_ptLast stays as it was, and the next accepted move makes up the whole difference.
    if (p.x() > m_rcOutline.left()) {
      m_rcOutline.setRight(m_rcOutline.right() + p.x() - m_ptLast.x());
      m_ptLast = p;
    }
  } else {
    m_rcOutline.translate(p - m_ptLast);
    m_ptLast = p;
  }
  // The band exists only while Track runs; Move itself works without it.
  if (band_) band_->setGeometry(m_rcOutline);
}

// Returns true only when the left button was released. The final outline and m_ptLast stay in the
// object for the caller to read, also after a cancel.
bool CWinDrag::Track() {
  QEventLoop loop;
  LoopFilter filter(*this, loop);
  // Created without a parent, the band is a top-level window, so it takes the outline's global
  // coordinates directly and can leave the dragged window.
  band_ = new QRubberBand(QRubberBand::Rectangle);
  band_->setGeometry(m_rcOutline);
  band_->show();
  qApp->installEventFilter(&filter);
  loop.exec();
  qApp->removeEventFilter(&filter);
  CancelLoop();
  return filter.released;
}

void CWinDrag::CancelLoop() {
  // Deleting a null pointer does nothing, so the destructor may call this again after Track.
  delete band_.data();
  band_ = nullptr;
}

QWidget* CWinDrag::Drag(QWidget* window, const QMetaObject* dropClass, QPoint start) {
  if (!window) return nullptr;
  m_bSplitMode = m_bRightSideMode = false;
  m_pDropClass = dropClass;
  m_rcOutline = QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
  m_ptLast = start;
  // The old message has to be read before SendPrompt replaces it.
  SaveOldPrompt();
  SendPrompt(m_nPromptID);
  const bool dropped = Track();
  RestoreOldPrompt();
  // The band is already gone here, so it cannot hide the drop target. Null means a cancelled drag
  // or no window of the class at that point.
  return dropped ? GetDropWindow(dropClass, m_ptLast) : nullptr;
}

bool CWinDrag::DragRightSide(QWidget* window, QPoint start) {
  if (!window) return false;
  m_bSplitMode = false;
  m_bRightSideMode = true;
  m_pDropClass = nullptr;
  // The window itself is not resized here; the new width is left in m_rcOutline.
  m_rcOutline = QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
  m_ptLast = start;
  QApplication::setOverrideCursor(Qt::SizeHorCursor);
  const bool ended = Track();
  QApplication::restoreOverrideCursor();
  return ended;
}

namespace {
bool OfClass(const QWidget* w, const QMetaObject* cls) {
  // Classes derived from the wanted one match too.
  return w && w->metaObject()->inherits(cls);
}
// A child of `w` under the global point that is of the class, searched downwards.
QWidget* ChildOfClassAt(QWidget* w, const QMetaObject* cls, QPoint global) {
  for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isWindow()) continue;
    // A child that does not contain the point is skipped with its whole subtree. Among the rest a
    // match is returned before its own children are searched, so the outermost one on a branch
    // wins.
    if (!QRect(child->mapToGlobal(QPoint(0, 0)), child->size()).contains(global)) continue;
    if (OfClass(child, cls)) return child;
    if (QWidget* deeper = ChildOfClassAt(child, cls, global)) return deeper;
  }
  return nullptr;
}
// The top-level window under the global point, not counting the drag's own outline.
QWidget* WindowAt(QPoint global) {
  QWidget* top = QApplication::topLevelAt(global);
  // When the outline itself is found, the visible top-level windows are searched instead, and the
  // last one in Qt's list that contains the point is taken.
  if (!top || qobject_cast<QRubberBand*>(top)) {
    top = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && !qobject_cast<QRubberBand*>(w) && w->geometry().contains(global))
        top = w;
  }
  if (!top) return nullptr;
  QWidget* child = top->childAt(top->mapFromGlobal(global));
  return child ? child : top;
}
}  // namespace

QWidget* CWinDrag::GetDropWindow(const QMetaObject* dropClass, QPoint global) const {
  if (!dropClass) return nullptr;
  QWidget* under = WindowAt(global);
  if (!under) return nullptr;
  // The widget under the point comes first, then its descendants, then its ancestors, so a drop on
  // a plain label inside a matching panel still finds the panel.
  if (OfClass(under, dropClass)) return under;
  if (QWidget* child = ChildOfClassAt(under, dropClass, global)) return child;
  for (QWidget* w = under; w; w = w->parentWidget())
    if (OfClass(w, dropClass)) return w;
  return nullptr;
}

namespace {
// The 2-pixel frame drawn over a window's client area.
class FocusFrame : public QWidget {
 public:
  explicit FocusFrame(QWidget* window) : QWidget(window) {
    setObjectName("focusFrame");
    // Lets clicks through to the window underneath, which the frame covers completely.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(window->rect());
    raise();
    show();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QColor colour = palette().color(QPalette::Highlight);
    const QRect r = rect();
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 2), colour);
    // QRect::bottom() is the last row inside, so a height of 100 fills rows 98 and 99. The right
    // edge below works the same way.
    painter.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), colour);
    painter.fillRect(QRect(r.left(), r.top(), 2, r.height()), colour);
    painter.fillRect(QRect(r.right() - 1, r.top(), 2, r.height()), colour);
  }
};
}  // namespace

void CWinDrag::DrawFocusFrame(QWidget* window) {
  if (!window) return;
  // Works as a toggle: the frame is found again by its object name, and a second call removes it.
  // Searching direct children only keeps a frame inside a nested window from being taken for this
  // one.
  if (auto* frame = window->findChild<QWidget*>("focusFrame", Qt::FindDirectChildrenOnly))
    delete frame;
  else
    new FocusFrame(window);
}

void CWinDrag::SetStartDragPrompt(QMainWindow* frame, int stringId) {
  m_pPromptFrame = frame;
  // Without a frame the id becomes 0, which SendPrompt takes as no prompt.
  m_nPromptID = frame ? stringId : 0;
}

void CWinDrag::SaveOldPrompt() {
  if (m_pPromptFrame) m_strSavedPrompt = m_pPromptFrame->statusBar()->currentMessage().left(255);
}

void CWinDrag::RestoreOldPrompt() {
  if (m_pPromptFrame && !m_strSavedPrompt.isEmpty())
    m_pPromptFrame->statusBar()->showMessage(m_strSavedPrompt);
}

void CWinDrag::SendPrompt(int stringId) {
  if (m_bSplitMode || !m_pPromptFrame || stringId == 0) return;
  std::string text;
  LoadCommonString(text, stringId);
  m_pPromptFrame->statusBar()->showMessage(QString::fromStdString(text));
}

bool CWinDrag::DragHV(QWidget* window, const QRect& separator, bool vertical, QPoint limits,
                      QPoint start) {
  if (!window) return false;
  m_bSplitMode = true;
  m_bRightSideMode = false;
  m_bVertical = vertical;
  // The separator is given in the coordinates of `window` and may lie outside it; the drag itself
  // works in global coordinates.
  m_rcOutline = QRect(window->mapToGlobal(separator.topLeft()), separator.size());
  m_ptLast = start;
  const QRect screen(window->mapToGlobal(QPoint(0, 0)), window->size());
  const int left = screen.left(), right = screen.left() + screen.width();
  const int top = screen.top(), bottom = screen.top() + screen.height();
  // The limits count from the edge nearer the start.
  if (vertical) {
    // limits.x() is the least and limits.y() the greatest distance. A start in the left half
    // measures them back from the right edge, any other from the left edge: a window from 100 to
    // 400, a start at 390 and limits 2 and 500 allow 102 to 600. A QRect built from two points
    // returns them unchanged from right() and bottom(), which Move relies on.
    if (start.x() - left < right - start.x())
      m_rcLimits = QRect(QPoint(right - limits.y(), top), QPoint(right - limits.x(), bottom));
    else
      m_rcLimits = QRect(QPoint(left + limits.x(), top), QPoint(left + limits.y(), bottom));
  } else {
    if (start.y() - top < bottom - start.y())
      m_rcLimits = QRect(QPoint(left, bottom - limits.y()), QPoint(right, bottom - limits.x()));
    else
      m_rcLimits = QRect(QPoint(left, top + limits.x()), QPoint(right, top + limits.y()));
  }
  return Track();
}

// ---- the split functions ------------------------------------------------------------------------

void ApplySplitFactor(QWidget* parent, QWidget* first, QWidget* second, QWidget* separator,
                      float factor, int orientation) {
  if (!parent || !first || !second || !separator) return;
  // All three boxes are read before any widget is placed, so the result does not depend on the
  // order of the moves.
  Box a = Box::Of(first, parent), b = Box::Of(second, parent), s = Box::Of(separator, parent);
  if (IsVertical(separator, orientation)) {
    // The factor is a share of the whole span, and the outer edges stay put: with a span from 0 to
    // 204, factor 0.5 gives 0 to 100, the separator 100 to 104 and the second window 104 to 204.
    const int position = SplitPosition(a.left, b.right - a.left, factor);
    a.right = position;
    s.left = position;
    s.right = position + kThickness;
    b.left = position + kThickness;
    // Across the split the separator covers the extent of both windows, even when they differ in
    // height.
    s.top = std::min(a.top, b.top);
    s.bottom = std::max(a.bottom, b.bottom);
  } else {
    const int position = SplitPosition(a.top, b.bottom - a.top, factor);
    a.bottom = position;
    s.top = position;
    s.bottom = position + kThickness;
    b.top = position + kThickness;
    s.left = std::min(a.left, b.left);
    s.right = std::max(a.right, b.right);
  }
  a.PlaceOn(first, parent);
  b.PlaceOn(second, parent);
  s.PlaceOn(separator, parent);
}

void ApplySplitFactor3(QWidget* parent, QWidget* first, QWidget* second, QWidget* third,
                       QWidget* separator1, QWidget* separator2, float factor1, float factor2,
                       int orientation) {
  if (!parent || !first || !second || !third || !separator1 || !separator2) return;
  Box a = Box::Of(first, parent), b = Box::Of(second, parent), c = Box::Of(third, parent);
  Box s1 = Box::Of(separator1, parent), s2 = Box::Of(separator2, parent);
  if (IsVertical(separator1, orientation)) {
    const double span = c.right - a.left;
    const int p1 = SplitPosition(a.left, span, factor1);
    // Both factors count from the left edge of the first window over the full span. With a span of
    // 304, factors 0.25 and 0.75 give 74 and 226, and the middle window runs from 78 to 226. The
    // second position must lie at least the separator's thickness beyond the first, or the middle
    // window gets a negative width.
    const int p2 = SplitPosition(a.left, span, factor2);
    a.right = p1;
    s1.left = p1;
    s1.right = p1 + kThickness;
    b.left = p1 + kThickness;
    b.right = p2;
    s2.left = p2;
    s2.right = p2 + kThickness;
    c.left = p2 + kThickness;
    s1.top = s2.top = std::min(a.top, c.top);
    s1.bottom = s2.bottom = std::max(a.bottom, c.bottom);
  }
  a.PlaceOn(first, parent);
  b.PlaceOn(second, parent);
  c.PlaceOn(third, parent);
  s1.PlaceOn(separator1, parent);
  s2.PlaceOn(separator2, parent);
}

// Blocks until the drag ends. The result 0 means nothing was changed: a null argument, a point off
// the separator, a cancelled drag or no movement.
float SplitConnectedWindows(QWidget* parent, QWidget* first, QWidget* second, QWidget* separator,
                            QPoint point, int orientation) {
  if (!parent || !first || !second || !separator) return 0;
  const Box s = Box::Of(separator, parent);
  // The separator is thin, so a point up to one pixel outside it still counts as a hit.
  if (point.x() < s.left - 1 || point.x() >= s.right + 1 || point.y() < s.top - 1 ||
      point.y() >= s.bottom + 1)
    return 0;
  const bool vertical = IsVertical(separator, orientation);
  const int maximum =
      (vertical ? first->width() + second->width() : first->height() + second->height()) - 4;
  // DragHV maps the separator through its window argument, here the first window, so the rectangle
  // is converted to that window's coordinates.
  const QRect inFirst(first->mapFromGlobal(separator->mapToGlobal(QPoint(0, 0))),
                      separator->size());
  const QPoint start = parent->mapToGlobal(point);
  CWinDrag drag;
  if (!drag.DragHV(first, inFirst, vertical, QPoint(2, maximum), start)) return 0;
  // m_ptLast has been limited by Move, so the distance respects the limits even if the mouse went
  // further.
  const int d = vertical ? drag.m_ptLast.x() - start.x() : drag.m_ptLast.y() - start.y();
  if (d == 0) return 0;
  const Box a = Box::Of(first, parent), b = Box::Of(second, parent);
  float factor = 0;
  if (vertical) {
    // The new edge as a share of the span: a separator at 100 dragged by 30 in a span from 0 to
    // 204 gives 130 / 204, about 0.637.
    const int aRight = s.left + d;
    factor = static_cast<float>(aRight - a.left) / static_cast<float>(b.right - a.left);
  } else {
    const int aBottom = s.top + d;
    factor = static_cast<float>(aBottom - a.top) / static_cast<float>(b.bottom - a.top);
  }
  if (factor != 0) ApplySplitFactor(parent, first, second, separator, factor, -1);
  return factor;
}

// ---- CSplitBar ----------------------------------------------------------------------------------

CSplitBar::CSplitBar(QWidget* parent) : QWidget(parent) {
  SetControlId(this, 100);
}

bool CSplitBar::Create(QWidget* parent, const QRect& rect, int verticalAlways) {
  if (!parent) return false;
  setParent(parent);
  SetControlId(this, 100);
  setGeometry(rect);
  m_nVerticalAlways = verticalAlways;
  // QWidget::setParent hides the widget, so it has to be shown again here.
  show();
  return true;
}

void CSplitBar::SetConnectedWindows(QWidget* first, QWidget* second, float* factor) {
  // An incomplete set is ignored and the earlier connection stays.
  if (!first || !second || !factor) return;
  m_pFirst = first;
  m_pSecond = second;
  // The address is kept and written to after later drags, so the caller's variable must live as
  // long as the bar uses it.
  m_pFactor = factor;
}

void CSplitBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Set on each resize, as the direction follows the bar's shape; a square bar counts as
  // horizontal.
  setCursor(width() < height() ? Qt::SizeHorCursor : Qt::SizeVerCursor);
}

void CSplitBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  painter.fillRect(rect(), pal.color(QPalette::Button));
  // The light and dark lines run along the two long sides, which gives the bar a raised look.
  const bool wide = width() > height();
  painter.setPen(pal.color(QPalette::Light));
  if (wide)
    painter.drawLine(0, 0, width() - 1, 0);
  else
    painter.drawLine(0, 0, 0, height() - 1);
  painter.setPen(pal.color(QPalette::Dark));
  if (wide)
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
  else
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
}

void CSplitBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  event->accept();
  QWidget* parent = parentWidget();
  if (m_pFirst && m_pSecond && m_pFactor && parent) {
    // The point is converted to the parent's coordinates, in which the hit test measures the
    // separator.
    const float factor = SplitConnectedWindows(parent, m_pFirst, m_pSecond, this,
                                               mapToParent(event->position().toPoint()), -1);
    // A cancelled or empty drag returns 0 and leaves the stored factor as it was.
    if (factor != 0) *m_pFactor = factor;
    return;
  }
  const bool vertical = width() < height();
  const QPoint start = event->globalPosition().toPoint();
  CWinDrag drag;
  drag.m_bSplitMode = true;
  drag.m_bVertical = vertical;
  // The outline is one pixel smaller than the bar on each side.
  drag.m_rcOutline = QRect(mapToGlobal(QPoint(1, 1)), size() - QSize(2, 2));
  drag.m_ptLast = start;
  // m_nMin and m_nMax are offsets from the press point: a start at 500 with -50 and 80 allows 450
  // to 580. Both axes are filled in, but Move uses the one that matches m_bVertical.
  drag.m_rcLimits = QRect(QPoint(start.x() + m_nMin, start.y() + m_nMin),
                          QPoint(start.x() + m_nMax, start.y() + m_nMax));
  if (!drag.Track()) return;
  // Move leaves the other coordinate of m_ptLast at its start, so only one distance can differ
  // from 0. The bar does not move itself; the distances are there for the receiver of EndSplit.
  m_nLastMoveH = drag.m_ptLast.x() - start.x();
  m_nLastMoveV = drag.m_ptLast.y() - start.y();
  // With m_nVerticalAlways set, the signal follows each completed drag, even one that ends where
  // it began. Otherwise a plain click emits nothing.
  if (m_nVerticalAlways || (vertical && m_nLastMoveH != 0)) {
    m_nLastMoveV = 0;
    emit EndSplit(this);
  } else if (!vertical && m_nLastMoveV != 0) {
    m_nLastMoveH = 0;
    emit EndSplit(this);
  }
}

}  // namespace common
