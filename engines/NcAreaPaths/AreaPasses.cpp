// The pass set operations both area engines run after each offset level: passes that
// run into each other are merged, and the check that a step leaves no band uncut.
#include <algorithm>
#include <array>
#include <cmath>

#include "AreaPaths.h"
#include "Boolean2D.h"
#include "ContourGeometry.h"
#include "ContourRoles.h"
#include "PassDetail.h"
#include "RunCleanup.h"

namespace sidemill {

using namespace passes;

namespace {

// A pair of contours is given up after this many nudges.
constexpr int kMaxNudges = 5;

enum class Boolean { Add, Subtract };

// Combines contour i with contour k, trying again with k nudged a little when the
// crossing count is odd or the boolean gives nothing. False when the pair is given up;
// contour k then keeps its own coordinates. A boolean that fails is no empty answer: a
// nudged retry would pass for the pair's merge, so its failure goes up with its cause.
bool CombinePair(const Contour& ci, const Contour& ck, Boolean op, Contours& result) {
  Contour k = ck;
  for (int nudges = 0;; ++nudges) {
    IntersTwoCont at;
    if (!Crossing(ci, k, at)) return false;
    const bool odd = at.NumInt % 2 != 0;
    result.Clear();
    if (!odd) {
      geometry::Boolean2D b;
      if (op == Boolean::Add)
        b.BoolAdd(ci, k, at, result);
      else
        b.BoolSubtract(ci, k, at, result);
      if (result.NumCont > 0) return !(result.NumCont == 1 && result.Cont[0].NumSegm == 0);
    }
    if (nudges + 1 > kMaxNudges) return false;
    geometry::NudgeContour(k, 100 * kTol, 100 * kTol);
  }
}

// Whether some segment of the passes lies nearer (x, y) than `limit`; passes whose box is
// farther away are not looked into.
bool AnyNearer(const Contours& passes, double x, double y, double limit) {
  for (int32_t k = 0; k < passes.NumCont; ++k) {
    const Contour& c = passes.Cont[k];
    if (x < c.xMin - limit || x > c.xMax + limit || y < c.yMin - limit || y > c.yMax + limit)
      continue;
    for (int32_t i = 0; i < c.NumSegm; ++i) {
      const geometry::Segment& s = c.Segm[i];
      // Most segments are far off: a box or ring test rules them out cheaply.
      if (s.IsArc() || s.IsCircle()) {
        const double dx = x - s.xyCent[0], dy = y - s.xyCent[1];
        if (std::fabs(std::sqrt(dx * dx + dy * dy) - s.R) >= limit) continue;
      } else if (x < std::min(s.xyBeg[0], s.xyEnd[0]) - limit ||
                 x > std::max(s.xyBeg[0], s.xyEnd[0]) + limit ||
                 y < std::min(s.xyBeg[1], s.xyEnd[1]) - limit ||
                 y > std::max(s.xyBeg[1], s.xyEnd[1]) + limit) {
        continue;
      }
      if (DistanceToPassSegment(s, x, y) < limit) return true;
    }
  }
  return false;
}

// Where a segment runs at `t` along it: the point and the unit direction of travel.
void PointAlong(const geometry::Segment& s, double t, double& x, double& y, double& tx,
                double& ty) {
  if (s.IsArc() || s.IsCircle()) {
    const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
    const double a = a0 + (s.Rot >= 0 ? 1 : -1) * t / s.R;
    x = s.xyCent[0] + s.R * std::cos(a);
    y = s.xyCent[1] + s.R * std::sin(a);
    tx = (s.Rot >= 0 ? -1 : 1) * std::sin(a);
    ty = (s.Rot >= 0 ? 1 : -1) * std::cos(a);
    return;
  }
  const double len = std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]);
  tx = (s.xyEnd[0] - s.xyBeg[0]) / len;
  ty = (s.xyEnd[1] - s.xyBeg[1]) / len;
  x = s.xyBeg[0] + tx * t;
  y = s.xyBeg[1] + ty * t;
}

