// Linking helpers of the area toolpaths: link tests, entries, exit arcs, lift links,
// boundary links between raster rows, and the segment-list clean-ups.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "AreaPaths.h"
#include "ContourGeometry.h"
#include "ContourRoles.h"
#include "DefineIntersections.h"
#include "LatheContours.h"
#include "PointIntoContour.h"
#include "Trajectory.h"
#include "TrajectoryDetail.h"

namespace sidemill {

using geometry::Segment;

namespace traj {

bool Crosses(const Contour& a, const Contour& b) {
  // An empty contour crosses nothing, and the intersection is not run for it.
  if (a.NumSegm <= 0 || b.NumSegm <= 0) return false;
  geometry::IntersTwoCont inter;
  return geometry::DefineIntersections().RunIntersect(a, b, inter);
}

Segment MakeLine(double x1, double y1, double z1, double x2, double y2, double z2, int16_t kind) {
  return enginekit::MoveLine(x1, y1, z1, x2, y2, z2, kind);
}

Contour OneSegment(const Segment& s) {
  Contour c;
  c.AddSegment(s);
  return c;
}

void SetLevel(Segment& s, double z) {
  // All four points are set, so that an arc's centre and mid point lie in the same plane as its
  // ends.
  s.xyBeg[2] = s.xyEnd[2] = s.xyCent[2] = s.xyMid[2] = z;
}

double SegmentLength(const Segment& s) {
  if (s.IsLine()) return std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]);
  if (s.IsCircle()) return 2 * geometry::kPi * std::abs(s.R);
  // A vanishing radius counts as no length; this also protects the divisions by R below.
  if (std::abs(s.R) <= 1e-6) return 0;
  const double R = s.R;
  const double sA = (s.xyBeg[1] - s.xyCent[1]) / R, cA = (s.xyBeg[0] - s.xyCent[0]) / R;
  // Sine and cosine of the turn from start to end, counter-clockwise. R enters each product twice,
  // so its sign cancels. For R = 10 from 0 to 90 degrees they are 1 and 0, which gives a quarter
  // turn and a length of about 15.7; with Rot -1 the other three quarters count, about 47.1.
  const double sn = ((s.xyEnd[1] - s.xyCent[1]) * cA - (s.xyEnd[0] - s.xyCent[0]) * sA) / R;
  const double cs = ((s.xyEnd[1] - s.xyCent[1]) * sA + (s.xyEnd[0] - s.xyCent[0]) * cA) / R;
  double w = geometry::AngleFromSinCos(sn, cs);
  if (s.Rot == -1) w = 2 * geometry::kPi - w;
  return std::abs(R) * w;
}

// Point of an arc's circle at angle `angle`.
static std::array<double, 3> CirclePoint(const Segment& s, double angle) {
  return {s.xyCent[0] + std::abs(s.R) * std::cos(angle),
          s.xyCent[1] + std::abs(s.R) * std::sin(angle), s.xyBeg[2]};
}

void FinishArc(Segment& s) {
  geometry::ArcMidPoint(s.xyCent[0], s.xyCent[1], s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1],
                        s.R, s.Rot, s.xyMid[0], s.xyMid[1]);
  s.xyMid[2] = s.xyBeg[2];
  // The tangents are left alone for a vanishing radius. The mid point has to be found before this,
  // because Distinct below is taken from it.
  if (std::abs(s.R) > 1e-12)
    geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0],
                             s.xyCent[1], s.R, s.Rot, s.Alp[0], s.Alp[1]);
  s.Distinct = geometry::PointSideOfLine(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyMid[0],
                                         s.xyMid[1], s.Rot);
}

void FinishLine(Segment& s) {
  double a = 0;
  geometry::LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, a);
  // Both entries get the same angle, since a line leaves in the direction in which it arrives.
  s.Alp[0] = a;
  s.Alp[1] = a;
}

// A piece of segment `s` from P to Q (a line, or an arc of its circle with direction rot).
static Segment SegmentPiece(const Segment& s, double xP, double yP, double xQ, double yQ, int16_t rot) {
  // The copy keeps the heights, the kind and Parent of `s`; P and Q must lie on it, because centre
  // and radius are not fitted again.
  Segment p = s;
  p.xyBeg[0] = xP;
  p.xyBeg[1] = yP;
  p.xyEnd[0] = xQ;
  p.xyEnd[1] = yQ;
  if (s.IsLine()) {
    double a = 0;
    geometry::LineLengthAngle(xP, yP, xQ, yQ, p.L, a);
    p.Alp[0] = a;
  } else {
    // A piece of a full circle is an arc, so the type is set even when `s` was a circle.
    p.SegType = geometry::segtype::kArc;
    p.Rot = rot;
    geometry::ArcMidPoint(p.xyCent[0], p.xyCent[1], xP, yP, xQ, yQ, p.R, rot, p.xyMid[0],
                          p.xyMid[1]);
    geometry::ArcEndTangents(xP, yP, xQ, yQ, p.xyCent[0], p.xyCent[1], p.R, rot, p.Alp[0],
                             p.Alp[1]);
  }
  return p;
}

