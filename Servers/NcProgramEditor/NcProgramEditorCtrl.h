#pragma once
// The G-code editor control: a 25-pixel margin strip and the coloured text view. Its
// members are a C++ interface, and the registered object answers them by name.
#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "Object.h"
#include "RichSyntaxView.h"

namespace nceditor {

inline constexpr const char* kEditorProgId = "NCPROGRAMEDITOR.NcProgramEditorCtrl.1";
inline constexpr const char* kEditorClsid = "{AC8F165C-CBF9-403F-91A4-40CD2F9FA01B}";

class CNcProgramEditorCtrl : public QWidget {
  Q_OBJECT
 public:
  explicit CNcProgramEditorCtrl(QWidget* parent = nullptr);
  ~CNcProgramEditorCtrl() override;

  long LineCount() const;
  bool CanUndo() const;
  std::string GetText() const;
  bool ReadOnly() const;
  void SetReadOnly(bool readOnly);
  bool CanPaste() const { return true; }
  bool AddText(const com::Variant& varTxt);
  void ClearAll();
  bool SelectText(long nLineStart, long nStart, long nEnd);
  bool ScrollText(long nLineStart);
  bool GetSelection(long& nStart, long& nEnd) const;
  bool SelectLine(long nLine);
  void Copy();
  void Paste();
  void Cut();
  void Clear();
  void Undo();

  // The colour the character at `position` is shown in (for tests).
  Rgb ColourAt(int position) const { return view_->ColourAt(position); }
  CRichSyntaxView* View() const { return view_; }
  QWidget* Margin() const { return margin_; }

 signals:
  void CurrentLineChange(long nLine, const QString& cszLine);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QFrame* margin_ = nullptr;
  CRichSyntaxView* view_ = nullptr;
};

// The object the factory creates: it owns a control until its widget is taken, and answers
// false, 0 or empty once the control is gone.
class NcProgramEditorObject : public com::Object {
 public:
  NcProgramEditorObject();
  ~NcProgramEditorObject() override;
  std::string ClassName() const override { return kEditorProgId; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;
  // The control; the caller who puts it in a window takes it over.
  CNcProgramEditorCtrl* Control() const { return control_; }

 private:
  QPointer<CNcProgramEditorCtrl> control_;
};

void RegisterNcProgramEditor();

}  // namespace nceditor
