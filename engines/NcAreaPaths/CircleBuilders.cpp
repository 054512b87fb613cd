// The circular chains of the area engines: pocket, ring and the two boss forms.
#include "CircleBuilders.h"

#include <cmath>
#include <cstdlib>

#include "AreaPaths.h"
#include "ContourGeometry.h"
#include "ContourRoles.h"
#include "LapCover.h"

namespace sidemill {

namespace {

using geometry::Contour;
using geometry::Contours;
using geometry::Segment;

using geometry::kHalfPi;
// A point of the plane.
using P2 = geometry::Point;

P2 U(double phi) {
  return {std::cos(phi), std::sin(phi)};
}
P2 At(double cx, double cy, double rho, double phi) {
  return {cx + rho * std::cos(phi), cy + rho * std::sin(phi)};
}

// Equal ends are allowed: the pocket as wide as the tool is stored as one line of no length.
void AddLine(Contour& c, P2 a, P2 b) {
  Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {a.x, a.y, 0};
  s.xyEnd = {b.x, b.y, 0};
  geometry::LineLengthAngle(a.x, a.y, b.x, b.y, s.L, s.Alp[0]);
  s.Alp[1] = s.Alp[0];
  c.AddSegment(s);
}

// An arc from a to b about the centre; the mid point is computed unless given.
void AddArc(Contour& c, P2 a, P2 b, P2 centre, int16_t rot, const P2* mid = nullptr) {
  Segment s;
  s.SegType = geometry::segtype::kArc;
  s.xyBeg = {a.x, a.y, 0};
  s.xyEnd = {b.x, b.y, 0};
  s.xyCent = {centre.x, centre.y, 0};
  // The radius is measured from a alone, so b has to lie on the same circle about the centre;
  // nothing here checks it.
  s.R = std::hypot(a.x - centre.x, a.y - centre.y);
  s.Rot = rot;
  if (s.R < 1e-12) {  // a degenerate arc is a point: keep the chain joined
    AddLine(c, a, b);
    return;
  }
  if (mid) {
    s.xyMid = {mid->x, mid->y, 0};
  } else {
    geometry::ArcMidPoint(centre.x, centre.y, a.x, a.y, b.x, b.y, s.R, rot, s.xyMid[0], s.xyMid[1]);
  }
  geometry::ArcEndTangents(a.x, a.y, b.x, b.y, centre.x, centre.y, s.R, rot, s.Alp[0], s.Alp[1]);
  s.Distinct = geometry::PointSideOfLine(a.x, a.y, b.x, b.y, s.xyMid[0], s.xyMid[1], rot);
  c.AddSegment(s);
}

// The arc through three points, or a line when they are in a row.
void AddThreePointArc(Contour& c, P2 a, P2 m, P2 b, int16_t rot) {
  // Gives the perpendicular bisector of p and q as na*x + nb*y = nc, with (na, nb) the unit vector
  // from p to q. For (0,0) and (2,0) that is x = 1. It fails when the points coincide, and the
  // caller then falls back to a line. Where the bisectors of both chords cross lies the arc's
  // centre; the turning sense is not derived from m but taken from rot.
  auto bisector = [](P2 p, P2 q, double& na, double& nb, double& nc) {
    const double L = std::hypot(q.x - p.x, q.y - p.y);
    if (L <= 0) return false;
    na = (q.x - p.x) / L;
    nb = (q.y - p.y) / L;
    nc = na * (p.x + q.x) / 2 + nb * (p.y + q.y) / 2;
    return true;
  };
  double a1, b1, c1, a2, b2, c2, x = 0, y = 0;
  if (bisector(a, m, a1, b1, c1) && bisector(m, b, a2, b2, c2) &&
      geometry::LineLineIntersection(a1, b1, c1, a2, b2, c2, x, y)) {
    AddArc(c, a, b, {x, y}, rot);
  } else {
    AddLine(c, a, b);
  }
}

// A full circle of radius rho about (cx, cy) from angle phi0, as two half arcs.
void AddPassCircle(Contour& c, double cx, double cy, double rho, double phi0, int16_t rot) {
  // Start and end of a full circle coincide, and an arc given by its ends could not tell a whole
  // turn from none, hence the halves. The angles advance by rot times pi, so rot must be 1 or -1;
  // the mid points lie a quarter and three quarters of the way round.
  const P2 centre{cx, cy};
  const P2 p0 = At(cx, cy, rho, phi0), p1 = At(cx, cy, rho, phi0 + rot * kPi),
           p2 = At(cx, cy, rho, phi0 + 2 * rot * kPi);
  const P2 m0 = At(cx, cy, rho, phi0 + rot * kHalfPi),
           m1 = At(cx, cy, rho, phi0 + 3 * rot * kHalfPi);
  AddArc(c, p0, p1, centre, rot, &m0);
  AddArc(c, p1, p2, centre, rot, &m1);
}

// The chain must already hold a segment, since the last one is indexed without a test.
P2 End(const Contour& c) {
  const auto& s = c.Segm[c.NumSegm - 1];
  return {s.xyEnd[0], s.xyEnd[1]};
}

// The Archimedean spiral about (cx, cy) that lies at radius q·|phi|/π.
struct Spiral {
  // q is the growth in radius per half turn, so neighbouring turns lie 2q apart: q = 4.75 puts
  // them 9.5 apart. Point uses |phi|, so clockwise runs with negative angles grow outward as well.
  double cx, cy, q;
  P2 Point(double phi) const { return At(cx, cy, q / kPi * std::fabs(phi), phi); }
  // Quarter-turn arcs from phi0 towards phi1 and a closing arc; answers the angle the run
  // ended at.
  double Run(Contour& c, double phi0, double phi1, int16_t d) const {
    // d must be the sign of phi1 - phi0, because the count comes from the absolute difference
    // while the steps follow d. From 0 to 7 radians there are floor(7 / 1.5708) = 4 quarter arcs,
    // ending at 6.283, and a closing arc covers the remaining 0.717.
    const double n = std::floor(std::fabs(phi1 - phi0) / kHalfPi);
    const int64_t count = static_cast<int64_t>(n);
    c.Segm.reserve(static_cast<size_t>(c.NumSegm) + static_cast<size_t>(count) + 16);
    for (int64_t k = 1; k <= count; ++k) {
      const double a = phi0 + d * (k - 1) * kHalfPi, b = phi0 + d * k * kHalfPi;
      AddThreePointArc(c, Point(a), Point((a + b) / 2), Point(b), d);
    }
    const double last = phi0 + d * count * kHalfPi;
    // The remainder is less than a quarter turn, so its cosine is near 1 only when almost nothing
    // is left. Below about 0.0014 radians no closing arc is added and the angle really reached is
    // answered, from which the boss builders continue.
    if (std::fabs(std::cos(last - phi1) - 1) > 1e-6) {
      AddThreePointArc(c, Point(last), Point((last + phi1) / 2), Point(phi1), d);
      return phi1;
    }
    return last;
  }
};

// A contour of one full circle for the lists of machined regions.
Contour CircleContour(double cx, double cy, double rho, double towardX, double towardY,
                      const char* kind) {
  Segment s;
  s.SegType = geometry::segtype::kCircle;
  // The circle starts on the ray from the centre through the given point, whatever that point's
  // distance, and its mid point lies opposite. A point on the centre gives no direction, so +x is
  // taken.
  double ux = towardX - cx, uy = towardY - cy;
  const double L = std::hypot(ux, uy);
  if (L > 0) {
    ux /= L;
    uy /= L;
  } else {
    ux = 1;
    uy = 0;
  }
  s.xyCent = {cx, cy, 0};
  s.R = rho;
  s.Rot = 1;
  s.xyBeg = s.xyEnd = {cx + rho * ux, cy + rho * uy, 0};
  s.xyMid = {cx - rho * ux, cy - rho * uy, 0};
  Contour c;
  c.AddSegment(s);
  c.ConType = kind;
  return c;
}

// The lead-in arc from the last roughing point onto the finish circle of radius f at
// angle thetaF; phi is the angle between the two.
void AddFinishLeadIn(Contour& c, double cx, double cy, double a, double f, double phi,
                     double thetaF, int16_t d) {
  // The chain must end at radius a, an angle phi before thetaF. Seen from the landing point pw, h
  // is the offset along the finish circle and v the offset towards its centre.
  const double h = a * std::sin(phi), v = f - a * std::cos(phi);
  const P2 pw = At(cx, cy, f, thetaF);
  // The arc's centre lies on the radius through pw, so the arc meets the finish circle
  // tangentially; rho is the chord divided by twice the cosine of its angle to that radius. With a
  // = 14, f = 15 and phi = 0.105, h is 1.47, v is 1.08 and rho about 1.54. When a equals f and phi
  // is 0, the division is 0/0 and rho becomes 0, which puts the centre on pw.
  double rho = std::sqrt(h * h + v * v) / (2 * std::cos(std::atan(h / v)));
  if (!std::isfinite(rho)) rho = 0;
  const P2 centre = At(cx, cy, f - rho, thetaF);
  AddArc(c, End(c), pw, centre, d);
}

// The fallback is a growth per half turn, so the turns lie 0.95 D apart and neighbouring cuts
// overlap by a twentieth of the tool diameter.
double SpiralStep(const CircleCut& cut) {
  return cut.options.spiralStep > 0 ? cut.options.spiralStep : 0.95 * cut.D / 2;
}

// True when the spiral from thIn to thOut needs no more quarter turns than the options
// allow.
bool TurnsAllowed(const CircleCut& cut, double thIn, double thOut) {
  // Counts as Spiral::Run does, but stays in floating point and is called before Run reserves room
  // for its segments. A limit of zero or less means no limit.
  const int64_t limit = cut.options.maxQuarterTurns;
  return limit <= 0 || std::floor(std::fabs(thOut - thIn) / kHalfPi) <= static_cast<double>(limit);
}

void Reset(Contours& first, Contour& spiral) {
  first.Clear();
  spiral.ClearSegments();
}

bool Usable(const CircleCut& cut) {
  // d multiplies the angles and offsets of the builders, so a value other than 1 or -1 would
  // distort the path and not merely turn it round.
  return std::isfinite(cut.D) && cut.D > 1e-6 && std::isfinite(cut.t) &&
         (cut.d == 1 || cut.d == -1);
}

}  // namespace

bool MakeCircleData(double cx, double cy, double px, double py, CircleData& out) {
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(px) || !std::isfinite(py))
    return false;
  const double R = std::hypot(px - cx, py - cy);
  // The radius is tested again because hypot can overflow even for finite coordinates. On failure
  // out is left untouched.
  if (!(R >= 1e-9) || !std::isfinite(R)) return false;
  out = {cx, cy, px, py, R};
  return true;
}

