#include "Pictures.h"

#include <QBitmap>
#include <QFile>
#include <QString>

#include "Drawings.h"

// The resources live in a static library: nothing else would pull them into a program.
static void InitPaletteResources() {
  Q_INIT_RESOURCE(NcPanel);
}

namespace ncpanel {

QPixmap LoadPicture(int id) {
  static const bool loaded = (InitPaletteResources(), true);
  (void)loaded;
  const QString drawing = QStringLiteral(":/ncpanel/pictures/%1.svg").arg(id);
  if (QFile::exists(drawing)) return hostwin::RenderDrawing(drawing.toStdString(), 1);
  return QPixmap(QStringLiteral(":/ncpanel/pictures/%1.png").arg(id));
}

std::vector<QPixmap> PictureCells(int id, QSize cell) {
  std::vector<QPixmap> cells;
  const QPixmap strip = LoadPicture(id);
  if (strip.isNull() || cell.isEmpty() || strip.height() < cell.height()) return cells;
  for (int x = 0; x + cell.width() <= strip.width(); x += cell.width()) {
    QPixmap one = strip.copy(x, 0, cell.width(), cell.height());
    if (!one.hasAlphaChannel()) one.setMask(one.createMaskFromColor(Qt::white));
    cells.push_back(one);
  }
  return cells;
}

}  // namespace ncpanel
