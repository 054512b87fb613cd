#pragma once
// The palette's main dialog: the job tree of parts, tools, operation groups and
// operations, the parts and tools boxes, the operation group name, the lower pane
// (property list or code view) with Apply, Reset and Autoapply, and the progress line.
// It hears the host's events through CPaletteDlg and the store's notices through the
// event site (IPaletteTarget), and keeps the tree in step with both.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AdvancedTree.h"
#include "Commands.h"
#include "Controls.h"
#include "EditListCtrl.h"
#include "GCodeMap.h"
#include "NcProgramEditor.h"
#include "Nodes.h"
#include "PaletteDlg.h"
#include "PaletteFailures.h"
#include "PanelSite.h"
#include "Profile.h"
#include "PropertyEdits.h"
#include "PropsFormat.h"
#include "ResizingDialog.h"
#include "SetupPanel.h"
#include "SplitBar.h"
#include "ToolBarEx.h"

namespace nctooldb {
class INcToolDbObj;
}

namespace ncpanel {
class CToolsComboBox;

// The editor of a property row's value: the list control's kind in the low 16 bits (1 text,
// 2 whole number, 3 real, 4 False/True, 5 to 8 drop-down choices, 999 none), its options in
// the high 16 bits (4: entries drawn by the palette, 1: the fillet and finish-cut lists).
DWORD CellKind(const PropertyRow& row, bool editable);
// The text a row's value shows: booleans as "True" and "False" (an empty one stays empty).
std::string ShownValue(const PropertyRow& row);

// Control ids of the palette window.
namespace ctl {
inline constexpr int kTree = 1000;
inline constexpr int kPropList = 1001;
inline constexpr int kViewBar = 1002;
inline constexpr int kLine = 1003;
inline constexpr int kOperationsBar = 1005;
inline constexpr int kSplitV = 1024;
inline constexpr int kSplitRow1 = 1025;
inline constexpr int kSplitRow2 = 1026;
inline constexpr int kToolsBox = 1155;
inline constexpr int kGroupName = 1156;
inline constexpr int kPartsBox = 1157;
inline constexpr int kApply = 1158;
inline constexpr int kReset = 1159;
inline constexpr int kProgress = 1160;
inline constexpr int kAutoapply = 1162;
inline constexpr int kCodeView = 1173;
}  // namespace ctl

inline constexpr int kPaletteTemplate = 3003;

class CNcPanelDlg : public CPaletteDlg, public IPaletteTarget, public common::IEditListOwner {
 public:
  CNcPanelDlg(std::shared_ptr<host::Application> app, CNcPanelProfileInfo& profile);
  ~CNcPanelDlg() override;

  // The property display format read at the palette's load.
  const PropertyFormat& Format() const { return format_; }

  // ---- the palette's own commands
  // Rebuilds the palette from the store (does not re-enter); false when it did nothing.
  bool Refresh();
  // Empties the palette: lists, nodes, tree; the boxes show their setup entries only.
  void EmptyPalette();
  int32_t RebuildCount() const { return rebuilds_; }
  bool RefreshPending() const { return refreshPending_; }

  // ---- host events
  void OnDrawingNew(const host::ObjectPtr&) override;
  void OnDrawingOpen(const host::ObjectPtr&) override;
  void OnDrawingActivate(const host::ObjectPtr&) override;
  void OnDrawingDeactivate(const host::ObjectPtr&) override;
  void OnViewAfterRedraw(const host::ObjectPtr&, const host::ObjectPtr&) override;

  // ---- IPaletteTarget (the event site's notices)
  void AddPartNode(int32_t partId) override;
  void AddOperationNode(int32_t operationId, int32_t prevId) override;
  bool RemovePartNode(int32_t partId) override;
  void RemoveOperationNode(int32_t operationId) override;
  void RefreshPartsBox() override;
  void ShowGroupName() override;
  void RefreshToolsBox() override;
  void PostRefresh() override;
  void RefreshOperationNode(int32_t operationId) override;
  void SelectOperationAndCodeLine(int32_t operationId, int32_t segmentGraphicId) override;
  void PanelChange(const std::shared_ptr<com::Object>& tool, int32_t window, bool set,
                   bool show) override;
  bool HasPanel() const override { return !panel_.isNull(); }
  std::vector<int32_t> ChosenOperations() const override;
  void SendPanelCommand(int32_t command) override;
  void Apply() override;

