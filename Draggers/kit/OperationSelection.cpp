// The operation rows taken from the job's selection.
#include "OperationSelection.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "AreaChecks.h"
#include "CAMProps.h"
#include "ComError.h"
#include "HostObjects.h"

namespace cmdkit {

namespace {

inline constexpr const char* kDefaultOperationName = "Operation-1";
inline constexpr const char* kDefaultWorkOffset = "#CoordinateOffset1";
inline constexpr int32_t kInchUnits = 1;
inline constexpr double kMillimetresPerInch = 25.4;
inline constexpr double kMostStepoverShare = 0.5;

// A number the value holds, or nothing.
std::optional<double> NumberOf(const com::Variant& v) {
  if (v.IsEmpty() || !v.IsNumeric()) return std::nullopt;
  const double d = v.ToDouble();
  return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

std::optional<double> RowValue(const host::ToolProperties& props, const std::string& name) {
  auto entry = props.Find(name);
  if (!entry) return std::nullopt;
  try {
    return NumberOf(entry->Value());
  } catch (const com::ComError&) {
    return std::nullopt;  // a row that holds no number is refused by name at Finish
  }
}

void LowerRow(host::ToolProperties& props, const std::string& name, double limit) {
  const auto value = RowValue(props, name);
  if (value && *value > limit) SetRowValue(props, name, com::Variant(limit));
}

// The top and bottom of the selected part's stock, when it has a thickness.
std::optional<std::pair<double, double>> StockLevels(jobstore::NcJobStore& store) {
  try {
    auto part = store.GetSelectedPart();
    if (!part) return std::nullopt;
    const auto z0 = NumberOf(part->GetPropertyByName("CAM_PartBlankBodyZ0"));
    const auto height = NumberOf(part->GetPropertyByName("CAM_PartBlankBodyHeight"));
    if (!height || *height == 0) return std::nullopt;
    const double base = z0.value_or(0);
    return std::pair{std::max(base, base + *height), std::min(base, base + *height)};
  } catch (const com::ComError&) {
    return std::nullopt;  // a part that cannot be read bounds nothing
  }
}

}  // namespace

double DepthPerPassRule(double diameter, bool inch) {
  // Small end mills break under a full half-diameter cut: a quarter below 3 mm.
  const double small = inch ? 3 / kMillimetresPerInch : 3;
  return diameter * (diameter < small ? 0.25 : 0.5);
}

void BoundDepthsByToolAndStock(host::ToolProperties& props, jobstore::NcJobStore& store,
                               const jobstore::CAMTool& tool, bool stepover) {
  bool inch = false;
  try {
    const auto units = NumberOf(store.GetPropertyByName(kUnitsSystemProperty));
    inch = units && static_cast<int32_t>(*units) == kInchUnits;
  } catch (const com::ComError&) {
    // Only the inch word is inch: a unit that cannot be read bounds as metric, as the
    // engines read it.
  }
  try {
    const auto diameter = DiameterInDrawingUnits(tool, inch ? "in" : "mm");
    if (const double* d = std::get_if<double>(&diameter); d && *d > 0) {
      LowerRow(props, camprops::DepthPerPassName(), DepthPerPassRule(*d, inch));
      // An area's step-over beyond half the cutter leaves ridges and loads it full width.
      if (stepover) LowerRow(props, "CAM_MillOffsetAmount", *d * kMostStepoverShare);
    }
  } catch (const com::ComError&) {
    // A tool whose size cannot be read is refused by the Finish checks.
  }
  const auto stock = StockLevels(store);
  const auto depth = RowValue(props, camprops::DepthName());
  if (!stock || !depth) return;
  const auto [top, bottom] = *stock;
  // A depth that reaches the stock's underside cuts into what holds it: half the stock.
  if (*depth <= bottom) {
    const double from = std::clamp(RowValue(props, camprops::TopOfMaterialName()).value_or(top), bottom, top);
    SetRowValue(props, camprops::DepthName(), com::Variant(from - (top - bottom) / 2));
  }
}

void SetRowValue(host::ToolProperties& props, const std::string& name, const com::Variant& value) {
  if (value.IsEmpty()) return;
  auto p = props.Item(name);
  p->SetValue(value.ChangeType(p->Value().Type()));
}

double RowNumber(const host::ToolProperties& props, const std::string& name) {
  return props.Item(name)->Value().ToDouble();
}

void TakeFromSelection(host::ToolProperties& props, jobstore::NcJobStore& store, const SelectionCopy& copy) {
  auto selected = store.GetSelectedBlockSet();
  SetRowValue(props, "OperationGroupName",
              selected ? selected->GetPropertyByName("OperationGroupName") : com::Variant(kDefaultOperationName));
  SetRowValue(props, "CAM_OperationWorkCoordOffset",
              selected ? selected->GetPropertyByName("CAM_OperationWorkCoordOffset")
                       : com::Variant(kDefaultWorkOffset));
  auto tools = store.GetToolSet();
  auto tool = tools ? tools->GetSelectedTool() : nullptr;
  if (!tool) return;
  const int32_t number = tool->GetPropByName("ToolNumber").ToI4();
  SetRowValue(props, "ToolNumber", com::Variant(number));
  if (selected && selected->GetPropertyByName("ToolNumber").ToI4() == number) return;
  SetRowValue(props, camprops::SpeedName(), tool->GetPropByName("Speed"));
  SetRowValue(props, "Feed", tool->GetPropByName("Feed"));
  if (copy.secondFeed) SetRowValue(props, "CAM_ToolSecondFeed", tool->GetPropByName("CAM_ToolSecondFeed"));
  SetRowValue(props, "CAM_SpeedFactor", tool->GetPropByName("CAM_SpeedFactor"));
  SetRowValue(props, "CAM_FeedFactor", tool->GetPropByName("CAM_FeedFactor"));
  if (copy.stepover) SetRowValue(props, "CAM_MillOffsetAmount", tool->GetPropByName("CAM_ToolStepoverOffset"));
  BoundDepthsByToolAndStock(props, store, *tool, copy.stepover);
  if (!copy.finishThickness) return;
  const bool finishCut = props.Item("CAM_MillFinishFinishPassCut")->Value().ToI4() == 1;
  SetRowValue(props, "CAM_MillFinishThickness",
              tool->GetPropByName(finishCut ? "CAM_ToolFinishOffset" : "CAM_ToolRoughOffset"));
}

std::shared_ptr<jobstore::NcJobStore> JobStore(const std::shared_ptr<com::Object>& application) {
  return std::dynamic_pointer_cast<jobstore::NcJobStore>(
      host::CreateHostObject(application, jobstore::progid::kNcJobStore));
}

bool AttachOperationRows(host::ToolProperties& props, const ToolProperties& rows,
                         engines::OperationEngine* engine, jobstore::NcJobStore* store,
                         const SelectionCopy& copy) {
  const bool fresh = props.Count() == 0;
  const com::Variant units = store ? store->GetPropertyByName(kUnitsSystemProperty) : com::Variant();
  rows.Attach(props, engine, units);
  if (store) TakeFromSelection(props, *store, copy);
  return fresh && engine != nullptr;
}

}  // namespace cmdkit
