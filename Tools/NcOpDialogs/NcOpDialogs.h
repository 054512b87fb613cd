#pragma once
// The setup-dialogs object "NcOpDialogs.CNcOpDialogs.1". As a host tool it offers the CAM
// settings commands (Start CAM Job, the Setup Wizard, the single-page setups, About and
// Help); as the dialog server of the operation commands it offers number parsing and
// formatting and the keyboard hook of a running command.
#include <cstdint>
#include <memory>
#include <string>

#include "ComError.h"
#include "HostTool.h"
#include "Object.h"
#include "Tools.h"

class QWidget;

namespace opdialogs {

inline constexpr const char* kProgId = "NcOpDialogs.CNcOpDialogs.1";
inline constexpr const char* kVersionIndependentProgId = "NcOpDialogs.CNcOpDialogs";
inline constexpr const char* kClsid = "{8904B609-592C-4495-83EE-6C8515A766D5}";

// The number of published commands, and the hidden General setup.
inline constexpr int32_t kCommandCount = 9;
inline constexpr int32_t kRunGeneralSetup = 9;

class CGeneralPage;
class CMachinePage;
class CPartPage;
class CGCodePage;
class C3DModelPage;

class CCNcOpDialogs : public com::Object, public host::IHostTool {
 public:
  CCNcOpDialogs();
  ~CCNcOpDialogs() override;
  CCNcOpDialogs(const CCNcOpDialogs&) = delete;
  CCNcOpDialogs& operator=(const CCNcOpDialogs&) = delete;

  // ---- host tool
  std::string ClassID() override { return kClsid; }
  std::string Description() override;
  int32_t GetToolInfo(com::Variant& CommandNames, com::Variant& MenuCaptions,
                      com::Variant& StatusPrompts, com::Variant& ToolTips, com::Variant& Enabled,
                      com::Variant& WantsUpdates) override;
  std::optional<host::Picture> GetPicture(bool Large, bool Mono) override;
  bool CopyBitmap() override { return true; }
  bool UpdateToolStatus(const std::shared_ptr<host::Tool>& tool, bool& Enabled,
                        bool& Checked) override;
  bool Run(const std::shared_ptr<host::Tool>& tool) override;
  bool Initialize(const std::shared_ptr<host::Tool>& tool) override;
  void Terminate(const std::shared_ptr<host::Tool>& tool) override;

  // ---- services of the dialog server
  com::HRESULT GetDoubleFromString(const std::string& text, double& value);
  com::HRESULT GetStringFromDouble(double value, std::string& text);
  // With an object: keys typed in CAM windows go to its UpdatePropertiesStatus and `id`
  // becomes the current CAM command; with null the hook ends and the id is 0.
  com::HRESULT SetKeyboardHook(const std::shared_ptr<com::Object>& command, int32_t id);
  // DoModal<Kind>Setup and DoModeless<Kind>Setup of the operation commands: the kind's
  // sheet (`shown` true once it was shown) or panel (`set` false removes it), by the row of
  // the kind table whose name is `kindName` ("Milling", "PocketMilling" ...).
  com::HRESULT DoModalSetup(std::string_view kindName, const std::shared_ptr<com::Object>& init,
                            bool& shown);
  com::HRESULT DoModelessSetup(std::string_view kindName,
                               const std::shared_ptr<com::Object>& init, bool set);
  // ApplyModeless<Kind>Setup, before a command finishes: the kind's panel applies what its
  // fields show (COperationPanel::ApplyPending); `applied` false when a check refused.
  com::HRESULT ApplyModelessSetup(std::string_view kindName, bool& applied);

  // ---- the commands
  bool RunSetupWizard();
  bool RunMachineSetup();
  bool RunGCodeSetup();
  bool RunToolSetSetup();
  bool RunPartSetup();
  bool Run3DModelingSetup();
  bool RunGeneralSetup();
  void ShowAbout();

  std::string ClassName() const override { return "CNcOpDialogs"; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

  // The state the sheets keep per object.
  int32_t StartPage() const { return m_nStartPage; }
  int32_t SheetResult() const { return m_nSheetResult; }
  bool StoreAvailable() const { return m_bStoreAvailable; }
  bool HasCachedPages() const;

 private:
  friend class SetupRunner;
  void DeletePages();

  std::unique_ptr<CGeneralPage> m_pGeneralPage;
  std::unique_ptr<CMachinePage> m_pMachinePage;
  std::unique_ptr<CPartPage> m_pPartPage;
  std::unique_ptr<QWidget> m_pToolSetPage;
  std::unique_ptr<CGCodePage> m_pGCodePage;
  std::unique_ptr<C3DModelPage> m_p3DModelPage;
  int32_t m_nStartPage = -1;
  int32_t m_nSheetResult = 0;
  bool m_bStoreAvailable = false;
};

// The command state of the keyboard hook: the current CAM command id (0 when none).
int32_t CurrentCamCommandId();
// Whether the help routing of this library is registered with the host.
bool HelpRouterRegistered();

// Registers the class under its ProgIDs and class id, the host tool and the texts.
void RegisterNcOpDialogs();

}  // namespace opdialogs
