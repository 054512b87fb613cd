/*
 * Paints two fixed-size pictures with QPainter in pixel coordinates. Shapes go on back to front,
 * since later ones cover earlier ones, and each call returns a new picture and shares no state.
 */
#include "OperationPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace opdialogs {

QImage OperationSplashPicture() {
  constexpr int kWidth = 126, kHeight = 180;
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, kHeight);
  sky.setColorAt(0, QColor(214, 226, 240));
  sky.setColorAt(1, QColor(120, 146, 180));
  p.fillRect(image.rect(), sky);
  // A block of stock with a cutter plunging into it.
  p.setPen(QPen(QColor(60, 70, 90), 1));
  p.setBrush(QColor(170, 170, 178));
  p.drawRect(14, 120, 98, 40);
  p.setBrush(QColor(96, 102, 120));
  p.drawRect(52, 112, 22, 10);
  p.setBrush(QColor(220, 220, 226));
  p.drawRect(56, 30, 14, 84);
  p.setPen(QPen(QColor(90, 90, 100), 1));
  // The last stroke starts at 104 and ends at 110, above the cutter's lower edge at 114.
  for (int y = 40; y < 110; y += 8) p.drawLine(56, y, 70, y + 6);
  p.setPen(QPen(QColor(40, 50, 70), 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(image.rect().adjusted(1, 1, -2, -2));
  return image;
}

QIcon RecalculateIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Two arrows chasing each other round a circle.
  p.setPen(QPen(QColor(0, 110, 40), 2, Qt::SolidLine, Qt::RoundCap));
  // QPainter takes sixteenths of a degree: the arcs span 30 to 170 and 210 to 350, leaving 40
  // degree gaps.
  p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 140 * 16);
  p.drawArc(QRectF(2.5, 2.5, 11, 11), 210 * 16, 140 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 110, 40));
  QPainterPath head;
  head.moveTo(1, 5);
  head.lineTo(6, 5);
  head.lineTo(3.5, 8.5);
  head.closeSubpath();
  p.drawPath(head);
  // The shift acts before the half turn, so (x, y) lands on (16 - x, 16 - y): the tip (3.5, 8.5)
  // goes to (12.5, 7.5).
  p.drawPath(QTransform().rotate(180, Qt::ZAxis).translate(-16, -16).map(head));
  return QIcon(pixmap);
}

}  // namespace opdialogs
