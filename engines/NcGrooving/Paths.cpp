// The four grooving toolpaths. Each plunges the blade straight into the stock at stations
// across the tool-position region, then runs two wall passes along the material side of
// the region and, with a finish allowance, two finish passes along its offset.
//
// The radial (turn) and axial (face) cases share the station, chord, plunge and pass logic
// in a frame of two coordinates: u, the axis the stations step along, and d, the depth
// coordinate, which a plunge decreases. Approach, links and return differ per case.
#include <algorithm>
#include <cmath>
#include <optional>

#include "Boolean2D.h"
#include "ComError.h"
#include "ContourGeometry.h"
#include "ContourRoles.h"
#include "CreateOffset.h"
#include "DefineIntersections.h"
#include "Groove.h"
#include "LatheContours.h"
#include "MathConstants.h"
#include "PointIntoContour.h"
#include "RunCleanup.h"

using geometry::ContourRole;
using geometry::RoleText;

namespace grooving {

using geometry::Contour;
using geometry::Segment;
using geometry::SegmentContour;

namespace {

using geometry::tol::kPoint;
const double kTol5 = 10 * kPoint;   // just below 1e-5
const double kTol4 = 100 * kPoint;  // just below 1e-4
using kcam::kPi;
constexpr int16_t kRapid = 0, kFeed = 1;
// Finish-pass moves carry this mark so that they get the finish feed.
constexpr const char* kFinishMark = "Finish";

double EndX(const Contour& c) {
  return c.Segm[c.NumSegm - 1].xyEnd[0];
}
double EndY(const Contour& c) {
  return c.Segm[c.NumSegm - 1].xyEnd[1];
}

// Appends a straight move from the path's end to (x, y).
void LineTo(Contour& path, double x, double y, int16_t kind) {
  path.AddSegment(geometry::lathe::LineMove(EndX(path), EndY(path), x, y, kind));
}

void AppendAll(Contour& path, const Contour& pass, int16_t kind, const char* mark = nullptr) {
  for (int32_t i = 0; i < pass.NumSegm; ++i) {
    Segment s = pass.Segm[i];
    if (kind >= 0) s.UpDown = kind;  // a negative kind keeps the moves' own
    if (mark) s.Type = mark;
    path.AddSegment(s);
  }
}

// The axes of one builder: u along the stations, d the depth a plunge decreases.
struct Frame {
  bool turn = true;  // stations along x, plunges along y
  int sign = 1;      // d = sign × the plunge axis coordinate
  double U(double x, double y) const { return turn ? x : y; }
  double D(double x, double y) const { return sign * (turn ? y : x); }
  void Point(double u, double d, double& x, double& y) const {
    if (turn) {
      x = u;
      y = sign * d;
    } else {
      y = u;
      x = sign * d;
    }
  }
  double DBeg(const Segment& s) const { return D(s.xyBeg[0], s.xyBeg[1]); }
  double DEnd(const Segment& s) const { return D(s.xyEnd[0], s.xyEnd[1]); }
};

// One station's chord: from the outer boundary of the region (start) down in d to the
// next boundary crossing (end).
struct Chord {
  double u = 0, dStart = 0, dEnd = 0;
  bool deleted = false;
  double L() const { return std::fabs(dStart - dEnd); }
};

// Thrown when a count would grow past what one builder may build.
struct TooMany {};

// Whether a plunge takes the blade's tip deeper below the stock it enters than the blade
// reaches from its tip (`reach` 0: the tool does not say). A chord runs from the stock's
// surface to the deepest place of the low corner's centre; the tip goes `below` deeper
// still (the corner radius, and the finish allowance the finish pass takes off).
bool DeeperThanReach(const std::vector<Chord>& plunges, double below, double reach) {
  if (!(reach > 0)) return false;
  for (const auto& c : plunges)
    if (c.L() + below > reach + kTol4) return true;
  return false;
}

// The plunge chords of the region, one per station. Stations lie every about TW/100 over
// the region's u extent narrowed by 1e-5 on each side; the strip of a blade-wide groove
// (`oneStation`) has its one station in its middle.
std::vector<Chord> StationChords(const Frame& f, const Contour& region, double W, bool oneStation) {
  Contour box = region;
  geometry::ContourBoundingBox(box);
  const double uMin = f.turn ? box.xMin : box.yMin, uMax = f.turn ? box.xMax : box.yMax;
  double d0 = f.D(box.xMin, box.yMin), d1 = f.D(box.xMax, box.yMax);
  if (d0 > d1) std::swap(d0, d1);
  const double lo = uMin + kTol5, hi = uMax - kTol5, width = hi - lo;
  const double q = width / (W / 100);
  if (!(q >= 1) && !(oneStation && width >= 0)) return {};
  if (q > kMaxCount) throw TooMany{};
  const int32_t n = q >= 1 && !oneStation ? static_cast<int32_t>(std::floor(q)) : 0;
  const double step = n > 0 ? width / n : 0;
  std::vector<Chord> chords;
  chords.reserve(n + 1);
  Chord prev;
  geometry::DefineIntersections di;
  for (int32_t i = 0; i <= n; ++i) {
    const double u = n > 0 ? lo + i * step : (lo + hi) / 2;
    double x0, y0, x1, y1;
    f.Point(u, d1 + 0.001, x0, y0);
    f.Point(u, d0 - 0.001, x1, y1);
    geometry::IntersTwoCont inter;
    Chord c = prev;
    c.u = u;
    if (di.RunIntersect(SegmentContour(geometry::lathe::LineMove(x0, y0, x1, y1, 0)), region, inter) &&
        inter.NumInt > 1) {
      double top = d0 - 1;
      for (int32_t k = 0; k < inter.NumInt; ++k)
        top = std::max(top, f.D(inter.xInt[k], inter.yInt[k]));
      c.dStart = top;
      double gap = 2 * (d1 - d0) + 1;
      for (int32_t k = 0; k < inter.NumInt; ++k) {
        const double dk = top - f.D(inter.xInt[k], inter.yInt[k]);
        if (dk > kPoint && dk < gap) {
          gap = dk;
          c.dEnd = top - dk;
        }
      }
    }
    chords.push_back(c);
    prev = c;
  }
  return chords;
}

// Keeps a plunge about every 0.9 TW and at both edges of every level of the chord ends
// (and, with `turns`, where the ends turn), then those longer than 0.1 TW.
std::vector<Chord> SelectPlunges(std::vector<Chord> ch, double W, bool turns) {
  const size_t n = ch.size();
  auto e = [&](size_t k) { return ch[k].dEnd; };
  for (size_t a = 0; a < n; ++a) {
    if (ch[a].deleted) continue;
    for (size_t b = a + 1; b < n; ++b) {
      const bool next = b + 1 < n;
      bool stop = false;
      if (next) {
        const double dn = std::fabs(e(b + 1) - e(b)), dp = std::fabs(e(b - 1) - e(b)),
                     da = std::fabs(e(a) - e(b));
        stop = (dn < kPoint && da > kTol4) || (dn > kTol4 && da < kPoint) ||
               (dp < kPoint && dn > kTol4) || (dp > kTol4 && dn < kPoint) ||
               (turns && geometry::SignWithTolerance(e(b) - e(b + 1)) *
                                 geometry::SignWithTolerance(e(b - 1) - e(b)) ==
                             -1);
      }
      if (stop || std::fabs(ch[a].u - ch[b].u) >= 0.9 * W) break;
      ch[b].deleted = true;
    }
  }
  if (n > 0) ch[n - 1].deleted = false;
  std::vector<Chord> out;
  for (const auto& c : ch)
    if (!c.deleted && c.L() > 0.1 * W) out.push_back(c);
  return out;
}

// The plunges with their pecks, retracts and traverses; the first move starts at the
// first plunge's start.
Contour RoughingPath(const Frame& f, const std::vector<Chord>& plunges, double W, double dop) {
  Contour path;
  for (const auto& c : plunges) {
    double sx, sy, ex, ey;
    f.Point(c.u, c.dStart, sx, sy);
    f.Point(c.u, c.dEnd, ex, ey);
    if (path.NumSegm > 0) LineTo(path, sx, sy, kRapid);
    const double G = c.dStart - c.dEnd;
    int64_t pecks = 1;
    if (G - kPoint >= dop && dop >= kPoint) {
      const double q = std::floor(G / dop) + 1;
      if (q > kMaxCount) throw TooMany{};
      pecks = static_cast<int64_t>(q);
    }
    if (pecks == 1) {
      path.AddSegment(geometry::lathe::LineMove(sx, sy, ex, ey, kFeed));
    } else {
      const double u = G / static_cast<double>(pecks);
      double hx = sx, hy = sy;
      for (int64_t k = 0; k < pecks; ++k) {
        double ix, iy, lx, ly;
        const double di = c.dStart - static_cast<double>(k + 1) * u;
        f.Point(c.u, di, ix, iy);
        path.AddSegment(geometry::lathe::LineMove(hx, hy, ix, iy, kFeed));
        if (k + 1 < pecks) {
          f.Point(c.u, di + W / 2, lx, ly);
          path.AddSegment(geometry::lathe::LineMove(ix, iy, lx, ly, kRapid));
        }
        hx = EndX(path);
        hy = EndY(path);
      }
    }
    LineTo(path, sx, sy, kRapid);
  }
  return path;
}

// The boundary segments of the region that border material, as a chain. `rescan`: after
// rotating the chain at a gap, the scan goes on over the rotated chain.
Contour MaterialChain(Contour& region, const Contour& blank, double arcOffset, bool rescan,
                      bool& enclosed) {
  if (geometry::ContourOrientation(region) == -1) geometry::ReverseContour(region);
  Contour chain;
  for (int32_t i = 0; i < region.NumSegm; ++i) {
    const Segment& s = region.Segm[i];
    double px, py;
    if (s.IsLine()) {
      const double a = s.Alp[0];
      px = s.xyBeg[0] + s.L / 2 * std::cos(a) + kTol4 * std::sin(a);
      py = s.xyBeg[1] + s.L / 2 * std::sin(a) - kTol4 * std::cos(a);
    } else {
      double a0 = 0, v = 0;
      geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyMid[0], s.xyMid[1], s.xyCent[0],
                               s.xyCent[1], s.R, s.Rot, a0, v);
      px = s.xyMid[0] + arcOffset * std::sin(v);
      py = s.xyMid[1] - arcOffset * std::cos(v);
    }
    if (geometry::PointInside(blank, px, py) == 1) chain.AddSegment(s);
  }
  auto closed = [&] {
    const auto& a = chain.Segm.front().xyBeg;
    const auto& b = chain.Segm[chain.NumSegm - 1].xyEnd;
    return std::fabs(a[0] - b[0]) < kPoint && std::fabs(a[1] - b[1]) < kPoint;
  };
  if (chain.NumSegm == 0) return chain;
  if (closed()) {
    const int32_t n = chain.NumSegm;
    for (int32_t k = 0; k + 1 < n; ++k) {
      const auto& e = chain.Segm[k].xyEnd;
      const auto& b = chain.Segm[k + 1].xyBeg;
      if (std::fabs(e[0] - b[0]) > kPoint || std::fabs(e[1] - b[1]) > kPoint) {
        std::rotate(chain.Segm.begin(), chain.Segm.begin() + k + 1, chain.Segm.begin() + n);
        if (!rescan) break;
      }
    }
  }
  enclosed = closed();
  return chain;
}

// Pass 1: the chain from its start up to the first segment that climbs out of the
// material (d rising by TW/10 or more); pass 2: the rest, run from the other end.
void TakePasses(const Frame& f, Contour& chain, double W, Contour& pass1, Contour& pass2) {
  pass1 = Contour{};
  pass2 = Contour{};
  for (auto& s : chain.Segm) s.TakePart = false;
  for (int32_t i = 0; i < chain.NumSegm; ++i) {
    Segment& s = chain.Segm[i];
    const double rise = f.DEnd(s) - f.DBeg(s);
    if (-rise <= kPoint && std::fabs(rise) >= W / 10) break;
    pass1.AddSegment(s);
    s.TakePart = true;
  }
  geometry::ReverseContour(chain);
  for (int32_t i = 0; i < chain.NumSegm; ++i) {
    Segment& s = chain.Segm[i];
    if (s.TakePart) continue;
    pass2.AddSegment(s);
    s.TakePart = true;
  }
}

bool FirstOffset(const Contour& from, double value, Contour& out) {
  return geometry::FirstOffsetContour(from, RoleText(ContourRole::External), value, 0, out);
}

void Rederive(Segment& s) {
  if (s.IsLine()) {
    geometry::LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
    s.Alp[1] = s.Alp[0];
    return;
  }
  geometry::ArcMidPoint(s.xyCent[0], s.xyCent[1], s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1],
                        s.R, s.Rot, s.xyMid[0], s.xyMid[1]);
  geometry::ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0], s.xyCent[1],
                           s.R, s.Rot, s.Alp[0], s.Alp[1]);
}

