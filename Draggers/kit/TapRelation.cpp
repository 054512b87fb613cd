// The tap's feed against its lead, through the hole engines' own comparison.
#include "TapRelation.h"

#include "HoleFamily.h"
#include "Messages.h"
#include "ToolReading.h"

namespace cmdkit {

namespace {

// The engines' form texts; the command shows its own box, so the form stays unshown.
constexpr drilling::PitchFormTexts kQuietForm{"NcCommandKit", 0, 0, 0};
constexpr const char* kInchMeasure = "in";

}  // namespace

TapRelation CheckTapRelation(double toolPitch, const std::string& toolMeasure, const std::string& drawingUnit,
                             double speed, double feed) {
  const auto scale = enginekit::ToolUnitScale(toolMeasure, drawingUnit);
  if (!scale) return TapRelation::UnknownUnit;
  // Threads per inch become length per turn by the reciprocal: 20 threads give 0.05 in, which a
  // millimetre drawing's scale of 25.4 turns into 1.27. A pitch of 0 would divide by zero here, so
  // the caller must rule it out first.
  const double perTurn = toolMeasure == kInchMeasure ? 1 / toolPitch : toolPitch;
  enginekit::Messages quiet(kQuietForm.component);
  quiet.SetQuiet(true);
  return drilling::FeedMatchesPitch(quiet, kQuietForm, "Feed", perTurn * *scale, speed, feed, drawingUnit)
             ? TapRelation::Matches
             : TapRelation::Differs;
}

// The relation comes last because it divides by the pitch and compares speed with feed, which must
// have passed their own tests.
std::optional<TapFault> FirstTapFault(const TapInput& in) {
  if (in.toolDiameter < kHoleValueTolerance) return TapFault::ToolDiameterZero;
  // A rate fault other than SpeedZero comes out as FeedZero.
  if (auto rate = FirstRateFault(in.levels)) return *rate == LevelFault::SpeedZero ? TapFault::SpeedZero : TapFault::FeedZero;
  if (in.toolPitch < kHoleValueTolerance) return TapFault::PitchZero;
  if (auto plane = FirstPlaneFault(in.levels)) {
    if (*plane == LevelFault::RapidNotAboveTop) return TapFault::RapidNotAboveTop;
    return *plane == LevelFault::ClearBelowTop ? TapFault::ClearBelowTop : TapFault::DepthNotBelowTop;
  }
  switch (CheckTapRelation(in.toolPitch, in.toolMeasure, in.drawingUnit, in.levels.speed, in.levels.feed)) {
    case TapRelation::Matches: return std::nullopt;
    case TapRelation::Differs: return TapFault::FeedOffPitch;
    case TapRelation::UnknownUnit: return TapFault::UnknownUnit;
  }
  // Each named relation has returned above; one added without a case would pass here as no fault.
  return std::nullopt;
}

}  // namespace cmdkit
