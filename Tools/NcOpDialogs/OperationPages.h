#pragma once
#include <map>
// The pages of the operation sheets shared by every family: General (the operation's name,
// tool and work offset) and Z Parameters (the Z levels), and the milling pages: Feed /
// Speed and the Tool Path pages of path, chain-offset and pocket milling.
#include <string>
#include <vector>

#include "OpPanelFramework.h"

class QComboBox;
class QCheckBox;
class QLabel;
class QRadioButton;

namespace opdialogs {

// The tool's name, comment, speed, feed and number; an output that is null is skipped.
void ReadToolSummary(const ToolPtr& tool, std::string* name, std::string* comment, double* speed,
                     double* feed, int32_t* number);

// Radio buttons that exclude each other within the group only (a page holds several).
std::vector<QRadioButton*> MakeRadioGroup(QWidget* parent, const std::vector<int>& ids,
                                          const std::vector<QString>& texts);

class COSGeneralPage : public COperationPage {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 3009;
  COSGeneralPage();
  static bool LoadFromGraphic(const HostToolPtr& tool, COSGeneralPage* page) {
    return page->Load(tool, nullptr);
  }
  static bool SaveToGraphic(const HostToolPtr& tool, COSGeneralPage* page) {
    return page->Save(tool);
  }
  bool Load(const HostToolPtr& tool, COperationPage* companion) override;
  // Name, comment, default speed and feed from the tool at the number.
  bool LoadTool(int32_t number);

  int32_t ToolNumberValue() const { return toolNumber_; }
  double DefaultSpeed() const { return defaultSpeed_; }
  double DefaultFeed() const { return defaultFeed_; }
  const std::string& OperationName() const { return name_; }

 protected:
  void BuildControls() override;
  void SaveWrites(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  // Writes, then tells the palette of a new name and selects a new tool.
  bool Save(const HostToolPtr& tool) override;

 private:
  void OnToolChosen();

  std::string name_, toolName_, comment_, workOffsetName_;
  int32_t toolNumber_ = 0;
  double defaultSpeed_ = 0, defaultFeed_ = 0;
  std::vector<std::string> workOffsets_;
  bool nameChanged_ = false, toolChanged_ = false;
  bool offsetEmpty_ = false;  // the work offset held no value at load
  QComboBox* tools_ = nullptr;
  QComboBox* offsets_ = nullptr;
  QLabel* comment336_ = nullptr;
};

class COSZParamsDrPage : public COperationPage {
  Q_OBJECT
 public:
  // noPass: the form without depth per pass (3014), else 3010.
  explicit COSZParamsDrPage(bool noPass);
  bool Load(const HostToolPtr& tool, COperationPage* companion) override;
  void SetMoveMode(bool move) { move_ = move; }
  bool NoPass() const { return noPass_; }
  double ClearPlane() const { return clear_; }
  double FinalBottom() const { return bottom_; }
  const std::string& BottomKey() const { return bottomKey_; }
  // The note by a field whose value the command carried over from another operation
  // ("carried over from Operation 2 (Pocket Milling)"); empty for a value of its own.
  std::string CarriedNote(int fieldId) const;

 protected:
  void BuildControls() override;
  void SaveWrites(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  bool CheckOnLeave() override;

 private:
  void OnEdited(int id);
  void ShowExcept(CNumericEdit* field);
  // The notes of the carried fields, by field id, shown beside their units.
  void ShowCarriedNotes();
  std::map<int, std::string> carried_;
  std::map<int, QLabel*> notes_;

  bool noPass_;
  bool move_ = false;
  double clear_ = 0, depth_ = 0, rapid_ = 0, bottom_ = 0, top_ = 0, pass_ = 0;
  std::string bottomKey_ = "Depth";
  CNumericEdit *rapidF_ = nullptr, *clearF_ = nullptr, *topF_ = nullptr, *bottomF_ = nullptr,
               *depthF_ = nullptr, *passF_ = nullptr;
};

class COSFeedSpeedMillPage : public COperationPage {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 3025;
  COSFeedSpeedMillPage();
  bool Load(const HostToolPtr& tool, COperationPage* companion) override;

  double PathFeed() const { return pathFeed_; }
  double PathSpeed() const { return pathSpeed_; }
  double PathZFeed() const { return pathZFeed_; }

 protected:
  void BuildControls() override;
  void SaveWrites(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  void OnSetActive() override;

 private:
  void OnPathEdited(CNumericEdit* field, double& value);
  void OnRecalculate();
  void OnCalculator();
  void Refactor();

  COSGeneralPage* general_ = nullptr;
  int32_t knownTool_ = 0;
  ToolPtr tool_;
  PartPtr part_;
  double toolFeed_ = 0, feedFactor_ = 0, pathFeed_ = 0, pathSpeed_ = 0, pathZFeed_ = 0,
         toolSpeed_ = 0, speedFactor_ = 0, toolZFeed_ = 0, zFactor_ = 0;
  CNumericEdit *toolSpeedF_ = nullptr, *toolFeedF_ = nullptr, *toolZF_ = nullptr,
               *pathFeedF_ = nullptr, *pathSpeedF_ = nullptr, *speedFactorF_ = nullptr,
               *feedFactorF_ = nullptr, *pathZF_ = nullptr, *zFactorF_ = nullptr;
};

class COSToolPathMillPage : public COperationPage {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 3019;
  COSToolPathMillPage();
  bool Load(const HostToolPtr& tool, COperationPage* companion) override;

 protected:
  void BuildControls() override;
  void SaveWrites(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;

 private:
  int entry_ = -1;
  std::vector<QRadioButton*> entryButtons_;
};

// The chain-offset and pocket Tool Path pages: final amount with Rough / Finish, entry
// method and stepover, reloaded from the General page's tool.
class COSToolPathOffsetPage : public COperationPage {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 3021;
  COSToolPathOffsetPage();
  bool Load(const HostToolPtr& tool, COperationPage* companion) override;
  // The final amount from the tool: its rough offset with Rough selected, else its finish one.
  void ReloadFinalAmount(int32_t number);

 protected:
  COSToolPathOffsetPage(int dialogId, int helpId);
  void BuildControls() override;
  void SaveWrites(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  void OnSetActive() override;
  virtual void ReloadFromTool(int32_t number) { ReloadFinalAmount(number); }
  void OnRoughFinish(int index);
  // Entry method, stepover, final amount and Rough / Finish, as both pages read them first.
  bool LoadCommon(const HostToolPtr& tool);
  // The rows shared with the pocket page.
  void BuildCommonRows(QWidget* parent, int entryArcId);

  COSGeneralPage* general_ = nullptr;
  int32_t knownTool_ = 0;
  double final_ = 0, stepover_ = 0;
  int roughFinish_ = -1, entry_ = -1, finishPath_ = -1;
  bool fillet_ = false;
  CNumericEdit *finalF_ = nullptr, *stepoverF_ = nullptr;
  std::vector<QRadioButton*> roughFinishButtons_, entryButtons_, finishPathButtons_;
  QCheckBox* filletBox_ = nullptr;
};

class COSToolPathPocketPage : public COSToolPathOffsetPage {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 3020;
  COSToolPathPocketPage();
  bool Load(const HostToolPtr& tool, COperationPage* companion) override;

 protected:
  void BuildControls() override;
  void SaveWrites(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  void ReloadFromTool(int32_t number) override;

 private:
  int trajectory_ = -1, cutDirection_ = -1;
  std::vector<QRadioButton*> trajectoryButtons_, cutButtons_;
};

}  // namespace opdialogs
