#pragma once
// Lathe polylines as the lathe polyline commands draw and edit them: a start vertex, then
// per line its end, per arc its centre and its quarter point (the point of its circle a
// quarter turn from its start in its sense; both arc vertices, z 0) and its end. Here: the
// arc of a radius between two points, the arc read back from its four vertices, and the
// rows of the "Edit Lathe Polyline" grid (one per point vertex) to and from a polyline.
#include <cstdint>
#include <optional>
#include <vector>

#include "Graphic.h"
#include "Variant.h"

namespace lathecmd {

// The arc vertices of an arc: its centre and its quarter point.
struct ArcVertices {
  double cx = 0, cy = 0, qx = 0, qy = 0;
};

// Below these an arc cannot be built: its radius, the distance of its ends, and how far the
// chord may exceed the diameter; a chord within kHalfCircle of the diameter is a half turn.
inline constexpr double kLeastArcRadius = 1e-6;
inline constexpr double kHalfCircle = 1e-6;
// An arc read back with a radius or chord below this is a straight step.
inline constexpr double kLeastReadArc = 1e-7;

// The arc of radius R from (x0, y0) to (x, y): clockwise or not, sharp (at most a half
// turn) or obtuse. Its centre lies left of the chord for a counter-clockwise sharp and a
// clockwise obtuse arc, right otherwise; a chord within 1e-6 of the diameter gives the half
// circle about its midpoint. Nothing when R < 1e-6, the ends lie within 1e-6, or the chord
// is longer than the diameter by more than 1e-6.
std::optional<ArcVertices> ArcThrough(double x0, double y0, double x, double y, double R, bool clockwise, bool sharp);

// One row of the grid: the point, and for the end of an arc its radius (0 for a line end),
// its sense and whether it is sharp.
struct LatheRow {
  double x = 0, y = 0, radius = 0;
  bool clockwise = false, sharp = false;
  bool operator==(const LatheRow&) const = default;
};

// The arc from S to E read from its centre C and quarter point Q: its radius, sense and
// sharpness as a row ending at E; nothing when the radius or the chord is below 1e-7.
std::optional<LatheRow> ReadArc(double sx, double sy, double cx, double cy, double qx, double qy, double ex,
                                double ey);

// The rows of a lathe polyline, one per point vertex in order (row 0 its start). An arc
// too small to read comes back as a line row to its end.
std::vector<LatheRow> ReadLatheRows(const host::Vertices& vertices);

// One vertex to write, and for a point vertex the row it ends (arc vertices: -1).
struct LatheVertex {
  double x = 0, y = 0;
  bool arc = false;
  int32_t row = -1;
};

// The vertices of the rows: row 0 a point; a row with a radius above 0 an arc from the
// previous point when one can be built (ArcThrough), else a line end.
std::vector<LatheVertex> LatheVertices(const std::vector<LatheRow>& rows);

// The grid's exchange arrays: an n x 3 array of doubles (x, y, radius) and an n x 2 array of
// booleans (clockwise, sharp), rows from 0.
void RowsToArrays(const std::vector<LatheRow>& rows, com::Variant& coords, com::Variant& arcParams);
// The rows of the two arrays; nothing unless they are 2-dimensional of those widths with
// the same rows and every value finite.
std::optional<std::vector<LatheRow>> RowsFromArrays(const com::Variant& coords, const com::Variant& arcParams);

}  // namespace lathecmd
