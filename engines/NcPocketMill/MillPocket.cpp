/*
 * Sets up the pocket engine around a shared parameter set, moves those parameters into block sets
 * and decides whether a tool and its values may be used. Reading a tool overwrites the stored
 * "Diameter", and the option checks judge stepover and finish against that value, so the tool has
 * to be read before them. The quiet and the spoken option checks run the same code and differ only
 * in whether a refusal is shown. Tool and level checks answer with a plain false or an empty
 * result once the refusal is dealt with, so callers only need to stop.
 */
#include "MillPocket.h"

#include <cmath>

#include "AreaReading.h"
#include "CAMProps.h"
#include "Lingo.h"
#include "Solids.h"

namespace pocketmill {

using com::Variant;

// ---- Texts and registration -------------------------------------------------------------

namespace {

// The numbers pair with the constants in namespace msg, so a text and its constant must change
// together. The spaces at the end of 101 and the start of 102 matter because the tool's kind is
// placed between them.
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
  // The lambda makes a new MillPocket on each call, so engines created this way do not share
  // parameter values.
  enginekit::RegisterEngine(factory, kOperationType,
                            [] { return std::make_shared<MillPocket>(); });
}

// ---- The engine object ------------------------------------------------------------------

MillPocket::MillPocket()
    : ParameterEngine(kComponent, kProgId, kOperationType, enginekit::MillingParameterTable(),
                      enginekit::kFirstMillBlockSetParameter) {
  // The two defaults in which a pocket differs from a side operation.
  params.Set("CAM_MillBoundaryType", Variant("Pocket"));
  // The default depends on the job's units: 2.1 inches is about 53 mm, so the two figures are
  // close but not exact conversions of each other.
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

std::optional<enginekit::MillTool> MillPocket::ReadToolData(jobstore::CAMBlockSet& camBSet,
                                                            const char* caller) {
  std::string cause;
  enginekit::MillTool tool;
  if (enginekit::ReadMillTool(camBSet, tool, &cause) == enginekit::ToolRead::Ok) {
    // The "Diameter" parameter is now the tool's, which the block set stores.
    params.Set("Diameter", Variant(tool.CurToolDiameter));
    return tool;
  }
  ReportToolUnreadable(camBSet, caller);
  // The message shown names only the tool's position. The reader's own explanation is kept in the
  // last failure, and only when there is one.
  if (!cause.empty())
    SetLastFailure({com::DISP_E_TYPEMISMATCH, msg::kToolUnreadable,
                    "tool " + std::to_string(enginekit::BlockSetToolNumber(camBSet)) + ": " + cause,
                    std::string(kProgId) + "." + caller});
  return std::nullopt;
}

void MillPocket::ReportToolUnreadable(jobstore::CAMBlockSet& camBSet, const char* caller) {
  // Fills %1 of text 151, so position 4 reads "The tool at position 4 is missing...". It only
  // reports; the caller still has to return its own failure.
  messages.ReportError(
      std::string(kProgId) + "." + caller,
      enginekit::FillFirst(LoadLangString(msg::kToolUnreadable),
                           std::to_string(enginekit::BlockSetToolNumber(camBSet))));
}

bool MillPocket::CheckToolKind(jobstore::CAMBlockSet& camBSet, const char* caller) {
  std::string subType;
  // Only a missing tool is reported from here. A refused kind leaves the switch without a further
  // message, because the kit's check was handed the message sink.
  switch (enginekit::CheckToolKind(camBSet, kOperationType, messages, subType)) {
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
  // The levels must satisfy FinalZDepth < MaterialZTop <= ClearPlaneHeight <= RapidZPlane, for
  // example -3, 0, 2, 5. Each test is a negated comparison so that a NaN, which compares false
  // with everything, is refused instead of slipping through.
  const double rapid = Number("RapidZPlane"), clear = Number("ClearPlaneHeight"),
               top = Number("MaterialZTop");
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
  if (!(Number("FinalZDepth") < top)) {
    ShowCheckMessage(msg::kTopAboveDepth);
    return false;
  }
  return true;
}

com::Expected<PocketArea> MillPocket::ReadArea(double toolDiameter) const {
  // Pocket milling plans any trajectory text and any number of depth levels; a depth per
  // pass that is no number cuts the whole depth in one.
  static const areamill::AreaReading how = [] {
    // Built once, on the first call, and shared by all engines afterwards, so nothing that varies
    // per job belongs in it.
    areamill::AreaReading r;
    r.operationType = kOperationType;
    r.progId = kProgId;
    r.finishFlagWhole = true;
    r.noNumberDepthIsWhole = true;
    return r;
  }();
  return areamill::ReadAreaParams(params, toolDiameter, how);
}

bool MillPocket::CheckOptions() {
  return RunOptionChecks(false);
}

bool MillPocket::CheckOptionsQuietly() {
  return RunOptionChecks(true);
}

bool MillPocket::RunOptionChecks(bool quiet) {
  // The area is read only to learn whether it is valid and is then dropped. The diameter is
  // whatever the parameter holds now, which is the tool's own only after a successful
  // ReadToolData.
  auto area = ReadArea(Number("Diameter"));
  if (!area) ShowCheckFailure(area.Error(), quiet);
  return area.HasValue();
}

void MillPocket::ShowCheckFailure(const com::Failure& check, bool quiet) {
  // Combining with the current state means a spoken check cannot unmute a sink that is already
  // quiet.
  enginekit::QuietScope scope(messages, quiet || messages.Quiet(), messages.BeepWhenQuiet());
  // A refusal under kCheckParameters carries its own wording, which a lookup by number alone would
  // lose.
  if (check.messageId == msg::kCheckParameters)
    messages.ShowCheckText(check.text);
  else
    ShowCheckMessage(check.messageId);
}

}  // namespace pocketmill
