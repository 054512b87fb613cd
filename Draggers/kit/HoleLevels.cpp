// The planes, speed and feed of a hole command and their checks.
#include "HoleLevels.h"

#include <cmath>
#include <string>

#include "CAMProps.h"
#include "ComError.h"

namespace cmdkit {

double ReadNumber(const host::ToolProperties& props, const std::string& name) {
  auto p = props.Find(name);
  if (!p) throw com::ComError(com::E_INVALIDARG, "the property \"" + name + "\" is missing");
  const com::Variant& v = p->Value();
  if (!v.IsNumeric() && v.Type() != com::VarType::String)
    throw com::ComError(com::DISP_E_TYPEMISMATCH, "the property \"" + name + "\" is not a number");
  double value = 0;
  try {
    value = v.ToDouble();
  } catch (const com::ComError&) {
    throw com::ComError(com::DISP_E_TYPEMISMATCH, "the property \"" + name + "\" is not a number");
  }
  // An infinite or undefined value passes no comparison honestly: it is refused here.
  if (!std::isfinite(value)) throw com::ComError(com::E_INVALIDARG, "the property \"" + name + "\" is not finite");
  return value;
}

std::string LinearUnit(const host::Drawing& d) {
  const com::Variant unit = d.Properties().Has("LinearUnitName") ? d.Properties().Get("LinearUnitName") : com::Variant();
  const std::string text = unit.IsEmpty() ? std::string() : unit.ToString();
  if (text == "\"") return "in";
  return text.empty() ? "mm" : text;
}

HoleLevels ReadHoleLevels(const host::ToolProperties& props) {
  return ReadHoleLevels(props, camprops::ClearZPlaneName());
}

HoleLevels ReadHoleLevels(const host::ToolProperties& props, const std::string& clearName) {
  using namespace camprops;
  return {.rapid = ReadNumber(props, RapidZPlaneName()),
          .clear = ReadNumber(props, clearName),
          .top = ReadNumber(props, TopOfMaterialName()),
          .depth = ReadNumber(props, DepthName()),
          .speed = ReadNumber(props, SpeedName()),
          .feed = ReadNumber(props, "Feed")};
}

std::optional<LevelFault> FirstRateFault(const HoleLevels& v) {
  if (v.speed < kHoleValueTolerance) return LevelFault::SpeedZero;
  if (v.feed < kHoleValueTolerance) return LevelFault::FeedZero;
  return std::nullopt;
}

std::optional<LevelFault> FirstPlaneFault(const HoleLevels& v) {
  if (v.rapid <= v.top) return LevelFault::RapidNotAboveTop;
  if (v.top > v.clear) return LevelFault::ClearBelowTop;
  if (v.depth >= v.top) return LevelFault::DepthNotBelowTop;
  return std::nullopt;
}

}  // namespace cmdkit