bool CirclePocketPasses(const CircleCut& cut, const CircleData& circle, Contours& first,
                        Contour& spiral, CircleRegion* region) {
  Reset(first, spiral);
  if (!Usable(cut)) return false;
  const int16_t d = cut.d;
  const double rt = cut.D / 2, q = SpiralStep(cut), R = circle.R, cx = circle.cx, cy = circle.cy;
  double t = cut.finish ? cut.t : 0;
  double Re = R - t;
  // The cap moves only the roughing wall; t keeps its given value and still enters the lead-in
  // angle below.
  if (cut.finish && cut.options.capFinish && t >= cut.D / 2) Re = R - 0.95 * cut.D / 2;
  if (rt - 1e-6 > Re) return false;
  // Both are radii of the tool centre: f touches the real wall, a leaves the finish allowance.
  // With R = 20, D = 10 and t = 1, f is 15 and a is 14.
  const double f = R - rt, a = Re - rt;
  first.AddContour(CircleContour(cx, cy, f, circle.px, circle.py,
                                 geometry::RoleText(geometry::ContourRole::External)));
  if (region) *region = {CircleRegion::Disc, cx, cy, 0, a};

  if (std::fabs(R - rt) < 1e-6) {
    AddLine(spiral, {cx, cy}, {cx, cy});
    return true;
  }
  // This means Re is at most D and so a at most the tool radius: one circle at that radius already
  // sweeps the centre, and no spiral is needed.
  if (2 * Re - 2 * cut.D < 1e-6) {
    // Small pocket: straight out along +x, then whole circles.
    if (!cut.finish || t + 100 * 1e-6 > f) {
      // Without the cap a is f - t, so an allowance this close to f would shrink the roughing
      // circle to almost a point; the circle at f then does all the work.
      AddLine(spiral, {cx, cy}, {cx + f, cy});
      AddPassCircle(spiral, cx, cy, f, 0, d);
    } else {
      AddLine(spiral, {cx, cy}, {cx + a, cy});
      AddPassCircle(spiral, cx, cy, a, 0, d);
      AddLine(spiral, {cx + a, cy}, {cx + f, cy});
      AddPassCircle(spiral, cx, cy, f, 0, d);
    }
  } else {
    const Spiral sp{cx, cy, q};
    // Solves q * |th| / pi for the radii rt and a. With D = 10, q = 4.75 and a = 14 the angles are
    // 3.31 and 9.26, which makes three quarter arcs and a closing one. The full circle at rt comes
    // before the spiral so that the middle is cleared all round.
    const double thIn = d * kPi * rt / q, thOut = d * kPi * a / q;
    if (!TurnsAllowed(cut, thIn, thOut)) {
      // The contour and the region were filled before the limit was tested, so both are taken back
      // here.
      Reset(first, spiral);
      if (region) *region = {};
      return false;
    }
    const P2 p0 = sp.Point(thIn);
    AddLine(spiral, {cx, cy}, p0);
    const P2 opposite{2 * cx - p0.x, 2 * cy - p0.y};
    AddArc(spiral, p0, opposite, {cx, cy}, d);
    // m refers into the segment list, which the next AddArc extends, so the mirrored point is
    // worked out first.
    const auto& m = spiral.Segm[spiral.NumSegm - 1].xyMid;
    const P2 mirrored{2 * cx - m[0], 2 * cy - m[1]};
    AddArc(spiral, opposite, p0, {cx, cy}, d, &mirrored);
    sp.Run(spiral, thIn, thOut, d);
    AddPassCircle(spiral, cx, cy, a, thOut, d);
    if (cut.finish) {
      const double phi = 2 * t / Re, thF = thOut + d * phi;
      AddFinishLeadIn(spiral, cx, cy, a, f, phi, thF, d);
      AddPassCircle(spiral, cx, cy, f, thF, d);
    }
  }
  // Exit: a quarter turn off the wall in the cutting direction, ending towards the centre.
  const P2 e0 = End(spiral);
  // The chain ends at radius f in each branch, and the exit arc's radius is f * rl / (R - q). R =
  // 20 with q = 4.75 and f = 15 gives 4.67. For R = 11, f is 6 and 1.5q exceeds it, so rl is
  // halved to 3 and the arc stays short of the centre.
  const double rl = 1.5 * q >= f ? f / 2 : q;
  const double k = (R - (q + rl)) / (R - q);
  const P2 ce{cx + (e0.x - cx) * k, cy + (e0.y - cy) * k};
  const double w = d * rl / (R - q);
  const P2 end{ce.x - w * (e0.y - cy), ce.y + w * (e0.x - cx)};
  AddArc(spiral, e0, end, ce, d);
  return true;
}

