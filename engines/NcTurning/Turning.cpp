/*
 * Supplies the fixed data that ties the turning steps to the shared contour engine: the message
 * texts, the parameter table and the spec naming the operation and its common failure messages.
 * Registration hands the spec and the texts to the object factory, and the constructor passes the
 * same spec with the parameter table to the base class. The steps themselves later fetch
 * parameters by key and messages by number, so both must agree with these tables.
 */
#include "Turning.h"

#include <cmath>

#include "ContourGeometry.h"
#include "Lingo.h"

namespace turning {

using enginekit::ParamKind;
using enginekit::ParamSpec;

namespace {

// The numbers must match the constants in the text namespace of Turning.h. ReadToolData fills %1
// in 124 with the tool number. The limit in 125 is written out by hand, so it has to change
// together with kMaxPasses.
constexpr lingo::Entry kTexts[] = {
    {101, "Current Tool - "},
    {102, " can't perform Turning function"},
    {103, "CAM Turning"},
    {104, "Feed value must be more than zero."},
    {105, "Please, check parameters."},
    {106, "NcTurning function cannot be performed."},
    {107, "Speed value must be more than zero."},
    {108, "Depth/Pass value must be more than zero."},
    {109, "Finish Amount value must be more or equal to zero."},
    {110, "SemiFinish Amount value must be more than Finish Amount or equal to zero."},
    {111, "Start Point  must be located outside Part contour."},
    {113, "Turning Face operation can't perform with current Tool"},
    {114, "Blank Contour has SelfIntersections"},
    {115, "Blank Contour is NonClosed"},
    {116, "Work Contour is Closed"},
    {117, "Work Contour has selfintersections"},
    {118, "Work contour doesn't intersect current blank contour"},
    {119, "Work contour intersects current blank contour at more than two points"},
    {120, "Turning operation can not be performed for selected work area"},
    {121, "Current Tool was used for "},
    {122, " operation and can't be used for "},
    {123, " operation"},
    {124, "The tool with Tool Number %1 is missing from the tool set or its data cannot be read."},
    {125, "Depth/Pass value gives more than 100000 passes for this work area."},
    {126, "Work Contour is missing."},
    {127, "Part Blank is missing or cannot be read."},
    {128, "The toolpath could not be written into the drawing."},
    {129,
     "Operation %1 (%2) could not be regenerated from the new blank; its toolpath is out of "
     "date."},
};

// ToolNumber first, then the fifteen parameters in the order they are read and saved.
const std::array<ParamSpec, 16>& Table() {
  // Built once, on the first call. The eight rows here are this engine's own; ContourParameters
  // makes up the full sixteen. In both default columns the semi-finish amount exceeds the finish
  // amount (0.02 over 0.01, 0.5 over 0.25), as CheckParameters demands.
  static const auto kTable = lathekit::ContourParameters(std::array<ParamSpec, 8>{{
      {"CAM_TurningStartPointX", ParamKind::Double, 0, 0},
      {"CAM_TurningStartPointZ", ParamKind::Double, 0, 0},
      {"CAM_TurningTrajectoryType", ParamKind::Text, 0, 0, "Turn"},
      // A rough pass and stock allowances any general turning insert takes, for a
      // tool without cutting data of its own (a database insert proposes its own).
      {"CAM_TurningDepthOnPass", ParamKind::Double, 0.08, 2.0, nullptr,
       enginekit::ParamRule::Positive},
      {"CAM_TurningSemiFinishThickness", ParamKind::Double, 0.02, 0.5},
      {"CAM_TurningFinishThickness", ParamKind::Double, 0.01, 0.25},
      {"CAM_TurningSemiFinishFeed", ParamKind::Double, 4.5, 115},
      {"CAM_TurningSemiFinishSpeed", ParamKind::Double, 1300, 1300},
  }});
  return kTable;
}

// A blank that cannot be read leaves the start point at 0, 0.
constexpr lathekit::ContourSpec kSpec = lathekit::ContourSpecOf(
    kKind, kComponent, false,
    {text::kToolMissing, text::kNoWorkContour, text::kNotWritten, text::kNextNotRebuilt});

}  // namespace

void RegisterNcTurning(com::ObjectFactory& factory) {
  lathekit::RegisterContourEngine<Turning>(factory, kSpec, kTexts);
}

// The base is built before this class's members, so it is given only static data, which outlives
// every engine object.
Turning::Turning() : ContourEngine(kSpec, Table()) {}

}  // namespace turning
