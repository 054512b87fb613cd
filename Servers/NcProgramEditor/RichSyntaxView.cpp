#include "RichSyntaxView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextDocument>

#include "EditorTexts.h"
#include "Settings.h"

namespace nceditor {

namespace {

// The runs a line was coloured with, and a fingerprint of the text they were made for:
// once the line's text is changed (typed, deleted, pasted into) the line shows black.
class RunData : public QTextBlockUserData {
 public:
  RunData(std::vector<ColourRun> runs, const QString& text)
      : runs(std::move(runs)), length(text.size()), hash(qHash(text)) {}
  bool Matches(const QString& text) const { return text.size() == length && qHash(text) == hash; }
  std::vector<ColourRun> runs;
  qsizetype length;
  size_t hash;
};

QColor ToQColor(Rgb c) {
  return QColor(c.r, c.g, c.b);
}

QFont EditorFont() {
  QFont font("Courier New", 8);
  if (QFontInfo(font).family() != QStringLiteral("Courier New")) {
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(8);
  }
  font.setFixedPitch(true);
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

}  // namespace

// Paints each line from its runs when the line is laid out.
class RunHighlighter : public QSyntaxHighlighter {
 public:
  RunHighlighter(CRichSyntaxView* view) : QSyntaxHighlighter(view->document()), view_(view) {}

 protected:
  void highlightBlock(const QString& text) override {
    CRichSyntaxView& v = *view_;
    int n = currentBlock().blockNumber();
    if (v.pendingFirst_ >= 0 && n >= v.pendingFirst_ &&
        n - v.pendingFirst_ < static_cast<int>(v.pending_.size())) {
      std::vector<ColourRun> runs;
      if (n == v.pendingFirst_) {
        // The first appended line continues the last line that was there.
        if (auto* old = static_cast<RunData*>(currentBlockUserData())) runs = old->runs;
        for (ColourRun r : v.pending_[0].runs) {
          r.start += v.pendingOffset_;
          runs.push_back(r);
        }
      } else {
        runs = std::move(v.pending_[n - v.pendingFirst_].runs);
      }
      setCurrentBlockUserData(new RunData(std::move(runs), text));
    }
    auto* data = static_cast<RunData*>(currentBlockUserData());
    if (!data || !data->Matches(text)) return;
    QTextCharFormat format;
    for (const ColourRun& r : data->runs) {
      format.setForeground(ToQColor(r.colour));
      setFormat(r.start, r.length, format);
    }
  }