  // ---- the tree
  common::HTREEITEM FindNodeItem(const common::CDwgObject* object) const;
  void SelectNodeItem(common::HTREEITEM item);
  // Adds an operation's node (taken over) after the operation `prevId` (0 last, -1 first).
  int AddOperationNodeObject(std::unique_ptr<CCAMBlockSet> node, int32_t prevId);
  // Places the marker on the store's selected operation (or the last one).
  void PlaceTreeMarker();
  // The tree's group-by-tool switch.
  bool GroupedByTool() const { return groupedByTool_; }
  void SetGroupedByTool(bool on);

  // ---- drag and drop: the dragged item before the target (TVI_LAST: to the end)
  bool OnTreeDropItem(common::HTREEITEM drag, common::HTREEITEM drop);

  // ---- the node menu and its commands (on the selected item)
  enum NodeCommand {
    kHighlight = 32887,
    kRename = 32899,
    kDelete = 32839,
    kShowToolPath = 32852,
    kShowRemovedMaterial = 32919,
    kRunSimulator = 32835,
    kSaveGCode = 32921,
    kSendGCode = 32859,
  };
  // The menu of the selected item when `point` (tree viewport) lies on its icon or label;
  // null otherwise. The caller owns it.
  QMenu* BuildNodeMenu(QPoint point);
  void OnHighlight();
  void OnRename();
  void OnDeleteNode();
  void OnShowToolPath();
  void OnShowRemovedMaterial();
  // Asks for a new name (the initial text given); nothing when the user cancels.
  std::function<std::optional<std::string>(const std::string&)> askName;
  int32_t HighlightedOperation() const { return highlighted_; }

  // ---- commands
  // Carries out a palette command: its own, or the host tool of its menu path. A command
  // that fails ends with a message naming it and the cause; no failure leaves the palette.
  void OnCommand(uint32_t command);
  // The options dialog; what it changed applies to the tree and the G-code pane after OK.
  void OnPaletteOptions();
  // The simulator on the selected operation, its program made into the G-code pane first;
  // on a group only the tree marker moves.
  void OnRunSimulator();
  // The tool database's selection dialog over the job's tool set.
  void OnEditViewTools();
  // Writes the job's tool set as "#CurrentToolMagazine.cts" into the tool-set folder.
  void WriteToolMagazine();
  // Whether the tools box was filled since the tool-magazine file was last written.
  bool ToolSetShown() const { return toolSetShown_; }
  // Gives a ready drawing its default lights when it has none.
  void ApplyDefaultLights();
  // The focus-return timer (every 500 ms): with the pointer over the active view, a control
  // of the palette that is no text entry or button gives the keyboard back to the drawing.
  void OnFocusTimer();
  // Whether the pointer lies over the host's active view; tests replace it.
  std::function<bool()> pointerOverView;
  // The pointer's screen position for the fly-out; tests replace it.
  std::function<QPoint()> pointerPos;
  // Whether a mouse button is held down (a pick or a drag in the drawing); tests replace it.
  std::function<bool()> pointerPressed;
  // The fly-out watch (timer 990, every 100 ms) and its end (timer 991, 2.5 s after it
  // showed); tests step both.
  void OnFlyOutWatch();
  void OnFlyOutTimeOut();
  bool FlyOutVisible() const;
  QTimer* FlyOutHideTimer() const { return flyOutHide_; }
  CToolsComboBox* ToolsCombo() const;
  // Runs the host tool of a menu path (line breaks between levels); false when none has it.
  bool RunHostTool(const std::string& path);
  // The palette command that starts the host tool (0 for none of its routed ones).
  uint32_t CommandFromHostTool(const std::shared_ptr<host::Tool>& tool) const;
  // Enables and presses every toolbar button by the rules (the host's refresh).
  void UpdateCommandStates();
  common::CToolBarEx* ViewBar() const { return viewBar_; }
  common::CToolBarEx* OperationsBar() const { return operationsBar_; }
  common::CToolBarButton* Button(uint32_t command) const;
  // The milliseconds of the fly-out rule; tests step it.
  std::function<uint64_t()> clock;
  void OnRunTool(const host::ObjectPtr& tool) override;
  uint32_t FlyOutCommand() const { return flyOutCommand_; }
  // The host tool that runs and whose panel the palette serves (0: none).
  int32_t RunningToolId() const;