double LengthOf(const geometry::Segment& s) {
  if (s.IsCircle()) return 2 * kPi * s.R;
  if (!s.IsArc()) return std::hypot(s.xyEnd[0] - s.xyBeg[0], s.xyEnd[1] - s.xyBeg[1]);
  const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
  double sweep = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]) - a0;
  if (s.Rot < 0) sweep = -sweep;
  while (sweep <= 0) sweep += 2 * kPi;
  return sweep * s.R;
}

}  // namespace

// Distance of (x, y) from a line or arc of a pass; a circle counts as its whole round.
double DistanceToPassSegment(const geometry::Segment& s, double x, double y) {
  auto toPoint = [&](const std::array<double, 3>& p) { return std::hypot(x - p[0], y - p[1]); };
  const double ends = std::min(toPoint(s.xyBeg), toPoint(s.xyEnd));
  if (s.IsCircle()) return std::fabs(toPoint(s.xyCent) - s.R);
  if (s.IsArc()) {
    const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
    const double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
    const double a = std::atan2(y - s.xyCent[1], x - s.xyCent[0]);
    auto ccw = [](double from, double to) {
      double d = to - from;
      while (d < 0) d += 2 * geometry::kPi;
      while (d >= 2 * geometry::kPi) d -= 2 * geometry::kPi;
      return d;
    };
    const bool within = s.Rot >= 0 ? ccw(a0, a) <= ccw(a0, a1) : ccw(a1, a) <= ccw(a1, a0);
    return within ? std::fabs(toPoint(s.xyCent) - s.R) : ends;
  }
  const double dx = s.xyEnd[0] - s.xyBeg[0], dy = s.xyEnd[1] - s.xyBeg[1];
  const double len2 = dx * dx + dy * dy;
  if (len2 < 1e-18) return ends;
  const double t = ((x - s.xyBeg[0]) * dx + (y - s.xyBeg[1]) * dy) / len2;
  if (t <= 0 || t >= 1) return ends;
  return std::fabs((x - s.xyBeg[0]) * dy - (y - s.xyBeg[1]) * dx) / std::sqrt(len2);
}

