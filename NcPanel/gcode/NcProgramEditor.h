#pragma once
// The palette's wrapper of the G-code editor control: it makes the control through the
// object factory by its class id, puts the control's window in the palette, and calls
// every member by name on the control's object. The caret's line changes reach
// `onCurrentLineChange`.
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Object.h"
#include "Variant.h"

namespace ncpanel {

inline constexpr const char* kEditorControlClsid = "{AC8F165C-CBF9-403F-91A4-40CD2F9FA01B}";

class CNcProgramEditor {
 public:
  CNcProgramEditor() = default;
  ~CNcProgramEditor();
  CNcProgramEditor(const CNcProgramEditor&) = delete;
  CNcProgramEditor& operator=(const CNcProgramEditor&) = delete;

  // Makes the control as a child of `parent`; false (and no window) when the factory
  // cannot make it.
  bool Create(QWidget* parent);
  QWidget* Widget() const { return widget_; }
  bool IsCreated() const { return !widget_.isNull(); }

  int32_t LineCount();
  bool CanUndo();
  // The whole text, CR LF between lines.
  std::string GetText();
  bool ReadOnly();
  void SetReadOnly(bool readOnly);
  bool CanPaste();
  // `varTxt`: [text, classes]; false when the control refused it.
  bool AddText(com::Variant& varTxt);
  void ClearAll();
  bool SelectText(int32_t nLineStart, int32_t nStart, int32_t nEnd);
  bool ScrollText(int32_t nLineStart);
  bool GetSelection(int32_t& nStart, int32_t& nEnd);
  void Copy();
  void Paste();
  void Cut();
  void Clear();
  void Undo();
  // Gives the control a font; the control reads its syntax colours again.
  void SetFont(const QFont& font);
  // The control reads the syntax colours from the settings again (also when the font it
  // gets is the one it has, which Qt does not report as a change).
  void ReloadColours();

  std::function<void(int32_t nLine, const std::string& cszLine)> onCurrentLineChange;

 private:
  com::Variant Call(const char* name, std::vector<com::Variant> args = {},
                    com::InvokeKind kind = com::InvokeKind::Method);
  com::Variant Get(const char* name) { return Call(name, {}, com::InvokeKind::PropertyGet); }

  std::shared_ptr<com::Object> object_;
  QPointer<QWidget> widget_;
  std::shared_ptr<void> sink_;
  uint32_t cookie_ = 0;
};

}  // namespace ncpanel
