// The G-code pane's editing: the caret's link with the toolpath segments, the pop-up
// menu, Apply and Reset of edited code, and Save to a file.
#include <unistd.h>

#include <QMenu>
#include <QTextBlock>
#include <fstream>

#include "FaultInjection.h"
#include "FileDialogs.h"
#include "GCodeRoutines.h"
#include "GCodeTesting.h"
#include "IniStrings.h"
#include "PanelSite.h"
#include "Paths.h"

namespace ncpanel::testing {
namespace {

namespace fs = std::filesystem;

// The helpers look block sets and graphics up by ID at each call, because Apply and Undo delete
// them and bring them back while an ID can still be compared. The tree items in operations come
// from the base fixture: [0] is the side operation, [1] the pocket.
class GCodeEditTest : public GCodePaneTest {
 protected:
  std::shared_ptr<host::Drawing> Drawing() {
    return host::Application::Instance()->ActiveDrawing();
  }
  // The toolpath segments of an operation that name their code lines.
  std::vector<host::GraphicPtr> Segments(int32_t id) {
    std::vector<host::GraphicPtr> out;
    // The operation must be in the store, as the lookup is dereferenced at once. A null collection
    // ends the loop before its first pass and gives an empty vector, so callers assert on the
    // size.
    const auto graphics = Store()->GetBlockSetByID(id)->GetToolPathGraphics();
    for (int32_t i = 0; graphics && i < graphics->Count(); ++i) {
      const auto g = graphics->Item(i);
      // The type is tested first, so that StringRef is read from a value known to hold a string.
      if (g->GetProperty("Info").IsString() && !g->GetProperty("Info").StringRef().empty())
        out.push_back(g);
    }
    return out;
  }
  // Finds an entry by the command number kept in its data, so the tests do not depend on the
  // wording. Submenus are not searched, and nullptr means that no entry carries the command.
  QAction* Item(QMenu* menu, uint32_t command) {
    for (QAction* a : menu->actions())
      if (a->data().toUInt() == command) return a;
    return nullptr;
  }
  // True when all the contours can be found and are not deleted. An empty list gives true as well,
  // so a caller for whom that matters must first assert that there are contours.
  bool ContoursLive(const std::vector<int32_t>& ids) {
    for (int32_t id : ids) {
      const auto g = Drawing()->GraphicByID(id);
      // An erased graphic may be gone from the lookup or still be found with its deleted mark;
      // both count as not live.
      if (!g || g->Deleted()) return false;
    }
    return true;
  }
  // Must be called before Apply: the list hangs on the block set, which a successful Apply takes
  // out of the store. A value that is no array gives an empty vector.
  std::vector<int32_t> ContourIds(int32_t operation) {
    std::vector<int32_t> ids;
    const com::Variant list = Store()->GetBlockSetByID(operation)->ContourIDs();
    if (list.IsArray())
      for (const auto& v : list.ArrayRef()) ids.push_back(v.ToI4());
    return ids;
  }
};

// ---- caret and segments ------------------------------------------------------------------

TEST_F(GCodeEditTest, TheCaretOnAPocketLineMarksThatSegment) {
  Select(PartItem());
  const int32_t pocket = IdOf(operations[1]);
  const auto segments = Segments(pocket);
  ASSERT_FALSE(segments.empty());
  // A cutting segment in the middle of the pocket's code.
  const auto segment = segments[segments.size() / 2];
  const std::string info = segment->GetProperty("Info").StringRef();
  // The digits before the first colon are the zero-based pane line: "40:N400 G1 X1" gives 40. The
  // map is then asked for that same line, which proves that the name and the pane agree before the
  // caret moves.
  const int32_t line = std::stoi(info.substr(0, info.find(':')));
  ASSERT_EQ(Dlg().GCodeMap().GetBlockSetID(line), pocket);
  // Cleared first, so that the highlight found below can come from the caret's move alone.
  Drawing()->SetHighlight(nullptr);
  // A range from 0 to 0 selects nothing and just puts the caret on the line. Pump then lets the
  // posted notices run before the result is read.
  Dlg().GCodeEditor().SelectText(line, 0, 0);
  Pump();
  EXPECT_EQ(Drawing()->Highlight(), segment);
  EXPECT_EQ(Dlg().CurrentLine().operationId, pocket);
  // The line's text is the pane's line.
  EXPECT_NE(info.find(Dlg().CurrentLine().text), std::string::npos);
}

TEST_F(GCodeEditTest, ALineNoKeyCoversMarksNothingButApplyFollowsTheEdits) {
  Select(operations[0]);
  const int32_t side = IdOf(operations[0]);
  // The unedited pass has to come first, because the edit typed in the second stays in the pane.
  for (bool edited : {false, true}) {
    if (edited) Type("F600.", "F650.");
    Dlg().OnCurrentLineChange(1, "N10");
    ASSERT_EQ(Dlg().CurrentLine().operationId, side);
    const auto before = Drawing()->Highlight();
    // No key reaches this line, so the map has no operation for it. The current line and the
    // highlight must both stay as the call before left them.
    Dlg().OnCurrentLineChange(1000000, "nothing");
    EXPECT_EQ(Dlg().CurrentLine().operationId, side) << edited;
    EXPECT_EQ(Dlg().CurrentLine().text, "N10") << edited;
    EXPECT_EQ(Drawing()->Highlight(), before) << edited;
    // Apply and Reset depend on pending edits and not on the caret: off in the first pass and on
    // in the second, though the caret's notice is the same.
    EXPECT_EQ(Dlg().ApplyButton()->isEnabled(), edited);
    EXPECT_EQ(Dlg().ResetButton()->isEnabled(), edited);
    EXPECT_FALSE(Dlg().AutoapplyBox()->isEnabled());
  }
}

TEST_F(GCodeEditTest, ASegmentNoticeSelectsTheSegmentsLines) {
  const int32_t pocket = IdOf(operations[1]);
  Select(operations[1]);
  const auto segments = Segments(pocket);
  ASSERT_GT(segments.size(), 2u);
  const auto segment = segments[2];
  // The first line is the number less the count of line breaks in the name. "12:" with one break
  // gives 12 - 1 = 11; "1:" with two breaks gives 1 - 2 = -1, which lies before the pane, so
  // nothing is selected.
  const struct {
    const char* name;
    int32_t firstLine;  // -1: no selection
  } cases[] = {{"12:N100 G01 X1.\nN110 G01 X2.", 11}, {"1:a\nb\nc", -1}};
  for (const auto& c : cases) {
    // Drops the range selected by the case before; left standing, it would fail the second case,
    // which expects none.
    Dlg().GCodeEditor().SelectText(-1, 0, 0);
    // The notice carries the segment's ID and no text, so the name under test has to be written
    // into the segment itself.
    segment->SetProperty("Info", com::Variant(c.name));
    CNcPanelSite::Instance()->OnSelectBlockSet(pocket, segment->ID());
    Pump();
    EXPECT_EQ(Dlg().Tree()->currentItem(), operations[1]);
    int32_t start = 0, end = 0;
    Dlg().GCodeEditor().GetSelection(start, end);
    if (c.firstLine < 0) {
      EXPECT_EQ(start, end) << c.name;
      continue;
    }
    // Block numbers start at 0, like the pane's lines, so firstLine is used as it is.
    const QTextBlock block = TextWindow()->document()->findBlockByNumber(c.firstLine);
    EXPECT_EQ(start, block.position()) << c.name;
    // The prefix "12:" takes 3 characters and is not part of the code. The first name has 28
    // characters, so 25 are selected; the line break between the two blocks counts as one
    // position.
    EXPECT_EQ(end - start, static_cast<int32_t>(std::string(c.name).size() - 3)) << c.name;
  }
}

// ---- the pop-up menu ---------------------------------------------------------------------

TEST_F(GCodeEditTest, TheMenuItemsFollowTheLinesTheSelectionAndTheNode) {
  using Items = std::vector<bool>;  // Cut, Copy, Paste, Delete, Select All, Save, Undo
  const struct {
    const char* state;
    bool root, empty;
    // An empty pane turns off Select All and Save, which need lines, while the root item turns off
    // Cut and Delete, as the whole program is shown read-only.
    Items expected;
  } cases[] = {
      {"0 or 1 lines", false, true, {true, true, true, true, false, false, false}},
      {"a selection, an operation node", false, false, {true, true, true, true, true, true, false}},
      {"a selection, the first root item",
       true,
       false,
       {false, true, true, false, true, true, false}},
  };
  for (const auto& c : cases) {
    Select(c.root ? PartItem() : operations[0]);
    // The first two cases select the same item, so the pane is filled explicitly and does not
    // depend on a change of selection after ClearAll.
    Dlg().ShowSelection();
    if (c.empty)
      Dlg().GCodeEditor().ClearAll();
    else
      Dlg().GCodeEditor().SelectText(2, 0, 4);
    std::unique_ptr<QMenu> menu(Dlg().BuildGCodeMenu());
    Items got;
    // These numbers stand in the order of the expected flags. Undo has the lowest number but is
    // the last flag, so 32827 closes the list.
    for (uint32_t command : {32828u, 32829u, 32830u, 32831u, 32832u, 32833u, 32827u})
      got.push_back(Item(menu.get(), command)->isEnabled());
    EXPECT_EQ(got, c.expected) << c.state;
  }
  // Undo follows the pane's edits.
  Select(operations[0]);
  Type("F600.", "F610.");
  std::unique_ptr<QMenu> menu(Dlg().BuildGCodeMenu());
  EXPECT_TRUE(Item(menu.get(), 32827u)->isEnabled());
  // One trigger must be enough: Type makes its replacement as a single undo step.
  Item(menu.get(), 32827u)->trigger();
  EXPECT_EQ(PaneText(), Program({IdOf(operations[0])}));
}

// ---- Apply and Reset ---------------------------------------------------------------------

TEST_F(GCodeEditTest, ApplyReplacesTheOperationInOneUndoRecord) {
  Select(operations[0]);
  const int32_t side = IdOf(operations[0]);
  // Read before Apply, as the block set cannot be looked up by this ID afterwards.
  const int32_t index = Store()->GetBlockSetByID(side)->Index();
  const auto contours = ContourIds(side);
  ASSERT_FALSE(contours.empty());
  // Registered after the pane was filled, so the code shown is the real generator's and the log
  // holds what Apply asks for.
  ScopedRecordingGenerator generator;
  Type("F600.", "F650.");
  Dlg().Apply();
  Pump();
  // The generator is given the position just before the operation: a block set at index 4 would be
  // logged as 3.
  EXPECT_EQ(generator.log->applyIndex, index - 1);
  // The recorder read this name while it was being called, which shows that the record was already
  // open when the new block sets were asked for.
  EXPECT_EQ(generator.log->applyRecordName, "Apply G-code Changes");
  // The recorder answers with an empty array, so the old operation goes and nothing takes its
  // place.
  EXPECT_EQ(Store()->GetBlockSetByID(side), nullptr);
  for (int32_t id : contours) {
    const auto g = Drawing()->GraphicByID(id);
    EXPECT_TRUE(!g || g->Deleted()) << id;
  }
  EXPECT_FALSE(Drawing()->IsUndoRecordOpen());
  EXPECT_EQ(Drawing()->UndoName(), "Apply G-code Changes");
  // A single undo must bring back the block set and its contours together; a second record would
  // leave one of them missing here.
  window->Undo();
  Pump();
  ASSERT_NE(Store()->GetBlockSetByID(side), nullptr);
  EXPECT_TRUE(ContoursLive(contours));
  EXPECT_TRUE(messages->Boxes().empty());
}

TEST_F(GCodeEditTest, AFailedApplyBringsTheOperationBackAndSaysWhy) {
  Select(operations[0]);
  const int32_t side = IdOf(operations[0]);
  const auto contours = ContourIds(side);
  const std::string undoBefore = Drawing()->UndoName();
  ScopedRecordingGenerator generator;
  // Makes the recorder throw applyError, so Apply has to roll back whatever it did under its open
  // record.
  generator.log->applySucceeds = false;
  Type("F600.", "Q600.");
  Dlg().Apply();
  Pump();
  const auto blockSet = Store()->GetBlockSetByID(side);
  ASSERT_NE(blockSet, nullptr);
  EXPECT_FALSE(blockSet->GetGraphic()->Deleted());
  EXPECT_TRUE(ContoursLive(contours));
  EXPECT_FALSE(Drawing()->IsUndoRecordOpen());
  // The aborted record must not show up as a step the user could undo.
  EXPECT_EQ(Drawing()->UndoName(), undoBefore);
  const auto boxes = messages->Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].request.text, generator.log->applyError);
  EXPECT_EQ(boxes[0].request.title, "Apply G-code Changes");
}

