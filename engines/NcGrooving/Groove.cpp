/*
 * Supplies the fixed data that sets the grooving engine up: its message texts, its parameter table
 * and the spec that ties them to the shared contour engine. Registration hands the spec and texts
 * to the object factory, while the constructor passes the same spec and the table to the base
 * class. The message numbers in the spec and those returned by the run's steps must match entries
 * of the text table. The steps themselves are methods of the same class and read the parameters by
 * the names listed here.
 */
#include "Groove.h"

#include <array>

#include "ContourGeometry.h"
#include "Lingo.h"

namespace grooving {

using enginekit::ParamKind;
using enginekit::ParamSpec;

namespace {

// The numbers pair with the constants in the text namespace, so change both together. 0 and -1
// must stay unused: PrepareWorkArea returns them for success and for a refusal already shown.
// Entries such as 120 to 122 are sentence pieces that carry their own spaces.
constexpr lingo::Entry kTexts[] = {
    {101, "Current Tool - "},
    {102, " can't perform Groove function"},
    {103, "CAM Groove"},
    {104, "Feed value must be more than zero."},
    {105, "Please, check parameters."},
    {106, "NcGrooving function cannot be performed."},
    {107, "Speed value must be more than zero."},
    {108, "Finish Amount value must be more or equal to zero."},
    {109, "Start Point  must be located outside Part contour."},
    {110, "Current Tool has too large Corner Radius"},
    {111, "Groove-Turn operation can not be performed for selected work area"},
    {112, "Groove-Face operation can not be performed for selected work area"},
    {113, "Blank Contour has SelfIntersections"},
    {114, "Blank Contour is NonClosed"},
    {116, "Work Contour is Closed"},
    {117, "Work Contour has selfintersections"},
    {118, "Work contour doesn't intersect current Blank contour"},
    {119, "Work contour intersects current Blank contour at more than two points"},
    {120, "Current Tool was used for "},
    {121, " operation and can't be used for "},
    {122, " operation"},
    {123, "Groove "},
    {124, " operation can't be performed"},
    {125, "Groove-Turn Internal operation can not be performed for selected work area"},
    {126, "Check initial geometry and operation's parameters"},
    {127, "The tool with Tool Number %1 is missing from the tool set or its data cannot be read."},
    {128, "Work Contour is missing."},
    {129, "Part Blank is missing or cannot be read."},
    {130, "Depth/Pass value or tool width is too small for this work area."},
    {131, "The toolpath could not be written into the drawing."},
    {132,
     "Operation %1 (%2) could not be regenerated from the new blank; its toolpath is out of "
     "date."},
    {133, "Groove-Turn operation can not be performed: the groove is narrower than the blade"},
    {134, "Groove-Face operation can not be performed: the groove is narrower than the blade"},
    {135,
     "Groove-Turn operation can not be performed: the groove is narrower than the blade with "
     "the Finish Amount on both walls"},
    {136,
     "Groove-Face operation can not be performed: the groove is narrower than the blade with "
     "the Finish Amount on both walls"},
    {137,
     "Groove-Turn operation can not be performed: the groove is deeper than the blade's reach"},
    {138,
     "Groove-Face operation can not be performed: the groove is deeper than the blade's reach"},
};

// ToolNumber first, then the twelve parameters in the order they are read and saved.
const std::array<ParamSpec, 13>& Table() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. The five rows here join eight shared ones. Depth on pass defaults to 0.3 or 0.3 * 25.4
  // = 7.62, the same length in inches and millimetres. CheckParameters does not test that value;
  // RoughingPath uses it to split plunges, so a 10 deep chord at depth 3 takes 4 pecks of 2.5.
  static const auto kTable = lathekit::ContourParameters(std::array<ParamSpec, 5>{{
      {"CAM_TurningStartPointX", ParamKind::Double, 1, 1},
      {"CAM_TurningStartPointZ", ParamKind::Double, 1, 1},
      {"CAM_TurningTrajectoryType", ParamKind::Text, 0, 0, "Turn"},
      {"CAM_TurningDepthOnPass", ParamKind::Double, 0.3, 0.3 * 25.4, nullptr,
       enginekit::ParamRule::Positive},
      {"CAM_TurningFinishThickness", ParamKind::Double, 0.05, 0.05 * 25.5},
  }});
  return kTable;
}

// Without a readable blank with segments the start point stays at 1, 1.
constexpr lathekit::ContourSpec kSpec = lathekit::ContourSpecOf(
    kKind, kComponent, true,
    {text::kToolMissing, text::kNoWorkContour, text::kNotWritten, text::kNextNotRebuilt});

}  // namespace

void RegisterNcGrooving(com::ObjectFactory& factory) {
  lathekit::RegisterContourEngine<Groove>(factory, kSpec, kTexts);
}

// Going through Table() rather than a global array means the rows exist even if an engine is
// constructed during static initialisation.
Groove::Groove() : ContourEngine(kSpec, Table()) {}

}  // namespace grooving
