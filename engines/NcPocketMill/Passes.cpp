// The pocket's offset passes: the boundary inward and the islands outward, generation by
// generation, until nothing more fits. The first generation is the tool-centre limit the
// toolpath and the removed material are built from.
#include <cmath>
#include <cstdio>
#include <string_view>

#include "ContourGeometry.h"
#include "ContourRoles.h"
#include "CreateOffset.h"
#include "DefineIntersections.h"
#include "MillPocket.h"
#include "PocketPlan.h"
#include "PointIntoContour.h"
#include "RunCleanup.h"

namespace pocketmill {

using geometry::Contour;
using geometry::Contours;

namespace {

// An arc whose mid point lies less than this from its chord is milled as a line.
constexpr double kFlatArc = 0.001;
// Retries of a pass at the smaller distance before the tool is called too large.
constexpr int kMaxRetries = 10;

bool StartsWith(const std::string& s, std::string_view prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}
bool IsExt(const std::string& tag) {
  return StartsWith(tag, "Ext");
}
bool IsInt(const std::string& tag) {
  return StartsWith(tag, "Int") && tag != RoleText(ContourRole::IntExt);
}

bool Crosses(const Contour& a, const Contour& b) {
  geometry::IntersTwoCont at;
  return geometry::DefineIntersections().RunIntersect(a, b, at);
}

}  // namespace

namespace {

// Why the offset of work contour `index` by `distance` gave nothing: the error of a routine
// inside, else no room for the tool.
com::Failure OffsetFailure(const geometry::CreateOffset& offsetter, int32_t index, double distance,
                           double toolDiameter) {
  char by[32], tool[32];
  std::snprintf(by, sizeof by, "%.6g", distance);
  std::snprintf(tool, sizeof tool, "%.6g", toolDiameter);
  const std::string offset = "the offset of contour " + std::to_string(index + 1) + " by " + by;
  if (const auto& inside = offsetter.LastFailure()) return inside->In(offset + ": ");
  return {com::E_FAIL, msg::kToolTooLarge, offset + " finds no room for the tool of diameter " + tool, kProgId};
}

}  // namespace

namespace {

// The passes of `out.work`; a geometry routine's error raises.
com::Expected<void> RunPocketPasses(const PocketArea& area, PassGenerations generations,
                                    PocketPasses& out) {
  Contours& wc = out.work;
  if (wc.NumCont < 1) return com::Failure{com::E_FAIL, 0, {}, kProgId};
  out.firstPasses.Clear();
  const double D = area.toolDiameter;
  const double stepover = area.stepover;
  const double thick = area.finishThickness;
  const bool finish = area.finishPass;
  const bool firstGenerationOnly = generations == PassGenerations::FirstOnly;
  const PocketTrajectory kind = area.trajectory;
  auto tooLarge = [](std::optional<com::Failure> cause = std::nullopt) {
    return cause ? Shown(*cause, msg::kToolTooLarge) : Shown(msg::kToolTooLarge);
  };
  auto cannot = [](std::optional<com::Failure> cause = std::nullopt) {
    return cause ? Shown(*cause, msg::kFunctionFailed) : Shown(msg::kFunctionFailed);
  };

  geometry::ContourBoundingBox(wc.Cont[0]);
  const double w = std::fabs(wc.Cont[0].xMax - wc.Cont[0].xMin);
  const double h = std::fabs(wc.Cont[0].yMax - wc.Cont[0].yMin);
  if (!std::isfinite(w) || !std::isfinite(h)) {
    return cannot(com::Failure{com::E_INVALIDARG, 0,
                               "contour 1 has a coordinate that is not a finite number", kProgId});
  }
  const double across = std::max(w, h) / stepover;
  if (!std::isfinite(across) || across > 1e6) return cannot();
  out.maxGenerations = (static_cast<int32_t>(across) + 1) * 2;
  // Round corners for every trajectory kind: a raster limit kept sharp at a corner that
  // juts into the pocket stops short of the material the tool can reach there.
  const int16_t lineLineInt = 1;
  std::string direction = RoleText(ContourRole::Internal);
  int32_t spiralGenerations = 0;
  geometry::CreateOffset offsetter;
  sidemill::BandGuard guard(D);

  for (int32_t j = 0;; ++j) {
    bool offsetSomething = false;
    const int32_t n = wc.NumCont;
    const double step = j == 1 && finish && std::fabs(thick - D / 2) >= 1e-6 ? thick : stepover;
    const bool guarded = guard.Watch(j >= 1 && !firstGenerationOnly, step, wc);
    for (int32_t i = 0; i < n; ++i) {
      if (wc.Cont[i].TakePart) continue;
      double d;
      if (j == 0) {
        d = D / 2;
        if (!finish && thick > 1e-6) d += thick;
        if (IsExt(wc.Cont[i].ConType)) d += 1e-5;
      } else if (j == 1 && finish) {
        d = std::fabs(thick - D / 2) < 1e-6 ? stepover + 1e-5 : thick + 1e-5;
      } else {
        d = stepover + 1e-5;
      }
      if (j >= 1 && guard.RedoAt() > 0) d = guard.RedoAt();
      Contours conts;
      for (int k = 0;;) {
        Contour copy = wc.Cont[i];
        const std::string& tag = copy.ConType;
        if (IsExt(tag) || tag == RoleText(ContourRole::IntExt))
          direction = RoleText(ContourRole::Internal);
        else if (IsInt(tag))
          direction = RoleText(ContourRole::External);
        if (j >= 1) {
          geometry::FlattenShallowArcs(copy, D, geometry::ArcScope::EveryArc);
          geometry::MergeCollinearSegments(copy, 0.003, geometry::MergeForm::LinesOnly);
        }
        conts.Clear();
        if (offsetter.RunOffset(copy, direction, d, "Single", lineLineInt, conts)) break;
        const bool base = tag == RoleText(ContourRole::ExternalBase) ||
                          tag == RoleText(ContourRole::InternalBase);
        // An offset that failed (rather than finding no room) is not retried at another
        // distance: a retry that succeeds would hide the failure in a pocket cut short.
        if (base || k > kMaxRetries || offsetter.LastFailure()) {
          // An input the offset cannot read is no tool too large for the pocket.
          const com::Failure cause = OffsetFailure(offsetter, i, d, D);
          return offsetter.LastFailure() ? cannot(cause) : tooLarge(cause);
        }
        if (D / 2 - 1e-6 >= d) {
          wc.Cont[i].ConType = tag == RoleText(ContourRole::IntExt) ? RoleText(ContourRole::LastInt)
                                                                    : RoleText(ContourRole::Last);
          wc.Cont[i].TakePart = true;
          conts.Clear();
          break;
        }
        d = D / 2.1;
        ++k;
      }
      if (conts.NumCont == 0) continue;
      offsetSomething = true;
      const std::string source = wc.Cont[i].ConType;
      if (source == RoleText(ContourRole::InternalBase) && j == 0)
        for (int32_t r = 0; r < conts.NumCont; ++r)
          out.islandOffsets.AddContour(conts.Cont[r]);
      if (conts.NumCont > 1 && !(source == RoleText(ContourRole::InternalBase) && j == 0))
        wc.Cont[i].ConType = source == RoleText(ContourRole::Internal)
                                 ? RoleText(ContourRole::InternalDivided)
                             : i == 0 ? RoleText(ContourRole::ExternalBaseDivided)
                                      : RoleText(ContourRole::Divided);
      // Arcs nearly flat are milled as lines, except in the passes beside the walls: a
      // chord lies nearer the arc's centre than the arc, and the centre of a corner arc is
      // the wall's corner, so the tool would cut up to the threshold into the wall there.
      if (j > 0)
        for (int32_t r = 0; r < conts.NumCont; ++r)
          geometry::FlattenShallowArcs(conts.Cont[r], 20 * kFlatArc, geometry::ArcScope::EveryArc);
      wc.Cont[i].TakePart = true;
      for (int32_t r = 0; r < conts.NumCont; ++r) {
        Contour pass = conts.Cont[r];
        const bool outerLoop = pass.ConType == geometry::RoleText(ContourRole::External);
        pass.TakePart = false;
        pass.Deleted = false;
        pass.ParentIndex = i;
        if (IsExt(source))
          pass.ConType = finish && j == 0 ? RoleText(ContourRole::ExternalFinish)
                                          : RoleText(ContourRole::External);
        else if (IsInt(source))
          pass.ConType = conts.NumCont == 1
                             ? (finish && j == 0 ? RoleText(ContourRole::InternalFinish)
                                                 : RoleText(ContourRole::Internal))
                         : outerLoop ? RoleText(ContourRole::Internal)
                                     : RoleText(ContourRole::IntExt);
        else
          pass.ConType = RoleText(ContourRole::IntExt);
        wc.AddContour(pass);
      }
    }

    // A pocket pass that lies wholly inside an island pass leaves no room for the tool.
    for (int32_t i = 0; i < wc.NumCont; ++i) wc.Cont[i].Deleted = false;
    auto open = [&](int32_t i, const char* a, const char* b) {
      return !wc.Cont[i].TakePart && (wc.Cont[i].ConType == a || wc.Cont[i].ConType == b);
    };
    for (int32_t a = 0; a < wc.NumCont; ++a) {
      if (!open(a, RoleText(ContourRole::External), RoleText(ContourRole::ExternalFinish)))
        continue;
      for (int32_t b = 0; b < wc.NumCont; ++b) {
        if (!open(b, RoleText(ContourRole::Internal), RoleText(ContourRole::InternalFinish)))
          continue;
        if (Crosses(wc.Cont[a], wc.Cont[b]) ||
            geometry::FirstPointInside(wc.Cont[b], wc.Cont[a]) != 1)
          continue;
        if (j == 0) return tooLarge();
        wc.Cont[a].Deleted = true;
        const int32_t parent = wc.Cont[a].ParentIndex;
        if (parent >= 0 && parent < wc.NumCont &&
            (HasRole(wc.Cont[parent], ContourRole::ExternalBase) ||
             HasRole(wc.Cont[parent], ContourRole::ExternalBaseDivided)))
          return tooLarge();
        wc.Cont[b].Deleted = true;
      }
    }
    geometry::RemoveDeletedContours(wc);
    if (!sidemill::MergeOverlappingContours(wc)) return cannot();

    if (j == 0) {
      sidemill::CollectFirstPasses(wc, out.firstPasses);
    } else if (out.firstPasses.NumCont > 0) {
      // Later passes that cross a first pass would cut outside the tool-centre limit.
      bool any = false;
      for (int32_t i = 0; i < wc.NumCont; ++i) {
        wc.Cont[i].Deleted = false;
        if (wc.Cont[i].TakePart) continue;
        for (int32_t f = 0; f < out.firstPasses.NumCont && !wc.Cont[i].Deleted; ++f)
          if (Crosses(wc.Cont[i], out.firstPasses.Cont[f])) wc.Cont[i].Deleted = any = true;
      }
      if (any) geometry::RemoveDeletedContours(wc);
    }
    for (int32_t i = 0; i < wc.NumCont; ++i)
      if (!wc.Cont[i].TakePart) geometry::DropDegenerateSegments(wc.Cont[i]);
    for (int32_t i = 0; i < wc.NumCont; ++i)
      if (HasRole(wc.Cont[i], ContourRole::Last) && !wc.Cont[i].TakePart)
        wc.Cont[i].TakePart = true;

    if (guarded && guard.Redo(wc, n)) {
      --j;
      continue;
    }
    guard.Keep();

    if (firstGenerationOnly) break;
    if (kind == PocketTrajectory::Spiral && offsetSomething) {
      if (++spiralGenerations >= out.maxGenerations) return cannot();
      continue;
    }
    if ((kind == PocketTrajectory::HorizontalZigZag || kind == PocketTrajectory::VerticalZigZag) &&
        finish && j + 1 < 2)
      continue;
    break;
  }

  // The first passes of the pocket must keep clear of the first passes of its islands.
  const Contours& first = out.firstPasses;
  for (int32_t e = 0; e < first.NumCont; ++e) {
    if (!HasRole(first.Cont[e], ContourRole::External)) continue;
    for (int32_t f = 0; f < first.NumCont; ++f) {
      if (!HasRole(first.Cont[f], ContourRole::Internal)) continue;
      if (Crosses(first.Cont[e], first.Cont[f]) ||
          geometry::FirstPointInside(first.Cont[f], first.Cont[e]) == 1)
        return tooLarge();
    }
  }
  return {};
}

}  // namespace

com::Expected<PocketPasses> BuildPocketPasses(const PocketArea& area, Contours base,
                                              PassGenerations generations, Contours islandOffsets) {
  PocketPasses passes;
  passes.work = std::move(base);
  passes.islandOffsets = std::move(islandOffsets);
  try {
    auto built = RunPocketPasses(area, generations, passes);
    if (!built) return built.Error();
  } catch (const std::exception& e) {
    // A geometry routine's error is the cause; the user reads that the function failed.
    return Shown(com::FailureOf(e, kProgId), msg::kFunctionFailed);
  }
  return passes;
}

}  // namespace pocketmill