bool MergeOverlappingContours(Contours& set) {
  bool result = true;
  // The set holds every earlier pass too: only the untaken contours, and the pieces added
  // here, are walked.
  std::vector<int32_t> live;
  for (int32_t i = 0; i < set.NumCont; ++i) {
    set.Cont[i].Deleted = false;
    if (!set.Cont[i].TakePart) live.push_back(i);
  }
  auto add = [&](const Contour& piece) {
    set.AddContour(piece);
    live.push_back(set.NumCont - 1);
  };
  bool anyDeleted = false;
  auto open = [&](int32_t i, std::initializer_list<const char*> kinds) {
    return !set.Cont[i].TakePart && !set.Cont[i].Deleted && IsIn(set.Cont[i].ConType, kinds);
  };
  auto retire = [&](int32_t i, int32_t k) {
    set.Cont[i].Deleted = set.Cont[i].TakePart = true;
    set.Cont[k].Deleted = set.Cont[k].TakePart = true;
    anyDeleted = true;
  };
  const auto islands = {RoleText(ContourRole::Internal), RoleText(ContourRole::InternalFinish)};

  // Island passes that cross are united.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t li = 0; li < live.size() && !merged; ++li) {
      const int32_t i = live[li];
      if (!open(i, islands)) continue;
      for (size_t lk = 0; lk < live.size() && !merged; ++lk) {
        const int32_t k = live[lk];
        if (k == i || !open(k, islands)) continue;
        Contours r;
        if (!CombinePair(set.Cont[i], set.Cont[k], Boolean::Add, r)) continue;
        const Contour ci = set.Cont[i], ck = set.Cont[k];
        retire(i, k);
        const char* kind = HasRole(ci, ContourRole::InternalFinish)
                               ? RoleText(ContourRole::InternalFinish)
                               : RoleText(ContourRole::Internal);
        std::vector<bool> hole(r.NumCont, false);
        for (int32_t a = 0; a < r.NumCont && r.NumCont > 1; ++a)
          for (int32_t b = 0; b < r.NumCont; ++b)
            if (a != b && geometry::FirstPointInside(r.Cont[b], r.Cont[a]) == 1) hole[a] = true;
        for (int32_t a = 0; a < r.NumCont; ++a) {
          Contour piece = r.Cont[a];
          piece.TakePart = false;
          if (hole[a]) {
            piece.ConType = HasRole(ck, ContourRole::InternalFinish)
                                ? RoleText(ContourRole::IntExtFinish)
                                : RoleText(ContourRole::IntExt);
            if (HasRole(ck, ContourRole::InternalFinish)) result = false;
            piece.ParentIndex = -1;
          } else {
            piece.ConType = kind;
            piece.ParentIndex = ci.ParentIndex;
          }
          add(piece);
        }
        merged = true;
      }
    }
  }

  // Island passes are cut out of the outer passes they cross.
  bool cut = false;
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t li = 0; li < live.size() && !merged; ++li) {
      const int32_t i = live[li];
      if (!open(i, {RoleText(ContourRole::External), RoleText(ContourRole::ExternalFinish)}))
        continue;
      for (size_t lk = 0; lk < live.size() && !merged; ++lk) {
        const int32_t k = live[lk];
        if (k == i || !open(k, islands)) continue;
        Contours r;
        if (!CombinePair(set.Cont[i], set.Cont[k], Boolean::Subtract, r)) continue;
        const Contour ci = set.Cont[i];
        retire(i, k);
        for (int32_t a = 0; a < r.NumCont; ++a) {
          Contour piece = r.Cont[a];
          piece.TakePart = false;
          piece.ConType = HasRole(ci, ContourRole::ExternalFinish)
                              ? RoleText(ContourRole::ExternalFinish)
                              : RoleText(ContourRole::External);
          piece.ParentIndex = ci.ParentIndex;
          add(piece);
        }
        if (r.NumCont > 1 && ci.ParentIndex >= 0 && ci.ParentIndex < set.NumCont) {
          std::string& parent = set.Cont[ci.ParentIndex].ConType;
          parent = IsIn(parent, {RoleText(ContourRole::ExternalBase),
                                 RoleText(ContourRole::ExternalBaseDivided)})
                       ? RoleText(ContourRole::ExternalBaseDivided)
                       : RoleText(ContourRole::Divided);
        }
        merged = cut = true;
      }
    }
  }

  auto lastOf = [&](std::initializer_list<const char*> kinds, bool needParent) {
    for (auto it = live.rbegin(); it != live.rend(); ++it)
      if (open(*it, kinds) && (!needParent || set.Cont[*it].ParentIndex != -1)) return *it;
    return int32_t{-1};
  };
  // An outer pass closed around an island pass is the innermost one.
  if (!cut) {
    const int32_t e = lastOf({RoleText(ContourRole::External)}, false),
                  n = lastOf({RoleText(ContourRole::Internal)}, false);
    if (e >= 0 && n >= 0 && set.Cont[e].NumSegm > 0 &&
        geometry::FirstPointInside(set.Cont[n], set.Cont[e]) == 1) {
      set.Cont[n].Deleted = anyDeleted = true;
      set.Cont[e].ConType = RoleText(ContourRole::Last);
    }
  }

  // Island passes are cut out of the run-together regions they cross.
  bool subtracted = false;
  for (bool again = true; again;) {
    again = false;
    for (size_t li = 0; li < live.size() && !again; ++li) {
      const int32_t i = live[li];
      if (!open(i, {RoleText(ContourRole::IntExt), RoleText(ContourRole::IntExtFinish)})) continue;
      for (size_t lk = 0; lk < live.size() && !again; ++lk) {
        const int32_t k = live[lk];
        if (k == i || !open(k, islands)) continue;
        IntersTwoCont at;
        if (!Crossing(set.Cont[i], set.Cont[k], at)) continue;
        // A subtraction that fails raises its cause: taken as empty, it would drop both
        // passes from the toolpath.
        Contours r;
        geometry::Boolean2D().BoolSubtract(set.Cont[i], set.Cont[k], at, r);
        const Contour ci = set.Cont[i];
        retire(i, k);
        for (int32_t a = 0; a < r.NumCont; ++a) {
          Contour piece = r.Cont[a];
          piece.TakePart = false;
          piece.ConType = ci.ConType;
          piece.ParentIndex = ci.ParentIndex;
          add(piece);
        }
        again = subtracted = true;
      }
    }
  }
  if (!subtracted) {
    const int32_t x = lastOf({RoleText(ContourRole::IntExt), RoleText(ContourRole::IntExtFinish)},
                             true),
                  n = lastOf({RoleText(ContourRole::Internal)}, false);
    if (x >= 0 && n >= 0) {
      const int32_t p = set.Cont[x].ParentIndex;
      if (p < set.NumCont && set.Cont[p].NumSegm > 0 && set.Cont[x].NumSegm > 0 &&
          geometry::FirstPointInside(set.Cont[n], set.Cont[p]) == -1 &&
          geometry::FirstPointInside(set.Cont[n], set.Cont[x]) == 1) {
        set.Cont[n].Deleted = anyDeleted = true;
        set.Cont[x].ConType = RoleText(ContourRole::LastInt);
        set.Cont[x].TakePart = true;
      }
    }
  }

  if (anyDeleted) geometry::RemoveDeletedContours(set);
  for (int32_t i = 0; i < set.NumCont; ++i)
    if (!set.Cont[i].TakePart && geometry::ContourOrientation(set.Cont[i]) != 1)
      geometry::ReverseContour(set.Cont[i]);
  return result;
}

