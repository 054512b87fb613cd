#pragma once
// The framework of the operation editors: the modeless panel that sits in the palette
// while an operation command runs, the pages of the operation's modal sheet, the protocol
// between a panel and its site, and the reading and writing of the host tool object's
// properties.
//
// A family (milling, hole making, lathe ...) derives its panel from CPanelT<Params>, where
// Params is a plain struct of every parameter member with its construction values and
// operator==; the template gives the copy, compare and restore that the change handler,
// Apply and the tool-changed command need. Its pages derive from COperationPage. The kind
// table (OperationKinds.h) says which panel and pages each operation kind opens.
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "NumericField.h"
#include "PropEditors.h"
#include "PropertySheet.h"
#include "ResizingDialog.h"
#include "SetupPanel.h"
#include "StoreAccess.h"
#include "Tools.h"

class QComboBox;
class QAbstractButton;
class QLabel;

namespace opdialogs {

using HostToolPtr = std::shared_ptr<host::Tool>;

// ---- the panel protocol: the numbers of the message protocol kept as names
inline constexpr int32_t kPanelChanged = 0;
inline constexpr int32_t kPanelSaveFailed = -1;
inline constexpr int32_t kPanelIdOk = 1;      // Apply
inline constexpr int32_t kPanelIdCancel = 2;  // Reset
inline constexpr int32_t kToolChanged = 4;
inline constexpr int32_t WM_FOCUSFIELD = 1034;

// ---- the recompute mask of a panel
inline constexpr uint32_t kMaskSpeedFactor = 0x01;  // base speed × the tool set's factor
inline constexpr uint32_t kMaskFeedFactor = 0x02;   // base feed × the tool set's factor
inline constexpr uint32_t kMaskSpeed = 0x10;        // the operation's speed from the tool
inline constexpr uint32_t kMaskFeed = 0x20;         // the operation's feed from the tool
inline constexpr uint32_t kMaskZFeed = 0x40;        // the Z feed from the tool
inline constexpr uint32_t kMaskStepover = 0x100;
inline constexpr uint32_t kMaskFinishOffset = 0x200;
inline constexpr uint32_t kMaskRoughOffset = 0x400;
inline constexpr uint32_t kMaskBase = 0x0F;
inline constexpr uint32_t kMaskAll = 0xFFFF;

// Control ids every panel shares.
inline constexpr int kIdSpeed = 238, kIdFeed = 239, kIdZFeed = 240, kIdRecalculate = 248,
                     kIdCalculator = 249, kIdDescription = 232;

// Texts the framework shows.
namespace str {
inline constexpr int32_t kNotANumber = 57358;
inline constexpr int32_t kPositive = 57369;
inline constexpr int32_t kRecalculate = 57460;
inline constexpr int32_t kSpeedName = 57485;
inline constexpr int32_t kFeedName = 57486;
inline constexpr int32_t kMissingProperty = 58020;
inline constexpr int32_t kSheetPropertyMissing = 58026;
inline constexpr int32_t kSheetPropertyUnusable = 58027;
inline constexpr int32_t kSheetPageRefused = 58028;
inline constexpr int32_t kSheetFailed = 58029;
}  // namespace str

class COperationPanel;

// The side that holds a panel: the palette, or a PanelFrame. PanelChanged comes at once
// (the panel waits for it); PanelSaveFailed is queued.
class IPanelSite {
 public:
  virtual ~IPanelSite() = default;
  virtual void PanelChanged(COperationPanel* panel) = 0;
  virtual void PanelSaveFailed(COperationPanel* panel) = 0;
};

// ---- the host tool object's properties ---------------------------------------------------

// Missing: no such property; Empty: the property is there and holds no value; Mismatch: its
// value does not convert to the member's type.
enum class ReadResult { Ok, Missing, Mismatch, Empty };

// A named property of the host tool object converted to the member's type.
ReadResult ReadProperty(const HostToolPtr& tool, std::string_view name, double& value);
ReadResult ReadProperty(const HostToolPtr& tool, std::string_view name, int32_t& value);
ReadResult ReadProperty(const HostToolPtr& tool, std::string_view name, std::string& value);
bool HasProperty(const HostToolPtr& tool, std::string_view name);
// As ReadProperty, but a property that holds no value reads as "no value" (a number as
// kNoValue, a text as ""), with `empty` set; true when the member was set.
bool ReadOrNoValue(const HostToolPtr& tool, std::string_view name, double& value,
                   bool* empty = nullptr);
bool ReadOrNoValue(const HostToolPtr& tool, std::string_view name, std::string& value,
                   bool* empty = nullptr);

// While it lives, the last property of the host tool object that a read could not use and
// why, so that a sheet whose page refused to load can name it.
class UnreadPropertyWatch {
 public:
  UnreadPropertyWatch();
  ~UnreadPropertyWatch();
  UnreadPropertyWatch(const UnreadPropertyWatch&) = delete;
  UnreadPropertyWatch& operator=(const UnreadPropertyWatch&) = delete;
  const std::string& Name() const { return name_; }
  ReadResult Result() const { return result_; }
  // Heard from every read that failed while a watch lives.
  static void Note(std::string_view name, ReadResult result);

