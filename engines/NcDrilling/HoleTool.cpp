/*
 * Reads the tool of an operation and turns its raw properties into values the hole engines can
 * use. The steps depend on their order: the diameter is completed first because the pilot defaults
 * derive from it, the angle is settled by tool kind, an inch pitch is inverted, and only then are
 * the lengths scaled to drawing units.
 */
#include "HoleTool.h"

#include <cmath>

#include "MathConstants.h"

namespace drilling {

using enginekit::ToolNumber;
using enginekit::ToolRead;
using enginekit::ToolText;

ToolRead ReadHoleToolData(jobstore::CAMBlockSet& blockSet, HoleTool& out,
                          std::optional<com::Failure>* why) {
  auto t = enginekit::OperationTool(blockSet);
  if (!t) return ToolRead::Missing;
  // Everything is collected in a local, so the caller's tool stays untouched on each early return.
  HoleTool read;
  double degrees = 0;
  try {
    read.Diameter = ToolNumber(*t, "Diameter");
    read.SubType = ToolText(*t, "CAM_ToolSubType");
    read.Measure = ToolText(*t, "Measure");
    degrees = ToolNumber(*t, "Angle");
    read.TopDiameter = ToolNumber(*t, "CAM_ToolTopDiameter");
    read.BottomDiameter = ToolNumber(*t, "CAM_ToolBottomDiameter");
    read.FluteLength = ToolNumber(*t, "Flute_Length");
    read.PilotDiameter = ToolNumber(*t, "CAM_ToolPilotDiameter");
    read.PilotLength = ToolNumber(*t, "CAM_ToolPilotLength");
    read.ToolType = ToolText(*t, "CAM_ToolType");
    read.Pitch = ToolNumber(*t, "CAM_ToolPitch");
    read.CornerRadius = ToolNumber(*t, "CAM_ToolCornerRadius");
  } catch (const std::exception& e) {
    if (why) *why = com::FailureOf(e, "ReadHoleToolData").In("the tool cannot be read: ");
    return ToolRead::Unreadable;
  }
  // A tool without a diameter of its own gets the mean of its ends: top 10 and bottom 8 give 9.
  if (read.Diameter < 1e-6) read.Diameter = (read.TopDiameter + read.BottomDiameter) / 2;
  if (read.SubType == "Counterbore/Spotface") {
    // The negated ranges also catch NaN. For a diameter of 20 without pilot data the pilot becomes
    // 10 wide and then 10 long; the width has to be settled first, since the length is checked
    // against it.
    if (!(read.PilotDiameter >= 1e-6 && read.PilotDiameter <= read.Diameter - 1e-6))
      read.PilotDiameter = read.Diameter / 2;
    if (!(read.PilotLength >= 1e-6 && read.PilotLength <= 2 * read.PilotDiameter))
      read.PilotLength = read.PilotDiameter;
  }
  if (read.SubType == "Taper Reamer") {
    // The included angle of the taper; a reamer without flutes is a cylinder.
    read.Angle =
        read.FluteLength < 1e-6
            ? 0
            : 2 * std::atan((read.TopDiameter - read.BottomDiameter) / (2 * read.FluteLength));
    if (read.Angle < 0) return ToolRead::Unreadable;
  } else {
    // Zero degrees falls under the flat rule on the next line, so a straight reamer ends up with
    // 180.
    if (read.SubType == "Straight Reamer") degrees = 0;
    // The sine is near 0 at both ends of the range, so an angle of 0 as well as one of 179.5
    // becomes a flat 180.
    if (std::fabs(std::sin(degrees * kcam::kPi / 180)) < 0.01) degrees = 180;
    // A tip beyond these would reach below the hole bottom.
    if (!(degrees > 0 && degrees <= 180)) return ToolRead::Unreadable;
    read.Angle = degrees / 180 * kcam::kPi;
  }
  // 20 threads per inch become 0.05 inch per revolution. This must come before the scaling, which
  // expects a length.
  if (read.Measure == "in" && read.Pitch > 1e-6) read.Pitch = 1 / read.Pitch;
  const auto scale = enginekit::ToolUnitScale(read.Measure, enginekit::DrawingUnitName(blockSet));
  if (!scale) return ToolRead::Unreadable;
  // Angle is left out because it does not depend on the unit.
  for (double* v : {&read.Diameter, &read.TopDiameter, &read.BottomDiameter, &read.FluteLength,
                    &read.PilotDiameter, &read.PilotLength, &read.Pitch, &read.CornerRadius})
    *v *= *scale;
  out = read;
  return ToolRead::Ok;
}

}  // namespace drilling