TEST_F(GCodeEditTest, AnEmptyPaneAsksBeforeTheOperationIsDeleted) {
  Select(operations[0]);
  const int32_t side = IdOf(operations[0]);
  const std::string undoBefore = Drawing()->UndoName();
  // Both steps go through the command handler, and the check after them makes sure that the pane
  // is really empty before Apply is tried.
  Dlg().OnGCodeCommand(CNcPanelDlg::kGCodeSelectAll);
  Dlg().OnGCodeCommand(CNcPanelDlg::kGCodeDelete);
  ASSERT_EQ(Dlg().GCodeEditor().GetText(), "");
  // The answer must be queued before Apply, because the question is put and answered while Apply
  // runs.
  messages->QueueAnswer(ui::IDNO);
  Dlg().Apply();
  ASSERT_EQ(messages->Boxes().size(), 1u);
  EXPECT_NE(
      messages->Boxes()[0].request.text.find("The G-code pane is empty. Delete the operation \""),
      std::string::npos);
  EXPECT_NE(Store()->GetBlockSetByID(side), nullptr);
  // A refusal leaves the undo name alone, so no record was committed for it.
  EXPECT_EQ(Drawing()->UndoName(), undoBefore);

  // The pane still holds nothing; this time the user agrees.
  messages->QueueAnswer(ui::IDYES);
  // The second try comes in as a command, where the first called Apply directly; both roads must
  // lead to the same question.
  Dlg().OnCommand(CNcPanelDlg::kApplyGCodeChanges);
  Pump();
  EXPECT_EQ(Store()->GetBlockSetByID(side), nullptr);
  EXPECT_FALSE(Drawing()->IsUndoRecordOpen());
  EXPECT_EQ(Drawing()->UndoName(), "Apply G-code Changes");
  window->Undo();
  Pump();
  EXPECT_NE(Store()->GetBlockSetByID(side), nullptr);
}

