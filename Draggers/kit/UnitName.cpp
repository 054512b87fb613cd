/*
 * Turns the drawing's unit mark into a unit name; an empty value passes through as "".
 */
#include "UnitName.h"

namespace cmdkit {

std::string UnitNameOf(const com::Variant& linearUnitName) {
  const std::string name = linearUnitName.IsEmpty() ? std::string() : linearUnitName.ToString();
  if (name == "\"") return "in";
  if (name == "'") return "ft";
  return name;
}

std::string DrawingUnitName(const host::Drawing& d, const std::string& fallback) {
  const std::string name = d.Properties().Has("LinearUnitName") ? UnitNameOf(d.Properties().Get("LinearUnitName")) : "";
  // The fallback covers both a missing property and one that is empty.
  return name.empty() ? fallback : name;
}

}  // namespace cmdkit
