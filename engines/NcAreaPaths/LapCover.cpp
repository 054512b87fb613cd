// Laps that remove nothing, found along normals of each lap (see LapCover.h).
//
// 1. Every lap is cut into pieces: lines, and arcs of at most a quarter turn, whose swept
//    regions meet a straight line in at most a few stretches computed in closed form.
// 2. A lap is sampled by normals a fifth of the tool radius apart (closer on arcs, turning
//    at corners); on each normal the stretches that the covering laps sweep are merged, and
//    what is left of the lap's own reach is probed for material.
// 3. Roughing laps are tried one by one, farthest from the finishing laps first; a lap
//    found redundant is dropped at once, so that it covers none of the later ones.
// The cost is the samples of the laps tried times the pieces near each sample: a lap that
// is needed usually shows it at its first samples.
#include "LapCover.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "AreaPaths.h"
#include "ContourGeometry.h"
#include "PointIntoContour.h"

namespace sidemill {

namespace {

using geometry::Contour;
using geometry::Point;
using geometry::Segment;

// Samples along a lap: this fraction of the tool radius apart.
constexpr double kSampleFraction = 1.0 / 5;
// A tangent turning by less than this at a joint needs no normals between the two.
constexpr double kCornerTurn = 1e-3;
// Arcs are cut into pieces of at most this sweep, so that each piece's wedge is convex.
constexpr double kMaxPieceSweep = geometry::kHalfPi;
// The grid holds at most about this many cells.
constexpr double kMaxCells = 250000;

struct Span {
  double lo = 0, hi = 0;
};

struct Piece {
  bool arc = false;
  Point a, b;        // the ends
  Point c;           // an arc's centre
  double r = 0;      // an arc's radius
  double a0 = 0;     // an arc's start angle
  double sweep = 0;  // an arc's signed sweep (counter-clockwise positive)
  int32_t lap = 0;   // the lap it belongs to
};

// The sweep of an arc from its ends, centre and turning sense; a whole turn when the ends
// meet.
double ArcSweep(const Segment& s) {
  const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
  const double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
  const bool whole =
      s.IsCircle() || std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]) < 1e-9;
  double sweep = a1 - a0;
  if (s.Rot >= 0) {
    while (sweep <= 0) sweep += geometry::kTwoPi;
    if (whole) sweep = geometry::kTwoPi;
  } else {
    while (sweep >= 0) sweep -= geometry::kTwoPi;
    if (whole) sweep = -geometry::kTwoPi;
  }
  return sweep;
}

void AddPieces(const Contour& c, int32_t lap, std::vector<Piece>& out) {
  for (int32_t i = 0; i < c.NumSegm; ++i) {
    const Segment& s = c.Segm[i];
    Piece p;
    p.lap = lap;
    p.a = {s.xyBeg[0], s.xyBeg[1]};
    p.b = {s.xyEnd[0], s.xyEnd[1]};
    if (!(s.IsArc() || s.IsCircle())) {
      out.push_back(p);
      continue;
    }
    p.arc = true;
    p.c = {s.xyCent[0], s.xyCent[1]};
    p.r = std::hypot(p.a.x - p.c.x, p.a.y - p.c.y);
    const double start = std::atan2(p.a.y - p.c.y, p.a.x - p.c.x), sweep = ArcSweep(s);
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / kMaxPieceSweep)));
    for (int k = 0; k < n; ++k) {
      Piece q = p;
      q.a0 = start + sweep * k / n;
      q.sweep = sweep / n;
      q.a = {p.c.x + p.r * std::cos(q.a0), p.c.y + p.r * std::sin(q.a0)};
      const double e = q.a0 + q.sweep;
      q.b = {p.c.x + p.r * std::cos(e), p.c.y + p.r * std::sin(e)};
      out.push_back(q);
    }
  }
}

// Narrows [lo, hi] to where a + b·t >= 0; false when nothing is left.
bool Keep(double a, double b, double& lo, double& hi) {
  if (std::fabs(b) < 1e-15) return a >= 0 && lo <= hi;
  const double t = -a / b;
  if (b > 0)
    lo = std::max(lo, t);
  else
    hi = std::min(hi, t);
  return lo <= hi;
}

