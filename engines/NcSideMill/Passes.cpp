// Contour intake and offset passes.
#include "MillSide.h"

namespace sidemill {

bool MillSide::BuildPasses() {
  ShowMessage(LoadLangString(msg::kFunctionFailed), LoadLangString(msg::kSideMillingTitle));
  return false;
}

}  // namespace sidemill
