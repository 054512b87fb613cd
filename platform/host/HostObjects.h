#pragma once
// The host's automation objects by name: the application ("KELVORGX.Application.4") and a
// free graphic ("KELVORGX.Graphic.4"). A process whose host has registered them keeps its
// own; registering again changes nothing.
#include "ObjectFactory.h"

namespace host {

inline constexpr const char* kApplicationProgId = "KELVORGX.Application.4";
inline constexpr const char* kGraphicProgId = "KELVORGX.Graphic.4";

// Registers both names where nobody has; safe to call any number of times.
void RegisterHostObjects(com::ObjectFactory& factory);

}  // namespace host
