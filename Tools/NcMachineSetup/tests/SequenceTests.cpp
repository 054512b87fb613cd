/*
 * Exercises the workspace's sequence and code operations without any widgets: listing, inserting,
 * moving, validating, copying, rendering and formatting. Select() loads a sequence type and makes
 * one sequence current, after which the operations work on that sequence and its current code.
 * SetCodes() rebuilds the codes through the workspace, while Stored() reads them from the library,
 * so a test can compare the shown list with the kept one. Indexes into the lists are valid only
 * until the next change, which is why names are copied before a deletion.
 */
#include "WorkspaceFixture.h"

namespace ncsetup::test {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

class SequenceTest : public WorkspaceTest {
 protected:
  // Loads the sequences of the type and selects the named one.
  void Select(long type, const std::string& name) {
    ws.LoadSequences(type);
    const auto& names = ws.SequenceNames();
    auto it = std::find(names.begin(), names.end(), name);
    ASSERT_NE(it, names.end()) << name;
    ws.SelectSequence(static_cast<int>(it - names.begin()));
  }
  // Replaces the current sequence's codes through the workspace's own operations.
  void SetCodes(const std::vector<std::string>& codes) {
    // Empties the list from any current position, since removal keeps the index or falls back to
    // the last code. With three codes and index 1 the current index goes 1, 0, -1, and the next
    // call returns false.
    while (ws.RemoveCurrent()) {
    }
    // Fills the list of available codes that the names below are looked up in; without it the
    // selection could run against a list built for another page.
    ws.BuildProgramList();
    for (const auto& code : codes) {
      ws.SelectAvailableByName(code);
      // Stops on a name the list does not hold; otherwise InsertAvailable() would insert whichever
      // code happened to be current.
      ASSERT_EQ(ws.Available()[ws.CurrentAvailable()], code);
      // The given order is kept because an inserted code goes behind the current one and becomes
      // current itself.
      ws.InsertAvailable();
    }
  }
  // Asks the library rather than the workspace, so it shows the names as they are kept, which for
  // a lathe differ from those in Codes().
  std::vector<std::string> Stored(const std::string& name) {
    std::vector<std::string> codes;
    gcGetSequenceCodes(ws.Working(), name, codes);
    return codes;
  }
};

TEST_F(SequenceTest, CodesPageListAndCustomCommands) {
  Start("FANUC");
  ws.BuildCodesPageList();
  ASSERT_EQ(ws.Available().size(), 56u);
  EXPECT_THAT(std::vector<std::string>(ws.Available().begin(), ws.Available().begin() + 5),
              ElementsAre("Line_End", "Comment_Start", "Comment_End", "#ProgramStartSym", "@Feed"));
  EXPECT_EQ(ws.Available().back(), "#EndProgram");
  // Compared at the end, to show that adding a command and deleting it again leaves no trace in
  // the code system.
  std::string before = testsupport::Dump(*ws.Working());

  ws.AddCustomCommand("Pallet change");
  ASSERT_EQ(ws.Available().size(), 57u);
  EXPECT_THAT(ws.Available().back(), StartsWith("##Act_Custom_"));
  EXPECT_EQ(ws.CurrentAvailable(), 56);
  EXPECT_EQ(ws.Description(ws.Available().back()), "Pallet change");

  int rapid =
      static_cast<int>(std::find(ws.Available().begin(), ws.Available().end(), "#MOV_Rapid") -
                       ws.Available().begin());
  // "#MOV_Rapid" is a built-in command, so the deletion is refused and the list keeps its 57
  // entries.
  EXPECT_FALSE(ws.DeleteCustomCommand(rapid));
  EXPECT_TRUE(ws.DeleteCustomCommand(56));
  EXPECT_EQ(ws.Available().size(), 56u);
  EXPECT_EQ(ws.CurrentAvailable(), 55);  // the one before it, as it was the last
  EXPECT_EQ(testsupport::Dump(*ws.Working()), before);
}

TEST_F(SequenceTest, DeletingACustomCommandSelectsTheOneBehindIt) {
  Start("FANUC");
  ws.AddCustomCommand("A");
  std::string first = ws.Available()[ws.CurrentAvailable()];
  ws.AddCustomCommand("B");
  std::string second = ws.Available()[ws.CurrentAvailable()];
  ws.SelectAvailableByName(first);
  int index = ws.CurrentAvailable();
  // The two custom commands take indexes 56 and 57 in an order that depends on their generated
  // names. If the first one sits at 57, nothing is behind it and there is nothing to test.
  if (index == 57) GTEST_SKIP() << "names sorted the other way";
  ASSERT_TRUE(ws.DeleteCustomCommand(index));
  EXPECT_EQ(ws.Available()[ws.CurrentAvailable()], second);
}

TEST_F(SequenceTest, LatheNamesAreShownAndStoredBack) {
  Start("FANUC-LATHE");
  Select(2, "$MOV_Rapid");
  EXPECT_THAT(ws.Codes(), ElementsAre("#LineFeed", "@LineNumber", "#MOV_Rapid", "@Current_X",
                                      "@Current_Z", "#LineFeed"));
  // The same six codes under their stored names: stored @Current_Y is shown as @Current_X, and
  // stored @Current_X as @Current_Z. Edits on the shown list have to be mapped back before they
  // are stored.
  std::vector<std::string> stored = Stored("$MOV_Rapid");
  EXPECT_THAT(stored, ElementsAre("#LineFeed", "@LineNumber", "#MOV_Rapid", "@Current_Y",
                                  "@Current_X", "#LineFeed"));
  // Index 4 is shown as @Current_Z and stored as @Current_X. Moving it left must swap the stored
  // pair to @Current_X, @Current_Y; moving it right again restores the first order.
  ws.SetCurrentCode(4);
  ASSERT_TRUE(ws.MoveLeft());
  EXPECT_EQ(ws.CurrentCode(), 3);
  EXPECT_THAT(Stored("$MOV_Rapid"), ElementsAre("#LineFeed", "@LineNumber", "#MOV_Rapid",
                                                "@Current_X", "@Current_Y", "#LineFeed"));
  ASSERT_TRUE(ws.MoveRight());
  EXPECT_EQ(Stored("$MOV_Rapid"), stored);
  std::string edited = testsupport::Dump(*ws.Working());
  ASSERT_TRUE(ws.FinishSaving());
  EXPECT_EQ(DumpOf(File("FANUC-LATHE.gcs")), edited);
}

TEST_F(SequenceTest, MandatoryMarksOfBlockCodesAreDroppedWhenRead) {
  Start("FANUC");
  Select(2, "$MOV_Rapid");
  // Written straight through the library, past the workspace, so the sequence has to be selected
  // again for the codes to be read anew.
  gcSetSequenceCodes(ws.Working(), "$MOV_Rapid", {"+@LineNumber", "+@Feed", "+#LineFeed"});
  Select(2, "$MOV_Rapid");
  EXPECT_THAT(ws.Codes(), ElementsAre("@LineNumber", "+@Feed", "#LineFeed"));
  ws.SetCurrentCode(1);
  EXPECT_TRUE(ws.IsMandatory());
  ws.SetMandatory(false);
  // Storing the change writes the whole list, so the marks dropped from the line number and the
  // line feed when reading vanish from the library too.
  EXPECT_THAT(Stored("$MOV_Rapid"), ElementsAre("@LineNumber", "@Feed", "#LineFeed"));
  ws.SetMandatory(true);
  EXPECT_THAT(Stored("$MOV_Rapid"), ElementsAre("@LineNumber", "+@Feed", "#LineFeed"));
}

TEST_F(SequenceTest, Validate) {
  Start("FANUC");
  Select(1, "$ProgramBegin");
  struct Case {
    std::vector<std::string> codes;
    std::string message;
    int current;  // -1: unchanged
  } cases[] = {
      {{"@LineNumber", "#MOV_Rapid", "#LineFeed"}, "", -1},
      {{}, "The sequence should contain at least a block end", -1},
      {{"#MOV_Rapid", "#LineFeed", "#MOV_Linear"}, "Last code should be block end", -1},
      {{"#LineFeed", "#MOV_Rapid", "@LineNumber", "#LineFeed"},
       "No blockend before a line number",
       2},
  };
  // In the last case the line number at index 2 follows "#MOV_Rapid" instead of a block end, so
  // Validate() moves the current code to 2, where the user has to look. In the first case the line
  // number opens the sequence and needs no block end before it. The other two failures leave the
  // current code at 0.
  for (const auto& c : cases) {
    SetCodes(c.codes);
    ws.SetCurrentCode(0);
    // Starts out non-empty to show that a valid sequence clears the message instead of leaving it
    // as it was.
    std::string message = "x";
    EXPECT_EQ(ws.Validate(message), c.message.empty());
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(ws.CurrentCode(), c.current < 0 ? 0 : c.current);
  }
}

TEST_F(SequenceTest, RemoveInsertAndMoveAtTheEnds) {
  Start("FANUC");
  Select(1, "$ProgramBegin");
  SetCodes({"#LineFeed"});
  ASSERT_TRUE(ws.RemoveCurrent());
  EXPECT_TRUE(ws.Codes().empty());
  EXPECT_EQ(ws.CurrentCode(), -1);
  // With no codes left there is no current one, and a further removal reports false; the loop in
  // SetCodes() ends on this.
  EXPECT_FALSE(ws.RemoveCurrent());
  EXPECT_TRUE(Stored("$ProgramBegin").empty());
  ws.SelectAvailableByName("#LineFeed");
  // Inserting into an empty list, where the current index is -1, must make the new code current at
  // 0.
  ASSERT_TRUE(ws.InsertAvailable());
  EXPECT_THAT(ws.Codes(), ElementsAre("#LineFeed"));
  EXPECT_EQ(ws.CurrentCode(), 0);
  SetCodes({"@LineNumber", "#MOV_Rapid", "#LineFeed"});
  ws.SetCurrentCode(0);
  EXPECT_FALSE(ws.MoveLeft());
  ws.SetCurrentCode(2);
  EXPECT_FALSE(ws.MoveRight());
  ws.SetCurrentCode(1);
  // Removing index 1 of three leaves the index alone, and it now points at "#LineFeed". Removing
  // that one too leaves a single code, so the index drops to 0.
  ASSERT_TRUE(ws.RemoveCurrent());
  EXPECT_EQ(ws.CurrentCode(), 1);
  ASSERT_TRUE(ws.RemoveCurrent());
  EXPECT_EQ(ws.CurrentCode(), 0);  // past the end: the last code
}

TEST_F(SequenceTest, NewAndDeleteSequence) {
  Start("FANUC");
  Select(1, "$ProgramBegin");
  EXPECT_FALSE(ws.IsSequenceCustom());
  ws.NewSequence();
  // A copy of the string, not a reference, because the deletion below changes the list it comes
  // from.
  const std::string copy = ws.SequenceNames()[ws.CurrentSequence()];
  EXPECT_THAT(copy, StartsWith("$Seq_Custom_"));
  EXPECT_EQ(ws.SequenceDescription(ws.CurrentSequence()), "Program begin(copy)");
  EXPECT_TRUE(ws.IsSequenceCustom());
  int index = ws.CurrentSequence();
  // The neighbour is noted before the deletion: the sequence behind the copy, or the one before it
  // if the copy is last in the list.
  std::string behind = index + 1 < static_cast<int>(ws.SequenceNames().size())
                           ? ws.SequenceNames()[index + 1]
                           : ws.SequenceNames()[index - 1];
  ws.DeleteSequence();
  EXPECT_EQ(ws.SequenceNames()[ws.CurrentSequence()], behind);
  EXPECT_EQ(std::count(ws.SequenceNames().begin(), ws.SequenceNames().end(), copy), 0);

  // The last in the list: the one before it.
  int last = static_cast<int>(ws.SequenceNames().size()) - 1;
  std::string before = ws.SequenceNames()[last - 1];
  ws.SelectSequence(last);
  ws.NewSequence();
  ws.SelectSequence(static_cast<int>(ws.SequenceNames().size()) - 1);
  std::string lastName = ws.SequenceNames().back();
  std::string prior = ws.SequenceNames()[ws.SequenceNames().size() - 2];
  ws.DeleteSequence();
  EXPECT_EQ(ws.SequenceNames()[ws.CurrentSequence()], prior);
}

TEST_F(SequenceTest, RenderTheExampleAndTheDescriptions) {
  // Both units use the same sequence; inch shows four decimals and metric three. The pass ends
  // with FinishDiscarding(), so the next Start() opens the system afresh.
  for (bool inch : {true, false}) {
    Start("FANUC", KindFilter::All, inch);
    Select(2, "$MOV_Rapid");
    std::vector<CodePosition> positions;
    std::string text = ws.RenderSequence(true, &positions);
    if (inch) {
      EXPECT_EQ(text, "\r\nN346 G00 X19.6809 Y23.6288 Z27.5766 \r\n");
      std::vector<std::tuple<int, int, int>> got;
      for (auto p : positions) got.emplace_back(p.line, p.first, p.last);
      EXPECT_THAT(got, ElementsAre(std::tuple{0, 0, 1}, std::tuple{1, 0, 4}, std::tuple{1, 5, 8},
                                   std::tuple{1, 9, 17}, std::tuple{1, 18, 26},
                                   std::tuple{1, 27, 35}, std::tuple{1, 36, 37}));
    } else {
      EXPECT_EQ(text, "\r\nN346 G00 X19.681 Y23.629 Z27.577 \r\n");
    }
    ws.FinishDiscarding();
  }
  Start("FANUC", KindFilter::All, true);
  Select(1, "$ProgramBegin");
  SetCodes({"@LineNumber", "@PrepToolNumber", "@ToolZCompRegister", "#LineFeed"});
  EXPECT_EQ(ws.RenderSequence(true, nullptr), "N283 T10 H20 \r\n");
  // A description is followed by three blanks, so "End of line" with its 11 letters and blanks
  // makes up the last 14 characters.
  EXPECT_EQ(ws.RenderSequence(false, nullptr).substr(ws.RenderSequence(false, nullptr).size() - 14),
            "End of line   ");
  SetCodes({"#LineFeed", "#MOV_Rapid", "#LineFeed"});
  std::string described = ws.RenderSequence(false, nullptr);
  std::string rapid = ws.Description("#MOV_Rapid");
  // In the descriptions a line feed between codes also breaks the line, but the closing one adds
  // no "\r\n" after its text.
  EXPECT_EQ(described, "End of line   \r\n" + rapid + "   End of line   ");

  Select(2, "$MOV_Rapid");
  ws.SetCurrentCode(0);
  ws.BuildSequenceList();
  ws.SetAlwaysPlus("@Current_X", true);
  // Emptied so that @Current_X becomes the first code; rfind() from position 0 then works as a
  // test for the start of the text.
  while (ws.RemoveCurrent()) {
  }
  ws.SelectAvailableByName("@Current_X");
  ws.InsertAvailable();
  EXPECT_EQ(ws.RenderSequence(true, nullptr).rfind("X+7.8375 ", 0), 0u);
}

TEST_F(SequenceTest, AGCodeTextHoldingAPercentSignIsNotReadAsAFormat) {
  Start("FANUC");
  Select(2, "$MOV_Rapid");
  // The text contains printf conversions. Were it used as a format string, %s and %n would read or
  // write through arguments that do not exist; it has to come out letter by letter, directly
  // followed by the coordinate 19.681.
  if (!ws.SetGCodeText("@Current_X", "X%s%n")) GTEST_SKIP() << "the library refuses the text";
  std::string text = ws.RenderSequence(true, nullptr);
  EXPECT_NE(text.find("X%s%n19.681 "), std::string::npos);
}

TEST_F(SequenceTest, CodeFormats) {
  Start("FANUC");
  ws.BuildCodesPageList();
  long metric = 0, imperial = 0;
  ws.GetDecimals("@Current_X", metric, imperial);
  EXPECT_EQ(metric, 3);
  EXPECT_EQ(imperial, 4);
  // Reset so that the 3 and 4 of the previous call cannot be taken for the result: a code without
  // a number has no decimals.
  metric = imperial = 0;
  ws.GetDecimals("#MOV_Rapid", metric, imperial);
  EXPECT_EQ(metric, 0);
  EXPECT_EQ(imperial, 0);
  // Three is already the metric setting, so false here means that nothing changed, not that the
  // value is out of range.
  EXPECT_FALSE(ws.SetMetricDecimals("@Current_X", 3));
  EXPECT_FALSE(ws.SetMetricDecimals("@Current_X", 17));  // beyond what the library stores
  EXPECT_TRUE(ws.SetMetricDecimals("@Current_X", 15));
  EXPECT_TRUE(ws.SetMetricDecimals("@Current_X", 16));
  EXPECT_TRUE(ws.SetImperialDecimals("@Current_X", 6));
  EXPECT_FALSE(ws.SetMetricDecimals("#MOV_Rapid", 2));
  EXPECT_EQ(ws.GCodeText("#CoolantFlood"), "M08");
  // A refused text must leave the old one in place, which the next line checks before "M88" is
  // accepted.
  EXPECT_FALSE(ws.SetGCodeText("#CoolantFlood", "G01"));
  EXPECT_EQ(ws.GCodeText("#CoolantFlood"), "M08");
  EXPECT_TRUE(ws.SetGCodeText("#CoolantFlood", "M88"));
  std::string edited = testsupport::Dump(*ws.Working());
  ASSERT_TRUE(ws.FinishSaving());
  EXPECT_EQ(DumpOf(File("FANUC.gcs")), edited);
  // Read through the library from the saved file, so 16 and 6 are shown to survive saving, not
  // just to be held in memory.
  CGCodeSystem* again = gcGCodeSystemCreate(File("FANUC.gcs").string());
  gcGetCodePrecision(again, "@Current_X", "", metric, imperial);
  EXPECT_EQ(metric, 16);
  EXPECT_EQ(imperial, 6);
  gcGCodeSystemRelease(again);
}

}  // namespace
}  // namespace ncsetup::test
