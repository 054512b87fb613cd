#pragma once
// The panels of the hole-making family: drilling (COSDrillingDlg), boring (COSBoringDlg),
// tapping (COSTappingDlg), tapping head (COSTapHeadingDlg) and thread milling
// (COSMillThreadDlg).
#include <QLineEdit>
#include <functional>
#include <string>
#include <vector>

#include "FamilyRules.h"
#include "MillingPanels.h"
#include "OpPanelFramework.h"
#include "TapCoupling.h"

class QComboBox;
class QGridLayout;
class QRadioButton;

namespace opdialogs {

// The stored texts of the hole-making choices.
extern const std::vector<std::string> kDrillCycles;   // "G73", "G83", "G81"
extern const std::vector<std::string> kBoreCycles;    // "G82" … "G89"
extern const std::vector<std::string> kTapCycles;     // "G74", "G84"
extern const std::vector<std::string> kThreadHands;   // "Left Hand", "Right Hand"
extern const std::vector<std::string> kThreadTypes;   // "Internal", "External"
extern const std::vector<std::string> kMillRotation;  // "CW", "CCW"

// Shows a failed rule (its message with the numbers filled in, its caption, the icon) and
// puts the focus on its field; a rule without a message only moves the focus.
void ShowRuleFailure(QWidget* dialog, const rules::RuleFailure& failure, uint32_t icon);
// A whole-number field: the text read as a 32-bit integer (rounded); false when it is not.
bool ExchangeLong(bool save, CNumericEdit* field, int32_t& value);
// A new number field on the next row.
CNumericEdit* AddNumberRow(QWidget* parent, QGridLayout* grid, int& row, int id,
                           const QString& label, const QString& unit);
// The pitch row with its unit label 341.
CNumericEdit* AddPitchRow(QWidget* parent, QGridLayout* grid, int& row, QLabel*& unit);
// The thread rows of lathe threading: pitch, depth, first pass depth and the starts.
struct LatheThreadRows {
  CNumericEdit *pitch, *depth, *firstPass, *starts;
  QLabel* pitchUnit;
};
LatheThreadRows AddLatheThreadRows(QWidget* parent, QGridLayout* grid, int& row,
                                   const QString& startsUnit);
// The read-only rows of the tool's feed and speed and the "Path :" heading of a page.
void AddToolFeedSpeedRows(QWidget* page, QGridLayout* grid, int& row, CNumericEdit*& feed,
                          CNumericEdit*& speed);
// The Recalculate and Calculator... buttons of a page; `calculate` gets whether the
// calculator is shown.
void AddCalculatorButtons(QWidget* page, QGridLayout* grid, int& row,
                          std::function<void(bool)> calculate);
// Speed, Feed and their factors (base ÷ operation), in this order.
void WriteFeedSpeed(PropertyWrites& writes, double speed, double feed, double baseSpeed,
                    double baseFeed);
// The limit check's kind and values of a panel without a Z feed.
void FeedSpeedLimits(std::string& kind, double*& feed, double*& zFeed, double*& speed,
                     const char* family, double* familyFeed, double* familySpeed);
// Threads per drawing unit of a store tool.
std::optional<double> ThreadsPerUnitOf(const ToolPtr& tool);
// The feed and speed rows with the Recalculate button, watched with their mask bits.
void AddFeedSpeedRows(COperationPanel* panel, QGridLayout* grid, int& row, CNumericEdit*& feed,
                      CNumericEdit*& speed);

// A hole or lathe panel. Leaving a field shows no message: the user may be on the way to
// the field that makes the value fit (a depth before its first pass); the checks with their
// messages run on Apply and on the command's Finish.
template <class Params>
class CFamilyPanelT : public CPanelT<Params> {
 public:
  using CPanelT<Params>::CPanelT;
  // A field loses the focus while the panel is taken down: no check may run then.
  ~CFamilyPanelT() override {
    for (auto* e : this->template findChildren<QLineEdit*>())
      QObject::disconnect(e, &QLineEdit::editingFinished, this, nullptr);
  }
  // A field left with text that is no number yet waits as a pending edit.
  void CheckLeft() {
    if (this->Guarded() || !this->Initialised()) return;
    this->MarkUnreadPending();
  }

 protected:
  // A loaded value that the tool's range moves: shown in the field as a change the user
  // can apply or reset, once the load is done.
  void QueuePendingValue(CNumericEdit* field, double value) {
    QMetaObject::invokeMethod(
        this,
        [this, field, value] {
          field->ShowValue(value);
          this->OnValueChanged();
        },
        Qt::QueuedConnection);
  }
};

// ---- drilling
struct DrillingParams {
  double feed = 0, speed = 0;
  int cycle = -1;
  double firstPeck = 0, secondPeck = 0, lastPeck = 0;
  int32_t dwellAtBottom = 0, dwellAtTop = 0;
  friend bool operator==(const DrillingParams&, const DrillingParams&) = default;
};

class COSDrillingDlg : public CFamilyPanelT<DrillingParams> {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 3016;
  COSDrillingDlg();
  double PeckLimit() const { return peckLimit_; }

