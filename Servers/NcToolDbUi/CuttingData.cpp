// Cutting data of a chosen tool (see CuttingData.h).
#include "CuttingData.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "ComError.h"
#include "Failure.h"
#include "MessageSink.h"
#include "HostHelpers.h"
#include "NameMap.h"
#include "ObjectFactory.h"
#include "ToolDbBridge.h"
#include "TryConvert.h"
// The common library's tool helpers (Include/ has a ToolData.h of its own).
#include "../../common/ToolData.h"

namespace nctooldbui {

namespace {

using com::Variant;

constexpr double kCorrection = 0.75;
constexpr double kMmPerInch = 25.4;
constexpr double kMetresPerFoot = 0.3048;
constexpr int32_t kDefaultTeeth = 3;
constexpr double kDefaultTurningDiameter = 5.0;
constexpr const char* kDefaultMaterial = "Stainless steels, Martensitic";
constexpr double kDefaultHardness = 200.0;

bool IsLatheTable(const std::string& t) {
  return t == "LATHE_TURNING" || t == "LATHE_THREAD" || t == "LATHE_GROOVE" || t == "LATHE_CUT";
}

// A double entry of the record, or nothing.
std::optional<double> DoubleEntry(const CCAMToolInfo& r, const char* name) {
  const common::CCommonProperty* p = r.FindProp(name);
  if (!p || p->m_varValue.Type() != com::VarType::R8) return std::nullopt;
  return p->m_varValue.ToDouble();
}

// A numeric entry of the record, or nothing.
std::optional<double> NumberEntry(const CCAMToolInfo& r, const char* name) {
  const common::CCommonProperty* p = r.FindProp(name);
  if (!p || !p->m_varValue.IsNumeric()) return std::nullopt;
  return p->m_varValue.ToDouble();
}

// A property read through the store; nothing when the store raises or the value has
// another type.
std::optional<double> ReadDouble(const Variant& v) {
  if (v.Type() != com::VarType::R8) return std::nullopt;
  return v.ToDouble();
}

// The job's selected part, or null without one; a store that fails the read fails with its
// cause, rather than computing for the default material.
jobstore::CAMPartPtr SelectedPart(const std::shared_ptr<jobstore::NcJobStore>& store) {
  return store ? store->GetSelectedPart() : nullptr;
}

// The part's value, empty without a part; a read that fails raises its cause.
Variant PartProperty(const jobstore::CAMPartPtr& part, const char* name) {
  return part ? part->GetPropertyByName(name) : Variant();
}

double MachineFactor(double given, const char* property) {
  if (given >= 0) return given;
  // No store, no tool set or no factor scales by 1; a tool set that fails the read fails the
  // cutting data with its cause, rather than giving the speed unscaled.
  auto store = CreateJobStore();
  if (!store) return 1.0;
  if (auto toolSet = store->GetToolSet())
    if (auto v = ReadDouble(toolSet->GetPropertyByName(property))) return *v;
  return 1.0;
}

}  // namespace

std::shared_ptr<jobstore::NcJobStore> CreateJobStore() {
  // The class id is looked up once per process, as the store's callers do.
  static std::once_flag once;
  static std::string clsid;
  std::call_once(once, [] {
    clsid = com::ObjectFactory::Instance()
                .ClsidFromProgId(jobstore::progid::kNcJobStore)
                .value_or(std::string());
  });
  try {
    return com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
        clsid.empty() ? std::string(jobstore::progid::kNcJobStore) : clsid);
  } catch (const com::ComError& e) {
    // No store registered: no job to take values from. One that cannot be made fails.
    if (e.Hr() != com::REGDB_E_CLASSNOTREG) throw;
    return nullptr;
  }
}

jobstore::CAMPartPtr GetFirstPart(const std::shared_ptr<jobstore::NcJobStore>& store) {
  return store ? store->GetPartByInd(0) : nullptr;  // a read that fails raises its cause
}

std::string GetJobPartMaterial(const ToolSelectionContext& context) {
  if (!context.StockMaterial.empty()) return context.StockMaterial;
  Variant v = PartProperty(SelectedPart(CreateJobStore()), "CAM_Material");
  return v.IsString() ? v.StringRef() : std::string(kDefaultMaterial);
}

