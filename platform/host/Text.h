#pragma once
// Small text helpers of the host layer.
#include <string>
#include <string_view>

#include "AsciiText.h"

namespace host {

using com::EqualsNoCase;
using com::LowerAscii;

}  // namespace host
