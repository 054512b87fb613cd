#include "CAMProps.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>

#include "AsciiText.h"
#include "ComError.h"
#include "Failure.h"
#include "Lingo.h"
#include "Settings.h"
#include "TryConvert.h"

namespace camprops {

using com::Variant;
using com::VarType;

// ---- Layers --------------------------------------------------------------------------
std::string PartsLayer() {
  return "CAMParts";
}
std::string CncLayer() {
  return "CAMCnc";
}
std::string OperationsLayer() {
  return "CAMOperations";
}
std::string OperationsLayer2() {
  return "CAMOperations";
}
std::string ContoursLayer() {
  return "CAMContours";
}
std::string ToolPathsLayer() {
  return "CAMToolPaths";
}
std::string SimulationLayer() {
  return "CAMSimulation";
}
std::string HideOperationsLayer() {
  return "CAMHideOperations";
}
std::string HideContoursLayer() {
  return "CAMHideContours";
}
std::string HideToolPathsLayer() {
  return "CAMHideToolPaths";
}
std::string Hide3DBodiesLayer() {
  return "CAMHide3DBodies";
}
std::string HideSimulationLayer() {
  return "CAMHideSimulation";
}

std::span<const LayerSpec> CamLayers() {
  static constexpr std::array<LayerSpec, 11> kLayers{{
      {"CAMParts", true, false},
      {"CAMCnc", true, false},
      {"CAMOperations", true, false},
      {"CAMContours", true, true},
      {"CAMToolPaths", true, false},
      {"CAMSimulation", true, false},
      {"CAMHideOperations", false, false},
      {"CAMHideContours", false, false},
      {"CAMHideToolPaths", false, false},
      {"CAMHide3DBodies", false, false},
      {"CAMHideSimulation", false, false},
  }};
  return kLayers;
}

// ---- Display names ---------------------------------------------------------------------
namespace {

constexpr lingo::Entry kDisplayNames[] = {
    {127, "Clear Z Plane"},   {128, "Top Of Material"}, {129, "Depth"},
    {130, "Speed"},           {133, "Depth/Pass"},      {134, "Approach Z Plane"},
    {135, "Retract Z Plane"}, {136, "StartPointX"},     {137, "StartPointZ"},
    {138, "Depth/Pass"},      {139, "ZPartOff"},        {140, "StartPosZ"},
    {141, "DrillDepth"},      {142, "RapidZPlane"},     {143, "Move Z Plane"},
    {144, "StartPosZ"},       {145, "EndPosZ"},         {146, "ANSI31"},
    // No brush and no offset: the plain brush of the pick markers, read by the chain engine
    // as "no offset".
    {147, ""},
};

std::string DisplayName(int32_t id) {
  if (auto text = lingo::TryLoadLangString(kDisplayNameComponent, id)) return *text;
  for (const auto& e : kDisplayNames)
    if (e.id == id) return e.text;
  return {};
}

}  // namespace

void RegisterDisplayNames() {
  // Only the numbers nobody has given a text yet: the command deliverable that owns the
  // table may have registered its own.
  for (const auto& e : kDisplayNames)
    if (!lingo::TryLoadLangString(kDisplayNameComponent, e.id))
      lingo::RegisterStrings(kDisplayNameComponent, {e});
}

std::string ClearPlaneName() {
  return DisplayName(127);
}
std::string ClearZPlaneName() {
  return DisplayName(127);
}
std::string ClearZPlaneLabel() {
  return DisplayName(127);
}
std::string MaterialTopName() {
  return DisplayName(128);
}
std::string TopOfMaterialName() {
  return DisplayName(128);
}
std::string TopOfMaterialLabel() {
  return DisplayName(128);
}
std::string DepthName() {
  return DisplayName(129);
}
std::string DepthLabel() {
  return DisplayName(129);
}
std::string SpeedName() {
  return DisplayName(130);
}
std::string SpeedLabel() {
  return DisplayName(130);
}
std::string DepthPerPassName() {
  return DisplayName(133);
}
std::string DepthPassLabel() {
  return DisplayName(133);
}
std::string ApproachZPlaneName() {
  return DisplayName(134);
}
std::string RetractZPlaneName() {
  return DisplayName(135);
}
std::string StartPointXName() {
  return DisplayName(136);
}
std::string StartPointZName() {
  return DisplayName(137);
}
std::string DepthPassName() {
  return DisplayName(138);
}
std::string ZPartOffName() {
  return DisplayName(139);
}
std::string DrillStartPosZName() {
  return DisplayName(140);
}
std::string DrillDepthName() {
  return DisplayName(141);
}
std::string RapidPlaneName() {
  return DisplayName(142);
}
std::string RapidZPlaneName() {
  return DisplayName(142);
}
std::string RapidZPlaneLabel() {
  return DisplayName(142);
}
std::string MoveZPlaneName() {
  return DisplayName(143);
}
std::string StartPosZName() {
  return DisplayName(144);
}
std::string EndPosZName() {
  return DisplayName(145);
}

// ---- Keys and types -----------------------------------------------------------------
std::string CoordinateOffsetKey(int n) {
  return "#CoordinateOffset" + std::to_string(n);
}

namespace {

struct NoCaseLess {
  bool operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) <
             std::tolower(static_cast<unsigned char>(y));
    });
  }
};

