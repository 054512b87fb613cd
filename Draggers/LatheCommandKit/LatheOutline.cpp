/*
 * Builds a polyline in the drawing point by point, with a second polyline as the preview of the
 * next segment. Continue redraws the preview from the last placed point, and AddPoint turns the
 * same geometry into real vertices; both get arcs through ArcTo, so what is shown is what is
 * placed. Reset must supply a live drawing first. The drawing is held weakly, so once it is gone
 * new points are ignored.
 */
#include "LatheOutline.h"

#include <cmath>

#include "EraseGraphic.h"

namespace lathecmd {

namespace {

constexpr const char* kPolylineKind = "WFW50Polyline";
// A point this close to the last one is the same point.
constexpr double kSamePoint = 1e-9;

host::Point3 LastPoint(const host::GraphicPtr& outline) {
  const auto& v = outline->Vertices();
  return v.Point(v.Count() - 1);
}

}  // namespace

void LatheOutline::Reset(const std::shared_ptr<host::Drawing>& drawing) {
  ErasePreview();
  cmdkit::EraseGraphic(outline_);
  drawing_ = drawing;
}

void LatheOutline::ErasePreview() { cmdkit::EraseGraphic(preview_); }

std::optional<ArcVertices> LatheOutline::ArcTo(double x, double y, double r) const {
  if (kind == SegmentKind::Line || !outline_) return std::nullopt;
  // An outline that exists holds at least its first point between calls, which LastPoint depends
  // on.
  const host::Point3 p = LastPoint(outline_);
  return ArcThrough(p.x, p.y, x, y, r, Clockwise(), sharp);
}

void LatheOutline::Continue(double x, double y, double r) {
  x1 = x;
  y1 = y;
  radius = r;
  auto d = drawing_.lock();
  if (!d || !outline_) return;
  if (!preview_) preview_ = d->Graphics().Add(kPolylineKind);
  auto& v = preview_->Vertices();
  // One preview graphic is reused: each cursor move empties it and writes the segment anew.
  v.Clear();
  const host::Point3 p = LastPoint(outline_);
  v.Add(p.x, p.y, 0);
  if (auto arc = ArcTo(x, y, r)) {
    v.Add(arc->cx, arc->cy, 0, true, true, true);
    v.Add(arc->qx, arc->qy, 0, true, true, true);
  }
  v.Add(x, y, 0);
  preview_->Draw();
}

void LatheOutline::AddPoint(double x, double y, double r) {
  auto d = drawing_.lock();
  if (!d) return;
  x1 = x;
  y1 = y;
  radius = r;
  if (!outline_) {
    outline_ = d->Graphics().Add(kPolylineKind);
    outline_->Vertices().Add(x, y, 0);
    outline_->Draw();
    return;
  }
  auto& v = outline_->Vertices();
  // A point on the last one (the first click of a double click) makes no segment.
  const host::Point3 last = LastPoint(outline_);
  // The current point and radius have been updated by now, but no vertex is added and the preview
  // stays.
  if (std::hypot(x - last.x, y - last.y) < kSamePoint) return;
  if (auto arc = ArcTo(x, y, r)) {
    v.Add(arc->cx, arc->cy, 0, true, true, true);
    v.Add(arc->qx, arc->qy, 0, true, true, true);
  }
  v.Add(x, y, 0);
  outline_->Draw();
  ErasePreview();
}

void LatheOutline::RemoveSegment() {
  ErasePreview();
  if (!outline_) return;
  auto& v = outline_->Vertices();
  const host::Point3 removed = v.Point(v.Count() - 1);
  // The end point goes first, then the arc vertices before it. A start followed by one arc holds
  // four vertices and shrinks to one, which then removes the whole outline.
  v.Remove(v.Count() - 1);
  while (v.Count() > 0 && (v.Flags(v.Count() - 1) & host::VertexArcControl)) v.Remove(v.Count() - 1);
  // With segments left the outline goes on from its point now last.
  const host::Point3 current = v.Count() > 1 ? LastPoint(outline_) : removed;
  x1 = current.x;
  y1 = current.y;
  if (v.Count() <= 1) {
    // Only the first point was left, or nothing: the outline goes.
    cmdkit::EraseGraphic(outline_);
    return;
  }
  outline_->Draw();
  // The segment now last gives back its kind, radius and sharpness.
  const std::vector<LatheRow> rows = ReadLatheRows(v);
  const LatheRow& last = rows.back();
  if (last.radius > 0) {
    kind = last.clockwise ? SegmentKind::ArcCW : SegmentKind::ArcCCW;
    radius = last.radius;
    sharp = last.sharp;
  } else {
    // A line has no radius of its own, so radius and sharp keep their values for the next arc.
    kind = SegmentKind::Line;
  }
}

host::GraphicPtr LatheOutline::Take() {
  ErasePreview();
  host::GraphicPtr taken = std::move(outline_);
  // The next AddPoint then starts a new outline in the same drawing.
  outline_.reset();
  return taken;
}

bool LatheOutline::Placed() const { return outline_ && !outline_->Deleted() && outline_->InDrawing(); }

int32_t LatheOutline::VertexCount() const { return Placed() ? outline_->Vertices().Count() : 0; }

int32_t LatheOutline::Count() const {
  if (!Placed()) return 0;
  const auto& v = outline_->Vertices();
  int32_t n = 0;
  // Centres and quarter points are skipped: a start, one arc and one line hold five vertices but
  // count as 3.
  for (int32_t i = 0; i < v.Count(); ++i)
    if (!(v.Flags(i) & host::VertexArcControl)) ++n;
  return n;
}

}  // namespace lathecmd