// (x, y) must lie on the segment: a line keeps its angle and only gets a new length, while an arc
// has its mid point and tangents worked out again from the same centre and radius.
Segment ShortenTo(const Segment& s, double x, double y) {
  Segment p = s;
  p.xyEnd[0] = x;
  p.xyEnd[1] = y;
  if (s.IsLine()) {
    p.L = std::hypot(x - s.xyBeg[0], y - s.xyBeg[1]);
  } else {
    FinishArc(p);
  }
  return p;
}

}  // namespace traj

using namespace traj;

// ---- Clean-ups ---------------------------------------------------------------------------

double SegmentListLength(const Contour& list) {
  // Lines count by their stored L, so whoever moves an end must refresh L, or the length limit in
  // BuildBoundaryLink is judged on an old value.
  double total = 0;
  for (int32_t i = 0; i < list.NumSegm; ++i) {
    const Segment& s = list.Segm[i];
    if (s.IsLine())
      total += s.L;
    else if (s.IsArc() || s.IsCircle())
      total += SegmentLength(s);
  }
  return total;
}

// ---- Links -------------------------------------------------------------------------------

bool AreaTrajectory::LinkCrossesContours(double x1, double y1, double x2, double y2,
                                         double& length) const {
  const double L = std::hypot(x2 - x1, y2 - y1);
  // Set before the early return, so the caller has the length for a very short way too.
  length = L;
  // The probe below loses 1e-4 at each end; a way shorter than twice that would turn it round.
  if (L < 2e-4) return false;
  const double ux = (x2 - x1) / L, uy = (y2 - y1) / L;
  // Both ends are drawn in so that a link whose ends rest on a pass limit is not taken for a
  // crossing. A way from x = 0 to 10 is probed from 0.0001 to 9.9999.
  const Contour probe = OneSegment(MakeLine(x1 + 1e-4 * ux, y1 + 1e-4 * uy, 0, x1 + (L - 1e-4) * ux,
                                            y1 + (L - 1e-4) * uy, 0, 0));
  for (int32_t i = 0; i < PassContours.NumCont; ++i)
    if (Crosses(PassContours.Cont[i], probe)) return true;
  // Against the grown islands the probe starts 1e-4 before the first point instead, so an outline
  // that passes through the start itself is within its reach.
  const Contour back = OneSegment(MakeLine(x1 - 1e-4 * ux, y1 - 1e-4 * uy, 0, x1 + (L - 1e-4) * ux,
                                           y1 + (L - 1e-4) * uy, 0, 0));
  for (int32_t i = 0; i < IslandOffsetContours.NumCont; ++i)
    if (Crosses(IslandOffsetContours.Cont[i], back)) return true;
  // A way that meets the limits only at its ends lies wholly on one side of them: across a
  // wall that juts into the area (or across an island) it runs outside the area.
  const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  // The midpoint has to lie in or on at least one outer limit. Without any outer limit this test
  // is skipped, or every link would be refused.
  bool anyOuter = false, inOuter = false;
  for (int32_t i = 0; i < PassContours.NumCont; ++i) {
    const Contour& c = PassContours.Cont[i];
    if (c.ConType != geometry::RoleText(geometry::ContourRole::External) || c.NumSegm <= 0)
      continue;
    anyOuter = true;
    inOuter = inOuter || geometry::PointInside(c, mx, my) >= 0;
  }
  if (anyOuter && !inOuter) return true;
  // Only a midpoint strictly inside a grown island blocks; one on its outline is allowed, as a
  // link may run along it.
  for (int32_t i = 0; i < IslandOffsetContours.NumCont; ++i)
    if (geometry::PointInside(IslandOffsetContours.Cont[i], mx, my) == 1) return true;
  return false;
}

void AreaTrajectory::MakeLiftLink(double x1, double y1, double x2, double y2, double z, double zc,
                                  Contour& out) const {
  out.ClearSegments();
  const double zr = params.WorkRapidZ;
  // The retract is marked as a plunge feed although it goes up. FinishLevels relies on this: a
  // plunge followed by a rapid is how it finds the retracts whose start must go down to the deeper
  // level.
  out.AddSegment(MakeLine(x1, y1, z, x1, y1, zc, movekind::kPlunge));
  out.AddSegment(MakeLine(x1, y1, zc, x1, y1, zr, movekind::kRapid));
  out.AddSegment(MakeLine(x1, y1, zr, x2, y2, zr, movekind::kRapid));
  out.AddSegment(MakeLine(x2, y2, zr, x2, y2, zc, movekind::kRapid));
}

