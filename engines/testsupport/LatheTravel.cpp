#include "LatheTravel.h"

#include <cmath>
#include <cstdio>
#include <polyclipping/clipper.hpp>

#include "MathConstants.h"
#include "OracleDetail.h"

namespace oracle {

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

using machining::detail::Int;
using machining::detail::kScale;
// Arcs are swept chord by chord at this spacing; the nose's round ends cover the chords.
constexpr double kArcStep = 0.05;
using kcam::kPi;

Paths Combine(const Paths& a, const Paths& b, ClipperLib::ClipType op) {
  return machining::detail::Boolean(a, b, op);
}

// The region the insert passes over along one move.
Paths Swept(const LatheMove& m, const Insert& insert) {
  // A line sweeps its pieces in one go; an arc chord by chord.
  const auto points = m.arc ? SampleMove(m, kArcStep)
                            : std::vector<std::pair<double, double>>{{m.x0, m.y0}, {m.x1, m.y1}};
  Paths pieces;
  std::vector<std::pair<double, double>> noses{{0, 0}};
  noses.insert(noses.end(), insert.corners.begin(), insert.corners.end());
  for (const auto& [nx, ny] : noses) {
    Path corner;
    for (const auto& [x, y] : points) corner.push_back(Int(x + nx, y + ny));
    ClipperLib::ClipperOffset nose(2.0, 1e-4 * kScale);
    nose.AddPath(corner, ClipperLib::jtRound, ClipperLib::etOpenRound);
    Paths round;
    nose.Execute(round, insert.noseRadius * kScale);
    pieces.insert(pieces.end(), round.begin(), round.end());
  }
  // An edge moved along a chord sweeps the parallelogram of the chord and the edge.
  for (const Edge& e : insert.edges) {
    const double ex = e.dx * e.length, ey = e.dy * e.length;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      const double px = points[i].first + e.x, py = points[i].second + e.y;
      const double qx = points[i + 1].first + e.x, qy = points[i + 1].second + e.y;
      Path piece{Int(px, py), Int(qx, qy), Int(qx + ex, qy + ey), Int(px + ex, py + ey)};
      // One orientation for every piece: under the non-zero rule opposite ones cancel.
      if (!ClipperLib::Orientation(piece)) ClipperLib::ReversePath(piece);
      pieces.push_back(std::move(piece));
    }
  }
  ClipperLib::Clipper c;
  c.AddPaths(pieces, ClipperLib::ptSubject, true);
  Paths out;
  c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return out;
}

double AreaOf(const Paths& ps, double& cx, double& cy) {
  double a = 0;
  cInt x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool first = true;
  for (const Path& p : ps) {
    a += ClipperLib::Area(p);
    for (const IntPoint& q : p) {
      if (first) x0 = x1 = q.X, y0 = y1 = q.Y, first = false;
      x0 = std::min(x0, q.X), x1 = std::max(x1, q.X);
      y0 = std::min(y0, q.Y), y1 = std::max(y1, q.Y);
    }
  }
  cx = (x0 + x1) / 2.0 / kScale;
  cy = (y0 + y1) / 2.0 / kScale;
  return std::fabs(a) / (kScale * kScale);
}

}  // namespace

Insert InsertOfEdges(double r, double a1, double a2, double length) {
  Insert insert{r, {}};
  const double d1 = a1 - kPi, d2 = a2 - kPi;
  for (auto [d, other] : {std::pair{d1, d2}, std::pair{d2, d1}}) {
    // The edge leaves the nose on its side away from the other edge.
    double nx = std::sin(d), ny = -std::cos(d);
    if (nx * std::cos(other) + ny * std::sin(other) > 0) nx = -nx, ny = -ny;
    insert.edges.push_back({r * nx, r * ny, std::cos(d), std::sin(d), length});
  }
  return insert;
}

Insert InsertOfBlade(const Blade& blade) {
  const double r = blade.radius, span = blade.width - 2 * r;
  // From the blade's own frame (u along the main axis, v up the body) to the profile plane.
  auto world = [&](double u, double v) {
    v *= blade.body;
    return blade.turn ? std::pair{u, v} : std::pair{v, u};
  };
  auto edge = [&](double u0, double v0, double u1, double v1) {
    const auto [x0, y0] = world(u0, v0);
    const auto [x1, y1] = world(u1, v1);
    const double len = std::hypot(x1 - x0, y1 - y0);
    return Edge{x0, y0, len > 0 ? (x1 - x0) / len : 0, len > 0 ? (y1 - y0) / len : 0, len};
  };
  Insert insert{r, {}, {world(span, 0)}};
  insert.edges.push_back(edge(0, -r, span, -r));
  insert.edges.push_back(edge(-r, 0, -r, blade.width));
  insert.edges.push_back(edge(span + r, 0, span + r, blade.width));
  insert.edges.push_back(edge(-r, blade.width, span + r, blade.width));
  return insert;
}

std::vector<LatheMove> LineMovesOf(const geometry::Contour& path) {
  std::vector<LatheMove> moves;
  for (int32_t i = 0; i < path.NumSegm; ++i) {
    const auto& s = path.Segm[i];
    LatheMove m;
    m.rapid = s.UpDown == 0;
    m.x0 = s.xyBeg[0], m.y0 = s.xyBeg[1], m.x1 = s.xyEnd[0], m.y1 = s.xyEnd[1];
    moves.push_back(m);
  }
  return moves;
}

Ring LineRingOf(const geometry::Contour& outline) {
  Ring ring;
  for (int32_t i = 0; i < outline.NumSegm; ++i)
    ring.emplace_back(outline.Segm[i].xyBeg[0], outline.Segm[i].xyBeg[1]);
  return ring;
}

std::string LatheTravelVerdict::Describe() const {
  if (!intrudes) return "clean";
  char b[160];
  std::snprintf(b, sizeof b, "rapid %zu sweeps %.4f mm2 of the stock near (%.4f, %.4f)", move,
                area, x, y);
  return b;
}

LatheTravelVerdict JudgeLatheRapids(const std::vector<LatheMove>& moves, const Insert& insert,
                                    const Ring& blank, double tolerance) {
  LatheTravelVerdict v;
  Path outline;
  for (const auto& [x, y] : blank) outline.push_back(Int(x, y));
  Paths material{outline};
  for (size_t i = 0; i < moves.size(); ++i) {
    const Paths swept = Swept(moves[i], insert);
    if (!moves[i].rapid) {
      material = Combine(material, swept, ClipperLib::ctDifference);
      continue;
    }
    // What the rapid passes through, less a skin of the tolerance: grazing a face the
    // feeds left is no crash.
    Paths hit = Combine(material, swept, ClipperLib::ctIntersection);
    ClipperLib::ClipperOffset shrink(2.0, 1e-4 * kScale);
    shrink.AddPaths(hit, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    Paths deep;
    shrink.Execute(deep, -tolerance * kScale);
    double cx = 0, cy = 0;
    const double area = AreaOf(deep, cx, cy);
    if (area <= 0) continue;
    v.intrudes = true;
    v.move = i;
    v.area = area;
    v.x = cx;
    v.y = cy;
    return v;
  }
  return v;
}

}  // namespace oracle