// Moves an end of the finish contour along its direction until it leaves the blank.
void ExtendOutOfBlank(Segment& s, bool start, const Contour& blank, double W) {
  auto& p = start ? s.xyBeg : s.xyEnd;
  const double b = start ? s.Alp[0] + kPi : (s.IsArc() ? s.Alp[1] : s.Alp[0]);
  for (int32_t i = 0; i <= 100000; ++i) {
    double x = p[0] + W / 100 * i * std::cos(b), y = p[1] + W / 100 * i * std::sin(b);
    if (s.IsArc()) {
      const double dx = x - s.xyCent[0], dy = y - s.xyCent[1], len = std::hypot(dx, dy);
      if (len > 0) {
        x = s.xyCent[0] + s.R * dx / len;
        y = s.xyCent[1] + s.R * dy / len;
      }
    }
    if (geometry::PointInside(blank, x, y) != 1) {
      p[0] = x;
      p[1] = y;
      Rederive(s);
      return;
    }
  }
}

// The finish contour: the chain offset by the allowance away from the region, its ends
// carried out of the blank unless the region is enclosed. False when there is none.
bool FinishContour(Contour chain, const Contour& region, const Contour& blank, double finish,
                   double W, bool enclosed, Contour& out) {
  chain.ClickDirection = 1;
  if (!FirstOffset(chain, finish, out)) return false;
  for (const auto& s : out.Segm) {
    const double mx = s.IsLine() ? (s.xyBeg[0] + s.xyEnd[0]) / 2 : s.xyMid[0];
    const double my = s.IsLine() ? (s.xyBeg[1] + s.xyEnd[1]) / 2 : s.xyMid[1];
    if (geometry::PointInside(blank, mx, my) != 1) continue;
    if (geometry::PointInside(region, mx, my) == 1) {
      // The offset went into the region; the other side, or no finish passes at all.
      chain.ClickDirection = -1;
      if (!FirstOffset(chain, finish, out)) return false;
    }
    break;
  }
  CleanContourSegments(out);
  if (out.NumSegm == 0) return false;
  if (!enclosed) {
    ExtendOutOfBlank(out.Segm.front(), true, blank, W);
    ExtendOutOfBlank(out.Segm[out.NumSegm - 1], false, blank, W);
  }
  return true;
}

