#pragma once
// Where a point lies on one segment of a contour, as the direction and lead commands ask
// while a contour graphic is picked, and a point of a graphic's plane taken into drawing
// coordinates by the graphic's matrix.
#include <cstdint>

#include "ContourRecords.h"
#include "Graphic.h"
#include "HostGeometry.h"

namespace cmdkit {

// Tolerances of the tests, taken from the picked contour graphic.
struct OnSegmentTolerance {
  // Line: the largest distance of the point from the line. Arc: t, where a distance from
  // the circle of up to 1.2 t is on it.
  double across = 1e-7;
  // Line: a shorter segment holds no point, and a point within this of an end along the
  // segment lies on it only as that end.
  double least = 1e-7;
};

// The tolerance of a line of the picked contour graphic: a twentieth of the smallest
// distance from its vertex 0 to its vertices 1 to 3 (those it has) for a "CIRCLE" or
// "ARC", else 1e-7.
OnSegmentTolerance LineTolerance(const host::Graphic& picked);
// The tolerance of an arc of radius R of the picked contour graphic: R (1 - cos(π/58)) for
// a "WFW50Polyline" (the sag of the arcs the host draws), else 1e-6.
OnSegmentTolerance ArcTolerance(const host::Graphic& picked, double R);

// Whether (xP, yP) lies on the segment from (x1, y1) to (x2, y2). The start (within 1e-6)
// is on it with `alongDist` 0; the end is on it with the segment's length unless
// `excludeEnd`; any other point when its distance from the line is at most tol.across and
// its distance along from the start, written to `alongDist` whenever it is measured, lies
// between tol.least and the length less tol.least. A segment shorter than tol.least holds
// no point and leaves `alongDist` alone.
bool PointOnLineSegment(double x1, double y1, double x2, double y2, double xP, double yP,
                        bool excludeEnd, double& alongDist, const OnSegmentTolerance& tol = {});

// Whether (xP, yP) lies on arc segment `segIndex` of `cont`: its distance from the circle is
// at most 1.2 tol.across and it lies within the arc's sweep, angles measured from the start
// in the arc's sense (clockwise when its mid point lies right of the start radius). The
// start is on it with `arcAngle` 0, the end with the sweep unless `excludeEnd`, any other
// point with its angle from the start. An index outside the contour raises
// ComError(E_INVALIDARG); a segment that is no arc, or has a radius of 0, holds no point.
bool PointOnArcSegment(const geometry::Contour& cont, int32_t segIndex, double xP, double yP,
                       bool excludeEnd, double& arcAngle, const OnSegmentTolerance& tol);

// (x, y, z) taken through the matrix's rotation, scale and translation; no perspective
// division. A null matrix (none set) gives the point back. A result that is not finite
// raises ComError(DISP_E_OVERFLOW).
host::Point3 TransformPointByMatrix(const host::Matrix4* matrix, double x, double y, double z);

}  // namespace cmdkit
