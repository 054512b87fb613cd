#pragma once
// In-place editors of one property (an edit, an edit with a list of suggestions, a
// combo box), the scroller that keeps a tall panel's focused row in view, and the pane
// that describes the control under the mouse or with the focus.
//
// An editor tells its parent through signals: FocusGained and FocusLost with itself, and
// EditEnded exactly once per edit, whether it ends by Enter, Escape, the slot Cancel or the
// loss of the focus.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CommonProperty.h"
#include "Glossary.h"

namespace common {

class CPropEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit CPropEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
  CPropEdit(CCommonProperty* prop, const std::string& text, QWidget* parent = nullptr);

  // Starts a new edit; a null property or text keeps the one held.
  void SetCommonProperty(CCommonProperty* prop, const char* text);
  // True when the shown text differs from the text of the edit's start.
  bool IsChanged() const;
  bool IsDone() const { return m_bDone; }

  CCommonProperty* m_pProp = nullptr;
  std::string m_strText;
  bool m_bDone = false;

 public slots:
  // Stores the text into the property; 1 on success, 0 (with a box, the old text back and
  // the focus kept) when it does not convert.
  int UpdateVal();
  // Ends the edit without storing, the starting text back.
  void Cancel();

 signals:
  void FocusGained(QWidget* editor);
  void FocusLost(QWidget* editor);
  void EditEnded(QWidget* editor);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // Marks the edit ended and reports it, once.
  void End();
};

class CPropHelperListBox : public QListWidget {
  Q_OBJECT
 public:
  using QListWidget::QListWidget;
};

// An edit with a list of suggestions below it: typing selects the first entry that
// contains the text.
class CPropEditEx : public CPropEdit {
  Q_OBJECT
 public:
  using CPropEdit::CPropEdit;
  ~CPropEditEx() override;
  // A list (id 2555) in the edit's parent, 2 px below the edit, `width` wide (0: the edit's
  // width) and `height` high (0: 75). Replaces an earlier list.
  CPropHelperListBox* InitHelperList(int width, int height);
  void DeleteHelperListBox();

  QPointer<CPropHelperListBox> m_pHelperList;

 private:
  void OnTextChanged(const QString& text);
};

class CPropComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit CPropComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}
  // The entries are the values' display texts (glossary, by the property's name). A
  // non-editable box selects the value equal to `text`; an editable one shows the
  // property's value.
  CPropComboBox(const std::string& text, const std::vector<std::string>& values,
                CCommonProperty* prop, bool editable, QWidget* parent = nullptr);

  // The shown text mapped back to its stored value.
  std::string GetWindowTextA() const;
  bool IsChanged() const { return currentIndex() != m_nInitSel; }

  CCommonProperty* m_pProp = nullptr;
  std::string m_strText;
  std::vector<std::string> m_arrValues;
  std::map<std::string, std::string> m_mapUIToValue;
  CGlossary m_Glossary;
  int m_nInitSel = -1;
  bool m_bDone = false;

 public slots:
  int UpdateVal();
  void Cancel();

 signals:
  void FocusGained(QWidget* editor);
  void FocusLost(QWidget* editor);
  void EditEnded(QWidget* editor);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void End();
  QTimer endTimer_;  // the end is reported once the list has closed
};

// Scrolls one tall child (a panel) vertically and keeps its focused control in view.
class CPanelScroller : public QWidget {
  Q_OBJECT
 public:
  explicit CPanelScroller(QWidget* parent = nullptr);
  ~CPanelScroller() override;

  void SetScrollParams(int lineH, int lineV, int pageH, int pageV);
  // The panel takes the placeholder's place; the placeholder is destroyed.
  void SetPanel(QWidget* panel, int placeholderId);
  void UpdatePanel(QWidget* after);
  QScrollBar* VerticalBar() const { return bar_; }
  // Moves the panel to the scroll position (clamped to the range).
  void ScrollTo(int position);
  // The part of the scroller the panel shows through.
  QRect ClientRect() const;

  int m_nPageStepV = 50;
  int m_nPageStepH = 50;
  int m_nLineStepV = 10;
  int m_nLineStepH = 10;
  QRect m_rcPanel;
  QPointer<QWidget> m_hPanel;

 signals:
  void ItemFocusIn(int id);
  void ItemFocusOut(int id);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnFocusChanged(QWidget* old, QWidget* now);
  void EnsureVisible(QWidget* control);
  QScrollBar* bar_;
};

// Shows the description of the control under the mouse or with the focus.
class CDescriptionWnd : public QWidget {
  Q_OBJECT
 public:
  explicit CDescriptionWnd(QWidget* parent = nullptr);

  BOOL AddToMap(int controlId, int stringId);
  void SetPromptFor(int controlId);
  // Called by the owner dialog for the events it sees (an event filter).
  void ProcessMessage(QObject* receiver, QEvent* event);
  QString Text() const { return text_; }

  std::string m_strDefault;
  // Where the description texts come from: the library's string table unless set.
  std::function<bool(int id, std::string& out)> m_hResModule;
  std::map<int, int> m_mapDescriptions;
  int m_nCurrentID = 0;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

}  // namespace common
