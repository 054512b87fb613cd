/*
 * Supplies the drilling-specific steps of the hole engine family: its parameter table and texts,
 * the checks on the values, the tool read, the toolpath and the solid of the drilled holes. The
 * steps share two members, the parameters and the tool. Values must pass the checks before a path
 * is built from them, because the path takes the cycle name as known, and the tool must be read
 * before the solid is made from it.
 */
#include "Drill.h"

#include <cmath>

#include "Lingo.h"

namespace drilling {

using com::Variant;

namespace {

// Each text is found by its number, so a number must stay with its meaning when the wording
// changes. The %1 in 120 is where the tool number goes.
constexpr lingo::Entry kTexts[] = {
    {101, "Current Tool - "},
    {102, " can't perform Drilling function"},
    {103, "CAM Drilling"},
    {104, "Rapid Z Plane must be more than Material Z Top."},
    {105, "Please, check parameters."},
    {106, "NcDrilling function cannot be performed"},
    {107, "Rapid Z Plane must not be below Clear Z Plane."},
    {108, "Clear Z Plane must be more than Material Z Top."},
    {109, "Material Z Top must be more than Depth."},
    {110, "Speed must be more than zero."},
    {111, "Feed must be more than zero."},
    {112, "Initial Peck must be more than zero."},
    {113, "Peck must be more than zero."},
    {114, "Last Peck must be more than zero."},
    {115, "Dwell at bottom must be more than zero."},
    {116, "Dwell at top must be more than zero."},
    {117, "Initial Peck must be more than difference between Clear Z Plane and Final Z Bottom."},
    {118, "Peck must be more than difference between Clear Z Plane and Final Z Bottom."},
    {119, "Last Peck must be more than difference between Clear Z Plane and Final Z Bottom."},
    {120, "The tool with Tool Number %1 is missing from the tool set or its data cannot be read."},
    {121, "Drilling Cycle must be G73, G81 or G83."},
    {122, "Peck is too small for the depth of the hole."},
    {123, "The function cannot be performed."},
};

// The first block-set parameter: ToolNumber and Diameter are never read from a block set.
constexpr size_t kFirstBlockSetParameter = 2;

}  // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::array<enginekit::ParamSpec, 16>& DrillParameters() {
  using K = enginekit::ParamKind;
  // Order matters here: loading and saving both start at index 2, so the joined table has to begin
  // with ToolNumber and Diameter. The six entries below follow ten shared ones; adding an entry
  // also means changing the array size in the return type.
  static const auto kTable =
      enginekit::JoinParameters(kHoleToolParameters, kHoleLevelParameters,
                     std::array<enginekit::ParamSpec, 6>{{
                         {"CAM_DrillCicle", K::Text, 0, 0, "G73"},
                         {"CAM_DrillFirstPeck", K::Double, 0.2, 5.0},
                         {"CAM_DrillSecondPeck", K::Double, 0.3, 8.0},
                         {"CAM_DrillDwellAtBottom", K::Long, 0, 0},
                         {"CAM_DrillLastPeck", K::Double, 0.3, 8.0},
                         {"CAM_DrillDwellAtTop", K::Long, 0, 0},
                     }});
  return kTable;
}

// Registers the texts as well as the engine, and the factory function makes a new Drill on each
// call, so engines do not share parameters or a tool.
void RegisterNcDrilling(com::ObjectFactory& factory) {
  lingo::RegisterStrings(kComponent, kTexts, std::size(kTexts));
  enginekit::RegisterEngine(factory, kOperationType, [] { return std::make_shared<Drill>(); });
}

Drill::Drill()
    : HoleFamilyEngine({.progId = kProgId,
                        .component = kComponent,
                        .operationWord = kOperationType,
                        .firstLoaded = kFirstBlockSetParameter,
                        .texts = {text::kToolUnreadable, text::kCannotCompute},
                        .pathOptional = true},
                       DrillParameters()) {}