namespace {
// The least room a ramp beside an island's pass needs.
constexpr double kLeastRoom = 1e-6;
// Points along a ramp's forward leg at which its room beside the island passes is tested.
constexpr int kLegSamples = 16;
}  // namespace

double AreaTrajectory::DistanceToIslandLaps(double x, double y) const {
  // Starting from infinity makes the "nearer than half a stepover" tests fail when there is no
  // island, so the ramp is then left at the pass start.
  double best = std::numeric_limits<double>::infinity();
  for (int32_t i = 0; i < PassContours.NumCont; ++i) {
    const Contour& lim = PassContours.Cont[i];
    if (lim.ConType == geometry::RoleText(geometry::ContourRole::Internal))
      best = std::min(best, geometry::lathe::DistanceToContour(lim, x, y));
  }
  return best;
}

bool AreaTrajectory::RampBesideIslandLap(double px, double py, double a, double& rx,
                                         double& ry) const {
  const double D = params.WorkToolDiameter;
  // The sideways step is limited to the tool radius: with D = 10 a stepover of 4 is kept and one
  // of 7 becomes 5.
  const double w = std::min(params.StepoverWork, D / 2);
  // Written as a negation so that a stepover that is not a number is refused as well.
  if (!(w > kLeastRoom)) return false;
  // Of the two places a stepover to either side, the one farther from every island lap.
  const double nx = -std::sin(a), ny = std::cos(a);
  // Starting below zero lets any valid place win, and makes the test after the loop fail when both
  // places lie inside an island. On a tie the left side stays. rx and ry may be written even when
  // the result is false, so the caller must not use them then.
  double best = -1;
  for (const int side : {1, -1}) {
    const double x = px + side * w * nx, y = py + side * w * ny;
    const double d = DistanceToIslandLaps(x, y);
    if (InIslandLimit(x, y) || !(d > best)) continue;
    best = d;
    rx = x;
    ry = y;
  }
  if (!(best >= w / 2)) return false;
  // The forward leg keeps off the laps all along.
  for (int k = 1; k <= kLegSamples; ++k) {
    // Samples run from D/16 to the full leg length D; the start of the leg was already tested
    // through `best`. With D = 8 they lie 0.5 apart.
    const double f = D * k / kLegSamples;
    const double x = rx + f * std::cos(a), y = ry + f * std::sin(a);
    if (InIslandLimit(x, y) || DistanceToIslandLaps(x, y) < w / 2) return false;
  }
  return true;
}

// Decides step by step whether a ramp is possible and falls back to a plunge at the first
// obstacle. The plunge goes to zBottom, while the ramp takes its depth from the material top and
// the depth per pass, so for the first level the two should agree.
void AreaTrajectory::EntryMoves(const Contour& cont, double zTop, double zBottom,
                                Contour& out) const {
  out.ClearSegments();
  if (cont.NumSegm <= 0) return;
  const double px = cont.Segm[0].xyBeg[0], py = cont.Segm[0].xyBeg[1];
  const double a = cont.Segm[0].Alp[0];
  const double D = params.WorkToolDiameter;
  bool ramp = params.WorkEntryCode == "ZigZag" && D > 0;
  if (ramp && options.plungeOutsideOuter && outerContour && outerContour->NumSegm > 0 &&
      geometry::PointInside(*outerContour, px, py) == -1)
    ramp = false;
  // A ramp on the spiral's lap along a finished island wall (a boss in side milling: the
  // lap nearer the island's first pass than half a stepover) would cut that wall against the asked
  // direction on every leg back: it goes down a stepover off the wall instead, and the tool
  // steps over to the lap at the level; where there is no room beside the lap, it plunges.
  double rx = px, ry = py;
  // Here (rx, ry) becomes the foot of the ramp while (px, py) stays the start of the pass. The
  // distance is infinite without island passes, so such an area keeps its ramp at the start.
  if (ramp && params.MachiningKind != "Pocket" && params.TrajectoryCode == "Spiral" &&
      DistanceToIslandLaps(px, py) < params.StepoverWork / 2)
    ramp = RampBesideIslandLap(px, py, a, rx, ry);
  // The forward leg must stay inside the area: a leg that runs past a corner of the pass
  // would cut into the wall.
  if (ramp) {
    // The far end of the leg is tested on its own below, because LinkCrossesContours stops 1e-4
    // short of it and looks only at crossings and the midpoint.
    const double ex = rx + D * std::cos(a), ey = ry + D * std::sin(a);
    double len = 0;
    if (LinkCrossesContours(rx, ry, ex, ey, len)) ramp = false;
    for (int32_t i = 0; ramp && i < PassContours.NumCont; ++i) {
      const Contour& lim = PassContours.Cont[i];
      if (lim.ConType == geometry::RoleText(geometry::ContourRole::External) &&
          geometry::PointInside(lim, ex, ey) == -1)
        ramp = false;
      if (lim.ConType == geometry::RoleText(geometry::ContourRole::Internal) &&
          geometry::PointInside(lim, ex, ey) == 1)
        ramp = false;
    }
  }
  if (!ramp) {
    // The plunge goes down at the pass start itself, not at the place tried for the ramp.
    out.AddSegment(MakeLine(px, py, zTop, px, py, zBottom, movekind::kPlunge));
    return;
  }
  // A high clearance over a large tool would make an absurd number of legs; beyond that
  // the ramp is no ramp any more, and a plunge is what the user gets.
  const double zEnd = params.WorkMaterialTopZ - params.WorkDepthPerPass;
  // The legs are gathered apart, so that when there are too many of them none has reached `out`
  // before the plunge is written.
  Contour legs;
  if (enginekit::AppendRampLegs(rx, ry, a, D, zTop, zEnd, legs) == enginekit::RampLegs::TooMany) {
    out.AddSegment(MakeLine(px, py, zTop, px, py, zBottom, movekind::kPlunge));
    return;
  }
  for (int32_t k = 0; k < legs.NumSegm; ++k) out.AddSegment(legs.Segm[k]);
  // The exact comparison is enough: rx and ry are copies of px and py unless the ramp was moved
  // aside.
  if (rx != px || ry != py) out.AddSegment(MakeLine(rx, ry, zEnd, px, py, zEnd, movekind::kFeed));
}

