// Offset passes: the outer contour offset inwards and the islands outwards by the tool
// radius, then again and again by the stepover, level by level; passes that run into
// each other are merged after each level.
#include <cmath>
#include <string_view>

#include "Boolean2D.h"
#include "ContourCleanup.h"
#include "ContourGeometry.h"
#include "CreateOffset.h"
#include "DefineIntersections.h"
#include "MillSide.h"
#include "PointIntoContour.h"

namespace sidemill {

using geometry::Contour;
using geometry::Contours;
using geometry::IntersTwoCont;

namespace {

constexpr double kTol = 1e-6;
constexpr double kPi = 3.14159265358979;
// A pair of contours is given up after this many nudges.
constexpr int kMaxNudges = 5;
// The deviation of collinear joins before a pass is offset: a pass may not move towards
// a wall by more than this.
constexpr double kPassMergeDeviation = 1e-4;

bool StartsWith(const std::string& s, std::string_view prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}
bool IsIn(const std::string& s, std::initializer_list<const char*> kinds) {
  for (const char* k : kinds)
    if (s == k) return true;
  return false;
}

bool Crossing(const Contour& a, const Contour& b, IntersTwoCont& at) {
  return geometry::DefineIntersections().RunIntersect(a, b, at);
}
bool Crossing(const Contour& a, const Contour& b) {
  IntersTwoCont at;
  return Crossing(a, b, at);
}
int16_t Inside(const Contour& c, const Contour& probe) {
  return geometry::PointIntoContour().PointInsideContour(c, probe.Segm[0].xyBeg[0],
                                                         probe.Segm[0].xyBeg[1]);
}

enum class Boolean { Add, Subtract };

// Combines contour i with contour k, trying again with k nudged a little when the
// crossing count is odd or the boolean gives nothing. False when the pair is given up;
// contour k then keeps its own coordinates.
bool CombinePair(const Contour& ci, const Contour& ck, Boolean op, Contours& result) {
  Contour k = ck;
  for (int nudges = 0;; ++nudges) {
    IntersTwoCont at;
    if (!Crossing(ci, k, at)) return false;
    const bool odd = at.NumInt % 2 != 0;
    result.Clear();
    if (!odd) {
      geometry::Boolean2D b;
      try {
        if (op == Boolean::Add)
          b.BoolAdd(ci, k, at, result);
        else
          b.BoolSubtract(ci, k, at, result);
      } catch (const com::ComError&) {
        result.Clear();
      }
      if (result.NumCont > 0) return !(result.NumCont == 1 && result.Cont[0].NumSegm == 0);
    }
    if (nudges + 1 > kMaxNudges) return false;
    NudgeContour(k, 100 * kTol, 100 * kTol);
  }
}

// Distance of (x, y) from a line or arc of a pass; a circle counts as its whole round.
double DistanceTo(const geometry::Segment& s, double x, double y) {
  auto toPoint = [&](const std::array<double, 3>& p) { return std::hypot(x - p[0], y - p[1]); };
  const double ends = std::min(toPoint(s.xyBeg), toPoint(s.xyEnd));
  if (s.IsCircle()) return std::fabs(toPoint(s.xyCent) - s.R);
  if (s.IsArc()) {
    const double a0 = std::atan2(s.xyBeg[1] - s.xyCent[1], s.xyBeg[0] - s.xyCent[0]);
    const double a1 = std::atan2(s.xyEnd[1] - s.xyCent[1], s.xyEnd[0] - s.xyCent[0]);
    const double a = std::atan2(y - s.xyCent[1], x - s.xyCent[0]);
    auto ccw = [](double from, double to) {
      double d = to - from;
      while (d < 0) d += 2 * kPi;
      while (d >= 2 * kPi) d -= 2 * kPi;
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
      if (DistanceTo(s, x, y) < limit) return true;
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
  const auto islands = {"Internal", "InternalFinish"};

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
        const char* kind = ci.ConType == "InternalFinish" ? "InternalFinish" : "Internal";
        std::vector<bool> hole(r.NumCont, false);
        for (int32_t a = 0; a < r.NumCont && r.NumCont > 1; ++a)
          for (int32_t b = 0; b < r.NumCont; ++b)
            if (a != b && Inside(r.Cont[b], r.Cont[a]) == 1) hole[a] = true;
        for (int32_t a = 0; a < r.NumCont; ++a) {
          Contour piece = r.Cont[a];
          piece.TakePart = false;
          if (hole[a]) {
            piece.ConType = ck.ConType == "InternalFinish" ? "IntExtFinish" : "IntExt";
            if (ck.ConType == "InternalFinish") result = false;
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
      if (!open(i, {"External", "ExternalFinish"})) continue;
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
          piece.ConType = ci.ConType == "ExternalFinish" ? "ExternalFinish" : "External";
          piece.ParentIndex = ci.ParentIndex;
          add(piece);
        }
        if (r.NumCont > 1 && ci.ParentIndex >= 0 && ci.ParentIndex < set.NumCont) {
          std::string& parent = set.Cont[ci.ParentIndex].ConType;
          parent = IsIn(parent, {"ExternalBase", "ExternalBaseDivided"}) ? "ExternalBaseDivided"
                                                                         : "Divided";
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
    const int32_t e = lastOf({"External"}, false), n = lastOf({"Internal"}, false);
    if (e >= 0 && n >= 0 && set.Cont[e].NumSegm > 0 && Inside(set.Cont[n], set.Cont[e]) == 1) {
      set.Cont[n].Deleted = anyDeleted = true;
      set.Cont[e].ConType = "Last";
    }
  }

  // Island passes are cut out of the run-together regions they cross.
  bool subtracted = false;
  for (bool again = true; again;) {
    again = false;
    for (size_t li = 0; li < live.size() && !again; ++li) {
      const int32_t i = live[li];
      if (!open(i, {"IntExt", "IntExtFinish"})) continue;
      for (size_t lk = 0; lk < live.size() && !again; ++lk) {
        const int32_t k = live[lk];
        if (k == i || !open(k, islands)) continue;
        IntersTwoCont at;
        if (!Crossing(set.Cont[i], set.Cont[k], at)) continue;
        Contours r;
        try {
          geometry::Boolean2D().BoolSubtract(set.Cont[i], set.Cont[k], at, r);
        } catch (const com::ComError&) {
          r.Clear();
        }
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
    const int32_t x = lastOf({"IntExt", "IntExtFinish"}, true), n = lastOf({"Internal"}, false);
    if (x >= 0 && n >= 0) {
      const int32_t p = set.Cont[x].ParentIndex;
      if (p < set.NumCont && set.Cont[p].NumSegm > 0 && set.Cont[x].NumSegm > 0 &&
          Inside(set.Cont[n], set.Cont[p]) == -1 && Inside(set.Cont[n], set.Cont[x]) == 1) {
        set.Cont[n].Deleted = anyDeleted = true;
        set.Cont[x].ConType = "LastInt";
        set.Cont[x].TakePart = true;
      }
    }
  }

  if (anyDeleted) RemoveDeletedContours(set);
  for (int32_t i = 0; i < set.NumCont; ++i)
    if (!set.Cont[i].TakePart && geometry::ContourOrientation(set.Cont[i]) != 1)
      geometry::ReverseContour(set.Cont[i]);
  return result;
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
      if (o != w && before.Cont[o].NumSegm > 0 && Inside(before.Cont[o], c) == 1) inside = !inside;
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

void MillSide::PrepareBossOutline() {
  auto& part = lists.PartContours;
  lists.BossOutline = part.Cont[0];
  const double d = work.WorkToolDiameter / 2 + work.WorkFinishThickness + 100 * kTol;
  for (int32_t i = 0; i < part.NumCont; ++i) {
    if (part.Cont[i].ConType != "InternalBase") continue;
    Contours grown;
    if (!geometry::CreateOffset().RunOffset(part.Cont[i], "External", d, "Single", 1, grown) ||
        grown.NumCont < 1)
      continue;
    const Contour& o = grown.Cont[0];
    IntersTwoCont at;
    if (Crossing(lists.BossOutline, o, at)) {
      Contours united;
      try {
        if (geometry::Boolean2D().BoolAdd(lists.BossOutline, o, at, united) && united.NumCont > 0)
          lists.BossOutline = united.Cont[0];
      } catch (const com::ComError&) {
      }
    } else if (Inside(o, lists.BossOutline) == 1) {
      lists.BossOutline = o;
    }
  }
  if (geometry::ContourOrientation(lists.BossOutline) != geometry::ContourOrientation(part.Cont[0]))
    geometry::ReverseContour(lists.BossOutline);
}

bool MillSide::BuildOffsetPasses() {
  return BuildPassLevels(false);
}

bool MillSide::MakeBossPasses() {
  return BuildPassLevels(true);
}

// The two pass builders differ in a few rules; `area` selects those of the builder for
// one enclosed area (a letter hole): the outer passes keep an extra 1e-5 from the wall,
// only the outer contour must take its first offset, no outline replaces the first pass,
// and a last check keeps outer passes clear of the island passes. Corners are round for
// every trajectory kind: a raster limit kept sharp at a corner that juts into the area
// stops short of the material the tool can reach there.
bool MillSide::BuildPassLevels(bool area) {
  auto& part = lists.PartContours;
  const double D = work.WorkToolDiameter, T = work.WorkFinishThickness, S = work.StepoverWork;
  const bool F = work.WorkFinishPass;
  const bool boss = !area && work.MachiningKind == "Boss";
  const bool straight =
      work.TrajectoryCode == "HorStraight" || work.TrajectoryCode == "VerStraight";
  auto tooLarge = [this] {
    ShowMessage(LoadLangString(msg::kToolTooLarge), LoadLangString(msg::kCannotPerform), true);
    return false;
  };
  auto failed = [this] {
    ShowMessage(LoadLangString(msg::kFunctionFailed), LoadLangString(msg::kSideMillingTitle));
    return false;
  };
  if (part.NumCont < 1) return failed();

  ContourBoundingBox(part.Cont[0]);
  const double w = std::fabs(part.Cont[0].xMax - part.Cont[0].xMin);
  const double h = std::fabs(part.Cont[0].yMax - part.Cont[0].yMin);
  const double extent = w > h ? w : h;
  const double levelsAcross = std::floor(extent / Number("CAM_MillOffsetAmount"));
  if (!(levelsAcross < 1e9)) return failed();
  lists.MaxPassLevels = 2 * (static_cast<int32_t>(levelsAcross) + 1);
  const int16_t corners = 1;
  if (!area && (work.MachiningKind == "Boss" || work.MachiningKind == "Side")) {
    lists.SideContours.Clear();
    lists.SideContours.AddContour(lists.BossOutline);
  }
  const int32_t n0 = part.NumCont;
  std::string side = "Internal";
  int32_t counted = 0;
  geometry::CreateOffset offsetter;
  // A level whose step exceeds the tool radius can leave a band uncut where its passes run
  // into each other or fall away; it is then made again at the step of the last pass,
  // which no band survives.
  const double band = D / 2 + 0.005;
  Contours before;
  double redoAt = 0;

  for (int32_t level = 0;; ++level) {
    bool offsetDone = false;
    const int32_t visit = part.NumCont;
    const double step = level == 1 && F && std::fabs(T - D / 2) >= kTol && !boss ? T : S;
    const bool guarded = level >= 1 && redoAt == 0 && step + 1e-5 > band;
    if (guarded) before = part;
    for (int32_t i = 0; i < visit; ++i) {
      double d;
      if (level == 0) {
        d = (!F && T > kTol) ? D / 2 + T : D / 2;
        if (area && StartsWith(part.Cont[i].ConType, "Ext")) d += 10 * kTol;
      } else if (level == 1 && F)
        d = std::fabs(T - D / 2) < kTol ? S + 1e-5 : T + kTol;
      else
        d = S + 1e-5;
      if (level >= 1 && redoAt > 0) d = redoAt;
      if (part.Cont[i].TakePart) continue;
      for (int retries = 0;;) {
        Contour wc = part.Cont[i];
        const std::string src = wc.ConType;
        if (src == "IntExt" || StartsWith(src, "Ext")) {
          side = "Internal";
          if (boss && level == 1 && redoAt == 0) d = S + 1e-5;
        } else if (StartsWith(src, "Int")) {
          side = "External";
        }
        if (level >= 1) {
          FlattenShallowArcs(wc, D);
          MergeCollinearSegments(wc, kPassMergeDeviation);
        }
        Contours r;
        if (!offsetter.RunOffset(wc, side, d, "Single", corners, r) || r.NumCont < 1) {
          if (src == "ExternalBase" || (!area && src == "InternalBase") || retries > 10)
            return tooLarge();
          if (d > D / 2 - kTol) {
            d = D / 2.1;
            ++retries;
            continue;
          }
          part.Cont[i].ConType = src == "IntExt" ? "LastInt" : "Last";
          part.Cont[i].TakePart = true;
          break;
        }
        offsetDone = true;
        if (src == "InternalBase" && level == 0)
          for (int32_t k = 0; k < r.NumCont; ++k) lists.IslandOffsetContours.AddContour(r.Cont[k]);
        if (r.NumCont > 1 && !(src == "InternalBase" && level == 0))
          part.Cont[i].ConType = part.Cont[i].ConType == "Internal" ? "InternalDivided"
                                 : i == 0                           ? "ExternalBaseDivided"
                                                                    : "Divided";
        StraightenFlatArcs(r);
        part.Cont[i].TakePart = true;
        for (int32_t k = 0; k < r.NumCont; ++k) {
          Contour pass = r.Cont[k];
          const std::string offsetKind = pass.ConType;
          pass.TakePart = false;
          pass.ParentIndex = i;
          bool substitute = false;
          if (StartsWith(src, "Ext")) {
            pass.ConType = (F && level == 0) ? "ExternalFinish" : "External";
            if (area) {
              // An enclosed area has no outline to put in.
            } else if (level == 0 && lists.BossOutline.NumSegm > 0) {
              substitute = true;
            } else if (boss && level == 1 && straight) {
              pass.ConType = "External";
              substitute = true;
            }
          } else if (StartsWith(src, "Int") && src != "IntExt") {
            if (F && level == 0 && r.NumCont == 1)
              pass.ConType = "InternalFinish";
            else if (r.NumCont == 1)
              pass.ConType = "Internal";
            else
              pass.ConType = offsetKind == "External" ? "Internal" : "IntExt";
          } else {
            pass.ConType = "IntExt";
          }
          if (substitute) {
            // The outline takes the place of the pass, with the pass's tags.
            for (int32_t s = 0; s < lists.SideContours.NumCont; ++s) {
              Contour outline = lists.SideContours.Cont[s];
              outline.ConType = pass.ConType;
              outline.ClockWise = pass.ClockWise;
              outline.TakePart = pass.TakePart;
              outline.ParentIndex = pass.ParentIndex;
              outline.Deleted = pass.Deleted;
              outline.OffsetID = pass.OffsetID;
              outline.ClickDirection = pass.ClickDirection;
              part.AddContour(outline);
              lists.BossOutline = outline;
            }
            break;
          }
          part.AddContour(pass);
        }
        break;
      }
    }

    // After the level: outer passes inside island passes.
    std::vector<int32_t> outer, island;
    for (int32_t i = 0; i < part.NumCont; ++i) {
      part.Cont[i].Deleted = false;
      if (part.Cont[i].TakePart) continue;
      if (IsIn(part.Cont[i].ConType, {"External", "ExternalFinish"})) outer.push_back(i);
      if (IsIn(part.Cont[i].ConType, {"Internal", "InternalFinish"})) island.push_back(i);
    }
    bool marked = false;
    for (int32_t o : outer)
      for (int32_t n : island) {
        if (part.Cont[o].NumSegm < 1 || Crossing(part.Cont[o], part.Cont[n]) ||
            Inside(part.Cont[n], part.Cont[o]) != 1)
          continue;
        if (level == 0) return tooLarge();
        part.Cont[o].Deleted = marked = true;
        const int32_t p = part.Cont[o].ParentIndex;
        const bool fromBase = p >= 0 && p < part.NumCont &&
                              IsIn(part.Cont[p].ConType, {"ExternalBase", "ExternalBaseDivided"});
        if (!fromBase || boss)
          part.Cont[n].Deleted = true;
        else
          return tooLarge();
      }
    if (marked) RemoveDeletedContours(part);
    if (!MergeOverlappingContours(part)) return failed();
    if (!area && part.NumCont == n0) return tooLarge();
    if (level == 0) {
      lists.PassContours.Clear();
      for (int32_t i = 0; i < part.NumCont; ++i) {
        Contour c = part.Cont[i];
        if (IsIn(c.ConType, {"ExternalBase", "ExternalBaseDivided"})) continue;
        if (StartsWith(c.ConType, "External"))
          c.ConType = "External";
        else if (c.ConType != "InternalBase" && StartsWith(c.ConType, "Internal"))
          c.ConType = "Internal";
        lists.PassContours.AddContour(c);
      }
    } else if (lists.PassContours.NumCont > 0) {
      RemoveContours(part, [&](int32_t i) {
        if (part.Cont[i].TakePart) return false;
        for (int32_t k = 0; k < lists.PassContours.NumCont; ++k)
          if (Crossing(part.Cont[i], lists.PassContours.Cont[k])) return true;
        return false;
      });
    }
    for (int32_t i = 0; i < part.NumCont; ++i) {
      if (!part.Cont[i].TakePart) DropDegenerateSegments(part.Cont[i]);
      if (part.Cont[i].ConType == "Last") part.Cont[i].TakePart = true;
    }

    if (guarded) {
      Contours was, made;
      for (int32_t i = 0; i < visit; ++i)
        if (!before.Cont[i].TakePart) was.AddContour(before.Cont[i]);
      for (int32_t i = visit; i < part.NumCont; ++i) made.AddContour(part.Cont[i]);
      if (PassesLeaveBand(std::move(was), std::move(made), D / 2)) {
        part = std::move(before);
        redoAt = D / 2.1;
        --level;
        continue;
      }
    }
    redoAt = 0;

    if (work.TrajectoryCode == "Spiral" && offsetDone) {
      if (++counted >= lists.MaxPassLevels) return failed();
      continue;
    }
    if (straight && F && level + 1 < 2) {
      ++counted;
      continue;
    }
    break;
  }
  // An enclosed area: no outer pass may cross or lie inside an island pass.
  if (area) {
    const auto& limits = lists.PassContours;
    for (int32_t x = 0; x < limits.NumCont; ++x) {
      if (limits.Cont[x].ConType != "External" || limits.Cont[x].NumSegm < 1) continue;
      for (int32_t y = 0; y < limits.NumCont; ++y)
        if (limits.Cont[y].ConType == "Internal" && (Crossing(limits.Cont[x], limits.Cont[y]) ||
                                                     Inside(limits.Cont[y], limits.Cont[x]) == 1))
          return tooLarge();
    }
  }
  return true;
}

}  // namespace sidemill
