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
constexpr const char* RoleText(ContourRole role) {
  switch (role) {
    case ContourRole::External:
      return contype::kExternal;
    case ContourRole::Internal:
      return contype::kInternal;
    case ContourRole::ExternalBase:
      return contype::kExternalBase;
    case ContourRole::InternalBase:
      return contype::kInternalBase;
    case ContourRole::OutBorder:
      return contype::kOutBorder;
    case ContourRole::InBorder:
      return contype::kInBorder;
    case ContourRole::InBorderOffset:
      return contype::kInBorderOffset;
    case ContourRole::ExternalBaseDivided:
      return contype::kExternalBaseDivided;
    case ContourRole::InternalDivided:
      return contype::kInternalDivided;
    case ContourRole::Divided:
      return contype::kDivided;
    case ContourRole::ExternalFinish:
      return contype::kExternalFinish;
    case ContourRole::InternalFinish:
      return contype::kInternalFinish;
    case ContourRole::IntExt:
      return contype::kIntExt;
    case ContourRole::IntExtFinish:
      return contype::kIntExtFinish;
    case ContourRole::Last:
      return contype::kLast;
    case ContourRole::LastInt:
      return contype::kLastInt;
  }
  return "";
}
// The role a text stands for; none for a text that names no role (an empty text, another
// word, another case).
std::optional<ContourRole> RoleFromText(std::string_view text);
// Whether the contour's stored role is `role`.
inline bool HasRole(const Contour& c, ContourRole role) {
  return c.ConType == RoleText(role);
}

}  // namespace geometry
