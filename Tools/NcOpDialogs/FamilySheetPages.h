#pragma once
// The pages of the hole-making and lathe sheets that work with another page of the same
// sheet: the drilling Tool Path page (with the Z Parameters page), the Feed / Speed pages,
// and the Tool Path pages that follow the tool chosen on the General page.
#include <optional>

#include "FamilyPages.h"
#include "TapCoupling.h"

class QLabel;
class QComboBox;

namespace opdialogs {

// What these pages read from the sheet's General page: its tool number and the feed and
// speed it shows for that tool.
struct GeneralView {
  int32_t toolNumber = 0;
  double feed = 0, speed = 0;
};
std::optional<GeneralView> ReadGeneral(COperationPage* general);
// The clear plane and the final bottom on the sheet's Z Parameters page.
std::optional<std::pair<double, double>> ReadClearAndBottom(COperationPage* zPage);

// ---- drilling Tool Path
class COSToolPathDrPage : public COperationPage {
  Q_OBJECT
 public:
  COSToolPathDrPage();
  bool Load(const HostToolPtr& tool, COperationPage* companion) override;
  rules::DrillValues values;
  int cycle = -1;
  double peckLimit = 0;

 protected:
  void BuildControls() override;
  void SaveWrites(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  void OnSetActive() override;
  bool CheckOnLeave() override;

 private:
  COperationPage* zPage_ = nullptr;
  std::vector<QRadioButton*> cycle_;
  CNumericEdit *first_ = nullptr, *second_ = nullptr, *last_ = nullptr, *dwellBottom_ = nullptr,
               *dwellTop_ = nullptr;
};

// ---- hole Feed / Speed
class COSFeedSpeedDrPage : public COperationPage {
  Q_OBJECT
 public:
  COSFeedSpeedDrPage();
  bool Load(const HostToolPtr& tool, COperationPage* companion) override;
  taps::HoleFeedSpeedModel model;

 protected:
  void BuildControls() override;
  void SaveWrites(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  void OnSetActive() override;

 private:
  void Typed(CNumericEdit* field);
  void Calculate(bool show);
  COperationPage* general_ = nullptr;
  int32_t knownTool_ = 0;
  ToolPtr tool_;
  PartPtr part_;
  CNumericEdit *toolFeed_ = nullptr, *toolSpeed_ = nullptr, *feed_ = nullptr, *speed_ = nullptr,
               *speedFactor_ = nullptr, *feedFactor_ = nullptr;
};

// ---- tapping-head Feed / Speed
class COSFeedSpeedTapHeadingPage : public COperationPage {
  Q_OBJECT
 public:
  COSFeedSpeedTapHeadingPage();
  ~COSFeedSpeedTapHeadingPage() override;
  bool Load(const HostToolPtr& tool, COperationPage* companion) override;
  taps::TapHeadModel model;
  double toolFeed = 0, toolSpeed = 0, feedFactor = 1, speedFactor = 1;
  // The limit check of the insertion and retraction feeds (Enter in the insertion field,
  // leaving it, the end of a typed speed).
  void CheckInsertionFeed();

 protected:
  void BuildControls() override;
  void SaveWrites(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  void OnSetActive() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Typed(CNumericEdit* field);
  void Calculate(bool show);
  COperationPage* general_ = nullptr;
  int32_t knownTool_ = 0;
  ToolPtr tool_;
  PartPtr part_;
  CNumericEdit *toolFeed_ = nullptr, *toolSpeed_ = nullptr, *retraction_ = nullptr,
               *ratio_ = nullptr, *insertion_ = nullptr, *speed_ = nullptr;
};

// ---- thread-milling Tool Path
class COSToolPathThreadPage : public COperationPage {
  Q_OBJECT
 public:
  COSToolPathThreadPage();
  bool Load(const HostToolPtr& tool, COperationPage* companion) override;
  // The range of the tool at a position; the pitch outside it becomes its minimum (shown,
  // written after OK).
  bool ReadToolPitchRange(int32_t toolNumber);
  int hand = -1, type = -1, spindle = -1;
  double diameter = 0, pitch = 0;
  rules::PitchRange range;

 protected:
  void BuildControls() override;
  void SaveWrites(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  void OnSetActive() override;
  bool CheckOnLeave() override;

 private:
  COperationPage* general_ = nullptr;
  int32_t lastTool_ = 0;
  std::vector<QRadioButton*> hand_, type_, spindle_;
  CNumericEdit *diameter_ = nullptr, *pitch_ = nullptr;
  QLabel* pitchUnit_ = nullptr;
};

// ---- lathe Feed / Speed (turning, grooving, part-off, lathe threading)
class COSFeedSpeedTurningPage : public COperationPage {
  Q_OBJECT
 public:
  COSFeedSpeedTurningPage(bool semiHidden, bool finishHidden);
  bool Load(const HostToolPtr& tool, COperationPage* companion) override;
  rules::LatheFeeds feeds;
  double toolFeed = 0, toolSpeed = 0;

 protected:
  void BuildControls() override;
  void SaveWrites(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  void OnSetActive() override;

 private:
  void Typed(CNumericEdit* field, double* member);
  void Calculate(bool show);
  bool semiHidden_, finishHidden_;
  bool typedFeed_ = false, typedSpeed_ = false;
  COperationPage* general_ = nullptr;
  int32_t knownTool_ = 0;
  ToolPtr tool_;
  PartPtr part_;
  CNumericEdit *toolFeed_ = nullptr, *toolSpeed_ = nullptr, *feed_ = nullptr, *speed_ = nullptr,
               *semiFeed_ = nullptr, *semiSpeed_ = nullptr, *finishFeed_ = nullptr,
               *finishSpeed_ = nullptr;
};

// ---- turning Tool Path (turning, grooving)
class COSToolPathTurningPage : public COperationPage {
  Q_OBJECT
 public:
  explicit COSToolPathTurningPage(bool grooving);
  bool Load(const HostToolPtr& tool, COperationPage* companion) override;
  double semiThickness = 0, finishThickness = 0;
  int trajectory = 0;

 protected:
  void BuildControls() override;
  void SaveWrites(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  void OnSetActive() override;

 private:
  bool grooving_;
  COperationPage* general_ = nullptr;
  int32_t lastTool_ = 0;
  bool seen_ = false;
  CNumericEdit *semi_ = nullptr, *finish_ = nullptr;
  std::vector<QRadioButton*> trajectory_;
};

// ---- lathe threading Tool Path
class COSToolPathLatheThreadingPage : public COperationPage {
  Q_OBJECT
 public:
  COSToolPathLatheThreadingPage();
  bool Load(const HostToolPtr& tool, COperationPage* companion) override;
  rules::LatheThreadValues values;
  int cycle = -1, infeed = -1, hand = -1, spindle = -1;
  std::string pullOut;
  rules::PitchRange range;

 protected:
  void BuildControls() override;
  void SaveWrites(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  void OnSetActive() override;
  bool CheckOnLeave() override;

 private:
  COperationPage* general_ = nullptr;
  int32_t lastTool_ = 0;
  std::optional<int32_t> storedInfeed_;
  QRadioButton* g76_ = nullptr;
  CNumericEdit *pitch_ = nullptr, *depth_ = nullptr, *firstPass_ = nullptr, *starts_ = nullptr;
  QComboBox *pullOut_ = nullptr, *infeed_ = nullptr, *hand_ = nullptr, *spindle_ = nullptr;
  QLabel* pitchUnit_ = nullptr;
};

}  // namespace opdialogs
