/*
 * Finds the tool an operation names and turns its loosely typed properties into numbers and text
 * the engines can compute with. OperationTool does the lookup for both CheckToolKind and
 * ReadMillTool; ToolNumber and ToolText do the typed reads and raise a ComError on a bad value.
 * ReadMillTool turns such an error into a cause text, repairs the values while they are still in
 * the tool's own unit, and scales them to the drawing last.
 */
#include "ToolReading.h"

#include <cmath>

#include "Application.h"
#include "BlockSet.h"
#include "CAMProps.h"
#include "ComError.h"
#include "ObjectFactory.h"
#include "TryConvert.h"

namespace enginekit {

using com::Variant;

namespace {

// The tool kinds the milling computations know; any other becomes a flat end mill.
constexpr const char* kKnownMillKinds[] = {"Flat End Mill",
                                           "Ball End Mill",
                                           "Bull Nose End Mill",
                                           "Tapered End Mill",
                                           "Corner Rounding End Mill",
                                           "Countersink",
                                           "Countersink/Chamfer",
                                           "Spot Drill"};

}  // namespace

int32_t BlockSetToolNumber(jobstore::CAMBlockSet& blockSet) {
  const Variant stored = blockSet.GetPropertyByName(camprops::key::ToolNumber);
  // Only the number a message names: a number that is none names tool 0, which is then
  // missing.
  const auto number = com::TryChangeType(stored, com::VarType::I4);
  return number ? number->ToI4() : 0;
}

jobstore::CAMToolPtr OperationTool(jobstore::CAMBlockSet& blockSet) {
  const Variant stored = blockSet.GetPropertyByName(camprops::key::ToolNumber);
  // A number that is none names no tool, reported by the engine as a missing one; a tool
  // set that cannot be read fails the step with its cause.
  const auto position = com::TryChangeType(stored, com::VarType::I4);
  // Decided before the store is created, so a block set without a usable number never touches it.
  if (!position) return nullptr;
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
      jobstore::progid::kNcJobStore);
  auto toolSet = store->GetToolSet();
  return toolSet ? toolSet->GetToolByPosition(position->ToI4()) : nullptr;
}

ToolKindCheck CheckToolKind(jobstore::CAMBlockSet& blockSet, std::string_view operationWord,
                            Messages& messages, std::string& subType) {
  auto tool = OperationTool(blockSet);
  if (!tool) return ToolKindCheck::Missing;
  bool canDo = false;
  // A tool whose kind cannot be read fails the step with the read's cause.
  const Variant sub = tool->GetPropByName(camprops::key::CAM_ToolSubType);
  // Filled before the tool is asked, because the refusal message below names the sub-type. With a
  // missing tool the caller's text is left as it was.
  subType = sub.IsEmpty() ? std::string() : sub.ToString();
  canDo = tool->CanDo(operationWord);
  if (canDo) return ToolKindCheck::Ok;
  messages.ShowToolRefused(subType);
  return ToolKindCheck::Refused;
}

double ToolNumber(const jobstore::CAMTool& tool, const char* name) {
  const Variant v = tool.GetPropByName(name);
  if (v.IsEmpty()) return 0.0;
  double d = 0;
  try {
    d = v.ToDouble();
  } catch (const com::ComError&) {
    // Raised again with the property's name, so that the user learns which value of the tool to
    // correct.
    throw com::ComError(com::DISP_E_TYPEMISMATCH, "the tool's \"" + std::string(name) + "\" is not a number",
                        "ToolReading");
  }
  // A conversion can succeed and still give NaN or infinity, and NaN would slip through the
  // comparisons that repair values later.
  if (!std::isfinite(d))
    throw com::ComError(com::DISP_E_TYPEMISMATCH, "the tool's \"" + std::string(name) + "\" is not a finite number",
                        "ToolReading");
  return d;
}

namespace {
std::string NoValueCause(const char* name) { return "the tool has no \"" + std::string(name) + "\""; }
}  // namespace