bool RingPocketPasses(const CircleCut& cut, const CircleData& wall, const CircleData& island,
                      Contours& first, Contour& spiral, CircleRegion* region) {
  Reset(first, spiral);
  if (!Usable(cut)) return false;
  const int16_t d = cut.d;
  const double rt = cut.D / 2, q = SpiralStep(cut), cx = wall.cx, cy = wall.cy;
  const double t = cut.finish ? cut.t : 0;
  const double R1 = wall.R, R2 = island.R, R1e = R1 - t, R2e = R2 + t;
  const double a = R1e - rt, b = R2e + rt;
  first.AddContour(CircleContour(cx, cy, a, wall.px, wall.py,
                                 geometry::RoleText(geometry::ContourRole::External)));
  // The signed width: an island listed first leaves no room.
  if (R1e - R2e < cut.D + 1e-6) return false;
  // The width test above guarantees a > b, so the spiral runs outward. The path takes the island
  // as concentric with the wall: its circles are drawn about cx, cy.
  const double thIn = d * kPi * b / q, thOut = d * kPi * a / q;
  if (!TurnsAllowed(cut, thIn, thOut)) {
    Reset(first, spiral);
    return false;
  }
  first.AddContour(CircleContour(island.cx, island.cy, b, island.px, island.py,
                                 geometry::RoleText(geometry::ContourRole::Internal)));
  if (region) *region = {CircleRegion::Ring, cx, cy, b, a};

  const Spiral sp{cx, cy, q};
  const P2 p0 = sp.Point(thIn);
  // The island lies inside its circle and the wall outside the outer one, so turning the opposite
  // way keeps the uncut side on the same side of the tool at both.
  const int16_t back = static_cast<int16_t>(-d);
  auto islandCircle = [&](double rho) {
    const P2 s = At(cx, cy, rho, thIn), o = At(cx, cy, rho, thIn + kPi);
    const P2 m0 = At(cx, cy, rho, thIn - d * kHalfPi), m1 = At(cx, cy, rho, thIn + d * kHalfPi);
    AddArc(spiral, s, o, {cx, cy}, back, &m0);
    AddArc(spiral, o, s, {cx, cy}, back, &m1);
  };
  islandCircle(b);
  if (cut.finish) {
    // The finish circle round the island is an excursion: in by the allowance, once round and back
    // to p0, where the spiral has to start.
    const P2 pf = At(cx, cy, R2 + rt, thIn);
    AddLine(spiral, p0, pf);
    islandCircle(R2 + rt);
    AddLine(spiral, pf, p0);
  }
  sp.Run(spiral, thIn, thOut, d);
  AddPassCircle(spiral, cx, cy, a, thOut, d);
  const double A = R1 - rt;
  if (cut.finish) {
    const double phi = 2 * t / R1e, thF = thOut + d * phi;
    AddFinishLeadIn(spiral, cx, cy, a, A, phi, thF, d);
    AddPassCircle(spiral, cx, cy, A, thF, d);
  }
  // Exit arc, no larger than keeps its end off the island's tool-centre circle.
  const P2 e0 = End(spiral);
  // An exit arc of radius rho ends at distance sqrt((A - rho)^2 + rho^2) from the centre. Setting
  // that equal to B gives the bound below; for A = 20 and B = 17 it is 3.33. When 2B^2 is at most
  // A^2 the end cannot come nearer than B, so no bound is needed.
  double rho = q * A / (R1 - q);
  const double B = R2 + rt;
  if (2 * B * B > A * A) rho = std::min(rho, (A - std::sqrt(2 * B * B - A * A)) / 2);
  if (rho > 1e-9) {
    const double k = (A - rho) / A, w = d * rho / A;
    const P2 ce{cx + (e0.x - cx) * k, cy + (e0.y - cy) * k};
    const P2 end{ce.x - w * (e0.y - cy), ce.y + w * (e0.x - cx)};
    AddArc(spiral, e0, end, ce, d);
  }
  return true;
}

