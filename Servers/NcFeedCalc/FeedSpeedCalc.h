#pragma once
// The cutting-data calculation behind "NcFeedCalc.FSPCalculator.1": feed per tooth, cutting
// speed, spindle speed, feed rate and spindle power of one tool doing one operation on one
// part material, from the cutting-data tables of the tool database.
//
// Every quantity is kept twice: as the caller gave it (the drawing's units) and in inch
// units (in, ft/min, in/min, hp), in which the tables are written.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MathConstants.h"
#include "NcToolDb.h"

namespace ncfeedcalc {

// Unit factors of the calculator, as the stored cutting data was computed with them.
inline constexpr double kMmPerInch = 25.4;
inline constexpr double kFeetPerMetre = 3.2808398950131235;
inline constexpr double kMetresPerFoot = 0.30479999999999996;
inline constexpr double kHpPerKw = 1.3411811888952152;
inline constexpr double kKwPerHp = 0.7456114119999999;
// The calculator turns speeds into revolutions with the full double value of π, not with
// the system's kcam::kPi, so that its figures agree with the stored cutting data.
inline constexpr double kCalculatorPi = kcam::kFullPi;

// The seven operation types the cutting-data tables know.
inline constexpr const char* kEndMilling = "End milling";
inline constexpr const char* kFaceMilling = "Face milling";
inline constexpr const char* kSlitMilling = "Slit milling";
inline constexpr const char* kDrilling = "Drilling";
inline constexpr const char* kReaming = "Reaming";
inline constexpr const char* kThreading = "Threading";
inline constexpr const char* kTurning = "Turning";

// Reader of the tool database's cutting-data tables. A missing server, row or column is
// "no value" (std::nullopt), never a number that a calculation could use.
class CToolDbTables {
 public:
  // Creates the tool-database server by class id and opens its default database; without
  // one every reader answers "no value" and Error() says why.
  CToolDbTables();
  // Reads through a server the caller has opened (none: every reader gives no value).
  explicit CToolDbTables(std::shared_ptr<nctooldb::INcToolDbObj> server);

  bool HasServer() const { return server_ != nullptr; }
  // The first failure of the server (creation, opening or a read), empty when none.
  const std::string& Error() const { return error_; }

  std::optional<double> RowValue(const std::string& table, const std::string& material,
                                 double hardness, const std::string& column);
  std::optional<double> InterpolatedValue(const std::string& table, const std::string& keyColumn,
                                          double key, const std::string& valueColumn);
  std::optional<double> DrillFeed(double diameter);
  // "DefaultHB", "MinHB" and "MaxHB" of a stock material; false when the server or the
  // material is missing (the outputs are then unchanged).
  bool MaterialHardness(const std::string& material, double& defaultHb, double& minHb,
                        double& maxHb);
  // The surface speed (ft/min) a carbide threading insert turns a thread at, lowered by
  // `correction`; "no value" without a server or a row.
  std::optional<double> CarbideThreadSpeed(const std::string& material, double hardness,
                                           double correction);
  // The "DispType" of every stock material in the server's order.
  bool StockMaterialList(std::vector<std::string>& list);

 private:
  void Fail(const std::string& what);
  template <class T, class F>
  T Read(T none, F read);

  std::shared_ptr<nctooldb::INcToolDbObj> server_;
  std::string error_;
};

class CFeedSpeedCalc {
 public:
  CFeedSpeedCalc();
  explicit CFeedSpeedCalc(std::shared_ptr<nctooldb::INcToolDbObj> server);

  void SetCorrection(double value) { correction_ = value; }
  void SetDrawingUnit(const std::string& unit) { inch_ = unit == "in"; }
  void SetOperationType(const std::string& type) { operationType_ = type; }
  void SetToolMaterial(const std::string& material);
  void SetDiameter(double value);
  void SetTeeth(int32_t value) { teeth_ = value; }
  void SetPartMaterial(const std::string& material);
  void SetHardness(double value);
  void SetCutDepth(double value);
  void SetRadialDepth(double value);
  void SetFeedPerTooth(double value);
  void SetCuttingSpeed(double value);
  void SetFeed(double value);
  void SetSpeed(double value) { speed_ = value; }
  void SetPower(double value);
  // A threading insert turned on the lathe rather than a tap: of carbide (or ceramic) it
  // threads at the carbide threading speed, not at the tables' tap speeds.
  void SetLatheInsert(bool value) { latheInsert_ = value; }

  bool IsInch() const { return inch_; }
  double Correction() const { return correction_; }
  const std::string& OperationType() const { return operationType_; }
  const std::string& ToolMaterial() const { return toolMaterial_; }
  const std::string& MaterialClass() const { return materialClass_; }
  const std::string& PartMaterial() const { return partMaterial_; }
  double Diameter() const { return diameter_; }
  int32_t Teeth() const { return teeth_; }
  double Hardness() const { return hardness_; }
  double CutDepth() const { return cutDepth_; }
  double RadialDepth() const { return radialDepth_; }
  double FeedPerTooth() const { return feedPerTooth_; }
  double CuttingSpeed() const { return cuttingSpeed_; }
  double Feed() const { return feed_; }
  double Speed() const { return speed_; }
  double Power() const { return power_; }
  double EffectiveFeed() const { return effectiveFeed_; }
  bool LatheInsert() const { return latheInsert_; }
  CToolDbTables& Tables() { return tables_; }

  // All results from the recommended data. False, with no result changed, when the
  // database has no recommended speed for the material, hardness and operation.
  bool Calculate();
  // The results after the user typed a feed or a spindle speed (the caller has zeroed what
  // is to be derived).
  void RecalculateFromEdits();
  // -1.0 when the hardness is 0 or less or the table has no answer.
  double BrinellToRockwell(double brinell);
  double RockwellToBrinell(double rockwell);

 private:
  bool IsMilling() const;
  void RecommendedData(std::optional<double>& feed, std::optional<double>& speed);
  void CalcPower();
  void DisplayResults();
  double ToInch(double v) const { return inch_ ? v : v / kMmPerInch; }
  double FromInch(double v) const { return inch_ ? v : v * kMmPerInch; }

  CToolDbTables tables_;
  bool inch_ = true;
  double correction_ = 1.0;
  std::string operationType_ = kEndMilling;
  std::string materialClass_ = "HSS";
  double diameter_ = 0.2;
  int32_t teeth_ = 4;
  std::string partMaterial_;
  double hardness_ = 200;
  double cutDepth_ = 0.2, radialDepth_ = 0.2;
  double feedPerTooth_ = 0, cuttingSpeed_ = 0, feed_ = 0, speed_ = 0, power_ = 0;
  double iDiameter_ = 0.2, iCutDepth_ = 0.2, iRadialDepth_ = 0.2;
  double iFeedPerTooth_ = 0, iCuttingSpeed_ = 0, iFeed_ = 0, iPower_ = 0;
  double effectiveFeed_ = 0;
  std::string toolMaterial_;
  std::optional<double> minHb_, maxHb_;
  bool latheInsert_ = false;
};

// The component's texts ("NcFeedCalc" string table).
std::string FeedCalcString(int32_t id);

}  // namespace ncfeedcalc
