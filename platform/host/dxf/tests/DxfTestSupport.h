#pragma once
// Fixtures and contour checks shared by the DXF importer's tests.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>
#include <string>
#include <vector>

#include "ContourRecords.h"
#include "DxfImport.h"
#include "Graphic.h"
#include "InitializeContour.h"

namespace dxftest {

namespace fs = std::filesystem;
using geometry::Contour;
using geometry::Segment;
constexpr double kPi = 3.14159265358979323846;

inline fs::path Fixture(const std::string& name) {
  return fs::path(DXF_FIXTURES) / name;
}

// The segments of a graphic as the contour reader reads them, in the order drawn; curves
// as lines (`arcs` false) or bent into arcs.
inline std::vector<Segment> Segments(const host::Graphic& g, bool arcs = false) {
  auto o = geometry::InitializeOptions::ForGeometry();
  if (arcs) o.curves = geometry::InitializeOptions::Curves::Arcs;
  o.orientAndClickSide = false;
  o.circleForm = geometry::InitializeOptions::CircleForm::SingleCircle;
  geometry::InitializeContour reader(o);
  Contour c;
  reader.RunInitialize(g, c, 0, 0);
  return c.Segm;
}

// The signed sweep of an arc segment from its start to its end, in its direction.
inline double Sweep(const Segment& s) {
  double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
  double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
  double d = s.Rot > 0 ? a1 - a0 : a0 - a1;
  while (d <= 0) d += 2 * kPi;
  while (d > 2 * kPi) d -= 2 * kPi;
  return s.Rot > 0 ? d : -d;
}

// The net area the segments enclose (Green's theorem; counter-clockwise positive).
inline double NetArea(const std::vector<Segment>& segs) {
  double a = 0;
  for (const auto& s : segs) {
    if (s.IsCircle()) {
      a += kPi * s.R * s.R;
      continue;
    }
    a += 0.5 * (s.xyBeg[0] * s.xyEnd[1] - s.xyEnd[0] * s.xyBeg[1]);
    if (s.IsArc()) {
      // The arc's area against its chord, added on the side it bulges.
      double t = std::fabs(Sweep(s));
      double segment = 0.5 * s.R * s.R * (t - std::sin(t));
      a += s.Rot > 0 ? segment : -segment;
    }
  }
  return a;
}

struct P2 {
  double x, y;
};

inline double Angle(double x, double y) {
  double a = std::atan2(y, x);
  return a < 0 ? a + 2 * kPi : a;
}

// Distance of q from one line or arc segment.
inline double DistanceToSegment(P2 q, const Segment& s) {
  const double bx = s.xyBeg[0], by = s.xyBeg[1], ex = s.xyEnd[0], ey = s.xyEnd[1];
  if (s.IsArc() || s.IsCircle()) {
    const double cx = s.xyCent[0], cy = s.xyCent[1];
    double onCircle = std::fabs(std::hypot(q.x - cx, q.y - cy) - s.R);
    if (s.IsCircle()) return onCircle;
    // Within the sweep: the distance to the circle; else to the nearer end.
    double a0 = Angle(bx - cx, by - cy), a = Angle(q.x - cx, q.y - cy);
    double sweep = std::fabs(Sweep(s));
    double from = s.Rot > 0 ? a - a0 : a0 - a;
    while (from < 0) from += 2 * kPi;
    if (from <= sweep) return onCircle;
    return std::min(std::hypot(q.x - bx, q.y - by), std::hypot(q.x - ex, q.y - ey));
  }
  double dx = ex - bx, dy = ey - by, l2 = dx * dx + dy * dy;
  double f = l2 > 0 ? std::clamp(((q.x - bx) * dx + (q.y - by) * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(q.x - bx - f * dx, q.y - by - f * dy);
}

inline double DistanceToContour(P2 q, const std::vector<Segment>& segs) {
  double best = 1e300;
  for (const auto& s : segs) best = std::min(best, DistanceToSegment(q, s));
  return best;
}

// Points along the segments, `n` per segment besides its start, and the last end.
inline std::vector<P2> AlongContour(const std::vector<Segment>& segs, int n) {
  std::vector<P2> out;
  for (const auto& s : segs) {
    for (int k = 0; k < n; ++k) {
      double f = static_cast<double>(k) / n;
      if (s.IsArc()) {
        double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
        double a = a0 + f * Sweep(s);
        out.push_back({s.xyCent[0] + s.R * std::cos(a), s.xyCent[1] + s.R * std::sin(a)});
      } else {
        out.push_back({s.xyBeg[0] + f * (s.xyEnd[0] - s.xyBeg[0]),
                       s.xyBeg[1] + f * (s.xyEnd[1] - s.xyBeg[1])});
      }
    }
  }
  if (!segs.empty()) out.push_back({segs.back().xyEnd[0], segs.back().xyEnd[1]});
  return out;
}

// The segments near a point, by the cells of a grid: a point with no segment in its
// cell's neighbourhood counts as a cell away (farther than any tolerance checked).
class NearSegments {
 public:
  NearSegments(std::vector<Segment> segs, double cell) : segs_(std::move(segs)), cell_(cell) {
    for (size_t i = 0; i < segs_.size(); ++i) {
      const Segment& s = segs_[i];
      double len = s.IsArc() ? s.R * std::fabs(Sweep(s))
                             : std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]);
      int n = std::max(1, static_cast<int>(std::ceil(2 * len / cell_)));
      for (const P2& q : AlongContour({s}, n)) {
        auto [cx, cy] = Cell(q);
        for (long dx = -1; dx <= 1; ++dx)
          for (long dy = -1; dy <= 1; ++dy) {
            auto& list = grid_[{cx + dx, cy + dy}];
            if (list.empty() || list.back() != i) list.push_back(i);
          }
      }
    }
  }
  double Distance(P2 q) const {
    auto it = grid_.find(Cell(q));
    double best = cell_;
    if (it == grid_.end()) return best;
    for (size_t i : it->second) best = std::min(best, DistanceToSegment(q, segs_[i]));
    return best;
  }

 private:
  std::pair<long, long> Cell(P2 q) const {
    return {static_cast<long>(std::floor(q.x / cell_)), static_cast<long>(std::floor(q.y / cell_))};
  }
  std::vector<Segment> segs_;
  double cell_;
  struct CellHash {
    size_t operator()(const std::pair<long, long>& c) const {
      return std::hash<long>()(c.first * 1000003L ^ c.second);
    }
  };
  std::unordered_map<std::pair<long, long>, std::vector<size_t>, CellHash> grid_;
};

inline std::vector<Segment> LinesThrough(const std::vector<P2>& pts) {
  std::vector<Segment> out;
  for (size_t i = 1; i < pts.size(); ++i) {
    Segment s;
    s.SegType = geometry::segtype::kLine;
    s.xyBeg[0] = pts[i - 1].x;
    s.xyBeg[1] = pts[i - 1].y;
    s.xyEnd[0] = pts[i].x;
    s.xyEnd[1] = pts[i].y;
    out.push_back(s);
  }
  return out;
}

// How far the contour strays from a curve given by dense points on it, both ways: every
// curve point from the contour, every contour point from the curve's polyline. The
// points must lie close enough that the polyline through them follows the curve.
inline double Deviation(const std::vector<Segment>& segs, const std::vector<P2>& curve) {
  const double cell = 0.05;
  double worst = 0;
  NearSegments contour(segs, cell), dense(LinesThrough(curve), cell);
  for (const P2& q : curve) worst = std::max(worst, contour.Distance(q));
  for (const P2& q : AlongContour(segs, 8)) worst = std::max(worst, dense.Distance(q));
  return worst;
}

}  // namespace dxftest
