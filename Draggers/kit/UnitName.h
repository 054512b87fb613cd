#pragma once
// The drawing's "LinearUnitName" as the commands' forms show it beside their lengths.
#include <string>

#include "Variant.h"

namespace cmdkit {

// A double quote is "in", an apostrophe "ft"; any other name as it stands.
std::string UnitNameOf(const com::Variant& linearUnitName);

}  // namespace cmdkit