bool AreaTrajectory::InIslandLimit(double x, double y) const {
  for (int32_t i = 0; i < PassContours.NumCont; ++i) {
    const Contour& lim = PassContours.Cont[i];
    // A point on the outline itself does not count as inside, so places on the island's first pass
    // are not refused here.
    if (lim.ConType == geometry::RoleText(geometry::ContourRole::Internal) &&
        geometry::PointInside(lim, x, y) == 1)
      return true;
  }
  return false;
}

// Tries the segments in order. On each it looks for a radius that fits at the start, then shrinks
// it or moves on along the segment until the arc's end is free. Segments without a place are added
// whole, so the exit begins with a further run along the pass.
void AreaTrajectory::PassExitMoves(const Contour& pass, Contour& out,
                                   const std::string& areaKind) const {
  using namespace geometry::contype;
  out.ClearSegments();
  const double D = params.WorkToolDiameter;
  if (D <= 0) return;
  enum Mode { External, ExternalBoss, Internal } mode = Internal;
  const std::string& k = pass.ConType;
  if (k == kExternal || k == kExternalFinish || k == kDivided || k == kIntExt)
    mode = areaKind == "Boss" ? ExternalBoss : External;
  const double r0 = mode == ExternalBoss ? 0.7 * D : 0.25 * D;
  // The side of the pass on which the arc must lie: inside an outer pass (1), outside a boss or an
  // island pass (-1).
  const int16_t want = mode == External ? 1 : -1;

  auto blocked = [&](double x, double y) {
    if (InIslandLimit(x, y)) return true;
    // For a boss the outer limits are not consulted, since its arc leaves outwards; islands block
    // in every mode.
    for (int32_t i = 0; i < PassContours.NumCont && mode != ExternalBoss; ++i) {
      const Contour& lim = PassContours.Cont[i];
      if (lim.ConType == kExternal && geometry::PointInside(lim, x, y) == -1) return true;
    }
    return false;
  };
  auto exitArc = [&](double kx, double ky, double cx, double cy, double ex, double ey, double r,
                     double z) {
    Segment arc;
    arc.SegType = geometry::segtype::kArc;
    arc.xyBeg = {kx, ky, z};
    arc.xyEnd = {ex, ey, z};
    arc.xyCent = {cx, cy, z};
    arc.R = r;
    // Centre and end are placed so that the arc is a quarter turn, and its mid point lies from the
    // centre towards the middle of the chord. From (0, 0) heading along +x with r = 2 to the left,
    // the centre is (0, 2), the end (2, 2) and the mid point about (1.41, 0.59).
    const double mx = (kx + ex) / 2 - cx, my = (ky + ey) / 2 - cy;
    const double ml = std::hypot(mx, my);
    arc.xyMid = {cx + r * mx / ml, cy + r * my / ml, z};
    arc.Rot = geometry::ArcDirectionSign(kx, ky, arc.xyMid[0], arc.xyMid[1], cx, cy, r);
    geometry::ArcEndTangents(kx, ky, ex, ey, cx, cy, r, arc.Rot, arc.Alp[0], arc.Alp[1]);
    arc.Distinct = 1;
    arc.UpDown = movekind::kFeed;
    return arc;
  };

  for (int32_t si = 0; si < pass.NumSegm; ++si) {
    const Segment& S = pass.Segm[si];
    double r = r0, s = 0;
    const double len = S.IsLine() ? S.L : SegmentLength(S);
    // Shorter lines and tighter arcs than a third of the tool diameter offer no place and are only
    // run along.
    const bool usable = (S.IsLine() && len >= D / 3) || (S.IsArc() && std::abs(S.R) >= D / 3);
    if (usable) {
      double t = S.Alp[0];
      double tx = std::cos(t), ty = std::sin(t), nx = -ty, ny = tx;
      const double z = S.xyBeg[2];
      // A point just to the left of the start tells on which side the wanted region lies: sigma is
      // 1 when it is on the left and -1 when on the right.
      const int16_t v = geometry::PointInside(pass, S.xyBeg[0] + 1e-4 * nx, S.xyBeg[1] + 1e-4 * ny);
      const double sigma = (v == want) ? 1 : -1;
      double kx = S.xyBeg[0], ky = S.xyBeg[1];
      double p1x = 0, p1y = 0, p2x = 0, p2y = 0;
      // Placement at the start: both the centre and the end on the material side.
      bool placed = false;
      while (true) {
        p1x = kx + sigma * r * nx;
        p1y = ky + sigma * r * ny;
        p2x = p1x + r * tx;
        p2y = p1y + r * ty;
        if (geometry::PointInside(pass, p1x, p1y) == want &&
            geometry::PointInside(pass, p2x, p2y) == want) {
          placed = true;
          break;
        }
        // The radius shrinks by a quarter each time until it is no more than D/8. With D = 10 and
        // a first radius of 2.5 the values tried are 2.5, 1.875 and about 1.41.
        r *= 0.75;
        if (r <= D / 8) break;
      }
      Segment shortened;
      bool haveShort = false;
      for (int guard = 0; placed && guard < 100000; ++guard) {
        if (!blocked(p2x, p2y)) {
          // Once the place has moved along the segment, the pass is first cut as far as the arc's
          // start; otherwise the gap between the two would be jumped.
          if (haveShort) out.AddSegment(shortened);
          out.AddSegment(exitArc(kx, ky, p1x, p1y, p2x, p2y, r, z));
          return;
        }
        if (r > D / 8) {
          r *= 0.75;
        } else {
          // When no radius is free here, the place moves on by D/3 and the search starts again at
          // D/4, for a boss too. Moving stops D/3 before the end: D = 9 on a length of 10 gives
          // places at 0, 3 and 6.
          r = D / 4;
          s += D / 3;
          if (s >= len - D / 3) break;
          if (S.IsLine()) {
            kx = S.xyBeg[0] + s / len * (S.xyEnd[0] - S.xyBeg[0]);
            ky = S.xyBeg[1] + s / len * (S.xyEnd[1] - S.xyBeg[1]);
          } else {
            const double a0 = std::atan2(S.xyBeg[1] - S.xyCent[1], S.xyBeg[0] - S.xyCent[0]);
            // A distance s along the arc is an angle of s/|R|, taken in the direction the arc is
            // run.
            const auto p = CirclePoint(S, a0 + (S.Rot == -1 ? -1 : 1) * s / std::abs(S.R));
            kx = p[0];
            ky = p[1];
          }
          shortened = ShortenTo(S, kx, ky);
          haveShort = true;
          if (S.IsLine()) {
            t = S.Alp[0];
          } else {
            // On an arc the heading changes with the place, so it is read from the end tangent of
            // the piece just cut short.
            t = shortened.Alp[1];
          }
          tx = std::cos(t);
          ty = std::sin(t);
          nx = -ty;
          ny = tx;
        }
        p1x = kx + sigma * r * nx;
        p1y = ky + sigma * r * ny;
        p2x = p1x + r * tx;
        p2y = p1y + r * ty;
      }
    }
    // No place on this segment: it is run along whole and the next one is tried.
    out.AddSegment(S);
  }
  // No segment had a place: the runs gathered so far are thrown away, so that the caller gets an
  // empty list rather than another lap without an exit.
  out.ClearSegments();
}

