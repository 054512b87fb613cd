#include "MillPocket.h"

#include <cmath>
#include <optional>

#include "CAMProps.h"
#include "Lingo.h"
#include "Solids.h"

namespace pocketmill {

using com::Variant;

// ---- Texts and registration -------------------------------------------------------------

namespace {

constexpr lingo::Entry kTexts[] = {
    {101, "Current Tool - "},
    {102, " can't perform Pocket Milling function"},
    {103, "CAM Pocket Milling"},
    {104, "Rapid Z Plane must be more than Material Z Top."},
    {105, "Please, check parameters."},
    {106, "CAMPocketMilling function cannot be performed."},
    {108, "Clear Z Plane must be more than Material Z Top."},
    {109, "Material Z Top must be more than Final Z Bottom."},
    {110, "Stepover Amount must be less than Tool Diameter."},
    {111, "Stepover Amount must be more than Zero."},
    {112, "Final Amount must be less than Tool Diameter."},
    {113, "One of the Pocket Contours has SelfIntersections"},
    {114, "One of the Pocket Contours is Unclosed"},
    {115, "Pocket Contours have intersections"},
    {116, "Tool Diameter is too large."},
    {117, "The function cannot be performed."},
    {150, "Some letter holes are too small for the tool and were left unmilled."},
    {151, "The tool at position %1 is missing from the tool set or its data cannot be read."},
};

}  // namespace

void RegisterNcPocketMill(com::ObjectFactory& factory) {
  lingo::RegisterStrings(kComponent, kTexts, std::size(kTexts));
  solids::Register();
  enginekit::RegisterEngine(factory, kOperationType,
                            [] { return std::make_shared<MillPocket>(); });
}

// ---- The engine object ------------------------------------------------------------------

MillPocket::MillPocket()
    : ParameterEngine(kComponent, kProgId, kOperationType, enginekit::MillingParameterTable(),
                      enginekit::kFirstMillBlockSetParameter) {
  // The diameter is the tool's: the parameter reads and writes the tool record.
  tool.CurToolDiameter = params.Get("Diameter").ToDouble();
  params.Bind(
      "Diameter", [this] { return Variant(tool.CurToolDiameter); },
      [this](const Variant& v) { tool.CurToolDiameter = v.ToDouble(); });
  // The two defaults in which a pocket differs from a side operation.
  params.Set("CAM_MillBoundaryType", Variant("Pocket"));
  params.Set("CAM_ToolSecondFeed", Variant(params.Inch() ? 2.1 : 55.0));
}

MillPocket::~MillPocket() = default;

double MillPocket::Number(const char* name) const {
  return params.Number(name);
}

const std::string& MillPocket::Text(const char* name) const {
  return params.Text(name);
}

void MillPocket::SaveParameters(jobstore::CAMBlockSet& camBSet) {
  auto writes = params.Writes(enginekit::kFirstMillBlockSetParameter);
  writes.push_back({camprops::key::ToolNumber});
  writes.push_back({camprops::key::OperationType, Variant(kOperationType)});
  writes.push_back({"Diameter"});
  writes.push_back({camprops::key::ToolNumber});
  params.SaveTo(camBSet, writes);
}

jobstore::CAMBlockSetPtr MillPocket::CreateBlockSet(host::GraphicSet& gxCntrSet) {
  return enginekit::CreateBlockSet(
      gxCntrSet, [this](jobstore::CAMBlockSet& bs) { SaveParameters(bs); },
      enginekit::BlockSetOrder::ParametersFirst);
}

// ---- Messages ---------------------------------------------------------------------------

void MillPocket::ShowMessage(const std::string& text, const std::string& title, bool beep) {
  messages.Show(text, title, beep);
}

void MillPocket::ShowCheckMessage(int32_t id) {
  messages.ShowCheck(id);
}

// ---- Tool -------------------------------------------------------------------------------

bool MillPocket::ReadToolData(jobstore::CAMBlockSet& camBSet, const char* caller) {
  std::string cause;
  if (enginekit::ReadMillTool(camBSet, tool, &cause) == enginekit::ToolRead::Ok) {
    // The working diameter is now the tool's; a run never computes with an older one.
    ToolSubType = tool.CurToolSubType;
    return true;
  }
  ReportToolUnreadable(camBSet, caller);
  if (!cause.empty())
    SetLastFailure({com::DISP_E_TYPEMISMATCH, msg::kToolUnreadable,
                    "tool " + std::to_string(enginekit::BlockSetToolNumber(camBSet)) + ": " + cause,
                    std::string(kProgId) + "." + caller});
  return false;
}

void MillPocket::ReportToolUnreadable(jobstore::CAMBlockSet& camBSet, const char* caller) {
  messages.ReportError(
      std::string(kProgId) + "." + caller,
      enginekit::FillFirst(LoadLangString(msg::kToolUnreadable),
                           std::to_string(enginekit::BlockSetToolNumber(camBSet))));
}

bool MillPocket::CheckToolKind(jobstore::CAMBlockSet& camBSet, const char* caller) {
  switch (enginekit::CheckToolKind(camBSet, kOperationType, messages, ToolSubType)) {
    case enginekit::ToolKindCheck::Ok:
      return true;
    case enginekit::ToolKindCheck::Missing:
      ReportToolUnreadable(camBSet, caller);
      return false;
    case enginekit::ToolKindCheck::Refused:
      break;
  }
  return false;
}

// ---- Checks -----------------------------------------------------------------------------

bool MillPocket::CheckZLevels() {
  work.WorkToolDiameter = Number("Diameter");
  work.WorkRapidZ = Number("RapidZPlane");
  work.WorkClearZ = Number("ClearPlaneHeight");
  work.WorkMaterialTopZ = Number("MaterialZTop");
  const double rapid = work.WorkRapidZ, clear = work.WorkClearZ, top = work.WorkMaterialTopZ;
  if (!(rapid > top)) {
    ShowCheckMessage(msg::kRapidAboveTop);
    return false;
  }
  // A clear plane above the rapid plane has no text of its own.
  if (!(clear - 1e-6 <= rapid)) {
    messages.ShowValueRefused(kOperationType, "ClearPlaneHeight", clear);
    return false;
  }
  if (!(top <= clear)) {
    ShowCheckMessage(msg::kClearAboveTop);
    return false;
  }
  work.WorkFinalZ = Number("FinalZDepth");
  if (!(work.WorkFinalZ < top)) {
    ShowCheckMessage(msg::kTopAboveDepth);
    return false;
  }
  return true;
}

bool MillPocket::CheckOptions() {
  return RunOptionChecks(false);
}

bool MillPocket::CheckOptionsQuietly() {
  return RunOptionChecks(true);
}

bool MillPocket::RunOptionChecks(bool quiet) {
  std::optional<enginekit::QuietScope> scope;
  if (quiet) scope.emplace(messages, true, messages.BeepWhenQuiet());
  auto fail = [&](int32_t id) {
    ShowCheckMessage(id);
    return false;
  };
  work.WorkToolDiameter = Number("Diameter");
  work.WorkRapidZ = Number("RapidZPlane");
  work.WorkClearZ = Number("ClearPlaneHeight");
  work.WorkMaterialTopZ = Number("MaterialZTop");
  const double top = work.WorkMaterialTopZ;
  // Every comparison is written so that a value that is no number fails it.
  if (!(work.WorkRapidZ > top)) return fail(msg::kRapidAboveTop);
  if (!(top <= work.WorkClearZ)) return fail(msg::kClearAboveTop);
  work.WorkFinalZ = Number("FinalZDepth");
  if (!(work.WorkFinalZ < top)) return fail(msg::kTopAboveDepth);
  work.StepoverWork = work.WorkStepover = Number("CAM_MillOffsetAmount");
  if (!(work.StepoverWork <= work.WorkToolDiameter)) return fail(msg::kStepoverAboveDiameter);
  if (!(work.StepoverWork >= 1e-6)) return fail(msg::kStepoverAboveZero);
  work.WorkFinishThickness = Number("CAM_MillFinishThickness");
  if (!(work.WorkFinishThickness <= work.WorkToolDiameter)) return fail(msg::kFinishAboveDiameter);
  scope.reset();
  work.WorkFinishPass =
      params.Get("CAM_MillFinishFinishPassCut").ToI4() == 1 && work.WorkFinishThickness > 1e-6;
  work.WorkDepthPerPass = Number("CAM_MillDepthOnPass");
  work.WorkTotalDepth = top - work.WorkFinalZ;
  if (!(work.WorkDepthPerPass >= 1e-6)) work.WorkDepthPerPass = work.WorkTotalDepth;
  if (work.WorkDepthPerPass > work.WorkTotalDepth) work.WorkDepthPerPass = work.WorkTotalDepth;
  if (auto code = sidemill::TrajectoryCodeOf(Text("CAM_MillTrajectoryType"))) work.TrajectoryCode = *code;
  work.WorkEntryCode = Text("CAM_MillEntryMethod") == "Plunge" ? "Plunge" : "ZigZag";
  work.CutDirectionSign = Text("CAM_MillCutDirection") == "Conventional" ? -1 : 1;
  work.MachiningKind = "Pocket";
  // Values no machine can run: negative feeds, planes beyond any machine's reach.
  if (auto refusal = params.RuleRefusal(kOperationType)) {
    if (quiet) scope.emplace(messages, true, messages.BeepWhenQuiet());
    messages.ShowCheckText(*refusal);
    return false;
  }
  return true;
}

bool MillPocket::CheckWork() {
  const geometry::Contours* areas[] = {&lists.WorkContours, &lists.LetterHoleContours};
  auto refusal = enginekit::WorkRefusal(
      kOperationType,
      enginekit::EstimateAreaWork(areas, work.WorkTotalDepth, work.WorkDepthPerPass,
                                  work.StepoverWork),
      "CAM_MillDepthOnPass", "CAM_MillOffsetAmount");
  if (refusal) messages.ShowCheckText(*refusal);
  return !refusal;
}

}  // namespace pocketmill