namespace {

// The lead arc off the circle of radius rout at angle theta, turning away from the centre.
void AddLeadArc(Contour& c, double cx, double cy, double rout, double theta, double rhoL,
                int16_t dir) {
  // A quarter turn tangent to the circle, with its centre outside it. Both callers reverse the
  // chain afterwards, so this arc becomes the way in.
  const P2 pe = At(cx, cy, rout, theta);
  const P2 cl = At(cx, cy, rout + rhoL, theta);
  const P2 v{-std::sin(theta), std::cos(theta)};
  const P2 end{cl.x + dir * rhoL * v.x, cl.y + dir * rhoL * v.y};
  AddArc(c, pe, end, cl, static_cast<int16_t>(-dir));
}

// Whether the full circle on the first circle sweeps only material that the circles round
// the boss sweep too: then it is left out and the lead arc joins the spiral's end.
bool FirstCircleCovered(const CircleCut& cut, const CircleData& outer, const CircleData& boss) {
  const double r = cut.D / 2, f = cut.finish ? cut.t : 0;
  const Contour first = CircleContour(outer.cx, outer.cy, outer.R, outer.px, outer.py,
                                      RoleText(ContourRole::External));
  const Contour wall =
      CircleContour(boss.cx, boss.cy, boss.R, boss.px, boss.py, RoleText(ContourRole::External));
  const Contour contact = CircleContour(outer.cx, outer.cy, r + boss.R, boss.px, boss.py,
                                        RoleText(ContourRole::External));
  const Contour rough = CircleContour(outer.cx, outer.cy, r + boss.R + f, boss.px, boss.py,
                                      RoleText(ContourRole::External));
  // The entries point to the local contours above, which must outlive the call. The circle in
  // question has to stay at index 0, because the answer is read by comparing the first dropped
  // index with 0.
  std::vector<Lap> laps{{&first, LapRole::Roughing}, {&contact, LapRole::Finishing}};
  if (cut.finish) laps.push_back({&rough, LapRole::Roughing});
  LapCheck check;
  check.toolRadius = r;
  check.separateFinish = cut.finish;
  const auto dropped = RedundantLaps(laps, {&first, {&wall}}, check);
  return !dropped.empty() && dropped.front() == 0;
}

bool UsableStep(const CircleCut& cut, double s) {
  return Usable(cut) && std::isfinite(s) && s >= 1e-6;
}

}  // namespace

