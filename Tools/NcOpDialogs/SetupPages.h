#pragma once
// The pages of the CAM setup sheet: General, Machine, Part, G-Code and 3D Modeling, with
// the functions that load them from the job and save them into it. Members are public, as
// the sheet procedures and the pages of one wizard read each other's.
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "SetupPage.h"
#include "StoreAccess.h"

class CGCodeSystem;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QTableWidget;
class QTableWidgetItem;

namespace opdialogs {

// The texts "in" and "IPM" of a page, or "mm" and "MMPM" in a metric drawing.
void SetUnitLabels(QWidget* page, bool metric);

// ---------------------------------------------------------------- General

class CGeneralPage : public CSetupPage {
  Q_OBJECT
 public:
  explicit CGeneralPage(QWidget* parent = nullptr);
  std::string Caption() const override;
  int HelpId() const override { return 1028; }
  void OnInitDialog() override;
  bool OnKillActive() override;
  bool OnWizardFinish() override;

  int32_t m_nJobKind = 0;

 private:
  void Exchange(bool save);
  QButtonGroup* kind_ = nullptr;
};

// ---------------------------------------------------------------- Machine

class CMachinePage;

// The machine's work-coordinate registers, docked at the sheet's right edge.
class CMachineRegistersDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CMachineRegistersDlg(CMachinePage* page);
  void Fill();
  bool Modified() const { return modified_; }
  QTableWidget* List() const { return list_; }

 protected:
  void closeEvent(QCloseEvent*) override;
  void reject() override {}
  void accept() override {}

 private:
  void CellEdited(QTableWidgetItem* item);
  CMachinePage* page_;
  QTableWidget* list_;
  bool filling_ = false, modified_ = false;
};

class CMachinePage : public CSetupPage {
  Q_OBJECT
 public:
  explicit CMachinePage(QWidget* parent = nullptr);
  ~CMachinePage() override;
  std::string Caption() const override;
  int HelpId() const override { return 1030; }
  void OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  bool OnQueryCancel() override;
  bool OnWizardFinish() override;

  std::string m_strMachine;
  int32_t m_nControlKind = 0;
  double m_dRapidFeed = 0, m_dRapidZFeed = 0;
  double m_dSpeedOverride = 100, m_dXYFeedOverride = 100, m_dZFeedOverride = 100;
  double m_dHomeX = 0, m_dHomeY = 0, m_dHomeZ = 0;
  double m_dMaxXYFeed = 0, m_dMaxZFeed = 0, m_dMaxSpeed = 0;
  int32_t m_bViewRegisters = 0;
  double m_dMaxArcAngle = 180;
  std::vector<std::string> m_Registers;
  std::vector<WorkCoordOffset> m_RegisterValues;
  CGeneralPage* m_pGeneralPage = nullptr;
  int m_nSliderStep = 10;
  // The factors as loaded and the percents first shown for them: an override the user
  // left alone is written back exactly.
  double m_dLoadedFactor[3] = {1, 1, 1};
  double m_dLoadedPercent[3] = {100, 100, 100};
  // The machine name the tool set held, kept when no machine can be listed.
  std::string m_strStoredMachine;
  bool CncSetupRunning() const { return cncRunning_; }
  CMachineRegistersDlg* RegistersWindow() const { return registers_; }

  // Fills the machine list for the job kind, selects the machine and loads its limits.
  void FillMachineList();
  // Reads the selected machine's limits and kind from its code system.
  void LoadMachineLimits();
  bool Exchange(bool save);
  void ApplyKindLabels();
  // The slider at a position, as a drag ends there.
  void SliderMoved(int position);
  void ResetOverrides();
  void StartCncSetup();
  void CncSetupFinished(const std::string& control);
  void ShowRegisters(bool show);
  void PlaceRegisters();

 protected:
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  class CncSink;
  QComboBox* machines_ = nullptr;
  CMachineRegistersDlg* registers_ = nullptr;
  std::shared_ptr<com::Object> cncTool_;
  std::shared_ptr<CncSink> cncSink_;
  uint32_t cncCookie_ = 0;
  bool cncRunning_ = false;
  bool filling_ = false;
};

bool LoadMachinePage(const ToolSetPtr& toolSet, CMachinePage* page, CGeneralPage* general);
bool SaveMachinePage(const ToolSetPtr& toolSet, CMachinePage* page);

// A code-system name that may be opened: no path separator, no "..", not absolute.
bool IsSafeCodeSystemName(const std::string& name);
// The code system of that name, opened; null for a name that may not be opened, a missing
// file (without a message: the pages look it up each time they show) or a file that does
// not load. The caller releases it with gcGCodeSystemRelease.
CGCodeSystem* OpenCodeSystem(const std::string& name);

