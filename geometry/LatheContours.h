#pragma once
// Contour routines of the lathe profile plane (drawing x along the spindle, drawing y the
// radius) that every lathe engine shares: the crossing test of a profile, arc re-centring,
// nudging a work contour off the blank's outline, splitting the blank at the work contour,
// and the start-point test against the blank and its mirror image.
#include <cstdint>
#include <string>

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

// Moves both open ends of the work contour 0.0001 back out of the blank when they lie on
// or inside it: a line grows along its direction, an arc along its circle, or along a
// flatter circle when its own leads back into the blank. FitWorkContourToBlank does the
// same, but leaves a line end on the outline whose extension stays on it.
void ExtendWorkContourEnds(Contour& work, const Contour& blank);

// The stretch of a work contour that crosses the blank more than twice which lies around
// the click (x, y): `work` is split at every crossing with the blank (and with the blank
// reversed); 50 rays of length viewSize/20 from the click find the nearest segment inside
// the blank; `portion` becomes the segments between the crossings around it. False when
// no ray reaches the contour inside the blank, the crossings do not enclose the segment
// hit, or the click or view size is unusable. `a0` is the splits' base angle.
bool FindWorkContourPortion(Contour& work, const Contour& blank, double x, double y,
                            double viewSize, double a0, Contour& portion);

// The direction of travel at the segment's middle (the tangent at the mid point for an
// arc, the direction of anything else).
double MidDirection(const Segment& s);

// A point `offset` beside the middle of the segment, on its left for a positive offset
// (the tangent at the mid point for an arc).
void SideProbe(const Segment& s, double offset, double& x, double& y);

// Which side of the work contour a region of the split blank lies on: the first probe
// 0.0001 left of a work segment that lies strictly inside the blank decides, "External"
// when it lies inside the region, else "Internal". No probe inside the blank: "External".
inline constexpr const char* kSideExternal = "External";
inline constexpr const char* kSideInternal = "Internal";
const char* RegionSide(const Contour& regionWork, const Contour& blank, const Contour& region);
// The side as a machinist names it, whichever way the work contour runs: "External" when
// the region lies outside the work contour (away from the axis), "Internal" when inside.
// The first work segment inside the blank that is not square to the axis decides; none:
// RegionSide's answer.
const char* RegionRadialSide(const Contour& regionWork, const Contour& blank, const Contour& region);
// The side as a machinist names it for an operation that stored `runSide`, RegionSide's
// answer for its region: the region lies left of the work contour's run exactly when that
// is "External", whatever stock `blank` it is taken from now, since the contour parts it.
// The first work segment not square to the axis with a probe beside it inside the blank
// decides, as in RegionRadialSide; none: `runSide` as it is ("External" for any text but
// "Internal"). A side picked turns back into the run side by the same call.
const char* RadialSideOfRunSide(const Contour& regionWork, const Contour& blank, const std::string& runSide);

// Cuts the contour back to its stretch through the blank: split at every crossing with the
// blank (probes at base angle `a0`), then kept from the segment that starts at the first
// listed crossing to the one that ends at the last (the roles swapped when the list names
// the later point first; the contour's last segment when none ends at the last crossing).
// Fewer than two crossings, or an empty stretch, leave the contour whole. Everything but
// the segments is cleared.
void TrimContourToBlank(Contour& c, const Contour& blank, double a0);

// Whether the side test trims its work contour to the blank first (the turning command's).
enum class SideTrim { None, ToBlank };
// RegionSide after trimming `regionWork` in place when `trim` asks for it.
const char* RegionSide(Contour& regionWork, const Contour& blank, const Contour& region, SideTrim trim,
                       double a0);

// The blank split by the work contour at its first two crossings.
struct BlankSplit {
  Contour work;        // the work contour cut back to the stretch between the crossings
  Contour pieceA;      // blank from P1 to P2, closed with the work contour
  Contour pieceB;      // blank from P2 back to P1, closed with the work contour
  Contour pieceAOrig;  // the blank stretches alone
  Contour pieceBOrig;
};
// False (nothing found) when the work contour crosses the blank fewer than twice, or no
// stretch between the crossings can be cut out. `a0` is the splits' base angle.
bool TrimWorkContourToBlank(const Contour& work, const Contour& blank, BlankSplit& out,
                            double a0 = 0.5);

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