TEST_F(GCodeEditTest, ApplyOnANodeThatIsNoOperationChangesNothing) {
  Select(PartItem());
  ScopedRecordingGenerator generator;
  const std::string undoBefore = Drawing()->UndoName();
  const auto order = StoreOrder();
  Dlg().OnApplyGCodeChanges();
  EXPECT_EQ(StoreOrder(), order);
  EXPECT_FALSE(Drawing()->IsUndoRecordOpen());
  EXPECT_EQ(Drawing()->UndoName(), undoBefore);
  // The recorder writes applyIndex when block sets are asked for, so -99 shows that no position
  // ever reached the generator.
  EXPECT_EQ(generator.log->applyIndex, -99);
}

// The operation went from the store while its code stood in the pane (the store tells the
// palette nothing of that): Apply replaces nothing and leaves no record open.
TEST_F(GCodeEditTest, ApplyOnAnOperationDeletedMeanwhileChangesNothing) {
  Select(operations[0]);
  const int32_t side = IdOf(operations[0]);
  Type("F600.", "F650.");
  // Removed after the typing, since the edit needs the operation's code in the pane.
  Store()->RemoveBlockSetByID(side);
  ScopedRecordingGenerator generator;
  const std::string undoBefore = Drawing()->UndoName();
  // Taken after the removal, so the comparison sees what Apply does and not the removal itself.
  const auto order = StoreOrder();
  Dlg().OnApplyGCodeChanges();
  Pump();
  EXPECT_EQ(StoreOrder(), order);
  EXPECT_FALSE(Drawing()->IsUndoRecordOpen());
  EXPECT_EQ(Drawing()->UndoName(), undoBefore);
  EXPECT_EQ(generator.log->applyIndex, -99);
  EXPECT_TRUE(messages->Boxes().empty());
}