 protected:
  void BuildControls() override;
  void LoadFromGraphic() override;
  void SaveToGraphic(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  std::vector<CNumericEdit*> NumberFields() const override;
  bool CheckRanges() override;
  void LimitValues(std::string& kind, double*& feed, double*& zFeed, double*& speed) override;

 private:
  std::vector<QRadioButton*> cycle_;
  CNumericEdit *feed_ = nullptr, *speed_ = nullptr, *first_ = nullptr, *second_ = nullptr,
               *last_ = nullptr, *dwellBottom_ = nullptr, *dwellTop_ = nullptr;
  double peckLimit_ = 0;
};

// ---- boring
struct BoringParams {
  double feed = 0, speed = 0;
  int32_t dwell = 0;
  int cycle = -1;
  friend bool operator==(const BoringParams&, const BoringParams&) = default;
};

class COSBoringDlg : public CFamilyPanelT<BoringParams> {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 3027;
  COSBoringDlg();

 protected:
  void BuildControls() override;
  void LoadFromGraphic() override;
  void SaveToGraphic(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  std::vector<CNumericEdit*> NumberFields() const override;
  bool CheckRanges() override;
  void LimitValues(std::string& kind, double*& feed, double*& zFeed, double*& speed) override;

 private:
  CNumericEdit *feed_ = nullptr, *speed_ = nullptr, *dwell_ = nullptr;
  QComboBox* cycle_ = nullptr;
};

// ---- tapping
struct TappingParams {
  double feed = 0, speed = 0;
  int cycle = -1;
  friend bool operator==(const TappingParams&, const TappingParams&) = default;
};

class COSTappingDlg : public CFamilyPanelT<TappingParams> {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 3030;
  COSTappingDlg();
  const std::optional<double>& ThreadsPerUnit() const { return threadsPerUnit_; }

 protected:
  void BuildControls() override;
  void LoadFromGraphic() override;
  void SaveToGraphic(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  std::vector<CNumericEdit*> NumberFields() const override;
  void LimitValues(std::string& kind, double*& feed, double*& zFeed, double*& speed) override;
  void RecomputeFamily(const ToolPtr& tool, uint32_t mask) override;
  void TakeCalculated(double feed, double speed) override;

 private:
  // A typed feed or speed: the other follows by the pitch, then the change handler.
  void Typed(CNumericEdit* field);
  CNumericEdit *feed_ = nullptr, *speed_ = nullptr;
  QComboBox* cycle_ = nullptr;
  std::optional<double> threadsPerUnit_;
};

// ---- tapping head
struct TapHeadParams {
  int direction = -1;
  double speed = 0, insertion = 0, retraction = 0;
  friend bool operator==(const TapHeadParams&, const TapHeadParams&) = default;
};

class COSTapHeadingDlg : public CFamilyPanelT<TapHeadParams> {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 3031;
  COSTapHeadingDlg();
  double Ratio() const { return ratio_; }

 protected:
  void BuildControls() override;
  void LoadFromGraphic() override;
  void SaveToGraphic(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  std::vector<CNumericEdit*> NumberFields() const override;
  bool CheckRanges() override;
  void LimitValues(std::string& kind, double*& feed, double*& zFeed, double*& speed) override;
  void RecomputeFamily(const ToolPtr& tool, uint32_t mask) override;
  void TakeCalculated(double feed, double speed) override;

 private:
  void Typed(CNumericEdit* field);
  QComboBox* direction_ = nullptr;
  CNumericEdit *speed_ = nullptr, *insertion_ = nullptr, *retraction_ = nullptr;
  std::optional<double> threadsPerUnit_;
  double ratio_ = 1.0;
};

// ---- thread milling
struct MillThreadParams {
  double feed = 0, speed = 0;
  int hand = -1;
  double diameter = 0, pitch = 0;
  int spindle = -1, type = -1;
  friend bool operator==(const MillThreadParams&, const MillThreadParams&) = default;
};

class COSMillThreadDlg : public CFamilyPanelT<MillThreadParams> {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 3033;
  COSMillThreadDlg();
  const rules::PitchRange& Range() const { return range_; }

 protected:
  void BuildControls() override;
  void LoadFromGraphic() override;
  void SaveToGraphic(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  std::vector<CNumericEdit*> NumberFields() const override;
  bool CheckRanges() override;
  void LimitValues(std::string& kind, double*& feed, double*& zFeed, double*& speed) override;
  void RecomputeFamily(const ToolPtr& tool, uint32_t mask) override;

 private:
  CNumericEdit *feed_ = nullptr, *speed_ = nullptr, *diameter_ = nullptr, *pitch_ = nullptr;
  QComboBox *hand_ = nullptr, *type_ = nullptr, *spindle_ = nullptr;
  QLabel* pitchUnit_ = nullptr;
  rules::PitchRange range_;
};

}  // namespace opdialogs