const std::map<std::string, VarType, NoCaseLess>& TypeTable() {
  static const auto table = [] {
    std::map<std::string, VarType, NoCaseLess> t;
    auto put = [&](VarType type, std::initializer_list<const char*> names) {
      for (const char* n : names) t[n] = type;
    };
    put(VarType::I4, {"OperationNumber", "ToolNumber", "CAM_PartID", "CAM_BlockSetActive",
                      "ShowTrajectory", "ShowBody", "CAM_ContoursCount", "CAM_PartBlankBodyType",
                      "CAM_PartBlankBodyProfile", "CAM_PartActive", "CAM_OperationsCount",
                      "CAM_CNCControlKind", "Selected", "CAM_ToolDBID"});
    put(VarType::String, {"OperationType",
                          "OperationGroupName",
                          "CAM_CtrGrs",
                          "CAM_OperationWorkCoordOffset",
                          "CAM_Name",
                          "CAM_ParentName",
                          "CAM_PartName",
                          "CAM_Material",
                          "CAM_PartBlankBodyMaterial",
                          "CAM_CNCControl",
                          "Info",
                          "Name",
                          "CAM_ToolType",
                          "CAM_ToolSubType",
                          "CAM_ToolDBTable",
                          "Measure",
                          "CAM_BlockSets",
                          "CAM_GProgComments",
                          "CAM_SeqProgramBegin",
                          "CAM_SeqProgramEnd"});
    for (int i = 1; i <= 6; ++i) t[CoordinateOffsetKey(i)] = VarType::String;
    put(VarType::R8, {"XBase",
                      "YBase",
                      "ZBase",
                      "OperationTime",
                      "RapidZPlane",
                      "ClearPlaneHeight",
                      "MaterialZTop",
                      "FinalZDepth",
                      "Feed",
                      "Speed",
                      "CAM_Hardness",
                      "CAM_X0",
                      "CAM_Y0",
                      "CAM_Z0",
                      "CAM_CNC_X0",
                      "CAM_CNC_Y0",
                      "CAM_CNC_Z0",
                      "CAM_PartBlankBodyX0",
                      "CAM_PartBlankBodyY0",
                      "CAM_PartBlankBodyZ0",
                      "CAM_PartBlankBodyLength",
                      "CAM_PartBlankBodyWidth",
                      "CAM_PartBlankBodyHeight",
                      "CAM_RapidFeed",
                      "CAM_ZRapidFeed",
                      "CAM_SpeedFactor",
                      "CAM_FeedFactor",
                      "CAM_ZFeedFactor",
                      "CAM_HomePos_X",
                      "CAM_HomePos_Y",
                      "CAM_HomePos_Z",
                      "CAM_MaxFeed_XY",
                      "CAM_MaxFeed_Z",
                      "CAM_MaxSpeed",
                      "CAM_MaxArcAngle"});
    put(VarType::Bool, {"CAM_Create3DModel", "CAM_AddDefLights"});
    put(VarType::I2,
        {"CAM_GCodeDigits", "CAM_GCodeUnitsSystem", "CAM_GCodeSpacing", "CAM_GCodeComment",
         "CAM_GCodeOutput", "CAM_GCodeCoordOutput", "CAM_GCodeCoordValues", "CAM_GCodeNumeration",
         "CAM_GProgNumber", "CAM_GCodeGCodes"});
    return t;
  }();
  return table;
}

