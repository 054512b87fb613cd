/*
 * Sets up the side milling engine object and the thin layer its computation works through: message
 * texts, parameter access, and the replaceable trajectory builder and side services. Registration
 * supplies the texts and a factory for the engine, and the constructor gives each engine default
 * helpers, which Plan later hands to PlanSide. DoMillSide saves the parameters last, after its
 * checks and the toolpath have succeeded.
 */
#include "MillSide.h"

#include "Trajectory.h"

#include "Application.h"
#include "CAMProps.h"
#include "Lingo.h"

namespace sidemill {

using com::Variant;

// ---- Texts and registration -------------------------------------------------------------

namespace {

// ShowToolUnreadable fills the %1 with the block set's tool number, so a reworded text has to keep
// that mark.
constexpr lingo::Entry kTexts[] = {
    {101, "Current Tool - "},
    {102, " can't perform Side Milling function"},
    {103, "CAM Side Milling"},
    {104, "Rapid Z Plane must be more than Material Z Top."},
    {105, "Please, check parameters."},
    {106, "CAMSideMilling function cannot be performed."},
    {107, "Rapid Z Plane must not be below Clear Z Plane."},
    {108, "Clear Z Plane must be more than Material Z Top."},
    {109, "Material Z Top must be more than Depth."},
    {110, "Stepover Amount must be less than Tool Diameter."},
    {111, "Stepover Amount must be more than Zero."},
    {112, "Final Amount must be less than Tool Diameter."},
    {113, "One of the Side Contours has SelfIntersections"},
    {114, "One of the Side Contours is Unclosed"},
    {115, "Side Contours have intersections"},
    {116, "Tool Diameter is too large."},
    {117, "The function cannot be performed."},
    {118, "The tool with Tool Number %1 is missing from the tool set or its data cannot be read."},
};

}  // namespace

void RegisterNcSideMill(com::ObjectFactory& factory) {
  lingo::RegisterStrings(kComponent, kTexts, std::size(kTexts));
  // Each call of the lambda makes a new engine, so a builder or services object set on one does
  // not replace those of another.
  enginekit::RegisterEngine(factory, kOperationType, [] { return std::make_shared<MillSide>(); });
}

// ---- The engine object ------------------------------------------------------------------

MillSide::MillSide()
    : ParameterEngine(kComponent, kProgId, kOperationType, enginekit::MillingParameterTable(),
                      enginekit::kFirstMillBlockSetParameter),
      trajectories_(MakeAreaTrajectoryBuilder()),
      services_(MakeSideServices()) {}

MillSide::~MillSide() = default;

double MillSide::Number(const char* name) const {
  return params.Number(name);
}

const std::string& MillSide::Text(const char* name) const {
  return params.Text(name);
}

int32_t MillSide::ToolNumber() const {
  return params.Get("ToolNumber").ToI4();
}

// Diameter is listed separately from the table's writes; on the DoMillSide path ReadToolData has
// by then replaced it with the tool's own diameter.
void MillSide::SaveParameters(jobstore::CAMBlockSet& camBSet) {
  auto writes = params.Writes(enginekit::kFirstMillBlockSetParameter);
  writes.push_back({"Diameter"});
  writes.push_back({"ToolNumber"});
  writes.push_back({camprops::key::OperationType, Variant(kOperationType)});
  params.SaveTo(camBSet, writes);
}

// Null brings back the default builder, because Plan dereferences the pointer without a check.
void MillSide::SetTrajectoryBuilder(std::shared_ptr<TrajectoryBuilder> builder) {
  trajectories_ = builder ? std::move(builder) : MakeAreaTrajectoryBuilder();
}

// Null restores the default services, which Plan, BuildToolpath and RemovedBodySide likewise use
// unchecked.
void MillSide::SetSideServices(std::shared_ptr<SideServices> services) {
  services_ = services ? std::move(services) : MakeSideServices();
}

// ---- Messages ---------------------------------------------------------------------------

void MillSide::ShowMessage(const std::string& text, const std::string& title, bool beep) {
  messages.Show(text, title, beep);
}

void MillSide::ShowCheckMessage(int32_t id) {
  messages.ShowCheck(id);
}

}  // namespace sidemill