 private:
  UnreadPropertyWatch* outer_;
  std::string name_;
  ReadResult result_ = ReadResult::Ok;
};

// The writes of one save, made in the order they were added, and only when every item
// exists: a save never stops half-way.
class PropertyWrites {
 public:
  void Add(std::string name, com::Variant value) {
    writes_.emplace_back(std::move(name), std::move(value));
  }
  // An empty value: the property keeps holding nothing.
  void AddNoValue(std::string name);
  // kNoValue writes an empty value.
  void Add(std::string name, double v) {
    if (IsNoValue(v))
      AddNoValue(std::move(name));
    else
      Add(std::move(name), com::Variant(v));
  }
  void Add(std::string name, int32_t v) { Add(std::move(name), com::Variant(v)); }
  void Add(std::string name, const std::string& v) { Add(std::move(name), com::Variant(v)); }
  // Drops the writes of the names (properties the load could not read).
  void Skip(const std::vector<std::string>& names);
  // Writes everything; false, with `missing` the first item that is not there, when one
  // is missing (then nothing is written).
  bool Commit(const HostToolPtr& tool, std::string* missing = nullptr) const;
  const std::vector<std::pair<std::string, com::Variant>>& List() const { return writes_; }

 private:
  std::vector<std::pair<std::string, com::Variant>> writes_;
};

// Shows, through the message sink, that a property the save writes is missing.
void ReportMissingProperty(const std::string& name);

// Tests watch the order of the writes: the observer hears every property written.
void SetPropertyWriteObserver(std::function<void(const std::string&, const com::Variant&)> f);

// A factor tool ÷ path that is always finite: 1.0 when the divisor is 0 or the quotient is
// not finite.
double SafeFactor(double numerator, double divisor);
// Index of a stored text among the choices (exact, case included); -1 when none matches.
int TextToIndex(const std::string& text, const std::vector<std::string>& choices);

// The stored texts of the choice properties that matched no item: a load shows no
// selection for them, and a save writes them back as stored unless an item was picked.
class StoredChoices {
 public:
  void Clear() { unknown_.clear(); }
  // The index of the stored text (unchanged when it matches none); false when unreadable.
  bool Read(const HostToolPtr& tool, std::string_view name, int& index,
            const std::vector<std::string>& choices);
  void Write(PropertyWrites& writes, const std::string& name, int index,
             const std::vector<std::string>& choices) const;

 private:
  std::vector<std::pair<std::string, std::string>> unknown_;
};

// ---- feed and speed ---------------------------------------------------------------------

// The calculation behind Recalculate and Calculator...; tests put a fake in its place
// (an empty function brings the calculator back).
using FeedSpeedCalculation = std::function<bool(const ToolPtr& tool, const PartPtr& part, bool show,
                                                double& feed, double& speed)>;
void SetFeedSpeedCalculation(FeedSpeedCalculation calc);
bool CalculateFeedSpeed(const ToolPtr& tool, const PartPtr& part, bool show, double& feed,
                        double& speed);

// The tool of a position in the current tool set and the selected part.
struct ToolAndPart {
  ToolPtr tool;
  PartPtr part;
};
ToolAndPart LookUpToolAndPart(int32_t position);
// A number property of a store tool or tool set; `fallback` when missing or no number.
double ToolNumber(const ToolPtr& tool, std::string_view name, double fallback = 0);
double ToolSetNumber(std::string_view name, double fallback = 0);

// ---- control builders (every control a direct child, its id as object name) -------------
CNumericEdit* MakeNumber(QWidget* parent, int id);
// A list whose items are given as text numbers of this component.
QComboBox* MakeList(QWidget* parent, int id, const std::vector<int32_t>& itemTexts);
// "in"/"mm" and "IPM"/"MMPM" labels by the store's unit system, whole texts both ways.
void ApplyUnitLabels(QWidget* window);
QString T(int32_t id);
// The tool properties of the spindle speed and feed rate, by this component's texts.
std::string SpeedName();
std::string FeedName();

// WM_FOCUSFIELD: the focus on the field with all its text selected, now or queued.
void FocusAndSelect(QWidget* field);
void PostFocusAndSelect(QObject* owner, QWidget* field);

// ---- the panel ---------------------------------------------------------------------------

class COperationPanel : public common::CResizingDialog, public setuppanel::ISetupPanel {
  Q_OBJECT
 public:
  COperationPanel(int dialogId, int helpId, QWidget* parent = nullptr);
  ~COperationPanel() override;