bool OneCircleBossPasses(const CircleCut& cut, double s, const CircleData& circle, Contours& first,
                         Contour& spiral) {
  Reset(first, spiral);
  if (!UsableStep(cut, s)) return false;
  const int16_t dir = cut.d;
  const double cx = circle.cx, cy = circle.cy, R = circle.R;
  first.AddContour(CircleContour(cx, cy, R, circle.px, circle.py,
                                 geometry::RoleText(geometry::ContourRole::External)));
  // s is the distance between turns, hence s / 2 per half turn. R = 20 and s = 8 give two and a
  // half turns from the centre out to R.
  const Spiral sp{cx, cy, s / 2};
  const double th1 = dir * k2Pi * R / s;
  const double ended = sp.Run(spiral, 0, th1, dir);
  AddPassCircle(spiral, cx, cy, R, ended, dir);
  AddLeadArc(spiral, cx, cy, R, ended, 1.1 * cut.D / 2, dir);
  // The chain is built from the centre outward and then reversed, so the tool enters by the lead
  // arc, follows the outer circle and spirals inward.
  geometry::ReverseContour(spiral);
  return true;
}

bool TwoCircleBossPasses(const CircleCut& cut, double s, const CircleData& outer,
                         const CircleData& boss, Contours& first, Contour& spiral) {
  Reset(first, spiral);
  if (!UsableStep(cut, s)) return false;
  const int16_t dir = cut.d;
  const double r = cut.D / 2, f = cut.finish ? cut.t : 0, RA = outer.R, RB = boss.R;
  // o is the boss radius with the allowance. The spiral starts at r + o, so the outer circle must
  // reach at least that far: D = 10, RB = 8 and f = 1 need RA of 14.
  const double o = RB + f;
  if (RA < r + o - 1e-6) return false;
  const double cx = outer.cx, cy = outer.cy;
  first.AddContour(CircleContour(cx, cy, RA, outer.px, outer.py,
                                 geometry::RoleText(geometry::ContourRole::External)));
  first.AddContour(CircleContour(boss.cx, boss.cy, RB + r, boss.px, boss.py,
                                 geometry::RoleText(geometry::ContourRole::Internal)));
  const Spiral sp{cx, cy, s / 2};
  const double thA = dir * k2Pi * (r + o) / s, th1 = dir * k2Pi * RA / s;
  // Built first so that after the reversal it is cut last, once the roughing is done. With a
  // finish pass the line moves out by f at the same angle to where the spiral begins; without one
  // f is 0 and the circle already ends there.
  AddPassCircle(spiral, cx, cy, r + RB, thA, dir);
  if (cut.finish) {
    AddLine(spiral, End(spiral), At(cx, cy, r + RB + f, thA));
    AddPassCircle(spiral, cx, cy, r + RB + f, thA, dir);
  }
  const double ended = sp.Run(spiral, thA, th1, dir);
  if (!FirstCircleCovered(cut, outer, boss)) AddPassCircle(spiral, cx, cy, RA, ended, dir);
  // A full circle returns to its starting angle, so the lead arc joins at the same point whether
  // or not the outer circle was left out.
  AddLeadArc(spiral, cx, cy, RA, ended, 0.6 * s, dir);
  geometry::ReverseContour(spiral);
  // Exit: a quarter turn of half the tool radius away from the boss.
  const Segment& last = spiral.Segm[spiral.NumSegm - 1];
  // tv is the direction of travel at the chain's end and m its left normal. After the reversal the
  // left side faces away from the boss for dir = 1 and towards it for dir = -1, so the factor dir
  // keeps the arc's centre on the outside.
  const P2 p = End(spiral), tv = U(last.Alp[1]), m{-tv.y, tv.x};
  const double rr = cut.D / 4;
  const P2 centre{p.x + dir * rr * m.x, p.y + dir * rr * m.y};
  AddArc(spiral, p, {centre.x + rr * tv.x, centre.y + rr * tv.y}, centre,
         static_cast<int16_t>(-last.Rot));
  return true;
}

}  // namespace sidemill
