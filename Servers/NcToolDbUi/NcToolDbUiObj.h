#pragma once
// The tool-database dialogs object "NcToolDbUi.NcToolDbUiObj.1" and its module: the one object
// of the process (a singleton factory), the state its dialogs share (the database, the
// cutting context of the last selection, the feed/speed checker, the profile, the
// calculator), the component's texts, and the seam through which the selection dialog runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "CuttingData.h"
#include "NcToolDbUi.h"
#include "ProfileInfo.h"
// The common library's tool helpers (Include/ has a ToolData.h of its own).
#include "../../common/ToolData.h"

namespace nctooldbui {

// Texts of the component's string table.
inline constexpr int32_t kStrProjectName = 100;         // "NcToolDbUi"
inline constexpr int32_t kStrApplicationTitle = 57344;  // "Kelvor CAM"
inline constexpr int32_t kStrNoSelectionDialog = 57400;

// What the selection dialog is given (besides the object's shared state).
struct ToolSelectionInputs {
  // The stored query that lists the tool kinds to offer; empty offers all.
  std::string query;
  // Width or diameter of the part blank, for the default cutting values of a chosen tool.
  double blankSize = 0;
  // The caller's list of the tool set's tools (0 = none) and the dialog's owner (0 = the
  // default owner).
  WindowHandle toolsSetList = 0;
  WindowHandle owner = 0;
  // The job tool the dialog fills with the chosen tool (may hold null).
  jobstore::CAMToolPtr* tool = nullptr;
};

class CNcToolDbUiObj;
// Runs the selection dialog modally. Its outcome reaches the caller through the job tool and
// the list window; a ComError it raises is the call's result.
using ToolSelectionRunner = std::function<void(CNcToolDbUiObj&, const ToolSelectionInputs&)>;
// Installs the runner (the dialog, or a test's recorder) and returns the one it replaces.
// Without one, RunToolSelection fails with "the tool selection dialog is not available".
ToolSelectionRunner SetToolSelectionRunner(ToolSelectionRunner runner);

class CNcToolDbUiObj : public INcToolDbUiObj {
 public:
  CNcToolDbUiObj();
  std::string ClassName() const override { return kToolDbUiProgId; }

  void SetNcToolDb(const std::shared_ptr<nctooldb::INcToolDbObj>& pNcToolDb) override;
  void RunToolSelection(const jobstore::CAMToolSetPtr& pCAMToolSet, jobstore::CAMToolPtr& pCAMTool,
                        WindowHandle hwndToolsSetList, WindowHandle hwndParent,
                        const std::string* bstrStockMaterial, double fHardness,
                        double fMachineSpeedOver, double fMachineFeedOver, double fMachineZFeedOver,
                        double fMachineMaxFeed, double fMachineMaxZFeed, double fMachineMaxSpeed,
                        const std::string* bstrToolTypeQuery,
                        double PartBlankBodyWidh_Diam) override;
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

  // The cutting data of a record with the object's database, calculator and context.
  int CalcToolCuttingData(const int32_t* mode, double& cuttingSpeed, double& feedPerTooth,
                          CCAMToolInfo* record, int32_t speedOverride, int32_t feedOverride,
                          std::string* operationType = nullptr);

  const std::shared_ptr<nctooldb::INcToolDbObj>& ToolDatabase() const { return database_; }
  const ToolSelectionContext& Context() const { return context_; }
  common::CWfcFSChecker& FeedSpeedChecker() { return checker_; }
  CNcToolDbUiProfileInfo& Profile() { return profile_; }
  const std::shared_ptr<ncfeedcalc::_Calculator>& Calculator() const { return calculator_; }

 private:
  std::shared_ptr<nctooldb::INcToolDbObj> database_;
  ToolSelectionContext context_;
  common::CWfcFSChecker checker_;
  CNcToolDbUiProfileInfo profile_;
  std::shared_ptr<ncfeedcalc::_Calculator> calculator_;
};

// Registers the dialogs object (one shared object for every creation, by ProgID,
// version-independent ProgID or class id) and the component's texts.
void RegisterNcToolDbUi();

// Loads a text of the component: the language file's, else the component's own. False when
// neither has it (the text is then unchanged).
bool LoadLangString(std::string& text, int32_t id);
// Shows a message box with a text of the component; the button pressed.
int LangMessageBox(int32_t id, uint32_t style);

}  // namespace nctooldbui
