#pragma once
// Picking without a display: the graphic drawn nearest to a window pixel of a view.
#include <memory>
#include <vector>

#include "Drawing.h"

namespace host {

// Pixels around the cursor within which a drawn line counts as hit.
inline constexpr double kPickAperturePixels = 3.0;

// The live, visible graphic on a shown layer (children included, the deepest one that draws) whose drawn
// lines pass nearest to the window pixel (px, py) of the view, within `aperture` pixels;
// null when none does. Lines are measured in the view plane.
GraphicPtr HitTest(const Drawing& d, const View& view, double px, double py,
                   double aperture = kPickAperturePixels);

// One graphic at a pick point: its distance from the point in the view plane (world
// units), the graphic and the index of its vertex nearest the point.
struct PickHit {
  double distance = 0;
  GraphicPtr graphic;
  int32_t vertex = -1;
};

// Every live, visible graphic on a shown layer (children included) whose drawn lines pass
// within `aperture` pixels of the view point (x, y), nearest first; graphics at equal
// distance keep drawing order.
std::vector<PickHit> PickAt(const Drawing& d, const View& view, double x, double y,
                            double aperture = kPickAperturePixels);

}  // namespace host
