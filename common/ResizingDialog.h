#pragma once
// Resizable dialogs: controls registered with anchor flags move or stretch with the right
// and bottom edges; a dialog with two templates switches between a wide and a tall layout
// by its shape; it keeps its template size as the minimum, serves a size grip, and
// remembers its size in the module's profile (section "%x" of the template id, keys "CX"
// and "CY", in device-independent pixels).
//
// Dialog templates are built in code: a template names its size and its controls'
// rectangles in dialog units, which convert through the dialog font's base units (the
// average character width over 4, the character height over 8).
#include <QDialog>
#include <QFont>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRect>
#include <QSizeGrip>
#include <string>
#include <vector>

#include "CommonTypes.h"

namespace common {

struct DialogItem {
  int id = 0;
  QRect rect;  // dialog units
};
struct DialogTemplate {
  int id = 0;
  QSize size;  // dialog units
  std::vector<DialogItem> items;
};

// Registers (or replaces) a template by its id.
void RegisterDialogTemplate(const DialogTemplate& dialogTemplate);
const DialogTemplate* FindDialogTemplate(int id);
// Dialog units to pixels with the font's base units.
QRect DluToPixels(const QRect& dlu, const QFont& font);
QSize DluToPixels(const QSize& dlu, const QFont& font);

// Anchor flags of a control: follow the right edge, the bottom edge; stretch with them.
inline constexpr int kMoveRight = 1;
inline constexpr int kMoveDown = 2;
inline constexpr int kStretchX = 4;
inline constexpr int kStretchY = 8;

class CResizingDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CResizingDialog(QWidget* parent = nullptr);
  // Opens at the template's size when the template is registered.
  explicit CResizingDialog(int templateId, QWidget* parent = nullptr);
  ~CResizingDialog() override;

  virtual BOOL IsHorz(int cx, int cy) const;
  virtual BOOL IsNeedToChangeOrientation(int cx, int cy) const;
  virtual BOOL LoadSize();
  virtual BOOL SaveSize();
  virtual void GetDialogProfileEntry(std::string& section) const;
  // Runs once, before the dialog is first shown: restores the size when remembered.
  // Deriving dialogs register their controls here and call this base.
  virtual void OnInitDialog();

  // Flags 0 are ignored; replace overwrites the word of the same id in that list.
  void SetControlInfo(int id, int flags, BOOL firstLayout = 1, BOOL replace = 0);
  void SetTemplates(int first, int second);
  int GetTemplateID() const;
  int GetControlInfoCount() const { return static_cast<int>(ActiveList().size()); }
  DWORD GetControlInfo(int index) const { return ActiveList().at(index); }
  // The smallest stretchable width and height (0x7FFFFFFF when none stretches).
  QSize CalcMinSize() const;
  BOOL SetOrientation(BOOL horizontal);
  void RememberSize() { m_bRememberSize = 1; }
  void SetRememberSize(BOOL remember) { m_bRememberSize = remember; }
  BOOL GetRememberSize() const { return m_bRememberSize; }
  // Moves every existing control of the template to its rectangle.
  void PlaceTemplateItems(int templateId);

  BOOL m_bIsFrameWnd = 0;
  BOOL m_bRememberSize = 1;
  BOOL m_bGripper = 1;
  BOOL m_bLockLayout = 0;
  QSize m_szMinTrack{0, 0};
  QSize m_szMaxTrack{0, 0};
  QSize m_szClient{0, 0};
  BOOL m_bLaidOut = 0;
  BOOL m_bHorz = 1;
  std::vector<DWORD> m_arrInfoHorz;
  std::vector<DWORD> m_arrInfoVert;
  int m_nTemplateHorz = 0;
  int m_nTemplateVert = 0;
  QPointer<QSizeGrip> m_gripper;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;
  virtual void OnSize(int cx, int cy);

 private:
  const std::vector<DWORD>& ActiveList() const;
  std::vector<DWORD>& ActiveList();
  QSize TemplateSize(int templateId) const;
  void ApplyTrackSizes();
  // Saves the size when it was changed and forgets the layout, as a closing window does.
  void Finish();
  bool initialised_ = false;
};

// A progress bar that shows a text over itself, in the highlighted text colour where the
// bar is filled and the window text colour elsewhere.
class CStatusCtrl : public QProgressBar {
  Q_OBJECT
 public:
  explicit CStatusCtrl(QWidget* parent = nullptr);
  void SetText(const QString& text, BOOL remember = 0);
  QString GetText() const { return m_strText; }
  void RememberPrevText() { m_strPrevText = m_strText; }
  void RestorePrevText() { SetText(m_strPrevText); }

  QString m_strText;
  QString m_strPrevText;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Asks for one text: the caption is set, the focus starts in the edit, OK keeps the text.
class CStringDialog : public QDialog {
  Q_OBJECT
 public:
  CStringDialog(int templateId, const QString& caption, int editId, const QString& initial,
                QWidget* parent = nullptr);
  void InitStrings(const QString& caption, const QString& initial);
  QString GetUserString() const { return m_strUser; }
  QLineEdit* Edit() const { return edit_; }

  QString m_pszCaption;
  QString m_pszInitial;
  int m_nTemplateID = 0;
  int m_nEditID = 0;
  QString m_strUser;

 protected:
  void showEvent(QShowEvent* event) override;
  void accept() override;

 private:
  QLineEdit* edit_;
};

}  // namespace common
