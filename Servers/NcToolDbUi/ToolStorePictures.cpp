// The tool store's pictures (see ToolStorePictures.h).
#include "ToolStorePictures.h"

#include <QPainter>
#include <QPainterPath>

namespace nctooldbui {

namespace {

// The last cell, 43, holds the group picture, so the strip is 44 * 16 = 704 pixels wide and 16
// high.
constexpr int kCell = 16, kCells = 44;

// An end mill standing upright: the shank, the fluted body and the tip.
void DrawEndMill(QPainter& p, const QRectF& r) {
  const double w = r.width(), h = r.height();
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(QColor(170, 175, 185));
  p.drawRect(QRectF(r.left() + w * 0.35, r.top() + h * 0.05, w * 0.3, h * 0.35));
  p.setBrush(QColor(120, 150, 200));
  p.drawRect(QRectF(r.left() + w * 0.3, r.top() + h * 0.4, w * 0.4, h * 0.5));
  p.setPen(QPen(QColor(40, 60, 110), 1));
  for (int i = 0; i < 3; ++i) {
    // The three flutes start at 0.48, 0.62 and 0.76 of the height and drop by 0.08 each, so the
    // last one ends at 0.84, inside the body that reaches down to 0.9.
    const double y = r.top() + h * (0.48 + 0.14 * i);
    p.drawLine(QPointF(r.left() + w * 0.3, y), QPointF(r.left() + w * 0.7, y + h * 0.08));
  }
}

void DrawFolder(QPainter& p, const QRectF& r) {
  const double w = r.width(), h = r.height();
  p.setPen(QPen(QColor(120, 90, 20), 1));
  p.setBrush(QColor(240, 200, 90));
  QPainterPath path;
  path.moveTo(r.left() + w * 0.05, r.top() + h * 0.25);
  path.lineTo(r.left() + w * 0.4, r.top() + h * 0.25);
  path.lineTo(r.left() + w * 0.5, r.top() + h * 0.35);
  path.lineTo(r.left() + w * 0.95, r.top() + h * 0.35);
  path.lineTo(r.left() + w * 0.95, r.top() + h * 0.85);
  path.lineTo(r.left() + w * 0.05, r.top() + h * 0.85);
  path.closeSubpath();
  p.drawPath(path);
}

void DrawMagnifier(QPainter& p, const QRectF& r) {
  const double w = r.width(), h = r.height();
  p.setPen(QPen(QColor(50, 50, 50), std::max(1.5, w / 10)));
  p.setBrush(QColor(210, 230, 250));
  p.drawEllipse(QRectF(r.left() + w * 0.1, r.top() + h * 0.1, w * 0.5, h * 0.5));
  p.drawLine(QPointF(r.left() + w * 0.55, r.top() + h * 0.55),
             QPointF(r.left() + w * 0.9, r.top() + h * 0.9));
}

QPixmap Painted(int size, void (*draw)(QPainter&, const QRectF&)) {
  QPixmap pixmap(size, size);
  // A new pixmap has undefined content, so it is cleared before anything is painted on it.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p, QRectF(0, 0, size, size));
  return pixmap;
}

}  // namespace

QIcon ToolStoreIcon(int id) {
  QIcon icon;
  if (id == kIconToolStore)
    for (int size : {16, 32}) icon.addPixmap(Painted(size, DrawEndMill));
  else if (id == kIconFind)
    icon.addPixmap(Painted(16, DrawMagnifier));
  return icon;
}

// The strip is painted once, at the first call, and the same pixmap is handed out from then on. A
// QPixmap needs the GUI application object, so the first call must come after that exists.
const QPixmap& ToolKindsStrip() {
  static const QPixmap strip = [] {
    QPixmap s(kCell * kCells, kCell);
    s.fill(Qt::transparent);
    QPainter p(&s);
    p.setRenderHint(QPainter::Antialiasing);
    DrawEndMill(p, QRectF(kImageTable * kCell, 0, kCell, kCell));
    DrawFolder(p, QRectF(kImageGroup * kCell, 0, kCell, kCell));
    return s;
  }();
  return strip;
}

// Only cells 32 and 43 are painted. Any other index from 0 to 43 gives a fully transparent 16 by
// 16 image, which is not the null icon returned outside the strip.
QIcon ToolKindImage(int index) {
  if (index < 0 || index >= kCells) return {};
  return QIcon(ToolKindsStrip().copy(index * kCell, 0, kCell, kCell));
}

}  // namespace nctooldbui
