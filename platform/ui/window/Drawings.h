#pragma once
// The pictures the project ships as line drawings (SVG): rendered when they are shown, at
// the scale of the screen, so that they are crisp at any scale.
#include <QPixmap>
#include <string>

namespace hostwin {

// Whether the file is a drawing (by its ".svg" ending) rather than a bitmap.
bool IsDrawing(const std::string& file);

// The drawing rendered at its own size times `scale` on a transparent ground, the pixmap's
// device pixel ratio set to `scale`; a null pixmap when the file cannot be read or drawn.
QPixmap RenderDrawing(const std::string& file, qreal scale);

}  // namespace hostwin
