/*
 * Shows a program as plain text and colours just the lines being painted. Appending turns the
 * class array into runs in runs_, adds one entry per line to lines_ and stores the entry's index
 * in the text block's user state. Painting follows that index back, checks that the block still
 * holds the text the entry was made for, and hands the runs to the block's layout. Both lists only
 * grow until ClearAll, so an index stays good while text is added. Code that moves the caret on
 * the program's behalf runs inside Quietly, so that only other selection changes are reported.
 */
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
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

#include "EditorTexts.h"
#include "Settings.h"

namespace nceditor {

namespace {

// Takes a view so that a slice of the appended text and a block's own text hash alike.
size_t TextHash(QStringView text) {
  return qHash(text);
}

// Makes room for `extra` more elements, at least doubling the capacity when it grows:
// the palette appends a program in many small pieces, and reserving only what each piece
// needs would copy every earlier element again at each of them.
template <class T>
void MakeRoom(std::vector<T>& v, size_t extra) {
  if (v.size() + extra > v.capacity()) v.reserve(std::max(v.size() + extra, 2 * v.capacity()));
}

QColor ToQColor(Rgb c) {
  return QColor(c.r, c.g, c.b);
}

QFont EditorFont() {
  QFont font("Courier New", 8);
  // QFontInfo tells which font was really matched; where Courier New is not installed, the
  // system's fixed-pitch font steps in.
  if (QFontInfo(font).family() != QStringLiteral("Courier New")) {
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(8);
  }
  font.setFixedPitch(true);
  font.setStyleHint(QFont::TypeWriter);
  return font;
}

}  // namespace

CRichSyntaxView::CRichSyntaxView(QWidget* parent) : QPlainTextEdit(parent) {
  RegisterEditorTexts();
  setFont(EditorFont());
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setWordWrapMode(QTextOption::NoWrap);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  // One caret move can raise both signals; NoteSelection compares with the last range it saw, so
  // it reports once.
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { NoteSelection(true); });
  connect(this, &QPlainTextEdit::selectionChanged, this, [this] { NoteSelection(true); });
  LoadColours();
}

CRichSyntaxView::~CRichSyntaxView() = default;

