#pragma once
// The names every CAM component shares: layer names, the display names of operation
// parameters, the property keys of the job with their declared types, the
// operation-type table (operation word -> engine) and the table of which tool kinds can
// do which operation.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "OperationKindTable.h"
#include "Variant.h"

namespace camprops {

// ---- Layers --------------------------------------------------------------------------
std::string PartsLayer();
std::string CncLayer();
std::string OperationsLayer();
std::string OperationsLayer2();
std::string ContoursLayer();
std::string ToolPathsLayer();
std::string SimulationLayer();
std::string HideOperationsLayer();
std::string HideContoursLayer();
std::string HideToolPathsLayer();
std::string Hide3DBodiesLayer();
std::string HideSimulationLayer();

struct LayerSpec {
  const char* name;
  bool visible;
  bool selectable;
};
// The eleven CAM layers in the order the store adds them, with their two options.
std::span<const LayerSpec> CamLayers();

// ---- Display names of operation parameters ---------------------------------------------
// Each loads its text by number from the string table of "NcBoringCmd"; when the table or
// the number is missing, the English text.
inline constexpr const char* kDisplayNameComponent = "NcBoringCmd";
std::string ClearPlaneName();
std::string ClearZPlaneName();
std::string ClearZPlaneLabel();
std::string MaterialTopName();
std::string TopOfMaterialName();
std::string TopOfMaterialLabel();
std::string DepthName();
std::string DepthLabel();
std::string SpeedName();
std::string SpeedLabel();
std::string DepthPerPassName();
std::string DepthPassLabel();
std::string ApproachZPlaneName();
std::string RetractZPlaneName();
std::string StartPointXName();
std::string StartPointZName();
std::string DepthPassName();  // lathe
std::string ZPartOffName();
std::string DrillStartPosZName();
std::string DrillDepthName();
std::string RapidPlaneName();
std::string RapidZPlaneName();
std::string RapidZPlaneLabel();
std::string MoveZPlaneName();
std::string StartPosZName();
std::string EndPosZName();
// Registers the English table of the display names under "NcBoringCmd".
void RegisterDisplayNames();

// ---- Keys --------------------------------------------------------------------------
namespace key {
// Operation.
inline constexpr const char* OperationType = "OperationType";
inline constexpr const char* OperationNumber = "OperationNumber";
inline constexpr const char* OperationGroupName = "OperationGroupName";
inline constexpr const char* ToolNumber = "ToolNumber";
inline constexpr const char* CAM_PartID = "CAM_PartID";
inline constexpr const char* CAM_CtrGrs = "CAM_CtrGrs";
inline constexpr const char* CAM_BlockSetActive = "CAM_BlockSetActive";
inline constexpr const char* ShowTrajectory = "ShowTrajectory";
inline constexpr const char* CAM_UpdateFailure = "CAM_UpdateFailure";
inline constexpr const char* ShowBody = "ShowBody";
inline constexpr const char* XBase = "XBase";
inline constexpr const char* YBase = "YBase";
inline constexpr const char* ZBase = "ZBase";
inline constexpr const char* CAM_OperationWorkCoordOffset = "CAM_OperationWorkCoordOffset";
inline constexpr const char* CAM_Name = "CAM_Name";
inline constexpr const char* CAM_ParentName = "CAM_ParentName";
inline constexpr const char* CAM_ContoursCount = "CAM_ContoursCount";
inline constexpr const char* OperationTime = "OperationTime";
inline constexpr const char* RapidZPlane = "RapidZPlane";
inline constexpr const char* ClearPlaneHeight = "ClearPlaneHeight";
inline constexpr const char* MaterialZTop = "MaterialZTop";
inline constexpr const char* FinalZDepth = "FinalZDepth";
inline constexpr const char* Feed = "Feed";
inline constexpr const char* Speed = "Speed";
// Part.
inline constexpr const char* CAM_PartName = "CAM_PartName";
inline constexpr const char* CAM_Material = "CAM_Material";
inline constexpr const char* CAM_Hardness = "CAM_Hardness";
inline constexpr const char* CAM_PartBlankBodyX0 = "CAM_PartBlankBodyX0";
inline constexpr const char* CAM_PartBlankBodyY0 = "CAM_PartBlankBodyY0";
inline constexpr const char* CAM_PartBlankBodyZ0 = "CAM_PartBlankBodyZ0";
inline constexpr const char* CAM_PartBlankBodyLength = "CAM_PartBlankBodyLength";
inline constexpr const char* CAM_PartBlankBodyWidth = "CAM_PartBlankBodyWidth";
inline constexpr const char* CAM_PartBlankBodyHeight = "CAM_PartBlankBodyHeight";
inline constexpr const char* CAM_PartBlankBodyType = "CAM_PartBlankBodyType";
inline constexpr const char* CAM_PartBlankBodyProfile = "CAM_PartBlankBodyProfile";
inline constexpr const char* CAM_PartActive = "CAM_PartActive";
inline constexpr const char* CAM_OperationsCount = "CAM_OperationsCount";
inline constexpr const char* CAM_Create3DModel = "CAM_Create3DModel";
inline constexpr const char* CAM_AddDefLights = "CAM_AddDefLights";
inline constexpr const char* CAM_PartBlankBodyMaterial = "CAM_PartBlankBodyMaterial";
// Store level.
inline constexpr const char* CAM_UnitsSystem = "CAM_UnitsSystem";
inline constexpr const char* CAM_WorkCoordOffsets = "CAM_WorkCoordOffsets";
inline constexpr const char* CAM_RenderType = "CAM_RenderType";
inline constexpr const char* CAM_RenderMode = "CAM_RenderMode";
// Tool set.
inline constexpr const char* CAM_CNCControl = "CAM_CNCControl";
inline constexpr const char* CAM_CNCControlKind = "CAM_CNCControlKind";
inline constexpr const char* CAM_MaxArcAngle = "CAM_MaxArcAngle";
// Tool.
inline constexpr const char* Info = "Info";
inline constexpr const char* Selected = "Selected";
inline constexpr const char* Name = "Name";
inline constexpr const char* Measure = "Measure";
inline constexpr const char* Diameter = "Diameter";
inline constexpr const char* CAM_ToolDBID = "CAM_ToolDBID";
inline constexpr const char* CAM_ToolDBTable = "CAM_ToolDBTable";
inline constexpr const char* CAM_ToolType = "CAM_ToolType";
inline constexpr const char* CAM_ToolSubType = "CAM_ToolSubType";
inline constexpr const char* CAM_ToolOrientation = "CAM_ToolOrientation";
// G-code unit.
inline constexpr const char* CAM_GCodeDigits = "CAM_GCodeDigits";
inline constexpr const char* CAM_GCodeUnitsSystem = "CAM_GCodeUnitsSystem";
// Contour graphic.
inline constexpr const char* CAM_BlockSets = "CAM_BlockSets";
}  // namespace key

// The text "#CoordinateOffsetN" of work offset n (1 ... 6).
std::string CoordinateOffsetKey(int n);

// The declared type of a store key, or nothing when the key keeps the type it is given.
std::optional<com::VarType> DeclaredType(std::string_view name);
// The value a drawing stores for the key: converted to the key's declared type by the
// automation rules (locale-independent), or the value as given for other keys. Refuses
// with DISP_E_TYPEMISMATCH, naming the key, a value that does not convert, an object and
// an array holding arrays.
com::Variant ToStoredValue(std::string_view name, const com::Variant& value);

// ---- Machine keys, G-code unit and tool keys ------------------------------------------
// The machine keys of a tool set with their defaults, in order. The control and its
// kind come from the registry values "CNCControl" and "CNCControlKind" when set.
std::vector<std::pair<std::string, com::Variant>> MachineKeyDefaults();
// The registry's control ("Fanuc" when unset) and kind (0 when unset).
std::string RegistryCncControl();
int32_t RegistryCncControlKind();
// The G-code unit's keys with their defaults for a job in those units (1 inch).
std::vector<std::pair<std::string, com::Variant>> GCodeUnitDefaults(int32_t unitsSystem);
// The store's tool keys in their order.
std::span<const char* const> ToolKeys();

// ---- Operation types --------------------------------------------------------------------
// The rows of OperationKindTable.h (the engine table of OperationEngine.h reads them too).
std::span<const OperationTypeRow> OperationTypes();
// The row of an operation word (current or older form, exact and case-sensitive).
const OperationTypeRow* FindOperationType(std::string_view operationType);
// The name a user knows an operation word by, as the CAM menu names its command
// ("PocketMilling" -> "Pocket Milling"); the word itself when it is not one.
std::string_view OperationDisplayName(std::string_view operationType);
// The display name of the operation that an internal name stands for: its engine's
// deliverable, ProgID or class ("NcPocketMill", "NcPocketMill.MillPocket"), its command
// ("NcPocketMillCmd"), the word of the CAM menu's function the texts carry ("CAMPocketMilling",
// "NcTurning", "NcPartOff") or an operation word of two or more words ("PocketMilling",
// "MillingPocket"); nothing for any other name, and for a one-word operation word that is
// plain English ("Drilling"). "NcMilling", the name the milling engines share in their
// tool check, is their family, "Milling".
std::optional<std::string_view> OperationOfInternalName(std::string_view name);

// ---- Tool kinds ---------------------------------------------------------------------
// The tool kinds (CAM_ToolSubType texts) that can do an operation word, or nothing when
// the word is unknown. Older forms of operation words count as the same word.
std::optional<std::span<const char* const>> ToolKindsFor(std::string_view operation);
// Whether the kind is listed for the operation; nothing when the operation is unknown.
std::optional<bool> ToolCanDo(std::string_view operation, std::string_view toolSubType);

// ---- Linear units -------------------------------------------------------------------
// Millimetres per unit of a linear unit name ("mm", "cm", "m", "in" or a double quote,
// "ft"; without regard to ASCII case), or nothing for a name the table does not hold. One
// table serves the G-code machine and the tools, so a program and its tools agree.
std::optional<double> LinearUnitFactor(std::string_view unit);

// ---- Proposed lathe bar -----------------------------------------------------------------
// The stock a proposed lathe bar leaves on the radius over the drawn profile's largest
// diameter, and off its face: 2.5 mm in a millimetre job, 0.1 in an inch one.
double ProposedBarAllowance(bool metric);
// The finest step of a proposed lathe length: 0.001 mm, 0.0001 in.
double ProposedLatheStep(bool metric);
// Turning allowances a bar with `barAllowance` on the radius leaves work for: on its
// largest diameter the semi-finish pass runs `semiFinish` above the profile, the finish
// pass `finish` above it and the last pass on it, so the semi-finish allowance is held to
// two thirds of the bar's and the finish allowance to a third, each cap down to a whole
// number of `step` (a value a program writes as it is), and each of the three passes there
// takes a cut. Allowances within those stay as they are.
void CapTurningAllowances(double barAllowance, double step, double& semiFinish, double& finish);

}  // namespace camprops