// Whether a plunge cleared the column at `u`. The way down to a pass that starts beside
// every plunge (the upper flank of a V) runs into stock no move has cut yet, so the blade
// goes down there at feed.
bool Plunged(const std::vector<Chord>& plunges, double u) {
  return std::any_of(plunges.begin(), plunges.end(),
                     [&](const Chord& c) { return std::fabs(c.u - u) < kTol4; });
}

// How the blade climbs out of the groove from the end of `pass` to start the next pass at
// the other wall. A wall pass ends where the plunges already cleared the way up, so a rapid
// will do. A finish pass ends with the blade's side against the other wall's finishing
// allowance, which only the next pass cuts: the blade climbs through it at feed, as the
// internal and back-face grooves always do, never at rapid.
int16_t ClimbAfter(const Contour& pass) {
  return pass.NumSegm > 0 ? kFeed : kRapid;
}

Contour Rectangle(double x0, double y0, double x1, double y1) {
  Contour r;
  r.AddSegment(geometry::lathe::LineMove(x1, y0, x1, y1, 0));
  r.AddSegment(geometry::lathe::LineMove(x1, y1, x0, y1, 0));
  r.AddSegment(geometry::lathe::LineMove(x0, y1, x0, y0, 0));
  r.AddSegment(geometry::lathe::LineMove(x0, y0, x1, y0, 0));
  return r;
}