void CollectFirstPasses(const Contours& set, Contours& first) {
  first.Clear();
  for (int32_t i = 0; i < set.NumCont; ++i) {
    Contour c = set.Cont[i];
    if (HasRole(c, ContourRole::ExternalBase) || HasRole(c, ContourRole::ExternalBaseDivided))
      continue;
    if (StartsWith(c.ConType, RoleText(ContourRole::External)))
      c.ConType = RoleText(ContourRole::External);
    else if (!HasRole(c, ContourRole::InternalBase) &&
             StartsWith(c.ConType, RoleText(ContourRole::Internal)))
      c.ConType = RoleText(ContourRole::Internal);
    first.AddContour(c);
  }
}

bool PassesLeaveBand(Contours before, Contours after, double radius) {
  // A point just over the tool radius inside a pass of `before` is not cut by that pass;
  // it lies nearer the wall than the step, so no later pass inside `after` comes to it
  // either, unless one of `after` runs within the tool radius. Corners are looked at too:
  // a step much over the radius leaves a cusp at every corner of the passes.
  constexpr double kBeyond = 0.005;
  const double spacing = radius / 20;
  for (auto* set : {&before, &after})
    for (int32_t i = 0; i < set->NumCont; ++i) ContourBoundingBox(set->Cont[i]);
  for (int32_t w = 0; w < before.NumCont; ++w) {
    const Contour& c = before.Cont[w];
    if (c.NumSegm < 1) continue;
    // The material lies inside a pass that an even number of the others enclose; merged
    // pieces carry the tag of what they were cut from, so it is not told by the tag.
    bool inside = true;
    for (int32_t o = 0; o < before.NumCont; ++o)
      if (o != w && before.Cont[o].NumSegm > 0 &&
          geometry::FirstPointInside(before.Cont[o], c) == 1)
        inside = !inside;
    // The side of the material left of the direction of travel, or right of it.
    const double side = (inside ? 1.0 : -1.0) * geometry::ContourOrientation(c);
    for (int32_t i = 0; i < c.NumSegm; ++i) {
      const geometry::Segment& s = c.Segm[i];
      const double len = LengthOf(s);
      if (!(len > 0)) continue;
      const int samples = static_cast<int>(std::ceil(len / spacing));
      for (int k = 0; k < samples; ++k) {
        double x, y, tx, ty;
        PointAlong(s, len * (k + 0.5) / samples, x, y, tx, ty);
        const double px = x - side * ty * (radius + kBeyond),
                     py = y + side * tx * (radius + kBeyond);
        if (!AnyNearer(after, px, py, radius + kBeyond) &&
            !AnyNearer(before, px, py, radius + kBeyond - 1e-6))
          return true;
      }
    }
  }
  return false;
}

}  // namespace sidemill
