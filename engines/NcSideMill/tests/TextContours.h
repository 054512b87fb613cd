#pragma once
// The text letters as contours now live with the contours from drawing graphics; the side
// engine's name for them stays.
#include "InitializeText.h"

namespace sidemill {

using geometry::RunInitializeText;

}  // namespace sidemill
