/*
 * Wraps the coloured text view and a margin strip into one control, and lets callers that know
 * only member names drive it. A named call enters through Invoke, which unpacks the variant
 * arguments, calls the matching control method and packs the result; the control passes nearly all
 * of it on to the view. The object holds the control through a guarded pointer, because a window
 * that takes the control may delete it first.
 */
#include "NcProgramEditorCtrl.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTextBlock>

#include "ObjectFactory.h"

namespace nceditor {

namespace {
constexpr int kMarginWidth = 25;
}

CNcProgramEditorCtrl::CNcProgramEditorCtrl(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  margin_ = new QFrame(this);
  margin_->setFixedWidth(kMarginWidth);
  margin_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  margin_->setLineWidth(2);
  margin_->setAutoFillBackground(true);
  QPalette pal = margin_->palette();
  // Without a palette group named, the colour goes to every group, so the strip looks the same in
  // active and inactive windows.
  pal.setColor(QPalette::Window, pal.color(QPalette::Inactive, QPalette::Window));
  margin_->setPalette(pal);
  view_ = new CRichSyntaxView(this);
  view_->setObjectName("view");
  layout->addWidget(margin_);
  layout->addWidget(view_);
  connect(view_, &CRichSyntaxView::CurrentLineChange, this,
          &CNcProgramEditorCtrl::CurrentLineChange);
  auto redraw = [this] { margin_->update(); };
  connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, redraw);
  connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, redraw);
}

CNcProgramEditorCtrl::~CNcProgramEditorCtrl() = default;

// The view chose a font of its own when it was built, so a new one is handed on outright; the view
// then reads its class colours again.
void CNcProgramEditorCtrl::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) view_->setFont(font());
}

long CNcProgramEditorCtrl::LineCount() const {
  return view_->document()->blockCount();
}
bool CNcProgramEditorCtrl::CanUndo() const {
  return view_->document()->isUndoAvailable();
}
std::string CNcProgramEditorCtrl::GetText() const {
  return view_->toPlainText().toStdString();
}
bool CNcProgramEditorCtrl::ReadOnly() const {
  return view_->isReadOnly();
}
void CNcProgramEditorCtrl::SetReadOnly(bool readOnly) {
  view_->setReadOnly(readOnly);
}

// The first item is the text and the second, if it is an array, the classes. Anything but an array
// is refused, while an array without a leading string returns true and adds nothing.
bool CNcProgramEditorCtrl::AddText(const com::Variant& varTxt) {
  if (!varTxt.IsArray()) return false;
  const auto& items = varTxt.ArrayRef();
  if (items.empty() || !items[0].IsString()) return true;
  const std::vector<com::Variant>* classes =
      items.size() > 1 && items[1].IsArray() ? &items[1].ArrayRef() : nullptr;
  view_->AppendColoured(items[0].StringRef(), classes);
  return true;
}

void CNcProgramEditorCtrl::ClearAll() {
  view_->ClearAll();
  margin_->update();
}

// With nLineStart -1, positions count from the document's start and nEnd -1 means its end.
// Otherwise nEnd counts from the start of that line and nStart is not read: with the lines "G0"
// and "X1", SelectText(1, -1, 2) selects 3 to 5.
bool CNcProgramEditorCtrl::SelectText(long nLineStart, long nStart, long nEnd) {
  QTextDocument* doc = view_->document();
  int last = doc->characterCount() - 1;
  int start = 0, end = 0;
  if (nLineStart == -1) {
    start = static_cast<int>(nStart);
    end = nEnd == -1 ? last : static_cast<int>(nEnd);
  } else {
    QTextBlock block = doc->findBlockByNumber(static_cast<int>(nLineStart));
    start = block.isValid() ? block.position() : last;
    end = start + static_cast<int>(nEnd);
  }
  // characterCount includes the closing block separator, so `last` is the end of the text, 0 when
  // it is empty; setPosition needs both ends within that range.
  start = std::clamp(start, 0, last);
  end = std::clamp(end, 0, last);
  QTextCursor c(doc);
  c.setPosition(start);
  c.setPosition(end, QTextCursor::KeepAnchor);
  view_->setTextCursor(c);
  return true;
}

bool CNcProgramEditorCtrl::ScrollText(long nLineStart) {
  QScrollBar* bar = view_->verticalScrollBar();
  // As the view does not wrap, one scroll step is one line and a line number serves as the scroll
  // value.
  bar->setValue(std::clamp(static_cast<int>(nLineStart), bar->minimum(), bar->maximum()));
  return true;
}

