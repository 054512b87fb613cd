// The fault points of a program: none is ever armed. A test program's KcamFaultInjection
// defines Fault in its place.
#include "FaultPoint.h"

#ifndef KCAM_NO_FAULT_POINTS
namespace com {

std::optional<Failure> Fault(std::string_view) {
  return std::nullopt;
}

}  // namespace com
#endif
