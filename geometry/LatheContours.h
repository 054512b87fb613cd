#pragma once
// Contour routines of the lathe profile plane (drawing x along the spindle, drawing y the
// radius) that every lathe engine shares: the crossing test of a profile, arc re-centring,
// nudging a work contour off the blank's outline, splitting the blank at the work contour,
// and the start-point test against the blank and its mirror image.
#include <cstdint>

#include "ContourRecords.h"

namespace geometry::lathe {

// True when the contour crosses itself. Points where two segments merely meet (a shared
// vertex, the start of one segment on another) and tangent line/arc contacts do not
// count. Every segment's TakePart is false afterwards.
bool FindSelfIntersections(Contour& cont);

// The swept angle of an arc in its Rot direction, in (0, 2π]; 2π for a circle.
double ArcSweep(const Segment& arc);

// Puts the arc's centre back on the perpendicular bisector of its ends, at the same signed
// distance from the chord, and recomputes R, xyMid, the end tangents and L (R × sweep).
// Coinciding ends raise ComError and leave the segment unchanged.
void RecenterArcSegment(Segment& seg);

// Nudges the work contour off the blank's outline so that its crossings with the blank are
// clean: inner arcs that touch the outline at an end, open ends inside or on the blank
// (moved 0.0001 back out), and lines that lie along the outline (shifted 0.00002 away from
// the blank's inside).
void FitWorkContourToBlank(Contour& work, const Contour& blank);

// The blank split by the work contour at its first two crossings.
struct BlankSplit {
  Contour work;        // the work contour cut back to the stretch between the crossings
  Contour pieceA;      // blank from P1 to P2, closed with the work contour
  Contour pieceB;      // blank from P2 back to P1, closed with the work contour
  Contour pieceAOrig;  // the blank stretches alone
  Contour pieceBOrig;
};
// False (nothing found) when the work contour crosses the blank fewer than twice.
bool TrimWorkContourToBlank(const Contour& work, const Contour& blank, BlankSplit& out);

// The contour mirrored about the axis (y = 0): arcs keep their sense of travel on paper
// reversed (Rot negated), lengths and tangents recomputed.
Contour MirrorAboutAxis(const Contour& cont);

// True when (x, y) lies outside the blank and its mirror image, at least `clearance` from
// both outlines.
bool StartPointClear(const Contour& blank, double x, double y, double clearance);

// The shortest distance from a point to the contour's segments.
double DistanceToContour(const Contour& cont, double x, double y);

// A line segment with its length and direction, UpDown `upDown`.
Segment LineMove(double x0, double y0, double x1, double y1, int16_t upDown);

}  // namespace geometry::lathe
