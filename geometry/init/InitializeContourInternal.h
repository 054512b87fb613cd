#pragma once
// The steps of the contour reader, for the reader itself and its tests.
#include <cstdint>
#include <vector>

#include "ContourRecords.h"
#include "InitializeContour.h"

namespace host {
class Graphic;
struct RationalBezier;
}

namespace geometry::init {

// True when the contour crosses or touches itself anywhere but at the joints of
// consecutive segments. Leaves TakePart True on every segment.
bool CheckSelfIntersection(Contour& Cont);
// The same answer by visiting every pair in index order, for checking the sweep.
bool CheckSelfIntersectionAllPairs(Contour& Cont);
// Whether a point of the arc's circle lies within its sweep: the start is outside, a
// point up to 1e-6 rad past the end inside.
bool ArcSweepContainsPoint(const Segment& arc, double x, double y);

// Bends short lines that continue their neighbour's direction into tangent arcs, their
// end points kept.
void ConvertShortLinesToArcs(Contour& Cont, double RefSize);

// Ellipses and elliptic arcs.
void ApproximateEllipseByArcs(const host::Graphic& Gr, Contour& Cont, bool bendShortLines,
                              double tolerance);
// The host's polyline of an ellipse or elliptic arc, its steps split where their lines
// would stray from the curve by more than the drawing's accuracy.
void ApproximateEllipseByHostPolyline(const host::Graphic& Gr, std::vector<Segment>& WorkSegments,
                                      PointList& Points);
void ApproximateEllipseByLines(const host::Graphic& Gr, std::vector<Segment>& WorkSegments,
                               PointList& Points, double closureTolerance);
// Lines and tangent-continuous arcs within `tolerance` of the chain of rational Bézier
// pieces (positive weights), from the first piece's start to the last one's end: biarcs
// that share the curve's tangent at every end, so the contour turns only where the curve
// has a corner. No segment is shorter than `minEdge`; a chain whose ends meet gives a
// closed contour.
std::vector<Segment> FitBiarcs(const std::vector<host::RationalBezier>& pieces, double tolerance,
                               double minEdge);
// The ellipse or elliptic arc itself (not its polyline) as biarcs within the drawing's
// accuracy, from its start to its end.
std::vector<Segment> FitEllipseByBiarcs(const host::Graphic& Gr, double minEdge);
// Spline curves: a curve that keeps its NURBS definition as biarcs within its accuracy;
// any other the lines of the curve's polyline child, short ones bent into arcs.
void ApproximateCurveByArcs(const host::Graphic& Gr, Contour& Cont, double minEdge);
// The host's own polyline of a curve, ellipse or arc, joined by lines.
void ApproximateCurveByLines(const host::Graphic& Gr, std::vector<Segment>& WorkSegments,
                             PointList& Points);

// The slope dy/dx at M of the spline through A, B and C (M one of them): ±1e9 for a
// vertical tangent, 0 when M is none of the points.
double SplineStartSlope(double xA, double yA, double xB, double yB, double xC, double yC, double xM,
                        double yM);
// The circle through P0 and P1 that touches at P0 the line of slope m: its centre, its
// radius and its slope at P1. A chord on the tangent line raises com::ComError.
void TangentCircleThroughPoints(double x0, double y0, double x1, double y1, double m, double& xZ,
                                double& yZ, double& R, double& m1);
// Turns every segment into a tangent-chained arc (see InitializeContour::ApprCurveByArc).
void ApprCurveByArc(std::vector<Segment>& WorkSegments);

// The points along the segments: the start, a line's end, an arc's points every 6° at
// most; nothing for a "Circle".
PointList BuildContourPointList(const std::vector<Segment>& WorkSegments);
// The side of an open contour the pick point lies on: -1 on the right of (or on) the
// nearest piece, else 1.
int16_t ClickSide(const std::vector<Segment>& WorkSegments, double xP, double yP);

// Opens a closed contour at its start: the first segment's start moves 1e-5 along it.
void OpenAtStart(Contour& Cont);

}  // namespace geometry::init
