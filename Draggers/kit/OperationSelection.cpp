// The operation rows taken from the job's selection.
#include "OperationSelection.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "AreaChecks.h"
#include "CAMProps.h"
#include "CarriedValues.h"
#include "ComError.h"
#include "HostObjects.h"
#include "MathConstants.h"
#include "NcToolDb.h"
#include "HostReport.h"
#include "ObjectFactory.h"
#include "OperationRowNames.h"
#include "ToolReading.h"
#include "TryConvert.h"

namespace cmdkit {

namespace {

inline constexpr int32_t kInchUnits = 1;
inline constexpr double kMillimetresPerInch = 25.4;
inline constexpr double kMostStepoverShare = 0.5;
// Tools under this diameter (mm) break under the cuts and pecks larger ones take.
inline constexpr double kSmallToolMillimetres = 3;

// Whether a diameter (in the drawing's units) is below kSmallToolMillimetres; a 3 mm tool
// converted to inches is no smaller by its rounding.
bool SmallTool(double diameter, bool inch) {
  const double small = inch ? kSmallToolMillimetres / kMillimetresPerInch : kSmallToolMillimetres;
  return diameter < small * (1 - 1e-9);
}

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
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return std::nullopt;  // a row that holds no number is refused by name at Finish
  }
}

void LowerRow(host::ToolProperties& props, const std::string& name, double limit) {
  const auto value = RowValue(props, name);
  if (value && *value > limit) SetRowValue(props, name, com::Variant(limit));
}

// The top and bottom of the selected part's stock, when it has a thickness.
std::optional<std::pair<double, double>> StockLevels(jobstore::NcJobStore& store) {
  auto part = store.GetSelectedPart();
  if (!part) return std::nullopt;
  const auto z0 = NumberOf(part->GetPropertyByName("CAM_PartBlankBodyZ0"));
  const auto height = NumberOf(part->GetPropertyByName("CAM_PartBlankBodyHeight"));
  if (!height || *height == 0) return std::nullopt;
  const double base = z0.value_or(0);
  return std::pair{std::max(base, base + *height), std::min(base, base + *height)};
}

// Whether the job's units are inches.
bool InchJob(jobstore::NcJobStore& store) {
  const auto units = NumberOf(store.GetPropertyByName(kUnitsSystemProperty));
  return units && static_cast<int32_t>(*units) == kInchUnits;
}

// The tool's diameter in the drawing's units, when it has one.
std::optional<double> DiameterOf(const jobstore::CAMTool& tool, bool inch) {
  try {
    const auto diameter = DiameterInDrawingUnits(tool, inch ? "in" : "mm");
    const double* d = std::get_if<double>(&diameter);
    return d && *d > 0 ? std::optional<double>(*d) : std::nullopt;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return std::nullopt;  // a tool whose size cannot be read is refused by the Finish checks
  }
}

// The tool's flute length in the drawing's units, when it gives one.
std::optional<double> FluteLengthOf(const jobstore::CAMTool& tool, bool inch) {
  try {
    const auto length = NumberOf(tool.GetPropByName("Flute_Length"));
    const auto scale = enginekit::ToolUnitScale(tool.GetPropByName("Measure").ToString(), inch ? "in" : "mm");
    if (!length || !(*length > 0) || !scale) return std::nullopt;
    return *length * *scale;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return std::nullopt;  // a tool without a flute length bounds no depth
  }
}

// The tools that cut with their point alone: a spot drill centres, a countersink and a
// chamfer tool cut a cone, and deeper their body rubs the hole.
constexpr const char* kPointTools[] = {"Spot Drill", "Countersink", "Countersink/Chamfer"};

// The length of the point of such a tool in the drawing's units (its radius over the tangent
// of half its angle), when the tool is one and gives an angle.
std::optional<double> PointLengthOf(const jobstore::CAMTool& tool, bool inch) {
  try {
    const com::Variant sub = tool.GetPropByName("CAM_ToolSubType");
    if (!sub.IsString() ||
        std::none_of(std::begin(kPointTools), std::end(kPointTools), [&](const char* k) { return sub.StringRef() == k; }))
      return std::nullopt;
    const auto angle = NumberOf(tool.GetPropByName("Angle"));
    const auto d = DiameterOf(tool, inch);
    if (!angle || !(*angle > 0 && *angle < 180) || !d) return std::nullopt;
    constexpr double kDegreesPerHalfTurn = 180;
    return *d / 2 / std::tan(*angle / 2 * kcam::kPi / kDegreesPerHalfTurn);
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return std::nullopt;  // a tool that cannot be read bounds nothing
  }
}

// The material classes whose chips are long and tough and that harden under a rubbing
// drill, as the tool database names them; a material's name starts with its class.
constexpr const char* kToughClasses[] = {"Stainless", "Titanium", "Nickel"};

