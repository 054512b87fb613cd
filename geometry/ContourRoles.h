#pragma once
// A contour role and the text a contour record stores for it (`Contour::ConType`). Code
// asks by role; only readers and writers of records meet the text.
#include <optional>
#include <string_view>

#include "ContourRecords.h"
#include "ContourRole.h"

namespace geometry {

using core::ContourRole;

// The text of the role, one of the `contype` constants.
const char* RoleText(ContourRole role);
// The role a text stands for; none for a text that names no role (an empty text, another
// word, another case).
std::optional<ContourRole> RoleFromText(std::string_view text);
// Whether the contour's stored role is `role`.
bool HasRole(const Contour& c, ContourRole role);

}  // namespace geometry
