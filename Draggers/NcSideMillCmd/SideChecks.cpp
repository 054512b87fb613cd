// The side milling command's texts of the area checks.
#include "SideChecks.h"

#include "SideTexts.h"

namespace sidemillcmd {

int32_t CheckTextId(cmdkit::AreaCheck check) { return cmdkit::TextIdOf(check, kCheckTextIds); }

std::optional<int32_t> FirstFailedCheck(const FinishValues& v, double diameter) {
  const auto failed = cmdkit::FirstFailedAreaCheck(v, diameter);
  return failed ? std::optional<int32_t>(CheckTextId(*failed)) : std::nullopt;
}

}  // namespace sidemillcmd