// ---- Boundary links ------------------------------------------------------------------------

// Segments of a list by square cells; a segment is listed in every cell its box (grown by
// the probe length) touches.
struct AreaTrajectory::SegmentGrid {
  double cell = 1, x0 = 0, y0 = 0;
  int64_t nx = 1, ny = 1;
  std::vector<std::vector<int32_t>> cells;
  // Returned by At where no segment can lie. It is an empty list and not null, because null makes
  // SegmentUnder search the whole list.
  static inline const std::vector<int32_t> kNone{};

  explicit SegmentGrid(const Contour& list) {
    double xMin = 1e300, yMin = 1e300, xMax = -1e300, yMax = -1e300;
    std::vector<std::array<double, 4>> boxes;
    for (int32_t i = 0; i < list.NumSegm; ++i) {
      const Segment& s = list.Segm[i];
      std::array<double, 4> b{std::min(s.xyBeg[0], s.xyEnd[0]), std::min(s.xyBeg[1], s.xyEnd[1]),
                              std::max(s.xyBeg[0], s.xyEnd[0]), std::max(s.xyBeg[1], s.xyEnd[1])};
      if (!s.IsLine()) {
        const double R = std::abs(s.R);
        // A curve is boxed by its whole circle, which may list it in more cells than needed but
        // cannot miss a part of it.
        b = {s.xyCent[0] - R, s.xyCent[1] - R, s.xyCent[0] + R, s.xyCent[1] + R};
      }
      // Values that are not finite become 0, so that the cell numbers worked out from them can be
      // turned into integers.
      for (double& v : b) v = std::isfinite(v) ? v : 0;
      // The margin is ten times the 1e-4 reach of a probe, so a segment the probe can touch is
      // listed in the cell of the probe's centre.
      b[0] -= 1e-3;
      b[1] -= 1e-3;
      b[2] += 1e-3;
      b[3] += 1e-3;
      boxes.push_back(b);
      xMin = std::min(xMin, b[0]);
      yMin = std::min(yMin, b[1]);
      xMax = std::max(xMax, b[2]);
      yMax = std::max(yMax, b[3]);
    }
    if (boxes.empty()) return;
    const double extent = std::max(xMax - xMin, yMax - yMin);
    // Roughly the square root of the number of segments along the longer side, at least 8. A
    // hundred segments over 50 by 20 give cells of 5, in 11 columns and 5 rows.
    const double side = std::max(8.0, std::ceil(std::sqrt(static_cast<double>(boxes.size()))));
    cell = std::max(extent / side, 1e-6);
    x0 = xMin;
    y0 = yMin;
    nx = std::min<int64_t>(4096, static_cast<int64_t>((xMax - xMin) / cell) + 1);
    ny = std::min<int64_t>(4096, static_cast<int64_t>((yMax - yMin) / cell) + 1);
    cells.assign(static_cast<size_t>(nx * ny), {});
    // Going through the segments in index order leaves every cell's list in increasing order,
    // which SegmentUnder needs to return the lowest index.
    for (size_t i = 0; i < boxes.size(); ++i) {
      const auto& b = boxes[i];
      for (int64_t cx = Clamp((b[0] - x0) / cell, nx); cx <= Clamp((b[2] - x0) / cell, nx); ++cx)
        for (int64_t cy = Clamp((b[1] - y0) / cell, ny); cy <= Clamp((b[3] - y0) / cell, ny); ++cy)
          cells[static_cast<size_t>(cx * ny + cy)].push_back(static_cast<int32_t>(i));
    }
  }
  static int64_t Clamp(double v, int64_t n) {
    // Catches negative values and those that are not numbers; values past the far edge go into the
    // last cell.
    if (!(v > 0)) return 0;
    return std::min<int64_t>(n - 1, static_cast<int64_t>(v));
  }
  const std::vector<int32_t>* At(double x, double y) const {
    if (cells.empty()) return &kNone;
    const double fx = (x - x0) / cell, fy = (y - y0) / cell;
    if (fx < 0 || fy < 0 || fx >= static_cast<double>(nx) || fy >= static_cast<double>(ny))
      return &kNone;
    // The cell number is column times ny plus row, and must stay the same as in the constructor.
    return &cells[static_cast<size_t>(Clamp(fx, nx) * ny + Clamp(fy, ny))];
  }
};

