#pragma once
// The tool list of the tool store: the records of one tool table, one row per record and one
// column per property, with a search field under every searchable column title, sorting by a
// clicked title, the favourites filter, a cell cursor that Left and Right move, red rows for
// unsaved edits, and two copies of the selected record: the stored copy and the working copy
// that the dialog edits and the list writes back.
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "CommonProperty.h"
#include "CustomDrawList.h"
#include "Glossary.h"
#include "NcToolDb.h"
#include "ProfileInfo.h"
#include "ToolInfo.h"

class QKeyEvent;

namespace nctooldbui {

// The command id of the context menu's "Update Tool".
inline constexpr int kCmdUpdateTool = 32769;

class CWfcToolsList : public common::CListCtrlWithCustomDraw {
  Q_OBJECT
 public:
  explicit CWfcToolsList(QWidget* parent = nullptr);
  ~CWfcToolsList() override;

  // The database and profile the list works with (either may be null).
  void SetServices(nctooldb::INcToolDbObj* db, CNcToolDbUiProfileInfo* profile);

  // Columns, search parameters and search fields of the table; 0.
  int LoadTable(const std::string& table);
  // Fills the rows with the table's matching records and selects one.
  void LoadTools(const std::string& table, bool favoritesOnly);
  // At the bottom of the scroll range: the next records of the last filling, at most the row
  // limit of them, appended; how many. A filling without a limit leaves none to load.
  int LoadMoreRows();
  // Deletes every row and record; stores the table's column widths and search values.
  void ClearList();
  // Writes the row's cells from the record; 1.
  int FillRow(int row, CCAMToolInfo* record);
  int GetSelectedIndex() const;
  int FindItemById(int32_t id) const;
  CCAMToolInfo* RecordOf(int row) const;
  void SelectRow(int row);
  // Rebuilds both copies from the database for the selected row (when it changed, or forced).
  void PrepareSelectedTool(bool force);
  // Writes the working copy to the database and selects its row again; 0. The database's
  // error goes to the caller.
  int SaveWorkingTool();
  void MarkSelectedModified();
  void ClearModified(bool redraw);
  // Keyboard moves between the tree, the search fields and the list; true when taken.
  bool RouteKey(QKeyEvent* key, QWidget* focus, QWidget* tree);

  // Room for the header with its search fields and kShownRows whole rows under it, so
  // the list never shrinks to a row or two below a tall header.
  QSize minimumSizeHint() const override;
  static constexpr int kShownRows = 6;

  common::CHeaderCtrlEx* HeaderEx() const { return header_; }
  // The field name shown in a column ("" outside the columns).
  std::string ColumnField(int column) const;
  int ColumnCount() const { return static_cast<int>(columnFields_.size()); }
  // The search field under the column of a field, or null.
  QWidget* SearchFieldOf(const std::string& field) const;
  // Index of a search field, or -1.
  int SearchFieldIndex(const QWidget* w) const;
  void BringColumnIntoView(int column);
  void OnColumnClick(int column);

  common::CGlossary m_Glossary;
  std::vector<QPointer<QWidget>> m_arrSearchCtrls;
  common::CPropertyArray m_arrSearchParams;
  std::vector<uint32_t> m_arrUseInQuery;
  int m_nCurColumn = 0;
  std::unique_ptr<CCAMToolInfo> m_pDbTool;
  std::unique_ptr<CCAMToolInfo> m_pCurTool;
  std::string m_strSortOrder;
  std::string m_strCurTable;
  int32_t m_nRowLimit = 2147483647;
  com::Variant m_varFieldNames;
  bool m_bFavoritesOnly = false;
  int32_t m_nIdToSelect = -1;
  bool m_bSelChanged = true;
  // The last filter handed to the database (for the dialog's checks).
  std::string m_strLastFilter;

  bool IsDraw() override { return true; }
  bool IsNotifyItemDraw() override { return true; }
  bool IsNotifySubItemDraw(int, unsigned, qintptr) override { return true; }
  QColor TextColorForSubItem(int row, int column, unsigned state, qintptr data) override;
  QColor BkColorForSubItem(int row, int column, unsigned state, qintptr data) override;

 signals:
  // The selection settles on a row with a record (after PrepareSelectedTool).
  void RowSelected(int row);
  // The selected row is about to lose the selection.
  void RowLeaving(int row);
  // A search field gained (true) or lost the focus.
  void SearchFocus(QWidget* field, bool gained);
  // Enter in a search field.
  void FindRequested();
  void DeletePressed();
  void ContextMenuRequested(const QPoint& global);
  void ListFocused();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void DestroySearchFields();
  void OnCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
  std::unique_ptr<CCAMToolInfo> RecordFromRow(const std::string& table, const com::Variant& names,
                                              const com::Variant& values) const;
  bool FocusField(int index, bool forward);
  void AppendRow(std::unique_ptr<CCAMToolInfo> record);

  nctooldb::INcToolDbObj* db_ = nullptr;
  CNcToolDbUiProfileInfo* profile_ = nullptr;
  common::CHeaderCtrlEx* header_;
  std::vector<std::string> columnFields_;
  int lastNotified_ = -1;
  bool filling_ = false;
};

}  // namespace nctooldbui
