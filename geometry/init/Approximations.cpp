// Ellipses, elliptic arcs and spline curves as lines and arcs.
#include <algorithm>
#include <cmath>
#include <string>

#include "ComError.h"
#include "ContourGeometry.h"
#include "ContourHealing.h"
#include "Curves.h"
#include "DefineIntersections.h"
#include "Drawing.h"
#include "Graphic.h"
#include "InitializeContourInternal.h"
#include "Nurbs.h"

namespace geometry::init {

namespace {

[[noreturn]] void Fail(const std::string& reason) {
  throw com::ComError(com::E_INVALIDARG, reason, ids::kInitializeContour.progId);
}

Segment Line(double x1, double y1, double x2, double y2) {
  Segment s;
  s.SegType = segtype::kLine;
  s.xyBeg = {x1, y1, 0};
  s.xyEnd = {x2, y2, 0};
  double a = 0;
  LineLengthAngle(x1, y1, x2, y2, s.L, a);
  s.Alp[0] = s.Alp[1] = a;
  return s;
}

void LinesThrough(const PointList& pts, std::vector<Segment>& out) {
  out.clear();
  for (int32_t k = 0; k + 1 < pts.PointCount; ++k)
    out.push_back(Line(pts.X[static_cast<size_t>(k)], pts.Y[static_cast<size_t>(k)],
                       pts.X[static_cast<size_t>(k + 1)], pts.Y[static_cast<size_t>(k + 1)]));
}

struct Ellipse {
  double xc, yc, xA, yA, r, a, b, theta;
  bool full;
};

// The host's description with its first axis made the longer one when `exchange`.
Ellipse ReadEllipse(const host::Graphic& g, bool exchange) {
  std::array<double, 11> p = g.ArcParameters();
  for (int i : {0, 1, 3, 4, 6, 7, 8})
    if (!std::isfinite(p[static_cast<size_t>(i)])) Fail("the ellipse's parameters are not numbers");
  Ellipse e{p[0], p[1], p[3], p[4], p[6], 0, 0, 0, p[9] == 1};
  e.a = std::hypot(e.xA - e.xc, e.yA - e.yc);
  if (!(e.a >= 1e-6)) Fail("the ellipse's axis end lies on its centre");
  if (!(e.r > 0)) Fail("the ellipse's axis ratio is not positive");
  e.b = e.a * e.r;
  if (exchange && e.r > 1) {
    double c0 = (e.xA - e.xc) / e.a, s0 = (e.yA - e.yc) / e.a;
    e.xA = e.xc - e.b * s0;
    e.yA = e.yc + e.b * c0;
    e.a = e.b;
    e.b = e.b / e.r;
  }
  e.theta = AngleFromSinCos((e.yA - e.yc) / e.a, (e.xA - e.xc) / e.a);
  return e;
}

void Turn(std::array<double, 3>& p, double theta, double tol) {
  double rho = std::hypot(p[0], p[1]);
  if (rho <= tol) return;
  double phi = AngleFromSinCos(p[1] / rho, p[0] / rho) + theta;
  p[0] = rho * std::cos(phi);
  p[1] = rho * std::sin(phi);
}

void Retrim(Segment& s) {
  if (s.IsLine()) {
    double a = 0;
    LineLengthAngle(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.L, a);
    s.Alp[0] = s.Alp[1] = a;
  } else {
    ArcMidPoint(s.xyCent[0], s.xyCent[1], s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.R,
                s.Rot, s.xyMid[0], s.xyMid[1]);
    ArcEndTangents(s.xyBeg[0], s.xyBeg[1], s.xyEnd[0], s.xyEnd[1], s.xyCent[0], s.xyCent[1], s.R,
                   s.Rot, s.Alp[0], s.Alp[1]);
  }
}

// The segment of the closed polygon W that the ray from the centre through P crosses.
// At a shared vertex the start of an arc takes the segment that leaves the vertex, its
// end the segment that arrives there.
int32_t SegmentOnRay(const Contour& W, double xc, double yc, double xP, double yP, bool isStart) {
  if (std::hypot(xP - xc, yP - yc) < 1e-6) Fail("the elliptic arc's end lies on its centre");
  Contour ray;
  ray.AddSegment(Line(xc, yc, xc + 1.5 * (xP - xc), yc + 1.5 * (yP - yc)));
  IntersTwoCont inter;
  DefineIntersections di;
  if (!di.RunIntersect(W, ray, inter) || inter.NumInt < 1)
    Fail("the elliptic arc's end does not meet the approximated ellipse");
  const int32_t n = W.NumSegm;
  int32_t i = inter.IndInt1[0];
  double x = inter.xInt[0], y = inter.yInt[0];
  const Segment& s = W.Segm[static_cast<size_t>(i)];
  auto near = [&](const std::array<double, 3>& q) { return std::hypot(q[0] - x, q[1] - y) < 1e-6; };
  if (near(s.xyBeg)) return isStart ? i : (i + n - 1) % n;
  if (near(s.xyEnd)) return isStart ? (i + 1) % n : i;
  return i;
}

// The angle of P past the start of arc S in its direction.
double AlongArc(const Segment& S, double xP, double yP) {
  double xc = S.xyCent[0], yc = S.xyCent[1];
  double c = (S.xyBeg[0] - xc) / S.R, s = (S.xyBeg[1] - yc) / S.R;
  double rho = std::hypot(xP - xc, yP - yc);
  if (!(rho > 0)) return 0;
  double phi =
      AngleFromSinCos(((yP - yc) * c - (xP - xc) * s) / rho, ((yP - yc) * s + (xP - xc) * c) / rho);
  return S.Rot == -1 ? kTwoPi - phi : phi;
}

// How many equal parameter steps keep the chords of the ellipse (semi-axes a, b along
// its parameter) from u0 to u1 within `allowed` of it. A chord strays from a curve by
// at most an eighth of the squared step times the largest second derivative, here
// sqrt(b^2 + (a^2 - b^2) cos^2 u) over the steps.
int32_t ChordSteps(double a, double b, double u0, double u1, double allowed) {
  double c0 = std::cos(u0), c1 = std::cos(u1);
  double cos2 = std::max(c0 * c0, c1 * c1);
  if (std::floor(std::min(u0, u1) / kPi) != std::floor(std::max(u0, u1) / kPi)) cos2 = 1;
  double second = std::sqrt(b * b + std::fabs(a * a - b * b) * cos2);
  double h = std::fabs(u1 - u0);
  if (!(second > 0) || !(h > 0)) return 1;
  allowed = std::max(allowed, 1e-7 * std::max(std::fabs(a), std::fabs(b)));
  double most = std::sqrt(8 * allowed / second);
  // An ellipse far larger than any machine's travel (or with values that are not finite)
  // would ask for more lines than memory holds: beyond 10 m the accuracy grows with the
  // size, and a step splits into no more than kMostSplits.
  constexpr double kMostSplits = 1024;
  double steps = std::ceil(h / most - 1e-9);
  if (!std::isfinite(steps)) return 1;  // semi-axes whose squares overflow
  if (steps > kMostSplits) steps = kMostSplits;
  return std::max<int32_t>(1, static_cast<int32_t>(steps));
}

}  // namespace

void ApproximateEllipseByArcs(const host::Graphic& Gr, Contour& Cont, bool bendShortLines,
                              double tolerance) {
  Cont.ClearSegments();
  Ellipse e = ReadEllipse(Gr, true);
  if (Gr.Vertices().Count() < 3) Fail("an ellipse needs its start and end vertices");
  host::Point3 v1 = Gr.Vertices().Point(1), v2 = Gr.Vertices().Point(2);
  const double D = 2 * e.a;
  const int N = D < 1 ? 36 : D < 20 ? 60 : D < 100 ? 100 : D < 1000 ? 164 : 180;
  const double delta = kTwoPi / N;
  double p = e.r <= 0.1 ? 4.9 - 22 * e.r : 3.05 - 3.5 * e.r;
  if (p < 1) p = 1;
  auto u = [&](double t) { return kHalfPi * std::pow(std::max(0.0, 2 * t / kPi), p); };
  // The given count is the least: a line that would stray from the ellipse by more than
  // the drawing's accuracy is split into equal parameter steps. Lines bent into arcs keep
  // the given count.
  const double allowed = bendShortLines ? 1e300 : DrawingAccuracy(Gr);
  std::vector<Segment> q1;
  for (double t = delta; t <= kHalfPi + tolerance; t += delta) {
    double u0 = u(t - delta), u1 = u(t);
    int32_t m = ChordSteps(e.a, e.b, u0, u1, allowed);
    double xs = e.a * std::cos(u0), ys = e.b * std::sin(u0);
    for (int32_t k = 1; k <= m; ++k) {
      double uk = k == m ? u1 : u0 + (u1 - u0) * k / m;
      double xk = e.a * std::cos(uk), yk = e.b * std::sin(uk);
      q1.push_back(Line(xs, ys, xk, yk));
      xs = xk;
      ys = yk;
    }
  }
  // The other quadrants mirror the first: across the y axis, the x axis, the y axis.
  std::vector<Segment> all = q1, prev = q1;
  for (int quadrant = 2; quadrant <= 4; ++quadrant) {
    std::vector<Segment> next;
    for (auto it = prev.rbegin(); it != prev.rend(); ++it) {
      double sx = quadrant == 3 ? 1 : -1, sy = quadrant == 3 ? -1 : 1;
      next.push_back(
          Line(sx * it->xyEnd[0], sy * it->xyEnd[1], sx * it->xyBeg[0], sy * it->xyBeg[1]));
    }
    all.insert(all.end(), next.begin(), next.end());
    prev = std::move(next);
  }
  for (const auto& s : all) Cont.AddSegment(s);
  if (bendShortLines) ConvertShortLinesToArcs(Cont, 2 * e.a);
  for (int32_t i = 0; i < Cont.NumSegm; ++i) {
    Segment& s = Cont.Segm[static_cast<size_t>(i)];
    for (auto* pt : {&s.xyBeg, &s.xyEnd, &s.xyCent, &s.xyMid}) {
      Turn(*pt, e.theta, tolerance);
      (*pt)[0] += e.xc;
      (*pt)[1] += e.yc;
    }
    for (int k = 0; k < 2; ++k) {
      s.Alp[static_cast<size_t>(k)] += e.theta;
      if (s.Alp[static_cast<size_t>(k)] > kTwoPi) s.Alp[static_cast<size_t>(k)] -= kTwoPi;
    }
  }
  if (e.full) return;

  const Contour W = Cont;
  int32_t i1 = SegmentOnRay(W, e.xc, e.yc, v1.x, v1.y, true);
  int32_t i2 = SegmentOnRay(W, e.xc, e.yc, v2.x, v2.y, false);
  Contour out;
  if (i1 < i2) {
    for (int32_t i = i1; i <= i2; ++i) out.AddSegment(W.Segm[static_cast<size_t>(i)]);
  } else if (i2 < i1) {
    for (int32_t i = i1; i < W.NumSegm; ++i) out.AddSegment(W.Segm[static_cast<size_t>(i)]);
    for (int32_t i = 0; i <= i2; ++i) out.AddSegment(W.Segm[static_cast<size_t>(i)]);
  } else {
    const Segment& S = W.Segm[static_cast<size_t>(i1)];
    bool ahead = false;
    if (S.IsLine()) {
      double dx = std::cos(S.Alp[0]), dy = std::sin(S.Alp[0]);
      double s1 = (v1.x - S.xyBeg[0]) * dx + (v1.y - S.xyBeg[1]) * dy;
      double s2 = (v2.x - S.xyBeg[0]) * dx + (v2.y - S.xyBeg[1]) * dy;
      ahead = s2 > s1;
    } else {
      ahead = AlongArc(S, v2.x, v2.y) > AlongArc(S, v1.x, v1.y);
    }
    if (ahead) {
      out.AddSegment(S);
    } else {
      // Once around the ellipse, starting and ending on S.
      out = W;
      RotateContourToNearestVertex(out, S.xyBeg[0], S.xyBeg[1]);
      out.AddSegment(Segment(out.Segm[0]));
    }
  }
  Segment& first = out.Segm[0];
  first.xyBeg = {v1.x, v1.y, 0};
  Retrim(first);
  Segment& last = out.Segm[static_cast<size_t>(out.NumSegm - 1)];
  last.xyEnd = {v2.x, v2.y, 0};
  Retrim(last);
  Cont.NumSegm = out.NumSegm;
  Cont.Segm = std::move(out.Segm);
}

void ApproximateEllipseByLines(const host::Graphic& Gr, std::vector<Segment>& WorkSegments,
                               PointList& Points, double closureTolerance) {
  if (Gr.Vertices().Count() < 3) Fail("an ellipse needs its start and end vertices");
  host::Point3 v1 = Gr.Vertices().Point(1), v2 = Gr.Vertices().Point(2);
  bool closed =
      std::fabs(v1.x - v2.x) < closureTolerance && std::fabs(v1.y - v2.y) < closureTolerance;
  Ellipse e = ReadEllipse(Gr, false);
  std::array<double, 11> p = Gr.ArcParameters();
  double t0 = p[7], t1 = p[8];
  if (t0 > t1) t0 -= kTwoPi;
  int32_t n = closed ? 60 : static_cast<int32_t>(std::fabs(t1 - t0) / kTwoPi * 60);
  if (n == 0) n = 1;
  // The given count is the least; more equal steps keep every line within the accuracy.
  n = std::max(n, ChordSteps(e.a, e.b, 0, std::fabs(t1 - t0), DrawingAccuracy(Gr)));
  double step = (t1 - t0) / n;
  double ct = std::cos(e.theta), st = std::sin(e.theta);
  Points = PointList{};
  for (int32_t k = 0; k <= n; ++k) {
    double t = t0 + k * step;
    double x = e.a * std::cos(t), y = e.b * std::sin(t);
    Points.X.push_back(e.xc + x * ct - y * st);
    Points.Y.push_back(e.yc + x * st + y * ct);
  }
  if (closed) {
    Points.X.back() = Points.X.front();
    Points.Y.back() = Points.Y.front();
  }
  Points.PointCount = n + 1;
  LinesThrough(Points, WorkSegments);
}

namespace {

// The polyline child of a curve: the first "GRAPHIC" child.
const host::Graphic* CurvePolyline(const host::Graphic& Gr, bool lastChildOtherwise) {
  const host::Graphics& kids = Gr.Graphics();
  for (int32_t i = 0; i < kids.Count(); ++i)
    if (kids.Item(i)->TypeName() == "GRAPHIC") return kids.Item(i).get();
  if (lastChildOtherwise && kids.Count() > 0) return kids.Item(kids.Count() - 1).get();
  Fail("the curve has no polyline child");
}

void ReadPoints(const host::Graphic& src, PointList& pts) {
  pts = PointList{};
  const host::Vertices& v = src.Vertices();
  for (int32_t i = 0; i < v.Count(); ++i) {
    host::Point3 q = v.Point(i);
    if (!std::isfinite(q.x) || !std::isfinite(q.y))
      Fail("vertex " + std::to_string(i) + " of the curve's polyline is not a number");
    pts.X.push_back(q.x);
    pts.Y.push_back(q.y);
  }
  pts.PointCount = v.Count();
}

}  // namespace

void ApproximateCurveByArcs(const host::Graphic& Gr, Contour& Cont, double minEdge) {
  Cont.ClearSegments();
  // A curve that keeps its exact definition is fitted with arcs within its accuracy.
  if (auto nurbs = host::SplineNurbs(Gr)) {
    if (auto fitted = TryFitBiarcs(nurbs->Curve().BezierPieces(), nurbs->Tolerance(), minEdge)) {
      for (const Segment& s : *fitted) Cont.AddSegment(s);
      return;
    }
  }
  PointList pts;
  ReadPoints(*CurvePolyline(Gr, false), pts);
  for (int32_t i = 1; i < pts.PointCount; ++i) {
    double x0 = pts.X[static_cast<size_t>(i - 1)], y0 = pts.Y[static_cast<size_t>(i - 1)];
    double x1 = pts.X[static_cast<size_t>(i)], y1 = pts.Y[static_cast<size_t>(i)];
    if (std::hypot(x1 - x0, y1 - y0) > minEdge) Cont.AddSegment(Line(x0, y0, x1, y1));
  }
  host::Box3 box = Gr.BoundingBox();
  double ref = box.IsEmpty() ? 0 : std::max({0.0, box.max.x - box.min.x, box.max.y - box.min.y});
  ConvertShortLinesToArcs(Cont, ref);
}

void ApproximateCurveByLines(const host::Graphic& Gr, std::vector<Segment>& WorkSegments,
                             PointList& Points) {
  if (Gr.TypeName() == "WFW30CURVE") {
    ReadPoints(*CurvePolyline(Gr, true), Points);
  } else {
    // The host's own polyline of the curve, from a copy that never enters the drawing.
    std::vector<host::GraphicPtr> parts = host::DecomposeCopy(Gr);
    if (parts.empty()) Fail("the host gave no polyline for the curve");
    ReadPoints(*parts.front(), Points);
  }
  if (Points.PointCount < 2) Fail("the curve's polyline has fewer than two vertices");
  LinesThrough(Points, WorkSegments);
}

void ApproximateEllipseByHostPolyline(const host::Graphic& Gr, std::vector<Segment>& WorkSegments,
                                      PointList& Points) {
  ApproximateCurveByLines(Gr, WorkSegments, Points);
  if (Gr.TypeName() == "CIRCLE") return;
  // The host's vertices lie at equal parameter steps; a step whose chord strays from the
  // ellipse by more than the accuracy gets equal steps of its own between them.
  const std::array<double, 11> p = Gr.ArcParameters();
  const double a = std::hypot(p[3] - p[0], p[4] - p[1]), b = a * p[6];
  const double allowed = DrawingAccuracy(Gr);
  const int32_t n = Points.PointCount - 1;
  const double sweep = p[8] - p[7];
  PointList dense;
  for (int32_t k = 0; k <= n; ++k) {
    if (k > 0) {
      double t0 = p[7] + sweep * (k - 1) / n, t1 = p[7] + sweep * k / n;
      int32_t m = ChordSteps(a, b, t0, t1, allowed);
      for (int32_t j = 1; j < m; ++j) {
        host::Point3 q = host::CurvePoint(p, t0 + (t1 - t0) * j / m);
        dense.X.push_back(q.x);
        dense.Y.push_back(q.y);
      }
    }
    dense.X.push_back(Points.X[static_cast<size_t>(k)]);
    dense.Y.push_back(Points.Y[static_cast<size_t>(k)]);
  }
  dense.PointCount = static_cast<int32_t>(dense.X.size());
  if (dense.PointCount == Points.PointCount) return;
  Points = std::move(dense);
  LinesThrough(Points, WorkSegments);
}

std::vector<Segment> FitEllipseByBiarcs(const host::Graphic& Gr, double minEdge) {
  const std::array<double, 11> p = Gr.ArcParameters();
  const Ellipse e = ReadEllipse(Gr, false);
  // The point at parameter t is C + cos t·U + sin t·W; a circular arc of a quarter turn
  // at most is a rational quadratic piece, and so is its image under that map.
  const double ux = e.xA - e.xc, uy = e.yA - e.yc, wx = -e.r * uy, wy = e.r * ux;
  auto image = [&](double c, double s) {
    return host::Point3{e.xc + c * ux + s * wx, e.yc + c * uy + s * wy, 0};
  };
  double t0 = p[7], t1 = p[8];
  if (!std::isfinite(t0) || !std::isfinite(t1)) Fail("the ellipse's parameters are not numbers");
  if (t1 <= t0) t1 += kTwoPi;
  const int quarters = std::max(1, static_cast<int>(std::ceil((t1 - t0) / kHalfPi - 1e-9)));
  const double step = (t1 - t0) / quarters, half = step / 2;
  std::vector<host::RationalBezier> pieces;
  for (int k = 0; k < quarters; ++k) {
    double a = t0 + k * step, m = a + half, b = k + 1 == quarters ? t1 : a + step;
    host::RationalBezier piece;
    piece.control = {image(std::cos(a), std::sin(a)),
                     image(std::cos(m) / std::cos(half), std::sin(m) / std::cos(half)),
                     image(std::cos(b), std::sin(b))};
    piece.weights = {1, std::cos(half), 1};
    pieces.push_back(std::move(piece));
  }
  return FitBiarcs(pieces, DrawingAccuracy(Gr), minEdge);
}

// ---------------------------------------------------------------- tangent arcs

double SplineStartSlope(double xA, double yA, double xB, double yB, double xC, double yC, double xM,
                        double yM) {
  std::vector<host::Point3> fit{{xA, yA, 0}, {xB, yB, 0}};
  if (std::hypot(xC - xB, yC - yB) > 0) fit.push_back({xC, yC, 0});
  try {
    return host::SplineSlopeAtFitPoint(fit, xM, yM);
  } catch (const com::ComError&) {
    Fail("the first points of the curve coincide");
  }
}

void TangentCircleThroughPoints(double x0, double y0, double x1, double y1, double m, double& xZ,
                                double& yZ, double& R, double& m1) {
  double c = 2 * (x1 - x0);
  double den = 2 * (y1 - y0) - c * m;
  double scale = std::fabs(2 * (y1 - y0)) + std::fabs(c * m);
  if (!(std::fabs(den) > 1e-12 * scale) || !std::isfinite(den))
    Fail("a segment lies on its incoming tangent, no arc touches it");
  yZ = ((y1 * y1 + x1 * x1 - x0 * x0) - y0 * y0 - x0 * c - c * y0 * m) / den;
  xZ = (y0 - yZ) * m + x0;
  R = std::hypot(x0 - xZ, y0 - yZ);
  // A tangent at P1 steeper than the vertical slope stands as that slope.
  const double vertical = 1e9;
  if (std::fabs(y1 - yZ) * vertical <= std::fabs(x1 - xZ))
    m1 = (-(x1 - xZ) * (y1 - yZ) >= 0) ? vertical : -vertical;
  else
    m1 = -(x1 - xZ) / (y1 - yZ);
  if (!std::isfinite(xZ) || !std::isfinite(yZ) || !(R > 0) || !std::isfinite(R))
    Fail("no arc touches the incoming tangent through the segment's ends");
}

void ApprCurveByArc(std::vector<Segment>& segs) {
  const auto n = segs.size();
  if (n == 0) return;
  const Segment& s0 = segs.front();
  const Segment& sl = segs.back();
  bool closed =
      std::fabs(s0.xyBeg[0] - sl.xyEnd[0]) < 1e-6 && std::fabs(s0.xyBeg[1] - sl.xyEnd[1]) < 1e-6;
  double m = 0;
  if (closed) {
    m = SplineStartSlope(sl.xyBeg[0], sl.xyBeg[1], s0.xyBeg[0], s0.xyBeg[1], s0.xyEnd[0],
                         s0.xyEnd[1], s0.xyBeg[0], s0.xyBeg[1]);
  } else {
    const Segment& s1 = n > 1 ? segs[1] : s0;
    m = SplineStartSlope(s0.xyBeg[0], s0.xyBeg[1], s0.xyEnd[0], s0.xyEnd[1], s1.xyEnd[0],
                         s1.xyEnd[1], s0.xyBeg[0], s0.xyBeg[1]);
  }
  std::vector<Segment> out = segs;
  for (Segment& s : out) {
    double x0 = s.xyBeg[0], y0 = s.xyBeg[1], x1 = s.xyEnd[0], y1 = s.xyEnd[1];
    double d = std::hypot(x1 - x0, y1 - y0);
    if (!(d > 0)) Fail("a segment of the curve has no length");
    double xZ, yZ, R, m1;
    TangentCircleThroughPoints(x0, y0, x1, y1, m, xZ, yZ, R, m1);
    double ux = (x1 - x0) / d, uy = (y1 - y0) / d;
    double e = (yZ - y0) * ux - (xZ - x0) * uy;
    double h = e > 0 ? e - R : e + R;
    s.SegType = segtype::kArc;
    s.xyMid = {x0 + d / 2 * ux - h * uy, y0 + d / 2 * uy + h * ux, 0};
    s.xyCent = {xZ, yZ, 0};
    s.R = R;
    s.Rot = ArcDirectionSign(x0, y0, x1, y1, xZ, yZ, R);
    s.Distinct = PointSideOfLine(x0, y0, x1, y1, s.xyMid[0], s.xyMid[1], s.Rot);
    ArcEndTangents(x0, y0, x1, y1, xZ, yZ, R, s.Rot, s.Alp[0], s.Alp[1]);
    m = m1;
  }
  segs = std::move(out);
}

}  // namespace geometry::init
