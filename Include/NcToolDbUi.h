#pragma once
// The two interfaces behind the tool-store windows, with their ids:
//  - INcToolDbUiObj of "NcToolDbUi.NcToolDbUiObj.1", the tool-database dialogs object that the
//    setup sheet and the palette use to let the user choose a database tool for the job;
//  - _Calculator of "NcFeedCalc.FSPCalculator.1", the feeds-and-speeds calculator.
// Both answer in C++ and by name (Invoke, out arguments written back into the vector).
#include <cstdint>
#include <memory>
#include <string>

#include "NcJobStore.h"
#include "NcToolDb.h"
#include "Object.h"

namespace nctooldbui {

inline constexpr const char* kToolDbUiProgId = "NcToolDbUi.NcToolDbUiObj.1";
inline constexpr const char* kToolDbUiVersionIndependentProgId = "NcToolDbUi.NcToolDbUiObj";
inline constexpr const char* kToolDbUiDescription = "NcToolDbUiObj Class";
inline constexpr const char* kToolDbUiClsid = "{79B36CD4-0E0F-4BE5-BC00-3C4E64B111BE}";
inline constexpr const char* kINcToolDbUiObjIid = "{A200961E-6ACA-4CE1-97E6-180F170F55E4}";
inline constexpr const char* kToolDbUiTypeLibId = "{1C0954F8-55FE-42F4-8C60-958F6E1484AF}";
inline constexpr int32_t kDispIdSetNcToolDb = 1;
inline constexpr int32_t kDispIdRunToolSelection = 2;

// The one failure text of the object's methods.
inline constexpr const char* kToolDbUiError = "WFC DBDlg Error";

// The stored queries that list the tool kinds of a milling and of a lathe job.
inline constexpr const char* kMillToolTypesQuery = "Q_MILL_TOOLTYPES";
inline constexpr const char* kLatheToolTypesQuery = "Q_LATHE_TOOLTYPES";

// Window handles as automation passes them: 0 names no window.
using WindowHandle = int64_t;

class INcToolDbUiObj : public com::Object {
 public:
  // Hands the object the tool database that all its dialogs use. Only the first call with
  // an object takes effect; a null object or any later call throws ComError(E_FAIL,
  // "WFC DBDlg Error") with the object's ProgID as source.
  virtual void SetNcToolDb(const std::shared_ptr<nctooldb::INcToolDbObj>& pNcToolDb) = 0;

  // Lets the user choose a tool of the database for the job tool `pCAMTool` (in and out,
  // may be null). The cutting context (material, hardness, overrides, limits) is taken first,
  // even when the call then fails for want of a database (ComError E_FAIL "WFC DBDlg
  // Error"). A null stock material or query leaves the earlier material, respectively no
  // query. Limits of 0 or less keep the earlier ones.
  virtual void RunToolSelection(const jobstore::CAMToolSetPtr& pCAMToolSet,
                                jobstore::CAMToolPtr& pCAMTool, WindowHandle hwndToolsSetList,
                                WindowHandle hwndParent, const std::string* bstrStockMaterial,
                                double fHardness, double fMachineSpeedOver, double fMachineFeedOver,
                                double fMachineZFeedOver, double fMachineMaxFeed,
                                double fMachineMaxZFeed, double fMachineMaxSpeed,
                                const std::string* bstrToolTypeQuery,
                                double PartBlankBodyWidh_Diam) = 0;
};

}  // namespace nctooldbui

namespace ncfeedcalc {

inline constexpr const char* kCalculatorProgId = "NcFeedCalc.FSPCalculator.1";
inline constexpr const char* kCalculatorVersionIndependentProgId = "NcFeedCalc.FSPCalculator";
inline constexpr const char* kCalculatorDescription = "FSPCalculator Class";
inline constexpr const char* kCalculatorClsid = "{1FACEBFC-E039-4C6F-AA61-1CCC9B29575F}";
inline constexpr const char* kICalculatorIid = "{5B87BA6A-C25D-4BF4-8F04-271E63B00E43}";
inline constexpr const char* kFeedCalcTypeLibId = "{1481663E-DEA3-4FB8-8862-F2A987A1B483}";
inline constexpr int32_t kDispIdExec = 0x60030000;
inline constexpr int32_t kDispIdBrinellRockwell = 0x60030001;

class _Calculator : public com::Object {
 public:
  // Computes the cutting data of one tool. The silent path (bShow 0) writes back the feed
  // per tooth, cutting speed, feed, spindle speed and power; when the database holds no
  // cutting data for the material and operation it throws ComError(E_FAIL) "no cutting
  // data for <material>, <operation>" and writes nothing back; when the tables that hold
  // them could not be read, ComError(E_UNEXPECTED) with that text and the read's cause.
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

}  // namespace ncfeedcalc