  // ---- the lower pane
  // Shows the properties of the selected node in the property list.
  void ShowSelection();
  void ResetEdits();
  // Apply and Reset follow the pending edits; with Autoapply (and `mayApply`) pending edits
  // are applied at once.
  void UpdateApplyButtons(bool pending, bool mayApply = true);

  // ---- the running command and its setup panel
  QWidget* Panel() const { return panel_; }
  bool PanelShown() const { return panelShown_; }
  void ShowPanel(bool show);
  // Widens the palette from the start to hold the command panels it will show.
  void ReserveCommandPanelWidth(QWidget* w);
  // Ends the running command through the host (View Code while its panel is shown).
  void EndRunningCommand();
  // Writes an entry of the running tool's properties that exists; false otherwise.
  bool SetRunningToolProperty(const std::string& name, const com::Variant& value);
  bool GetRunningToolProperty(const std::string& name, com::Variant& value) const;
  const std::shared_ptr<host::Tool>& RunningTool() const { return runningTool_; }
  // The parts box and the tools box chose an entry (the user's choice).
  void OnPartChosen(int index);
  void OnToolChosen(int index);
  // The group-name edit was left.
  void OnGroupNameEdited();
  void ShowCodeView(bool show);
  void ShowPropertyList(bool show);
  QRect LowerPaneRect() const;
  // The tree's share of the span down to the lower pane's bottom.
  float SplitFactor() const { return splitV_; }
  // Widens the names column of the property pane to show its names whole.
  void FitPropertyNames();
  void ShowOperationTimes();

  // ---- the G-code pane
  // The caret's operation and segment, the selection and the caret line's text.
  struct CurrentLineRecord {
    int32_t operationId = 0;
    int32_t segmentId = 0;
    int32_t selStart = 0;
    int32_t selEnd = 0;
    std::string text;
  };
  enum GCodeCommand {
    kGCodeUndo = 32827,
    kGCodeCut = 32828,
    kGCodeCopy = 32829,
    kGCodePaste = 32830,
    kGCodeDelete = 32831,
    kGCodeSelectAll = 32832,
    kGCodeSave = 32833,
    kApplyGCodeChanges = 32836,
    kShowComments = 32900,
    kShowFull = 32901,
  };
  CNcProgramEditor& GCodeEditor() { return m_gcodeEditor; }
  const CGCodeMap& GCodeMap() const { return m_gcodeMap; }
  const CurrentLineRecord& CurrentLine() const { return currentLine_; }
  bool GCodeStale() const { return state_.gcodeStale; }
  // Fills the pane with the code of one operation, or of every operation below a group.
  void CreateOperationGCode(CCAMBlockSet* node);
  void CreatePartGCode(common::HTREEITEM item);
  // The pane holds the reason the program cannot be made instead of any code.
  void ShowCodeRefusal(const std::string& refusal);
  // The control's caret moved to a line.
  void OnCurrentLineChange(int32_t nLine, const std::string& cszLine);
  // The pane's pop-up menu (the caller owns it); its actions carry the command numbers.
  QMenu* BuildGCodeMenu();
  void OnGCodeCommand(uint32_t command);
  void OnApplyGCodeChanges();
  void OnSaveGCodeToFile();
  // Reset in code view: the edits go and the pane is filled again.
  void ResetGCode();

