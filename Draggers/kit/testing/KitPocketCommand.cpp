// The test command's pocket variant: pick a closed contour, commit its pocket.
#include "KitPocketCommand.h"

#include <variant>

#include "HostObjects.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "Picking.h"

namespace cmdkit::testing {

namespace {

// A contour the pocket can be made of: a closed, flat polyline of the drawing's work
// plane that is neither excluded nor drawn with width.
bool IsPocketContour(const Picking& picking, const host::Graphic& g, const WorkPlane& plane) {
  return Picking::IsOfType(g, {"WFW50Polyline"}) && g.Closed() && Picking::HasNoThickness(g) &&
         Picking::IsNotExcluded(g) && !Picking::IsWidthPolyline(g) && picking.InPlane(g, plane);
}

}  // namespace

OperationRequest PocketRequest(const host::GraphicPtr& contour) {
  using com::Variant;
  // The depths make the levels: from MaterialZTop 0 to FinalZDepth -2 at CAM_MillDepthOnPass 1
  // there are two, ending at -1 and -2. The braced integer types fix what each variant holds, 32
  // bits for ToolNumber and 16 for the finish cut and the fillet.
  OperationRequest r;
  r.undoName = "Kit Pocket";
  r.contours = {contour};
  r.parameters = {{"ToolNumber", Variant(int32_t{1})},
                  {"Diameter", Variant(kPocketToolDiameter)},
                  {"ClearPlaneHeight", Variant(2.0)},
                  {"RapidZPlane", Variant(20.0)},
                  {"MaterialZTop", Variant(0.0)},
                  {"FinalZDepth", Variant(kPocketFinalZ)},
                  {"Speed", Variant(8000.0)},
                  {"Feed", Variant(400.0)},
                  {"CAM_SpeedFactor", Variant(1.0)},
                  {"CAM_FeedFactor", Variant(1.0)},
                  {"CAM_MillDepthOnPass", Variant(1.0)},
                  {"CAM_MillFinishThickness", Variant(0.0)},
                  {"CAM_MillFinishFinishPassCut", Variant(int16_t{1})},
                  {"CAM_MillOffsetAmount", Variant(4.0)},
                  {"CAM_ToolSecondFeed", Variant(150.0)},
                  {"CAM_MillZFeedFactor", Variant(1.0)},
                  {"CAM_MillFinishFeed", Variant(400.0)},
                  {"CAM_MillFinishSpeed", Variant(8000.0)},
                  {"CAM_MillTrajectoryType", Variant("Spiral")},
                  {"CAM_MillEntryMethod", Variant("Plunge")},
                  {"CAM_MillCutDirection", Variant("Climb Milling")},
                  {"CAM_MillFinishPass", Variant("Return To Start")},
                  {"CAM_MillBoundaryType", Variant("Pocket")},
                  {"CAM_MillLineLineFillet", Variant(int16_t{1})}};
  // ToolNumber stands here as well as among the parameters, so a change of tool has to touch both.
  r.blockSetProperties = {{"ToolNumber", Variant(int32_t{1})},
                          {"OperationGroupName", Variant("Operation-1")},
                          {"CAM_OperationWorkCoordOffset", Variant("#CoordinateOffset1")}};
  return r;
}

CommandTable KitPocketTable() {
  // The Finish and Cancel indices come along with the copy and fit, because the variant also
  // inherits the menu list they point into.
  CommandTable t = KitTestTable();
  t.firstPrompt = "Click a closed contour";
  t.undoName = "Kit Pocket";
  return t;
}

// Offers the view's pick entries to NearestReported, with a filter that lets through only pocket
// contours in the plane of the current UCS. A click that finds none leaves the earlier pick as it
// was.
void KitPocketCommand::OnClick(const MouseEvent& event) {
  if (!event.view || !event.drawing) return;
  com::Variant aperture;
  // Copied by value, since the pick result is held only by a temporary here.
  const auto entries = event.view->Pick(event.x, event.y, aperture)->entries;
  const host::Point3 at = event.view->ViewToWorld(event.view->WindowToView(event.x, event.y));
  const Picking picking(*event.drawing);
  const WorkPlane plane = PlaneOfMatrix(event.drawing->Ucs());
  auto chosen =
      Picking::NearestReported(entries, at, event.view->ViewSize(), [&](const host::PickEntry& e) {
        // An entry may carry no graphic, so the pointer is tested before it is dereferenced.
        return e.graphic && IsPocketContour(picking, *e.graphic, plane);
      });
  if (chosen) Pick(entries[*chosen].graphic);
}

// Answers false on each path, which keeps the command running. Without a drawing or a pick nothing
// happens; a failure is shown and leaves the pick in place, so Finish can be chosen again; success
// clears it.
bool KitPocketCommand::OnFinish() {
  auto d = RunDrawing();
  if (!d || !Picked()) return false;
  // The cast gives null for a null object as well as for one of another class, so the single test
  // below covers both cases.
  auto engine = std::dynamic_pointer_cast<engines::OperationEngine>(
      host::CreateHostObject(App(), kPocketEngineProgId));
  auto store = std::dynamic_pointer_cast<jobstore::NcJobStore>(
      host::CreateHostObject(App(), jobstore::progid::kNcJobStore));
  if (!engine || !store) {
    ui::MessageBox("The pocket engine or the job store cannot be made.", Table().description);
    return false;
  }
  auto result = CommitOperation(d, *engine, *store, App(), PocketRequest(Picked()));
  if (auto* failure = std::get_if<CommitFailure>(&result)) {
    ui::MessageBox("The pocket was not made: " + failure->reason + ".", Table().description);
    return false;
  }
  // Clearing through Pick also drops the highlight and refreshes the menu, whose Finish entry
  // depends on the pick.
  Pick(nullptr);
  Prompt(Table().firstPrompt);
  return false;  // the command goes on with the next contour
}

std::unique_ptr<com::ObjectFactory::ScopedRegistration> RegisterKitPocketCommand() {
  // Each creation makes a new command with a pick of its own.
  return std::make_unique<com::ObjectFactory::ScopedRegistration>(
      kKitTestProgId, "", [] { return std::make_shared<KitPocketCommand>(); });
}

}  // namespace cmdkit::testing
