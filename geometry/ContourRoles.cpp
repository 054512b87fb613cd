#include "ContourRoles.h"

namespace geometry {

namespace {

// Every role with its stored text, in the order of the enum, for reading texts back.
struct RoleName {
  ContourRole role;
  const char* text;
};
constexpr RoleName kRoleNames[] = {
    {ContourRole::External, contype::kExternal},
    {ContourRole::Internal, contype::kInternal},
    {ContourRole::ExternalBase, contype::kExternalBase},
    {ContourRole::InternalBase, contype::kInternalBase},
    {ContourRole::OutBorder, contype::kOutBorder},
    {ContourRole::InBorder, contype::kInBorder},
    {ContourRole::InBorderOffset, contype::kInBorderOffset},
    {ContourRole::ExternalBaseDivided, contype::kExternalBaseDivided},
    {ContourRole::InternalDivided, contype::kInternalDivided},
    {ContourRole::Divided, contype::kDivided},
    {ContourRole::ExternalFinish, contype::kExternalFinish},
    {ContourRole::InternalFinish, contype::kInternalFinish},
    {ContourRole::IntExt, contype::kIntExt},
    {ContourRole::IntExtFinish, contype::kIntExtFinish},
    {ContourRole::Last, contype::kLast},
    {ContourRole::LastInt, contype::kLastInt},
};

}  // namespace

std::optional<ContourRole> RoleFromText(std::string_view text) {
  for (const RoleName& r : kRoleNames)
    if (text == r.text) return r.role;
  return std::nullopt;
}

}  // namespace geometry
