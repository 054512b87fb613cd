#pragma once
// The hole paths of the drilling and tapping cycles: every hole gets the same vertical
// pattern, the holes are joined by rapids at the clear plane, and the path comes down from
// the rapid plane above the first hole and goes back up to it above the last.
#include <optional>
#include <span>
#include <string_view>

#include "ContourRecords.h"
#include "EnginePlumbing.h"

namespace drilling {

// The tolerance of the peck levels, and the shortest peck that is stepped.
inline constexpr double kPeckTolerance = 0.0001;
// The most pecks one hole may take.
inline constexpr double kMaxPecksPerHole = 10000;

enum class DrillCycle { G73, G81, G83 };

// The cycle of a "CAM_DrillCicle" text, without regard to case ("g81" is G81, as the
// G-code machine reads it); nothing for any other text.
std::optional<DrillCycle> DrillCycleOf(std::string_view text);
// Whether the text names a tapping cycle (G74 or G84, without regard to case).
bool IsTapCycle(std::string_view text);

struct HoleLevels {
  double rapid = 0;  // R: the path starts and ends there
  double clear = 0;  // C: links between holes, and every hole's first feed starts there
  double final = 0;  // F: the hole bottom
};

// The pecks of one hole: the first peck, if any, and then the regular pecks down to F.
double PecksPerHole(const HoleLevels& z, double firstPeck, double peck);

// The path of a drilling cycle over the centres, in their order. Peck moves are "Line";
// the two moves of the G81 pattern carry an empty SegType. Kind 1 feeds down, kind 0 is
// a rapid. Links of zero length (R equal to C, two holes at one place) are dropped.
geometry::Contour DrillPath(DrillCycle cycle, std::span<const enginekit::CircleParam> centres,
                            const HoleLevels& z, double firstPeck, double peck);

// The tapping path: at every hole a feed from C down to F and a feed back up to C (both
// with an empty SegType), the same for G74 and G84.
geometry::Contour TapPath(std::span<const enginekit::CircleParam> centres, const HoleLevels& z);

}  // namespace drilling
