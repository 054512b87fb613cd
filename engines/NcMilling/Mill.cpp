/*
 * Turns the contours picked for a milling operation into one toolpath graphic. DoMill hands
 * control to the family base's Regenerate, and Compute supplies the part specific to this engine:
 * Z levels and parameters go into ZLevels and State, the contours are read in set order, and
 * MakeProfilePath joins all of these into a trajectory. Both members keep the values of the latest
 * computation, so they describe one operation at a time.
 */
#include "Mill.h"

#include "Boolean3D.h"
#include "InitializeContour.h"
#include "Lingo.h"

namespace profilemill {

using com::Variant;

namespace {

// The trailing space in 101 and the leading space in 102 keep the words apart when text is put
// between them.
constexpr lingo::Entry kTexts[] = {
    {101, "Current Tool - "},
    {102, " can't perform Milling function"},
    {103, "CAM Milling"},
    {104, "Rapid Z Plane must be more than Material Z Top."},
    {105, "Please, check parameters."},
    {106, "NcMilling function cannot be performed."},
    {107, "Rapid Z Plane must not be below Clear Z Plane."},
    {108, "Clear Z Plane must be more than Material Z Top."},
    {109, "Material Z Top must be more than Depth."},
    {110, "The tool with Tool Number %1 is missing from the tool set or its data cannot be read."},
    {111, "The function cannot be performed."},
};

const enginekit::MillFamily kFamily{kOperationType, geometry::RemovedMaterialForm::NcMilling,
                                    enginekit::MillToolRules::Profile};

}  // namespace

void RegisterNcMillingTexts() {
  lingo::RegisterStrings(kComponent, kTexts, std::size(kTexts));
}

void RegisterNcMilling(com::ObjectFactory& factory) {
  RegisterNcMillingTexts();
  // The creator builds a new Mill on each call, so State and ZLevels are not shared between
  // engines.
  enginekit::RegisterEngine(factory, kOperationType, [] { return std::make_shared<Mill>(); });
}

Mill::Mill()
    : MillFamilyEngine(kFamily, kComponent, kProgId, enginekit::MillFamilyParameterTable()) {}

void Mill::SaveParameters(jobstore::CAMBlockSet& camBSet) {
  enginekit::SaveMillParameters(params_, camBSet, kFirstBlockSetParameter, kOperationType);
}

jobstore::CAMBlockSetPtr Mill::CreateBlockSet(host::GraphicSet& gxCntrSet) {
  return enginekit::CreateBlockSet(
      gxCntrSet, [this](jobstore::CAMBlockSet& b) { SaveParameters(b); },
      enginekit::BlockSetOrder::PartFirst);
}

enginekit::MillComputed Mill::Compute(jobstore::CAMBlockSet& bs) {
  enginekit::MillComputed out;
  if (!enginekit::MillZLevels(params_, messages_, kOperationType, ZLevels)) {
    out.reported = true;
    return out;
  }
  // ToolData must be filled before this point, as nothing in Compute loads it.
  State.ToolDiameter = ToolData.Diameter;
  State.RapidZPlane = params_.Number("RapidZPlane");
  State.ClearPlaneHeight = params_.Number("ClearPlaneHeight");
  // Only the exact text "Plunge" selects a plunge; an empty or unknown method becomes "ZigZag".
  State.EntryKind = params_.Text("CAM_MillEntryMethod") == "Plunge" ? "Plunge" : "ZigZag";
  auto set = bs.ContourGraphics();
  auto graphic = bs.GetGraphic();
  // Leaves without a toolpath and without setting reported, since no message has been shown here.
  if (!set || !graphic || !graphic->Drawing()) return out;
  // Every contour must read: a graphic that cannot is a failed computation.
  std::vector<geometry::Contour> contours;
  geometry::InitializeContour reader(geometry::InitializeOptions::ForMilling());
  for (int32_t i = 0; i < set->Count(); ++i) {
    geometry::Contour c;
    int16_t drawn = 1;
    reader.RunInitialize(*set->Item(i), c, 0, 0, drawn);
    contours.push_back(std::move(c));
  }
  geometry::Contour traj;
  switch (MakeProfilePath(contours, State, ZLevels, traj)) {
    case ProfileResult::RampRefused:
      messages_.ShowText(enginekit::msg::kCheckParameters, enginekit::msg::kCannotPerform);
      out.reported = true;
      return out;
    case ProfileResult::Empty:
      return out;
    case ProfileResult::Made:
      break;
  }
  enginekit::TrajectoryOptions options;
  options.maxArcAngle = enginekit::ReadMaxArcAngle();
  out.toolpath = enginekit::WriteTrajectoryGraphic(traj, *graphic->Drawing(), options);
  return out;
}

bool Mill::DoMill(jobstore::CAMBlockSet& camBSet) {
  // A failed regeneration returns before SaveParameters, so this call's own save happens only
  // after success.
  if (!Regenerate(camBSet, false, false, true)) return false;
  SaveParameters(camBSet);
  return true;
}

}  // namespace profilemill
