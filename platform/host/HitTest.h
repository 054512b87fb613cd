#pragma once
// Picking without a display: the graphic drawn nearest to a window pixel of a view.
#include <memory>

#include "Drawing.h"

namespace host {

// Pixels around the cursor within which a drawn line counts as hit.
inline constexpr double kPickAperturePixels = 3.0;

// The live, visible graphic on a shown layer (children included, the deepest one that draws) whose drawn
// lines pass nearest to the window pixel (px, py) of the view, within `aperture` pixels;
// null when none does. Lines are measured in the view plane.
GraphicPtr HitTest(const Drawing& d, const View& view, double px, double py,
                   double aperture = kPickAperturePixels);

}  // namespace host
