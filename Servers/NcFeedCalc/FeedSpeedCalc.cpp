// The cutting-data calculation and its table reader (see FeedSpeedCalc.h).
#include "FeedSpeedCalc.h"

#include <cmath>

#include "../../common/ToolData.h"
#include "ComError.h"
#include "Lingo.h"
#include "NcFeedCalc.h"
#include "ObjectFactory.h"

namespace ncfeedcalc {

namespace {

using com::Variant;

// The value of a named field of a name/value pair, read as a number; "no value" for a
// missing field, a null or a text that is no number.
std::optional<double> NumberField(const Variant& names, const Variant& values,
                                  const std::string& name) {
  // The two arrays run in parallel: the field at an index in one has its value at the same index
  // in the other, and a longer array's surplus is ignored. Names match with case, and the first
  // match decides, so a later duplicate is not looked at.
  if (!names.IsArray() || !values.IsArray()) return std::nullopt;
  const auto& n = names.ArrayRef();
  const auto& v = values.ArrayRef();
  for (size_t i = 0; i < n.size() && i < v.size(); ++i) {
    if (!n[i].IsString() || n[i].StringRef() != name) continue;
    if (v[i].IsNumeric()) return v[i].ToDouble();
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// Runs one read of the server; without a server, or when it fails (the failure kept for
// the caller's message), the read answers `none`.
template <class T, class F>
T CToolDbTables::Read(T none, F read) {
  if (!server_) return none;
  try {
    // A ComError ends here and turns into `none`; other exception types pass through to the
    // caller. Whatever the callback had already written to captured variables stays written.
    return read(*server_);
  } catch (const com::ComError& e) {
    Fail(e.Description());
    return none;
  }
}

// ---- Table reader ------------------------------------------------------------------------

CToolDbTables::CToolDbTables() {
  try {
    server_ =
        com::ObjectFactory::Instance().CreateAs<nctooldb::INcToolDbObj>(nctooldb::kToolDbClsid);
    server_->OpenDefaultDataBase();
  } catch (const com::ComError& e) {
    // Dropping the server after a failed open makes later reads take the no-server path instead of
    // calling an object that has no database.
    server_.reset();
    Fail(e.Description());
  }
}

CToolDbTables::CToolDbTables(std::shared_ptr<nctooldb::INcToolDbObj> server)
    : server_(std::move(server)) {}

void CToolDbTables::Fail(const std::string& what) {
  // The first failure wins, so the message names the original cause and not an error that followed
  // from it.
  if (error_.empty()) error_ = what;
}

std::optional<double> CToolDbTables::RowValue(const std::string& table, const std::string& material,
                                              double hardness, const std::string& column) {
  return Read<std::optional<double>>(std::nullopt, [&](nctooldb::INcToolDbObj& db) {
    Variant names, values;
    db.GetRowByMaterialHardness(table, material, hardness, names, values);
    return NumberField(names, values, column);
  });
}

// Linear interpolation between the two rows the server picks for `key`. With rows (0.01, 1.0) and
// (0.02, 0.8), key 0.015 gives 1.0 + 0.005 * 0.2 / -0.01 = 0.9. The key is not clamped, so one
// outside the two rows continues their line.
std::optional<double> CToolDbTables::InterpolatedValue(const std::string& table,
                                                       const std::string& keyColumn, double key,
                                                       const std::string& valueColumn) {
  return Read<std::optional<double>>(
      std::nullopt, [&](nctooldb::INcToolDbObj& db) -> std::optional<double> {
        Variant names, row1, row2;
        db.GetFactorByTable(table, key, names, row1, row2);
        auto x1 = NumberField(names, row1, keyColumn), x2 = NumberField(names, row2, keyColumn);
        auto y1 = NumberField(names, row1, valueColumn), y2 = NumberField(names, row2, valueColumn);
        if (!x1 || !x2 || !y1 || !y2) return std::nullopt;
        // Two rows with the same key would divide by zero below; either row will do as the answer,
        // and the first is taken.
        if (*x1 == *x2) return *y1;
        return *y1 + (key - *x1) * (*y1 - *y2) / (*x1 - *x2);
      });
}

// The feed depends on the diameter in inches alone; it is read from the "Soft" column whatever the
// part material.
std::optional<double> CToolDbTables::DrillFeed(double diameter) {
  return Read<std::optional<double>>(std::nullopt, [&](nctooldb::INcToolDbObj& db) {
    Variant names, values;
    db.GetChosenDrillFeed(diameter, names, values);
    return NumberField(names, values, "Soft");
  });
}

// The correction is handed on to the shared function, which is why Calculate leaves its own
// correction step out for threading.
std::optional<double> CToolDbTables::CarbideThreadSpeed(const std::string& material,
                                                        double hardness, double correction) {
  if (!server_) return std::nullopt;
  return common::CarbideThreadTurningSpeed(*server_, material, hardness, correction);
}

bool CToolDbTables::MaterialHardness(const std::string& material, double& defaultHb, double& minHb,
                                     double& maxHb) {
  return Read(false, [&](nctooldb::INcToolDbObj& db) {
    Variant names, values;
    db.GetStockMaterialByName(material, names, values);
    auto d = NumberField(names, values, "DefaultHB"), lo = NumberField(names, values, "MinHB"),
         hi = NumberField(names, values, "MaxHB");
    // All three numbers must be present before an output is written, so on false the caller's
    // variables are unchanged.
    if (!d || !lo || !hi) return false;
    defaultHb = *d;
    minHb = *lo;
    maxHb = *hi;
    return true;
  });
}

// Appends to `list` without clearing it. The result tells whether there is a server, not whether
// the read succeeded: after a failure midway the names gathered so far remain and the result is
// still true.
bool CToolDbTables::StockMaterialList(std::vector<std::string>& list) {
  if (!server_) return false;
  Read(false, [&](nctooldb::INcToolDbObj& db) {
    Variant names, values;
    db.GetFirstStockMaterial(names, values);
    while (values.IsArray()) {
      const auto& n = names.ArrayRef();
      for (size_t i = 0; i < n.size() && i < values.ArrayRef().size(); ++i)
        if (n[i].IsString() && n[i].StringRef() == "DispType")
          list.push_back(values.ArrayRef()[i].ToString());
      // Cleared before each call so that the loop ends when the server delivers no further row;
      // otherwise the previous row would still be an array and be added again. The field names
      // come from the first row and serve for the others.
      values = Variant();
      db.GetNextStockMaterial(values);
    }
    return true;
  });
  return true;
}

// ---- Calculation -------------------------------------------------------------------------

CFeedSpeedCalc::CFeedSpeedCalc()
    : partMaterial_(FeedCalcString(kStrDefaultPartMaterial)),
      toolMaterial_(FeedCalcString(kStrHss)) {}

CFeedSpeedCalc::CFeedSpeedCalc(std::shared_ptr<nctooldb::INcToolDbObj> server)
    : tables_(std::move(server)),
      partMaterial_(FeedCalcString(kStrDefaultPartMaterial)),
      toolMaterial_(FeedCalcString(kStrHss)) {}

// Ceramic shares the coated carbide class, and a name that matches none of the known texts counts
// as HSS. RecommendedData picks its column prefix by this class.
void CFeedSpeedCalc::SetToolMaterial(const std::string& material) {
  toolMaterial_ = material;
  if (material == FeedCalcString(kStrCoatedCarbide) || material == FeedCalcString(kStrCeramic))
    materialClass_ = "Coated carbide";
  else if (material == FeedCalcString(kStrCarbide))
    materialClass_ = "Uncoated carbide";
  else
    materialClass_ = "HSS";
}

// Like the setters below, keeps two values: the one in the user's units and an inch one with the
// `i` prefix, which the calculation works on.
void CFeedSpeedCalc::SetDiameter(double value) {
  diameter_ = value;
  iDiameter_ = ToInch(value);
}

// A material that is found replaces the current hardness with its default, so a hardness of one's
// own has to be set after the material. If the lookup fails, hardness and limits stay as they
// were.
void CFeedSpeedCalc::SetPartMaterial(const std::string& material) {
  partMaterial_ = material;
  double d = hardness_, lo = 0, hi = 0;
  if (tables_.MaterialHardness(material, d, lo, hi)) {
    hardness_ = d;
    minHb_ = lo;
    maxHb_ = hi;
  }
}

// Limits apply once a material has supplied them: with 100 to 200, an entry of 250 is stored as
// 200.
void CFeedSpeedCalc::SetHardness(double value) {
  if (minHb_ && value < *minHb_) value = *minHb_;
  if (maxHb_ && value > *maxHb_) value = *maxHb_;
  hardness_ = value;
}

void CFeedSpeedCalc::SetCutDepth(double value) {
  cutDepth_ = value;
  iCutDepth_ = ToInch(value);
}

void CFeedSpeedCalc::SetRadialDepth(double value) {
  radialDepth_ = value;
  iRadialDepth_ = ToInch(value);
}

// Zero means "not given": Calculate then fills in a feed from the tables.
void CFeedSpeedCalc::SetFeedPerTooth(double value) {
  feedPerTooth_ = value;
  iFeedPerTooth_ = ToInch(value);
}

// Held in ft/min internally, m/min being converted. Zero again leaves the choice to Calculate.
void CFeedSpeedCalc::SetCuttingSpeed(double value) {
  cuttingSpeed_ = value;
  iCuttingSpeed_ = inch_ ? value : value * kFeetPerMetre;
}

void CFeedSpeedCalc::SetFeed(double value) {
  feed_ = value;
  iFeed_ = ToInch(value);
}

void CFeedSpeedCalc::SetPower(double value) {
  power_ = value;
  iPower_ = inch_ ? value : value * kHpPerKw;
}

bool CFeedSpeedCalc::IsMilling() const {
  return operationType_ == kEndMilling || operationType_ == kFaceMilling ||
         operationType_ == kSlitMilling;
}

// `feed` goes both ways. For threading it brings in the pitch in inches, which selects the column
// and is left as it is; for milling it is overwritten with the table's feed. Drilling, reaming and
// turning leave it alone.
void CFeedSpeedCalc::RecommendedData(std::optional<double>& feed, std::optional<double>& speed) {
  const std::string prefix = materialClass_ == "HSS" ? "HSS_" : "Carbide_";
  std::string feedColumn, speedColumn;
  const std::string& op = operationType_;
  if (op == kEndMilling) {
    feedColumn = prefix + "End_Feed";
    speedColumn = prefix + "Mill_Speed";
  } else if (op == kFaceMilling) {
    feedColumn = prefix + "Face_Feed";
    speedColumn = prefix + "Mill_Speed";
  } else if (op == kSlitMilling) {
    feedColumn = prefix + "Slit_Feed";
    speedColumn = prefix + "Mill_Speed";
  } else if (op == kDrilling) {
    speedColumn = prefix + "Drill_Speed";
  } else if (op == kReaming) {
    speedColumn = prefix + "Reamer_Speed";
  } else if (op == kThreading) {
    double pitch = feed.value_or(0.0);
    // Finer pitches get higher column numbers, and a pitch on a limit belongs to the coarser
    // class: 0.05 reads "Threading_Speed2", 0.0625 reads "Threading_Speed1".
    int pitchClass = pitch < 0.04 ? 3 : pitch < 0.0625 ? 2 : pitch < 0.125 ? 1 : 0;
    speedColumn = "Threading_Speed" + std::to_string(pitchClass);
  } else if (op == kTurning) {
    speedColumn = prefix + "Turning_Speed";
  } else {
    // An unknown operation leaves the speed at the 0 Calculate passed in, which ends the
    // calculation there.
    return;
  }
  if (!feedColumn.empty())
    feed = tables_.RowValue("RECOMMENDED_FS", partMaterial_, hardness_, feedColumn);
  speed = tables_.RowValue("RECOMMENDED_FS", partMaterial_, hardness_, speedColumn);
}

bool CFeedSpeedCalc::Calculate() {
  const bool threading = operationType_ == kThreading, turning = operationType_ == kTurning;
  std::optional<double> feed = 0.0, speed = 0.0;
  if (threading) feed = iFeedPerTooth_;
  RecommendedData(feed, speed);
  if (threading && latheInsert_ && materialClass_ != "HSS")
    if (const auto insert = tables_.CarbideThreadSpeed(partMaterial_, hardness_, correction_))
      speed = *insert;
  // A table without the value, or one that holds 0, gives no cutting data: nothing changes.
  if (!speed || *speed == 0.0) return false;
  if (correction_ != 1.0 && !threading) {
    // The corrected speed goes down to a multiple of 5 after adding 3.
    double s = std::trunc(*speed * correction_ + 3);
    // For example 90 * 0.75 = 67.5, plus 3 and truncated is 70, which stays 70; 88 * 0.75 = 66
    // becomes 69 and drops to 65.
    speed = s - std::fmod(s, 5.0);
  }
  if (turning) feed = iFeedPerTooth_;
  // Drilling and reaming get their feed here, since they have no feed column; other operations
  // come here when their feed is missing or 0.
  if (!feed || *feed == 0.0) feed = tables_.DrillFeed(iDiameter_);
  double f = feed.value_or(0.0);
  double v = *speed;

  effectiveFeed_ = f;
  // A feed already set beats the table's. A table feed is stored as if entered, so the next call
  // keeps it until the feed is set to 0 again.
  if (iFeedPerTooth_ != 0.0)
    effectiveFeed_ = iFeedPerTooth_;
  else
    iFeedPerTooth_ = f;
  // Both factors scale only the recommended speed `v`, which has no effect if a cutting speed is
  // already set. The feed factor needs effectiveFeed_, settled just above.
  if (turning) {
    // Missing factors leave the speed as recommended.
    v *= tables_.InterpolatedValue("T5_FEED", "FEED", effectiveFeed_, "FEED_FACTOR").value_or(1.0);
    v *=
        tables_.InterpolatedValue("T5_DEPTH", "DEPTH", iRadialDepth_, "DEPTH_FACTOR").value_or(1.0);
  }
  if (iCuttingSpeed_ == 0.0) iCuttingSpeed_ = v;
  // Revolutions per minute from ft/min and inches: 100 ft/min on a 0.5 in diameter gives 1200 /
  // 0.5 / pi, about 764. At 0.002 in per tooth and 4 milling teeth the feed is then about 6.1
  // in/min.
  speed_ = iDiameter_ == 0.0 ? 0.0 : iCuttingSpeed_ * 12.0 / iDiameter_ / kCalculatorPi;
  iFeed_ = effectiveFeed_ * speed_;
  if (teeth_ <= 0) teeth_ = 1;
  if (IsMilling()) iFeed_ *= teeth_;
  // Power comes after speed and feed because it is computed from them, and the conversion to
  // display units comes last to pick up all results.
  CalcPower();
  DisplayResults();
  return true;
}

// Works from the spindle speed and feed as edited, where Calculate starts from the tables.
// Threading and turning hold the feed per revolution and derive the feed; the other operations
// hold the feed and derive the feed per tooth.
void CFeedSpeedCalc::RecalculateFromEdits() {
  const bool threading = operationType_ == kThreading, turning = operationType_ == kTurning;
  if (teeth_ <= 0 || threading || turning || operationType_ == kDrilling ||
      operationType_ == kReaming)
    teeth_ = 1;
  if (threading || turning) {
    if (speed_ != 0.0)
      iFeed_ = teeth_ * iFeedPerTooth_ * speed_;
    else if (iFeedPerTooth_ != 0.0)
      speed_ = iFeed_ / teeth_ / iFeedPerTooth_;
    else
      speed_ = 0.0;
  } else {
    // At 12 in/min, 4 teeth and 600 rpm this gives 0.005 in; a standing spindle gives 0 instead of
    // a division by zero.
    iFeedPerTooth_ = speed_ != 0.0 ? iFeed_ / teeth_ / speed_ : 0.0;
  }
  // The inverse of the spindle speed formula in Calculate.
  iCuttingSpeed_ = speed_ * iDiameter_ * kCalculatorPi / 12.0;
  CalcPower();
  DisplayResults();
}

void CFeedSpeedCalc::CalcPower() {
  const std::string& op = operationType_;
  double wear = 1.0;
  if (op == kSlitMilling || op == kEndMilling)
    wear = 1.1;
  else if (op == kFaceMilling)
    wear = 1.25;
  else if (op == kDrilling || op == kReaming || op == kThreading)
    wear = 1.3;
  // The chip-thickness factors are keyed by the feed per tooth (milling) or per revolution,
  // as the tables are written.
  if (IsMilling() || op == kTurning) {
    auto kp = tables_.RowValue("T24_27_30_31", partMaterial_, hardness_, "Kp");
    auto c = tables_.InterpolatedValue("T25", "Feed", effectiveFeed_, "C");
    // Without a factor the power keeps its previous value.
    if (!kp || !c) return;
    // Removal rate in in^3/min; for turning from the cutting speed in ft/min.
    double q = IsMilling() ? iFeed_ * iRadialDepth_ * iCutDepth_
                           : 12.0 * iCuttingSpeed_ * effectiveFeed_ * iRadialDepth_;
    // With turning at 100 ft/min, feed 0.01 in and depth 0.1 in, `q` is 12 * 100 * 0.01 * 0.1 =
    // 1.2 in^3/min. Turning keeps a wear factor of 1.0.
    iPower_ = *kp * *c * q * wear;
  } else if (op == kDrilling || op == kReaming || op == kThreading) {
    auto kd = tables_.RowValue("T24_27_30_31", partMaterial_, hardness_, "Kd");
    auto ff = tables_.InterpolatedValue("T33", "Feed", effectiveFeed_, "Ff");
    auto fm = tables_.InterpolatedValue("T34", "Diameter", iDiameter_, "Fm");
    if (!kd || !ff || !fm) return;
    // Power is proportional to the spindle speed here, so a speed of 0 gives no power.
    iPower_ = *kd * *ff * *fm * 1.04 * wear * speed_ / 63.025;
  }
}

// The reverse of the setters: inch results go back to the user's units. speed_ is the same in both
// systems and needs no conversion.
void CFeedSpeedCalc::DisplayResults() {
  feedPerTooth_ = FromInch(iFeedPerTooth_);
  cuttingSpeed_ = inch_ ? iCuttingSpeed_ : iCuttingSpeed_ * kMetresPerFoot;
  feed_ = FromInch(iFeed_);
  power_ = inch_ ? iPower_ : iPower_ * kKwPerHp;
}

// -1 stands for "no equivalent", both for input that is not positive and for a failed lookup. Each
// direction has its own table, so converting there and back need not return the starting number.
double CFeedSpeedCalc::BrinellToRockwell(double brinell) {
  if (brinell <= 0) return -1.0;
  return tables_.InterpolatedValue("HARDNESS_BRC", "Brinell", brinell, "Rockwell").value_or(-1.0);
}

double CFeedSpeedCalc::RockwellToBrinell(double rockwell) {
  if (rockwell <= 0) return -1.0;
  return tables_.InterpolatedValue("HARDNESS_RCB", "Rockwell", rockwell, "Brinell").value_or(-1.0);
}

}  // namespace ncfeedcalc
