#include "ToolInfo.h"

#include <cmath>

#include "Lingo.h"
#include "MathConstants.h"
#include "PaletteFailures.h"
#include "TryConvert.h"

namespace ncpanel {

namespace {

// The literal the tool geometry is computed with.
using kcam::kPi;

struct Length {
  const char* key;
  const char* label;
};
// The lengths in the order they are listed; the first four are diameters.
constexpr Length kLengths[] = {
    {"Diameter", "Diameter"},
    {"CAM_ToolTopDiameter", "ToolTopDiameter"},
    {"Cut_Diameter", "Cut_Diameter"},
    {"CAM_ToolBottomDiameter", "ToolBottomDiameter"},
    {"Flute_Length", "LOC"},
    {"CAM_ToolPilotLength", "ToolPilotLength"},
    {"Angle", nullptr},
    {"CAM_ToolCornerRadius", "ToolCornerRadius"},
    {"Cutter_Diameter", "Cutter Diameter"},
    {"CAM_ToolPilotDiameter", "ToolPilotDiameter"},
};
constexpr size_t kDiameterCount = 4;

// The number a property holds, or 0 when it is missing, empty or no number.
double NumberOf(const com::Variant& v, std::string* text) {
  try {
    if (v.IsEmpty() || v.Type() == com::VarType::Null) return 0;
    *text = v.ToString();
    if (text->empty()) return 0;
    const double d = v.ToDouble();
    return std::isfinite(d) ? d : 0;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return 0;  // a text that is no number gives no line
  }
}

bool HasCone(const std::string& table) {
  return table == "COUNTERSINK" || table == "DRILL" || table == "SPOT_DRILL";
}

}  // namespace

ToolFacts FactsOf(const jobstore::CAMToolPtr& tool, const std::string& tableText) {
  ToolFacts f;
  if (!tool) return f;
  f.number = tool->Position();
  f.name = tool->Name();
  f.table = tool->TableName();
  f.tableText = tableText;
  f.property = [tool](std::string_view key) { return tool->GetPropByName(key); };
  return f;
}

std::string ToolInfoText(const ToolFacts& tool, bool title, bool parameters) {
  std::string text;
  if (title) text += lingo::Format("T%d - %s", tool.number, tool.name) + "\n";
  if (!parameters || !tool.property) return text;
  text += tool.tableText + "\n";
  std::string units;
  try {
    const com::Variant measure = tool.property("Measure");
    if (!measure.IsEmpty()) units = measure.ToString();
  } catch (const std::exception& e) {
    units.clear();  // no units shown, and the status line says why
    DisplayReadFailed(e);
  }
  double diameter = 0;
  for (size_t i = 0; i < std::size(kLengths); ++i) {
    std::string value;
    const double number = NumberOf(tool.property(kLengths[i].key), &value);
    if (number == 0) continue;
    if (i < kDiameterCount) diameter = number;
    if (!kLengths[i].label) {
      if (HasCone(tool.table) && number > 0 && number < 180) {
        const double cone = diameter / 2 / std::tan(number / 2 * kPi / 180);
        if (std::isfinite(cone))
          text += "ConeLength : " + lingo::Format("%lf", cone) + " " + units + "\n";
      }
      text += "Angle : " + value + "\n";
      continue;
    }
    text += std::string(kLengths[i].label) + " : " + value + " " + units + "\n";
  }
  return text;
}

}  // namespace ncpanel
