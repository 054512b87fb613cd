/*
 * Drives the G-code editor control by member name, so the palette needs its concrete type only for
 * wiring events, placing the window and reloading colours. Create comes first: it makes the
 * object, connects a line sink and keeps the cookie that the destructor needs to disconnect.
 * Before that, or after a failed Create, calls by name return an empty Variant or false instead of
 * failing. A ComError from the control ends here as a noted failure and does not reach the
 * palette.
 */
#include "NcProgramEditor.h"

#include "ComError.h"
#include "NcProgramEditorCtrl.h"
#include "ObjectFactory.h"
#include "PaletteFailures.h"

namespace ncpanel {

namespace {

// Hands the control's line events to the wrapper's callback.
class LineSink : public nceditor::IEditorEvents {
 public:
  explicit LineSink(CNcProgramEditor* owner) : owner_(owner) {}
  void CurrentLineChange(long nLine, const std::string& cszLine) override {
    // Both can be empty: the destructor clears owner_, and the palette may not have set a
    // callback.
    if (owner_ && owner_->onCurrentLineChange)
      owner_->onCurrentLineChange(static_cast<int32_t>(nLine), cszLine);
  }
  CNcProgramEditor* owner_;
};

}  // namespace

CNcProgramEditor::~CNcProgramEditor() {
  // The sink points back at this wrapper with a raw pointer, so it is disconnected and its owner
  // cleared. A sink that someone still holds then finds no owner. When Create never succeeded, the
  // cast of a null object gives null and nothing is disconnected.
  if (auto* editor = dynamic_cast<nceditor::NcProgramEditorObject*>(object_.get()))
    editor->Events().Disconnect(cookie_);
  if (sink_) static_cast<LineSink*>(sink_.get())->owner_ = nullptr;
}

bool CNcProgramEditor::Create(QWidget* parent) {
  // The object stays local until its control is known to exist, so a failed Create leaves object_
  // and widget_ unset and IsCreated false.
  std::shared_ptr<com::Object> object;
  try {
    object = com::ObjectFactory::Instance().Create(kEditorControlClsid);
  } catch (const com::ComError& e) {
    NoteFailure("The program editor could not be made", e);  // the palette goes on without its pane
    return false;
  }
  auto* editor = dynamic_cast<nceditor::NcProgramEditorObject*>(object.get());
  if (!editor || !editor->Control()) return false;
  object_ = std::move(object);
  // A QPointer, because the parent set next owns the widget in Qt's way and may delete it first;
  // widget_ then turns null by itself.
  widget_ = editor->Control();
  widget_->setParent(parent);
  auto sink = std::make_shared<LineSink>(this);
  cookie_ = editor->Events().Connect(sink, 1u);
  sink_ = sink;
  return true;
}

// Takes the arguments by value, so whatever the control writes back into them is lost here. A
// member with output arguments has to call Invoke on its own vector, as GetSelection does.
com::Variant CNcProgramEditor::Call(const char* name, std::vector<com::Variant> args,
                                    com::InvokeKind kind) {
  if (!object_) return {};
  try {
    return object_->Invoke(name, kind, args);
  } catch (const com::ComError& e) {
    NoteFailure(std::string("The program editor could not ") + name, e);
    return {};
  }
}

int32_t CNcProgramEditor::LineCount() {
  return Get("LineCount").ToI4();
}
bool CNcProgramEditor::CanUndo() {
  return Get("CanUndo").ToBool();
}

std::string CNcProgramEditor::GetText() {
  const std::string text = Get("GetText").ToString();
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  // Each LF gets one CR before it, and a CR that already precedes an LF is skipped so it is not
  // doubled: "a\r\nb\nc" becomes "a\r\nb\r\nc". A CR without an LF after it is copied as it is.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n') out += '\r';
    out += text[i];
  }
  return out;
}

bool CNcProgramEditor::ReadOnly() {
  return Get("ReadOnly").ToBool();
}
void CNcProgramEditor::SetReadOnly(bool readOnly) {
  Call("ReadOnly", {com::Variant(readOnly)}, com::InvokeKind::PropertyPut);
}
bool CNcProgramEditor::CanPaste() {
  return Get("CanPaste").ToBool();
}

bool CNcProgramEditor::AddText(com::Variant& varTxt) {
  if (!object_) return false;
  std::vector<com::Variant> args{varTxt};
  try {
    return object_->Invoke("AddText", com::InvokeKind::Method, args).ToBool();
  } catch (const com::ComError& e) {
    NoteFailure("The program editor could not show the program", e);
    return false;
  }
}

void CNcProgramEditor::ClearAll() {
  Call("ClearAll");
}

bool CNcProgramEditor::SelectText(int32_t nLineStart, int32_t nStart, int32_t nEnd) {
  return Call("SelectText", {com::Variant(nLineStart), com::Variant(nStart), com::Variant(nEnd)})
      .ToBool();
}

bool CNcProgramEditor::ScrollText(int32_t nLineStart) {
  return Call("ScrollText", {com::Variant(nLineStart)}).ToBool();
}

bool CNcProgramEditor::GetSelection(int32_t& nStart, int32_t& nEnd) {
  if (!object_) return false;
  std::vector<com::Variant> args{com::Variant(int32_t{0}), com::Variant(int32_t{0})};
  try {
    // The two placeholders are overwritten by the control. The caller's numbers are set even when
    // the answer is false, but keep their old values when the call throws.
    const bool ok = object_->Invoke("GetSelection", com::InvokeKind::Method, args).ToBool();
    nStart = args[0].ToI4();
    nEnd = args[1].ToI4();
    return ok;
  } catch (const com::ComError& e) {
    NoteFailure("The program editor could not give its selection", e);
    return false;
  }
}

void CNcProgramEditor::Copy() {
  Call("Copy");
}
void CNcProgramEditor::Paste() {
  Call("Paste");
}
void CNcProgramEditor::Cut() {
  Call("Cut");
}
void CNcProgramEditor::Clear() {
  Call("Clear");
}
void CNcProgramEditor::Undo() {
  Call("Undo");
}

void CNcProgramEditor::SetFont(const QFont& font) {
  if (!widget_) return;
  widget_->setFont(font);
  ReloadColours();
}

void CNcProgramEditor::ReloadColours() {
  // The cast gives null for a widget that is missing or already deleted, and then nothing is
  // reloaded.
  if (auto* control = qobject_cast<nceditor::CNcProgramEditorCtrl*>(widget_.data()))
    control->View()->LoadColours();
}

}  // namespace ncpanel