// Where p + t·n (n a unit vector) lies within `rad` of q.
bool DiscSpan(Point p, Point n, Point q, double rad, Span& s) {
  const double dx = p.x - q.x, dy = p.y - q.y;
  const double b = n.x * dx + n.y * dy, c = dx * dx + dy * dy - rad * rad;
  const double disc = b * b - c;
  if (disc < 0) return false;
  const double root = std::sqrt(disc);
  s = {-b - root, -b + root};
  return true;
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// The stretches of the line p + t·n that lie within `rad` of a line piece: its capsule is
// convex, so they form one stretch.
void LineSpans(const Piece& g, Point p, Point n, double rad, std::vector<Span>& out) {
  Span all{kInf, -kInf};
  auto take = [&](const Span& s) {
    all.lo = std::min(all.lo, s.lo);
    all.hi = std::max(all.hi, s.hi);
  };
  Span s;
  if (DiscSpan(p, n, g.a, rad, s)) take(s);
  if (DiscSpan(p, n, g.b, rad, s)) take(s);
  const double L = std::hypot(g.b.x - g.a.x, g.b.y - g.a.y);
  if (L > 1e-12) {
    const Point u{(g.b.x - g.a.x) / L, (g.b.y - g.a.y) / L}, w{-u.y, u.x};
    const Point q{p.x - g.a.x, p.y - g.a.y};
    const double along = q.x * u.x + q.y * u.y, du = n.x * u.x + n.y * u.y;
    const double across = q.x * w.x + q.y * w.y, dw = n.x * w.x + n.y * w.y;
    double lo = -kInf, hi = kInf;
    if (Keep(along, du, lo, hi) && Keep(L - along, -du, lo, hi) &&
        Keep(rad - across, -dw, lo, hi) && Keep(rad + across, dw, lo, hi))
      take({lo, hi});
  }
  if (all.lo <= all.hi) out.push_back(all);
}

// The stretches within `rad` of an arc piece: the ring about its centre inside the arc's
// wedge, and the discs about its ends.
void ArcSpans(const Piece& g, Point p, Point n, double rad, std::vector<Span>& out) {
  Span s;
  if (DiscSpan(p, n, g.a, rad, s)) out.push_back(s);
  if (DiscSpan(p, n, g.b, rad, s)) out.push_back(s);
  Span outer;
  if (!DiscSpan(p, n, g.c, g.r + rad, outer)) return;
  // The wedge between the rays through the ends, counter-clockwise from the first.
  const double from = g.sweep >= 0 ? g.a0 : g.a0 + g.sweep;
  const Point ds{std::cos(from), std::sin(from)};
  const Point de{std::cos(from + std::fabs(g.sweep)), std::sin(from + std::fabs(g.sweep))};
  const Point v{p.x - g.c.x, p.y - g.c.y};
  double lo = outer.lo, hi = outer.hi;
  if (!Keep(Cross(ds, v), Cross(ds, n), lo, hi) || !Keep(Cross(v, de), Cross(n, de), lo, hi))
    return;
  Span inner;
  if (g.r > rad && DiscSpan(p, n, g.c, g.r - rad, inner)) {
    if (lo < inner.lo) out.push_back({lo, std::min(hi, inner.lo)});
    if (hi > inner.hi) out.push_back({std::max(lo, inner.hi), hi});
  } else {
    out.push_back({lo, hi});
  }
}

// Pieces by square cells of the plane, each listed in every cell its reach touches.
class PieceGrid {
 public:
  PieceGrid(const std::vector<Piece>& pieces, double reach) : pieces_(pieces) {
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    for (const Piece& g : pieces) {
      const auto [a, b] = Box(g);
      x0 = std::min(x0, a.x), y0 = std::min(y0, a.y), x1 = std::max(x1, b.x),
      y1 = std::max(y1, b.y);
    }
    if (pieces.empty()) return;
    x0_ = x0 - reach, y0_ = y0 - reach;
    const double w = x1 - x0 + 2 * reach, h = y1 - y0 + 2 * reach;
    cell_ = std::max({2 * reach, std::sqrt(w * h / kMaxCells), 1e-9});
    nx_ = static_cast<int64_t>(w / cell_) + 1;
    ny_ = static_cast<int64_t>(h / cell_) + 1;
    cells_.resize(static_cast<size_t>(nx_ * ny_));
    for (size_t k = 0; k < pieces.size(); ++k) {
      const auto [a, b] = Box(pieces[k]);
      ForCells(a.x - reach, a.y - reach, b.x + reach, b.y + reach,
               [&](size_t cell) { cells_[cell].push_back(static_cast<int32_t>(k)); });
    }
    stamp_.assign(pieces.size(), 0);
  }

  // Calls f(piece) once for each piece listed near the box.
  template <class F>
  void Near(double x0, double y0, double x1, double y1, F f) {
    if (cells_.empty()) return;
    ++round_;
    ForCells(x0, y0, x1, y1, [&](size_t cell) {
      for (int32_t k : cells_[cell]) {
        if (stamp_[static_cast<size_t>(k)] == round_) continue;
        stamp_[static_cast<size_t>(k)] = round_;
        f(pieces_[static_cast<size_t>(k)]);
      }
    });
  }

 private:
  static std::pair<Point, Point> Box(const Piece& g) {
    if (!g.arc)
      return {{std::min(g.a.x, g.b.x), std::min(g.a.y, g.b.y)},
              {std::max(g.a.x, g.b.x), std::max(g.a.y, g.b.y)}};
    return {{g.c.x - g.r, g.c.y - g.r}, {g.c.x + g.r, g.c.y + g.r}};
  }

  template <class F>
  void ForCells(double x0, double y0, double x1, double y1, F f) const {
    auto clampIndex = [](double v, int64_t n) {
      return std::clamp<int64_t>(static_cast<int64_t>(std::floor(v)), 0, n - 1);
    };
    const int64_t i0 = clampIndex((x0 - x0_) / cell_, nx_),
                  i1 = clampIndex((x1 - x0_) / cell_, nx_);
    const int64_t j0 = clampIndex((y0 - y0_) / cell_, ny_),
                  j1 = clampIndex((y1 - y0_) / cell_, ny_);
    for (int64_t j = j0; j <= j1; ++j)
      for (int64_t i = i0; i <= i1; ++i) f(static_cast<size_t>(j * nx_ + i));
  }

  const std::vector<Piece>& pieces_;
  double x0_ = 0, y0_ = 0, cell_ = 1;
  int64_t nx_ = 0, ny_ = 0;
  std::vector<std::vector<int32_t>> cells_;
  std::vector<uint32_t> stamp_;
  uint32_t round_ = 0;
};

// A point of a lap and the unit normal through it.
struct Ray {
  Point p, n;
};

Point Tangent(const Piece& g, bool atEnd) {
  if (!g.arc) {
    const double L = std::hypot(g.b.x - g.a.x, g.b.y - g.a.y);
    return L > 0 ? Point{(g.b.x - g.a.x) / L, (g.b.y - g.a.y) / L} : Point{1, 0};
  }
  const double a = atEnd ? g.a0 + g.sweep : g.a0, s = g.sweep >= 0 ? 1 : -1;
  return {-s * std::sin(a), s * std::cos(a)};
}

// The normals that sample the band a lap sweeps.
std::vector<Ray> RaysOf(const std::vector<Piece>& pieces, double R) {
  std::vector<Ray> rays;
  const double h = R * kSampleFraction;
  for (size_t k = 0; k < pieces.size(); ++k) {
    const Piece& g = pieces[k];
    if (!g.arc) {
      const Point t = Tangent(g, false);
      const double L = std::hypot(g.b.x - g.a.x, g.b.y - g.a.y);
      const int n = std::max(1, static_cast<int>(std::ceil(L / h)));
      for (int i = 0; i <= n; ++i)
        rays.push_back(
            {{g.a.x + (g.b.x - g.a.x) * i / n, g.a.y + (g.b.y - g.a.y) * i / n}, {-t.y, t.x}});
    } else {
      const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(g.sweep) * (g.r + R) / h)));
      for (int i = 0; i <= n; ++i) {
        const double a = g.a0 + g.sweep * i / n;
        rays.push_back(
            {{g.c.x + g.r * std::cos(a), g.c.y + g.r * std::sin(a)}, {std::cos(a), std::sin(a)}});
      }
    }
    // At the joint with the next piece: the normals turning from one to the other.
    const Piece& next = pieces[(k + 1) % pieces.size()];
    const Point t0 = Tangent(g, true), t1 = Tangent(next, false);
    const double turn = std::atan2(Cross(t0, t1), t0.x * t1.x + t0.y * t1.y);
    if (std::fabs(turn) > kCornerTurn) {
      const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(turn) * R / h)));
      const double a0 = std::atan2(-t0.x, t0.y);  // the angle of t0's left normal
      for (int i = 1; i < n; ++i) {
        const double a = a0 + turn * i / n;
        rays.push_back({g.b, {std::cos(a), std::sin(a)}});
      }
    }
  }
  return rays;
}