// Whether a straight move keeps at least `clearance` from the contour.
bool MoveClear(const Contour& c, double x0, double y0, double x1, double y1, double clearance) {
  const Segment m = geometry::lathe::LineMove(x0, y0, x1, y1, 0);
  geometry::IntersTwoCont inter;
  if (geometry::DefineIntersections().RunIntersect(c, SegmentContour(m), inter)) return false;
  if (geometry::lathe::DistanceToContour(c, x0, y0) < clearance ||
      geometry::lathe::DistanceToContour(c, x1, y1) < clearance)
    return false;
  const Contour move = SegmentContour(m);
  auto near = [&](double x, double y) {
    return geometry::lathe::DistanceToContour(move, x, y) < clearance;
  };
  for (const auto& s : c.Segm) {
    if (near(s.xyBeg[0], s.xyBeg[1]) || near(s.xyEnd[0], s.xyEnd[1])) return false;
    if (!s.IsArc()) continue;
    for (int q = 0; q < 4; ++q) {
      const double x = s.xyCent[0] + s.R * std::cos(q * kPi / 2),
                   y = s.xyCent[1] + s.R * std::sin(q * kPi / 2);
      if (geometry::PointInArcSweep(s, x, y) && near(x, y)) return false;
    }
  }
  return true;
}

}  // namespace

double AcrossExtent(const Contour& area, bool turn) {
  Contour box = area;
  geometry::ContourBoundingBox(box);
  return turn ? box.xMax - box.xMin : box.yMax - box.yMin;
}

// The one place across a blade-wide groove, both walls then made by the blade itself.
std::optional<double> BladeWidePosition(const Contour& area, bool turn, double span) {
  Contour box = area;
  geometry::ContourBoundingBox(box);
  const double lo = turn ? box.xMin : box.yMin, across = (turn ? box.xMax : box.yMax) - lo;
  if (!(across < span + kTol5 && across > span - kTol4)) return std::nullopt;
  return lo + (across - span) / 2;
}

// ---- Tool-position regions --------------------------------------------------------------

