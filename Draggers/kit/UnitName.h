#pragma once
// The drawing's "LinearUnitName" as the commands' forms show it beside their lengths.
#include <string>

#include "Drawing.h"
#include "Variant.h"

namespace cmdkit {

// A double quote is "in", an apostrophe "ft"; any other name as it stands.
std::string UnitNameOf(const com::Variant& linearUnitName);

// The drawing's "LinearUnitName" through UnitNameOf; `fallback` when it has none.
std::string DrawingUnitName(const host::Drawing& d, const std::string& fallback = "");

}  // namespace cmdkit
