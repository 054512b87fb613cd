#pragma once
// Helpers over the host application's drawing model that the dialogs share.
#include <string>

namespace common {

// The active drawing's "LinearUnitName" lower-cased, "in" without a drawing; `system`,
// when given, receives its "LinearUnitSystem" (1 inches, 2 millimetres; 1 without a
// drawing).
std::string GetCurrentDrawingUnits(unsigned short* system);

}  // namespace common
