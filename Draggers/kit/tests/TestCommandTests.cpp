// The test command under the scripted driver: the run skeleton's start, its ways out and
// its end, each judged on the host's full log and on the drawing by Snapshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "RecordingTool.h"

namespace cmdkit::testing {
namespace {

using host::testing::Snapshot;

// Where the fixture's lines are: world (1, 0) on line A, pixel (500, 300).
const host::Point3 kOnLineA{1, 0, 0};
const host::Point3 kEmptySpace{1, 1.5, 0};

TEST_F(KitFixture, RunPickFinishAndUndoFromTheFullLog) {
  ASSERT_TRUE(host.Run(kKitTestPath));
  host.Move(kOnLineA);
  host.Click(kEmptySpace);
  EXPECT_EQ(Command().Picked(), nullptr);
  host.Click(kOnLineA);
  EXPECT_EQ(Command().Picked(), lineA);
  ASSERT_TRUE(host.RightClick(kOnLineA));
  ASSERT_TRUE(host.ChooseLocalMenu("Finish"));

  const std::string id = std::to_string(ToolId());
  const std::string status = "call: KitTest.UpdateToolStatus(&CAM|&Contours|&Kit Test)";
  const std::string running = "answer: KitTest.UpdateToolStatus => Enabled true, Checked true";
  const std::string menuOff =
      "menu: KitTest: One Step Back|One Step Back|off|unchecked; Finish|Finish|off|unchecked; Cancel|Cancel|on|unchecked";
  const std::string menuOn =
      "menu: KitTest: One Step Back|One Step Back|on|unchecked; Finish|Finish|on|unchecked; Cancel|Cancel|on|unchecked";
  const std::vector<std::string> expected = {
      status, "answer: KitTest.UpdateToolStatus => Enabled true, Checked false",
      "call: KitTest.Run(&CAM|&Contours|&Kit Test)",
      "prepare: 4", "focus: 4",
      "connect: KitTest mask 0x3004147F cookie 1",
      "properties: attached &CAM|&Contours|&Kit Test",
      menuOff,
      "prompt: KitTest: \"\"", "prompt: KitTest: \"Click a line\"",
      "mode: toggle 256 -> 257", "mode: toggle 1 -> 256",
      "palette: OnChange(16, " + id + ")",
      "call: KitTest.MouseMove(x 500, y 300)", "cursor: class 4 KitTest#101", status, running,
      // Empty space: nothing changes.
      "call: KitTest.MouseDown(Button 1, Shift 1, x 500, y 150)",
      "answer: KitTest.MouseDown => Cancel true", status, running, status, running,
      // A line: its entries come on.
      "call: KitTest.MouseDown(Button 1, Shift 1, x 500, y 300)",
      "properties: detached", "menu: KitTest: removed",
      "properties: attached &CAM|&Contours|&Kit Test", menuOn,
      "answer: KitTest.MouseDown => Cancel true", status, running, status, running,
      "call: KitTest.MouseDown(Button 2, Shift 2, x 500, y 300)",
      "call: KitTest.GetLMPicture()",
      "call: KitTest.DoLMCommand(1)",
      "cursor: 0 wait", "cursor: 0 arrow",
      "mode: toggle 256 -> 0", "mode: toggle 1 -> 1",
      "prompt: KitTest: \"\"",
      "disconnect: KitTest cookie 1",
      "properties: detached", "menu: KitTest: removed",
      "cursor: class 4 none",
      "palette: OnChange(32, " + id + ")",
      status, "answer: KitTest.UpdateToolStatus => Enabled true, Checked false",
  };
  EXPECT_EQ(host.Lines(), expected);

  EXPECT_EQ(drawing->UndoName(), "Kit Test");
  EXPECT_EQ(drawing->Graphics().Count(), 3);
  EXPECT_EQ(drawing->Properties().Get("PaperLinearUnitName3").ToString(), "mm");
  EXPECT_EQ(host.App().AppMode(), 1);
  EXPECT_EQ(drawing->Highlight(), nullptr);
  ASSERT_TRUE(drawing->Undo());
  EXPECT_TRUE(Snapshot() == before);  // only the copy went
  EXPECT_FALSE(drawing->CanUndo());
}

// Every way out, before and after a pick: the drawing as it was, one OnChange(32), no
// record, the mode word and the unit name given back.
TEST_F(KitFixture, EveryWayOutLeavesTheDrawingAsItWas) {
  host::testing::RecordingToolConfig otherConfig = host::testing::OneCommand("&CAM|&Other", "&Other", "Other", "1");
  otherConfig.description = "Other";
  auto other = std::make_shared<host::testing::RecordingTool>(otherConfig);
  host.Register(other, "Other");
  auto second = NewDrawing();
  host.ActivateDrawing(drawing);
  before = Snapshot();

  struct Way {
    const char* name;
    std::function<void()> leave;
  };
  const Way ways[] = {
      {"Cancel", [&] { host.RightClick(kEmptySpace); ASSERT_TRUE(host.ChooseLocalMenu("Cancel")); }},
      {"Escape", [&] { host.Escape(); }},
      {"another tool", [&] { host.Run("&CAM|&Other"); host.Escape(); }},
      {"DrawingDeactivate", [&] { host.ActivateDrawing(second); host.ActivateDrawing(drawing); }},
      // The commands' mask leaves SelectionChange out, so the host never sends it to
      // them; a command whose mask has it gets this call.
      {"SelectionChange", [&] { Command().SelectionChange(drawing, drawing->ActiveView(), nullptr, nullptr); }},
      {"TileMode 0", [&] {
         drawing->Properties().Set("TileMode", int16_t{0});
         host.Refresh();
         drawing->Properties().Set("TileMode", int16_t{1});
       }},
  };
  for (bool pick : {false, true})
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(way.name) + (pick ? " after a pick" : " before a pick"));
      host.ClearLog();
      ASSERT_TRUE(host.Run(kKitTestPath));
      if (pick) host.Click(kOnLineA);
      EXPECT_EQ(Command().Picked() != nullptr, pick);
      way.leave();
      EXPECT_FALSE(Command().Running());
      EXPECT_TRUE(Snapshot() == before);
      EXPECT_FALSE(drawing->CanUndo());
      EXPECT_EQ(host.App().AppMode(), 1);
      EXPECT_EQ(drawing->Highlight(), nullptr);
      EXPECT_EQ(host.App().ToolUi().MenuOf(&Command()), nullptr);
      const auto palette = host.Entries("palette");
      EXPECT_EQ(std::count(palette.begin(), palette.end(), "OnChange(32, " + std::to_string(ToolId()) + ")"), 1);
    }
}

