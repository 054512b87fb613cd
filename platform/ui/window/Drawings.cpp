/*
 * Recognises SVG files by their ending and paints them into pixmaps sized for the screen.
 */
#include "Drawings.h"

#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace hostwin {

bool IsDrawing(const std::string& file) {
  constexpr std::string_view kEnding = ".svg";
  // Case counts, and a bare ".svg" is refused.
  return file.size() > kEnding.size() && file.compare(file.size() - kEnding.size(), kEnding.size(), kEnding) == 0;
}

QPixmap RenderDrawing(const std::string& file, qreal scale) {
  QSvgRenderer renderer(QString::fromStdString(file));
  if (!renderer.isValid() || scale <= 0) return {};
  const QSize size = renderer.defaultSize();
  if (size.isEmpty()) return {};
  QPixmap pixmap(static_cast<int>(std::lround(size.width() * scale)),
                 static_cast<int>(std::lround(size.height() * scale)));
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter);
  painter.end();
  // Set after painting, which works in raw pixels: a 20 by 10 drawing at scale 2 fills 40 by 20
  // and shows as 20 by 10.
  pixmap.setDevicePixelRatio(scale);
  return pixmap;
}

}  // namespace hostwin
