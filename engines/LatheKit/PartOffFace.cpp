// The part-off face and the blade's reference Z, and their reading from a stored operation.
#include "PartOffFace.h"

#include <cmath>

#include "CAMProps.h"
#include "OperationKindTable.h"
#include "ObjectFactory.h"
#include "ToolReading.h"
#include "TryConvert.h"

namespace lathekit {

namespace {
// A blade narrower than this is none the engine could cut with.
inline constexpr double kLeastWidth = 1e-6;
inline constexpr const char* kLeft = "Left";
}  // namespace

std::optional<double> BladeWidthOf(const jobstore::CAMTool& tool, const std::string& drawingUnit) {
  try {
    const double width = enginekit::ToolNumber(tool, "CAM_ToolWidth");
    const auto scale = enginekit::ToolUnitScale(enginekit::ToolText(tool, "Measure"), drawingUnit);
    if (!scale || !std::isfinite(width * *scale) || width * *scale < kLeastWidth) return std::nullopt;
    return width * *scale;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return std::nullopt;  // a width that is no number: the engine refuses the tool itself
  }
}

double BladeZ(double face, bool pieceOnRight, double width) {
  return pieceOnRight ? face - width : face + width;
}

double FaceZ(double bladeZ, bool pieceOnRight, double width) {
  return pieceOnRight ? bladeZ + width : bladeZ - width;
}

bool PieceOnRight(const std::string& direction) {
  return !direction.empty() && direction != kLeft;
}

bool IsPartOff(jobstore::CAMBlockSet& op) {
  // A type the store fails to read raises its cause: taken for "no part-off", a part-off's
  // blade position would be written as the face the user typed.
  const com::Variant type = op.GetPropertyByName("OperationType");
  return type.IsString() &&
         type.StringRef() == camprops::OperationWord(camprops::OpKind::LathePartOff);
}

std::optional<double> PartOffBladeWidth(jobstore::CAMBlockSet& op, int32_t toolNumber) {
  try {
    auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
        jobstore::progid::kNcJobStore);
    auto tools = store ? store->GetToolSet() : nullptr;
    auto tool = tools ? tools->GetToolByPosition(toolNumber) : nullptr;
    if (!tool) return std::nullopt;
    return BladeWidthOf(*tool, enginekit::DrawingUnitName(op));
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return std::nullopt;  // a tool that reads as no tool: the engine names it when it runs
  }
}

std::optional<double> StoredPartOffFace(jobstore::CAMBlockSet& op) {
  if (!IsPartOff(op)) return std::nullopt;
  try {
    const com::Variant stored = op.GetPropertyByName("CAM_ZPartOff");
    if (stored.IsEmpty()) return std::nullopt;
    const double blade = stored.ToDouble();
    const bool right = PieceOnRight(op.GetPropertyByName("CAM_TurningDirection").ToString());
    const auto width = PartOffBladeWidth(op, enginekit::BlockSetToolNumber(op));
    if (!width || !std::isfinite(blade)) return std::nullopt;
    return FaceZ(blade, right, *width);
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return std::nullopt;  // a position that reads as no number shows as stored
  }
}

}  // namespace lathekit