// Writes the parameters from index 2 on, then the operation type. Diameter and ToolNumber are
// added by name without a value, so this engine's own values for them are not put in the list.
void Drill::SaveParameters(jobstore::CAMBlockSet& bs) const {
  auto writes = params.Writes(kFirstBlockSetParameter);
  writes.push_back({"OperationType", Variant(kOperationType)});
  writes.push_back({"Diameter"});
  writes.push_back({"ToolNumber"});
  params.SaveTo(bs, writes);
}

// Each row pairs a condition that is true when the values are wrong with the text to report. The
// whole array is evaluated before PassesChecks sees it, so a row cannot count on an earlier one
// having passed.
bool Drill::CheckParameters() {
  const double R = params.Number("RapidZPlane"), C = params.Number("ClearPlaneHeight"),
               T = params.Number("MaterialZTop"), F = params.Number("FinalZDepth"),
               P1 = params.Number("CAM_DrillFirstPeck"), P = params.Number("CAM_DrillSecondPeck"),
               PL = params.Number("CAM_DrillLastPeck");
  const double dwellBottom = params.Number("CAM_DrillDwellAtBottom"),
               dwellTop = params.Number("CAM_DrillDwellAtTop");
  // Empty when the text names no known cycle; the last two rows depend on that.
  const auto cycle = DrillCycleOf(params.Text("CAM_DrillCicle"));
  const HoleLevels z{R, C, F};
  // Equality differs by row: a rapid plane level with the clear plane passes, with 1e-6 of slack
  // for rounding, but one level with the material top fails. Peck limits are measured from the
  // clear plane, so with C = 1 and F = -20 a peck of 21 passes and 22 does not. The peck count is
  // skipped for G81, and testing `cycle` first keeps an unknown name from being dereferenced.
  const HoleCheck checks[] = {
      {R <= T, text::kRapidBelowTop},
      {R < C - 1e-6, text::kRapidBelowClear},
      {T > C, text::kClearBelowTop},
      {F >= T, text::kDepthAboveTop},
      {params.Number("Speed") <= 0, text::kSpeed},
      {params.Number("Feed") <= 0, text::kFeed},
      {P1 < 0, text::kFirstPeck},
      {P <= 0, text::kPeck},
      {PL < 0, text::kLastPeck},
      {dwellBottom < 0, text::kDwellBottom},
      {dwellTop < 0, text::kDwellTop},
      {P1 > C - F, text::kFirstPeckTooDeep},
      {P > C - F, text::kPeckTooDeep},
      {PL > C - F, text::kLastPeckTooDeep},
      {!cycle, text::kUnknownCycle},
      {cycle && *cycle != DrillCycle::G81 && PecksPerHole(z, P1, P) > kMaxPecksPerHole,
       text::kTooManyPecks},
  };
  // True only when no row applies; otherwise the matching text goes to `messages`.
  return PassesChecks(messages, checks);
}

// Fills the `tool` member that Body uses later. Any result other than Ok stops the operation, and
// the failure is recorded only when the reader gave a reason.
bool Drill::ReadTool(jobstore::CAMBlockSet& bs) {
  std::optional<com::Failure> why;
  if (ReadHoleToolData(bs, tool, &why) == enginekit::ToolRead::Ok) return true;
  if (why) SetLastFailure(*why);
  return false;
}

geometry::Contour Drill::HolePath(std::span<const enginekit::CircleParam> centres) const {
  const HoleLevels z{params.Number("RapidZPlane"), params.Number("ClearPlaneHeight"),
                     params.Number("FinalZDepth")};
  // The cycle is dereferenced without a test, so the text must be one that CheckParameters
  // accepted. Only the first and second pecks shape the path; the last peck and the dwells are not
  // passed on.
  return DrillPath(*DrillCycleOf(params.Text("CAM_DrillCicle")), centres, z,
                   params.Number("CAM_DrillFirstPeck"), params.Number("CAM_DrillSecondPeck"));
}

host::GraphicPtr Drill::Body(jobstore::CAMBlockSet& bs) {
  // The solid runs from the material top to the final depth, not from the clear plane where the
  // pecks are measured.
  return BuildHoleSolid(bs, host.Boolean3D().get(), tool, params.Number("MaterialZTop"),
                        params.Number("FinalZDepth"), HoleAxis::Drilling);
}

}  // namespace drilling
