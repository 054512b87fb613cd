#pragma once
// Taking a command's temporary graphic (a preview, a marker, an uncommitted outline) out
// of the drawing on every way out of the step that made it.
#include "Graphic.h"

namespace cmdkit {

// Hides, redraws and deletes the graphic (children included) while it is still in the
// drawing, and clears the reference; a graphic already gone is only forgotten.
void EraseGraphic(host::GraphicPtr& g);

}  // namespace cmdkit
