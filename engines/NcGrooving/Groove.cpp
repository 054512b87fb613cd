#include "Groove.h"

#include <array>

#include "ContourGeometry.h"
#include "Lingo.h"

namespace grooving {

using com::Variant;
using enginekit::ParamKind;
using enginekit::ParamSpec;

namespace {

constexpr lingo::Entry kTexts[] = {
    {101, "Current Tool - "},
    {102, " can't perform Groove function"},
    {103, "CAM Groove"},
    {104, "Feed value must be more than zero."},
    {105, "Please, check parameters."},
    {106, "NcGrooving function cannot be performed."},
    {107, "Speed value must be more than zero."},
    {108, "Finish Amount value must be more or equal to zero."},
    {109, "Start Point  must be located outside Part contour."},
    {110, "Current Tool has too large Corner Radius"},
    {111, "Groove-Turn operation can not be performed for selected work area"},
    {112, "Groove-Face operation can not be performed for selected work area"},
    {113, "Blank Contour has SelfIntersections"},
    {114, "Blank Contour is NonClosed"},
    {116, "Work Contour is Closed"},
    {117, "Work Contour has selfintersections"},
    {118, "Work contour doesn't intersect current Blank contour"},
    {119, "Work contour intersects current Blank contour at more than two points"},
    {120, "Current Tool was used for "},
    {121, " operation and can't be used for "},
    {122, " operation"},
    {123, "Groove "},
    {124, " operation can't be performed"},
    {125, "Groove-Turn Internal operation can not be performed for selected work area"},
    {126, "Check initial geometry and operation's parameters"},
    {127, "The tool with Tool Number %1 is missing from the tool set or its data cannot be read."},
    {128, "Work Contour is missing."},
    {129, "Part Blank is missing or cannot be read."},
    {130, "Depth/Pass value or tool width is too small for this work area."},
    {131, "The toolpath could not be written into the drawing."},
    {132,
     "Operation %1 (%2) could not be regenerated from the new blank; its toolpath is out of "
     "date."},
};

// ToolNumber first, then the twelve parameters in the order they are read and saved.
const std::array<ParamSpec, 13>& Table() {
  static const std::array<ParamSpec, 13> kTable{{
      {"ToolNumber", ParamKind::Long, 1, 1},
      {"Speed", ParamKind::Double, 1300, 1300},
      {"Feed", ParamKind::Double, 4.5, 115},
      {"CAM_SpeedFactor", ParamKind::Double, 1, 1},
      {"CAM_FeedFactor", ParamKind::Double, 1, 1},
      {"CAM_TurningStartPointX", ParamKind::Double, 1, 1},
      {"CAM_TurningStartPointZ", ParamKind::Double, 1, 1},
      {"CAM_TurningTrajectoryType", ParamKind::Text, 0, 0, "Turn"},
      {"CAM_TurningDepthOnPass", ParamKind::Double, 0.3, 0.3 * 25.4},
      {"CAM_TurningFinishThickness", ParamKind::Double, 0.05, 0.05 * 25.5},
      {"CAM_TurningFinishFeed", ParamKind::Double, 4.5, 115},
      {"CAM_TurningFinishSpeed", ParamKind::Double, 1300, 1300},
      {"CAM_TurningDirection", ParamKind::Text, 0, 0, "External"},
  }};
  return kTable;
}

const engines::EngineRow* gRow = nullptr;

}  // namespace

void RegisterNcGrooving(com::ObjectFactory& factory) {
  lingo::RegisterStrings(kComponent, kTexts, std::size(kTexts));
  gRow = &enginekit::RegisterEngine(factory, kOperationWord,
                                    [] { return std::make_shared<Groove>(); });
}

Groove::Groove() : params(Table()) {
  // Without a readable blank the start point stays at 1, 1.
  geometry::Contour blank;
  if (lathekit::ReadSelectedPartBlank(blank) && blank.NumSegm > 0) {
    geometry::ContourBoundingBox(blank);
    params.Set("CAM_TurningStartPointZ", Variant(blank.xMax + 1));
    params.Set("CAM_TurningStartPointX", Variant(2 * blank.yMax + 1));
  }
}

Variant Groove::Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) {
  return engines::InvokeEngineMember(*this, gRow ? *gRow : enginekit::EngineRowOf(kOperationWord),
                                     name, kind, args);
}

bool Groove::SetParameter(const std::string& name, const Variant& v) {
  params.Set(name, v);
  return false;
}

bool Groove::SetParameters(jobstore::CAMBlockSet& bs) {
  params.LoadFrom(bs, 1);
  return true;
}

void Groove::SaveParameters(jobstore::CAMBlockSet& bs) {
  std::vector<enginekit::ParamWrite> writes = params.Writes(1);
  writes.push_back({"ToolNumber"});
  writes.push_back({"OperationType", Variant(kOperationWord)});
  params.SaveTo(bs, writes);
}

jobstore::CAMBlockSetPtr Groove::CreateBlockSet(host::GraphicSet& set) {
  return enginekit::CreateBlockSet(
      set, [this](jobstore::CAMBlockSet& bs) { SaveParameters(bs); },
      enginekit::BlockSetOrder::PartFirst);
}

std::string Groove::LatheTrajectorySubType() const {
  const std::string& type = Text("CAM_TurningTrajectoryType");
  if (type == "Turn") return nDirection == 1 ? "External" : "Internal";
  if (type == "Face") return nDirection == 1 ? "Face" : "BackFace";
  return "";
}

}  // namespace grooving