// A generator answering through its own interface: only a plain success builds anything.
class AnsweringGenerator : public ncpostgen::CGCGenerator {
 public:
  // The ways a call can end: with a returned code, with the COM error type, or with some other C++
  // exception.
  enum class Way { Answer, ThrowComError, ThrowOther };
  com::HRESULT answer = com::S_OK;
  Way way = Way::Answer;
  std::string said;
  com::HRESULT GetBlockSetFromGCode(const std::shared_ptr<com::Object>&,
                                    const std::optional<std::string>&, int32_t, com::Variant& made,
                                    std::string& err, int32_t& count) override {
    if (way == Way::ThrowComError) throw com::ComError(com::E_FAIL, "", ncpostgen::kProgId);
    if (way == Way::ThrowOther) throw std::runtime_error("broken");
    // The outputs are filled whatever code is returned, so a caller that judged by the array would
    // take a failure for a success.
    made = com::Variant(std::vector<com::Variant>{});
    err = said;
    count = 0;
    return answer;
  }
};

TEST_F(GCodeEditTest, CreateBlockSetsFromGCodeSucceedsOnlyOnAPlainSuccess) {
  auto generator = std::make_shared<AnsweringGenerator>();
  // The factory hands out the same object at each creation, so changing its fields between the
  // cases is enough.
  com::ObjectFactory::ScopedRegistration registration(ncpostgen::kProgId, ncpostgen::kClsid,
                                                      [generator] { return generator; });
  const auto blockSet = Store()->GetBlockSetByID(IdOf(operations[0]));
  using Way = AnsweringGenerator::Way;
  struct Case {
    com::HRESULT answer;
    Way way;
    const char* said;
    bool made;
    const char* error;
  };
  for (const Case& c : {Case{com::S_OK, Way::Answer, "", true, ""},
                        Case{com::S_FALSE, Way::Answer, "", false, "Unknown error"},
                        Case{com::E_FAIL, Way::Answer, "", false, "Unknown error"},
                        Case{com::E_FAIL, Way::Answer, "Line 2: no tool", false, "Line 2: no tool"},
                        Case{com::S_OK, Way::ThrowComError, "", false, "Unknown error"},
                        Case{com::S_OK, Way::ThrowOther, "", false, "Unknown error"}}) {
    generator->answer = c.answer;
    generator->way = c.way;
    generator->said = c.said;
    // Starts with old text, so the first case shows that a success clears the message and does not
    // merely leave it alone.
    std::string error = "old";
    EXPECT_EQ(CreateBlockSetsFromGCode(blockSet, 0, "G01 X1\n", nullptr, error), c.made)
        << c.answer << " " << c.said;
    EXPECT_EQ(error, c.error) << c.answer << " " << c.said;
  }
}

