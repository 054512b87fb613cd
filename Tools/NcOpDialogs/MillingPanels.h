#pragma once
// The panels of the milling family: path, text milling and tool moving (COSMillingDlg),
// chain-offset milling (COSOffsetMillingDlg), pocket and side milling (COSPocketMillingDlg).
#include <string>
#include <vector>

#include "OpPanelFramework.h"

class QComboBox;
class QCheckBox;
class QGridLayout;
class QRadioButton;

namespace opdialogs {

// The stored texts of the milling choices.
extern const std::vector<std::string> kEntryMethods;   // "Plunge", "Zig-Zag"
extern const std::vector<std::string> kTrajectories;   // "Spiral", "Horizontal Zig-Zag", ...
extern const std::vector<std::string> kCutDirections;  // "Climb Milling", "Conventional"
extern const std::vector<std::string> kFinishPaths;    // "Return To Start", "Reverse Tool Path"

// The tool's offsets; an output that is null is skipped.
void ReadToolOffsets(const ToolPtr& tool, double* rough, double* finish, double* stepover);

// The feeds and speed every milling panel edits.
struct MillFeeds {
  double zFeed = 0, feed = 0, speed = 0;
  friend bool operator==(const MillFeeds&, const MillFeeds&) = default;
};

// What the milling panels share: the three feed fields with Recalculate, the limit check
// as "End milling", the Z feed from the tool and the factors of the save.
template <class Params>
class CMillPanelT : public CPanelT<Params> {
 public:
  using CPanelT<Params>::CPanelT;

 protected:
  // The rows of Z feed, XY feed and speed and the Recalculate button.
  void BuildFeedRows(QGridLayout* grid, int& row);
  bool ExchangeFeeds(bool save, QWidget** failed);
  void SaveFeeds(PropertyWrites& writes, bool factorsBeforeZ = true);
  void LoadFeeds();
  std::vector<CNumericEdit*> NumberFields() const override { return {speed_, feed_, zFeed_}; }
  void LimitValues(std::string& kind, double*& feed, double*& zFeed, double*& speed) override {
    kind = "End milling";
    feed = &this->m_p.feeds.feed;
    zFeed = &this->m_p.feeds.zFeed;
    speed = &this->m_p.feeds.speed;
  }
  void RecomputeFamily(const ToolPtr& tool, uint32_t mask) override;

  CNumericEdit* zFeed_ = nullptr;
  CNumericEdit* feed_ = nullptr;
  CNumericEdit* speed_ = nullptr;
};

// ---- path and text milling, tool moving
struct MillingParams {
  MillFeeds feeds;
  int entry = -1;
  friend bool operator==(const MillingParams&, const MillingParams&) = default;
};

class COSMillingDlg : public CMillPanelT<MillingParams> {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 3028;
  COSMillingDlg();
  ~COSMillingDlg() override;

 protected:
  void BuildControls() override;
  void LoadFromGraphic() override;
  void SaveToGraphic(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CheckLeft();
  QComboBox* entry_ = nullptr;
};

// ---- chain-offset milling
struct OffsetParams {
  MillFeeds feeds;
  int entry = -1;
  double finalAmount = 0;
  int roughFinish = -1;
  std::string finishPath;
  bool fillet = false;
  double stepover = 0;
  friend bool operator==(const OffsetParams&, const OffsetParams&) = default;
};

class COSOffsetMillingDlg : public CMillPanelT<OffsetParams> {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 220;
  COSOffsetMillingDlg();

 protected:
  void BuildControls() override;
  void LoadFromGraphic() override;
  void SaveToGraphic(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  std::vector<CNumericEdit*> NumberFields() const override;
  void RecomputeFamily(const ToolPtr& tool, uint32_t mask) override;
  void TakeCalculated(double feed, double speed) override;

 private:
  QComboBox* entry_ = nullptr;
  QComboBox* finishPath_ = nullptr;
  CNumericEdit* final_ = nullptr;
  CNumericEdit* stepover_ = nullptr;
  QRadioButton* rough_ = nullptr;
  QRadioButton* finish_ = nullptr;
  QCheckBox* fillet_ = nullptr;
};

// ---- pocket and side milling
struct PocketParams {
  MillFeeds feeds;
  int entry = -1;
  int cutDirection = -1;
  int trajectory = -1;
  double stepover = 0;
  double finalAmount = 0;
  int roughFinish = -1;
  friend bool operator==(const PocketParams&, const PocketParams&) = default;
};

class COSPocketMillingDlg : public CMillPanelT<PocketParams> {
  Q_OBJECT
 public:
  static constexpr int kDialogId = 3029;
  COSPocketMillingDlg();

 protected:
  void BuildControls() override;
  void LoadFromGraphic() override;
  void SaveToGraphic(PropertyWrites& writes) override;
  bool Exchange(bool save, QWidget** failed) override;
  std::vector<CNumericEdit*> NumberFields() const override;
  void RecomputeFamily(const ToolPtr& tool, uint32_t mask) override;

 private:
  QComboBox* entry_ = nullptr;
  QComboBox* cutDirection_ = nullptr;
  QComboBox* trajectory_ = nullptr;
  CNumericEdit* final_ = nullptr;
  CNumericEdit* stepover_ = nullptr;
  QRadioButton* rough_ = nullptr;
  QRadioButton* finish_ = nullptr;
};

// The index of a radio group (-1 when none is checked) and its setting.
int RadioIndex(const std::vector<QRadioButton*>& group);
void SetRadioIndex(const std::vector<QRadioButton*>& group, int index);
// A list's selected index to and from a member.
void ExchangeListIndex(bool save, QComboBox* list, int& index);

}  // namespace opdialogs
