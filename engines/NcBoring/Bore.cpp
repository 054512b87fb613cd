#include "Bore.h"

#include "HoleDriver.h"
#include "HoleEngine.h"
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
  static const std::array<enginekit::ParamSpec, 12> kTable{{
      {"ToolNumber", K::Long, 0, 0},
      {"Diameter", K::Double, 0.5, 12.0},
      {"RapidZPlane", K::Double, 1.0, 20.0},
      {"ClearPlaneHeight", K::Double, 0.1, 2.5},
      {"MaterialZTop", K::Double, 0, 0},
      {"FinalZDepth", K::Double, -1.0, -20.0},
      {"Speed", K::Double, 1300, 1300},
      {"Feed", K::Double, 4.5, 115.0},
      {"CAM_SpeedFactor", K::Double, 1.0, 1.0},
      {"CAM_FeedFactor", K::Double, 1.0, 1.0},
      {"CAM_BoreCicle", K::Text, 0, 0, "G82"},
      {"CAM_BoreDwellAtBottom", K::Long, 0, 0},
  }};
  return kTable;
}

void RegisterNcBoring(com::ObjectFactory& factory) {
  lingo::RegisterStrings(kComponent, kTexts, std::size(kTexts));
  enginekit::RegisterEngine(factory, "Boring", [] { return std::make_shared<Bore>(); });
}

bool IsBoreCycle(std::string_view text) {
  for (auto c : kCycles)
    if (com::EqualsNoCase(text, c)) return true;
  return false;
}

Bore::Bore() = default;

Variant Bore::Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) {
  return engines::InvokeEngineMember(*this, enginekit::EngineRowOf("Boring"), name, kind, args);
}

bool Bore::SetParameters(jobstore::CAMBlockSet& bs) {
  drilling::LoadHoleParameters(params, bs, kFirstBlockSetParameter);
  return true;
}

void Bore::SaveParameters(jobstore::CAMBlockSet& bs) const {
  auto writes = params.Writes(kFirstBlockSetParameter);
  writes.push_back({"Diameter"});
  writes.push_back({"ToolNumber"});
  writes.push_back({"OperationType", Variant("Boring")});
  params.SaveTo(bs, writes);
}

jobstore::CAMBlockSetPtr Bore::CreateBlockSet(host::GraphicSet& set) {
  if (set.Count() < 1) return nullptr;
  return enginekit::CreateBlockSet(
      set, [this](jobstore::CAMBlockSet& bs) { SaveParameters(bs); },
      enginekit::BlockSetOrder::ParametersFirst);
}

bool Bore::CheckParameters() {
  const double R = params.Number("RapidZPlane"), C = params.Number("ClearPlaneHeight"),
               T = params.Number("MaterialZTop"), F = params.Number("FinalZDepth");
  const struct {
    bool fails;
    int32_t message;
  } checks[] = {
      {R <= T, text::kRapidBelowTop},
      {R < C - 1e-6, text::kRapidBelowClear},
      {T > C, text::kClearBelowTop},
      {F >= T, text::kDepthAboveTop},
      {!IsBoreCycle(params.Text("CAM_BoreCicle")), text::kUnknownCycle},
      {params.Number("CAM_BoreDwellAtBottom") < 0, text::kDwell},
  };
  for (const auto& c : checks)
    if (c.fails) {
      messages.ShowCheck(c.message);
      return false;
    }
  return true;
}

namespace {
constexpr drilling::HoleTexts kHoleTexts{text::kToolUnreadable, text::kCannotCompute};
}  // namespace

bool Bore::MakeToolPath(jobstore::CAMBlockSet& bs) {
  drilling::HoleTool read;
  if (!drilling::ReadToolOrShow(bs, messages, kHoleTexts, read)) return false;
  tool = read;
  params.Set("Diameter", Variant(tool.Diameter));
  if (!CheckParameters()) return false;
  std::vector<enginekit::CircleParam> centres;
  if (!drilling::CentresOrShow(bs, messages, kHoleTexts, centres)) return false;
  const drilling::HoleLevels z{params.Number("RapidZPlane"), params.Number("ClearPlaneHeight"),
                               params.Number("FinalZDepth")};
  // Every boring cycle draws the pattern of a plain drilling cycle: a feed from the clear
  // plane to the bottom and a rapid back up.
  auto toolpath = drilling::WriteHoleTrajectory(
      drilling::DrillPath(drilling::DrillCycle::G81, centres, z, 0, 0), bs);
  if (!toolpath) {
    messages.ShowText(text::kCannotCompute, enginekit::msg::kToolTitle);
    return false;
  }
  return drilling::CommitWithHoleSolid(bs, toolpath, host.Boolean3D().get(), tool,
                                       params.Number("MaterialZTop"), params.Number("FinalZDepth"),
                                       drilling::HoleAxis::Boring, messages, kHoleTexts);
}

bool Bore::Do(jobstore::CAMBlockSet& bs) {
  if (!MakeToolPath(bs)) return false;
  SaveParameters(bs);
  return true;
}

bool Bore::UpdateBlockSet(jobstore::CAMBlockSet& bs, bool) {
  return drilling::UpdateHoleOperation(
      bs, "Boring", messages, kHoleTexts, [&] { SetParameters(bs); },
      [&] { return MakeToolPath(bs); });
}

host::GraphicPtr Bore::RemovedBody(jobstore::CAMBlockSet& bs) {
  return drilling::HoleBodyOf(
      bs, host.Boolean3D().get(), params, [&] { SetParameters(bs); }, drilling::HoleAxis::Boring);
}

}  // namespace boring