bool IsToughClass(const std::string& text) {
  for (const char* c : kToughClasses)
    if (text.find(c) != std::string::npos) return true;
  return false;
}

// The tool database's class of a stock material ("Steel", "Stainless" ...), or nothing when
// the database is not there or does not know the material.
std::optional<std::string> MaterialClassOf(const std::string& material) {
  try {
    auto db = com::ObjectFactory::Instance().CreateAs<nctooldb::INcToolDbObj>(nctooldb::kToolDbClsid);
    db->OpenDefaultDataBase();
    com::Variant names, values;
    db->GetStockMaterialByName(material, names, values);
    ClearReport(host::Application::Instance(), "ToolDb.MaterialClass");
    if (!names.IsArray() || !values.IsArray()) return std::nullopt;
    const auto& n = names.ArrayRef();
    const auto& v = values.ArrayRef();
    for (size_t i = 0; i < n.size() && i < v.size(); ++i)
      if (n[i].IsString() && n[i].StringRef() == "MaterialClass" && v[i].IsString()) return v[i].StringRef();
  } catch (const com::ComError& e) {
    // No database in this process: the name decides.
    if (e.Hr() == com::REGDB_E_CLASSNOTREG) return std::nullopt;
    // One that cannot be read: the name decides too, and the user learns why.
    ReportOnce(host::Application::Instance(), "ToolDb.MaterialClass",
               "The tool database's class of the material \"" + material + "\" could not be read: " +
                   com::CauseText(e));
  }
  return std::nullopt;
}

}  // namespace

double PeckRule(double diameter, bool inch, bool toughStock) {
  return diameter * (toughStock || SmallTool(diameter, inch) ? 0.5 : 1.0);
}

bool ToughStock(jobstore::NcJobStore& store) {
  std::string material;
  auto part = store.GetSelectedPart();
  const com::Variant v = part ? part->GetPropertyByName("CAM_Material") : com::Variant();
  if (v.IsString()) material = v.StringRef();
  if (material.empty()) return false;
  return IsToughClass(MaterialClassOf(material).value_or(material));
}

void BoundPecks(host::ToolProperties& props, jobstore::NcJobStore& store, const jobstore::CAMTool& tool,
                const std::vector<std::string>& peckRows) {
  if (peckRows.empty()) return;
  const bool inch = InchJob(store);
  if (const auto d = DiameterOf(tool, inch)) {
    const double peck = PeckRule(*d, inch, ToughStock(store));
    for (const auto& row : peckRows) LowerRow(props, row, peck);
  }
}

void BoundHoleDepths(host::ToolProperties& props, jobstore::NcJobStore& store, const jobstore::CAMTool& tool,
                     const std::vector<std::string>& peckRows) {
  BoundPecks(props, store, tool, peckRows);
  const bool inch = InchJob(store);
  BoundDepthsByToolAndStock(props, store, tool, false);
  // Deeper than its flutes reach, a drill cannot lift its chips out and a tap jams; a
  // tool that cuts with its point alone goes no deeper than its point is long.
  std::optional<double> reach = FluteLengthOf(tool, inch);
  if (const auto point = PointLengthOf(tool, inch); point && (!reach || *point < *reach)) reach = point;
  const auto depth = RowValue(props, camprops::DepthName());
  const auto top = RowValue(props, camprops::TopOfMaterialName());
  if (reach && depth && top && *top - *depth > *reach)
    SetRowValue(props, camprops::DepthName(), com::Variant(*top - *reach));
}

double DepthPerPassRule(double diameter, bool inch) {
  // Small end mills break under a full half-diameter cut: a quarter below 3 mm.
  return diameter * (SmallTool(diameter, inch) ? 0.25 : 0.5);
}