double RequiredToolNumber(const jobstore::CAMTool& tool, const char* name) {
  // Tested on the raw property, since ToolNumber would turn an empty value into a plain 0.
  if (tool.GetPropByName(name).IsEmpty()) throw com::ComError(com::DISP_E_TYPEMISMATCH, NoValueCause(name), "ToolReading");
  return ToolNumber(tool, name);
}

std::string ToolText(const jobstore::CAMTool& tool, const char* name) {
  const Variant v = tool.GetPropByName(name);
  // Only a numeric value is converted for this test; text passes through as it stands.
  if (v.IsNumeric() && !std::isfinite(v.ToDouble()))
    throw com::ComError(com::DISP_E_TYPEMISMATCH, name);
  return v.IsEmpty() ? std::string() : v.ToString();
}

com::Failure ToolReadFailure(int32_t number, const std::exception& e) {
  return com::FailureOf(e, "ToolReading").In("tool " + std::to_string(number) + ": ");
}

std::string DrawingUnitName(jobstore::CAMBlockSet& blockSet) {
  // No drawing, no unit: every tool of the drawing is then unreadable, and says so. A
  // drawing whose unit cannot be read fails the step with its cause.
  auto graphic = blockSet.GetGraphic();
  // The drawing that holds the block set's graphic wins; the active drawing is only the fallback.
  std::shared_ptr<host::Drawing> d = DrawingOf(graphic);
  if (!d) d = host::Application::Instance()->ActiveDrawing();
  if (!d) return {};
  Variant unit = d->Properties().Get("LinearUnitName");
  // A unit stored as anything but text counts as empty and so becomes mm.
  std::string text = unit.IsString() ? unit.StringRef() : std::string();
  if (text.empty()) return "mm";
  return text == "\"" ? "in" : text;
}

bool MillToolHasDiameter(const jobstore::CAMTool& tool, std::string_view subType, std::string* cause) {
  // The working diameter of these kinds comes from another value, or has a default.
  if (subType == "Corner Rounding End Mill" || subType == "Tapered End Mill") return true;
  // Looks for presence only: a stored 0 passes, while an empty value, which ToolNumber has read as
  // 0, does not.
  if (!tool.GetPropByName("Diameter").IsEmpty()) return true;
  if (cause) *cause = NoValueCause("Diameter");
  return false;
}

// Call this only after ToolUnitScale gave nothing: it tests the drawing's unit in the same order
// and blames the tool's unit without checking it.
std::string UnitCause(std::string_view toolMeasure, std::string_view drawingUnit) {
  if (drawingUnit.empty()) return "the drawing has no linear unit";
  if (!camprops::LinearUnitFactor(drawingUnit)) return "the drawing's unit \"" + std::string(drawingUnit) + "\" is unknown";
  return "the tool's \"Measure\" \"" + std::string(toolMeasure) + "\" is no known unit";
}

std::optional<double> ToolUnitScale(std::string_view toolMeasure, std::string_view drawingUnit) {
  const auto drawing = camprops::LinearUnitFactor(drawingUnit);
  if (!drawing) return std::nullopt;
  // The drawing's unit is checked first, so even a tool without a unit gets no scale in a drawing
  // whose unit is unknown.
  if (toolMeasure.empty()) return 1.0;
  const auto tool = camprops::LinearUnitFactor(toolMeasure);
  if (!tool) return std::nullopt;
  // An inch tool in a millimetre drawing gives 25.4 / 1 = 25.4; a millimetre tool in an inch
  // drawing gives 1 / 25.4, about 0.039.
  return *tool / *drawing;
}

