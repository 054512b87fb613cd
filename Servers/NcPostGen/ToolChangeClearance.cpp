// The lathe tool change's clearance from the blank: the check and the job's readings.
#include "ToolChangeClearance.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "ContourGeometry.h"
#include "LatheKit.h"
#include "ObjectFactory.h"
#include "ToolReading.h"

namespace ncpostgen {

namespace {

// A length as the message writes it: at most three decimals, no trailing zeros.
std::string Length(double v) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(3);
  out << std::fixed << (std::fabs(v) < 5e-4 ? 0.0 : v);
  std::string s = out.str();
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// A tool's reach in the drawing's unit; 0 where it gives none. A value that cannot be read
// raises ComError naming it: the program is then refused with that cause, not checked
// without the tool.
double ReachOf(const jobstore::CAMTool& tool, const std::string& drawingUnit) {
  const auto scale = enginekit::ToolUnitScale(enginekit::ToolText(tool, "Measure"), drawingUnit);
  if (!scale) return 0;
  for (const char* key : {"CAM_ToolHeadLength", "CAM_ToolOverallLength"}) {
    if (tool.GetPropByName(key).IsEmpty()) continue;
    const double reach = enginekit::ToolNumber(tool, key) * *scale;
    if (std::isfinite(reach) && reach > 0) return reach;
  }
  return 0;
}

}  // namespace

std::optional<std::string> ToolChangeRefusal(double z, double radius, const BlankExtent& blank,
                                             const LongestTool& tool) {
  const double reach = std::max(tool.reach, 0.0);
  const bool clearRadially = radius >= blank.radius + reach;
  const bool clearAlong = z >= blank.zMax + reach || z <= blank.zMin - reach;
  if (clearRadially || clearAlong) return std::nullopt;
  std::string text = "the tool-change position X" + Length(2 * radius) + " Z" + Length(z) +
                     " lies within the blank (Z " + Length(blank.zMin) + " to " +
                     Length(blank.zMax) + ", diameter " + Length(2 * blank.radius) + ")";
  if (tool.number > 0)
    text += " plus the reach " + Length(reach) + " of tool T" + std::to_string(tool.number) +
            (tool.name.empty() ? std::string() : " \"" + tool.name + "\"");
  text += ": a turret indexing there can hit the work. Set a tool-change position (the home "
          "position on the machine page) at least X" +
          Length(2 * (blank.radius + reach)) + " or Z" + Length(blank.zMax + reach);
  return text;
}

std::optional<BlankExtent> OperationsBlankExtent(const Operations& operations) {
  std::optional<BlankExtent> extent;
  for (const auto& op : operations) {
    geometry::Contour blank;
    std::string cause;
    if (!op) continue;
    if (!lathekit::ReadOperationBlank(*op, blank, &cause)) {
      // A blank that is there but cannot be read leaves the clearance unknown.
      if (!cause.empty())
        throw com::ComError(com::E_FAIL, "the blank of operation ID " + std::to_string(op->ID()) +
                                             " cannot be read: " + cause, "NcPostGen");
      continue;
    }
    if (blank.NumSegm <= 0) continue;
    geometry::ContourBoundingBox(blank);
    const double radius = std::max(std::fabs(blank.yMax), std::fabs(blank.yMin));
    if (!extent) {
      extent = BlankExtent{blank.xMin, blank.xMax, radius};
      continue;
    }
    extent->zMin = std::min(extent->zMin, blank.xMin);
    extent->zMax = std::max(extent->zMax, blank.xMax);
    extent->radius = std::max(extent->radius, radius);
  }
  return extent;
}

LongestTool OperationsLongestTool(const Operations& operations) {
  LongestTool longest;
  for (const auto& op : operations) {
    if (!op) continue;
    // The operation's tool read as its engine reads it; a read that fails fails the check.
    auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
        jobstore::progid::kNcJobStore);
    auto tools = store ? store->GetToolSet() : nullptr;
    auto tool = tools ? tools->GetToolByPosition(enginekit::BlockSetToolNumber(*op)) : nullptr;
    if (!tool) continue;
    double reach = 0;
    try {
      reach = ReachOf(*tool, enginekit::DrawingUnitName(*op));
    } catch (const com::ComError& e) {
      throw com::ComError(e.Hr(), enginekit::ToolReadFailure(enginekit::BlockSetToolNumber(*op), e).text,
                          "NcPostGen");
    }
    if (reach <= longest.reach) continue;
    longest.reach = reach;
    longest.number = enginekit::BlockSetToolNumber(*op);
    const com::Variant name = tool->GetPropByName("Name");
    longest.name = name.IsString() ? name.StringRef() : std::string();
  }
  return longest;
}

}  // namespace ncpostgen