bool Groove::ToolRegion(PathCase which, Contour& region) {
  if (ContWork.NumSegm == 0 || ContCentreArea.NumSegm == 0) return false;
  const double W = tool.dblToolWidth, r = tool.dblCornerRadiusEff;
  const bool turn = which == PathCase::TurnExternal || which == PathCase::TurnInternal;
  const int axis = turn ? 0 : 1;
  // 1. The reference point: the end of the work contour lower along the axis.
  const auto& f = ContWork.Segm.front().xyBeg;
  const auto& l = ContWork.Segm[ContWork.NumSegm - 1].xyEnd;
  const auto& ref = l[axis] < f[axis] ? l : f;
  // 2. The area shifted back by the blade's corner-to-corner span, nudged across.
  double dx = 0, dy = 0;
  switch (which) {
    case PathCase::TurnExternal:
      dx = 2 * r - W, dy = kPoint;
      break;
    case PathCase::TurnInternal:
      dx = 2 * r - W, dy = -kPoint;
      break;
    case PathCase::Face:
      dx = kPoint, dy = 2 * r - W;
      break;
    case PathCase::BackFace:
      dx = -kPoint, dy = 2 * r - W;
      break;
  }
  // A groove as wide as the blade (within the working tolerance) has one position across
  // it: the blade plunges there and its own width makes both walls. The shift is taken
  // short by a hair so that the positions are a strip the later steps can walk; the path
  // is put back on the one place once built.
  if (BladeWidePosition(ContCentreArea, turn, W - 2 * r)) {
    Contour box = ContCentreArea;
    geometry::ContourBoundingBox(box);
    (turn ? dx : dy) = -((turn ? box.xMax - box.xMin : box.yMax - box.yMin) - 3 * kTol5);
  }
  region = ContCentreArea;
  for (auto& s : region.Segm)
    for (auto* p : {&s.xyBeg, &s.xyEnd, &s.xyCent, &s.xyMid}) {
      (*p)[0] += dx;
      (*p)[1] += dy;
    }
  // 3. Where both corners fit. A copy that nowhere crosses the area lies clear of it: the
  // area is narrower than the blade's span, or thinner than the nudge. Then no position
  // fits, and the copy is left as it is.
  geometry::IntersTwoCont inter;
  if (!geometry::DefineIntersections().RunIntersect(ContCentreArea, region, inter) ||
      inter.NumInt < 1)
    return false;
  // A boolean that fails raises its cause to the path's builder, which fails the operation
  // with it; an intersection that gives nothing is no position.
  geometry::Contours common;
  geometry::Boolean2D().BoolIntersect(ContCentreArea, region, inter, common);
  if (common.NumCont < 1) return false;
  region = common.Cont[0];
  // 4.
  CleanContourSegments(region);
  if (region.NumSegm == 0) return false;
  geometry::RotateContourToNearestVertex(region, ref[0], ref[1]);
  const int16_t want = which == PathCase::TurnInternal ? -1 : 1;
  if (geometry::ContourOrientation(region) != want) geometry::ReverseContour(region);
  // 5. Notches inside the blank narrower than the blade are closed.
  auto candidate = [&](const Segment& S, const Segment& T) {
    switch (which) {
      case PathCase::TurnExternal:
        return S.xyEnd[1] > S.xyBeg[1] + kTol4 && T.xyBeg[1] > T.xyEnd[1] + kTol4;
      case PathCase::TurnInternal:
        return S.xyBeg[1] > S.xyEnd[1] + kTol4 && T.xyEnd[1] > T.xyBeg[1] + kTol4;
      case PathCase::Face:
        return S.xyEnd[0] > S.xyBeg[0] + kTol4 && T.xyBeg[0] > T.xyEnd[0] + kTol4;
      case PathCase::BackFace:
        return S.xyEnd[0] < S.xyBeg[0] + kTol4 && T.xyBeg[0] < T.xyEnd[0] + kTol4;
    }
    return false;
  };
  const int32_t n0 = region.NumSegm;
  int32_t k = 0;
  for (;;) {
    if (region.NumSegm > 2 * n0) return false;
    bool changed = false;
    const int32_t bound = region.NumSegm - 2;
    for (int32_t i = k; i <= bound; ++i) {
      const Segment& S = region.Segm[i];
      const Segment& T = region.Segm[i + 1];
      const double vx = S.xyEnd[0], vy = S.xyEnd[1];
      if (!candidate(S, T) || geometry::PointInside(ContBlank, vx, vy) != 1) continue;
      double px0 = vx + kTol5, py0 = vy + kTol5, px1, py1;
      if (which == PathCase::TurnExternal) py0 = vy - kTol5;
      if (turn) {
        px1 = px0 + W;
        py1 = py0;
      } else {
        px1 = px0;
        py1 = py0 + W;
      }
      Segment probe = geometry::lathe::LineMove(px0, py0, px1, py1, 0);
      probe.Alp[0] = turn ? 0 : kPi / 2;
      probe.L = W;
      geometry::IntersTwoCont hits;
      if (!geometry::DefineIntersections().RunIntersect(region, SegmentContour(probe), hits) ||
          hits.NumInt < 1)
        continue;
      int32_t pick = hits.NumInt - 1;
      for (int32_t h = 0; h < hits.NumInt; ++h)
        if (hits.IndInt1[h] > i + 1) {
          pick = h;
          break;
        }
      const int32_t b = hits.IndInt1[pick];
      double qx = hits.xInt[pick], qy = hits.yInt[pick];
      const auto& E = region.Segm[b].xyEnd;
      int32_t c = b;
      if (std::fabs(E[0] - qx) < kTol4 || (std::fabs(E[1] - qy) < kTol4 && i != b + 1)) {
        qx = E[0];
        qy = E[1];
        c = b + 1;
      }
      Contour rebuilt;
      for (int32_t j = 0; j <= i; ++j) rebuilt.AddSegment(region.Segm[j]);
      rebuilt.AddSegment(geometry::lathe::LineMove(vx, vy, qx, qy, 0));
      for (int32_t j = c; j < region.NumSegm; ++j) {
        Segment s = region.Segm[j];
        if (j == c) {
          s.xyBeg[0] = qx;
          s.xyBeg[1] = qy;
          if (s.IsLine())
            geometry::LineLengthAngle(qx, qy, s.xyEnd[0], s.xyEnd[1], s.L, s.Alp[0]);
          else
            Rederive(s);
        }
        rebuilt.AddSegment(s);
      }
      rebuilt.ClickDirection = region.ClickDirection;
      region.Segm = std::move(rebuilt.Segm);
      region.NumSegm = rebuilt.NumSegm;
      k = i + 2;
      changed = true;
      break;
    }
    if (!changed) return true;
  }
}

int32_t Groove::WhyNoRegion(bool turn) const {
  const double span = tool.dblToolWidth - 2 * tool.dblCornerRadiusEff;
  const double bare =
      acrossWithoutFinish >= 0 ? acrossWithoutFinish : AcrossExtent(ContCentreArea, turn);
  if (ContCentreArea.NumSegm > 0 && bare <= span - kTol4)
    return turn ? text::kTurnNarrower : text::kFaceNarrower;
  if (ContCentreArea.NumSegm > 0 && AcrossExtent(ContCentreArea, turn) <= span - kTol4)
    return turn ? text::kTurnNarrowerWithFinish : text::kFaceNarrowerWithFinish;
  return turn ? text::kTurnFailed : text::kFaceFailed;
}

// ---- The builders -----------------------------------------------------------------------

int32_t Groove::BuildPath(PathCase which) {
  const bool turn = which == PathCase::TurnExternal || which == PathCase::TurnInternal;
  const int32_t failed = turn ? text::kTurnFailed : text::kFaceFailed;
  try {
    return BuildPathOrThrow(which);
  } catch (const TooMany&) {
    return text::kTooManyMoves;
  } catch (const std::exception& e) {
    // The path's own message says it failed; the cause goes with the operation.
    SetLastFailure(com::FailureOf(e, kProgId));
    return failed;
  }
}