  // ---- what tests look at
  common::CObjectsTree* Tree() const { return tree_; }
  common::CEditListCtrl* PropList() const { return propList_; }
  QComboBox* PartsBox() const { return partsBox_; }
  QComboBox* ToolsBox() const { return toolsBox_; }
  QLineEdit* GroupNameEdit() const { return groupEdit_; }
  QPushButton* ApplyButton() const { return apply_; }
  QPushButton* ResetButton() const { return reset_; }
  QCheckBox* AutoapplyBox() const { return autoapply_; }
  common::CStatusCtrl* Progress() const { return progress_; }
  // The G-code pane's window (the editor control).
  QWidget* CodeView() const { return codeView_; }
  common::CSplitter* Splitter(int id) const;
  const PaletteObjects& Objects() const { return objects_; }
  const std::vector<PropertyRow>& Rows() const { return rows_; }
  // The CAM folder's tool-set folder (empty when the CAM folder is unknown).
  std::filesystem::path ToolSetsFolder() const;

  // ---- IEditListOwner
  DWORD GetSubItemType(const common::EditListRecord& record) override;
  std::string GetSubItemList(const common::EditListRecord& record) override;
  long EndEditItem(const common::EditListRecord& record, const std::string* text) override;
  void EndEditItemSet(const std::vector<DWORD>& keys,
                      const std::vector<std::string>& texts) override;

 protected:
  void OnInitDialog(CPaletteWnd* window) override;
  void OnDestroy() override;
  void OnSize(int cx, int cy) override;
  bool OnLButtonDown(QPoint point) override;

 private:
  // OnCommand's work, which may raise.
  void RunCommand(uint32_t command);
  void BuildControls(CPaletteWnd* window);
  // Gives the parts and tools boxes the width of their chosen entries and the group name
  // the rest of their row, or a row of its own under them when too little is left; the
  // tree starts under the last of the rows.
  void PlaceBoxRow();
  void CreateToolDatabase();
  void StartFlyOut(QWidget* window);
  QWidget* ActiveViewWidget() const;
  bool PointerOverView(QPoint global) const;
  jobstore::CAMToolPtr FlyOutTool() const;
  // Shows the fly-out of the chosen tool beside the drawing view; false when it cannot
  // stand clear of the view.
  bool ShowFlyOutBesideDrawing(CToolsComboBox* box, QWidget* view);
  std::pair<bool, bool> FlyOutParts() const;
  bool FlyOutSize(QPainter* painter, QSize& size);
  bool FlyOutDraw(QPainter* painter, const QSize& size);
  QWidget* WidgetOfHandle(int32_t handle) const;
  setuppanel::ISetupPanel* PanelInterface() const;
  void PostPanelCommand(int32_t command);
  void BuildToolBars();
  CommandContext Context() const;
  void ApplyTreeGrouping();
  void Rebuild();
  void LoadNodes();
  void SyncTreeArray();
  void DeleteNodeItem(const common::CDwgObject* object);
  void FillPartsBox();
  void FillToolsBox();
  void OnTreeSelChanged();
  const PropertyRow* RowOf(const common::EditListRecord& record) const;
  std::vector<CCAMBlockSet*> NodesBelow(common::HTREEITEM item) const;
  std::vector<int32_t> ToolNumbers() const;
  bool DrawingReady() const;
  void DeleteCurrentToolSetFile() const;
  // Puts the operation immediately before `target` (null: last) in the store.
  void MoveOperation(CCAMBlockSet* node, CCAMBlockSet* target);
  void RenameNode(common::HTREEITEM item);
  void ShowSubtree(common::HTREEITEM item, bool body, bool show);
  // Show Tool Path (body false) and Show Removed Material (body true).
  void FlipShown(bool body);

