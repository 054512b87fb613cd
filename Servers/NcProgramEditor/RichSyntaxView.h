#pragma once
// The text view of the G-code editor: a plain-text view in a fixed-pitch font whose lines
// carry colour runs. The runs are kept beside the text and given to a line only when it
// is painted, never set character by character or line by line on appending, so a
// program of a million lines opens about as fast as plain text.
#include <QPlainTextEdit>
#include <QPointer>

#include "SyntaxColours.h"

class QMenu;
class QPrinter;
class QTextBlock;

namespace nceditor {

class CRichSyntaxView : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit CRichSyntaxView(QWidget* parent = nullptr);
  ~CRichSyntaxView() override;

  // Appends the generator's text with one class per byte (nullptr: no class array).
  // Records no undo step and empties the undo stack; caret and selection stay.
  void AppendColoured(std::string_view text, const std::vector<com::Variant>* classes);
  // Empties the text without an undo step.
  void ClearAll();
  // The colour the character at `position` is shown in.
  Rgb ColourAt(int position) const;

  // Reads the class colours from the settings; they apply to text appended afterwards.
  void LoadColours();
  const ClassPalette& Palette() const { return palette_; }

  // Runs `body` with CurrentLineChange held back, then takes the new selection as seen.
  template <class F>
  void Quietly(F&& body) {
    bool was = quiet_;
    quiet_ = true;
    body();
    quiet_ = was;
    NoteSelection(false);
  }
  // Deletes the selection (the control's Clear).
  void DeleteSelection();
  // Empties the whole text as one undo step; nothing in a read-only view (the menu's Clear).
  void ClearAsUndoStep();

  // The context menu with Undo, Copy, Paste, Cut and Clear enabled as the state allows.
  QMenu* BuildContextMenu(QWidget* parent);

  // Prints the whole text in the view's font.
  void Print(QPrinter& printer);

 signals:
  void CurrentLineChange(long nLine, const QString& cszLine);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The runs of one appended line, and the length and hash of the text they were made
  // for: once the line's text is changed (typed, deleted, pasted into) the line shows
  // black. A block's user state is the index of its entry.
  struct LineColours {
    uint32_t firstRun = 0, runCount = 0;
    qsizetype length = 0;
    size_t hash = 0;
  };
  void NoteSelection(bool fire);
  // The entry of a block whose text is still the one it was coloured for, or null.
  const LineColours* ColoursOf(const QTextBlock& block) const;
  // Gives the lines in sight their colours (or takes stale ones away) before they paint.
  void ColourVisibleLines();

  ClassPalette palette_;
  std::vector<LineColours> lines_;
  std::vector<ColourRun> runs_;
  bool quiet_ = false;
  int lastStart_ = 0, lastEnd_ = 0;
};

}  // namespace nceditor