// The double click is Finish: through the host for a mask with BeforeDoubleClick (bit 13),
// and as the host calls the member for the commands' own mask, which leaves it out.
TEST_F(KitFixture, ADoubleClickFinishes) {
  CommandTable table = KitTestTable();
  table.path = "&CAM|&Contours|&Kit Test Double";
  table.description = "KitTestDouble";
  table.mask = com::Variant(static_cast<int32_t>(kCommandEventMask | host::MaskBit(host::AppEvent::BeforeDoubleClick)));
  auto command = std::make_shared<KitTestCommand>(table);
  host.Register(command, "KitTestDouble");
  ASSERT_TRUE(host.Run(table.path));
  host.Click(kOnLineA);
  host.ClearLog();
  host.DoubleClick(kOnLineA);
  EXPECT_FALSE(command->Running());
  EXPECT_EQ(drawing->UndoName(), "Kit Test");
  EXPECT_EQ(drawing->Graphics().Count(), 3);
  const auto calls = host.Entries("call");
  EXPECT_NE(std::find(calls.begin(), calls.end(), "KitTestDouble.BeforeDoubleClick(x 500, y 300)"), calls.end());

  ASSERT_TRUE(drawing->Undo());
  ASSERT_TRUE(host.Run(kKitTestPath));
  host.Click(kOnLineA);
  bool cancel = false;
  Command().BeforeDoubleClick(drawing, drawing->ActiveView(), nullptr, nullptr, cancel);
  EXPECT_TRUE(cancel);
  EXPECT_FALSE(Command().Running());
  EXPECT_EQ(drawing->Graphics().Count(), 3);
}

TEST_F(KitFixture, RunAgainEndsTheRunAndAThirdStartsOne) {
  ASSERT_TRUE(host.Run(kKitTestPath));
  EXPECT_EQ(drawing->Properties().Get("PaperLinearUnitName3").ToString(), "in");
  ASSERT_TRUE(host.Run(kKitTestPath));
  EXPECT_FALSE(Command().Running());
  EXPECT_EQ(drawing->Properties().Get("PaperLinearUnitName3").ToString(), "mm");
  EXPECT_EQ(host.App().AppMode(), 1);
  EXPECT_TRUE(Snapshot() == before);
  ASSERT_TRUE(host.Run(kKitTestPath));
  EXPECT_TRUE(Command().Running());
  EXPECT_EQ(Command().Cookie(), 2);
}