  CNcPanelProfileInfo& profile_;
  // The tool database the dialogs are given (null when none could be made).
  std::shared_ptr<nctooldb::INcToolDbObj> toolDb_;
  bool toolSetShown_ = false;
  // The fly-out: the entry last drawn (-1 none), the entry being shown, whether it shows
  // over the drawing, and whether it was put away there (the user moved onto it, clicked
  // in the drawing, or its time ran out) until the pointer leaves the drawing.
  int tipItem_ = -1;
  int showingEntry_ = -1;
  bool drawingTipShown_ = false;
  bool drawingTipDismissed_ = false;
  // The palette's width around its lower pane, as laid out at the start, and the width a
  // shown panel widened it to (0: none did).
  std::optional<int> panelFrame_;
  int widenedTo_ = 0;
  QPointer<QTimer> flyOutHide_;
  PropertyFormat format_;
  PaletteObjects objects_;
  std::vector<common::CDwgObject*> treeObjects_;
  bool groupedByTool_ = true;
  bool refreshPending_ = false;
  bool batch_ = false;
  bool filling_ = false;
  int32_t highlighted_ = 0;
  bool propsEditable_ = true;
  std::shared_ptr<host::Tool> runningTool_;
  QPointer<QWidget> panel_;
  QPointer<QWidget> panelParent_;
  bool panelShown_ = false;
  // Gives the tree back the share it had before a tall panel took its room.
  void RestoreSplit();
  // The tree's share before a panel taller than its pane moved the split; -1: none did.
  float splitBeforePanel_ = -1;
  bool partSetupRunning_ = false;
  bool toolSetupRunning_ = false;
  std::string groupName_;
  // Cells of the last Apply whose values were not written: (cell key, typed text).
  std::vector<std::pair<DWORD, std::string>> refused_;
  bool groupToolpaths_ = true;
  bool groupBodies_ = true;
  bool showAllToolpaths_ = true;
  bool showAllRemoved_ = true;
  bool drawingSeen_ = false;
  // An Undo or Redo in the host takes back or brings back what the store told the palette
  // of (an operation made, removed or changed) without a notice: the tree is built again
  // when the drawing's last undo and redo records show one was taken.
  bool UndoStepTaken();
  // Whether the host application holds any drawing.
  bool HostHasDrawings() const;
  struct UndoMark {
    std::weak_ptr<host::Drawing> drawing;
    std::weak_ptr<host::UndoRecord> undo, redo;
  } undoMark_;
  uint32_t flyOutCommand_ = 0;
  uint64_t flyOutTime_ = 0;
  int32_t rebuilds_ = 0;
  float splitV_ = 0.5f, splitRow1_ = 0.25f, splitRow2_ = 0.55f;
  // The gap between the boxes' row and the tree, in pixels, and whether the group name has
  // a row of its own.
  int rowGap_ = 0;
  bool groupOwnRow_ = false;

  // Rows of the property list; each list row carries the index of its entry.
  std::vector<PropertyRow> rows_;
  PaletteState state_;

  QPointer<common::CObjectsTree> tree_;
  QPointer<common::CEditListCtrl> propList_;
  QPointer<QWidget> codeView_;
  QPointer<QComboBox> partsBox_;
  QPointer<QComboBox> toolsBox_;
  QPointer<QLineEdit> groupEdit_;
  QPointer<QPushButton> apply_;
  QPointer<QPushButton> reset_;
  QPointer<QCheckBox> autoapply_;
  QPointer<common::CStatusCtrl> progress_;
  // The failures noted while the palette shows: on its status line, counted, the last kept.
  std::unique_ptr<FailureNotes> notes_;
  int failureNotes_ = 0;
  QString lastFailureNote_;
  QPointer<common::CToolBarEx> viewBar_;
  QPointer<common::CToolBarEx> operationsBar_;
  std::array<QPointer<common::CSplitter>, 3> splitters_;

  CNcProgramEditor m_gcodeEditor;
  CGCodeMap m_gcodeMap;
  CurrentLineRecord currentLine_;
  // Selects the pane lines of a toolpath segment of the operation (the segment's name
  // tells them); no segment graphic: the selection and the current-line record go.
  void SelectSegmentLines(int32_t operationId, int32_t segmentGraphicId);
  // The right press in the control's text window opens the pane's menu.
  void InstallGCodeMenu();
  // The program of the selected node as the pane would show it, LF line ends, made apart
  // from the pane; false when the generator or the store failed, with the cause in
  // `refusal`, and false with `refusal` set when an operation cannot be computed again.
  bool GenerateProgram(std::string& program, std::string& refusal);
  // GenerateProgram's work, which may raise.
  bool WriteProgramText(std::string& program, std::string& refusal);
  // Empties the pane and its map.
  void ClearCodePane();
  bool CodePaneShown() const { return codeView_ && !codeView_->isHidden(); }
  // The operation of the selected tree item, or null.
  CCAMBlockSet* SelectedNode() const;
};

}  // namespace ncpanel
