#pragma once
// The panels of the lathe family: turning (COSTurningDlg), grooving (COSGroovingDlg),
// part-off (COSLathePartOffDlg), lathe threading (COSLatheThreadDlg) and lathe drilling
// (COSLatheDrillingDlg); and the offset-copy work-offset panel (COSOffsetCopingDlg).
#include <string>
#include <vector>

#include "HolePanels.h"

class QLineEdit;

namespace opdialogs {

extern const std::vector<std::string> kTrajectoryTypes;  // "Turn", "Face"
extern const std::vector<std::string> kLatheHands;       // "Left Hand", "Right Hand"
extern const std::vector<std::string> kLatheRotation;    // "Normal", "Reverse"

// ---- turning, grooving and part-off
enum class LatheCut { Turning, Grooving, PartOff };

struct LatheCutParams {
  double feed = 0, speed = 0, semiFeed = 0, semiSpeed = 0, finishFeed = 0, finishSpeed = 0;
  int trajectory = -1;
  double semiThickness = 0, finishThickness = 0;
  friend bool operator==(const LatheCutParams&, const LatheCutParams&) = default;
};

class CLatheCutPanel : public CFamilyPanelT<LatheCutParams> {
  Q_OBJECT
 public:
  CLatheCutPanel(LatheCut cut, int dialogId, int helpId);
  LatheCut Cut() const { return cut_; }

 protected:
  void BuildControls() override;
  void LoadFromGraphic() override;
  void SaveToGraphic(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  std::vector<CNumericEdit*> NumberFields() const override;
  void LimitValues(std::string& kind, double*& feed, double*& zFeed, double*& speed) override;
  void RecomputeFamily(const ToolPtr& tool, uint32_t mask) override;

 private:
  // A user edit: the mask bits, the machine limits on every visible pair, then the
  // change handler.
  void Edited(uint32_t clearBits);
  bool HasSemi() const { return cut_ == LatheCut::Turning; }
  bool HasFinish() const { return cut_ != LatheCut::PartOff; }
  LatheCut cut_;
  CNumericEdit *feed_ = nullptr, *speed_ = nullptr, *semiFeed_ = nullptr, *semiSpeed_ = nullptr,
               *finishFeed_ = nullptr, *finishSpeed_ = nullptr, *semiThickness_ = nullptr,
               *finishThickness_ = nullptr;
  QComboBox* trajectory_ = nullptr;
};

class COSTurningDlg : public CLatheCutPanel {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 3038;
  COSTurningDlg() : CLatheCutPanel(LatheCut::Turning, kDialogId, 1055) {}
};
class COSGroovingDlg : public CLatheCutPanel {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 3040;
  COSGroovingDlg() : CLatheCutPanel(LatheCut::Grooving, kDialogId, 1056) {}
};
class COSLathePartOffDlg : public CLatheCutPanel {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 3041;
  COSLathePartOffDlg() : CLatheCutPanel(LatheCut::PartOff, kDialogId, 1057) {}
};

// ---- lathe threading
struct LatheThreadParams {
  double feed = 0, speed = 0, pitch = 0, depth = 0, firstPass = 0;
  int32_t starts = 0;
  std::string pullOut;
  int infeed = -1, hand = -1, spindle = -1;
  friend bool operator==(const LatheThreadParams&, const LatheThreadParams&) = default;
};

class COSLatheThreadDlg : public CFamilyPanelT<LatheThreadParams> {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 3043;
  COSLatheThreadDlg();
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
  // Leaving a field applies it once it is a number that passes every rule; otherwise the
  // field shows its previous value and nothing is written.
  void Left(CNumericEdit* field);
  // The range rules on the members, without a message.
  bool RangesHold() const;
  CNumericEdit *feed_ = nullptr, *speed_ = nullptr, *pitch_ = nullptr, *depth_ = nullptr,
               *firstPass_ = nullptr, *starts_ = nullptr;
  QComboBox *pullOut_ = nullptr, *infeed_ = nullptr, *hand_ = nullptr, *spindle_ = nullptr;
  QLabel* pitchUnit_ = nullptr;
  rules::PitchRange range_;
  // The stored infeed when it names no item: written back as stored.
  std::optional<int32_t> storedInfeed_;
  bool loading_ = false;
};

// ---- lathe drilling
struct LatheDrillParams {
  double peck = 0, feed = 0, speed = 0;
  friend bool operator==(const LatheDrillParams&, const LatheDrillParams&) = default;
};

class COSLatheDrillingDlg : public CFamilyPanelT<LatheDrillParams> {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 3042;
  COSLatheDrillingDlg();

 protected:
  void BuildControls() override;
  void LoadFromGraphic() override;
  void SaveToGraphic(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  std::vector<CNumericEdit*> NumberFields() const override;
  bool CheckRanges() override;
  void LimitValues(std::string& kind, double*& feed, double*& zFeed, double*& speed) override;

 private:
  CNumericEdit *feed_ = nullptr, *speed_ = nullptr, *peck_ = nullptr;
  std::optional<double> depth_;
};

// ---- offset copy
struct OffsetCopyParams {
  std::string name;
  friend bool operator==(const OffsetCopyParams&, const OffsetCopyParams&) = default;
};

class COSOffsetCopingDlg : public CPanelT<OffsetCopyParams> {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 224;
  COSOffsetCopingDlg();

 protected:
  void BuildControls() override;
  void LoadFromGraphic() override;
  void SaveToGraphic(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  std::vector<CNumericEdit*> NumberFields() const override { return {}; }
  void LimitValues(std::string& kind, double*& feed, double*& zFeed, double*& speed) override;
  void RecomputeFromTool(int32_t, uint32_t) override {}

 private:
  QComboBox* offsets_ = nullptr;
  QLineEdit* macro_ = nullptr;
  std::vector<std::string> entries_;
  std::string stored_;
};

}  // namespace opdialogs
