#pragma once
// The property panel: a property array shown as a column of labelled rows, each edited by
// a plain edit or a drop-down list as the panel's items owner answers for the row, with
// optional group headings. Changes go to the owner through IEditListOwner, so a window
// that serves an editable list serves a panel the same way.
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "CommonProperty.h"
#include "Controls.h"
#include "Glossary.h"

namespace common {

// A child panel that tells its parent which of its controls gained or lost the focus.
class CDlgPanel : public QWidget {
  Q_OBJECT
 public:
  explicit CDlgPanel(QWidget* parent = nullptr);

 signals:
  void ItemFocusIn(int id);
  void ItemFocusOut(int id);

 private:
  void OnFocusChanged(QWidget* old, QWidget* now);
};

class CPropsPanel : public CDlgPanel {
  Q_OBJECT
 public:
  explicit CPropsPanel(QWidget* parent = nullptr);
  ~CPropsPanel() override;

  // Builds all rows and returns the panel height; 0 for a null or empty array.
  int SetPropertyArray(CPropertyArray* props, const std::vector<DWORD>* headings = nullptr,
                       const std::vector<std::string>* titles = nullptr,
                       IEditListOwner* owner = nullptr);
  void SetItemsOwner(IEditListOwner* owner) { m_hItemsOwner = owner; }
  QWidget* GetItemCtrl(int row) const;
  int GetItemType(int row, int* flags = nullptr) const;
  int GetItemValuesArray(int row, std::vector<std::string>& values, int subItem) const;
  BOOL GetItemValue(int row, std::string& text) const;
  BOOL OnItemChanged(int row, int subItem);
  // Save direction (non-zero) moves the editor's text into the property, load direction
  // the property into the editor. 0 when the text is refused (a box says why).
  BOOL UpdatePropery(int row, BOOL save);
  BOOL UpdateProps(BOOL save);
  int SetDisabledPropsNames(const std::vector<std::string>* names, BOOL apply);
  int SetHiddenPropsNames(const std::vector<std::string>* names);
  int SetOwnerProcessedPropsNames(const std::vector<std::string>* names);
  bool IsHiddenProp(const std::string& name) const;
  bool IsDisabledProp(const std::string& name) const;
  bool IsOwnerProcessed(const std::string& name) const;
  void DestroyControls();

  // The panel's own control id, which it sends as the records' sender.
  int PanelId() const { return GetControlId(this); }

  CGlossary m_Glossary;
  std::vector<std::string> m_arrOwnerProcessed;
  std::vector<std::string> m_arrDisabled;
  std::vector<std::string> m_arrHidden;
  int m_nFirstID = 1000;
  int m_nMargin = 3;
  int m_nRowHeight = 20;
  CPropertyArray* m_pProps = nullptr;
  // Widens the label and value halves of the rows, placed for `width`, to their widest
  // texts; the width the panel then needs.
  int WidenColumns(int width);
  std::vector<QPointer<QWidget>> m_arrEditors;
  std::vector<QPointer<QWidget>> m_arrLabels;
  IEditListOwner* m_hItemsOwner = nullptr;

 private:
  CCommonProperty* Prop(int row) const;
  EditListRecord Record(int row, int subItem) const;
  std::string RowText(int row, const CCommonProperty& prop) const;
  void SelectListEntry(int row, int type, const std::string& text);
  void ConnectEditor(QWidget* editor, int row);
  BOOL SaveRow(int row, CCommonProperty& prop);

  std::vector<QPointer<QWidget>> m_rowLabels;  // the label of each row, by property index
};

}  // namespace common
