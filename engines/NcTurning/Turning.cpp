#include "Turning.h"

#include <cmath>

#include "ContourGeometry.h"
#include "Lingo.h"

namespace turning {

using com::Variant;
using enginekit::ParamKind;
using enginekit::ParamSpec;

namespace {

constexpr lingo::Entry kTexts[] = {
    {101, "Current Tool - "},
    {102, " can't perform Turning function"},
    {103, "CAM Turning"},
    {104, "Feed value must be more than zero."},
    {105, "Please, check parameters."},
    {106, "NcTurning function cannot be performed."},
    {107, "Speed value must be more than zero."},
    {108, "Depth/Pass value must be more than zero."},
    {109, "Finish Amount value must be more or equal to zero."},
    {110, "SemiFinish Amount value must be more than Finish Amount or equal to zero."},
    {111, "Start Point  must be located outside Part contour."},
    {113, "Turning Face operation can't perform with current Tool"},
    {114, "Blank Contour has SelfIntersections"},
    {115, "Blank Contour is NonClosed"},
    {116, "Work Contour is Closed"},
    {117, "Work Contour has selfintersections"},
    {118, "Work contour doesn't intersect current blank contour"},
    {119, "Work contour intersects current blank contour at more than two points"},
    {120, "Turning operation can not be performed for selected work area"},
    {121, "Current Tool was used for "},
    {122, " operation and can't be used for "},
    {123, " operation"},
    {124, "The tool with Tool Number %1 is missing from the tool set or its data cannot be read."},
    {125, "Depth/Pass value gives more than 100000 passes for this work area."},
    {126, "Work Contour is missing."},
    {127, "Part Blank is missing or cannot be read."},
    {128, "The toolpath could not be written into the drawing."},
    {129,
     "Operation %1 (%2) could not be regenerated from the new blank; its toolpath is out of "
     "date."},
};

// ToolNumber first, then the fifteen parameters in the order they are read and saved.
const std::array<ParamSpec, 16>& Table() {
  static const std::array<ParamSpec, 16> kTable{{
      {"ToolNumber", ParamKind::Long, 1, 1},
      {"Speed", ParamKind::Double, 1300, 1300},
      {"Feed", ParamKind::Double, 4.5, 115},
      {"CAM_SpeedFactor", ParamKind::Double, 1, 1},
      {"CAM_FeedFactor", ParamKind::Double, 1, 1},
      {"CAM_TurningStartPointX", ParamKind::Double, 0, 0},
      {"CAM_TurningStartPointZ", ParamKind::Double, 0, 0},
      {"CAM_TurningTrajectoryType", ParamKind::Text, 0, 0, "Turn"},
      {"CAM_TurningDepthOnPass", ParamKind::Double, 0.3, 0.3 * 25.4},
      {"CAM_TurningSemiFinishThickness", ParamKind::Double, 0.1, 0.1 * 25.5},
      {"CAM_TurningFinishThickness", ParamKind::Double, 0.05, 0.05 * 25.5},
      {"CAM_TurningSemiFinishFeed", ParamKind::Double, 4.5, 115},
      {"CAM_TurningSemiFinishSpeed", ParamKind::Double, 1300, 1300},
      {"CAM_TurningFinishFeed", ParamKind::Double, 4.5, 115},
      {"CAM_TurningFinishSpeed", ParamKind::Double, 1300, 1300},
      {"CAM_TurningDirection", ParamKind::Text, 0, 0, "External"},
  }};
  return kTable;
}

const engines::EngineRow* gRow = nullptr;

}  // namespace

void RegisterNcTurning(com::ObjectFactory& factory) {
  lingo::RegisterStrings(kComponent, kTexts, std::size(kTexts));
  gRow = &enginekit::RegisterEngine(factory, kOperationWord,
                                    [] { return std::make_shared<Turning>(); });
}

Turning::Turning() : params(Table()) {
  // A blank that cannot be read leaves the start point at 0, 0.
  geometry::Contour blank;
  if (lathekit::ReadSelectedPartBlank(blank)) {
    geometry::ContourBoundingBox(blank);
    params.Set("CAM_TurningStartPointZ", Variant(blank.xMax + 1));
    params.Set("CAM_TurningStartPointX", Variant(2 * blank.yMax + 1));
  }
}

Variant Turning::Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) {
  return engines::InvokeEngineMember(*this, gRow ? *gRow : enginekit::EngineRowOf(kOperationWord),
                                     name, kind, args);
}

bool Turning::SetParameter(const std::string& name, const Variant& v) {
  params.Set(name, v);
  return false;
}

bool Turning::SetParameters(jobstore::CAMBlockSet& bs) {
  params.LoadFrom(bs, 1);
  return true;
}

void Turning::SaveParameters(jobstore::CAMBlockSet& bs) {
  std::vector<enginekit::ParamWrite> writes = params.Writes(1);
  writes.push_back({"ToolNumber"});
  writes.push_back({"OperationType", Variant(kOperationWord)});
  params.SaveTo(bs, writes);
}

jobstore::CAMBlockSetPtr Turning::CreateBlockSet(host::GraphicSet& set) {
  return enginekit::CreateBlockSet(
      set, [this](jobstore::CAMBlockSet& bs) { SaveParameters(bs); },
      enginekit::BlockSetOrder::PartFirst);
}

std::string Turning::LatheTrajectorySubType() const {
  const std::string& type = Text("CAM_TurningTrajectoryType");
  if (type == "Turn") return nCutSide == 1 ? "External" : "Internal";
  if (type == "Face") return nCutSide == 1 ? "Face" : "BackFace";
  return "";
}

}  // namespace turning
