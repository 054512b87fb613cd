#include "MillPocket.h"

#include <cmath>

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

// The 22 parameters a block set stores, in their order (the shared table after
// ToolNumber and Diameter).
constexpr size_t kFirstBlockSetParameter = 2;

}  // namespace

std::string LoadLangString(int32_t id) {
  try {
    return lingo::TryLoadLangString(kComponent, id).value_or(std::string());
  } catch (...) {
    return {};
  }
}

void RegisterNcPocketMill(com::ObjectFactory& factory) {
  lingo::RegisterStrings(kComponent, kTexts, std::size(kTexts));
  // The side engine's registration also provides the host objects both engines create.
  sidemill::RegisterNcSideMill(factory);
  solids::Register();
  factory.Register(kProgId, kClsid, [] { return std::make_shared<MillPocket>(); });
}

// ---- The engine object ------------------------------------------------------------------

MillPocket::MillPocket()
    : side_(std::make_shared<sidemill::MillSide>()),
      sideSink_(std::make_shared<ui::RecordingSink>()) {
  // The side engine's own boxes are never shown: where one of its procedures fails, this
  // engine says so in its own words.
  side_->SetMessageSink(sideSink_);
  bool inch = false;
  try {
    auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
        jobstore::progid::kNcJobStore);
    inch = store->GetPropertyByName(camprops::key::CAM_UnitsSystem).ToI4() == 1;
  } catch (...) {
  }
  // The two defaults in which a pocket differs from a side operation.
  side_->SetParameter("CAM_MillBoundaryType", Variant("Pocket"));
  side_->SetParameter("CAM_ToolSecondFeed", Variant(inch ? 2.1 : 55.0));
}

MillPocket::~MillPocket() = default;

bool MillPocket::SetParameter(const std::string& strName, const Variant& val) {
  return side_->SetParameter(strName, val);
}

Variant MillPocket::GetParameter(const std::string& strName) {
  return side_->GetParameter(strName);
}

bool MillPocket::SetParameters(jobstore::CAMBlockSet& camBSet) {
  return side_->SetParameters(camBSet);
}

double MillPocket::Number(const char* name) const {
  return side_->Number(name);
}

const std::string& MillPocket::Text(const char* name) const {
  return side_->Text(name);
}

void MillPocket::SetUseUndo(const Variant& value) {
  useUndo_ = value.ToBool();
}

Variant MillPocket::Invoke(std::string_view name, com::InvokeKind kind,
                           std::vector<Variant>& args) {
  static const engines::EngineRow* row = engines::FindEngine(kOperationType);
  return engines::InvokeEngineMember(*this, *row, name, kind, args);
}

void MillPocket::SaveParameters(jobstore::CAMBlockSet& camBSet) {
  auto put = [&](const char* name, const Variant& v) {
    try {
      camBSet.SetPropertyByName(name, v);
    } catch (...) {
    }
  };
  const auto& table = sidemill::ParameterTable();
  for (size_t i = kFirstBlockSetParameter; i < table.size(); ++i)
    put(table[i].name, side_->GetParameter(table[i].name));
  put(camprops::key::ToolNumber, side_->GetParameter(camprops::key::ToolNumber));
  put(camprops::key::OperationType, Variant(kOperationType));
  put("Diameter", side_->GetParameter("Diameter"));
  put(camprops::key::ToolNumber, side_->GetParameter(camprops::key::ToolNumber));
}

jobstore::CAMBlockSetPtr MillPocket::CreateBlockSet(host::GraphicSet& gxCntrSet) {
  auto& factory = com::ObjectFactory::Instance();
  // Without an operation graphic there is no operation to hand back.
  jobstore::CAMBlockSetPtr bs = sidemill::NewBoundBlockSet();
  if (!bs) return nullptr;
  host::GraphicPtr graphic = bs->GetGraphic();
  SaveParameters(*bs);
  try {
    auto store = factory.CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
    if (auto part = store->GetSelectedPart())
      bs->SetPropertyByName(camprops::key::CAM_PartID, Variant(part->ID()));
  } catch (...) {
  }
  try {
    bs->AddContourGraphics(
        std::static_pointer_cast<host::GraphicSet>(gxCntrSet.shared_from_this()));
  } catch (...) {
  }
  return bs;
}

// ---- Messages ---------------------------------------------------------------------------