bool Storable(const Variant& v) {
  if (v.IsObject()) return false;
  if (v.IsArray())
    for (const auto& e : v.ArrayRef())
      if (e.IsArray() || e.IsObject()) return false;
  return true;
}

}  // namespace

std::optional<VarType> DeclaredType(std::string_view name) {
  const auto& t = TypeTable();
  auto it = t.find(std::string(name));
  if (it == t.end()) return std::nullopt;
  return it->second;
}

Variant ToStoredValue(std::string_view name, const Variant& value) {
  if (!Storable(value))
    throw com::ComError(com::DISP_E_TYPEMISMATCH,
                        "the value of " + std::string(name) + " cannot be kept in a drawing");
  auto type = DeclaredType(name);
  if (!type || value.Type() == *type) return value;
  try {
    if (value.IsNull() || value.IsArray()) throw com::ComError(com::DISP_E_TYPEMISMATCH, "");
    return value.ChangeType(*type);
  } catch (const com::ComError&) {
    throw com::ComError(
        com::DISP_E_TYPEMISMATCH,
        std::string(name) + " takes a value of type " + Variant::TypeName(*type) + "; \"" +
            (value.IsNull() || value.IsArray() ? std::string(Variant::TypeName(value.Type()))
                                               : value.ToString()) +
            "\" does not convert");
  }
}

// ---- Machine keys, G-code unit, tool keys ----------------------------------------------
namespace {

// The machine setting `name`; one that cannot be read fails with the setting named, where the
// shipped default would make a program for another control than the user chose.
Variant MachineSetting(const char* name) {
  try {
    return settings::GetValue(settings::kCamKey, name);
  } catch (const com::ComError& e) {
    throw com::ComError(e.Hr(), std::string("the setting ") + name + " cannot be read: " +
                                    com::FailureOf(e).Text());
  }
}

}  // namespace

std::string RegistryCncControl() {
  const Variant v = MachineSetting("CNCControl");
  if (v.IsString() && !v.StringRef().empty()) return v.StringRef();
  return "Fanuc";
}

int32_t RegistryCncControlKind() {
  const Variant v = MachineSetting("CNCControlKind");
  if (v.IsEmpty()) return 0;
  // A kind that is no number or neither mill nor lathe is the shipped mill.
  const auto kind = com::TryChangeType(v, com::VarType::I4);
  if (kind && (kind->ToI4() == 0 || kind->ToI4() == 1)) return kind->ToI4();
  return 0;
}

std::vector<std::pair<std::string, Variant>> MachineKeyDefaults() {
  std::vector<std::pair<std::string, Variant>> keys{
      {"CAM_CNCControl", Variant(RegistryCncControl())},
      {"CAM_CNCControlKind", Variant(RegistryCncControlKind())},
      {"CAM_RapidFeed", Variant(0.0)},
      {"CAM_ZRapidFeed", Variant(0.0)},
      {"CAM_SpeedFactor", Variant(1.0)},
      {"CAM_FeedFactor", Variant(1.0)},
      {"CAM_ZFeedFactor", Variant(1.0)},
      {"CAM_HomePos_X", Variant(0.0)},
      {"CAM_HomePos_Y", Variant(0.0)},
      {"CAM_HomePos_Z", Variant(0.0)},
      {"CAM_MaxFeed_XY", Variant(1000.0)},
      {"CAM_MaxFeed_Z", Variant(1000.0)},
      {"CAM_MaxSpeed", Variant(10000.0)},
      {"CAM_MaxArcAngle", Variant(180.0)},
  };
  for (int i = 1; i <= 6; ++i) keys.emplace_back(CoordinateOffsetKey(i), Variant("0 0 0"));
  return keys;
}

