// Offset passes: the outer contour offset inwards and the islands outwards by the tool
// radius, then again and again by the stepover, level by level; passes that run into
// each other are merged after each level.
#include <cmath>

#include "Boolean2D.h"
#include "ContourGeometry.h"
#include "ContourRoles.h"
#include "CreateOffset.h"
#include "MillSide.h"
#include "PassDetail.h"
#include "RunCleanup.h"

namespace sidemill {

using namespace passes;

namespace {

// The deviation of collinear joins before a pass is offset: a pass may not move towards
// a wall by more than this.
constexpr double kPassMergeDeviation = 1e-4;

}  // namespace

geometry::Contour PrepareBossOutline(const AreaParams& area, const Contours& part) {
  Contour outline = part.Cont[0];
  const double d = area.toolDiameter / 2 + area.finishThickness + 100 * kTol;
  for (int32_t i = 0; i < part.NumCont; ++i) {
    if (!HasRole(part.Cont[i], ContourRole::InternalBase)) continue;
    Contour o;
    if (!geometry::FirstOffsetContour(part.Cont[i], RoleText(ContourRole::External), d, 1, o))
      continue;
    IntersTwoCont at;
    if (Crossing(outline, o, at)) {
      // A union that gives none leaves the boss its outline; one that fails raises its
      // cause, as the outline without the island would be the wrong one.
      Contours united;
      if (geometry::Boolean2D().BoolAdd(outline, o, at, united) && united.NumCont > 0)
        outline = united.Cont[0];
    } else if (geometry::FirstPointInside(o, outline) == 1) {
      outline = o;
    }
  }
  if (geometry::ContourOrientation(outline) != geometry::ContourOrientation(part.Cont[0]))
    geometry::ReverseContour(outline);
  return outline;
}

namespace {

// The two pass builders differ in a few rules; `enclosed` selects those of the builder for
// one enclosed area (a letter hole): the outer passes keep an extra 1e-5 from the wall,
// only the outer contour must take its first offset, no outline replaces the first pass,
// and a last check keeps outer passes clear of the island passes. Corners are round for
// every trajectory kind: a raster limit kept sharp at a corner that juts into the area
// stops short of the material the tool can reach there.
com::Expected<ContourLists> BuildPassLevels(const AreaParams& area,
                                            const std::string& machiningKind, ContourLists lists,
                                            bool enclosed) {
  auto& part = lists.PartContours;
  const double D = area.toolDiameter, T = area.finishThickness, S = area.stepover;
  const bool F = area.finishPass;
  const bool boss = !enclosed && machiningKind == "Boss";
  const bool straight = area.trajectory == TrajectoryKind::HorizontalZigZag ||
                        area.trajectory == TrajectoryKind::VerticalZigZag;
  auto tooLarge = [] { return Shown(msg::kToolTooLarge); };
  auto failed = [] { return Shown(msg::kFunctionFailed); };
  if (part.NumCont < 1) return failed();

  ContourBoundingBox(part.Cont[0]);
  const double w = std::fabs(part.Cont[0].xMax - part.Cont[0].xMin);
  const double h = std::fabs(part.Cont[0].yMax - part.Cont[0].yMin);
  const double extent = w > h ? w : h;
  const double levelsAcross = std::floor(extent / S);
  if (!(levelsAcross < 1e9)) return failed();
  lists.MaxPassLevels = 2 * (static_cast<int32_t>(levelsAcross) + 1);
  const int16_t corners = 1;
  if (!enclosed && (machiningKind == "Boss" || machiningKind == "Side")) {
    lists.SideContours.Clear();
    lists.SideContours.AddContour(lists.BossOutline);
  }
  // Islands without an outer contour (letters picked alone) bound no area: their passes
  // would grow outwards without end. The tool then runs round them once, with the finish
  // pass when one is cut.
  bool bounded = enclosed || machiningKind != "Boss";
  for (int32_t i = 0; i < part.NumCont && !bounded; ++i)
    bounded = !StartsWith(part.Cont[i].ConType, "Int");
  const int32_t n0 = part.NumCont;
  std::string side = RoleText(ContourRole::Internal);
  int32_t counted = 0;
  geometry::CreateOffset offsetter;
  BandGuard guard(D);

  for (int32_t level = 0;; ++level) {
    bool offsetDone = false;
    const int32_t visit = part.NumCont;
    const double step = level == 1 && F && std::fabs(T - D / 2) >= kTol && !boss ? T : S;
    const bool guarded = guard.Watch(level >= 1, step, part);
    for (int32_t i = 0; i < visit; ++i) {
      double d;
      if (level == 0) {
        d = (!F && T > kTol) ? D / 2 + T : D / 2;
        if (enclosed && StartsWith(part.Cont[i].ConType, "Ext")) d += 10 * kTol;
      } else if (level == 1 && F)
        d = std::fabs(T - D / 2) < kTol ? S + 1e-5 : T + kTol;
      else
        d = S + 1e-5;
      if (level >= 1 && guard.RedoAt() > 0) d = guard.RedoAt();
      if (part.Cont[i].TakePart) continue;
      for (int retries = 0;;) {
        Contour wc = part.Cont[i];
        const std::string src = wc.ConType;
        if (src == RoleText(ContourRole::IntExt) || StartsWith(src, "Ext")) {
          side = RoleText(ContourRole::Internal);
          if (boss && level == 1 && guard.RedoAt() == 0) d = S + 1e-5;
        } else if (StartsWith(src, "Int")) {
          side = RoleText(ContourRole::External);
        }
        if (level >= 1) {
          geometry::FlattenShallowArcs(wc, D, geometry::ArcScope::EveryArc);
          geometry::MergeCollinearSegments(wc, kPassMergeDeviation, geometry::MergeForm::LinesOnly);
        }
        Contours r;
        if (!offsetter.RunOffset(wc, side, d, "Single", corners, r) || r.NumCont < 1) {
          // An offset that failed, rather than finding no room, fails the passes: a retry or
          // a last pass in its place would cut short the toolpath without a word.
          if (offsetter.LastFailure()) com::Raise(*offsetter.LastFailure());
          if (src == RoleText(ContourRole::ExternalBase) ||
              (!enclosed && src == RoleText(ContourRole::InternalBase)) || retries > 10)
            return tooLarge();
          if (d > D / 2 - kTol) {
            d = D / 2.1;
            ++retries;
            continue;
          }
          part.Cont[i].ConType = src == RoleText(ContourRole::IntExt)
                                     ? RoleText(ContourRole::LastInt)
                                     : RoleText(ContourRole::Last);
          part.Cont[i].TakePart = true;
          break;
        }
        offsetDone = true;
        if (src == RoleText(ContourRole::InternalBase) && level == 0)
          for (int32_t k = 0; k < r.NumCont; ++k) lists.IslandOffsetContours.AddContour(r.Cont[k]);
        if (r.NumCont > 1 && !(src == RoleText(ContourRole::InternalBase) && level == 0))
          part.Cont[i].ConType = HasRole(part.Cont[i], ContourRole::Internal)
                                     ? RoleText(ContourRole::InternalDivided)
                                 : i == 0 ? RoleText(ContourRole::ExternalBaseDivided)
                                          : RoleText(ContourRole::Divided);
        // The passes beside the walls keep their arcs: a chord lies nearer the arc's centre,
        // which for a corner arc is the wall's corner.
        if (level > 0) geometry::StraightenFlatArcs(r);
        part.Cont[i].TakePart = true;
        for (int32_t k = 0; k < r.NumCont; ++k) {
          Contour pass = r.Cont[k];
          const std::string offsetKind = pass.ConType;
          pass.TakePart = false;
          pass.ParentIndex = i;
          bool substitute = false;
          if (StartsWith(src, "Ext")) {
            pass.ConType = (F && level == 0) ? RoleText(ContourRole::ExternalFinish)
                                             : RoleText(ContourRole::External);
            if (enclosed) {
              // An enclosed area has no outline to put in.
            } else if (level == 0 && lists.BossOutline.NumSegm > 0) {
              substitute = true;
            } else if (boss && level == 1 && straight) {
              pass.ConType = RoleText(ContourRole::External);
              substitute = true;
            }
          } else if (StartsWith(src, "Int") && src != RoleText(ContourRole::IntExt)) {
            if (F && level == 0 && r.NumCont == 1)
              pass.ConType = RoleText(ContourRole::InternalFinish);
            else if (r.NumCont == 1)
              pass.ConType = RoleText(ContourRole::Internal);
            else
              pass.ConType = offsetKind == RoleText(ContourRole::External)
                                 ? RoleText(ContourRole::Internal)
                                 : RoleText(ContourRole::IntExt);
          } else {
            pass.ConType = RoleText(ContourRole::IntExt);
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
      if (IsIn(part.Cont[i].ConType,
               {RoleText(ContourRole::External), RoleText(ContourRole::ExternalFinish)}))
        outer.push_back(i);
      if (IsIn(part.Cont[i].ConType,
               {RoleText(ContourRole::Internal), RoleText(ContourRole::InternalFinish)}))
        island.push_back(i);
    }
    bool marked = false;
    for (int32_t o : outer)
      for (int32_t n : island) {
        if (part.Cont[o].NumSegm < 1 || Crossing(part.Cont[o], part.Cont[n]) ||
            geometry::FirstPointInside(part.Cont[n], part.Cont[o]) != 1)
          continue;
        if (level == 0) return tooLarge();
        part.Cont[o].Deleted = marked = true;
        const int32_t p = part.Cont[o].ParentIndex;
        const bool fromBase =
            p >= 0 && p < part.NumCont &&
            IsIn(part.Cont[p].ConType,
                 {RoleText(ContourRole::ExternalBase), RoleText(ContourRole::ExternalBaseDivided)});
        if (!fromBase || boss)
          part.Cont[n].Deleted = true;
        else
          return tooLarge();
      }
    if (marked) geometry::RemoveDeletedContours(part);
    if (!MergeOverlappingContours(part)) return failed();
    if (!enclosed && part.NumCont == n0) return tooLarge();
    if (level == 0) {
      CollectFirstPasses(part, lists.PassContours);
    } else if (lists.PassContours.NumCont > 0) {
      geometry::RemoveContours(part, [&](int32_t i) {
        if (part.Cont[i].TakePart) return false;
        for (int32_t k = 0; k < lists.PassContours.NumCont; ++k)
          if (Crossing(part.Cont[i], lists.PassContours.Cont[k])) return true;
        return false;
      });
    }
    for (int32_t i = 0; i < part.NumCont; ++i) {
      if (!part.Cont[i].TakePart) geometry::DropDegenerateSegments(part.Cont[i]);
      if (HasRole(part.Cont[i], ContourRole::Last)) part.Cont[i].TakePart = true;
    }

    if (guarded && guard.Redo(part, visit)) {
      --level;
      continue;
    }
    guard.Keep();

    if (!bounded) {
      if (F && level == 0) continue;
      break;
    }
    if (area.trajectory == TrajectoryKind::Spiral && offsetDone) {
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
  if (enclosed) {
    const auto& limits = lists.PassContours;
    for (int32_t x = 0; x < limits.NumCont; ++x) {
      if (!HasRole(limits.Cont[x], ContourRole::External) || limits.Cont[x].NumSegm < 1) continue;
      for (int32_t y = 0; y < limits.NumCont; ++y)
        if (HasRole(limits.Cont[y], ContourRole::Internal) &&
            (Crossing(limits.Cont[x], limits.Cont[y]) ||
             geometry::FirstPointInside(limits.Cont[y], limits.Cont[x]) == 1))
          return tooLarge();
    }
  }
  return lists;
}

}  // namespace

com::Expected<ContourLists> BuildOffsetPasses(const AreaParams& area,
                                              const std::string& machiningKind,
                                              ContourLists lists) {
  return BuildPassLevels(area, machiningKind, std::move(lists), false);
}

com::Expected<ContourLists> MakeBossPasses(const AreaParams& area, ContourLists lists) {
  return BuildPassLevels(area, "Pocket", std::move(lists), true);
}

}  // namespace sidemill
