#include "MillChain.h"

#include "Boolean3D.h"
#include "CAMProps.h"
#include "ContourHealing.h"
#include "InitializeContour.h"
#include "Levels.h"
#include "Lingo.h"

namespace chainmill {

using com::Variant;

namespace {

constexpr lingo::Entry kTexts[] = {
    {101, "Current Tool - "},
    {102, " can't perform Milling function"},
    {103, "CAM Offset Milling"},
    {104, "Rapid Z Plane must be more than Material Z Top."},
    {105, "Please, check parameters."},
    {106, "CAMOffsetMilling function cannot be performed."},
    {107, "Rapid Z Plane must not be below Clear Z Plane."},
    {108, "Clear Z Plane must be more than Material Z Top."},
    {109, "Material Z Top must be more than Depth."},
    {110, "The tool with Tool Number %1 is missing from the tool set or its data cannot be read."},
    {111, "The function cannot be performed."},
};

const enginekit::MillFamily kFamily{kOperationType, geometry::RemovedMaterialForm::NcChainMill};

}  // namespace

const std::array<enginekit::ParamSpec, 25>& ParameterTable() {
  static const std::array<enginekit::ParamSpec, 25> kTable = [] {
    std::array<enginekit::ParamSpec, 25> t{};
    const auto& family = enginekit::MillFamilyParameterTable();
    std::copy(family.begin(), family.end(), t.begin());
    t[24] = {"CAM_MillOffsetDirection", enginekit::ParamKind::Text, 0, 0, ""};
    return t;
  }();
  return kTable;
}

void RegisterNcChainMill(com::ObjectFactory& factory) {
  lingo::RegisterStrings(kComponent, kTexts, std::size(kTexts));
  enginekit::RegisterEngine(factory, kOperationType, [] { return std::make_shared<MillChain>(); });
}

MillChain::MillChain() : MillFamilyEngine(kFamily, kComponent, kProgId, ParameterTable()) {}

void MillChain::SaveParameters(jobstore::CAMBlockSet& camBSet) {
  auto writes = params_.Writes(kFirstBlockSetParameter);
  writes.pop_back();  // the offset side is written by CreateBlockSet only
  writes.push_back({"Diameter"});
  writes.push_back({"ToolNumber"});
  writes.push_back({camprops::key::OperationType, Variant(kOperationType)});
  params_.SaveTo(camBSet, writes);
}

jobstore::CAMBlockSetPtr MillChain::CreateBlockSet(host::GraphicSet& gxCntrSet) {
  auto bs = enginekit::CreateBlockSet(
      gxCntrSet, [this](jobstore::CAMBlockSet& b) { SaveParameters(b); },
      enginekit::BlockSetOrder::PartFirst);
  if (bs) {
    const enginekit::ParamWrite side[] = {{"CAM_MillOffsetDirection"}};
    params_.SaveTo(*bs, side);
  }
  return bs;
}

bool MillChain::CheckValues() {
  if (!MillFamilyEngine::CheckValues()) return false;
  // A negative distance would put the main pass beyond the finish line.
  for (const char* key : {"CAM_MillOffsetAmount", "CAM_MillFinishThickness"})
    if (params_.Number(key) < 0) {
      messages_.ShowValueRefused(kOperationType, key, params_.Number(key));
      return false;
    }
  return true;
}

bool MillChain::PrepareState() {
  ChainMillState s;
  s.ToolDiameter = ToolData.Diameter;
  s.RapidZPlane = params_.Number("RapidZPlane");
  s.ClearPlaneHeight = params_.Number("ClearPlaneHeight");
  s.MaterialZTop = params_.Number("MaterialZTop");
  s.FinalZDepth = params_.Number("FinalZDepth");
  if (!enginekit::MillZLevels(params_, messages_, kOperationType, s.ZLevels)) return false;
  const std::string& entry = params_.Text("CAM_MillEntryMethod");
  s.EntryKind = entry == "Zig-Zag" ? "ZigZag" : entry == "Arc" ? "Arc" : "Plunge";
  s.FinishKind =
      params_.Text("CAM_MillFinishPass") == "Reverse Tool Path" ? "ReverseToolPath" : "ReturnToStart";
  s.LineLineFillet = params_.Get("CAM_MillLineLineFillet").ToI2();
  s.FinishThickness = std::min(params_.Number("CAM_MillFinishThickness"), s.ToolDiameter / 2);
  s.FinishPass = params_.Get("CAM_MillFinishFinishPassCut").ToI2() == 1 && s.FinishThickness > 1e-6;
  s.OffsetDirection = params_.Text("CAM_MillOffsetDirection");
  s.OffsetAmount = params_.Number("CAM_MillOffsetAmount");
  State = s;
  return true;
}

bool MillChain::MakeChainTrajectory(host::GraphicSet& contours, geometry::Contour& Traj,
                                    bool& reported) {
  if (contours.Count() < 1) return false;
  geometry::Contour cont;
  try {
    geometry::InitializeContour reader(geometry::InitializeOptions::ForChainMill());
    reader.RunInitialize(*contours.Item(0), cont, 0, 0);
  } catch (const std::exception& e) {
    SetLastFailure(com::FailureOf(e, kProgId).In("the chain cannot be read: "));
    return false;
  }
  bool makeOffset = false;
  MakeCAMOperation builder(State, PassContours);
  if (builder.RunMakeOperation(cont, makeOffset, Traj)) return true;
  if (!builder.LostPiece().empty()) {
    // Part of the path would be missing: the operation fails and names what was lost.
    std::string text = "Contour " + std::to_string(contours.Item(0)->ID()) + ": " +
                       builder.LostPiece() + "; nothing of the chain is machined.";
    if (const std::string healed = geometry::DescribeHeals(cont.Heals); !healed.empty())
      text += " Its outline was " + healed + ".";
    messages_.ReportError(kProgId, text);
    messages_.RecordFailure({com::E_FAIL, 0, text, kProgId});
    reported = true;
    return false;
  }
  if (builder.RampRefused()) {
    messages_.ShowText(enginekit::msg::kCheckParameters, enginekit::msg::kCannotPerform);
    reported = true;
  }
  return false;
}

enginekit::MillComputed MillChain::Compute(jobstore::CAMBlockSet& bs) {
  enginekit::MillComputed out;
  if (!PrepareState()) {
    out.reported = true;
    return out;
  }
  auto contours = bs.ContourGraphics();
  auto graphic = bs.GetGraphic();
  if (!contours || !graphic || !graphic->Drawing()) return out;
  geometry::Contour traj;
  if (!MakeChainTrajectory(*contours, traj, out.reported)) return out;
  enginekit::TrajectoryOptions options;
  options.maxArcAngle = enginekit::ReadMaxArcAngle();
  out.toolpath = enginekit::WriteTrajectoryGraphic(traj, *graphic->Drawing(), options);
  return out;
}

bool MillChain::DoMillChainOffset(jobstore::CAMBlockSet& camBSet) {
  if (!Regenerate(camBSet, false, true, false)) return false;
  SaveParameters(camBSet);
  return true;
}

}  // namespace chainmill
