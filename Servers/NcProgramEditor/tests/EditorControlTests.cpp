/*
 * Drives the editor control through a real QApplication and checks what a user or a caller would
 * see: text, colours by position, selection, caret events, menu states, painted pixels and a
 * printed PDF. The tests feed text with one class number per byte and read the outcome back by
 * view character, where a line end counts as one. The fixture gives them a shown control, an empty
 * clipboard and a settings directory of their own. The last test leaves the fixture's control
 * aside and goes through the registered object by name.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <cstdlib>

#include "NcProgramEditorCtrl.h"
#include "ObjectFactory.h"
#include "ScopedConfigDir.h"
#include "Settings.h"

using com::Variant;
using nceditor::CNcProgramEditorCtrl;
using nceditor::Rgb;

namespace editorcontrol {
namespace {

// QApplication keeps references to argc and argv, so both are static and outlive the call. A
// process may hold just one such object; the first call creates it, later calls return it, and it
// is not deleted.
QApplication& App() {
  static int argc = 1;
  static char name[] = "NcProgramEditorTests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The colours expected for classes 0, 2, 4 and 6 while no colour entry is stored in the settings.
constexpr Rgb kBlack{0, 0, 0}, kG{128, 128, 0}, kGeom{255, 128, 64}, kComment{64, 128, 128};

// Builds the pair that AddText takes: element 0 is the text, element 1 the array of classes.
Variant Result(std::string text, std::vector<Variant> classes) {
  return Variant(std::vector<Variant>{Variant(std::move(text)), Variant(std::move(classes))});
}
// A text with every byte in one class.
Variant Uniform(const std::string& text, int cls) {
  // size() counts bytes, so "(\xC3\x98" "10)" gets six classes although the view shows five
  // characters.
  return Result(text, std::vector<Variant>(text.size(), Variant(cls)));
}

// Members are destroyed in reverse order, so the control goes before the settings directory it
// reads from. Keep config declared ahead of ctrl.
class EditorControl : public ::testing::Test {
 protected:
  // Tests run side by side in processes of their own, and some write the colour entries
  // that every new view reads; each keeps its settings to itself.
  settings::ScopedConfigDir config;

  // The application must exist before the clipboard or a widget is touched. Showing the control
  // and processing events gives it a laid-out viewport, which the scrolling, key and painting
  // tests rely on.
  void SetUp() override {
    App();
    QApplication::clipboard()->clear();
    ctrl = std::make_unique<CNcProgramEditorCtrl>();
    ctrl->resize(1000, 700);
    ctrl->show();
    QApplication::processEvents();
  }
  // 20 lines, line 5 "N0050 G01 X12.5 Y3.25", each a G word then geometry.
  void AddProgram() {
    std::string text;
    for (int i = 0; i < 20; ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "N%04d G01 X12.5 Y3.25\n", i * 10);
      text += line;
    }
    text.pop_back();
    // A failing ASSERT in a helper returns from the helper, not from the test that called it.
    ASSERT_TRUE(ctrl->AddText(Uniform(text, 4)));
  }
  // `from` is a position in the view's text, with a line end counted as one character, not a byte
  // offset.
  std::vector<Rgb> Colours(int from, int count) {
    std::vector<Rgb> out;
    for (int i = 0; i < count; ++i) out.push_back(ctrl->ColourAt(from + i));
    return out;
  }
  std::unique_ptr<CNcProgramEditorCtrl> ctrl;
};

TEST_F(EditorControl, AppendedWordsTakeClassColoursQuietlyAndWithoutUndo) {
  ctrl->AddText(Uniform("(HEAD)\n", 6));
  ctrl->SelectText(-1, 1, 3);
  // The spy starts after the selection is made, so the caret event of SelectText is not counted
  // and the zero below speaks for AddText alone.
  QSignalSpy events(ctrl.get(), &CNcProgramEditorCtrl::CurrentLineChange);
  EXPECT_TRUE(ctrl->AddText(Result("G01 X1.0", {2, 2, 2, 0, 4, 4, 4, 4})));
  // "(HEAD)" and its line end fill positions 0 to 6, so the appended text starts at 7.
  EXPECT_EQ(Colours(7, 8), (std::vector<Rgb>{kG, kG, kG, kBlack, kGeom, kGeom, kGeom, kGeom}));
  EXPECT_EQ(ctrl->ColourAt(0), kComment);
  long start = 0, end = 0;
  ctrl->GetSelection(start, end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 3);
  EXPECT_EQ(events.count(), 0);
  EXPECT_FALSE(ctrl->CanUndo());
  EXPECT_EQ(ctrl->GetText(), "(HEAD)\nG01 X1.0");
}

TEST_F(EditorControl, OddInputToAddText) {
  // A value that is no array is refused. An array whose parts have the wrong type is accepted but
  // adds nothing: the number 5 is not turned into text.
  EXPECT_FALSE(ctrl->AddText(Variant("G01")));
  EXPECT_TRUE(ctrl->AddText(Variant(std::vector<Variant>{Variant(5), Variant()})));
  EXPECT_EQ(ctrl->GetText(), "");
  // With no class array at all the text still goes in, in black.
  EXPECT_TRUE(ctrl->AddText(Variant(std::vector<Variant>{Variant("X1")})));
  EXPECT_EQ(Colours(0, 2), (std::vector<Rgb>{kBlack, kBlack}));
  ctrl->ClearAll();
  // The literal is split because a hex escape takes as many hex digits as follow; unsplit, the
  // digits 1 and 0 would become part of \x98.
  EXPECT_TRUE(
      ctrl->AddText(Uniform("(\xC3\x98"
                            "10)",
                            6)));
  // characterCount includes the final block's own separator, hence the minus one: six bytes, five
  // characters.
  EXPECT_EQ(ctrl->View()->document()->characterCount() - 1, 5);
  EXPECT_EQ(Colours(0, 5), std::vector<Rgb>(5, kComment));
  ctrl->ClearAll();
  EXPECT_EQ(ctrl->GetText(), "");
  // A short class array: the characters without a class are black, nothing is read beyond.
  EXPECT_TRUE(ctrl->AddText(Result("G01X1234", {2, 2, 2})));
  EXPECT_EQ(Colours(0, 8), (std::vector<Rgb>{kG, kG, kG, kBlack, kBlack, kBlack, kBlack, kBlack}));
}

TEST_F(EditorControl, SelectionAndScrolling) {
  AddProgram();
  long start = -1, end = -1;
  // Line -1 makes the other two arguments positions in the whole text, and an end of -1 reaches to
  // its last character.
  ctrl->SelectText(-1, 0, -1);
  ctrl->GetSelection(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, static_cast<long>(ctrl->GetText().size()));
  ctrl->SelectText(-1, 0, 0);
  EXPECT_FALSE(ctrl->View()->textCursor().hasSelection());
  EXPECT_EQ(ctrl->View()->textCursor().position(), 0);
  for (long first : {-1L, 3L}) {
    ctrl->SelectText(5, first, 12);
    EXPECT_EQ(ctrl->View()->textCursor().selectedText(), "N0050 G01 X1");
    ctrl->GetSelection(start, end);
    EXPECT_EQ(start, 5 * 22);
    EXPECT_EQ(end, 5 * 22 + 12);
  }
  // At this height the 20 lines no longer fit, so the scroll bar has room to move. Its value
  // counts lines in a plain text view.
  ctrl->resize(1000, 100);
  QApplication::processEvents();
  ctrl->ScrollText(10);
  EXPECT_EQ(ctrl->View()->verticalScrollBar()->value(), 10);
  ctrl->ScrollText(0);
  EXPECT_EQ(ctrl->View()->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(ctrl->SelectLine(5));
  EXPECT_EQ(ctrl->View()->textCursor().selectedText(), "N0050 G01 X12.5 Y3.25");
  EXPECT_FALSE(ctrl->SelectLine(99));
}

TEST_F(EditorControl, CaretMovesTellTheLine) {
  AddProgram();
  ctrl->SelectText(-1, 0, 0);
  ctrl->View()->setFocus();
  QSignalSpy events(ctrl.get(), &CNcProgramEditorCtrl::CurrentLineChange);
  QTest::keyClick(ctrl->View(), Qt::Key_Down);
  QTest::keyClick(ctrl->View(), Qt::Key_Down);
  QTest::keyClick(ctrl->View(), Qt::Key_Right);
  ASSERT_EQ(events.count(), 3);
  EXPECT_EQ(events[0][0].toLongLong(), 1);
  EXPECT_EQ(events[1][0].toLongLong(), 2);
  EXPECT_EQ(events[2][1].toString(), "N0020 G01 X12.5 Y3.25");
  events.clear();
  QApplication::clipboard()->setText("X");
  ctrl->SelectText(-1, 0, 2);
  ctrl->Cut();
  ctrl->Paste();
  ctrl->SelectText(-1, 0, 0);
  // Drops what the cut, the paste and the selection raised. The count at the end covers Clear and
  // AddText, which both have to stay silent.
  events.clear();
  ctrl->Clear();
  ctrl->AddText(Uniform("M30", 3));
  EXPECT_EQ(events.count(), 0);
}

TEST_F(EditorControl, EventLinesAreCutTo255Characters) {
  std::string slashed;
  // Two bytes for one character, so a cut by bytes would give a different result from a cut by
  // characters.
  for (int i = 0; i < 300; ++i) slashed += "\xC3\x98";
  ctrl->AddText(Uniform(std::string(300, 'A') + "\n" + slashed, 0));
  QSignalSpy events(ctrl.get(), &CNcProgramEditorCtrl::CurrentLineChange);
  ctrl->SelectText(-1, 1, 1);
  ctrl->SelectText(-1, 302, 302);
  ASSERT_EQ(events.count(), 2);
  EXPECT_EQ(events[0][1].toString(), QString(255, 'A'));
  // 255 characters of two bytes each make 510 bytes.
  EXPECT_EQ(events[1][1].toString().toStdString(), slashed.substr(0, 510));
}

TEST_F(EditorControl, TypingBlackensOnlyItsLine) {
  ctrl->AddText(Uniform("G01\nX1.0\nY2.0", 4));
  ctrl->SelectText(-1, 5, 5);
  ctrl->View()->setFocus();
  QTest::keyClick(ctrl->View(), Qt::Key_5);
  EXPECT_EQ(ctrl->GetText(), "G01\nX51.0\nY2.0");
  EXPECT_EQ(Colours(4, 5), std::vector<Rgb>(5, kBlack));
  EXPECT_EQ(ctrl->ColourAt(0), kGeom);
  EXPECT_EQ(ctrl->ColourAt(10), kGeom);
  // Read-only mode has to swallow the key: the text stays as the first key left it.
  ctrl->SetReadOnly(true);
  QTest::keyClick(ctrl->View(), Qt::Key_7);
  EXPECT_EQ(ctrl->GetText(), "G01\nX51.0\nY2.0");
  EXPECT_TRUE(ctrl->ReadOnly());
}

// Whether the view's painted image shows pixels of `c` (within a little) on `line`.
bool LineShowsColour(CNcProgramEditorCtrl& ctrl, int line, Rgb c) {
  // Takes the line's rows from the caret rectangle at its start, in viewport coordinates, the same
  // as those of the grabbed image. The rows are clamped to the image, so a line scrolled out of
  // view gives false.
  QPlainTextEdit* view = ctrl.View();
  QRect rows = view->cursorRect(QTextCursor(view->document()->findBlockByNumber(line)));
  QImage image = view->viewport()->grab().toImage();
  // Glyph edges are blended with the background, so each channel may differ by up to 40.
  auto near = [](int a, int b) { return std::abs(a - b) <= 40; };
  for (int y = std::max(0, rows.top()); y <= std::min(image.height() - 1, rows.bottom()); ++y)
    for (int x = 0; x < image.width(); ++x) {
      QColor p = image.pixelColor(x, y);
      if (near(p.red(), c.r) && near(p.green(), c.g) && near(p.blue(), c.b)) return true;
    }
  return false;
}

TEST_F(EditorControl, LinesPaintInTheirColoursWhereverTheViewScrolls) {
  const Rgb kRed{255, 0, 0};
  std::string text;
  for (int i = 0; i < 300; ++i) text += "ERROR ERROR ERROR ERROR\n";
  text.pop_back();
  ASSERT_TRUE(ctrl->AddText(Uniform(text, 1)));
  EXPECT_TRUE(LineShowsColour(*ctrl, 0, kRed));
  // Far from the top, a line shows its colour only if painting finds the colours of the lines
  // scrolled to, not those of the first screen.
  ctrl->ScrollText(250);
  QApplication::processEvents();
  EXPECT_TRUE(LineShowsColour(*ctrl, 250, kRed));
  EXPECT_TRUE(LineShowsColour(*ctrl, 251, kRed));
  // A typed line paints black at once, its neighbours stay red.
  ctrl->SelectText(250, -1, 0);
  ctrl->View()->setFocus();
  QTest::keyClick(ctrl->View(), Qt::Key_X);
  // grab() renders the view on the spot, so no event processing is needed after the key.
  EXPECT_FALSE(LineShowsColour(*ctrl, 250, kRed));
  EXPECT_TRUE(LineShowsColour(*ctrl, 250, kBlack));
  EXPECT_TRUE(LineShowsColour(*ctrl, 251, kRed));
  // Undo brings the text back, and the colours with it.
  ctrl->Undo();
  EXPECT_TRUE(LineShowsColour(*ctrl, 250, kRed));
  EXPECT_EQ(ctrl->ColourAt(ctrl->View()->document()->findBlockByNumber(250).position()), kRed);
}

TEST_F(EditorControl, EveryLineEndTheViewTakesKeepsLinesAndColoursInStep) {
  struct Case {
    const char* name;
    std::string lineEnd;
  };
  const Case cases[] = {
      {"LF", "\n"}, {"CR LF", "\r\n"}, {"CR alone", "\r"}, {"paragraph separator", "\xE2\x80\xA9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctrl->ClearAll();
    // Classes run per byte, so the line end needs as many entries as it has bytes: one for LF, two
    // for CR LF, three for the paragraph separator. A miscount would shift the colours of "X2".
    std::vector<Variant> classes(2, Variant(2));
    classes.insert(classes.end(), c.lineEnd.size(), Variant(0));
    classes.insert(classes.end(), 2, Variant(4));
    ASSERT_TRUE(ctrl->AddText(Result("G1" + c.lineEnd + "X2", classes)));
    EXPECT_EQ(ctrl->LineCount(), 2);
    EXPECT_EQ(ctrl->GetText(), "G1\nX2");
    EXPECT_EQ(Colours(0, 2), (std::vector<Rgb>{kG, kG}));
    // Whatever its bytes, the line end takes position 2 alone, so "X2" starts at 3.
    EXPECT_EQ(Colours(3, 2), (std::vector<Rgb>{kGeom, kGeom}));
  }
}

TEST_F(EditorControl, TextAppendedToATypedLineLeavesItsOldPartBlack) {
  ASSERT_TRUE(ctrl->AddText(Uniform("G01", 2)));
  ctrl->SelectText(-1, 0, 0);
  ctrl->View()->setFocus();
  // A key click without Shift types a small n. Typing turns the whole line black, and the later
  // append must not restore the old class colour of "G01".
  QTest::keyClick(ctrl->View(), Qt::Key_N);
  ASSERT_TRUE(ctrl->AddText(Uniform(" X1", 4)));
  EXPECT_EQ(ctrl->GetText(), "nG01 X1");
  EXPECT_EQ(Colours(0, 7), (std::vector<Rgb>{kBlack, kBlack, kBlack, kBlack, kGeom, kGeom, kGeom}));
  // An untouched line continues in its colours.
  ASSERT_TRUE(ctrl->AddText(Uniform("\nG02", 2)));
  ASSERT_TRUE(ctrl->AddText(Uniform(" Y2", 4)));
  // The line end stands at 7, so "G02 Y2" fills 8 to 13. No key touched this line, so both
  // appended pieces keep their class colours.
  EXPECT_EQ(Colours(8, 6), (std::vector<Rgb>{kG, kG, kG, kGeom, kGeom, kGeom}));
}

TEST_F(EditorControl, RichTextArrivesAsPlainText) {
  // The clipboard takes ownership of the mime data. It offers bold HTML beside the plain text, so
  // the view has a choice to make.
  auto* mime = new QMimeData;
  mime->setHtml("<b>G02</b>");
  mime->setText("G02");
  QApplication::clipboard()->setMimeData(mime);
  ctrl->AddText(Uniform("X1", 4));
  ctrl->SelectText(-1, 2, 2);
  ctrl->Paste();
  EXPECT_EQ(ctrl->GetText(), "X1G02");
  EXPECT_EQ(Colours(0, 5), std::vector<Rgb>(5, kBlack));
  QTextCursor c(ctrl->View()->document());
  // charFormat describes the character before the cursor, so position 3 asks about the pasted G at
  // index 2.
  c.setPosition(3);
  EXPECT_FALSE(c.charFormat().font().bold());
}

TEST_F(EditorControl, ContextMenuFollowsTheState) {
  struct Row {
    const char* state;
    std::function<void()> prepare;
    bool undo, copy, paste, cut, clear;
  };
  // The rows build on each other and must stay in this order: the clipboard text and "G01 X1" of
  // the second row are still there in the third. Undo stays off in the second row because AddText
  // leaves no undo step.
  const std::vector<Row> rows = {
      {"empty", [] {}, false, false, false, false, false},
      {"text, clipboard",
       [&] {
         ctrl->AddText(Uniform("G01 X1", 2));
         QApplication::clipboard()->setText("M3");
       },
       false, false, true, false, true},
      {"selection after typing",
       [&] {
         ctrl->SelectText(-1, 6, 6);
         ctrl->View()->setFocus();
         QTest::keyClick(ctrl->View(), Qt::Key_0);
         ctrl->SelectText(-1, 0, 3);
       },
       true, true, true, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.state);
    row.prepare();
    std::unique_ptr<QMenu> menu(ctrl->View()->BuildContextMenu(nullptr));
    // The actions are found by object name; a renamed action would give a null pointer here.
    auto on = [&](const char* name) { return menu->findChild<QAction*>(name)->isEnabled(); };
    EXPECT_EQ(on("Undo"), row.undo);
    EXPECT_EQ(on("Copy"), row.copy);
    EXPECT_EQ(on("Paste"), row.paste);
    EXPECT_EQ(on("Cut"), row.cut);
    EXPECT_EQ(on("Clear"), row.clear);
  }
  std::unique_ptr<QMenu> menu(ctrl->View()->BuildContextMenu(nullptr));
  menu->findChild<QAction*>("Clear")->trigger();
  EXPECT_EQ(ctrl->GetText(), "");
  // Clearing from the menu is a single undoable step, and one Undo brings back "G01 X10",
  // including the typed 0.
  ctrl->Undo();
  EXPECT_EQ(ctrl->GetText(), "G01 X10");
}

TEST_F(EditorControl, ColoursComeFromTheSettings) {
  settings::Profile profile("NcPanel");
  const std::string section = "NcPanelProfileInfo\\m_clrGCComment";
  ctrl->AddText(Uniform("(A)", 6));
  struct Case {
    const char* red;
    uint8_t expected;
  };
  // The first case stores a good value and must stay first. The others are no valid components and
  // leave the 255 in force instead of falling back to the default 64.
  for (Case c : std::initializer_list<Case>{
           {"255", 255}, {"300", 255}, {"-1", 255}, {"abc", 255}, {"", 255}}) {
    SCOPED_TRACE(c.red);
    profile.WriteString(section, "Red", c.red);
    QFont font = ctrl->font();
    // The control reads its colours again when its font changes, so each round needs a font that
    // differs from the last.
    font.setPointSize(font.pointSize() + 1);
    ctrl->setFont(font);
    ctrl->ClearAll();
    ctrl->AddText(Uniform("(B)", 6));
    EXPECT_EQ(ctrl->ColourAt(0), (Rgb{c.expected, 128, 128}));
  }
  profile.DeleteEntry(section, "Red");
  // A new control has no earlier value to keep, so with the entry gone it shows the default
  // comment colour.
  std::unique_ptr<CNcProgramEditorCtrl> fresh = std::make_unique<CNcProgramEditorCtrl>();
  fresh->AddText(Uniform("(C)", 6));
  EXPECT_EQ(fresh->ColourAt(0), kComment);
}

TEST_F(EditorControl, EarlierTextKeepsItsColourAfterAFontChange) {
  settings::Profile profile("NcPanel");
  const std::string section = "NcPanelProfileInfo\\m_clrGCComment";
  ctrl->AddText(Uniform("(A)\n", 6));
  profile.WriteString(section, "Red", "255");
  // The font change loads the new red for text to come. "(A)" keeps the colour it got when it was
  // added, as colours are not looked up again by class.
  ctrl->setFont(QFont("Monospace", 9));
  ctrl->AddText(Uniform("(B)", 6));
  profile.DeleteEntry(section, "Red");
  EXPECT_EQ(ctrl->ColourAt(0), kComment);
  EXPECT_EQ(ctrl->ColourAt(4), (Rgb{255, 128, 128}));
}

TEST_F(EditorControl, PrintsTheText) {
  AddProgram();
  QTemporaryDir dir;
  QString pdf = dir.filePath("program.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  ctrl->View()->Print(printer);
  QProcess text;
  // Needs the pdftotext program on the path; "-" sends the extracted text to standard output. If
  // it cannot start, waitForFinished returns false and the test stops.
  text.start("pdftotext", {pdf, "-"});
  ASSERT_TRUE(text.waitForFinished(20000));
  EXPECT_TRUE(text.readAllStandardOutput().contains("N0000 G01 X12.5 Y3.25"));
}

TEST_F(EditorControl, RegisteredObjectAnswersByNameAndOutlivesTheControl) {
  nceditor::RegisterNcProgramEditor();
  auto object = com::ObjectFactory::Instance().Create("{AC8F165C-CBF9-403F-91A4-40CD2F9FA01B}");
  auto* editor = dynamic_cast<nceditor::NcProgramEditorObject*>(object.get());
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(object->Call("AddText", {Result("G0\nG1", {2, 2, 0, 2, 2})}).ToBool());
  EXPECT_EQ(object->Get("LineCount").ToI4(), 2);
  EXPECT_EQ(object->Get("GetText").ToString(), "G0\nG1");
  EXPECT_TRUE(object->Get("CanPaste").ToBool());
  object->Put("ReadOnly", Variant(true));
  EXPECT_TRUE(object->Get("ReadOnly").ToBool());
  // The object's event source hears the caret's line as the signal gives it.
  struct Listener : nceditor::IEditorEvents {
    std::vector<std::pair<long, std::string>> heard;
    void CurrentLineChange(long nLine, const std::string& cszLine) override {
      heard.emplace_back(nLine, cszLine);
    }
  };
  auto listener = std::make_shared<Listener>();
  uint32_t cookie = editor->Events().Connect(listener);
  EXPECT_TRUE(object->Call("SelectLine", {Variant(1)}).ToBool());
  editor->Control()->SelectText(-1, 0, 0);
  editor->Events().Disconnect(cookie);
  editor->Control()->SelectText(-1, 4, 4);
  EXPECT_EQ(listener->heard, (std::vector<std::pair<long, std::string>>{{1, "G1"}, {0, "G0"}}));
  EXPECT_TRUE(object->Call("SelectLine", {Variant(1)}).ToBool());
  std::vector<Variant> out{Variant(0), Variant(0)};
  EXPECT_TRUE(object->Invoke("GetSelection", com::InvokeKind::Method, out).ToBool());
  EXPECT_EQ(out[0].ToI4(), 3);
  EXPECT_EQ(out[1].ToI4(), 5);
  // The control dies before the object that wraps it. The object has to notice and answer with
  // false, 0 or empty text, and Undo must return without touching the deleted control.
  delete editor->Control();
  EXPECT_FALSE(object->Call("AddText", {Result("X", {4})}).ToBool());
  EXPECT_EQ(object->Get("LineCount").ToI4(), 0);
  EXPECT_EQ(object->Get("GetText").ToString(), "");
  EXPECT_FALSE(object->Call("SelectLine", {Variant(0)}).ToBool());
  object->Call("Undo");
}

}  // namespace

}  // namespace editorcontrol