void BoundDepthsByToolAndStock(host::ToolProperties& props, jobstore::NcJobStore& store,
                               const jobstore::CAMTool& tool, bool stepover) {
  const bool inch = InchJob(store);
  if (const auto d = DiameterOf(tool, inch)) {
    LowerRow(props, camprops::DepthPerPassName(), DepthPerPassRule(*d, inch));
    // An area's step-over beyond half the cutter leaves ridges and loads it full width.
    if (stepover) LowerRow(props, "CAM_MillOffsetAmount", *d * kMostStepoverShare);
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

jobstore::CAMBlockSetPtr SelectedOperationOfEngine(jobstore::NcJobStore& store,
                                                   std::string_view engineProgId) {
  auto selected = store.GetSelectedBlockSet();
  if (!selected) return nullptr;
  const com::Variant type = selected->GetPropertyByName("OperationType");
  if (!type.IsString() ||
      !com::EqualsNoCase(engines::EngineProgId(type.StringRef()), engineProgId))
    return nullptr;
  return selected;
}

namespace {

// The operation as the user knows it in the job: "Operation 2 (Pocket Milling)".
std::string OperationTitle(jobstore::CAMBlockSet& op) {
  const com::Variant number = op.GetPropertyByName("OperationNumber");
  const com::Variant type = op.GetPropertyByName("OperationType");
  return "Operation " + (number.IsNumeric() ? std::to_string(number.ToI4()) : std::to_string(op.ID())) +
         " (" + std::string(type.IsString() ? camprops::OperationDisplayName(type.StringRef()) : "?") + ")";
}

// Whether the row holds the stored value, compared in the row's own type (numbers within
// a rounding of the last digits).
bool HoldsStored(const com::Variant& row, const com::Variant& stored) {
  try {
    const com::Variant as = stored.ChangeType(row.Type());
    if (row.IsNumeric() && as.IsNumeric()) {
      const double a = row.ToDouble(), b = as.ToDouble();
      return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
    }
    return row == as;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return false;  // a stored value the row cannot hold was not carried into it
  }
}

}  // namespace

void NoteCarriedRows(host::ToolProperties& props, const ToolProperties& rows,
                     jobstore::NcJobStore& store, std::string_view engineProgId) {
  host::ClearCarriedValues(props);
  auto selected = engineProgId.empty() ? nullptr : SelectedOperationOfEngine(store, engineProgId);
  if (!selected) return;
  // The selected operation's values were just taken into the rows: a read of it that fails
  // here fails the command's start with its cause, as that taking does.
  const std::string from = OperationTitle(*selected);
  const jobstore::CAMPartPtr part = selected->GetPart();
  std::shared_ptr<engines::OperationEngine> fresh;
  try {
    fresh = std::dynamic_pointer_cast<engines::OperationEngine>(
        com::ObjectFactory::Instance().Create(engineProgId));
  } catch (const com::ComError& e) {
    // An engine this installation does not hold: a value the selected operation holds
    // counts as carried. An engine that fails as it is made fails the start.
    if (e.Hr() != com::REGDB_E_CLASSNOTREG) throw;
  }
  for (const auto& row : rows.Rows()) {
    if (!row.engineKey || !*row.engineKey) continue;
    auto p = props.Find(row.Key());
    if (!p) continue;
    const com::Variant stored = selected->GetPropertyByName(row.engineKey);
    if (stored.IsEmpty() || !HoldsStored(p->Value(), stored)) continue;
    // What the operation proposes of its own (its kind's value, or the stock's plane the
    // part gives every operation) is no carried value, even where the other holds it too.
    com::Variant own, ofStock;
    try {
      if (fresh) own = fresh->GetParameter(row.engineKey);
      if (part) ofStock = part->GetPropertyByName(row.engineKey);
    } catch (const com::ComError&) {
      own = ofStock = com::Variant();  // a value neither gives: the carried one stands out
    }
    if ((!own.IsEmpty() && HoldsStored(p->Value(), own)) ||
        (!ofStock.IsEmpty() && HoldsStored(p->Value(), ofStock)))
      continue;
    host::NoteCarriedValue(p, from);
  }
}

double RowNumber(const host::ToolProperties& props, const std::string& name) {
  return props.Item(name)->Value().ToDouble();
}

void TakeSelectedOperationContext(host::ToolProperties& props, jobstore::CAMBlockSet* selected, RowWriter write) {
  namespace key = camprops::key;
  write(props, key::OperationGroupName,
        selected ? selected->GetPropertyByName(key::OperationGroupName) : com::Variant(kDefaultGroupName));
  write(props, key::CAM_OperationWorkCoordOffset,
        selected ? selected->GetPropertyByName(key::CAM_OperationWorkCoordOffset) : com::Variant(kDefaultWorkOffset));
}

jobstore::CAMToolPtr TakeSelectedOperationRows(host::ToolProperties& props,
                                               jobstore::NcJobStore& store, RowWriter write,
                                               std::string_view engineProgId) {
  auto selected = store.GetSelectedBlockSet();
  TakeSelectedOperationContext(props, selected.get(), write);
  // An operation of another kind carried no values over: the tool's cutting data follows.
  if (!engineProgId.empty()) selected = SelectedOperationOfEngine(store, engineProgId);
  namespace key = camprops::key;
  auto tools = store.GetToolSet();
  auto tool = tools ? tools->GetSelectedTool() : nullptr;
  if (!tool) return nullptr;
  const int32_t number = tool->GetPropByName(key::ToolNumber).ToI4();
  write(props, key::ToolNumber, com::Variant(number));
  if (selected && selected->GetPropertyByName(key::ToolNumber).ToI4() == number) return nullptr;
  return tool;
}

void TakeFromSelection(host::ToolProperties& props, jobstore::NcJobStore& store, const SelectionCopy& copy) {
  const auto tool = TakeSelectedOperationRows(props, store, SetRowValue, copy.engineProgId);
  if (!tool) return;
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
  if (store) NoteCarriedRows(props, rows, *store, copy.engineProgId);
  return fresh && engine != nullptr;
}

}  // namespace cmdkit