class Cover {
 public:
  Cover(const std::vector<Lap>& laps, const LapMaterial& material, const LapCheck& check)
      : laps_(laps), check_(check), R_(check.toolRadius) {
    for (size_t i = 0; i < laps.size(); ++i) {
      first_.push_back(pieces_.size());
      AddPieces(*laps[i].path, static_cast<int32_t>(i), pieces_);
    }
    first_.push_back(pieces_.size());
    rays_.resize(laps.size());
    grid_ = std::make_unique<PieceGrid>(pieces_, R_ + check.tolerance);
    if (material.outline) {
      outline_ = std::make_unique<geometry::ContainmentIndex>(*material.outline);
      Contour box = *material.outline;
      geometry::ContourBoundingBox(box);
      box_ = {box.xMin, box.yMin, box.xMax, box.yMax};
    }
    for (const Contour* island : material.islands)
      islands_.push_back(std::make_unique<geometry::ContainmentIndex>(*island));
    kept_.assign(laps.size(), true);
  }

  void Drop(size_t lap) { kept_[lap] = false; }

  // Whether the kept laps other than `lap` that may cover it sweep all the material it
  // sweeps, or (`onOther`) whether it lies on one of them.
  bool Covered(size_t lap, bool onOther) {
    const double reach = onOther ? check_.tolerance : R_ + check_.tolerance;
    const double extent = onOther ? 0 : R_;
    std::vector<Span> spans;
    // Only the laps tried need their normals.
    if (rays_[lap].empty())
      rays_[lap] = RaysOf({pieces_.begin() + static_cast<std::ptrdiff_t>(first_[lap]),
                           pieces_.begin() + static_cast<std::ptrdiff_t>(first_[lap + 1])},
                          R_);
    for (const Ray& ray : rays_[lap]) {
      spans.clear();
      const Point a{ray.p.x - extent * ray.n.x, ray.p.y - extent * ray.n.y};
      const Point b{ray.p.x + extent * ray.n.x, ray.p.y + extent * ray.n.y};
      grid_->Near(std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach,
                  std::max(a.x, b.x) + reach, std::max(a.y, b.y) + reach, [&](const Piece& g) {
                    if (!Covers(static_cast<size_t>(g.lap), lap, onOther)) return;
                    if (g.arc)
                      ArcSpans(g, ray.p, ray.n, reach, spans);
                    else
                      LineSpans(g, ray.p, ray.n, reach, spans);
                  });
      if (onOther) {
        if (!std::any_of(spans.begin(), spans.end(),
                         [](const Span& s) { return s.lo <= 0 && s.hi >= 0; }))
          return false;
        continue;
      }
      if (MaterialLeft(ray, spans)) return false;
    }
    return true;
  }

