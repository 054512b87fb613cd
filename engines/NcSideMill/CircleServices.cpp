// The circle dispatch of the side engine.
#include "CircleServices.h"

#include <cmath>

#include "BorderRebuild.h"
#include "ContourRoles.h"
#include "Drawing.h"
#include "RemovedBody.h"
#include "SideBorders.h"

namespace sidemill {

bool CirclePocket::Circle_Pocket_Boss(const std::string& typeBoundary, double toolDiameter,
                                      host::GraphicSet& grSet, int16_t directionOfCut,
                                      bool finishExist, double thickFinish, double stepover,
                                      geometry::Contours& contsFirst1,
                                      geometry::Contour& contSpiral) {
  region_ = {};
  try {
    std::vector<host::GraphicPtr> circles;
    for (const auto& g : grSet.Live())
      if (g && g->Name() != RoleText(ContourRole::OutBorder)) circles.push_back(g);
    if (circles.size() != static_cast<size_t>(grSet.Count())) return false;
    const bool pocket = typeBoundary == "Pocket", boss = typeBoundary == "Boss";
    if ((!pocket && !boss) || circles.empty() || circles.size() > 2) return false;
    CircleData c0, c1;
    if (!ReadCircleGraphic(*circles[0], c0)) return false;
    if (circles.size() == 2 && !ReadCircleGraphic(*circles[1], c1)) return false;

    CircleCut cut;
    cut.D = toolDiameter;
    cut.d = directionOfCut < 0 ? -1 : 1;
    cut.finish = finishExist;
    cut.t = thickFinish;
    cut.options = options_;
    geometry::Contours first;
    geometry::Contour spiral;
    bool ok = false;
    if (circles.size() == 1)
      ok = pocket ? CirclePocketPasses(cut, c0, first, spiral, &region_)
                  : OneCircleBossPasses(cut, stepover, c0, first, spiral);
    else
      ok = pocket ? RingPocketPasses(cut, c0, c1, first, spiral, &region_)
                  : TwoCircleBossPasses(cut, stepover, c0, c1, first, spiral);
    contSpiral = spiral;
    if (!ok || spiral.NumSegm <= 0) {
      region_ = {};
      return false;
    }
    contsFirst1 = first;
    return true;
  } catch (const std::exception&) {
    // No circular spiral: the general passes mill the circles as any contour.
    region_ = {};
    return false;
  }
}

bool CircleSideServices::Circle_Pocket_Boss(MillSide& engine, const std::string& typeBoundary,
                                            double toolDiameter, host::GraphicSet& grSet,
                                            int16_t directionOfCut, bool finishExist,
                                            double thickFinish, geometry::Contours& contsFirst,
                                            geometry::Contour& contSpiral) {
  CirclePocket pocket;
  const bool ok =
      pocket.Circle_Pocket_Boss(typeBoundary, toolDiameter, grSet, directionOfCut, finishExist,
                                thickFinish, engine.work.StepoverWork, contsFirst, contSpiral);
  region_ = pocket.Region();
  if (!ok) {
    contSpiral = geometry::Contour();
    engine.ShowMessage(LoadLangString(msg::kFunctionFailed),
                       LoadLangString(msg::kSideMillingTitle));
  }
  return ok;
}

bool CircleSideServices::MakeCircleEntry(MillSide& engine, const geometry::Contour& contSpiral,
                                         geometry::Contour& path) {
  CircleCut cut;
  cut.D = engine.work.WorkToolDiameter;
  const auto& w = engine.work;
  CircleLevels z{w.WorkMaterialTopZ, w.WorkFinalZ, w.WorkDepthPerPass,
                 w.WorkRapidZ,       w.WorkClearZ, w.WorkEntryCode == "ZigZag"};
  return sidemill::MakeCircleEntry(cut, z, region_, contSpiral, path, &depthLevels_);
}

bool CircleSideServices::BuildSideBorders(MillSide& engine) {
  auto& l = engine.lists;
  l.SideContours.Clear();
  l.BossOutline = geometry::Contour();
  engine.work.MachiningKind = "Side";
  bool ok = false;
  try {
    ok = l.PartContours.NumCont > 0 && engine.work.WorkToolDiameter >= 1e-6 &&
         PartitionSideBorders(l.PartContours.Cont[0], l.BorderContours, l.SideContours) &&
         OffsetInBorders(l.PartContours, l.BorderContours, engine.work.WorkToolDiameter,
                         l.SideContours, l.BossOutline);
  } catch (const std::exception& e) {
    // A geometry routine's error: the message says the function failed, this why.
    engine.SetLastFailure(com::FailureOf(e, kProgId));
    ok = false;
  }
  if (ok) return true;
  l.SideContours.Clear();
  l.BossOutline = geometry::Contour();
  engine.ShowMessage(LoadLangString(msg::kFunctionFailed), LoadLangString(msg::kSideMillingTitle));
  return false;
}

bool CircleSideServices::ReadBorderContour(MillSide&, host::Graphic& border,
                                           geometry::Contour& firstBase,
                                           geometry::Contour& borderContour) {
  // A border that is not rebuilt keeps its place; a geometry routine that fails on the
  // way, or a border that could not be put back, raises its cause to the run.
  return RebuildLooseBorder(border, firstBase, borderContour);
}

bool CircleSideServices::ShowRemovedMaterial(MillSide& engine, jobstore::CAMBlockSet& camBSet,
                                             bool) {
  try {
    return ShowRemovedMaterialOf(engine, camBSet);
  } catch (const std::exception& e) {
    // Not shown: the toolpath stands without it, and the user is told why.
    enginekit::ReportBodyNotBuilt(camBSet, com::FailureOf(e));
    return false;
  }
}

bool CircleSideServices::RestorePartBlank(MillSide& engine, jobstore::CAMBlockSet& camBSet) {
  try {
    return RestorePartBlankOf(engine, camBSet);
  } catch (const std::exception&) {
    return false;  // not given back: callers test the answer
  }
}

host::GraphicPtr CircleSideServices::RemovedBodySide(MillSide& engine,
                                                     jobstore::CAMBlockSet& camBSet) {
  try {
    return RemovedBodyOf(engine, camBSet);
  } catch (const std::exception&) {
    // No body: the operation is shown without its removed material; its toolpath and
    // program do not depend on it.
    return nullptr;
  }
}

std::shared_ptr<SideServices> MakeSideServices() {
  return std::make_shared<CircleSideServices>();
}

}  // namespace sidemill