AreaTrajectory::AreaTrajectory() = default;
AreaTrajectory::~AreaTrajectory() = default;
// A copy shares the index, and its plain pointers gridList_ and outerContour go on pointing at the
// same contours as the source's, which must outlive both objects.
AreaTrajectory::AreaTrajectory(const AreaTrajectory&) = default;
AreaTrajectory& AreaTrajectory::operator=(const AreaTrajectory&) = default;

void AreaTrajectory::IndexSegments(const Contour* list) {
  // The address is kept to recognise the list later. The index does not follow changes, so it must
  // be built again after the list is altered and dropped before the list goes.
  gridList_ = list;
  listGrid_ = list ? std::make_shared<const SegmentGrid>(*list) : nullptr;
}

namespace {

// Index of the segment of `list` under (x, y): probes across the rows, turned up to four
// times by π/10. -1 when none meets the list. `candidates` lists, in increasing order, the
// segments that may lie there (all of them when null).
int32_t SegmentUnder(const Contour& list, const std::vector<int32_t>* candidates, double x,
                     double y, double scanAngle) {
  double a = scanAngle;
  // The first probe has the scan angle, the others are turned by 18 degrees each. A probe lying
  // along a segment may find no crossing, and turning it makes it cut the segment at an angle.
  for (int k = 0; k < 5; ++k, a += geometry::kPi / 10) {
    const double c = std::cos(a), s = std::sin(a);
    const Contour probe =
        OneSegment(MakeLine(x - 1e-4 * c, y - 1e-4 * s, 0, x + 1e-4 * c, y + 1e-4 * s, 0, 0));
    if (!candidates) {
      geometry::IntersTwoCont inter;
      if (geometry::DefineIntersections().RunIntersect(list, probe, inter) && inter.NumInt > 0)
        return inter.IndInt1[0];
      continue;
    }
    // At a joint two segments may both meet the probe; the one with the lower index is taken.
    for (int32_t id : *candidates)
      if (Crosses(OneSegment(list.Segm[id]), probe)) return id;
  }
  return -1;
}

// True when a probe line crosses an island: an "Internal" limit contour or an island
// grown by the tool.
bool ProbeBlocked(const AreaTrajectory& t, double x1, double y1, double x2, double y2) {
  // Only islands count as obstacles here. The outer limits are not tested, since these links run
  // at the boundary.
  const Contour probe = OneSegment(MakeLine(x1, y1, 0, x2, y2, 0, 0));
  for (int32_t i = 0; i < t.PassContours.NumCont; ++i)
    if (t.PassContours.Cont[i].ConType == geometry::RoleText(geometry::ContourRole::Internal) &&
        Crosses(t.PassContours.Cont[i], probe))
      return true;
  for (int32_t i = 0; i < t.IslandOffsetContours.NumCont; ++i)
    if (Crosses(t.IslandOffsetContours.Cont[i], probe)) return true;
  return false;
}

Segment Reversed(const Segment& s) {
  if (s.IsLine()) {
    Segment p = s;
    std::swap(p.xyBeg, p.xyEnd);
    FinishLine(p);
    return p;
  }
  Segment p = s;
  p.SegType = geometry::segtype::kArc;
  std::swap(p.xyBeg, p.xyEnd);
  // Swapping the ends alone would give the other part of the circle; the opposite Rot keeps the
  // arc on the same path, run backwards.
  p.Rot = static_cast<int16_t>(-s.Rot);
  geometry::ArcMidPoint(p.xyCent[0], p.xyCent[1], p.xyBeg[0], p.xyBeg[1], p.xyEnd[0], p.xyEnd[1],
                        p.R, p.Rot, p.xyMid[0], p.xyMid[1]);
  geometry::ArcEndTangents(p.xyBeg[0], p.xyBeg[1], p.xyEnd[0], p.xyEnd[1], p.xyCent[0], p.xyCent[1],
                           p.R, p.Rot, p.Alp[0], p.Alp[1]);
  return p;
}

}  // namespace

