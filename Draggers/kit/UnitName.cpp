#include "UnitName.h"

namespace cmdkit {

std::string UnitNameOf(const com::Variant& linearUnitName) {
  const std::string name = linearUnitName.IsEmpty() ? std::string() : linearUnitName.ToString();
  if (name == "\"") return "in";
  if (name == "'") return "ft";
  return name;
}

}  // namespace cmdkit
