/*
 * Converts lathe polylines between three forms: drawing vertices, grid rows and exchange arrays.
 * ReadLatheRows turns vertices into rows by way of ReadArc, and LatheVertices goes back by way of
 * ArcThrough. A row stores only radius, sense and sharpness, so the centre and quarter point are
 * worked out again from the previous row's point. An arc that cannot be built or read becomes a
 * straight line, so no end point is lost.
 */
#include "LathePolyline.h"

#include <cmath>

#include "ContourGeometry.h"

namespace lathecmd {

namespace {

constexpr int32_t kCoordColumns = 3, kFlagColumns = 2;

// The point a quarter turn from (x0, y0) about C in the arc's sense.
ArcVertices WithQuarter(double cx, double cy, double x0, double y0, bool clockwise) {
  // Turning (rx, ry) clockwise gives (ry, -rx), the other way (-ry, rx). About centre (0, 0) from
  // start (1, 0) the quarter point is (0, -1) clockwise and (0, 1) counter-clockwise.
  const double rx = x0 - cx, ry = y0 - cy;
  return clockwise ? ArcVertices{cx, cy, cx + ry, cy - rx} : ArcVertices{cx, cy, cx - ry, cy + rx};
}

LatheRow LineRow(double x, double y) { return {x, y, 0, false, false}; }

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

std::optional<ArcVertices> ArcThrough(double x0, double y0, double x, double y, double R, bool clockwise,
                                      bool sharp) {
  // Written as a negated comparison so that a NaN radius is refused too; the chord test below does
  // the same.
  if (!(R >= kLeastArcRadius)) return std::nullopt;
  const double d = std::hypot(x - x0, y - y0);
  if (!(d >= kLeastArcRadius) || 2 * R + kHalfCircle < d) return std::nullopt;
  const double ux = (x - x0) / d, uy = (y - y0) / d;
  const double nx = -uy, ny = ux;  // left of the chord
  const double mx = x0 + d / 2 * ux, my = y0 + d / 2 * uy;
  // Near the diameter the value under the root below is about zero and rounding could make it
  // negative, so the chord's midpoint serves as the centre.
  if (std::abs(d - 2 * R) < kHalfCircle) return WithQuarter(mx, my, x0, y0, clockwise);
  // Distance of the centre from the chord. From (0, 0) to (6, 0) with R 5 it is 4, so a
  // counter-clockwise sharp arc has centre (3, 4) and quarter point (7, 1).
  const double a = std::sqrt(R * R - d * d / 4);
  // Counter-clockwise sharp and clockwise obtuse arcs turn about the centre on the left.
  const double side = (!clockwise == sharp) ? 1 : -1;
  return WithQuarter(mx + side * a * nx, my + side * a * ny, x0, y0, clockwise);
}

std::optional<LatheRow> ReadArc(double sx, double sy, double cx, double cy, double qx, double qy, double ex,
                                double ey) {
  // The radius comes from the quarter point, not from the start.
  const double r = std::hypot(qx - cx, qy - cy);
  const double d = std::hypot(ex - sx, ey - sy);
  if (!(r >= kLeastReadArc) || !(d >= kLeastReadArc)) return std::nullopt;
  const double ax = (sx - cx) / r, ay = (sy - cy) / r;
  // The cross product of the start and quarter directions is positive for a counter-clockwise arc.
  // Start (0, 0), centre (3, 4) and quarter point (7, 1) give 5.
  const bool clockwise = ax * (qy - cy) - ay * (qx - cx) <= 0;
  double mx = 0, my = 0;
  geometry::ArcMidPoint(cx, cy, sx, sy, ex, ey, r, clockwise ? -1 : 1, mx, my);
  const double ux = (ex - sx) / d, uy = (ey - sy) / d;
  // The signed height of the arc's middle above the chord. A height up to the radius means at most
  // a half turn: with radius 5 and a chord of 6, the sharp arc has height 1 and the obtuse one 9.
  const double h = ux * (my - sy) - uy * (mx - sx);
  return LatheRow{ex, ey, r, clockwise, std::abs(h) <= r};
}

std::vector<LatheRow> ReadLatheRows(const host::Vertices& vertices) {
  std::vector<LatheRow> rows;
  std::vector<host::Point3> pending;  // the centre and quarter point of the arc under way
  for (int32_t i = 0; i < vertices.Count(); ++i) {
    const host::Point3 p = vertices.Point(i);
    if (vertices.Flags(i) & host::VertexArcControl) {
      pending.push_back(p);
      continue;
    }
    std::optional<LatheRow> arc;
    // An arc needs both control vertices and a previous point to start from; otherwise the point
    // is read as a line end.
    if (pending.size() >= 2 && !rows.empty())
      arc = ReadArc(rows.back().x, rows.back().y, pending[0].x, pending[0].y, pending[1].x, pending[1].y, p.x, p.y);
    // An arc too small to read is a straight step to its end.
    rows.push_back(arc ? *arc : LineRow(p.x, p.y));
    // Cleared at every point vertex, so stray control vertices cannot leak into the next segment.
    pending.clear();
  }
  return rows;
}

std::vector<LatheVertex> LatheVertices(const std::vector<LatheRow>& rows) {
  std::vector<LatheVertex> out;
  // A row yields at most three vertices: centre, quarter point and end.
  out.reserve(3 * rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const LatheRow& r = rows[i];
    const auto row = static_cast<int32_t>(i);
    std::optional<ArcVertices> arc;
    // The first row has no previous point, and a zero or negative radius means a line.
    if (i > 0 && r.radius > 0)
      arc = ArcThrough(rows[i - 1].x, rows[i - 1].y, r.x, r.y, r.radius, r.clockwise, r.sharp);
    if (arc) {
      out.push_back({arc->cx, arc->cy, true, -1});
      out.push_back({arc->qx, arc->qy, true, -1});
    }
    out.push_back({r.x, r.y, false, row});
  }
  return out;
}

void RowsToArrays(const std::vector<LatheRow>& rows, com::Variant& coords, com::Variant& arcParams) {
  const auto n = static_cast<int32_t>(rows.size());
  coords = com::Variant::Array2(n, kCoordColumns);
  arcParams = com::Variant::Array2(n, kFlagColumns);
  for (int32_t i = 0; i < n; ++i) {
    coords.At(i, 0) = com::Variant(rows[i].x);
    coords.At(i, 1) = com::Variant(rows[i].y);
    coords.At(i, 2) = com::Variant(rows[i].radius);
    arcParams.At(i, 0) = com::Variant(rows[i].clockwise);
    arcParams.At(i, 1) = com::Variant(rows[i].sharp);
  }
}

std::optional<std::vector<LatheRow>> RowsFromArrays(const com::Variant& coords, const com::Variant& arcParams) {
  if (!coords.IsArray() || !arcParams.IsArray()) return std::nullopt;
  const auto c = coords.Shape(), a = arcParams.Shape();
  // Both arrays must start their rows at the same bound, because one index runs through both
  // below. Columns are addressed from each array's own lower bound, so arrays based at 1 work as
  // well.
  if (c.size() != 2 || a.size() != 2 || c[0].count != a[0].count || c[0].lowerBound != a[0].lowerBound ||
      c[1].count != kCoordColumns || a[1].count != kFlagColumns)
    return std::nullopt;
  std::vector<LatheRow> rows;
  for (int32_t i = c[0].lowerBound; i < c[0].lowerBound + c[0].count; ++i) {
    LatheRow r;
    r.x = coords.At(i, c[1].lowerBound).ToDouble();
    r.y = coords.At(i, c[1].lowerBound + 1).ToDouble();
    r.radius = coords.At(i, c[1].lowerBound + 2).ToDouble();
    r.clockwise = arcParams.At(i, a[1].lowerBound).ToBool();
    r.sharp = arcParams.At(i, a[1].lowerBound + 1).ToBool();
    // One value that is not finite rejects the whole grid, not just its row.
    if (!Finite(r.x) || !Finite(r.y) || !Finite(r.radius)) return std::nullopt;
    rows.push_back(r);
  }
  return rows;
}

}  // namespace lathecmd