 private:
  CRichSyntaxView* view_;
};

CRichSyntaxView::CRichSyntaxView(QWidget* parent) : QPlainTextEdit(parent) {
  RegisterEditorTexts();
  setFont(EditorFont());
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setWordWrapMode(QTextOption::NoWrap);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  highlighter_ = new RunHighlighter(this);
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { NoteSelection(true); });
  connect(this, &QPlainTextEdit::selectionChanged, this, [this] { NoteSelection(true); });
  LoadColours();
}

CRichSyntaxView::~CRichSyntaxView() = default;

void CRichSyntaxView::NoteSelection(bool fire) {
  QTextCursor c = textCursor();
  int start = c.selectionStart(), end = c.selectionEnd();
  if (start == lastStart_ && end == lastEnd_) return;
  lastStart_ = start;
  lastEnd_ = end;
  if (!fire || quiet_) return;
  QTextBlock block = document()->findBlock(start);
  std::string line = CutEventLine(block.text().toStdString());
  emit CurrentLineChange(block.blockNumber(), QString::fromStdString(line));
}

void CRichSyntaxView::AppendColoured(std::string_view text,
                                     const std::vector<com::Variant>* classes) {
  if (text.empty()) return;
  QTextDocument* doc = document();
  // A class that is no class takes the colour before it in this call, black at first.
  ColouredText coloured = ColourText(text, classes, palette_, Rgb{});
  QString joined;
  for (size_t i = 0; i < coloured.lines.size(); ++i) {
    if (i) joined += QChar('\n');
    joined += QString::fromStdString(coloured.lines[i].text);
  }
  QTextBlock last = doc->lastBlock();
  pendingFirst_ = last.blockNumber();
  pendingOffset_ = last.length() - 1;
  pending_ = std::move(coloured.lines);
  Quietly([&] {
    QTextCursor view = textCursor();
    int anchor = view.anchor(), position = view.position();
    doc->setUndoRedoEnabled(false);
    QTextCursor at(doc);
    at.movePosition(QTextCursor::End);
    at.insertText(joined);
    doc->setUndoRedoEnabled(true);
    view.setPosition(anchor);
    view.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(view);
  });
  pendingFirst_ = -1;
  pending_.clear();
}

void CRichSyntaxView::ClearAll() {
  Quietly([&] {
    document()->setUndoRedoEnabled(false);
    clear();
    document()->setUndoRedoEnabled(true);
  });
}

Rgb CRichSyntaxView::ColourAt(int position) const {
  QTextBlock block = document()->findBlock(position);
  if (!block.isValid() || !block.layout()) return palette_.colours[0];
  int column = position - block.position();
  for (const QTextLayout::FormatRange& r : block.layout()->formats())
    if (column >= r.start && column < r.start + r.length &&
        r.format.hasProperty(QTextFormat::ForegroundBrush)) {
      QColor c = r.format.foreground().color();
      return {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
              static_cast<uint8_t>(c.blue())};
    }
  return {};
}

void CRichSyntaxView::LoadColours() {
  settings::Profile profile("NcPanel");
  const char* components[] = {"Red", "Green", "Blue"};
  for (int i = 0; i < kClassCount; ++i) {
    std::string section = std::string("NcPanelProfileInfo\\") + kClassEntries[i];
    uint8_t* parts[] = {&palette_.colours[i].r, &palette_.colours[i].g, &palette_.colours[i].b};
    for (int k = 0; k < 3; ++k) {
      std::string value = settings::RestoreSpace(profile.GetString(section, components[k]));
      if (auto byte = ParseColourComponent(value)) *parts[k] = *byte;
    }
  }
}

void CRichSyntaxView::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) LoadColours();
}

void CRichSyntaxView::DeleteSelection() {
  Quietly([&] { textCursor().removeSelectedText(); });
}

void CRichSyntaxView::ClearAsUndoStep() {
  if (isReadOnly() || document()->isEmpty()) return;
  Quietly([&] {
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    c.removeSelectedText();
  });
}

bool CRichSyntaxView::canInsertFromMimeData(const QMimeData* source) const {
  return source->hasText();
}

void CRichSyntaxView::insertFromMimeData(const QMimeData* source) {
  if (!source->hasText()) return;
  QMimeData plain;
  plain.setText(source->text());
  QPlainTextEdit::insertFromMimeData(&plain);
}

QMenu* CRichSyntaxView::BuildContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  const QClipboard* clipboard = QApplication::clipboard();
  bool hasSelection = textCursor().hasSelection();
  bool clipboardText = clipboard->mimeData() && clipboard->mimeData()->hasText();
  auto add = [&](int id, const char* name, bool enabled, auto slot) {
    QAction* a = menu->addAction(QString::fromStdString(EditorText(id)));
    a->setObjectName(name);
    a->setEnabled(enabled);
    connect(a, &QAction::triggered, this, slot);
  };
  add(201, "Undo", document()->isUndoAvailable(), [this] { undo(); });
  add(202, "Copy", hasSelection, [this] { copy(); });
  add(203, "Paste", clipboardText, [this] { Quietly([&] { paste(); }); });
  add(204, "Cut", hasSelection, [this] { Quietly([&] { cut(); }); });
  add(205, "Clear", !document()->isEmpty(), [this] { ClearAsUndoStep(); });
  return menu;
}

void CRichSyntaxView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = BuildContextMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void CRichSyntaxView::Print(QPrinter& printer) {
  QTextDocument copy;
  copy.setDefaultFont(font());
  copy.setPlainText(toPlainText());
  copy.print(&printer);
}

}  // namespace nceditor
