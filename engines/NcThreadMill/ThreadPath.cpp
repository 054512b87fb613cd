// The helical path round the holes and the profile of the thread it cuts.
#include <cmath>

#include "ContourGeometry.h"
#include "MillThread.h"

namespace threadmill {

// Depth 10 with pitch 2.5 gives 4 turns; depth 10.1 gives 5, which reach 12.5. The tolerance keeps
// a depth that is a hair over a whole number of pitches from costing another turn.
double TurnCount(double depth, double p) {
  if (!(p > 0) || !std::isfinite(depth)) return -1;
  const double need = depth - 1e-6;
  if (need <= 0) return 0;
  double n = std::ceil(need / p);
  // Written as a negation so that an infinite quotient from a tiny pitch is refused too. The limit
  // also keeps the count within the int32_t that callers cast it to.
  if (!(n <= kMaxTurns)) return -1;
  // The quotient may round up past a whole number of pitches.
  if (n >= 1 && (n - 1) * p >= need) n -= 1;
  return n;
}

ThreadGeometry ThreadGeometryOf(const ThreadInputs& in) {
  ThreadGeometry g;
  const double turns = TurnCount(in.Zc - in.Zf, in.p);
  g.n = turns < 0 ? -1 : static_cast<int32_t>(turns);
  g.r = in.d / 2;
  g.Dm = in.D - 2 * in.p * std::sin(geometry::kPi / 3);
  const bool external = in.side == "External", internal = in.side == "Internal";
  const bool right = in.hand == "Right Hand", left = in.hand == "Left Hand";
  if (external) {
    g.Rp = g.Dm / 2 + g.r;
    g.a = g.r / 2;
  } else if (internal) {
    g.Rp = in.D / 2 - g.r;
    // An internal lead radius is half the tool radius if that leaves the lead centre more than a
    // pitch from the axis. With D = 20, d = 12 and p = 2.5, Rp is 4 and 4 - 3 is too little, so a
    // becomes 4 - 2.75 = 1.25.
    g.a = g.Rp - g.r / 2 > in.p ? g.r / 2 : std::fabs(g.Rp - 1.1 * in.p);
  }
  if (!(external || internal) || !(right || left) || g.n < 0) return g;
  // The helix spans exactly Zf to Zf + n p: it may overrun the clear plane, never the
  // shoulder or the hole's bottom, and leaves no part of the thread uncut.
  const bool falls = (right && external) || (left && internal);
  // The side alone fixes the sense of rotation, clockwise round a stud and counterclockwise in a
  // hole; the hand is then made by climbing or falling. A clockwise falling helix is right-handed,
  // and so is a counterclockwise climbing one.
  g.s = falls ? -1 : 1;
  g.z0 = falls ? in.Zf + g.n * in.p : in.Zf;
  g.rot = external ? -1 : 1;
  g.Lx = external ? g.Rp + g.a : g.Rp - g.a;
  g.P1y = external ? g.a : -g.a;
  g.P2y = -g.P1y;
  return g;
}

namespace {

geometry::Segment Line(double x0, double y0, double z0, double x1, double y1, double z1) {
  geometry::Segment s;
  s.SegType = geometry::segtype::kLine;
  s.xyBeg = {x0, y0, z0};
  s.xyEnd = {x1, y1, z1};
  s.UpDown = 0;
  return s;
}

geometry::Segment Helix(std::array<double, 3> b, std::array<double, 3> e, std::array<double, 3> c,
                        double R, int16_t rot) {
  geometry::Segment s;
  s.SegType = kHelixSegType;
  s.xyBeg = b;
  s.xyEnd = e;
  s.xyCent = c;
  s.R = R;
  s.Rot = rot;
  s.UpDown = 1;
  return s;
}

}  // namespace

bool MakeThreadPath(const ThreadInputs& in, std::span<const enginekit::CircleParam> holes,
                    geometry::Contour& path) {
  path = geometry::Contour();
  const ThreadGeometry g = ThreadGeometryOf(in);
  if (g.s == 0 || holes.empty()) return false;
  // Plunge, lead-in, two half arcs a turn, lead-out and retract; a rapid link joins each further
  // hole. Three holes of 4 turns make 3 * 12 + 2 = 38 segments. Compute applies the same formula
  // beforehand to show its own message.
  const double perHole = 2.0 * g.n + 4;
  const double total = holes.size() * perHole + holes.size() - 1;
  if (total > kMaxSegments) return false;
  path.Segm.reserve(static_cast<size_t>(total));
  const double p = in.p, s = g.s, xc = holes[0].xc, yc = holes[0].yc;
  const double Lx = xc + g.Lx, P1y = yc + g.P1y, P2y = yc + g.P2y;
  const double Sx = xc + g.Rp, Wx = xc - g.Rp;
  // The lead arcs keep the helix's slope, a quarter pitch for a quarter turn, and so begin and end
  // beyond its ends. A falling helix from z0 = 0 with p = 2.5 is entered from 0.625.
  const double zIn = g.z0 - s * p / 4;
  path.AddSegment(Line(Lx, P1y, in.Zr, Lx, P1y, zIn));
  path.AddSegment(Helix({Lx, P1y, zIn}, {Sx, yc, g.z0}, {Lx, yc, zIn}, g.a, 1));
  // Each turn is two half arcs, since a whole turn in one arc would begin and end at the same x
  // and y.
  for (int32_t i = 0; i < g.n; ++i) {
    const double z = g.z0 + s * i * p;
    path.AddSegment(
        Helix({Sx, yc, z}, {Wx, yc, z + s * p / 2}, {xc, yc, z + s * p / 4}, g.Rp, g.rot));
    path.AddSegment(Helix({Wx, yc, z + s * p / 2}, {Sx, yc, z + s * p}, {xc, yc, z + s * 3 * p / 4},
                          g.Rp, g.rot));
  }
  // Taken from the last segment, so that with no turns the lead-out still joins the end of the
  // lead-in.
  const double zl = path.Segm[path.NumSegm - 1].xyEnd[2], zOut = zl + s * p / 4;
  path.AddSegment(Helix({Sx, yc, zl}, {Lx, P2y, zOut}, {Lx, yc, zOut}, g.a, 1));
  path.AddSegment(Line(Lx, P2y, zOut, Lx, P2y, in.Zr));
  const int32_t first = path.NumSegm;
  for (size_t k = 1; k < holes.size(); ++k) {
    const double dx = holes[k].xc - xc, dy = holes[k].yc - yc;
    const auto& last = path.Segm[path.NumSegm - 1].xyEnd;
    const auto& start = path.Segm[0].xyBeg;
    path.AddSegment(Line(last[0], last[1], last[2], start[0] + dx, start[1] + dy, start[2]));
    for (int32_t i = 0; i < first; ++i) {
      // Copied before it is shifted, as the first hole's segments are the pattern for every
      // further hole. Heights stay the same, so all holes share the planes of the first.
      geometry::Segment c = path.Segm[i];
      for (auto* pt : {&c.xyBeg, &c.xyEnd, &c.xyCent, &c.xyMid}) {
        (*pt)[0] += dx;
        (*pt)[1] += dy;
      }
      path.AddSegment(c);
    }
  }
  return true;
}

double CentreFeedShare(const ThreadInputs& in, const geometry::Segment& s) {
  if (s.SegType != kHelixSegType) return 0;
  const double r = in.d / 2;
  // Lead arcs have rotation 1 even on a stud, so -1 singles out the external turns. There R =
  // 12.835 with r = 5 gives 12.835 / 7.835 = 1.64; an internal turn with R = 4 and r = 6 gives 4 /
  // 10 = 0.4.
  const bool edgeInside = in.side == "External" && s.Rot == -1;
  const double edge = edgeInside ? s.R - r : s.R + r;
  if (!(s.R > 0) || !(edge > 0) || !std::isfinite(s.R / edge)) return 0;
  return s.R / edge;
}

std::vector<enginekit::ProfilePoint> ThreadProfile(const std::string& side, double D, double p,
                                                   int32_t n) {
  const double R = D / 2, r = (D - 2 * p * std::sin(geometry::kPi / 3)) / 2;
  const bool external = side == "External";
  if (!external && side != "Internal") return {};
  // The external band lies between the stud's teeth and R + p; the internal core runs
  // from the axis out to the teeth of the hole.
  const double rim = external ? R + p : 0, root = external ? R : r, crest = external ? r : R;
  std::vector<enginekit::ProfilePoint> pts;
  pts.reserve(2 * static_cast<size_t>(n) + 3);
  // For an internal thread with D = 20, p = 2.5 and one turn the points are (0, 0), (0, 7.835),
  // (1.25, 10), (2.5, 7.835) and (2.5, 0). The loop stops at the last crest, so the closing root
  // and rim are added after it.
  pts.push_back({0, rim});
  for (int32_t i = 1; i <= n; ++i) {
    pts.push_back({(i - 1) * p, root});
    pts.push_back({(i - 1) * p + p / 2, crest});
  }
  pts.push_back({n * p, root});
  pts.push_back({n * p, rim});
  return pts;
}

}  // namespace threadmill
