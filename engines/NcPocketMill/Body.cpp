// The material a pocket operation removes: a green solid under the operation graphic,
// cut out of the part's blank, and given back to the blank before a regeneration.
#include <cmath>

#include "Application.h"
#include "AreaBodies.h"
#include "Boolean3D.h"
#include "CAMProps.h"
#include "ContourRoles.h"
#include "CreateOffset.h"
#include "MillPocket.h"
#include "RemovedMaterial.h"
#include "RunCleanup.h"
#include "Trajectory.h"

namespace pocketmill {

using geometry::Contour;
using geometry::Contours;

namespace {

constexpr int32_t kGreen = 0x00FF00;  // RGB(0, 255, 0)

}  // namespace

host::GraphicPtr MillPocket::BuildRemovedBody(jobstore::CAMBlockSet& camBSet, const PocketArea& area,
                                              const Contours& firstPasses) {
  auto server = host_.Boolean3D();
  auto drawing = DrawingOf(camBSet.GetGraphic());
  if (!server || !drawing) return nullptr;
  const double r = area.toolDiameter / 2 + 1e-4;
  const double depth = area.totalDepth;
  sidemill::ScratchOwner scratchOwner(*drawing);
  host::Graphics& scratch = scratchOwner.Graphics();
  geometry::CreateOffset offsetter;
  const int16_t lineLineInt = (area.trajectory == PocketTrajectory::HorizontalZigZag ||
                               area.trajectory == PocketTrajectory::VerticalZigZag)
                                  ? 0
                                  : 1;
  std::vector<host::GraphicPtr> regions, holes, enclosed;
  for (int32_t i = 0; i < firstPasses.NumCont; ++i) {
    Contour c = firstPasses.Cont[i];
    const std::string& tag = c.ConType;
    if (tag == RoleText(ContourRole::InternalBase) || c.NumSegm < 1) continue;
    const std::string head = tag.substr(0, 3);
    const bool outward = head == "Ext" || head == "Div" || tag == RoleText(ContourRole::IntExt);
    if (!outward) {
      geometry::FlattenShallowArcs(c, area.toolDiameter, geometry::ArcScope::EveryArc);
      geometry::MergeCollinearSegments(c, 0.003, geometry::MergeForm::LinesOnly);
      geometry::RemoveZeroLengthLines(c);
    }
    Contours grown;
    if (!offsetter.RunOffset(
            c, outward ? RoleText(ContourRole::External) : RoleText(ContourRole::Internal), r,
            "Single", lineLineInt, grown)) {
      // No room leaves the piece out; an offset that failed fails the body.
      if (offsetter.LastFailure()) com::Raise(*offsetter.LastFailure());
      continue;
    }
    for (int32_t k = 0; k < grown.NumCont; ++k) {
      Contour& g = grown.Cont[k];
      const bool outer = g.ConType == geometry::RoleText(ContourRole::External);
      if (!outward || !outer) {
        holes.push_back(geometry::ExtrudedContour(g, depth + 0.1, -0.05, scratch));
      } else {
        (tag == RoleText(ContourRole::IntExt) ? enclosed : regions)
            .push_back(geometry::ExtrudedContour(g, depth, 0, scratch));
      }
    }
  }
  host::GraphicPtr body = sidemill::CombineAll(*server, nullptr, regions, false);
  if (body) {
    body = sidemill::CombineAll(*server, body, holes, true);
    body = sidemill::CombineAll(*server, body, enclosed, false);
  }
  // Pieces the server could not combine are no part of anything.
  for (const auto* list : {&regions, &holes, &enclosed})
    for (const auto& g : *list)
      if (g && g != body && g->InDrawing()) g->Delete();
  if (body) {
    body->Move(0, 0, area.topZ - depth);
    body->SetPenColor(kGreen);
    body->SetName("RemovedMaterial");
  }
  return body;
}

host::GraphicPtr MillPocket::RemovedBodyPocket(jobstore::CAMBlockSet& camBSet) {
  // The operation's own tool, values and contours, whatever an earlier run computed.
  PocketJob job;
  {
    enginekit::QuietScope quiet(messages, true, messages.BeepWhenQuiet());
    SetParameters(camBSet);
    auto tool = ReadToolData(camBSet, "RemovedBodyPocket");
    if (!tool) return nullptr;
    auto area = ReadArea(tool->CurToolDiameter);
    if (!area) {
      ShowCheckFailure(area.Error(), true);
      return nullptr;
    }
    job.tool = *tool;
    job.area = std::move(area).Value();
    auto set = camBSet.ContourGraphics();
    if (!set) return nullptr;
    auto contours = ReadPocketContours(*set);
    if (!contours) {
      Tell(contours.Error());
      return nullptr;
    }
    job.contours = std::move(contours).Value();
  }
  com::Expected<Contours> first = PlanFirstPasses(job);
  if (!first) {
    // A beep in place of every box.
    enginekit::QuietScope quiet(messages, true, true);
    Tell(first.Error());
    return nullptr;
  }
  // A body whose building fails raises its failure, which the display reports.
  return BuildRemovedBody(camBSet, job.area, *first);
}

host::GraphicPtr MillPocket::BuildRemovedMaterial(jobstore::CAMBlockSet& camBSet, const PocketJob& job,
                                                  const PocketPlan& plan) {
  auto server = host_.Boolean3D();
  if (!server) return nullptr;
  host::GraphicPtr body;
  bool timedOut = false;
  std::string cause;
  const std::string& subType = job.tool.CurToolSubType;
  if (subType != "Flat End Mill") {
    // Other tools leave their own profile: the body is swept along the passes.
    try {
      const auto& t = job.tool;
      geometry::ToolData tool{t.CurToolSubType,      t.CurToolDiameter,    t.CurToolAngle,
                              t.CurToolCornerRadius, t.CurToolTopDiameter, t.CurToolBottomDiameter,
                              t.CurToolFluteLength,  {},                   {},
                              0,                     0,                    0};
      geometry::RemovedMaterial builder(geometry::RemovedMaterialForm::NcPocketMill, tool, server);
      builder.SetTimeLimit(bodyTimeLimit_);
      body = builder.RemovedBody(camBSet.ContourGraphics(), plan.firstPasses, job.area.toolDiameter,
                                 job.area.topZ, job.area.finalZ);
      timedOut = builder.TimedOut();
    } catch (const std::exception& e) {
      body = nullptr;  // the flat tool's body stands in, and the user is told so and why
      cause = com::FailureOf(e).Text();
    }
    if (!body)
      enginekit::ReportFlatBodyInstead(messages, subType, timedOut, bodyTimeLimit_, cause);
  }
  if (!body) body = BuildRemovedBody(camBSet, job.area, plan.firstPasses);
  if (!body) return nullptr;
  if (auto single = server->MakeSingleBody(body)) body = single;
  body->SetPenColor(kGreen);
  body->SetName("RemovedMaterial");
  return body;
}

bool MillPocket::ShowRemovedMaterial(jobstore::CAMBlockSet& camBSet, const PocketJob& job,
                                     const PocketPlan& plan) {
  try {
    return enginekit::ShowRemovedMaterial(camBSet, host_.Boolean3D().get(),
                                          [&] { return BuildRemovedMaterial(camBSet, job, plan); });
  } catch (const std::exception& e) {
    // Not shown: the toolpath stands without it, and the user is told why.
    enginekit::ReportBodyNotBuilt(camBSet, com::FailureOf(e));
    return false;
  }
}

}  // namespace pocketmill