int32_t Groove::BuildPathOrThrow(PathCase which) {
  const bool turn = which == PathCase::TurnExternal || which == PathCase::TurnInternal;
  const int32_t failed = turn ? text::kTurnFailed : text::kFaceFailed;
  Frame f;
  f.turn = turn;
  f.sign = (which == PathCase::TurnExternal || which == PathCase::Face) ? 1 : -1;
  const double W = tool.dblToolWidth, r = tool.dblCornerRadiusEff;
  const double dop = Num("CAM_TurningDepthOnPass");
  // A blade-wide groove's allowance is on its floor alone, taken by the finish plunge.
  const double finish = floorAllowance > 0 ? 0 : Num("CAM_TurningFinishThickness");
  const double Zs = Num("CAM_TurningStartPointZ"), Rs = Num("CAM_TurningStartPointX") / 2;
  const double clearance = r + 1e-4;

  Contour region;
  if (!ToolRegion(which, region)) return WhyNoRegion(turn);
  Contour rbox = region;
  geometry::ContourBoundingBox(rbox);
  Contour bbox = ContBlank;
  geometry::ContourBoundingBox(bbox);
  Contour wbox = ContWork;
  geometry::ContourBoundingBox(wbox);

  // Stations, chords and plunges.
  const std::optional<double> bladeWide = BladeWidePosition(ContCentreArea, turn, W - 2 * r);
  std::vector<Chord> plunges = SelectPlunges(StationChords(f, region, W, bladeWide.has_value()), W,
                                             which == PathCase::TurnInternal);
  if (plunges.empty()) return failed;
  if (DeeperThanReach(plunges, r + std::max(finish, 0.0), tool.dblToolHeadLength))
    return turn ? text::kTurnTooDeep : text::kFaceTooDeep;
  // The rough plunge of a blade-wide groove stops the allowance short of the floor.
  if (bladeWide && floorAllowance > 0)
    for (auto& c : plunges) c.dEnd = std::min(c.dEnd + floorAllowance, c.dStart);
  double lift = W / 2;
  if (which == PathCase::TurnInternal || which == PathCase::Face) lift = W;
  for (auto& c : plunges) c.dStart += lift;

  // High-approach mode: stock above the region's top corners (external turn grooves).
  bool high = false;
  double safe = bbox.yMax + W;
  if (which == PathCase::TurnExternal) {
    const double h = (bbox.yMax - bbox.yMin) + 2 * W;
    for (double x : {rbox.xMax - kTol5, rbox.xMin + kTol5}) {
      geometry::IntersTwoCont inter;
      const double y0 = rbox.yMax + kTol5;
      if (geometry::DefineIntersections().RunIntersect(
              SegmentContour(geometry::lathe::LineMove(x, y0, x, y0 + h, 0)), ContNewBlank, inter))
        high = true;
    }
    if (high) safe = wbox.yMax + W;
  }

  // The side of the region that borders material.
  bool enclosed = false;
  Contour chain = MaterialChain(region, ContBlank, which == PathCase::TurnExternal ? 0.01 : kTol4,
                                which != PathCase::TurnExternal, enclosed);
  if (chain.NumSegm == 0) return failed;
  if (enclosed) {
    // Every plunge starts beyond the whole work contour.
    const double d = std::max(f.D(wbox.xMin, wbox.yMin), f.D(wbox.xMax, wbox.yMax)) + W;
    for (auto& c : plunges) c.dStart = d;
  }
  const Contour rough = RoughingPath(f, plunges, W, dop);
  if (rough.NumSegm == 0) return failed;

  Contour wall1, wall2;
  TakePasses(f, chain, W, wall1, wall2);
  // In a blade-wide groove both wall passes come down the one place across it: the first is
  // the finish plunge to the floor, the second would only repeat it.
  const char* wallMark = nullptr;
  if (bladeWide && floorAllowance > 0) {
    if (wall1.NumSegm == 0) std::swap(wall1, wall2);
    wall2 = Contour{};
    wallMark = kFinishMark;
  }
  geometry::MergeCollinearSegments(chain, 1e-4);
  chain.Segm.resize(static_cast<size_t>(chain.NumSegm));
  Contour fin1, fin2;
  if (finish > kTol4) {
    geometry::ReverseContour(chain);
    Contour fc;
    if (FinishContour(chain, region, ContBlank, finish, W, enclosed, fc))
      TakePasses(f, fc, W, fin1, fin2);
  }

  // Assembly.
  Contour path;
  const double x0 = rough.Segm.front().xyBeg[0], y0 = rough.Segm.front().xyBeg[1];
  auto start = [&](double x, double y) {
    path = Contour{};
    path.AddSegment(geometry::lathe::LineMove(Zs, Rs, x, y, kRapid));
  };
  auto viaSafe = [&](double toX, double toY) {
    LineTo(path, EndX(path), safe, kRapid);
    LineTo(path, toX, safe, kRapid);
    LineTo(path, toX, toY, kRapid);
  };
  // Along the start radius only when the blade's corners stay clear of the stock, else
  // through the safe height; then onto the first plunge.
  auto approachAtRadius = [&](bool viaSafeHeight) {
    if (viaSafeHeight || !MoveClear(ContBlank, Zs, Rs, x0, Rs, clearance)) {
      start(Zs, safe);
      LineTo(path, x0, safe, kRapid);
    } else {
      start(x0, Rs);
    }
    LineTo(path, x0, y0, kRapid);
    AppendAll(path, rough, -1);
  };
  switch (which) {
    case PathCase::TurnExternal: {
      approachAtRadius(high);
      auto retractAt = [&](double y) { LineTo(path, EndX(path), y, kRapid); };
      // `climb`: how the blade leaves the end of the pass before (see ClimbAfter).
      auto linkAbove = [&](const Contour& pass, int16_t climb) {
        const double t = pass.Segm[0].xyBeg[0], o = pass.Segm[0].xyBeg[1];
        LineTo(path, EndX(path), o + W / 2, climb);
        LineTo(path, t, o + W / 2, kRapid);
        LineTo(path, t, o, kFeed);
      };
      auto linkPass1 = [&](const Contour& pass) {
        const double t = pass.Segm[0].xyBeg[0], o = pass.Segm[0].xyBeg[1];
        if (o + kPoint >= EndY(path)) {
          LineTo(path, EndX(path), o, kRapid);
          LineTo(path, t, o, kRapid);
        } else {
          LineTo(path, t, EndY(path), kRapid);
          LineTo(path, t, o, Plunged(plunges, t) ? kRapid : kFeed);
        }
      };
      auto linkFinish1 = [&](const Contour& pass) {
        const double t = pass.Segm[0].xyBeg[0], o = pass.Segm[0].xyBeg[1];
        LineTo(path, t, EndY(path), kRapid);
        LineTo(path, t, o, kFeed);
      };
      bool retracted = false;
      if (wall1.NumSegm > 0) {
        linkPass1(wall1);
        AppendAll(path, wall1, kFeed, wallMark);
        retracted = false;
      }
      if (wall2.NumSegm > 0) {
        const double o = wall2.Segm[0].xyBeg[1];
        linkAbove(wall2, kRapid);
        AppendAll(path, wall2, kFeed, wallMark);
        retractAt(enclosed ? wbox.yMax + W : o + W);
        retracted = true;
      }
      if (fin1.NumSegm > 0) {
        linkFinish1(fin1);
        AppendAll(path, fin1, kFeed, kFinishMark);
        retracted = false;
      }
      if (fin2.NumSegm > 0) {
        const double o = fin2.Segm[0].xyBeg[1];
        linkAbove(fin2, ClimbAfter(fin1));
        AppendAll(path, fin2, kFeed, kFinishMark);
        retractAt(o + W);
        retracted = true;
      }
      const double v = EndY(path);
      if (Rs > v) {
        LineTo(path, EndX(path), Rs, kRapid);
        if (high || !MoveClear(ContBlank, EndX(path), Rs, Zs, Rs, clearance)) {
          if (high) path.Segm.resize(--path.NumSegm);
          viaSafe(Zs, Rs);
        } else {
          LineTo(path, Zs, Rs, kRapid);
        }
      } else {
        // Climb from the last cut: only a retract of the last pass is taken back.
        if (retracted) path.Segm.resize(--path.NumSegm);
        viaSafe(Zs, Rs);
      }
      break;
    }
    case PathCase::TurnInternal: {
      start(Zs, y0);
      LineTo(path, x0, y0, kRapid);
      AppendAll(path, rough, -1);
      double retreatY = EndY(path);
      auto link1 = [&](const Contour& pass, const char* mark) {
        const double t = pass.Segm[0].xyBeg[0], o = pass.Segm[0].xyBeg[1];
        LineTo(path, t, EndY(path), kRapid);
        LineTo(path, t, o, kFeed);
        AppendAll(path, pass, kFeed, mark);
        retreatY = o - W;
      };
      auto link2 = [&](const Contour& pass, const char* mark, double descent) {
        const double t = pass.Segm[0].xyBeg[0], o = pass.Segm[0].xyBeg[1];
        LineTo(path, EndX(path), o - W / 2, kFeed);
        LineTo(path, t, o - W / 2, kRapid);
        LineTo(path, t, o, kFeed);
        AppendAll(path, pass, kFeed, mark);
        LineTo(path, EndX(path), o - descent, kFeed);
        retreatY = o - W;
      };
      if (wall1.NumSegm > 0) link1(wall1, wallMark);
      if (wall2.NumSegm > 0) link2(wall2, wallMark, W / 2);
      if (fin1.NumSegm > 0) link1(fin1, kFinishMark);
      if (fin2.NumSegm > 0) link2(fin2, kFinishMark, W);
      // The retreat runs along the axis a tool width below the last pass's start.
      LineTo(path, EndX(path), retreatY, kRapid);
      LineTo(path, Zs, retreatY, kRapid);
      LineTo(path, Zs, Rs, kRapid);
      break;
    }
    case PathCase::Face: {
      start(Zs, y0);
      LineTo(path, x0, y0, kRapid);
      AppendAll(path, rough, -1);
      const double X = rbox.xMax + W;
      auto link = [&](const Contour& pass, const char* mark, bool first, int16_t climb) {
        const double h = pass.Segm[0].xyBeg[0], o = pass.Segm[0].xyBeg[1];
        if (first) {
          LineTo(path, EndX(path), o, kRapid);
        } else {
          LineTo(path, X, EndY(path), climb);
          LineTo(path, X, o, kRapid);
        }
        LineTo(path, h, o, kFeed);
        AppendAll(path, pass, kFeed, mark);
      };
      if (wall1.NumSegm > 0) link(wall1, wallMark, true, kRapid);
      if (wall2.NumSegm > 0) link(wall2, wallMark, false, kRapid);
      if (fin1.NumSegm > 0) link(fin1, kFinishMark, false, kRapid);
      if (fin2.NumSegm > 0) link(fin2, kFinishMark, false, ClimbAfter(fin1));
      LineTo(path, Zs, EndY(path), kRapid);
      LineTo(path, Zs, Rs, kRapid);
      break;
    }
    case PathCase::BackFace: {
      approachAtRadius(false);
      auto link1 = [&](const Contour& pass, const char* mark) {
        const double h = pass.Segm[0].xyBeg[0], o = pass.Segm[0].xyBeg[1];
        LineTo(path, EndX(path), o, kRapid);
        LineTo(path, h, o, kFeed);
        AppendAll(path, pass, kFeed, mark);
      };
      auto link2 = [&](const Contour& pass, const char* mark) {
        const double h = pass.Segm[0].xyBeg[0], o = pass.Segm[0].xyBeg[1];
        LineTo(path, h - W / 2, EndY(path), kFeed);
        LineTo(path, h - W / 2, o, kRapid);
        LineTo(path, h, o, kFeed);
        AppendAll(path, pass, kFeed, mark);
        LineTo(path, h - W / 2, EndY(path), kFeed);
      };
      if (wall1.NumSegm > 0) link1(wall1, wallMark);
      if (wall2.NumSegm > 0) link2(wall2, wallMark);
      if (fin1.NumSegm > 0) link1(fin1, kFinishMark);
      if (fin2.NumSegm > 0) link2(fin2, kFinishMark);
      LineTo(path, EndX(path), Rs, kRapid);
      const double u = EndX(path);
      if (!MoveClear(ContBlank, u, Rs, Zs, Rs, clearance)) {
        viaSafe(Zs, Rs);
      } else {
        LineTo(path, Zs, Rs, kRapid);
      }
      break;
    }
  }
  // A blade-wide groove: every position on the strip is the one place across it.
  if (const auto at = bladeWide) {
    const double lo = turn ? rbox.xMin : rbox.yMin, hi = turn ? rbox.xMax : rbox.yMax;
    for (auto& s : path.Segm) {
      if (!s.IsLine()) continue;
      for (auto* p : {&s.xyBeg, &s.xyEnd}) {
        double& u = (*p)[turn ? 0 : 1];
        if (u > lo - kTol5 && u < hi + kTol5) u = *at;
      }
      Rederive(s);
    }
  }
  DropShortLines(path);
  // A dropped link shorter than 1e-5 leaves a gap that small: the next line starts where
  // the tool is, so the program never jumps.
  for (int32_t i = 1; i < path.NumSegm; ++i) {
    Segment& s = path.Segm[i];
    const auto& e = path.Segm[i - 1].xyEnd;
    if (!s.IsLine() || (s.xyBeg[0] == e[0] && s.xyBeg[1] == e[1])) continue;
    s.xyBeg[0] = e[0];
    s.xyBeg[1] = e[1];
    Rederive(s);
  }
  ToolPath = path;

  // The stock the cutting edge never reached stays: the work area is clipped at the
  // deepest feed position less the corner radius.
  double deepest = 1e300;
  for (const auto& s : path.Segm)
    if (s.UpDown == kFeed) deepest = std::min({deepest, f.DBeg(s), f.DEnd(s)});
  if (deepest < 1e299) {
    const double floor = deepest - r - kTol4;
    double ax, ay, bx, by;
    f.Point(0, floor, ax, ay);
    const double xL = bbox.xMin - 1, xR = bbox.xMax + 1, yB = bbox.yMin - 1, yT = bbox.yMax + 1;
    Contour rect;
    switch (which) {
      case PathCase::TurnExternal:
        rect = Rectangle(xL, yB, xR, ay);
        break;
      case PathCase::TurnInternal:
        rect = Rectangle(xL, ay, xR, yT);
        break;
      case PathCase::Face:
        rect = Rectangle(xL, yB, ax, yT);
        break;
      case PathCase::BackFace:
        rect = Rectangle(ax, yB, xR, yT);
        break;
    }
    (void)bx;
    (void)by;
    ClipToReached(rect);
  }
  return 0;
}

