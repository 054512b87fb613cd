// Planning the G76 threading cycle: checks first, then each word from the operation's values.
#include "ThreadCycle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "Text.h"

namespace gcode {

namespace {

// Smallest depth, pitch or taper taken as a value (the threading engine's own limit).
constexpr double kSmall = 1e-6;
// The degression of equal-depth passes and of equal-area passes.
constexpr double kEqualDepth = 1.0;
constexpr double kEqualArea = 2.0;

bool EqualDepthInfeed(int32_t infeed) { return infeed == 3 || infeed == 4; }

bool AllFinite(const ThreadCycleInput& in) {
  for (double v : {in.pitch, in.endZ, in.threadDiameter, in.driveDiameter, in.depth,
                   in.firstPass, in.taper})
    if (!std::isfinite(v)) return false;
  return true;
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The first pass of the schedule the operation cuts: its first-pass depth, or else the first
// of its pass count's passes by the infeed's law.
double FirstPassDepth(const ThreadCycleInput& in) {
  if (in.firstPass >= kSmall) return std::min(in.firstPass, in.depth);
  const double n = std::max<int32_t>(1, in.passCount);
  return EqualDepthInfeed(in.infeed) ? in.depth / n : in.depth * std::sqrt(1 / n);
}

// The deepest pass before the last of a schedule of first pass `first` reaching `depth`
// (first < depth): the last n with first * law(n) below the depth, as the operation counts.
double LastRoughingDepth(double first, double depth, bool equalDepth) {
  auto law = [&](double k) { return equalDepth ? first * k : first * std::sqrt(k); };
  const double target = depth - kSmall;
  const double ratio = target / first;
  double n = std::max(1.0, std::ceil(equalDepth ? ratio : ratio * ratio));
  // Rounding may leave the count one off; beyond a count no step of one changes, it is kept.
  if (!(n < 1e9)) return law(n - 1);
  while (n > 1 && law(n - 1) >= target) n -= 1;
  while (law(n) < target) n += 1;
  return law(std::max(1.0, n - 1));
}

}  // namespace

std::variant<ThreadCycleWords, std::string> PlanThreadCycle(const ThreadCycleInput& in) {
  if (!AllFinite(in)) return LibraryString(181);
  if (!(in.pitch > kSmall)) return LibraryString(176);
  if (std::abs(in.taper) >= kSmall) return LibraryString(180);
  if (!(in.depth >= kSmall) || in.depth > in.threadDiameter / 2)
    return FormatText(182, {Number(in.depth), Number(in.threadDiameter / 2)});
  const double offset = in.threadDiameter - in.driveDiameter;
  // An external thread is cut from outside its crest, an internal one from inside.
  if (in.external ? !(offset < 0) : !(offset > 0)) return LibraryString(183);
  // The cycle cuts passes until the full depth; a first cut that is already the full depth
  // is not a cycle the control accepts.
  const double first = FirstPassDepth(in);
  if (!(first < in.depth)) return FormatText(184, {Number(first), Number(in.depth)});
  ThreadCycleWords w;
  w.pitch = in.pitch;
  w.endZ = in.endZ;
  w.peakOffset = offset;
  w.firstCut = 2 * first;
  w.fullDepth = 2 * in.depth;
  w.degression = EqualDepthInfeed(in.infeed) ? kEqualDepth : kEqualArea;
  w.rootDiameter = in.threadDiameter + (in.external ? -2 : 2) * in.depth;
  w.height = in.depth;
  w.firstCutDepth = first;
  w.leastCut = EqualDepthInfeed(in.infeed) ? first : 0;
  w.finishAllowance = in.depth - LastRoughingDepth(first, in.depth, EqualDepthInfeed(in.infeed));
  return w;
}

}  // namespace gcode
