#pragma once
// The modal "Tool Store" dialog: the tree of tool kinds, the tool list with its search
// fields, the definition fields of the current tool in a property panel, its toolpath
// defaults, description and comment; the commands that make, copy, update, delete and mark
// tools; and the hand-over of the chosen tool to the job tool.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "AdvancedToolTip.h"
#include "Controls.h"
#include "EmbFSCalcDlg.h"
#include "FocusRedirector.h"
#include "Glossary.h"
#include "NcToolDbUiObj.h"
#include "PropEditors.h"
#include "PropsPanel.h"
#include "ResizingDialog.h"
#include "ToolDbBridge.h"
#include "ToolInfo.h"
#include "ToolSetListWindow.h"
#include "ToolsList.h"

namespace nctooldbui {

// Control ids of the dialog.
namespace selid {
inline constexpr int kTemplate = 1025;
inline constexpr int kTreeLabel = 1091, kTree = 1098, kSplitter = 1097, kListLabel = 1094;
inline constexpr int kList = 1093, kSubcategory = 1147, kTooltip = 263, kFavorites = 1145;
inline constexpr int kClearFilter = 1149, kFind = 241, kPanelLabel = 248, kPanel = 254;
inline constexpr int kCalcLabel = 253, kCalc = 243, kDefaultsLabel = 247, kDefaultsFrame = 255;
inline constexpr int kOffsetLabel = 258, kOffsetLine = 259, kStepoverLabel = 260, kStepover = 214;
inline constexpr int kRoughLabel = 261, kRough = 1108, kFinishLabel = 262, kFinish = 1110;
inline constexpr int kDescriptionLabel = 251, kDescription = 1123, kCommentLabel = 252;
inline constexpr int kComment = 229, kNewTool = 1107, kUpdateTool = 1109, kConfirm = 1119;
inline constexpr int kUpperLine = 1099, kLowerLine = 1100;
inline constexpr int kGenerator = 202, kOk = 1, kClose = 2, kAddTool = 201, kRedirector = 352;
// Commands without a control of their own.
inline constexpr int kCmdCopyTool = 32768, kCmdDeleteTool = 32770, kCmdToggleFavorite = 32771;
inline constexpr int kCmdExportTable = 32772, kCmdExportAll = 32773, kCmdImportTable = 32774;
inline constexpr int kCmdImportFolder = 32775;
// The "Tools" button beside "&F" that opens the "ToolTree Popup" menu.
inline constexpr int kToolsMenuButton = 1150;
}  // namespace selid

// Texts of the dialog.
inline constexpr int32_t kStrConfirmUpdate = 107, kStrConfirmDelete = 108;
inline constexpr int32_t kStrUpdateTool = 109, kStrDeleteTool = 110;
inline constexpr int32_t kStrUniqueTapHead = 57345;
inline constexpr int32_t kStrFindTip = 57350;
inline constexpr int32_t kStrRemoveFavorite = 57351, kStrAddFavorite = 57352;
inline constexpr int32_t kStrDeleteToolMenu = 57353, kStrCopyToolMenu = 57370;
inline constexpr int32_t kStrTdbFilter = 57354, kStrExportTitle = 57355;
inline constexpr int32_t kStrExportFolderTitle = 57356, kStrImportTitle = 57357;
inline constexpr int32_t kStrImportFolderTitle = 57358;
inline constexpr int32_t kStrFolderNotMade = 57371, kStrExportFailed = 57372;
inline constexpr int32_t kStrImportReport = 57373, kStrImportSkipped = 57374;
inline constexpr int32_t kStrImportFailed = 57375;
inline constexpr int32_t kStrEnterCorrectValue = 32884;

// Node record of a tree item.
struct ToolTreeNode {
  static constexpr uint32_t kGroup = 2, kTable = 4;
  uint32_t flags = 0;
  int32_t reserved = -1;
  std::string table, type, subtype;
};

class CSelToolDlg : public common::CResizingDialog,
                    public common::IEditListOwner,
                    public common::AdvancedToolTipOwner {
  Q_OBJECT
 public:
  CSelToolDlg(CNcToolDbUiObj& owner, const ToolSelectionInputs& inputs, QWidget* parent = nullptr);
  ~CSelToolDlg() override;

  void OnInitDialog() override;

  // The tree of tool kinds.
  void FillToolTree(const std::string& query);
  void ResetToolTree();
  // A new tree selection; `notify` false is the refresh that other commands use.
  void OnToolTableChanged(bool notify);
  ToolTreeNode* NodeOf(const QTreeWidgetItem* item) const;
  ToolTreeNode* SelectedNode() const;

  // Filter buttons.
  void OnFind();
  void OnClearFilter();
  void OnFavorites();

  // The lower half.
  void ShowToolInfo();
  void ShowToolpathDefaults(bool show);
  // Builds, shows or hides the feeds-and-speeds panel for the current table.
  void ShowFeedSpeedPanel();
  void OnRefillProps();
  void OnEditDescription();
  void OnEditComment();
  // The tool has edits that are not in the database.
  void MarkModified();

  // Record commands.
  void OnNewTool();
  void OnUpdateTool();
  void OnCopyTool();
  void OnDeleteTool();
  void OnToggleFavorite();
  // Writes the edited tool when the selection moves away from it (the list's row is about
  // to change: `leavingRow` >= 0; a tree change or refresh: -1).
  void SaveLeavingTool(int leavingRow);
  // The context menu's commands as they stand for the current selection (id and text).
  std::vector<std::pair<int, std::string>> ContextMenuItems() const;
  void RunCommand(int id);

  // Tool tips over the tree: the hover test (timer 990) and the end of a tip (timer 991).
  QTreeWidgetItem* HitTestToolTree() const;
  void OnHoverTick();
  void OnHideTick();
  void OnTooltipOption(bool checked);
  void ResetToolTip();
  bool GetSize(QPainter* painter, QSize& size) override;
  bool Draw(QPainter* painter, const QSize& size) override;
  // The pictures of a table: "<CAM folder>/ToolGeometry/<table>_PHOTO.bmp" and "<table>.bmp".
  static QImage ToolPicture(const std::string& table, bool photo);
  // Where the cursor is (screen coordinates). Tests replace it.
  std::function<QPoint()> m_cursorPos;
  QTimer m_hoverTimer;
  QTimer m_hideTimer;
  QTreeWidgetItem* m_hoverItem = nullptr;
  QTreeWidgetItem* m_shownItem = nullptr;
  QPoint m_tipPos{-1, -1};

  // The "ToolTree Popup" menu: export and import of tool tables.
  std::vector<std::pair<int, std::string>> ExportImportMenuItems() const;
  void ShowExportImportMenu(const QPoint& global);
  void OnExportTable();
  void OnExportAllTables();
  void OnImportTable();
  void OnImportFolder();
  // The folder the user picks (empty: cancelled). Tests replace it.
  std::function<std::string(const std::string& title)> m_askFolder;
  // The clock of the export folder's name. Tests replace it.
  std::function<std::tm()> m_localTime;

  // Hands the current tool to the job tool.
  void Apply();
  void OnAddTool();
  void OnListDoubleClick();

  // Reads the toolpath defaults into the current tool.
  bool ReadControls();

  // Layout: the tree's share of the tree and list; a dragged share is kept within 0.1 to 0.9
  // and stored in the profile.
  void ApplySplit();
  void SetDraggedSplitFactor(float factor);
  // The default button follows the focus; `now` is the widget that has it.
  void OnFocusChanged(QWidget* old, QWidget* now);
  void OnSearchFocus(QWidget* field, bool gained);
  // F1: the tool store's help topic.
  void OnHelp();
  std::function<void(const std::string& topic, long context)> m_showHelp;
  int32_t m_nSearchFocus = 0;
  QPushButton* DefaultButton() const;

  // The edit-list requests of the property panel.
  common::DWORD GetSubItemType(const common::EditListRecord& record) override;
  std::string GetSubItemList(const common::EditListRecord& record) override;
  long EndEditItem(const common::EditListRecord& record, const std::string* text) override;

  // How "Copy Tool..." asks for a name; false on Cancel. Tests replace it.
  std::function<bool(std::string& name)> m_askNewName;

  CNcToolDbUiObj& m_Owner;
  ToolSelectionInputs m_Inputs;
  nctooldb::INcToolDbObj* m_pDb;
  CNcToolDbUiProfileInfo& m_Profile;
  common::CGlossary m_Glossary;

  float m_fSplitFactor;
  std::string m_strTableToSelect;
  std::string m_strLastAddedTable;
  int32_t m_nLastAddedTool = -1;
  double m_fStepover = 0, m_fRough = 0, m_fFinish = 0;
  int32_t m_bTooltip = 1;
  std::string m_strCurTable, m_strCurType, m_strCurSubType;
  std::unique_ptr<IToolSetListWindow> m_pToolsSetList;
  QPointer<QWidget> m_listWidget;
  QPointer<CToolsSetPopup> m_pPopup;
  CCAMToolInfo m_CurTool;
  int32_t m_bToolModified = 0;
  // The database id of the tool the selection goes back to after its write failed; -1 none.
  int32_t m_nReturnToTool = -1;
  std::string m_strPrimaryOp;
  QPointer<QWidget> m_pendingInvalid;
  std::string m_strToolTypeQuery;
  double m_fBlankSize = -1;
  int32_t m_nTapHeadRow = -1;
  std::map<std::string, int32_t> m_mapTapHeads;

  QTreeWidget* m_Tree;
  // The tree and the list side by side, their share of the width dragged by the user.
  QSplitter* m_Splitter = nullptr;
  CWfcToolsList* m_List;
  QLabel* m_Subcategory;
  QCheckBox* m_TooltipCheck;
  QCheckBox* m_FavoritesCheck;
  QPushButton* m_ClearFilter;
  QPushButton* m_Find;
  common::CPanelScroller* m_Scroller;
  common::CPropsPanel* m_Panel;
  QLineEdit* m_StepoverEdit;
  QLineEdit* m_RoughEdit;
  QLineEdit* m_FinishEdit;
  QLineEdit* m_DescriptionEdit;
  QPlainTextEdit* m_CommentEdit;
  QPushButton* m_NewTool;
  QPushButton* m_UpdateTool;
  QCheckBox* m_ConfirmCheck;
  QPushButton* m_Ok;
  QPushButton* m_Close;
  QPushButton* m_AddTool;
  QWidget* m_CalcPlace;
  QPointer<CWfcEmbFSCalcDlg> m_EmbCalc;
  // Out of sight, last in the tab order: passes the focus on to the tool-set list window.
  common::CFocusRedirector* m_Redirector;

 public slots:
  void accept() override;
  void reject() override;

 protected:
  void done(int result) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  template <class W>
  W* Make(int id, const QString& text = {});
  void BuildControls();
  void LayOutControls(QWidget* toolsButton);
  QWidget* ToolpathDefaultsFrame();
  // Tab goes through the controls in reading order, the redirector last.
  void ChainTabOrder(QWidget* toolsButton);
  // The "Current Tools" window beside the store, both on the screen.
  void PlacePopup();
  // Shows the "Current Tools" window beside the store, above it.
  void ShowPopup();
  bool Confirm(int32_t textId, int32_t captionId) const;
  // Shows the database's failure; false when the call threw.
  bool DbCall(const std::function<void()>& call);
  // The default name the database makes for the current tool's values.
  std::string DefaultNameOfValues(const CCAMToolInfo& tool) const;
  std::string DefaultNameOfRecord(const CCAMToolInfo& tool) const;
  // The tapping-head rule; false (after the message) when the name breaks it.
  bool CheckTapHeadName(const std::string& previous);
  void SelectNewRow(int32_t id, bool remember);
  // Imports one file and shows the server's report; false when the server failed.
  bool ImportFile(const std::string& file, std::string& report);
  std::vector<QTreeWidgetItem*> AllItems() const;

  std::vector<std::unique_ptr<ToolTreeNode>> nodes_;
  bool showingTool_ = false;
  bool closing_ = false;
};

// Makes RunToolSelection show the tool store (modally); the runner it replaces.
ToolSelectionRunner InstallToolStoreDialog();
// What a program with windows calls once: the tool database, the calculator and the dialogs
// object registered, and their windows installed.
void RegisterToolStoreWindows();

}  // namespace nctooldbui
