#pragma once
// The side milling command's Finish checks: the kit's area checks, each named by the
// command's own text.
#include <cstdint>
#include <optional>

#include "AreaChecks.h"
#include "SideTexts.h"

namespace sidemillcmd {

using cmdkit::DiameterInDrawingUnits;
using cmdkit::EffectiveDiameter;
using cmdkit::FinishValues;
using cmdkit::kTaperedFallbackDiameter;
using cmdkit::kZeroValue;
using cmdkit::UnitRefusal;

// The command's texts of the checks, in the order of cmdkit::AreaCheck.
inline constexpr cmdkit::AreaCheckTextIds kCheckTextIds = {
    text::kStepoverOverDiameter, text::kStepoverZero, text::kFinishOverDiameter, text::kSpeedZero,
    text::kFeedZero,             text::kRapidBelowTop, text::kClearBelowTop,     text::kTopBelowDepth};

// The command's text of a failed check.
int32_t CheckTextId(cmdkit::AreaCheck check);

// The text number of the first check that fails; nothing when all pass.
std::optional<int32_t> FirstFailedCheck(const FinishValues& v, double diameter);

}  // namespace sidemillcmd
