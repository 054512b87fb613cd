#include "Pictures.h"

#include <QBitmap>
#include <QFile>
#include <QGuiApplication>
#include <QString>

#include "AsciiText.h"
#include "Drawings.h"

// The resources live in a static library: nothing else would pull them into a program.
static void InitPaletteResources() {
  Q_INIT_RESOURCE(NcPanel);
}

namespace ncpanel {

namespace {

// The density of the screen the palette shows on; 1 without one.
qreal ScreenScale() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? qApp->devicePixelRatio() : 1;
}

}  // namespace

int GeometryStandIn(std::string_view toolType, std::string_view subType) {
  constexpr std::string_view kLathe = "Lathe";
  if (!com::EqualsNoCase(toolType.substr(0, kLathe.size()), kLathe)) return picture::kNoGeometry;
  static constexpr std::pair<std::string_view, int> kKinds[] = {
      {"Turning", picture::kLatheTurning}, {"Groove", picture::kLatheGroove},
      {"Threading", picture::kLatheThread}, {"Cut", picture::kLatheCut},
      {"Twist Drill", picture::kLatheDrill}};
  for (const auto& [name, id] : kKinds)
    if (com::EqualsNoCase(subType, name)) return id;
  return picture::kLatheTurning;  // a lathe tool of a kind not drawn yet: still no milling cutter
}

QPixmap LoadPicture(int id, qreal scale) {
  static const bool loaded = (InitPaletteResources(), true);
  (void)loaded;
  const QString drawing = QStringLiteral(":/ncpanel/pictures/%1.svg").arg(id);
  if (QFile::exists(drawing)) return hostwin::RenderDrawing(drawing.toStdString(), scale > 0 ? scale : ScreenScale());
  return QPixmap(QStringLiteral(":/ncpanel/pictures/%1.png").arg(id));
}

std::vector<QPixmap> PictureCells(int id, QSize cell, qreal scale) {
  std::vector<QPixmap> cells;
  const QPixmap strip = LoadPicture(id, scale);
  const qreal ratio = strip.devicePixelRatio();
  const QSize drawn(qRound(cell.width() * ratio), qRound(cell.height() * ratio));
  if (strip.isNull() || drawn.isEmpty() || strip.height() < drawn.height()) return cells;
  for (int x = 0; x + drawn.width() <= strip.width(); x += drawn.width()) {
    QPixmap one = strip.copy(x, 0, drawn.width(), drawn.height());
    one.setDevicePixelRatio(ratio);
    if (!one.hasAlphaChannel()) one.setMask(one.createMaskFromColor(Qt::white));
    cells.push_back(one);
  }
  return cells;
}

}  // namespace ncpanel
