// The circle dispatch of the side engine.
#include "CircleServices.h"

#include <cmath>

#include "ContourRoles.h"
#include "Drawing.h"
#include "RemovedBody.h"
#include "SideBorders.h"

namespace sidemill {

// Runs one of four builders, chosen by the number of circles and the boundary kind. The builders
// write to locals, so the caller's passes change only on success, while contSpiral takes whatever
// the builder left, even when it refuses. Arguments rejected before a builder runs leave both
// outputs alone.
bool CirclePocket::Circle_Pocket_Boss(const std::string& typeBoundary, double toolDiameter,
                                      const std::vector<std::optional<CircleData>>& circles,
                                      int16_t directionOfCut, bool finishExist, double thickFinish,
                                      double stepover, geometry::Contours& contsFirst1,
                                      geometry::Contour& contSpiral) {
  // Cleared first, so that a call that fails early cannot leave the region of an earlier chain
  // behind.
  region_ = {};
  {
    const bool pocket = typeBoundary == "Pocket", boss = typeBoundary == "Boss";
    if ((!pocket && !boss) || circles.empty() || circles.size() > 2) return false;
    // Both entries must hold a value before they are dereferenced below; with one circle, c1 is a
    // default that no builder receives.
    if (!circles[0] || (circles.size() == 2 && !circles[1])) return false;
    const CircleData c0 = *circles[0], c1 = circles.size() == 2 ? *circles[1] : CircleData{};

    CircleCut cut;
    cut.D = toolDiameter;
    // Reduced to a sign: -3 gives -1, while 0 and 5 both give 1.
    cut.d = directionOfCut < 0 ? -1 : 1;
    cut.finish = finishExist;
    cut.t = thickFinish;
    cut.options = options_;
    geometry::Contours first;
    geometry::Contour spiral;
    bool ok = false;
    // Only the pocket builders receive region_, so after a boss it is still the empty one set on
    // entry.
    if (circles.size() == 1)
      ok = pocket ? CirclePocketPasses(cut, c0, first, spiral, &region_)
                  : OneCircleBossPasses(cut, stepover, c0, first, spiral);
    else
      ok = pocket ? RingPocketPasses(cut, c0, c1, first, spiral, &region_)
                  : TwoCircleBossPasses(cut, stepover, c0, c1, first, spiral);
    contSpiral = spiral;
    // A builder that reports success but leaves a spiral without segments counts as failed, and a
    // region it may have filled is dropped with it.
    if (!ok || spiral.NumSegm <= 0) {
      region_ = {};
      return false;
    }
    contsFirst1 = first;
    return true;
  }
}

com::Expected<CircleChain> CircleSideServices::Circle_Pocket_Boss(
    const std::string& typeBoundary, double toolDiameter,
    const std::vector<std::optional<CircleData>>& circles, int16_t directionOfCut, bool finishExist,
    double thickFinish, double stepover) {
  // A fresh dispatcher for each call, so no region carries over from one job to the next.
  CirclePocket pocket;
  CircleChain chain;
  try {
    if (!pocket.Circle_Pocket_Boss(typeBoundary, toolDiameter, circles, directionOfCut,
                                   finishExist, thickFinish, stepover, chain.firstPasses,
                                   chain.spiral))
      return Shown(msg::kFunctionFailed);
  } catch (const std::exception& e) {
    // A builder's error: the failure says the function failed, this why.
    return Shown(com::FailureOf(e, kProgId), msg::kFunctionFailed);
  }
  // Taken only after success, and copied into the chain because the dispatcher ends with this
  // call.
  chain.region = pocket.Region();
  return chain;
}

com::Expected<geometry::Contour> CircleSideServices::MakeCircleEntry(
    const AreaParams& a, const CircleRegion& region, const geometry::Contour& contSpiral) {
  CircleCut cut;
  cut.D = a.toolDiameter;
  // Filled by position, so the order must match the fields of CircleLevels. The last value is true
  // for a zigzag entry and false for every other kind.
  CircleLevels z{a.topZ,   a.finalZ, a.depthPerPass,
                 a.rapidZ, a.clearZ, a.entry == EntryKind::ZigZag};
  geometry::Contour path;
  // The qualifier is needed: inside this class the plain name finds the member function, not the
  // namespace's builder.
  if (!sidemill::MakeCircleEntry(cut, z, region, contSpiral, path))
    return Shown(msg::kFunctionFailed);
  return path;
}

com::Expected<SideBorderPaths> CircleSideServices::BuildSideBorders(const AreaParams& area,
                                                                    const ContourLists& l) {
  SideBorderPaths out;
  try {
    // The order of the tests matters: the count guards Cont[0], and the partition fills
    // sideContours before OffsetInBorders works on them. A tool diameter below 1e-6, zero
    // included, fails before any geometry runs.
    if (l.PartContours.NumCont > 0 && area.toolDiameter >= 1e-6 &&
        PartitionSideBorders(l.PartContours.Cont[0], l.BorderContours, out.sideContours) &&
        OffsetInBorders(l.PartContours, l.BorderContours, area.toolDiameter, out.sideContours,
                        out.bossOutline))
      return out;
  } catch (const std::exception& e) {
    // A geometry routine's error: the failure says the function failed, this why.
    return Shown(com::FailureOf(e, kProgId), msg::kFunctionFailed);
  }
  return Shown(msg::kFunctionFailed);
}

bool CircleSideServices::ShowRemovedMaterial(MillSide& engine, jobstore::CAMBlockSet& camBSet,
                                             const SideJob& job, const SidePlan& plan) {
  try {
    // The body is built inside the callback, so an error in building it reaches the same catch as
    // an error in showing it.
    return ShowRemovedMaterialOf(engine, camBSet, [&] {
      return RemovedBodyOf(engine, camBSet, job, plan.firstPasses);
    });
  } catch (const std::exception& e) {
    // Not shown: the toolpath stands without it, and the user is told why.
    enginekit::ReportBodyNotBuilt(camBSet, com::FailureOf(e));
    return false;
  }
}

bool CircleSideServices::RestorePartBlank(MillSide& engine, jobstore::CAMBlockSet& camBSet) {
  // A body that cannot be given back raises its cause: the regeneration then fails before
  // the part's blank is cut a second time.
  return RestorePartBlankOf(engine, camBSet);
}

host::GraphicPtr CircleSideServices::RemovedBodySide(MillSide& engine,
                                                     jobstore::CAMBlockSet& camBSet,
                                                     const SideJob& job, const SidePlan& plan) {
  // A body that cannot be built raises its cause, which the display reports.
  return RemovedBodyOf(engine, camBSet, job, plan.firstPasses);
}

// Each call makes a new object; the class has no fields, so instances share nothing through it.
std::shared_ptr<SideServices> MakeSideServices() {
  return std::make_shared<CircleSideServices>();
}

}  // namespace sidemill