  int DialogId() const { return dialogId_; }
  int HelpId() const { return helpId_; }
  void SetHostTool(HostToolPtr tool) { hostTool_ = std::move(tool); }
  const HostToolPtr& HostTool() const { return hostTool_; }
  // Builds the controls once (before the first load).
  void EnsureInitialised();
  bool Initialised() const { return initialised_; }

  // The site that hears the panel; without one, the palette's report function is told.
  void SetSite(IPanelSite* site) { site_ = site; }
  IPanelSite* Site() const { return site_; }

  // false: load from the host tool object and show; true: Apply.
  bool UpdateParams(bool save);
  // The command's Finish: what the fields show and was not applied yet is applied now,
  // with every check and its message; false (the typed values kept in their fields)
  // when a check refused, true when nothing was pending or everything was written.
  bool ApplyPending();

  uint32_t Mask() const { return mask_; }
  void SetMask(uint32_t mask) { mask_ = mask; }
  double BaseSpeed() const { return baseSpeed_; }
  double BaseFeed() const { return baseFeed_; }
  bool Guarded() const { return guard_; }

  // A hook run after the host tool object was written on Apply (the operation bridge); false
  // counts as a failed save: the site hears PanelSaveFailed and the typed values stay.
  void SetAfterSave(std::function<bool()> hook) { afterSave_ = std::move(hook); }

  // ---- ISetupPanel (the palette's side)
  void PaletteCommand(int32_t command) override;
  void SetChangeReport(std::function<void(int32_t)> report) override {
    report_ = std::move(report);
  }

  // Focus the field and select its text, now or queued.
  void FocusField(QWidget* field);
  void PostFocusField(QWidget* field);
  // Shows the members in the controls under the guard.
  void ShowMembers();

 public slots:
  void Apply();        // IDOK
  void Reset();        // IDCANCEL: the saved values again; the window stays
  void ToolChanged();  // command 4
  void OnRecalculate();

 protected:
  // F1 in the panel opens the operation's help.
  void keyPressEvent(QKeyEvent* event) override;
  // ---- what a family gives
  virtual void BuildControls() = 0;
  // Fills the members from the host tool object (they start from the construction values).
  virtual void LoadFromGraphic() = 0;
  // The writes of Apply, in the family's order.
  virtual void SaveToGraphic(PropertyWrites& writes) = 0;
  // Members to controls (save false) or controls to members; false when a number field
  // does not read (its control in `failed`).
  virtual bool Exchange(bool save, QWidget** failed = nullptr) = 0;
  // Fields in their check order that must read as numbers.
  virtual std::vector<CNumericEdit*> NumberFields() const = 0;
  // The family's range rules with messages (after every number read); true by default.
  virtual bool CheckRanges() { return true; }
  // The family's operation kind for the limit check and the feeds it checks.
  virtual void LimitValues(std::string& kind, double*& feed, double*& zFeed, double*& speed) = 0;
  // Recompute from the tool of a position with a mask: base values, then the family's.
  virtual void RecomputeFromTool(int32_t toolNumber, uint32_t mask);
  virtual void RecomputeFamily(const ToolPtr& tool, uint32_t mask) {}
  // The results of Recalculate into the members (default: feed, speed, Z feed = feed ÷ 2).
  virtual void TakeCalculated(double feed, double speed);

  // ---- snapshots of the parameter members (CPanelT)
  virtual std::shared_ptr<void> Snapshot() const = 0;
  virtual void Restore(const std::shared_ptr<void>& copy) = 0;
  virtual bool SameAs(const std::shared_ptr<void>& copy) const = 0;
  virtual void ResetMembers() = 0;

