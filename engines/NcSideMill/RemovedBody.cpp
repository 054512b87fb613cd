// The removed-material body of side milling and its display.
#include "RemovedBody.h"

#include <cmath>

#include "Boolean3D.h"
#include "ContourRoles.h"
#include "CreateOffset.h"
#include "Drawing.h"
#include "PointIntoContour.h"
#include "RemovedMaterial.h"
#include "RunCleanup.h"
#include "Trajectory.h"

namespace sidemill {

namespace {

using geometry::Contour;
using geometry::Contours;

constexpr int32_t kGreen = 0x00FF00;

bool Starts(const std::string& s, const char* head) {
  return s.rfind(head, 0) == 0;
}

// Gives null when the engine has no boolean server or holds one of another type. The two body
// builders test for that and return no body, while the display functions at the end pass the
// pointer on as it is.
std::shared_ptr<solids::Boolean3D> Server(MillSide& engine) {
  return std::dynamic_pointer_cast<solids::Boolean3D>(engine.SolidBooleanServer());
}

}  // namespace

// Builds the body a flat tool sweeps. Each pass is widened by the tool radius into an area, the
// areas are extruded, and the solids are joined and cut. The passes come by value because the loop
// flattens and merges them in place.
host::GraphicPtr BuildRemovedBody(MillSide& engine, host::Drawing& drawing, const AreaParams& area,
                                  Contours passes) {
  auto server = Server(engine);
  if (!server || passes.NumCont <= 0) return nullptr;
  const double R = area.toolDiameter / 2;
  const double depth = area.topZ - area.finalZ;
  // Written as negated comparisons so that a NaN radius or depth is turned away along with zero
  // and negative ones.
  if (!(R > 0) || !(depth > 0)) return nullptr;
  ScratchOwner owner(drawing);
  host::Graphics& scratch = owner.Graphics();
  geometry::CreateOffset offsetter;
  // An offset that failed, rather than finding no room, fails the body: a piece left out
  // would pass for material the tool never removes.
  auto offset = [&](const Contour& c, const std::string& side, double d, Contours& S) {
    if (offsetter.RunOffset(c, side, d, "Single", 2, S)) return true;
    // From here on, false means only that the offset found no room. Callers may then skip the
    // piece.
    if (offsetter.LastFailure()) com::Raise(*offsetter.LastFailure());
    return false;
  };
  geometry::PointIntoContour inside;
  std::vector<Contour> outers, holes, enclosed, islandPasses;
  for (int32_t i = 0; i < passes.NumCont; ++i) {
    Contour& c = passes.Cont[i];
    const std::string& tag = c.ConType;
    if (c.NumSegm < 1) continue;
    Contours S;
    if (Starts(tag, "Ext") && tag != RoleText(ContourRole::ExternalBase) &&
        tag != RoleText(ContourRole::IntExt)) {
      geometry::FlattenShallowArcs(c, area.toolDiameter, geometry::ArcScope::EveryArc);
      // Merging may deviate by 0.003 here, against 1e-4 when the passes are made. These copies
      // shape only the body, not the toolpath.
      geometry::MergeCollinearSegments(c, 0.003, geometry::MergeForm::LinesOnly);
      RemoveZeroLengthLines(c);
      if (!offset(c, RoleText(ContourRole::External), R + 1e-5, S)) continue;
      for (int32_t k = 0; k < S.NumCont; ++k) {
        // Widening a pass that closes on itself can give an outer boundary plus inner ones. A
        // contour whose first point lies inside another of the same result is a hole; a single
        // result is an outer without any test.
        bool hole = false;
        const auto& p = S.Cont[k].Segm[0].xyBeg;
        for (int32_t m = 0; m < S.NumCont && !hole && S.NumCont > 1; ++m)
          hole = m != k && inside.PointInsideContour(S.Cont[m], p[0], p[1]) == 1;
        (hole ? holes : outers).push_back(S.Cont[k]);
      }
    } else if (Starts(tag, "Int") && tag != RoleText(ContourRole::InternalBase) &&
               tag != RoleText(ContourRole::IntExt)) {
      geometry::FlattenShallowArcs(c, area.toolDiameter, geometry::ArcScope::EveryArc);
      geometry::MergeCollinearSegments(c, 0.003, geometry::MergeForm::LinesOnly);
      // The tool runs round the island, so the pass shrunk by the radius bounds what stays
      // standing. With no room for that offset nothing stays, and no hole is cut.
      if (offset(c, RoleText(ContourRole::Internal), R, S))
        for (int32_t k = 0; k < S.NumCont; ++k) holes.push_back(S.Cont[k]);
      // Kept even when the inward offset found no room, since the ring fallback below needs the
      // pass itself.
      islandPasses.push_back(c);
    } else if (tag == RoleText(ContourRole::IntExt)) {
      geometry::FlattenShallowArcs(c, area.toolDiameter, geometry::ArcScope::EveryArc);
      geometry::MergeCollinearSegments(c, 0.003, geometry::MergeForm::LinesOnly);
      RemoveZeroLengthLines(c);
      if (offset(c, RoleText(ContourRole::External), R, S))
        for (int32_t k = 0; k < S.NumCont; ++k) enclosed.push_back(S.Cont[k]);
    }
  }
  // Islands without an outer contour (letters picked alone): the tool sweeps a ring round
  // each, out to the tool radius beyond its pass.
  if (outers.empty())
    for (Contour& c : islandPasses) {
      Contours S;
      RemoveZeroLengthLines(c);
      // The holes already contain the inward offset, so the later cut leaves a ring: for a 10 mm
      // tool, from 5 inside the path to 5.00001 outside it.
      if (offset(c, RoleText(ContourRole::External), R + 1e-5, S))
        for (int32_t k = 0; k < S.NumCont; ++k) outers.push_back(S.Cont[k]);
    }
  host::GraphicPtr body;
  std::vector<host::GraphicPtr> made;
  auto piece = [&](const Contour& c, double thickness, double z) {
    // A piece that cannot be extruded fails the body, its scratch going with it.
    host::GraphicPtr g = geometry::ExtrudedContour(c, thickness, z, scratch);
    // Remembers every solid made, so that the cleanup can find those the boolean steps leave
    // behind.
    if (g) made.push_back(g);
    return g;
  };
  std::vector<host::GraphicPtr> outerPieces, holePieces, enclosedPieces;
  for (const auto& c : outers) outerPieces.push_back(piece(c, depth, 0));
  body = CombineAll(*server, nullptr, outerPieces, false);
  if (body) {
    // The cutters start 0.05 below the body and end 0.05 above it, so no cutter face coincides
    // with a body face, which could leave a thin skin.
    for (const auto& c : holes) holePieces.push_back(piece(c, depth + 0.1, -0.05));
    body = CombineAll(*server, body, holePieces, true);
    // Enclosed areas are joined after the holes are cut. Added earlier, those lying within a hole
    // would be cut away again.
    for (const auto& c : enclosed) enclosedPieces.push_back(piece(c, depth, 0));
    body = CombineAll(*server, body, enclosedPieces, false);
  }
  // The result may itself be one of the pieces, so it is spared, as are pieces no longer in the
  // drawing.
  for (const auto& g : made)
    if (g && g != body && g->InDrawing()) g->Delete();
  if (body) {
    // The solids were built from height 0. With topZ 2 and finalZ -8 the depth is 10, and the
    // shift of -8 makes the body span -8 to 2.
    body->Move(0, 0, area.topZ - depth);
    body->SetPenColor(kGreen);
    body->SetName("RemovedMaterial");
  }
  return body;
}

// Tries the shaped tool's body first and falls back to the flat one. An empty subtype or "Flat End
// Mill" goes straight to the flat body without a report.
host::GraphicPtr RemovedBodyOf(MillSide& engine, jobstore::CAMBlockSet& camBSet, const SideJob& job,
                               const Contours& firstPasses) {
  auto graphic = camBSet.GetGraphic();
  auto drawing = graphic ? graphic->Drawing() : nullptr;
  auto server = Server(engine);
  if (!drawing || !server || firstPasses.NumCont <= 0) return nullptr;
  host::GraphicPtr body;
  bool timedOut = false;
  std::string cause;
  const auto& t = job.tool;
  if (!t.CurToolSubType.empty() && t.CurToolSubType != "Flat End Mill") {
    try {
      geometry::ToolData data{t.CurToolSubType,      t.CurToolDiameter,    t.CurToolAngle,
                              t.CurToolCornerRadius, t.CurToolTopDiameter, t.CurToolBottomDiameter,
                              t.CurToolFluteLength,  {},                   {},
                              0,                     0,                    0};
      geometry::RemovedMaterial builder(geometry::RemovedMaterialForm::NcSideMill, data, server);
      builder.SetTimeLimit(engine.BodyTimeLimit());
      body = builder.RemovedBody(camBSet.ContourGraphics(), firstPasses, job.area.toolDiameter,
                                 job.area.topZ, job.area.finalZ);
      // Reached only when the builder returns. If it throws, timedOut stays false and the report
      // relies on the cause text instead.
      timedOut = builder.TimedOut();
    } catch (const std::exception& e) {
      body = nullptr;  // the flat body below takes its place, and the user is told so and why
      cause = com::FailureOf(e).Text();
    }
    if (!body)
      enginekit::ReportFlatBodyInstead(engine.Messages(), t.CurToolSubType, timedOut,
                                       engine.BodyTimeLimit(), cause);
  }
  // Outside the try block, so a failure of the flat body reaches the caller.
  if (!body) body = BuildRemovedBody(engine, *drawing, job.area, firstPasses);
  if (!body) return nullptr;
  // A merge that fails raises its cause: the display then tells that the body could not
  // be built, and why, as for any other step of it.
  if (auto single = server->MakeSingleBody(body)) body = single;
  // Set again because the shaped builder or the merge may have supplied a different graphic from
  // the one BuildRemovedBody coloured and named.
  body->SetPenColor(kGreen);
  body->SetName("RemovedMaterial");
  return body;
}

bool ShowRemovedMaterialOf(MillSide& engine, jobstore::CAMBlockSet& camBSet,
                           const std::function<host::GraphicPtr()>& makeBody) {
  return enginekit::ShowRemovedMaterial(camBSet, Server(engine).get(), makeBody);
}

bool RestorePartBlankOf(MillSide& engine, jobstore::CAMBlockSet& camBSet) {
  return enginekit::ReturnBodyToPart(camBSet, Server(engine).get());
}

}  // namespace sidemill