// Tries three ways in turn: a piece of one segment, a walk along one contour, and two legs through
// a corner. When it returns false the link is empty.
bool AreaTrajectory::BuildBoundaryLink(double xA, double yA, double xB, double yB, double scanAngle,
                                       const Contour& list, Contour& link) const {
  link = Contour();
  // The index is used only for the very list it was built from; for another one every segment is
  // searched.
  const bool indexed = listGrid_ && gridList_ == &list;
  const int32_t iA =
      SegmentUnder(list, indexed ? listGrid_->At(xA, yA) : nullptr, xA, yA, scanAngle);
  const int32_t iB =
      SegmentUnder(list, indexed ? listGrid_->At(xB, yB) : nullptr, xB, yB, scanAngle);
  // A point with no segment under it is joined by the legs, like points on two contours.
  if (iA >= 0 && iB >= 0) {
    const Segment& SA = list.Segm[iA];
    const Segment& SB = list.Segm[iB];
    if (iA == iB) {
      // On a curve the direction is taken from the two points and not from the segment, because B
      // may lie before A on it.
      const int16_t rot = SA.IsLine() ? SA.Rot
                                      : geometry::ArcDirectionSign(xA, yA, xB, yB, SA.xyCent[0],
                                                                   SA.xyCent[1], SA.R);
      link.AddSegment(SegmentPiece(SA, xA, yA, xB, yB, rot));
      return true;
    }
    // Both points lie on the same contour. The walk follows the list indices from one to the other
    // and does not go round through the contour's closing point.
    if (SA.Parent == SB.Parent) {
      // End pieces of 1e-4 or less are left out, so a point at a joint does not add a tiny move.
      auto longer = [](double x1, double y1, double x2, double y2) {
        return std::hypot(x2 - x1, y2 - y1) > 1e-4;
      };
      if (iA < iB) {
        if (longer(xA, yA, SA.xyEnd[0], SA.xyEnd[1]))
          link.AddSegment(SegmentPiece(SA, xA, yA, SA.xyEnd[0], SA.xyEnd[1], SA.Rot));
        // From segment 3 to segment 6 the link is the rest of 3, the whole of 4 and 5, and the
        // beginning of 6. The other branch walks the same way back with each direction turned.
        for (int32_t i = iA + 1; i < iB; ++i) link.AddSegment(list.Segm[i]);
        if (longer(SB.xyBeg[0], SB.xyBeg[1], xB, yB))
          link.AddSegment(SegmentPiece(SB, SB.xyBeg[0], SB.xyBeg[1], xB, yB, SB.Rot));
      } else {
        if (longer(xA, yA, SA.xyBeg[0], SA.xyBeg[1]))
          link.AddSegment(
              SegmentPiece(SA, xA, yA, SA.xyBeg[0], SA.xyBeg[1], static_cast<int16_t>(-SA.Rot)));
        for (int32_t i = iA - 1; i > iB; --i) link.AddSegment(Reversed(list.Segm[i]));
        if (longer(SB.xyEnd[0], SB.xyEnd[1], xB, yB))
          link.AddSegment(
              SegmentPiece(SB, SB.xyEnd[0], SB.xyEnd[1], xB, yB, static_cast<int16_t>(-SB.Rot)));
      }
      // The walk is kept only if it is at most a fifth longer than the two legs would be. From (0,
      // 0) to (3, 4) the legs measure 7, so a walk of up to 8.4 is taken.
      if (SegmentListLength(link) <= 1.2 * (std::abs(xB - xA) + std::abs(yB - yA))) return true;
      link = Contour();
    }
  }
  // Two legs through a corner.
  const bool horizontal = std::abs(std::sin(scanAngle)) < 1e-3;
  // The default corner leaves the row of A first and then follows the row of B. For horizontal
  // rows from (0, 0) to (3, 4) it is (0, 4) and the alternative is (3, 0); for vertical rows the
  // two change places.
  const double cDefX = horizontal ? xA : xB, cDefY = horizontal ? yB : yA;
  const double cAltX = horizontal ? xB : xA, cAltY = horizontal ? yA : yB;
  bool defaultFree = true;
  {
    double x1 = xA, y1 = yA, x2 = cDefX, y2 = cDefY;
    if (horizontal) {
      const double s = geometry::SignWithTolerance(xB - xA);
      // The first leg is tested slightly beside its true line, on the side away from B: xA = 0 and
      // xB = 3 put the probe at x = -0.00001.
      x1 = x2 = xA - 1e-5 * s;
    } else {
      const double s = geometry::SignWithTolerance(yB - yA);
      y1 = y2 = yA - 1e-5 * s;
    }
    defaultFree = !ProbeBlocked(*this, x1, y1, x2, y2);
  }
  if (defaultFree) {
    double d = 0, a = 0;
    geometry::LineLengthAngle(cDefX, cDefY, xB, yB, d, a);
    // The second leg is tested 1e-5 short of B, so that an island outline touched at B itself does
    // not block it.
    const double ex = cDefX + (d - 1e-5) * std::cos(a), ey = cDefY + (d - 1e-5) * std::sin(a);
    // Only the coordinate along the leg moves; the other stays on the leg's line.
    const double px = horizontal ? ex : cDefX, py = horizontal ? cDefY : ey;
    defaultFree = !ProbeBlocked(*this, cDefX, cDefY, px, py);
  }
  double cx = cDefX, cy = cDefY;
  if (!defaultFree) {
    if (ProbeBlocked(*this, xA, yA, cAltX, cAltY)) return false;
    cx = cAltX;
    cy = cAltY;
  }
  // Both legs carry height 0 and kind 0; the level and the feed kind have to be given when the
  // link is appended to the moves.
  link.AddSegment(MakeLine(xA, yA, 0, cx, cy, 0, 0));
  link.AddSegment(MakeLine(cx, cy, 0, xB, yB, 0, 0));
  return true;
}

}  // namespace sidemill