  // The checks: every number field reads (with messages: 57358 and the focus on it), then
  // with messages the range rules. The quiet check never shows or moves anything.
  bool CheckValues(bool messages);
  // The change handler of every edit or pick.
  void OnValueChanged();
  // Text that is no number yet (or, with `always`, any edit) is a pending change: Apply
  // lights up and the command's Finish checks it aloud.
  void MarkUnreadPending(bool always = false) {
    if (always || !CheckValues(false)) NotifyChanged();
  }
  // Connects a field: a user edit clears the mask bits, then the change handler runs.
  void WatchNumber(CNumericEdit* field, uint32_t clearBits);
  void WatchList(QComboBox* list);
  void WatchButton(QAbstractButton* button);
  // Reads a property, remembering the names that could not be read.
  template <class T>
  bool Read(std::string_view name, T& value) {
    if (ReadProperty(hostTool_, name, value) == ReadResult::Ok) return true;
    unread_.emplace_back(name);
    return false;
  }
  // A stored text to an index; unknown texts keep the stored text for the save.
  void ReadChoice(std::string_view name, int& index, const std::vector<std::string>& choices) {
    if (!choices_.Read(hostTool_, name, index, choices)) unread_.emplace_back(name);
  }
  void WriteChoice(PropertyWrites& writes, const std::string& name, int index,
                   const std::vector<std::string>& choices) const {
    choices_.Write(writes, name, index, choices);
  }
  // The feed/speed limit check on the members (with its message); false when it lowered.
  bool CheckLimits();
  void ReadToolNumberAndRecompute();

  struct GuardScope {
    explicit GuardScope(COperationPanel* p) : p_(p), was_(p->guard_) { p_->guard_ = true; }
    ~GuardScope() { p_->guard_ = was_; }
    COperationPanel* p_;
    bool was_;
  };

  ToolPtr tool_;
  PartPtr part_;
  double baseSpeed_ = 0, baseFeed_ = 0;

 private:
  void NotifyChanged();
  void PostSaveFailed();

  int dialogId_;
  int helpId_;
  HostToolPtr hostTool_;
  IPanelSite* site_ = nullptr;
  std::function<void(int32_t)> report_;
  std::function<bool()> afterSave_;
  uint32_t mask_ = kMaskAll;
  bool initialised_ = false;
  bool guard_ = false;
  std::vector<std::string> unread_;
  StoredChoices choices_;
};

// A panel over a struct of parameter members.
template <class Params>
class CPanelT : public COperationPanel {
 public:
  using COperationPanel::COperationPanel;
  const Params& Members() const { return m_p; }

 protected:
  std::shared_ptr<void> Snapshot() const override { return std::make_shared<Params>(m_p); }
  void Restore(const std::shared_ptr<void>& copy) override {
    m_p = *static_cast<const Params*>(copy.get());
  }
  bool SameAs(const std::shared_ptr<void>& copy) const override {
    return m_p == *static_cast<const Params*>(copy.get());
  }
  void ResetMembers() override { m_p = Params{}; }
  Params m_p;
};

// ---- the pages ---------------------------------------------------------------------------

class COperationPage : public common::CNewPropPage {
  Q_OBJECT
 public:
  COperationPage(int dialogId, int32_t captionText, int helpId, QWidget* parent = nullptr);
  int DialogId() const { return dialogId_; }
  int HelpId() const { return helpId_; }
  void SetHelpId(int id) { helpId_ = id; }
  // The page's header text (control 232), which shows the tip of the control under the
  // mouse or with the focus; null before the page is built.
  common::CDescriptionWnd* Description() const { return description_; }

  // Fills the page before the sheet shows; false keeps the sheet closed.
  virtual bool Load(const HostToolPtr& tool, COperationPage* companion) = 0;
  // Writes the page after OK; false when nothing could be written.
  virtual bool Save(const HostToolPtr& tool);

  common::BOOL OnKillActive() override;
  common::BOOL UpdateData(common::BOOL save) override { return Exchange(save != 0) ? 1 : 0; }

  void FocusField(QWidget* field);
  void PostFocusField(QWidget* field);
  // The members shown in the controls under the guard.
  void ShowMembers();
  bool Guarded() const { return guard_; }
  bool Activated() const { return activations_ > 0; }

 protected:
  virtual void BuildControls() = 0;
  virtual void SaveWrites(PropertyWrites& writes) = 0;
  virtual bool Exchange(bool save, QWidget** failed = nullptr) = 0;
  // Runs on every activation; the default shows the members on all but the first.
  virtual void OnSetActive();
  // The check on leaving the page (after every number field reads).
  virtual bool CheckOnLeave() { return true; }
  void showEvent(QShowEvent* event) override;
  // F1 in the page opens its help; key and mouse events pass the description window.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  struct GuardScope {
    explicit GuardScope(COperationPage* p) : p_(p), was_(p->guard_) { p_->guard_ = true; }
    ~GuardScope() { p_->guard_ = was_; }
    COperationPage* p_;
    bool was_;
  };
  void EnsureBuilt();
  StoredChoices choices_;

 private:
  int dialogId_;
  int helpId_;
  int32_t captionText_ = 0;
  common::CDescriptionWnd* description_ = nullptr;
  bool built_ = false;
  bool guard_ = false;
  int activations_ = 0;
};

}  // namespace opdialogs