 private:
  // A lap lying on another goes whatever the other's role.
  bool Covers(size_t other, size_t lap, bool anyRole) const {
    if (other == lap || !kept_[other]) return false;
    return anyRole || !(check_.separateFinish && laps_[lap].role == LapRole::Roughing &&
                        laps_[other].role == LapRole::Finishing);
  }

  bool Material(Point q) const {
    if (outline_ && !(q.x > box_[0] && q.y > box_[1] && q.x < box_[2] && q.y < box_[3]))
      return false;
    if (outline_ && outline_->PointInside(q.x, q.y) != 1) return false;
    for (const auto& island : islands_)
      if (island->PointInside(q.x, q.y) != -1) return false;
    return true;
  }

  // Whether a stretch of the normal within the tool radius that no span covers holds
  // material, probed near both ends of the stretch and along it.
  bool MaterialLeft(const Ray& ray, std::vector<Span>& spans) const {
    std::sort(spans.begin(), spans.end(), [](const Span& x, const Span& y) { return x.lo < y.lo; });
    const double tol = check_.tolerance;
    double at = -R_;
    auto gap = [&](double g0, double g1) {
      if (g1 - g0 <= tol) return false;
      const int n = std::max(2, static_cast<int>(std::ceil((g1 - g0) / (R_ / 2))));
      for (int i = 0; i <= n; ++i) {
        const double t = std::clamp(g0 + (g1 - g0) * i / n, g0 + tol / 2, g1 - tol / 2);
        if (Material({ray.p.x + t * ray.n.x, ray.p.y + t * ray.n.y})) return true;
      }
      return false;
    };
    for (const Span& s : spans) {
      if (s.hi <= at) continue;
      if (s.lo > at && gap(at, std::min(s.lo, R_))) return true;
      at = std::max(at, s.hi);
      if (at >= R_) return false;
    }
    return gap(at, R_);
  }

