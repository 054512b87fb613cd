// Contour intake and offset passes.
#include "MillSide.h"

namespace sidemill {

bool MillSide::ReadContours(host::GraphicSet&) {
  ShowMessage(LoadLangString(msg::kFunctionFailed), LoadLangString(msg::kSideMillingTitle));
  return false;
}

bool MillSide::BuildPasses() { return false; }

}  // namespace sidemill