double GetJobPartHardness(const ToolSelectionContext& context) {
  if (context.Hardness > 0) return context.Hardness;
  if (context.Hardness < 0) {
    if (auto v = ReadDouble(PartProperty(SelectedPart(CreateJobStore()), "CAM_Hardness")))
      return *v;
  }
  return kDefaultHardness;
}

double GetMachineSpeedFactor(const ToolSelectionContext& context) {
  return MachineFactor(context.MachineSpeedOver, "CAM_SpeedFactor");
}
double GetMachineFeedFactor(const ToolSelectionContext& context) {
  return MachineFactor(context.MachineFeedOver, "CAM_FeedFactor");
}
double GetMachineZFeedFactor(const ToolSelectionContext& context) {
  return MachineFactor(context.MachineZFeedOver, "CAM_ZFeedFactor");
}

int CalcToolCuttingData(const CuttingDataServices& services, const int32_t* mode,
                        double& cuttingSpeed, double& feedPerTooth, CCAMToolInfo* record,
                        int32_t speedOverride, int32_t feedOverride, std::string* operationType) {
  if (!services.database || !record) return 1;
  CCAMToolInfo& r = *record;
  const std::string& table = r.DBTableName;
  // Tapping heads get no cutting data.
  if (table == "TAPPING_HEAD") return 1;
  std::string primary;
  try {
    services.database->GetPrimaryOpByTable(table, primary);
  } catch (const com::ComError&) {
    primary.clear();
  }
  if (primary.empty()) return 1;
  std::string op = common::GetFirstOpTypeFromString(primary.c_str(), ',');
  if (op.empty()) return 1;
  if (operationType) *operationType = op;
  if (!services.calculator) return 1;
  const bool turning = op == "Turning", threading = op == "Threading";
  static const ToolSelectionContext kNoContext;
  const ToolSelectionContext& context = services.context ? *services.context : kNoContext;

  double d = 0;
  int32_t teeth = kDefaultTeeth;
  // A lathe tool turns at the work's diameter, not its own: a threading insert has none,
  // which left it no spindle speed and no feed.
  const bool byBlank = turning || (threading && IsLatheTable(table));
  if (byBlank) {
    d = r.BlankSize;
  } else {
    d = common::calcGetToolDiameter(table, &r.m_Props);
    const common::CCommonProperty* t = r.FindProp("Flutes_#");
    if (!t) t = r.FindProp("Teeth_#");
    if (t) {
      // A tooth count that is no number counts as the default one.
      if (auto n = com::TryChangeType(t->m_varValue, com::VarType::I4)) teeth = n->ToI4();
    }
  }
  const bool drawingMm = common::GetCurrentDrawingUnits(nullptr) == "mm";
  const common::CCommonProperty* unitEntry = r.FindProp("ToolUnit");
  const bool toolMm =
      unitEntry && unitEntry->m_varValue.IsString() && unitEntry->m_varValue.StringRef() == "mm";
  double hardness = GetJobPartHardness(context);
  std::string toolMaterial = common::calcGetToolMaterial(&r.m_Props);
  std::string partMaterial = GetJobPartMaterial(context);

  double cutDepth = d, radialDepth = d;
  const std::optional<double> width = NumberEntry(r, "Width");
  if (turning) radialDepth = 1.0;
  if (IsLatheTable(table) && width) radialDepth = *width * 0.1;

  double f = feedPerTooth, s = cuttingSpeed, feed = 0, speed = 0, power = 0;
  // Lengths of a millimetre tool in inches; the widths and diameters that the offsets use
  // are converted like D, so a millimetre tool's offsets come out in the right size.
  const double toolScale = toolMm ? 1 / kMmPerInch : 1.0;
  if (toolMm) {
    if (!byBlank) d /= kMmPerInch;
    cutDepth /= kMmPerInch;
    radialDepth /= kMmPerInch;
  }
  if (drawingMm) {
    if (byBlank) d /= kMmPerInch;
    s /= kMetresPerFoot;
    f /= kMmPerInch;
  }
  if (threading) {
    const std::optional<double> pitch = NumberEntry(r, "Pitch");
    // A pitch of 0 or less gives no thread: nothing is computed.
    if (!pitch || !(*pitch > 0)) return 0;
    f = toolMm ? *pitch / kMmPerInch : 1 / *pitch;
  }
  if (byBlank && d <= 0) d = kDefaultTurningDiameter;
  // A carbide threading insert on the lathe: a share of the carbide turning speed, unless a
  // speed is given.
  const bool carbide = toolMaterial == "Carbide" || toolMaterial == "Coated carbide" || toolMaterial == "Ceramic";
  if (threading && byBlank && carbide && !(s > 0)) {
    if (const auto threadSpeed = common::CarbideThreadTurningSpeed(*services.database, partMaterial, hardness,
                                                                   kCorrection))
      s = *threadSpeed;
  }
  // Without a feed of its own a turning insert starts from its nose radius: the drilling
  // feed of the bar's diameter the calculator falls back on is several times what an insert
  // takes.
  if (turning && !(f > 0)) {
    const std::optional<double> radius = NumberEntry(r, "TipRadius");
    f = common::InsertFeedPerRev(radius ? *radius * toolScale : 0);
  }

  const int32_t m = mode ? *mode : 0;
  // A lathe threading insert's operations name turning too, which tells the calculator's
  // window, when it recalculates, that it threads with an insert rather than a tap.
  std::string opInOut = byBlank && threading ? primary : op;
  try {
    services.calculator->Exec(kCorrection, m < -100 ? 1 : 0, m < -300 ? 1 : 0, "in", opInOut,
                              toolMaterial, d, teeth, partMaterial, hardness, cutDepth, radialDepth,
                              f, s, feed, speed, power);
  } catch (const com::ComError& e) {
    // The calculator answers a tool, material and operation its tables hold no data for by
    // raising E_FAIL: the record keeps the database's own values, which the user sees and
    // may edit, and the answer 0 says that none were computed. Any other failure (tables
    // that cannot be read) the status line tells with why.
    if (e.Hr() == com::E_FAIL) return 0;
    ui::ShowStatus("The cutting data cannot be computed: " + com::FailureOf(e).Text() +
                       "; the tool keeps its own values.",
                   ToolDbUiString(kStrApplicationTitle));
    return 0;
  }

  double offsetBase = d;
  double rough = 0, finish = 0, stepover = 0;
  if (table == "TAPERED_END_MILL" || table == "CORNER_ROUNDING_END_MILL") {
    const auto small = DoubleEntry(r, "Small_Diameter");
    const auto large = DoubleEntry(r, "Large_Diameter");
    const auto radius = DoubleEntry(r, "Radius");
    if (small)
      offsetBase = *small * toolScale;
    else if (large && radius)
      offsetBase = (*large - 2 * *radius) * toolScale;
    else
      offsetBase = 0;
  }
  rough = offsetBase * 0.1;
  finish = offsetBase * 0.0;
  stepover = offsetBase * 0.5;
  if (turning) {
    if (width) {
      const double w = *width * toolScale;
      rough = w * 0.1;
      finish = w * 0.05;
      stepover = w * 0.1;
    } else {
      rough = 0.1;
      finish = 0.05;
      stepover = 0.1;
    }
  }
  feed = feedOverride * feed / 100;
  speed = speedOverride * speed / 100;
  if (drawingMm) {
    f *= kMmPerInch;
    feed *= kMmPerInch;
    rough *= kMmPerInch;
    finish *= kMmPerInch;
    stepover *= kMmPerInch;
    s *= kMetresPerFoot;
  }
  feedPerTooth = f;
  cuttingSpeed = s;

  r.Speed = speed;
  r.Feed = feed;
  r.SecondFeed = feed;
  if (op == "End milling" || turning) {
    r.RoughOffset = rough;
    r.FinishOffset = finish;
    r.StepoverOffset = stepover;
  } else {
    r.RoughOffset = r.FinishOffset = r.StepoverOffset = -1.0;
  }
  if (op == "End milling" || op == "Face milling" || op == "Slit milling") r.SecondFeed = feed / 2;
  r.CuttingSpeed = s;
  r.IPR_CLPT = f;
  return 1;
}

}  // namespace nctooldbui
