#pragma once
// The temporary graphics of the lead command while a contour is picked: the start and end
// markers of the contour, the side arrow from the picked point to the cursor, the two lead
// polylines and the tool circles at their free ends. Each lives in the drawing only while
// its step lasts; Erase takes any of them away, whatever state it was left in.
#include <string>
#include <vector>

#include "Graphic.h"
#include "LeadGeometry.h"

namespace leadcmd {

// Colours as the host takes them (red + 256 green + 65536 blue).
inline constexpr int32_t kLightCyan = 16776960;     // RGB(0, 255, 255)
inline constexpr int32_t kLightMagenta = 16711935;  // RGB(255, 0, 255)
inline constexpr int32_t kRed = 255;                // RGB(255, 0, 0)
// The marker unit is the view size divided by this; the arrowhead is this share of it.
inline constexpr double kMarkerDivisor = 35;
inline constexpr double kArrowHeadShare = 0.02;

// Where the previews go: the collection, the layer and the plane of the picked contour.
struct PreviewPlace {
  host::Graphics* graphics = nullptr;
  std::string layer;
  const host::Matrix4* matrix = nullptr;  // null: the drawing's own coordinates
};

// A marker group at a contour end: an arrow leaving `at` in its direction (start) or
// arriving at it (end), and a red cross on the point, `unit` long.
host::GraphicPtr DrawEndMarker(const PreviewPlace& place, const DirectedPoint& at, double unit, bool start);

// The side arrow from `from` to (qx, qy) with a head of `head`: made when `arrow` is null,
// else rewritten.
void DrawSideArrow(const PreviewPlace& place, host::GraphicPtr& arrow, const DirectedPoint& from, double qx,
                   double qy, double head);

// A lead polyline with its tool circle of `diameter` at its free end: made when `lead` is
// null, else rewritten; an empty list erases both.
void DrawLead(const PreviewPlace& place, host::GraphicPtr& lead, host::GraphicPtr& tool,
              const std::vector<LeadVertex>& vertices, bool leadIn, double diameter);

// Hides, redraws and deletes the graphic (children included) when it is still in the
// drawing, and clears the reference.
void Erase(host::GraphicPtr& g);

}  // namespace leadcmd
