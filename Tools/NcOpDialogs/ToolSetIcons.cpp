// The pictures of the Tools Setup page's file and print buttons, drawn rather than shipped:
// an opening folder, a disk, and a printer with one or several lines on its sheet.
#include <QPainter>
#include <QPixmap>

#include "ToolSetPage.h"

namespace opdialogs {

namespace {

constexpr int kSize = 16;

void OpenFolder(QPainter& p) {
  p.setPen(QColor(120, 90, 20));
  p.setBrush(QColor(240, 200, 90));
  p.drawRect(1, 4, 12, 9);
  p.setBrush(QColor(250, 225, 130));
  const QPointF flap[] = {{3, 7}, {15, 7}, {13, 13}, {1, 13}};
  p.drawPolygon(flap, 4);
}

void Disk(QPainter& p) {
  p.setPen(QColor(30, 40, 90));
  p.setBrush(QColor(60, 90, 170));
  p.drawRect(1, 1, 13, 13);
  p.setBrush(Qt::white);
  p.drawRect(4, 1, 7, 5);
  p.setBrush(QColor(200, 200, 200));
  p.drawRect(3, 9, 9, 5);
}

void Printer(QPainter& p, int lines) {
  p.setPen(QColor(60, 60, 60));
  p.setBrush(Qt::white);
  p.drawRect(4, 1, 8, 7);
  p.setBrush(QColor(170, 170, 170));
  p.drawRect(1, 7, 14, 6);
  p.setPen(QColor(40, 40, 160));
  for (int i = 0; i < lines; ++i) p.drawLine(5, 3 + 2 * i, 11, 3 + 2 * i);
}

}  // namespace

QIcon ToolSetButtonIcon(int id) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  switch (id) {
    case toolset::kIconLoad:
      OpenFolder(p);
      break;
    case toolset::kIconSave:
      Disk(p);
      break;
    case toolset::kIconPrintSummary:
      Printer(p, 1);
      break;
    case toolset::kIconPrintDetails:
      Printer(p, 3);
      break;
    default:
      return {};
  }
  p.end();
  return QIcon(pixmap);
}

}  // namespace opdialogs