  const std::vector<Lap>& laps_;
  LapCheck check_;
  double R_;
  std::vector<Piece> pieces_;
  std::vector<size_t> first_;  // each lap's first piece, and the end
  std::vector<std::vector<Ray>> rays_;
  std::unique_ptr<PieceGrid> grid_;
  std::unique_ptr<geometry::ContainmentIndex> outline_;
  std::array<double, 4> box_{};  // the outline's box: no material outside it
  std::vector<std::unique_ptr<geometry::ContainmentIndex>> islands_;
  std::vector<bool> kept_;
};

bool Usable(const Lap& lap) {
  return lap.path && lap.path->NumSegm > 0 && geometry::IsContourClosed(*lap.path);
}

// How far a lap lies from the nearest finishing lap (from the material's outline when
// there is none), measured at its first point.
double Remoteness(const std::vector<Lap>& laps, size_t lap, const LapMaterial& material) {
  const Segment& first = laps[lap].path->Segm[0];
  const double x = first.xyBeg[0], y = first.xyBeg[1];
  double best = kInf;
  auto nearest = [&](const Contour& c) {
    for (int32_t i = 0; i < c.NumSegm; ++i)
      best = std::min(best, DistanceToPassSegment(c.Segm[i], x, y));
  };
  for (size_t k = 0; k < laps.size(); ++k)
    if (k != lap && laps[k].role == LapRole::Finishing && Usable(laps[k])) nearest(*laps[k].path);
  if (best == kInf && material.outline) nearest(*material.outline);
  return best == kInf ? 0 : best;
}

}  // namespace

std::vector<size_t> RedundantLaps(const std::vector<Lap>& laps, const LapMaterial& material,
                                  const LapCheck& check) {
  std::vector<size_t> dropped;
  if (!(check.toolRadius > 0) || !std::isfinite(check.toolRadius) || laps.size() < 2)
    return dropped;
  if (!std::all_of(laps.begin(), laps.end(), Usable)) return dropped;
  Cover cover(laps, material, check);
  std::vector<size_t> order;
  std::vector<double> remote(laps.size(), 0);
  for (size_t i = 0; i < laps.size(); ++i) {
    if (laps[i].role != LapRole::Roughing) continue;
    order.push_back(i);
    remote[i] = Remoteness(laps, i, material);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return remote[a] > remote[b]; });
  for (size_t i : order)
    if (cover.Covered(i, true) || cover.Covered(i, false)) {
      cover.Drop(i);
      dropped.push_back(i);
    }
  std::sort(dropped.begin(), dropped.end());
  return dropped;
}

}  // namespace sidemill
