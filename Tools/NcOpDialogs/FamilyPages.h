#pragma once
// The pages of the hole-making and lathe sheets that stand on their own: the boring,
// tapping and tapping-head Tool Path pages, the tapping-head, turning, lathe-threading and
// lathe-drilling Z Parameters pages, and the lathe-drilling Tool Path page.
#include <optional>
#include <string>
#include <vector>

#include "FamilyRules.h"
#include "MillingPanels.h"
#include "OpPanelFramework.h"

class QRadioButton;

namespace opdialogs {

// A double read from the host tool object for a page: a missing property fails quietly; a
// stored value that is no number shows `mismatchMessage` (error icon) and fails.
bool ReadPageNumber(const HostToolPtr& tool, std::string_view name, double& value,
                    int32_t mismatchMessage);

// ---- boring Tool Path
class COSToolPathBorPage : public COperationPage {
  Q_OBJECT
 public:
  COSToolPathBorPage();
  bool Load(const HostToolPtr& tool, COperationPage* companion) override;
  int cycle = -1;
  int32_t dwell = 0;

 protected:
  void BuildControls() override;
  void SaveWrites(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;

 private:
  void DwellTyped();
  std::vector<QRadioButton*> cycle_;
  CNumericEdit* dwell_ = nullptr;
};

// ---- tapping Tool Path
class COSToolPathTapPage : public COperationPage {
  Q_OBJECT
 public:
  COSToolPathTapPage();
  bool Load(const HostToolPtr& tool, COperationPage* companion) override;
  int cycle = -1;

 protected:
  void BuildControls() override;
  void SaveWrites(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;

 private:
  std::vector<QRadioButton*> cycle_;
};

// ---- tapping-head Tool Path: no properties of its own; the direction passes through.
class COSToolPathTapHeadingPage : public COperationPage {
  Q_OBJECT
 public:
  COSToolPathTapHeadingPage();
  bool Load(const HostToolPtr& tool, COperationPage* companion) override;
  int32_t direction = -1;

 protected:
  void BuildControls() override;
  void SaveWrites(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
};

// ---- tapping-head Z Parameters
class COSZParamsTapHeadingPage : public COperationPage {
  Q_OBJECT
 public:
  COSZParamsTapHeadingPage();
  bool Load(const HostToolPtr& tool, COperationPage* companion) override;
  // The last accepted levels.
  rules::TapHeadLevels levels;
  double extraDepth = 0;

 protected:
  void BuildControls() override;
  void SaveWrites(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  bool CheckOnLeave() override;

 private:
  void Typed(int field);
  CNumericEdit* Field(int id) const;
  std::vector<std::pair<int, CNumericEdit*>> fields_;
};

// ---- turning Z Parameters (turning, grooving, part-off)
class COSZParamsTurningPage : public COperationPage {
  Q_OBJECT
 public:
  explicit COSZParamsTurningPage(bool partOff);
  bool Load(const HostToolPtr& tool, COperationPage* companion) override;
  double depthPerPass = 0, startX = 0, startZ = 0, partOffZ = 0;
  bool PartOff() const { return partOff_; }

 protected:
  void BuildControls() override;
  void SaveWrites(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;

 private:
  bool partOff_;
  CNumericEdit *depth_ = nullptr, *x_ = nullptr, *z_ = nullptr, *partOffZ_ = nullptr;
};

// ---- lathe threading Z Parameters
class COSZParamsLatheThreadingPage : public COperationPage {
  Q_OBJECT
 public:
  COSZParamsLatheThreadingPage();
  bool Load(const HostToolPtr& tool, COperationPage* companion) override;
  double startX = 0, startZ = 0, startPosZ = 0, endPosZ = 0;

 protected:
  void BuildControls() override;
  void SaveWrites(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;

 private:
  CNumericEdit *x_ = nullptr, *z_ = nullptr, *start_ = nullptr, *end_ = nullptr;
};

// ---- lathe drilling Z Parameters and Tool Path
class COSZParamsLatheDrillPage : public COperationPage {
  Q_OBJECT
 public:
  COSZParamsLatheDrillPage();
  bool Load(const HostToolPtr& tool, COperationPage* companion) override;
  double startPosZ = 0, drillDepth = 0;

 protected:
  void BuildControls() override;
  void SaveWrites(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;

 private:
  CNumericEdit *start_ = nullptr, *depth_ = nullptr;
};

class COSToolPathLatheDrillPage : public COperationPage {
  Q_OBJECT
 public:
  COSToolPathLatheDrillPage();
  bool Load(const HostToolPtr& tool, COperationPage* companion) override;
  double peck = 0;
  int cycle = -1;
  double depth = 0;

 protected:
  void BuildControls() override;
  void SaveWrites(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  void OnSetActive() override;
  bool CheckOnLeave() override;

 private:
  void PeckTyped();
  COSZParamsLatheDrillPage* zPage_ = nullptr;
  QRadioButton* g74_ = nullptr;
  CNumericEdit* peck_ = nullptr;
};

}  // namespace opdialogs