bool CNcProgramEditorCtrl::GetSelection(long& nStart, long& nEnd) const {
  QTextCursor c = view_->textCursor();
  nStart = c.selectionStart();
  nEnd = c.selectionEnd();
  return true;
}

bool CNcProgramEditorCtrl::SelectLine(long nLine) {
  if (nLine < 0 || nLine >= LineCount()) return false;
  QTextBlock block = view_->document()->findBlockByNumber(static_cast<int>(nLine));
  // The block's length counts its separator; one less leaves the line end unselected.
  return SelectText(nLine, -1, block.length() - 1);
}

void CNcProgramEditorCtrl::Copy() {
  view_->copy();
}
void CNcProgramEditorCtrl::Paste() {
  // Pasting and cutting move the caret without a CurrentLineChange; Undo is not held back this
  // way.
  view_->Quietly([&] { view_->paste(); });
}
void CNcProgramEditorCtrl::Cut() {
  view_->Quietly([&] { view_->cut(); });
}
void CNcProgramEditorCtrl::Clear() {
  view_->DeleteSelection();
}
void CNcProgramEditorCtrl::Undo() {
  view_->undo();
}

// ---- The object answering by name -----------------------------------------------------

NcProgramEditorObject::NcProgramEditorObject() : control_(new CNcProgramEditorCtrl) {}

// The pointer is null if a window has already deleted the control, so it is not deleted twice.
NcProgramEditorObject::~NcProgramEditorObject() {
  // A control nobody took into a window dies with its object.
  if (control_ && !control_->parent()) delete control_.data();
}

com::Variant NcProgramEditorObject::Invoke(std::string_view name, com::InvokeKind kind,
                                           std::vector<com::Variant>& args) {
  using com::Variant;
  auto arg = [&](size_t i) { return i < args.size() ? args[i].ToI4() : 0; };
  bool put = kind == com::InvokeKind::PropertyPut;
  // Every member answers false, 0 or empty once the control is gone.
  CNcProgramEditorCtrl* c = control_.data();
  if (name == "LineCount") return Variant(static_cast<int32_t>(c ? c->LineCount() : 0));
  if (name == "CanUndo") return Variant(c && c->CanUndo());
  if (name == "GetText") return Variant(c ? c->GetText() : std::string());
  if (name == "CanPaste") return Variant(c != nullptr);
  if (name == "ReadOnly") {
    if (put && c && !args.empty()) c->SetReadOnly(args[0].ToBool());
    return put ? Variant() : Variant(c && c->ReadOnly());
  }
  if (name == "AddText") return Variant(c && !args.empty() && c->AddText(args[0]));
  if (name == "ClearAll") {
    if (c) c->ClearAll();
    return {};
  }
  if (name == "SelectText") return Variant(c && c->SelectText(arg(0), arg(1), arg(2)));
  if (name == "ScrollText") return Variant(c && c->ScrollText(arg(0)));
  if (name == "SelectLine") return Variant(c && c->SelectLine(arg(0)));
  if (name == "GetSelection") {
    long start = 0, end = 0;
    bool ok = c && c->GetSelection(start, end);
    // The positions go back through the caller's own arguments, as many as were passed, and are 0
    // when the control is gone.
    if (args.size() > 0) args[0] = Variant(static_cast<int32_t>(start));
    if (args.size() > 1) args[1] = Variant(static_cast<int32_t>(end));
    return Variant(ok);
  }
  using Member = void (CNcProgramEditorCtrl::*)();
  static const std::pair<std::string_view, Member> kActions[] = {
      {"Copy", &CNcProgramEditorCtrl::Copy},
      {"Paste", &CNcProgramEditorCtrl::Paste},
      {"Cut", &CNcProgramEditorCtrl::Cut},
      {"Clear", &CNcProgramEditorCtrl::Clear},
      {"Undo", &CNcProgramEditorCtrl::Undo}};
  // These names are answered here even without a control; only unknown names reach the base
  // object.
  for (const auto& [member, fn] : kActions)
    if (name == member) {
      if (c) (c->*fn)();
      return {};
    }
  return com::Object::Invoke(name, kind, args);
}

void RegisterNcProgramEditor() {
  com::ObjectFactory::Instance().Register<NcProgramEditorObject>(kEditorProgId, kEditorClsid);
}

}  // namespace nceditor