std::vector<std::pair<std::string, Variant>> GCodeUnitDefaults(int32_t unitsSystem) {
  auto i2 = [](int v) { return Variant(static_cast<int16_t>(v)); };
  return {
      {"CAM_GCodeDigits", i2(4)},         {"CAM_GCodeUnitsSystem", i2(unitsSystem != 1 ? 1 : 0)},
      {"CAM_GCodeSpacing", i2(1)},        {"CAM_GCodeComment", i2(1)},
      {"CAM_GCodeOutput", i2(0)},         {"CAM_GCodeCoordOutput", i2(0)},
      {"CAM_GCodeCoordValues", i2(0)},    {"CAM_GCodeNumeration", i2(0)},
      {"CAM_GProgNumber", i2(0)},         {"CAM_GCodeGCodes", i2(0)},
      {"CAM_GProgComments", Variant("")}, {"CAM_SeqProgramBegin", Variant("")},
      {"CAM_SeqProgramEnd", Variant("")},
  };
}

std::span<const char* const> ToolKeys() {
  static constexpr const char* kKeys[] = {
      // Identity.
      "ToolNumber", "Name", "CAM_ToolDBID", "CAM_ToolDBTable", "CAM_ToolType", "CAM_ToolSubType",
      // Cutting data.
      "Speed", "Feed", "CAM_ToolRoughOffset", "CAM_ToolFinishOffset", "CAM_ToolStepoverOffset",
      "CAM_ToolSecondFeed", "CAM_ToolCuttingSpeed", "CAM_ToolIPR_CLPT",
      // Properties written from the tool database's fields.
      "Measure", "CAM_Material", "CAM_ToolCoating", "Finish", "Diameter", "Flute_Length", "Angle",
      "Flutes_#", "Comment", "CAM_ToolPitch", "CAM_ToolRotation", "CAM_ToolPilotDiameter",
      "CAM_ToolPilotLength", "CAM_ToolCornerRadius", "CAM_ToolTopDiameter",
      "CAM_ToolBottomDiameter", "CAM_ToolCentered", "CAM_ToolPitchMax", "CAM_ToolPitchMin",
      "CAM_TapHeadApproachZPlane", "CAM_TapHeadRetractZPlane", "CAM_ToolTapHeadExtraDepth",
      "CAM_ToolTHRetractionRatio", "CAM_ToolTHName", "CAM_ToolFrontAngle",
      "CAM_ToolInscribedCircle", "CAM_ToolOverallLength", "CAM_ToolHeadLength", "CAM_ToolHeight",
      "CAM_ToolWidth", "CAM_ToolTouch_X_Offset", "CAM_ToolTouch_Z_Offset", "CAM_ToolInsertType",
      "CAM_ToolHand", "CAM_ToolIsSide", "CAM_ToolIsCutoff", "CAM_ToolTipToBack",
      // Sequences and others.
      "CAM_ToolSeqToolLoad", "CAM_ToolSeqToolUnload", "CAM_ToolZCompensationRegister",
      "CAM_ToolOrientation"};
  return kKeys;
}

// ---- Operation types --------------------------------------------------------------------
std::span<const OperationTypeRow> OperationTypes() {
  return kOperationTypes;
}

const OperationTypeRow* FindOperationType(std::string_view operationType) {
  if (operationType.empty()) return nullptr;
  for (const auto& row : OperationTypes())
    if (operationType == row.operationType || operationType == row.olderForm) return &row;
  return nullptr;
}

std::string_view OperationDisplayName(std::string_view operationType) {
  // In the order of the kinds.
  static constexpr const char* kNames[] = {
      "Drilling",     "Path Milling",         "Pocket Milling", "Tapping",
      "Tapping Head", "Side Milling",         "Text Milling",   "Thread Milling",
      "Boring",       "Chain-Offset Milling", "Tool Moving",    "Lathe Turning",
      "Lathe Groove", "Lathe PartOff",        "Lathe Drilling", "Lathe Threading"};
  static_assert(std::size(kNames) == std::size(kOperationTypes), "one name per operation kind");
  const OperationTypeRow* row = FindOperationType(operationType);
  return row ? kNames[row - kOperationTypes] : operationType;
}