TEST_F(KitFixture, EndValuesGoOnlyIntoTheDrawingTheyWereSavedFrom) {
  auto b = NewDrawing();
  b->Properties().Set("PaperLinearUnitName3", "ft");
  host.ActivateDrawing(drawing);
  ASSERT_TRUE(host.Run(kKitTestPath));
  host.ActivateDrawing(b);
  EXPECT_FALSE(Command().Running());
  EXPECT_EQ(drawing->Properties().Get("PaperLinearUnitName3").ToString(), "mm");
  EXPECT_EQ(b->Properties().Get("PaperLinearUnitName3").ToString(), "ft");
}

TEST_F(KitFixture, AMissingUnitNameAndAUserUcsComeBackAsTheyWere) {
  drawing->Properties().Remove("PaperLinearUnitName3");
  drawing->SetUcs(host::Matrix4::Translation(5, 6, 7));
  before = Snapshot();
  ASSERT_TRUE(host.Run(kKitTestPath));
  EXPECT_TRUE(drawing->Ucs().IsIdentity());
  host.Escape();
  EXPECT_FALSE(drawing->Properties().Has("PaperLinearUnitName3"));
  EXPECT_EQ(drawing->Ucs(), host::Matrix4::Translation(5, 6, 7));
  EXPECT_TRUE(Snapshot() == before);
}

TEST_F(KitFixture, OutsideModelSpaceATableWithoutTheTextRefusesSilently) {
  CommandTable table = KitTestTable();
  table.path = "&CAM|&Contours|&Kit Test Silent";
  table.description = "KitTestSilent";
  table.modelSpaceText.clear();
  auto command = std::make_shared<KitTestCommand>(table);
  host.Register(command, "KitTestSilent");
  drawing->Properties().Set("TileMode", int16_t{0});
  before = Snapshot();
  host.ClearLog();
  EXPECT_FALSE(command->Run(host.App().Tools().Find(table.path)));
  EXPECT_TRUE(host.Entries("box").empty());
  EXPECT_FALSE(command->Running());
  EXPECT_TRUE(Snapshot() == before);
}

TEST_F(KitFixture, OutsideModelSpaceOnlyTheMessageShows) {
  drawing->Properties().Set("TileMode", int16_t{0});
  before = Snapshot();
  host.ClearLog();
  auto tool = host.App().Tools().Find(kKitTestPath);
  EXPECT_FALSE(Command().Run(tool));
  EXPECT_EQ(host.Lines(),
            std::vector<std::string>{"box: Kit Test: Kelvor CAM works only in the Model space"});
  EXPECT_FALSE(Command().Running());
  EXPECT_TRUE(Snapshot() == before);
  EXPECT_EQ(host.App().AppMode(), 1);
}

TEST_F(KitFixture, ARefusedConnectionShowsOneMessageAndConnectsNothing) {
  CommandTable table = KitTestTable();
  table.path = "&CAM|&Contours|&Kit Test Unmasked";
  table.description = "KitTestUnmasked";
  table.mask = com::Variant("no number");
  host.Register(std::make_shared<KitTestCommand>(table), "KitTestUnmasked");
  host.ClearLog();
  ASSERT_TRUE(host.Run(table.path));
  EXPECT_EQ(host.Entries("box"), std::vector<std::string>{"KitTestUnmasked: Failed to connect to the drawing's events"});
  EXPECT_TRUE(host.Entries("palette").empty());
  EXPECT_TRUE(host.Entries("menu").empty());
  EXPECT_TRUE(host.Entries("disconnect").empty());
  EXPECT_EQ(host.App().AppMode(), 1);
  EXPECT_TRUE(Snapshot() == before);
}

// A click handler that fails.
class ThrowingCommand : public KitTestCommand {
 public:
  explicit ThrowingCommand(CommandTable table) : KitTestCommand(std::move(table)) {}

 protected:
  void OnClick(const MouseEvent&) override { throw std::runtime_error("the click went wrong"); }
};

TEST_F(KitFixture, AThrowingHandlerEndsTheRunWithOneErrorLine) {
  CommandTable table = KitTestTable();
  table.path = "&CAM|&Contours|&Kit Test Throwing";
  table.description = "KitTestThrowing";
  auto command = std::make_shared<ThrowingCommand>(table);
  host.Register(command, "KitTestThrowing");
  ASSERT_TRUE(host.Run(table.path));
  host.ClearLog();
  host.Click(kOnLineA);
  EXPECT_FALSE(command->Running());
  EXPECT_EQ(host.Entries("error"), std::vector<std::string>{"KitTestThrowing: MouseDown: the click went wrong"});
  EXPECT_EQ(host.Entries("disconnect").size(), 1u);
  EXPECT_TRUE(Snapshot() == before);
  EXPECT_EQ(host.App().AppMode(), 1);
}

