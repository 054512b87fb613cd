#pragma once
// The outline of the lathe polyline command while it is drawn (the dragger): the polyline
// placed so far in the drawing, and the rubber band from its last point to the cursor as a
// line or as the arc of the current radius, sense and sharpness. Nothing of it is
// committed: Take hands the polyline over, Reset takes everything out of the drawing.
#include <cstdint>
#include <memory>

#include "Drawing.h"
#include "LathePolyline.h"

namespace lathecmd {

// The segment kinds; the numbers are those the panel and the menu use.
enum class SegmentKind : int32_t { Line = 0, ArcCW = 1, ArcCCW = 2 };

class LatheOutline {
 public:
  // Starts a new, empty outline in `drawing` (null: none), taking out any uncommitted
  // outline and rubber band first.
  void Reset(const std::shared_ptr<host::Drawing>& drawing);
  // The rubber band from the last point to (x, y): an arc of `radius` for an arc kind when
  // one can be built, else a line. Also makes (x, y) and `radius` the current point.
  void Continue(double x, double y, double radius);
  // Places a point: the first starts the outline; later ones add a segment of the current
  // kind (an arc that cannot be built is a line).
  void AddPoint(double x, double y, double radius);
  // Takes the last segment back (after the first point: everything); the kind, radius and
  // sharpness of the segment then last become current again.
  void RemoveSegment();
  // The placed polyline, handed over: the outline is empty afterwards.
  host::GraphicPtr Take();

  // Point vertices placed (0 before the first point).
  int32_t Count() const;
  // Every vertex of the placed polyline, arc vertices among them.
  int32_t VertexCount() const;
  // The rubber band while one is drawn, else null: a snap must not take its moving end.
  const host::Graphic* RubberBand() const { return preview_.get(); }
  SegmentKind kind = SegmentKind::Line;
  bool sharp = false;
  double x1 = 0, y1 = 0, radius = 1;

 private:
  void ErasePreview();
  bool Placed() const;
  bool Clockwise() const { return kind == SegmentKind::ArcCW; }
  // The arc vertices from the last point to (x, y), when the kind is an arc and one fits.
  std::optional<ArcVertices> ArcTo(double x, double y, double r) const;

  std::weak_ptr<host::Drawing> drawing_;
  host::GraphicPtr outline_, preview_;
};

}  // namespace lathecmd