namespace {

// Whether a word joins two or more words ("PocketMilling"): a small letter before a capital.
bool JoinsWords(std::string_view word) {
  for (size_t i = 1; i < word.size(); ++i)
    if (std::islower(static_cast<unsigned char>(word[i - 1])) && std::isupper(static_cast<unsigned char>(word[i])))
      return true;
  return false;
}

// The names of a row's engine and command that its ProgID, class and operation word do not
// give: the names the texts of the engines and commands were written with.
constexpr std::pair<std::string_view, std::string_view> kOtherNames[] = {
    {"CAMOffsetMilling", "ChainOffsetMilling"}, {"NcPartOff", "LathePartOff"},
    {"NcPartOffCmd", "LathePartOff"},           {"NcLatheDrillCmd", "LatheDrilling"},
    {"NcLatheThreadCmd", "LatheThread"},        {"NcToolMoveCmd", "ToolMoving"},
    {"NcGroovingCmd", "Groove"},
};
// The milling engines' shared check of a tool is titled with the path milling engine's name
// whichever of them raises it: it names their family.
constexpr std::string_view kMillFamilyEngine = "NcMilling", kMillFamilyName = "Milling";

}  // namespace

std::optional<std::string_view> OperationOfInternalName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (name == kMillFamilyEngine) return kMillFamilyName;
  for (const auto& [other, word] : kOtherNames)
    if (name == other) return OperationDisplayName(word);
  for (const auto& row : OperationTypes()) {
    const std::string_view progId = row.engineProgId;
    const std::string_view deliverable = progId.substr(0, progId.find('.'));
    const std::string_view word = row.operationType;
    auto joined = [&](std::string_view front, std::string_view back) {
      return name.size() == front.size() + back.size() && name.starts_with(front) && name.ends_with(back);
    };
    const bool named = name == progId || name == deliverable || joined(deliverable, "Cmd") ||
                       joined("CAM", word) || joined("Nc", word) ||
                       ((name == word || name == row.olderForm || name == row.className) && JoinsWords(name));
    if (named) return OperationDisplayName(word);
  }
  return std::nullopt;
}

// ---- Tool kinds ---------------------------------------------------------------------
std::optional<std::span<const char* const>> ToolKindsFor(std::string_view operation) {
  const OperationTypeRow* row = FindOperationType(operation);
  if (!row || row->toolKinds.empty()) return std::nullopt;  // the tool move takes no tool
  return row->toolKinds;
}

std::optional<bool> ToolCanDo(std::string_view operation, std::string_view toolSubType) {
  auto kinds = ToolKindsFor(operation);
  if (!kinds) return std::nullopt;
  return std::any_of(kinds->begin(), kinds->end(), [&](const char* k) { return toolSubType == k; });
}

std::optional<double> LinearUnitFactor(std::string_view unit) {
  static const struct {
    const char* name;
    double factor;
  } kUnits[] = {{"mm", 1}, {"cm", 10}, {"m", 1000}, {"in", 25.4}, {"\"", 25.4}, {"ft", 304.8}};
  for (const auto& u : kUnits)
    if (com::EqualsNoCase(unit, u.name)) return u.factor;
  return std::nullopt;
}

double ProposedBarAllowance(bool metric) {
  return metric ? 2.5 : 0.1;
}

double ProposedLatheStep(bool metric) {
  return metric ? 0.001 : 0.0001;
}

void CapTurningAllowances(double barAllowance, double step, double& semiFinish, double& finish) {
  if (!(barAllowance > 0) || !std::isfinite(barAllowance) || !(step > 0)) return;
  // A quotient a hair below a whole number of steps counts as that number.
  auto down = [step](double v) { return std::floor(v / step + 1e-9) * step; };
  semiFinish = std::min(semiFinish, down(barAllowance * 2 / 3));
  finish = std::min(finish, down(barAllowance / 3));
}

}  // namespace camprops
