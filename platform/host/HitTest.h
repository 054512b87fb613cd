#pragma once
// Picking without a display: the graphics drawn nearest to a window pixel of a view.
// Every pick measures what the graphics draw (DrawnLines.h), in the view plane.
#include <memory>
#include <optional>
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

// How a point pick reads the cursor, from the application's snap mode: 4 snaps to the
// grid, any other even mode above 1 to the points of the graphics, the rest take the
// cursor's own point.
enum class SnapKind { Free, Points, Grid };
SnapKind SnapKindOf(int32_t mode);

// The world point under the window pixel (px, py), on the view plane.
Point3 FreePoint(const View& view, int32_t px, int32_t py);

// The point a point pick takes at the window pixel (px, py), in world coordinates, by
// the snap mode of the drawing's application (free when it has none):
// - Points: of the graphics within the application's aperture, a point named "Center"
//   first; else the nearest end, centre or vertex of any of them that lies within the
//   aperture itself (centres and directions of arc groups left out); else the nearest
//   one's own point: the centre of a circle or an arc, the point of any other graphic's
//   lines under the cursor. Nothing within the aperture gives no point.
// - Grid: the nearest node of the drawing's "$GRIDMSORTHOSTEP" grid (ties to even); a
//   grid without two finite, non-zero steps gives no point.
// - Free: the cursor's own point.
// `ignore` (a command's own rubber band, say) is never snapped to.
std::optional<Point3> SnapPick(const Drawing& d, const View& view, int32_t px, int32_t py,
                               const Graphic* ignore = nullptr);

}  // namespace host

namespace host {

// One top-level graphic at a pick: its distance in the view plane (drawing units), the
// nearest point on its drawn lines (its descendants' included) in world coordinates,
// and the index of its own vertex nearest the pick, or -1.
struct PickEntry {
  double distance = 0;
  GraphicPtr graphic;
  Point3 point;
  int32_t vertex = -1;
};

// The top-level graphics (members of the drawing's Graphics) that are live, visible and
// on a shown layer, whose drawn lines or any shown descendant's pass within `aperture`
// drawing units of the window pixel (px, py); nearest first, equal distances in drawing
// order. Whether a layer is selectable does not matter. Non-finite coordinates, or an
// aperture that is negative or not finite, raise ComError(E_INVALIDARG).
std::vector<PickEntry> PickTopLevel(const Drawing& d, const View& view, double px, double py,
                                    double aperture);

// The automation face of a pick (View::Pick): a result with Count and Item, entries with
// Graphic, Vertex (or ClosestVertex) with X, Y, Z, PickKey and VertexIndex.
class PickPoint : public com::Object {
 public:
  explicit PickPoint(Point3 point) : p(point) {}
  com::Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<com::Variant>& args) override;
  Point3 p;
};

class PickItem : public com::Object {
 public:
  explicit PickItem(PickEntry e) : entry(std::move(e)) {}
  com::Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<com::Variant>& args) override;
  PickEntry entry;
};

class PickResult : public com::Object {
 public:
  int32_t Count() const { return static_cast<int32_t>(entries.size()); }
  std::shared_ptr<PickItem> Item(int32_t index) const;  // from 0; DISP_E_BADINDEX
  com::Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<com::Variant>& args) override;
  std::vector<PickEntry> entries;
};

}  // namespace host