void Groove::ClipToReached(const Contour& rect) {
  geometry::DefineIntersections di;
  geometry::Boolean2D b2d;
  geometry::IntersTwoCont inter;
  if (!di.RunIntersect(ContWorkArea, rect, inter)) return;
  geometry::Contours left;
  if (!b2d.BoolSubtract(ContWorkArea, rect, inter, left) || left.NumCont < 1) return;
  ContWorkArea = left.Cont[0];
  CleanContourSegments(ContWorkArea);
  Contour grown;
  if (!FirstOffset(ContWorkArea, 1e-4, grown)) return;
  CleanContourSegments(grown);
  geometry::IntersTwoCont inter2;
  if (!di.RunIntersect(ContBlank, grown, inter2)) return;
  geometry::Contours rest;
  if (!b2d.BoolSubtract(ContBlank, grown, inter2, rest) || rest.NumCont < 1) return;
  ContNewBlank = rest.Cont[0];
}

std::vector<double> Groove::MoveFeeds() const {
  std::vector<double> feeds(ToolPath.NumSegm, 0.0);
  const double feed = Num("CAM_TurningFinishFeed");
  for (int32_t i = 0; i < ToolPath.NumSegm; ++i)
    if (ToolPath.Segm[i].Type == kFinishMark && std::isfinite(feed) && feed > 0) feeds[i] = feed;
  return feeds;
}

}  // namespace grooving
