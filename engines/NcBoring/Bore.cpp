/*
 * Turns a boring operation's parameters into a checked tool path and a solid of removed material,
 * on top of the hole-family base engine. The constructor hands the base the parameter table and
 * texts, and the overrides supply the steps particular to boring. ReadTool fills the tool member
 * that Body later cuts with, so the tool has to be read first. CheckParameters, HolePath and Body
 * all take their levels from the same params object.
 */
#include "Bore.h"

#include "Lingo.h"

namespace boring {

using com::Variant;

namespace {

constexpr lingo::Entry kTexts[] = {
    {101, "Current Tool - "},
    {102, " can't perform Boring function"},
    {103, "CAM Boring"},
    {104, "Rapid Z Plane must be more than Material Z Top."},
    {105, "Please, check parameters."},
    {106, "NcBoring function cannot be performed."},
    {107, "Rapid Z Plane must not be below Clear Z Plane."},
    {108, "Clear Z Plane must be more than Material Z Top."},
    {109, "Material Z Top must be more than Depth."},
    {110, "Boring Cycle must be G82, G85, G86, G87, G88 or G89."},
    {111, "Dwell at bottom must not be less than zero."},
    {112, "The tool with Tool Number %1 is missing from the tool set or its data cannot be read."},
    {113, "The function cannot be performed."},
};

// The first block-set parameter: ToolNumber and Diameter are never read from a block set.
constexpr size_t kFirstBlockSetParameter = 2;

constexpr std::string_view kCycles[] = {"G82", "G85", "G86", "G87", "G88", "G89"};

}  // namespace

const std::array<enginekit::ParamSpec, 12>& BoreParameters() {
  using K = enginekit::ParamKind;
  // Joined once, on the first call, so the returned reference stays valid. The order counts:
  // loading and saving skip the first two entries by index, so the tool parameters must stay in
  // front.
  static const auto kTable = enginekit::JoinParameters(
      drilling::kHoleToolParameters, drilling::kHoleLevelParameters,
      std::array<enginekit::ParamSpec, 2>{{
          {"CAM_BoreCicle", K::Text, 0, 0, "G82"},
          {"CAM_BoreDwellAtBottom", K::Long, 0, 0},
      }});
  return kTable;
}

void RegisterNcBoring(com::ObjectFactory& factory) {
  lingo::RegisterStrings(kComponent, kTexts, std::size(kTexts));
  enginekit::RegisterEngine(factory, kOperationType, [] { return std::make_shared<Bore>(); });
}

bool IsBoreCycle(std::string_view text) {
  for (auto c : kCycles)
    if (com::EqualsNoCase(text, c)) return true;
  return false;
}

Bore::Bore()
    : HoleFamilyEngine({.progId = kProgId,
                        .component = kComponent,
                        .operationWord = kOperationType,
                        .firstLoaded = kFirstBlockSetParameter,
                        .texts = {text::kToolUnreadable, text::kCannotCompute}},
                       BoreParameters()) {}

// Writes the ten parameters from index 2 on in table order, then the two skipped ones and the
// operation word.
void Bore::SaveParameters(jobstore::CAMBlockSet& bs) const {
  auto writes = params.Writes(kFirstBlockSetParameter);
  writes.push_back({"Diameter"});
  writes.push_back({"ToolNumber"});
  writes.push_back({"OperationType", Variant(kOperationType)});
  params.SaveTo(bs, writes);
}

// All six conditions are worked out before the first failing one is shown. The tolerance lets a
// clear plane of 2.5000005 pass with a rapid plane of 2.5, while 2.50001 fails.
bool Bore::CheckParameters() {
  const double R = params.Number("RapidZPlane"), C = params.Number("ClearPlaneHeight"),
               T = params.Number("MaterialZTop"), F = params.Number("FinalZDepth");
  const drilling::HoleCheck checks[] = {
      {R <= T, text::kRapidBelowTop},
      {R < C - 1e-6, text::kRapidBelowClear},
      {T > C, text::kClearBelowTop},
      {F >= T, text::kDepthAboveTop},
      {!IsBoreCycle(params.Text("CAM_BoreCicle")), text::kUnknownCycle},
      {params.Number("CAM_BoreDwellAtBottom") < 0, text::kDwell},
  };
  return drilling::PassesChecks(messages, checks);
}

// A failure is recorded only when the reader gave a reason; the result is false either way.
bool Bore::ReadTool(jobstore::CAMBlockSet& bs) {
  std::optional<com::Failure> why;
  if (drilling::ReadHoleToolData(bs, tool, &why) == enginekit::ToolRead::Ok) return true;
  if (why) SetLastFailure(*why);
  return false;
}

geometry::Contour Bore::HolePath(std::span<const enginekit::CircleParam> centres) const {
  const drilling::HoleLevels z{params.Number("RapidZPlane"), params.Number("ClearPlaneHeight"),
                               params.Number("FinalZDepth")};
  // Every boring cycle draws the pattern of a plain drilling cycle: a feed from the clear
  // plane to the bottom and a rapid back up.
  return drilling::DrillPath(drilling::DrillCycle::G81, centres, z, 0, 0);
}

// The solid runs from the material's top, not from the clear plane, down to the final depth.
host::GraphicPtr Bore::Body(jobstore::CAMBlockSet& bs) {
  return drilling::BuildHoleSolid(bs, host.Boolean3D().get(), tool, params.Number("MaterialZTop"),
                                  params.Number("FinalZDepth"), drilling::HoleAxis::Boring);
}

}  // namespace boring
