#pragma once
// The host's automation objects by name: the application ("KELVORGX.Application.4") and a
// free graphic ("KELVORGX.Graphic.4"). A process whose host has registered them keeps its
// own; registering again changes nothing.
#include <memory>
#include <string>

#include "ObjectFactory.h"

namespace host {

inline constexpr const char* kApplicationProgId = "KELVORGX.Application.4";
inline constexpr const char* kGraphicProgId = "KELVORGX.Graphic.4";

// Registers both names where nobody has; safe to call any number of times.
void RegisterHostObjects(com::ObjectFactory& factory);

// Creates an object through the host application's CreateObject (called by name when the
// application is not ours), and through the object factory when that gives none. Null
// when both fail; never throws, so a caller tests the answer and decides what an absent
// object means for it.
std::shared_ptr<com::Object> CreateHostObject(const std::shared_ptr<com::Object>& application,
                                              const std::string& progId);

}  // namespace host