TEST_F(GCodeEditTest, ResetDropsTheEditsAndFillsThePaneAgain) {
  Select(operations[0]);
  const std::string generated = PaneText();
  Type("F600.", "F650.");
  ASSERT_NE(PaneText(), generated);
  Dlg().ResetEdits();
  EXPECT_EQ(PaneText(), generated);
  // The undo history goes too; otherwise Undo could bring the dropped edits back after Reset.
  EXPECT_FALSE(Dlg().GCodeEditor().CanUndo());
  EXPECT_FALSE(Dlg().ApplyButton()->isEnabled());
  EXPECT_FALSE(Dlg().ResetButton()->isEnabled());
}

// ---- Save G-Code to File -----------------------------------------------------------------

class GCodeSaveTest : public GCodeEditTest {
 protected:
  void SetUp() override {
    GCodeEditTest::SetUp();
    // The process ID keeps test programs that run side by side out of each other's folder.
    // Clearing it first matters because some tests count the files in it.
    folder = fs::temp_directory_path() / ("kcam-gcode-save-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    fs::remove_all(folder);
    GCodeEditTest::TearDown();
  }
  fs::path folder;
  std::shared_ptr<ui::RecordingFileDialogs> dialogs = std::make_shared<ui::RecordingFileDialogs>();
  // Must follow dialogs: members are built in the order of declaration and destroyed in reverse,
  // so the recorder exists before it is installed and outlives the installation.
  ui::ScopedFileDialogs scopedDialogs{dialogs};
};

TEST_F(GCodeSaveTest, TheFileHoldsTheGeneratedProgramAndThePathIsRemembered) {
  Select(PartItem());
  // The blank in the name is deliberate: the INI text keeps it as a caret, and reading the profile
  // value turns it back.
  const fs::path file = folder / "part 1.txt";
  dialogs->QueueAnswer(file.string());
  Dlg().OnSaveGCodeToFile();
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(ReadWhole(file), PaneText());
  // The file is read in binary, so a carriage return added on writing would be seen here.
  EXPECT_EQ(ReadWhole(file).find('\r'), std::string::npos);
  EXPECT_EQ(common::LoadIniText(".\\Common", "strGCodeFilePath"), (folder / "part^1.txt").string());
  std::string stored;
  ASSERT_TRUE(ReadProfileValue("strGCodeFilePath", stored, kCommonSection));
  EXPECT_EQ(stored, file.string());
  // The next save starts beside the file, with the file proposed.
  dialogs->QueueAnswer(std::nullopt);
  // A cancelled dialog still logs its request, which is all that is needed to see the proposed
  // name and folder.
  Dlg().OnSaveGCodeToFile();
  ASSERT_EQ(dialogs->Requests().size(), 2u);
  EXPECT_EQ(dialogs->Requests()[1].initialName, file.string());
  EXPECT_EQ(dialogs->Requests()[1].folder, folder.string() + "/");
  EXPECT_TRUE(dialogs->Requests()[1].confirmOverwrite);
}

// The dialog offers the type the job's control reads beside the text files, and a save
// that wrote its file says so on the status line; one that wrote nothing does not.
TEST_F(GCodeSaveTest, TheControlsFileTypeIsOfferedAndTheSaveIsConfirmed) {
  Select(operations[0]);
  const fs::path file = folder / "side.nc";
  dialogs->QueueAnswer(file.string());
  Dlg().OnSaveGCodeToFile();
  ASSERT_EQ(dialogs->Requests().size(), 1u);
  const auto& filters = dialogs->Requests()[0].filters;
  ASSERT_EQ(filters.size(), 3u);
  EXPECT_EQ(filters[0].second, "*.nc");  // the plate's FANUC control, offered first
  EXPECT_EQ(filters[1].second, "*.txt");
  EXPECT_EQ(filters[2].second, "*.*");
  EXPECT_EQ(dialogs->Requests()[0].defaultExtension, "nc");
  ASSERT_TRUE(fs::exists(file));
  EXPECT_TRUE(messages->Boxes().empty());
  EXPECT_EQ(window->StatusReportText().toStdString(), "G-code saved to " + file.string());
  // Cancelled, or failed: nothing new said on the status line.
  window->ShowStatusReport({});
  dialogs->QueueAnswer(std::nullopt);
  Dlg().OnSaveGCodeToFile();
  dialogs->QueueAnswer((folder / "missing" / "x.nc").string());
  Dlg().OnSaveGCodeToFile();
  EXPECT_TRUE(window->StatusReportText().isEmpty());
  EXPECT_EQ(messages->Boxes().size(), 1u);  // the failure's own box
}

TEST(ProgramFileFilters, EachControlOffersItsOwnTypeFirstThenTextAndAllFiles) {
  // What follows the hyphen does not change the type, nor does lower case. An empty or unknown
  // control gets no type of its own, so text comes first and gives the default extension.
  const struct {
    const char* control;
    std::vector<std::string> patterns;
    const char* extension;
  } cases[] = {
      {"LINUXCNC", {"*.ngc", "*.txt", "*.*"}, "ngc"},
      {"LINUXCNC-LATHE", {"*.ngc", "*.txt", "*.*"}, "ngc"},
      {"FANUC-LATHE", {"*.nc", "*.txt", "*.*"}, "nc"},
      {"", {"*.txt", "*.*"}, "txt"},
      {"HEIDENHAIN", {"*.txt", "*.*"}, "txt"},
      {"linuxcnc", {"*.ngc", "*.txt", "*.*"}, "ngc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgramFileExtension(c.control), c.extension) << c.control;
    std::vector<std::string> patterns;
    for (const auto& [label, pattern] : ProgramFileFilters(c.control)) {
      EXPECT_NE(label.find("(" + pattern + ")"), std::string::npos) << label;
      patterns.push_back(pattern);
    }
    EXPECT_EQ(patterns, c.patterns) << c.control;
  }
}

TEST_F(GCodeSaveTest, PendingEditsStayInThePaneAndTheFileGetsTheGeneratedProgram) {
  Select(operations[0]);
  const std::string generated = PaneText();
  Type("F600.", "F650.");
  const std::string edited = PaneText();
  const fs::path file = folder / "side.txt";
  dialogs->QueueAnswer(file.string());
  Dlg().OnSaveGCodeToFile();
  // The saved text comes from the generator and not from the pane, so F600. is in the file while
  // F650. stays in the pane.
  EXPECT_EQ(ReadWhole(file), generated);
  EXPECT_EQ(PaneText(), edited);
  EXPECT_EQ(Dlg().Progress()->GetText().toStdString(),
            "Unapplied edits in the G-code pane are not in the saved file.");
  // The save must not reset the editor's history: one Undo still leads from the edit to the
  // generated code.
  ASSERT_TRUE(Dlg().GCodeEditor().CanUndo());
  Dlg().GCodeEditor().Undo();
  EXPECT_EQ(PaneText(), generated);
}

TEST_F(GCodeSaveTest, AFolderThatCannotBeWrittenSaysSoAndThePathIsKept) {
  Select(operations[0]);
  const fs::path file = folder / "missing" / "deeper" / "x.txt";
  dialogs->QueueAnswer(file.string());
  Dlg().OnSaveGCodeToFile();
  EXPECT_FALSE(fs::exists(file));
  const auto boxes = messages->Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The message, then why.
  const std::string message = "File \"" + file.string() + "\"\n cannot be created.\n";
  EXPECT_EQ(boxes[0].request.text.substr(0, message.size()), message);
  EXPECT_GT(boxes[0].request.text.size(), message.size()) << "no cause";
  EXPECT_EQ(boxes[0].request.icon, ui::Icon::Error);
  std::string stored;
  // The chosen path is stored although the write failed, unlike after a cancelled dialog, which
  // stores none.
  ASSERT_TRUE(ReadProfileValue("strGCodeFilePath", stored, kCommonSection));
  EXPECT_EQ(stored, file.string());
}

TEST_F(GCodeSaveTest, AFailingGeneratorLeavesTheFileAsItWas) {
  Select(operations[0]);
  const fs::path file = folder / "old.txt";
  {
    std::ofstream out(file, std::ios::binary);
    out << "%\nO0001\nM30\n%\n";
  }
  const std::string before = ReadWhole(file);
  ScopedRecordingGenerator generator;
  // A value other than 0 makes the recorder throw on GetGCode, so the save fails while the program
  // is being built.
  generator.log->generation = 1;
  dialogs->QueueAnswer(file.string());
  Dlg().OnSaveGCodeToFile();
  EXPECT_EQ(ReadWhole(file), before);
  EXPECT_EQ(messages->Boxes().size(), 1u);
  // One entry means that just old.txt is there: the failed save left no partial or temporary file
  // beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// Every step a save reaches (a store read, a block of the program), made to fail in turn:
// the file stays as it was and one box says nothing was written, or, where the step only
// chose the file type the dialog offers, the file holds the whole program. A step whose
// failure the save dropped would write a program without that operation's code, or without
// its end. Where the palette meets the failure itself, the box names its cause.
TEST_F(GCodeSaveTest, EveryStepTheSaveReachesFailsItWithItsCauseAndLeavesTheFile) {
  Select(PartItem());
  const fs::path file = folder / "old.txt";
  {
    std::ofstream out(file, std::ios::binary);
    out << "%\nO0001\nM30\n%\n";
  }
  const std::string before = ReadWhole(file);
  com::faults::Calls calls;
  std::string plain;
  {
    const fs::path scratch = folder / "plain.txt";
    // With no step named, the scope just counts. This run must succeed, as its counts set the
    // number of failing runs and its file is the measure of a whole program.
    com::faults::Scope counting;
    dialogs->QueueAnswer(scratch.string());
    Dlg().OnSaveGCodeToFile();
    calls = com::faults::Counted();
    ASSERT_TRUE(fs::exists(scratch));
    plain = ReadWhole(scratch);
    // Removed so that the count of files at the end sees old.txt alone.
    fs::remove(scratch);
  }
  ASSERT_TRUE(messages->Boxes().empty());
  int failed = 0, offered = 0, named = 0;
  for (const char* step : {"store read", "block write"}) {
    ASSERT_GT(calls[step], 0) << step;
    // Calls are numbered from 1: with a count of 3, the save runs three times and fails at the
    // first, second and third call in turn.
    for (int n = 1; n <= calls[step]; ++n) {
      SCOPED_TRACE(std::string(step) + " call " + std::to_string(n));
      messages->Clear();
      {
        com::faults::Scope armed(step, n);
        dialogs->QueueAnswer(file.string());
        Dlg().OnSaveGCodeToFile();
        // Proves that the save really reached the armed call; without it, a run that met no
        // failure could pass for a handled one.
        EXPECT_TRUE(com::faults::Tripped());
      }
      const auto boxes = messages->Boxes();
      if (ReadWhole(file) == plain) {
        EXPECT_TRUE(boxes.empty());  // the offered file type alone was the job's default
        ++offered;
        {
          // Puts the old program back, so the next failure is again measured against a file that
          // must not change.
          std::ofstream out(file, std::ios::binary | std::ios::trunc);
          out << before;
        }
        continue;
      }
      EXPECT_EQ(ReadWhole(file), before);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].request.text.find("nothing was written"), std::string::npos)
          << boxes[0].request.text;
      if (boxes[0].request.text.find(com::faults::InjectedText(step, n)) != std::string::npos)
        ++named;
      else
        ADD_FAILURE() << "the cause is not named: " << boxes[0].request.text;
      ++failed;
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  EXPECT_GT(failed, 1);
  EXPECT_GT(named, 0);
  // More than one would mean that a failed read was passed over somewhere else and a program
  // written all the same.
  EXPECT_LE(offered, 1);  // the one read of the job's control before the dialog
}

TEST_F(GCodeSaveTest, WithNothingStoredTheDialogStartsInTheProgramsFolder) {
  Select(operations[0]);
  dialogs->QueueAnswer(std::nullopt);
  Dlg().OnSaveGCodeToFile();
  ASSERT_EQ(dialogs->Requests().size(), 1u);
  EXPECT_EQ(dialogs->Requests()[0].folder, common::GetUserCAMFolder("GPrograms"));
  EXPECT_EQ(dialogs->Requests()[0].defaultExtension, "nc");  // the plate's FANUC program type
  std::string stored;
  // The dialog was cancelled, so no path may have been stored.
  EXPECT_FALSE(ReadProfileValue("strGCodeFilePath", stored, kCommonSection));
}

}  // namespace
}  // namespace ncpanel::testing
