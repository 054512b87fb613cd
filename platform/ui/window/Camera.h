#pragma once
// The cameras of the drawing view: the standard views of the View menu, a camera given
// as eye, target and up (as the simulator sets it), fitting, zooming and panning. All of
// them change only the view's transform and scale, never the drawing.
#include <optional>
#include <vector>

#include "Drawing.h"

namespace hostwin {

enum class StandardView { Top, Front, Right, IsoSE, IsoSW, Lathe };

// The direction from the target towards the eye, and the up direction, of a standard
// view. The Lathe view is the top view; the window draws its spindle axis.
struct CameraVectors {
  host::Point3 eye;
  host::Point3 up;
};
CameraVectors StandardCamera(StandardView view);

// Points the view from `eye` direction (target towards eye) at `target`, keeping its
// window and scale. The up direction used is the part of `up` perpendicular to the
// viewing direction, so an up vector that leans along the view does not skew it; an up
// that is zero or parallel to the direction keeps the view's previous up.
void SetCamera(host::View& view, const host::Point3& eye, const host::Point3& up,
               const host::Point3& target);
// Turns the view to a standard direction about the world point at its centre.
void SetStandardView(host::View& view, StandardView standard);

// The box of the shown graphics in view coordinates (x, y in the view plane), or
// nothing for a drawing that shows nothing.
std::optional<host::Box3> ShownViewBox(const host::Drawing& d, const host::View& view);
// Makes the shown graphics fill the window with a margin of 5 % of the window on each
// side; an empty drawing keeps its view.
void Fit(const host::Drawing& d, host::View& view);
// Zooms by `factor` (> 1 closer) about the window pixel (px, py), which keeps the world
// point under it.
void ZoomAbout(host::View& view, double factor, double px, double py);
// Moves the view by a drag of (dx, dy) window pixels: the drawing follows the pointer.
void Pan(host::View& view, double dx, double dy);
// Shows the window rectangle (x0, y0)-(x1, y1) as large as the window allows.
void ZoomWindow(host::View& view, double x0, double y0, double x1, double y1);
// Turns the view about its centre by a drag of (dx, dy) pixels.
void Orbit(host::View& view, double dx, double dy);

}  // namespace hostwin