ToolRead ReadMillTool(jobstore::CAMBlockSet& blockSet, MillTool& out, std::string* cause) {
  // Outside the try below, so a tool set that fails the lookup raises to the caller and is not
  // answered as Unreadable.
  auto t = OperationTool(blockSet);
  if (!t) return ToolRead::Missing;
  // Filled and repaired as a local copy, so an early return leaves the caller's tool untouched.
  MillTool read;
  try {
    read.CurToolDiameter = ToolNumber(*t, "Diameter");
    read.CurToolType = ToolText(*t, "CAM_ToolType");
    read.CurToolSubType = ToolText(*t, "CAM_ToolSubType");
    read.CurToolMeasure = ToolText(*t, "Measure");
    read.CurToolAngle = ToolNumber(*t, "Angle");
    read.CurToolPitch = ToolNumber(*t, "CAM_ToolPitch");
    read.CurToolCornerRadius = ToolNumber(*t, "CAM_ToolCornerRadius");
    read.CurToolTopDiameter = ToolNumber(*t, "CAM_ToolTopDiameter");
    read.CurToolBottomDiameter = ToolNumber(*t, "CAM_ToolBottomDiameter");
    read.CurToolFluteLength = ToolNumber(*t, "Flute_Length");
  } catch (const com::ComError& e) {
    if (cause) *cause = e.Description();
    return ToolRead::Unreadable;
  }
  if (!MillToolHasDiameter(*t, read.CurToolSubType, cause)) return ToolRead::Unreadable;
  bool known = false;
  for (const char* kind : kKnownMillKinds) known = known || read.CurToolSubType == kind;
  // An empty sub-type ends here too. The per-kind branches below then see known names only.
  if (!known) read.CurToolSubType = "Flat End Mill";
  if (read.CurToolSubType == "Corner Rounding End Mill")
    read.CurToolDiameter = read.CurToolTopDiameter;
  if (read.CurToolSubType == "Tapered End Mill") {
    // Must run before the general angle repair further down, which would give a tapered mill
    // without an angle 90 degrees instead of 15.
    if (read.CurToolAngle < 1e-6) read.CurToolAngle = 15;
    if (read.CurToolBottomDiameter < 1e-6) {
      // The unit changes together with the sizes, so the scaling below takes them as inches: in a
      // millimetre drawing the 0.5 becomes 12.7.
      read.CurToolMeasure = "in";
      read.CurToolBottomDiameter = 0.5;
      read.CurToolFluteLength = 2.5;
    }
    // The angle is the full cone angle, half of it on each side. With flute length 2.5, bottom
    // diameter 0.5 and 15 degrees this gives 2 * 2.5 * tan(7.5 degrees) + 0.5, about 1.158.
    read.CurToolTopDiameter =
        2 * read.CurToolFluteLength * std::tan(DegToRad(read.CurToolAngle) / 2) +
        read.CurToolBottomDiameter;
    if (read.CurToolFluteLength < 1e-6) read.CurToolFluteLength = 5 * read.CurToolBottomDiameter;
    read.CurToolDiameter = read.CurToolBottomDiameter;
  }
  // Needs the working diameter settled by the branches above. For a diameter of 10, a radius of 5
  // or more, or none, becomes 2.5, while 3 is kept.
  if (read.CurToolCornerRadius > read.CurToolDiameter / 2 - 1e-6 || read.CurToolCornerRadius < 1e-6)
    read.CurToolCornerRadius = read.CurToolDiameter / 4;
  // Still in degrees here. The sine also catches 180, where the cone would be flat.
  if (std::sin(DegToRad(read.CurToolAngle)) < 1e-6 || read.CurToolAngle < 1e-6)
    read.CurToolAngle = 90;
  read.CurToolAngle = DegToRad(read.CurToolAngle);
  // An inch tool gives its pitch as threads per inch: 20 becomes 0.05, which the scaling turns
  // into 1.27 in a millimetre drawing. A pitch of 0 is left alone, which avoids a division by
  // zero.
  if (read.CurToolMeasure == "in" && read.CurToolPitch > 1e-6)
    read.CurToolPitch = 1 / read.CurToolPitch;
  // Read after the repairs, because the tapered branch may have changed the unit.
  const auto scale = ToolUnitScale(read.CurToolMeasure, DrawingUnitName(blockSet));
  if (!scale) {
    if (cause) *cause = UnitCause(read.CurToolMeasure, DrawingUnitName(blockSet));
    return ToolRead::Unreadable;
  }
  for (double* v : {&read.CurToolDiameter, &read.CurToolPitch, &read.CurToolCornerRadius,
                    &read.CurToolTopDiameter, &read.CurToolBottomDiameter})
    *v *= *scale;
  out = read;
  return ToolRead::Ok;
}

}  // namespace enginekit