void CRichSyntaxView::NoteSelection(bool fire) {
  QTextCursor c = textCursor();
  int start = c.selectionStart(), end = c.selectionEnd();
  if (start == lastStart_ && end == lastEnd_) return;
  // The range is remembered even when nothing is emitted, otherwise the next signal would report a
  // change that was meant to stay silent.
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
  QString joined = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  QTextBlock last = doc->lastBlock();
  const int firstNumber = last.blockNumber();
  // The first appended line continues the last line that was there, after its runs
  // (none when that line is not shown coloured any more).
  const int carriedLength = last.length() - 1;
  const uint32_t firstRun = static_cast<uint32_t>(runs_.size());
  if (const LineColours* old = ColoursOf(last)) {
    // The old runs are copied to the end because an entry can only name one unbroken stretch of
    // runs_. `old` points into lines_, so it must be used before lines_ grows below.
    MakeRoom(runs_, old->runCount);
    for (uint32_t r = old->firstRun; r < old->firstRun + old->runCount; ++r)
      runs_.push_back(runs_[r]);
  }
  // A class that is no class takes the colour before it in this call, black at first.
  std::vector<uint32_t> lineStarts;
  lineStarts.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 2);
  MakeRoom(runs_, text.size() / 4 + 16);
  AppendColourRuns(text, classes, palette_, Rgb{}, runs_, lineStarts);
  // New runs count from the start of the appended text, so those on the continued line move right
  // by what was already there. If "N10 " with run 0 is followed by "G0\nX1", the copy is run 1,
  // "G0" becomes run 2 at column 4 and "X1" is run 3.
  for (uint32_t r = lineStarts[0]; r < (lineStarts.size() > 1 ? lineStarts[1] : runs_.size()); ++r)
    runs_[r].start += carriedLength;
  lineStarts[0] = firstRun;
  lineStarts.push_back(static_cast<uint32_t>(runs_.size()));
  Quietly([&] {
    QTextCursor view = textCursor();
    // A caret at the end of the text would be pushed along by the insertion, so both ends are kept
    // as numbers and set again.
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
  // Each appended line notes its runs and the text they are for; nothing is laid out or
  // formatted here.
  MakeRoom(lines_, lineStarts.size() - 1);
  QStringView rest(joined);
  QTextBlock block = doc->findBlockByNumber(firstNumber);
  for (size_t line = 0; line + 1 < lineStarts.size() && block.isValid();
       ++line, block = block.next()) {
    LineColours entry;
    entry.firstRun = lineStarts[line];
    entry.runCount = lineStarts[line + 1] - lineStarts[line];
    // The characters of this block that came with this text, and its line end after them.
    const qsizetype own =
        std::clamp<qsizetype>(block.length() - 1 - (line == 0 ? carriedLength : 0), 0, rest.size());
    // The continued line also holds earlier text, so its check covers the whole block; for the
    // others the slice of the appended text is enough.
    if (line == 0) {
      QString whole = block.text();
      entry.length = whole.size();
      entry.hash = TextHash(whole);
    } else {
      entry.length = own;
      entry.hash = TextHash(rest.left(own));
    }
    rest = rest.mid(own);
    // The document keeps one separator per line end, but the appended text may have two characters
    // there: after "G0" in "G0\r\nX1", two are skipped to reach "X1".
    rest = rest.mid(rest.startsWith(u"\r\n") ? 2 : std::min<qsizetype>(1, rest.size()));
    block.setUserState(static_cast<int>(lines_.size()));
    lines_.push_back(entry);
  }
  viewport()->update();
}

// A block that was never given a state has -1 and counts as uncoloured. The length is compared
// first, so the hash is worked out only when it can decide. The pointer holds until lines_ next
// changes.
const CRichSyntaxView::LineColours* CRichSyntaxView::ColoursOf(const QTextBlock& block) const {
  int index = block.isValid() ? block.userState() : -1;
  if (index < 0 || static_cast<size_t>(index) >= lines_.size()) return nullptr;
  const LineColours& entry = lines_[static_cast<size_t>(index)];
  QString text = block.text();
  if (text.size() != entry.length || TextHash(text) != entry.hash) return nullptr;
  return &entry;
}

void CRichSyntaxView::ColourVisibleLines() {
  QTextDocument* doc = document();
  // The layout's own repaint requests are held back: the paint that follows shows it all.
  QSignalBlocker quiet(doc->documentLayout());
  QPointF offset = contentOffset();
  const qreal bottom = viewport()->rect().bottom();
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    // The rectangle is in the block's own coordinates, so the offset moves down by each height to
    // place the next block.
    QRectF box = blockBoundingRect(block).translated(offset);
    if (box.top() > bottom) break;
    offset.ry() += box.height();
    QList<QTextLayout::FormatRange> wanted;
    if (const LineColours* entry = ColoursOf(block)) {
      wanted.reserve(entry->runCount);
      for (uint32_t r = entry->firstRun; r < entry->firstRun + entry->runCount; ++r) {
        QTextLayout::FormatRange range;
        range.start = runs_[r].start;
        range.length = runs_[r].length;
        range.format.setForeground(ToQColor(runs_[r].colour));
        wanted.append(range);
      }
    }
    QTextLayout* layout = block.layout();
    // Lines that already have the right formats are left alone, so repainting them causes no new
    // layout. A line without an entry has an empty list here, which removes old colours.
    if (!layout || layout->formats() == wanted) continue;
    layout->setFormats(wanted);
    doc->markContentsDirty(block.position(), block.length());
  }
}

void CRichSyntaxView::paintEvent(QPaintEvent* event) {
  ColourVisibleLines();
  QPlainTextEdit::paintEvent(event);
}

void CRichSyntaxView::ClearAll() {
  Quietly([&] {
    document()->setUndoRedoEnabled(false);
    clear();
    document()->setUndoRedoEnabled(true);
  });
  // Nothing else frees entries and runs, including those replaced when a line was continued. With
  // the lists empty, an index left in a block is out of range and reads as uncoloured.
  lines_.clear();
  lines_.shrink_to_fit();
  runs_.clear();
  runs_.shrink_to_fit();
}

// A position outside the document gives the class 0 colour; a line without valid runs gives black.
Rgb CRichSyntaxView::ColourAt(int position) const {
  QTextBlock block = document()->findBlock(position);
  if (!block.isValid()) return palette_.colours[0];
  const LineColours* entry = ColoursOf(block);
  if (!entry) return {};
  int column = position - block.position();
  for (uint32_t r = entry->firstRun; r < entry->firstRun + entry->runCount; ++r)
    if (column >= runs_[r].start && column < runs_[r].start + runs_[r].length)
      return runs_[r].colour;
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
      // Each component stands alone: with Red "200" and Green "300" for a class at 255, 0, 0, red
      // becomes 200 and green stays 0.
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
    // Removing through a cursor keeps the undo history, which QPlainTextEdit::clear would drop.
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
  // A fresh copy with the text alone keeps every other format of the source from the base class.
  QMimeData plain;
  plain.setText(source->text());
  QPlainTextEdit::insertFromMimeData(&plain);
}

// What is enabled is settled while building, so each opening needs a new menu.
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
  // popup returns at once, so the menu has to delete itself on closing or it would stay as a child
  // of the view.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void CRichSyntaxView::Print(QPrinter& printer) {
  // Printing from a separate document leaves the view's layout alone; the colour runs are not
  // carried over.
  QTextDocument copy;
  copy.setDefaultFont(font());
  copy.setPlainText(toPlainText());
  copy.print(&printer);
}

}  // namespace nceditor
