#pragma once
// A report list whose cells are edited in place: one click on a cell opens an edit box or
// a drop-down list over it, as the owner answers for the cell's type. Changed cells show
// in red until the owner applies or resets them from the mini tool bar, and every change
// is reported to the owner through IEditListOwner.
//
// Every edit reports its end exactly once, whether it ends by Enter, Escape, a click
// elsewhere, scrolling, a resize or the list's destruction; after the list is destroyed
// nothing reaches the owner.
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>
#include <map>
#include <string>
#include <vector>

#include "Controls.h"

class QToolButton;

namespace common {

class CEditListCtrl;

// The editors' end report: the text, or null when the edit was cancelled.
class CInPlaceEdit : public QLineEdit {
  Q_OBJECT
 public:
  CInPlaceEdit(int item, int subItem, const QString& initText, QWidget* parent);
  int m_iItem, m_iSubItem;
  QString m_sInitText;
  bool m_bESC = false;
  // Reports the end once; later calls do nothing.
  void Report();

 signals:
  void EndEdit(const std::string* text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool reported_ = false;
};

class CInPlaceListBox : public QComboBox {
  Q_OBJECT
 public:
  // `values` is the "|" list; empty builds the boolean list "False|True|".
  CInPlaceListBox(int item, int subItem, const QString& initText, const QString& values,
                  QWidget* parent);
  int m_iItem, m_iSubItem;
  QString m_sInitText;
  QString m_sValues;
  bool m_bBoolean = false;
  bool m_bIndexMode = false;
  bool m_bItemData = false;
  int m_nIndexBase = 0;
  bool m_bESC = false;
  // Builds the entries and selects the initial one (after the index base and mode are set).
  void Fill();
  // The text the edit reports.
  std::string ReportedText() const;
  void Report();

 signals:
  void EndEdit(const std::string* text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool reported_ = false;
};

class CEditListCtrl : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CEditListCtrl(QWidget* parent = nullptr);
  ~CEditListCtrl() override;

  void SetOwner(IEditListOwner* owner) { m_pOwner = owner; }
  // Cells by row and column.
  QString GetItemText(int item, int subItem) const;
  void SetItemText(int item, int subItem, const QString& text);
  int GetItemCount() const { return topLevelItemCount(); }

  // Removes the active editor; opens one for a cell of a column from 1 on and answers
  // FALSE, else TRUE (the first column is never edited).
  BOOL EditSubItem(int item, int subItem, QPoint point = {});
  BOOL CreateItemControl(int item, int subItem);
  // Ends the active edit (its text is reported once) and removes the editor.
  BOOL DeleteItemControl();
  BOOL UpdateItemControl();
  int GetSubItemType(int item, int subItem, int* flags = nullptr) const;
  int GetSubValuesArray(int item, int subItem, std::vector<std::string>* values) const;
  bool IsRedItem(int item, int subItem) const;
  void ClearRedItems();
  void SaveCtrlState();
  void RestoreCtrlState();
  void UpdateMiniBarPos();
  void UpdateMiniBarState();
  void OnMbOk();
  void OnMbCancel();
  // The text a cell shows (list types translated to their display entries).
  QString DisplayText(int item, int subItem) const;
  QWidget* ItemControl() const { return m_pItemControl; }
  QWidget* MiniBar() const { return m_wndMiniBar; }

  int m_iItem = -1, m_iSubItem = -1;
  QPointer<QWidget> m_pItemControl;
  int m_nSavedTopOffset = 0;
  QString m_strSavedSel;
  BOOL m_bTrackChanges = 1;
  std::vector<DWORD> m_adwRedItems;
  std::vector<DWORD> m_adwChangeKeys;
  std::vector<std::string> m_astrChangeOld;
  std::vector<std::string> m_astrChangeNew;
  std::map<std::string, std::string> m_mapDisplayToValue;
  BOOL m_bUseMiniBar = 0;
  IEditListOwner* m_pOwner = nullptr;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  long OnEditListEndEdit(const std::string* text);
  EditListRecord Record(int item, int subItem) const;
  QRect CellRect(int item, int subItem) const;
  void CreateMiniBar();

  QPointer<QWidget> m_wndMiniBar;
  QToolButton* reset_ = nullptr;
  QToolButton* apply_ = nullptr;
  QToolButton* setup_ = nullptr;
  bool ending_ = false;
};

// The row of a selected item, or -1; selecting makes the row current and visible.
int ListCtrl_GetFirstSelectedItem(const QTreeWidget* list);
void ListCtrl_SetSelectedItem(QTreeWidget* list, int row);

}  // namespace common
