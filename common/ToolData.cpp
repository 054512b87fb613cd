// Tool data helpers and the feed/speed checker.
#include "ToolData.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "ComError.h"
#include "CommonStrings.h"
#include "MathConstants.h"
#include "MessageSink.h"
#include "Numbers.h"
#include "ObjectFactory.h"

namespace common {

namespace {

// The π literal the system's worked numbers are computed with.
using kcam::kPi;

// A numeric column; missing or not a number counts as 0.
double Number(const CPropertyArray* props, std::string_view name) {
  const CCommonProperty* p = FindPropByName(props, name);
  return p ? static_cast<double>(*p) : 0.0;
}

std::string Text(const CPropertyArray* props, std::string_view name) {
  const CCommonProperty* p = FindPropByName(props, name);
  if (!p || p->m_varValue.IsEmpty()) return {};
  std::string text;
  return VariantToString(p->m_varValue, text, 0) ? text : std::string();
}

// Job tool properties and the tool-database columns they stand for.
struct ColumnRow {
  const char* jobProperty;
  std::initializer_list<const char*> columns;
};
const ColumnRow kColumns[] = {
    {"Diameter", {"Diameter", "Cut_Diameter", "Cutter_Diameter"}},
    {"CAM_ToolTopDiameter", {"Large_Diameter"}},
    {"CAM_ToolBottomDiameter", {"Small_Diameter", "Small_End_Diameter"}},
    {"CAM_ToolCornerRadius", {"Radius"}},
    {"Angle", {"Degree_Of_Taper"}},
    {"Flute_Length", {"Flute_Length"}},
    {"CAM_Material", {"Material"}},
    {"CAM_ToolCoating", {"Coating"}},
};

// A job tool's property; empty when missing. A tool that cannot be read raises its cause:
// a diameter read as nothing would size the feeds and speeds of another tool.
com::Variant ToolProperty(const jobstore::CAMTool& tool, std::string_view name) {
  return tool.GetPropByName(name);
}

}  // namespace

double calcGetToolDiameter(std::string_view table, const CPropertyArray* props) {
  // A table's own diameter column first, then the other names the tool database gives a
  // cutter's diameter under: a shipped table that names it otherwise (a shell mill's
  // "Cutter_Diameter") got no diameter, so no spindle speed.
  const auto first = [props](std::initializer_list<std::string_view> columns) {
    for (std::string_view c : columns)
      if (const double v = Number(props, c); v > 0) return v;
    return 0.0;
  };
  const auto diameter = [&first] { return first({"Diameter", "Cutter_Diameter", "Cut_Diameter"}); };
  if (table == "CORNER_ROUNDING_END_MILL")
    return Number(props, "Large_Diameter") - 2 * Number(props, "Radius");
  if (table == "COUNTERSINK" || table == "COUNTERSINK_CHAMFER") return Number(props, "Diameter") / 2;
  if (table == "TEE_SLOT_CUTTER") return first({"Cut_Diameter", "Cutter_Diameter", "Diameter"});
  if (table == "TAPERED_END_MILL")
    return Number(props, "Small_Diameter") +
           2 * Number(props, "Flute_Length") *
               std::sin(Number(props, "Degree_Of_Taper") / 2 * kPi / 180);
  if (table == "TAPER_REAMER")
    return (first({"Small_Diameter", "Small_End_Diameter"}) + Number(props, "Large_Diameter")) / 2;
  if (table == "THREAD_MILL") return first({"Cutter_Diameter", "Diameter", "Cut_Diameter"});
  static constexpr std::string_view kByDiameter[] = {"ANGLE_CUTTER",
                                                     "DOVETAIL_CUTTER",
                                                     "BALL_END_MILL",
                                                     "BULLNOSE_END_MILL",
                                                     "BULL_NOSE_END_MILL",
                                                     "CONVEX_CONCAVE_CUTTER",
                                                     "COUNTERBORE",
                                                     "COUNTERBORE_SPOTFACE",
                                                     "DRILL",
                                                     "FLAT_END_MILL",
                                                     "LATHE_DRILL",
                                                     "PIPE_TAP",
                                                     "SAW",
                                                     "SHELL_MILL",
                                                     "SPOT_DRILL",
                                                     "STRAIGHT_REAMER",
                                                     "TAP",
                                                     "WOODROOF_KEYSEAT_CUTTER"};
  if (std::find(std::begin(kByDiameter), std::end(kByDiameter), table) != std::end(kByDiameter))
    return diameter();
  return 0;  // lathe tools and unknown tables
}

CPropertyArray ToolColumnsOf(const jobstore::CAMTool& tool) {
  CPropertyArray props;
  for (const ColumnRow& row : kColumns) {
    const com::Variant value = ToolProperty(tool, row.jobProperty);
    for (const char* column : row.columns)
      props.push_back(std::make_unique<CCommonProperty>(column, &value, nullptr, nullptr));
  }
  return props;
}

double calcGetToolDiameter(const jobstore::CAMTool* tool) {
  if (!tool) return 0;
  const CPropertyArray props = ToolColumnsOf(*tool);
  const com::Variant table = ToolProperty(*tool, "CAM_ToolDBTable");
  return calcGetToolDiameter(table.IsString() ? table.StringRef() : std::string(), &props);
}

std::string calcGetToolMaterial(const CPropertyArray* props) {
  const std::string material = Text(props, "Material");
  if (material == "HSS" || material == "Cobalt" || material == "PM" || material == "Ceramic")
    return material;
  // The tool database names coated carbide a material of its own; read as HSS it got
  // the HSS speeds, less than half of what the insert runs at.
  if (material == "Coated carbide") return material;
  if (material == "Carbide") {
    const std::string coating = Text(props, "Coating");
    const bool uncoated = coating.empty() || coating == "None" || coating == "Uncoated";
    return uncoated ? "Carbide" : "Coated carbide";
  }
  return "HSS";
}

double InsertFeedPerRev(double noseRadiusInch) {
  constexpr double kFeedPerNoseRadius = 0.4, kMostFeed = 0.012, kPlainFeed = 0.008;
  return noseRadiusInch > 0 ? std::min(kFeedPerNoseRadius * noseRadiusInch, kMostFeed) : kPlainFeed;
}

std::optional<double> CarbideThreadTurningSpeed(nctooldb::INcToolDbObj& db, const std::string& material,
                                                double hardness, double correction) {
  constexpr double kShareOfTurning = 0.5;
  // No row for the material (empty answers): the calculator's own threading speed stands. A
  // database that fails the read fails the calculation with its cause.
  com::Variant names, values;
  db.GetRowByMaterialHardness("RECOMMENDED_FS", material, hardness, names, values);
  if (!names.IsArray() || !values.IsArray()) return std::nullopt;
  const auto& n = names.ArrayRef();
  const auto& v = values.ArrayRef();
  for (size_t i = 0; i < n.size() && i < v.size(); ++i)
    if (n[i].IsString() && n[i].StringRef() == "Carbide_Turning_Speed" && v[i].IsNumeric() &&
        v[i].ToDouble() > 0)
      return v[i].ToDouble() * kShareOfTurning * correction;
  return std::nullopt;
}

std::string calcGetToolMaterial(const jobstore::CAMTool* tool) {
  if (!tool) return calcGetToolMaterial(static_cast<const CPropertyArray*>(nullptr));
  const CPropertyArray props = ToolColumnsOf(*tool);
  return calcGetToolMaterial(&props);
}

// ---- the feed/speed checker -----------------------------------------------------------------

namespace {

bool AllPositive(double speed, double feed, double zFeed) {
  return speed > 0 && feed > 0 && zFeed > 0;
}

// A machine limit of the job's tool set: a positive double, else not set.
// No store or no tool set: the limit is not set. A store or tool set that fails the read
// fails the check with its cause: a limit read as unset would let any feed pass.
double ToolSetLimit(const char* name) {
  if (!com::ObjectFactory::Instance().IsRegistered(jobstore::progid::kNcJobStore))
    return kNotANumber;
  auto store =
      com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  if (!store) return kNotANumber;
  auto toolSet = store->GetToolSet();
  if (!toolSet) return kNotANumber;
  const com::Variant v = toolSet->GetPropertyByName(name);
  // A limit of zero or below would set every feed to it: such a machine setup limits
  // nothing.
  if (v.Type() == com::VarType::R8 && v.ToDouble() > 0) return v.ToDouble();
  return kNotANumber;
}

double OwnOrToolSet(double own, const char* name) {
  return own != kNotANumber ? own : ToolSetLimit(name);
}

// The limit as the test sees it: rounded half upward at four decimals.
double ForTest(double limit) {
  if (limit == kNotANumber) return limit;
  return std::floor((limit + 0.00005) * 10000) / 10000;
}

void Tell(int messageId) {
  std::string text;
  LoadCommonString(text, messageId);
  ui::MessageBox(text, {}, ui::Buttons::OK, ui::Icon::Warning);
}

double Lowered(double value, double limit, BOOL quiet) {
  if (!(value > limit)) return value;
  if (!quiet) Tell(57346);
  return limit;
}

}  // namespace

CWfcFSChecker::CWfcFSChecker(double speed, double feed, double zFeed) {
  SetBounds(speed, feed, zFeed);
}

BOOL CWfcFSChecker::SetBounds(double speed, double feed, double zFeed) {
  if (!AllPositive(speed, feed, zFeed)) return 0;
  m_dMaxSpeed = speed;
  m_dMaxFeed = feed;
  m_dMaxZFeed = zFeed;
  return 1;
}

void CWfcFSChecker::SetRetractionInsertionFeed(double* retraction, double* insertion,
                                               double* ratio) {
  m_pRetractionFeed = retraction;
  m_pInsertionFeed = insertion;
  m_pRetractionRatio = ratio;
}

double CWfcFSChecker::GetMachineMaxSpeed() const {
  return OwnOrToolSet(m_dMaxSpeed, "CAM_MaxSpeed");
}
double CWfcFSChecker::GetMachineMaxFeed() const {
  return OwnOrToolSet(m_dMaxFeed, "CAM_MaxFeed_XY");
}
double CWfcFSChecker::GetMachineMaxZFeed() const {
  return OwnOrToolSet(m_dMaxZFeed, "CAM_MaxFeed_Z");
}

double CWfcFSChecker::CheckCNCSpeed(double value, BOOL quiet) const {
  return Lowered(value, GetMachineMaxSpeed(), quiet);
}
double CWfcFSChecker::CheckCNCFeed(double value, BOOL quiet) const {
  return Lowered(value, GetMachineMaxFeed(), quiet);
}
double CWfcFSChecker::CheckCNCZFeed(double value, BOOL quiet) const {
  return Lowered(value, GetMachineMaxZFeed(), quiet);
}

BOOL CWfcFSChecker::CheckCNCFeedSpeed(std::string_view kind, double& a, double& b, double& c,
                                      BOOL quiet, int messageId) {
  const double speed = GetMachineMaxSpeed(), feed = GetMachineMaxFeed(),
               zFeed = GetMachineMaxZFeed();
  const double tS = ForTest(speed), tF = ForTest(feed), tZ = ForTest(zFeed);
  bool exceeded = false;
  if (kind == "End milling" || kind == "Face milling" || kind == "Slit milling") {
    exceeded = a > tF || b > tZ || c > tS;
    if (exceeded) {
      c = Lowered(c, speed, 1);
      a = Lowered(a, feed, 1);
      b = Lowered(b, zFeed, 1);
    }
  } else if (kind == "Drilling" || kind == "Reaming") {
    exceeded = a > tZ || c > tS;
    if (exceeded) {
      c = Lowered(c, speed, 1);
      a = Lowered(a, zFeed, 1);
      b = Lowered(b, zFeed, 1);
    }
  } else if (kind == "Threading") {
    exceeded = a > tZ || c > tS || (m_pRetractionFeed && *m_pRetractionFeed > tZ) ||
               (m_pInsertionFeed && *m_pInsertionFeed > tZ);
    if (exceeded) {
      // The three values of a thread are tied (feed = pitch × speed): each step scales
      // them together, so their ratios stay and none is raised.
      if (c > speed) {
        const double k = speed / c;
        c = speed;
        a *= k;
        b *= k;
      }
      if (a >= feed && a > 0) {
        const double k = feed / a;
        a = feed;
        c *= k;
        b *= k;
      }
      if (b >= zFeed && b > 0) {
        const double k = zFeed / b;
        b = zFeed;
        a *= k;
        c *= k;
      }
      if (m_pRetractionFeed && m_pInsertionFeed && m_pRetractionRatio) {
        double& retraction = *m_pRetractionFeed;
        double& insertion = *m_pInsertionFeed;
        const double r = *m_pRetractionRatio;
        if (r > 1) {
          retraction = std::min(retraction, zFeed);
          insertion = std::min(insertion, retraction / r);
        } else if (r < 1) {
          insertion = std::min(insertion, zFeed);
          retraction = std::min(retraction, insertion * r);
        } else {
          retraction = std::min(retraction, zFeed);
          insertion = std::min(insertion, zFeed);
        }
      }
    }
  } else if (kind == "Turning") {
    exceeded = a > tF || c > tS;
    if (exceeded) {
      c = Lowered(c, speed, 1);
      a = Lowered(a, feed, 1);
    }
  } else {
    return 1;
  }
  if (exceeded && !quiet) Tell(messageId);
  return exceeded ? 0 : 1;
}

}  // namespace common