// ---------------------------------------------------------------- G-Code

class CGCodePage : public CSetupPage {
  Q_OBJECT
 public:
  explicit CGCodePage(QWidget* parent = nullptr);
  std::string Caption() const override;
  int HelpId() const override { return 1027; }
  void OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  bool OnWizardFinish() override;

  int32_t m_nCoordValues = 0;
  int32_t m_nDigits = 4;
  int32_t m_bRedundancy = 1;
  int32_t m_bComments = 1;
  int32_t m_bModalCoords = 0;
  int32_t m_bSpacing = 1;
  int32_t m_nUnits = 0;
  int32_t m_bUseNumeration = 0;
  int32_t m_nIncrement = 0;
  int32_t m_nProgNumber = 0;
  std::string m_strProgComments;
  int32_t m_bModalGCodes = 0;
  std::string m_strProgramBegin, m_strProgramEnd;
  std::string m_strCodeSystem;
  // The machine the chosen sequences belong to.
  std::string m_strChoicesFor;
  std::vector<std::string> m_SequenceNames;
  CMachinePage* m_pMachinePage = nullptr;

  void RefreshProgramBlocks(bool forced);
  bool Exchange(bool save);

 private:
  void NumerationClicked();
  void IncrementChanged();
  void ProgramNumberChanged();
  bool initialised_ = false;
};

bool LoadGCodePage(const StorePtr& store, CGCodePage* page, CMachinePage* machine);
bool SaveGCodePage(const StorePtr& store, CGCodePage* page);

// ---------------------------------------------------------------- 3D Modeling

// A render engine of the host and the names of its modes.
struct RenderEngine {
  std::string name;
  std::vector<std::string> modes;
};
const std::vector<RenderEngine>& RenderEngines();

class C3DModelPage : public CSetupPage {
  Q_OBJECT
 public:
  explicit C3DModelPage(QWidget* parent = nullptr);
  std::string Caption() const override;
  int HelpId() const override { return 1003; }
  void OnInitDialog() override;
  bool OnKillActive() override;
  bool OnWizardFinish() override;

  int32_t m_bCreate3DModel = 0;
  int32_t m_bAddLights = 1;
  std::string m_strRenderType, m_strRenderMode;
  std::string m_strCategory = "Metals", m_strMaterial = "Chromium";

  void FillRenderModes();
  bool Exchange(bool save);

 private:
  void FillMaterials(bool prefix);
};

bool Load3DModelPage(const StorePtr& store, C3DModelPage* page);
bool Save3DModelPage(const StorePtr& store, C3DModelPage* page);

// ---------------------------------------------------------------- Part

struct MaterialHardness {
  std::string key;
  double min = 0, max = 0, def = 0;
};

class CPartPage : public CSetupPage {
  Q_OBJECT
 public:
  explicit CPartPage(QWidget* parent = nullptr);
  std::string Caption() const override;
  int HelpId() const override { return 1041; }
  void OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  bool OnWizardFinish() override;

  CGeneralPage* m_pGeneralPage = nullptr;
  int32_t m_nControlKind = 0;
  struct Entry {
    PartPtr part;
    bool isNew = false;
  };
  std::vector<Entry> m_Parts;
  std::string m_strPartName, m_strMaterial;
  double m_dHardness = 0, m_dShownHardness = 100;
  std::string m_strHardnessScale = "Brinell";
  double m_dMinHardness = 0, m_dMaxHardness = 0;
  double m_dX0 = 0, m_dY0 = 0, m_dZ0 = 0;
  double m_dCncX0 = 0, m_dCncY0 = 0, m_dCncZ0 = 0;
  double m_dBlankX0 = 0, m_dBlankY0 = 0, m_dBlankZ0 = 0;
  double m_dBlankLength = 1, m_dBlankWidth = 1, m_dBlankHeight = -1;
  int32_t m_nBlankType = 0, m_nBlankProfile = 0;
  std::vector<MaterialHardness> m_Materials;

  // Reads a part (null: a new one) into the page.
  bool LoadFromPart(const PartPtr& part, CGeneralPage* general);
  bool SaveToPart(const PartPtr& part);
  bool SaveParts(const StorePtr& store);
  void ReleaseParts();
  bool Exchange(bool save);
  void MaterialChosen();
  void ScaleChanged();

 private:
  void ApplyKind();
  void EnableHardness();
  // A new part's stock proposed round what the drawing shows, for the page's job kind.
  void ProposeBlank();
  bool HoldsProposedBlank() const;
  bool hardnessFailed_ = false;
  // The blank last proposed (origin, length, width, height); empty when none was.
  std::vector<double> proposedBlank_;
};

}  // namespace opdialogs
