#pragma once
// The feeds-and-speeds calculator component: the class "NcFeedCalc.FSPCalculator.1" with
// its interface _Calculator, its ids and texts. The calculator answers in C++ and by name
// (Invoke "Exec" and "BrinellRockwell", out arguments written back into the vector).
#include <cstdint>
#include <functional>
#include <string>

#include "Object.h"

namespace ncfeedcalc {

inline constexpr const char* kComponent = "NcFeedCalc";
inline constexpr const char* kCalculatorProgId = "NcFeedCalc.FSPCalculator.1";
inline constexpr const char* kCalculatorVersionIndependentProgId = "NcFeedCalc.FSPCalculator";
inline constexpr const char* kCalculatorDescription = "FSPCalculator Class";
inline constexpr const char* kCalculatorClsid = "{1FACEBFC-E039-4C6F-AA61-1CCC9B29575F}";
inline constexpr const char* kICalculatorIid = "{5B87BA6A-C25D-4BF4-8F04-271E63B00E43}";
inline constexpr const char* kFeedCalcTypeLibId = "{1481663E-DEA3-4FB8-8862-F2A987A1B483}";
inline constexpr int32_t kDispIdExec = 0x60030000;
inline constexpr int32_t kDispIdBrinellRockwell = 0x60030001;

// Texts of the component's string table.
inline constexpr int32_t kStrDefaultPartMaterial =
    106;  // "Free-machining stainless steels, Austenitic"
inline constexpr int32_t kStrHss = 112;
inline constexpr int32_t kStrCoatedCarbide = 122;
inline constexpr int32_t kStrCeramic = 123;
inline constexpr int32_t kStrCarbide = 125;
inline constexpr int32_t kStrNoCuttingData = 130;  // "no cutting data for %s, %s"
inline constexpr int32_t kStrNoDialog = 131;

class _Calculator : public com::Object {
 public:
  // Computes the cutting data of one tool. The silent path (bShow 0) writes back the feed
  // per tooth, cutting speed, feed, spindle speed and power; when the database holds no
  // cutting data for the material and operation it throws ComError(E_FAIL) "no cutting
  // data for <material>, <operation>" and writes nothing back.
  virtual void Exec(double dblCorrction, int32_t bShow, int32_t bOneOnly,
                    const std::string& bstrDrawingUnit, std::string& pbstrOperationType,
                    std::string& pbstrToolMaterial, double& pdblToolDiameter,
                    int32_t& plTeethNumber, std::string& pbstrPartMaterial, double& pdblHardness,
                    double& pdblCutDepth, double& pdblCutRadialDepth, double& pdblFeedPerTooth,
                    double& pdblCuttingSpeed, double& pdblFeed, double& pdblSpeed,
                    double& pdblPower) = 0;
  // Fills Rockwell from Brinell, or (when that gives nothing) Brinell from Rockwell.
  virtual void BrinellRockwell(double& Brinell, double& Rockwell) = 0;
};

// Registers the calculator under its ProgID, version-independent ProgID and class id, and
// the component's texts.
void RegisterNcFeedCalc();

}  // namespace ncfeedcalc