TEST_F(KitFixture, TheEndRoutineTwiceLogsNothingTheSecondTime) {
  ASSERT_TRUE(host.Run(kKitTestPath));
  Command().EndCommand();
  host.ClearLog();
  Command().EndCommand();
  EXPECT_TRUE(host.Lines().empty());
}

TEST_F(KitFixture, TheMenuIsGoneAfterSaveExitAndCancel) {
  const auto file = std::filesystem::temp_directory_path() / "kit-run-menu.kcd";
  // Held here: the host lets the command go once it has terminated it on exit.
  auto command = std::dynamic_pointer_cast<KitTestCommand>(host.App().Tools().Find(kKitTestPath)->Command());
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"DrawingBeforeSave", [&] { ASSERT_TRUE(host.SaveDrawing(file)); }},
      {"Cancel(true)", [&] { host.Escape(); }},
      {"BeforeExit", [&] { ASSERT_TRUE(host.Exit()); }},
  };
  for (const auto& [name, leave] : ways) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(host.Run(kKitTestPath));
    ASSERT_TRUE(command->Running());
    ASSERT_NE(host.App().ToolUi().MenuOf(command.get()), nullptr);
    leave();
    EXPECT_EQ(host.App().ToolUi().MenuOf(command.get()), nullptr);
    EXPECT_FALSE(command->Running());
  }
  std::filesystem::remove(file);
}

TEST_F(KitFixture, TheSavedFileHoldsTheUsersValuesNotTheCommands) {
  const auto file = std::filesystem::temp_directory_path() / "kit-run-save.kcd";
  ASSERT_TRUE(host.Run(kKitTestPath));
  ASSERT_TRUE(host.SaveDrawing(file));
  auto read = host::OpenDrawing(file);
  EXPECT_EQ(read->Properties().Get("PaperLinearUnitName3").ToString(), "mm");
  std::filesystem::remove(file);
}

TEST_F(KitFixture, ADrawingClosedMidRunGetsItsValuesBackBeforeItCloses) {
  const auto file = std::filesystem::temp_directory_path() / "kit-run-close.kcd";
  ASSERT_TRUE(host.SaveDrawing(file));
  auto reopened = host.OpenDrawing(file);
  ASSERT_TRUE(host.Run(kKitTestPath));
  EXPECT_EQ(reopened->Properties().Get("PaperLinearUnitName3").ToString(), "in");
  ASSERT_TRUE(host.CloseDrawing(reopened));
  EXPECT_FALSE(Command().Running());
  EXPECT_EQ(reopened->Properties().Get("PaperLinearUnitName3").ToString(), "mm");
  EXPECT_TRUE(host.Entries("error").empty());
  // Later ends find nothing to give back and touch no drawing.
  Command().EndCommand();
  EXPECT_EQ(host.App().AppMode(), 1);
  std::filesystem::remove(file);
}

TEST_F(KitFixture, TerminateEndsARun) {
  ASSERT_TRUE(host.Run(kKitTestPath));
  auto command = std::dynamic_pointer_cast<KitTestCommand>(host.App().Tools().Find(kKitTestPath)->Command());
  ASSERT_TRUE(host.Exit());
  EXPECT_FALSE(command->Running());
  EXPECT_EQ(host.App().AppMode(), 1);
  const auto calls = host.Entries("call");
  EXPECT_EQ(calls.back(), "KitTest.Terminate()");
}

TEST_F(KitFixture, TheSameToolsRunToolAndMenuChoicesOutsideModelSpaceChangeNothing) {
  ASSERT_TRUE(host.Run(kKitTestPath));
  host.Click(kOnLineA);
  host.ClearLog();
  Command().RunTool(host.App().Tools().Find(kKitTestPath));
  EXPECT_TRUE(Command().Running());
  drawing->Properties().Set("TileMode", int16_t{0});
  int32_t finish = 1;
  Command().DoLMCommand(finish);
  EXPECT_TRUE(Command().Running());
  EXPECT_FALSE(drawing->CanUndo());
  EXPECT_TRUE(host.Lines().empty());
}

}  // namespace
}  // namespace cmdkit::testing