void MillPocket::ShowMessage(const std::string& text, const std::string& title, bool beep) {
  auto sink = sink_ ? sink_ : ui::CurrentSink();
  if (quiet_) {
    if (beep && beepWhenQuiet_) sink->Beep(ui::BeepKind::Simple);
    return;
  }
  if (beep) sink->Beep(ui::BeepKind::Simple);
  ui::MessageBoxRequest request;
  request.text = text;
  request.title = title;
  sink->ShowMessage(request);
}

void MillPocket::ShowCheckMessage(int32_t id) {
  ShowMessage(LoadLangString(id) + "\r\n\r\n" + LoadLangString(msg::kCheckParameters),
              LoadLangString(msg::kCannotPerform));
}

void MillPocket::ReportError(const std::string& source, const std::string& text) {
  if (quiet_) return;
  auto sink = sink_ ? sink_ : ui::CurrentSink();
  ui::MessageBoxRequest request;
  request.text = text;
  request.title = source;
  request.icon = ui::Icon::Error;
  sink->ShowMessage(request);
}

// ---- Tool -------------------------------------------------------------------------------

bool MillPocket::ReadToolData(jobstore::CAMBlockSet& camBSet, const char* caller) {
  if (side_->ReadToolData(camBSet)) {
    sideSink_->Clear();
    // The working diameter is now the tool's; a run never computes with an older one.
    ToolSubType = side_->tool.CurToolSubType;
    return true;
  }
  sideSink_->Clear();
  ReportToolUnreadable(camBSet, caller);
  return false;
}

void MillPocket::ReportToolUnreadable(jobstore::CAMBlockSet& camBSet, const char* caller) {
  std::string text = LoadLangString(msg::kToolUnreadable);
  const auto at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(sidemill::BlockSetToolNumber(camBSet)));
  ReportError(std::string(kProgId) + "." + caller, text);
}

bool MillPocket::CheckToolKind(jobstore::CAMBlockSet& camBSet, const char* caller) {
  jobstore::CAMToolPtr tool;
  try {
    auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
        jobstore::progid::kNcJobStore);
    if (auto toolSet = store->GetToolSet())
      tool = toolSet->GetToolByPosition(sidemill::BlockSetToolNumber(camBSet));
  } catch (...) {
  }
  bool canDo = false;
  try {
    if (tool) {
      Variant sub = tool->GetPropByName(camprops::key::CAM_ToolSubType);
      ToolSubType = sub.IsEmpty() ? std::string() : sub.ToString();
      canDo = tool->CanDo(kOperationType);
    }
  } catch (...) {
    tool = nullptr;
  }
  if (!tool) {
    ReportToolUnreadable(camBSet, caller);
    return false;
  }
  if (!canDo) {
    ShowMessage(LoadLangString(msg::kCurrentTool) + "\"" + ToolSubType + "\"" +
                    LoadLangString(msg::kCantPerform),
                LoadLangString(msg::kPocketMillingTitle));
    return false;
  }
  return true;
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
    ShowMessage(LoadLangString(msg::kCheckParameters), LoadLangString(msg::kCannotPerform));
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
  const bool wasQuiet = quiet_;
  quiet_ = quiet_ || quiet;
  auto fail = [&](int32_t id) {
    ShowCheckMessage(id);
    quiet_ = wasQuiet;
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
  quiet_ = wasQuiet;
  work.WorkFinishPass = side_->GetParameter("CAM_MillFinishFinishPassCut").ToI4() == 1 &&
                        work.WorkFinishThickness > 1e-6;
  work.WorkDepthPerPass = Number("CAM_MillDepthOnPass");
  work.WorkTotalDepth = top - work.WorkFinalZ;
  if (!(work.WorkDepthPerPass >= 1e-6)) work.WorkDepthPerPass = work.WorkTotalDepth;
  if (work.WorkDepthPerPass > work.WorkTotalDepth) work.WorkDepthPerPass = work.WorkTotalDepth;
  const std::string& trajectory = Text("CAM_MillTrajectoryType");
  if (trajectory == "Spiral")
    work.TrajectoryCode = "Spiral";
  else if (trajectory == "Horizontal Zig-Zag")
    work.TrajectoryCode = "HorStraight";
  else if (trajectory == "Vertical Zig-Zag")
    work.TrajectoryCode = "VerStraight";
  work.WorkEntryCode = Text("CAM_MillEntryMethod") == "Plunge" ? "Plunge" : "ZigZag";
  work.CutDirectionSign = Text("CAM_MillCutDirection") == "Conventional" ? -1 : 1;
  work.MachiningKind = "Pocket";
  return true;
}

}  // namespace pocketmill
