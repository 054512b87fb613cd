#pragma once
// Fault points: each step that can fail (an offset, a boolean, a store read, a block of the
// program, a file written ...) names itself here, so that a test can make the Nth call of
// one step fail and prove that its failure reaches the user. In a program a fault point
// does nothing; a test program linking KcamFaultInjection arms them (FaultInjection.h); a
// build without tests compiles them out.
#include <optional>
#include <string_view>

#include "Failure.h"

namespace com {

#ifdef KCAM_NO_FAULT_POINTS
inline std::optional<Failure> Fault(std::string_view) {
  return std::nullopt;
}
#else
// The failure a test armed for this call of `step`, or nothing: the step then fails as it
// would by itself, with this failure's text as its cause.
std::optional<Failure> Fault(std::string_view step);
#endif

// Raises the failure a test armed for this call of `step`.
inline void FaultPoint(std::string_view step) {
  if (auto failure = Fault(step)) Raise(*failure);
}

}  // namespace com
