// Every way out of a run of the offset command, and the faults the command mends: the
// drawing comes back as it was before the run, and what is missing is passed over.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "OffsetFixture.h"
#include "RecordingTool.h"

namespace offsetcmd::testing::waysout {
namespace {

// Drives the offset command through a test host and checks what is left once a run has ended.
// MakePendingState brings a run to two offsets and an open pick; one table-driven test then leaves
// that state by each listed way and compares drawing snapshots, while the other tests each set up
// a single situation. Besides the drawing, the checks read the host's log, so a test clears it
// before the steps whose entries it counts.
const host::Point3 kOnSquare{5, 0, 0};
// Side click towards the inside: the square spans 0 to 10, so y = 2 is within it and y = -1 below
// it is outside.
const host::Point3 kInSquare{5, 2, 0};
const host::Point3 kOutSquare{5, -1, 0};

// Counts whole lines only, so "OnChange(32, 7)" is not found in "OnChange(32, 71)".
int Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// A command whose reset fails at deleting the marker.
class FailingMarkerReset : public InitOffset {
 public:
  FailingMarkerReset() : InitOffset(Table()) {}
  // Static because it is called for the base constructor's argument, before the object exists.
  // Only path and description differ from the real command's table, so both commands can be
  // registered side by side.
  static cmdkit::CommandTable Table() {
    cmdkit::CommandTable t = InitOffsetTable();
    t.path = "&CAM|&Contours|&Failing Offset";
    t.description = "FailingOffset";
    return t;
  }

 protected:
  void DeleteMarker() override { throw std::runtime_error("the marker cannot go"); }
};

class WaysOut : public OffsetFixture {
 protected:
  // The base set-up must come first, as it provides the drawing used here. With both layers
  // present from the start, a before-and-after comparison does not hinge on whether a run creates
  // them.
  void SetUp() override {
    OffsetFixture::SetUp();
    drawing->Layers().Add("CAMContours");
    drawing->Layers().Add("CAMOperations");
  }
  // Two offsets made and the square picked again: a run with everything to give back.
  void MakePendingState() {
    // An ASSERT that fails here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(host.Run(kPath));
    AnswerForm("1");
    // Clicks come in pairs, contour then side: one offset outwards, one inwards. The fifth click
    // picks the contour without giving a side, which leaves the pick pending.
    host.Click(kOnSquare);
    host.Click(kOutSquare);
    host.Click(kOnSquare);
    host.Click(kInSquare);
    host.Click(kOnSquare);
    ASSERT_EQ(Offsets().size(), 2u);
    ASSERT_TRUE(Command().PickPending());
  }
};

TEST_F(WaysOut, EveryWayOutLeavesTheDrawingAsItWas) {
  host::testing::RecordingToolConfig otherConfig = host::testing::OneCommand("&CAM|&Other", "&Other", "Other", "1");
  otherConfig.description = "Other";
  host.Register(std::make_shared<host::testing::RecordingTool>(otherConfig), "Other");
  auto second = host.NewDrawing();
  second->Properties().Set("TileMode", int16_t{1});
  host.ActivateDrawing(drawing);
  Look({5, 2, 0});
  // Taken after the second drawing and the view are set up, so that only the runs can make a
  // difference. Every round compares with this same snapshot, so a way that leaves something
  // behind also shows up in the rounds after it.
  const std::string before = Snapshot();
  struct Way {
    const char* name;
    // Returns void because the ASSERT macros used in some of the ways need a void function.
    std::function<void()> leave;
  };
  // Wraps a direct call of one of the command's handlers. The member is captured by copy, since
  // the parameter is gone by the time leave() runs; the rest is captured by reference and lives as
  // long as the test.
  auto event = [&](auto member) { return [&, member] { member(Command()); }; };
  const Way ways[] = {
      {"RunTool", [&] { host.Run("&CAM|&Other"); host.Escape(); }},
      {"DrawingNew", event([&](InitOffset& c) { c.DrawingNew(second); })},
      {"DrawingOpen", event([&](InitOffset& c) { c.DrawingOpen(second); })},
      {"DrawingActivate", [&] { host.ActivateDrawing(second); host.ActivateDrawing(drawing); }},
      {"DrawingDeactivate", event([&](InitOffset& c) { c.DrawingDeactivate(drawing); })},
      {"DrawingBeforeClose", event([&](InitOffset& c) { bool cancel = false; c.DrawingBeforeClose(drawing, cancel); })},
      {"DrawingBeforeSave", event([&](InitOffset& c) {
         bool saveAs = false, cancel = false;
         c.DrawingBeforeSave(drawing, saveAs, cancel);
       })},
      {"BeforeExit", event([&](InitOffset& c) { bool cancel = false; c.BeforeExit(host.AppPtr(), cancel); })},
      {"Cancel(true)", event([&](InitOffset& c) { bool doIt = true, can = false; c.Cancel(doIt, can); })},
      {"Escape", [&] { host.Escape(); }},
      {"view kind 0", [&] {
         // The command wants no updates; the host polls it when it shows its menus.
         drawing->Properties().Set("TileMode", int16_t{0});
         host.Refresh();
         // Both start as true, so a false afterwards must have been written by the call.
         bool enabled = true, checked = true;
         Command().UpdateToolStatus(nullptr, enabled, checked);
         EXPECT_FALSE(enabled);
         EXPECT_FALSE(checked);
         // Put back before the loop compares snapshots, and so that the next round can start a
         // run.
         drawing->Properties().Set("TileMode", int16_t{1});
       }},
      {"a throwing pick", [&] {
         // The parameters changed to an offset too wide for the square: the message box of
         // the failed build throws, and the side click with it.
         AnswerForm("6");
         // A width of 6 taken inwards from both sides needs 12, but the square is only 10 wide, so
         // no inner offset can be built.
         host.RightClick(kInSquare);
         ASSERT_TRUE(host.ChooseLocalMenu("Show Offset Parameters Page"));
         host.OnNextMessage([] { throw std::runtime_error("the box cannot show"); });
         try {
           host.Click(kInSquare);
         } catch (const std::runtime_error&) {
           // the host may hand the command's error on
         }
       }},
      {"Finish", [&] {
         host.RightClick(kInSquare);
         ASSERT_TRUE(host.ChooseLocalMenu("Finish Create Offset"));
         // Finish keeps the offsets, so the drawing matches again only after an undo; a single one
         // has to take back the whole run.
         ASSERT_TRUE(drawing->Undo());
       }},
      {"Cancel", [&] { host.RightClick(kInSquare); ASSERT_TRUE(host.ChooseLocalMenu("Cancel")); }},
      {"Run again", [&] { host.Run(kPath); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    host.ClearLog();
    MakePendingState();
    way.leave();
    EXPECT_FALSE(Command().Running());
    EXPECT_TRUE(Offsets().empty());
    EXPECT_EQ(host.App().ToolUi().MenuOf(&Command()), nullptr);
    // The log was cleared before the run began, so exactly one notice is allowed for start, picks
    // and end together.
    EXPECT_EQ(Count(host.Entries("palette"), "OnChange(32, " + std::to_string(ToolId()) + ")"), 1);
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(WaysOut, AnotherToolWhileAContourIsPickedGivesEverythingBack) {
  host::testing::RecordingToolConfig otherConfig = host::testing::OneCommand("&CAM|&Other", "&Other", "Other", "1");
  otherConfig.description = "Other";
  host.Register(std::make_shared<host::testing::RecordingTool>(otherConfig), "Other");
  MakePendingState();
  // Moved before the log is cleared, so the cursor entries read below come from the change of tool
  // alone.
  host.Move(kInSquare);
  host.ClearLog();
  host.Run("&CAM|&Other");
  EXPECT_EQ(square->PenColor(), 0);
  EXPECT_EQ(Command().Marker(), nullptr);
  EXPECT_TRUE(Offsets().empty());
  EXPECT_EQ(drawing->Properties().Get("PaperLinearUnitName3").ToString(), "mm");
  const auto cursors = host.Entries("cursor");
  EXPECT_NE(std::find_if(cursors.begin(), cursors.end(), [](const std::string& c) { return c.find("none") != std::string::npos; }),
            cursors.end());
  EXPECT_EQ(Count(host.Entries("palette"), "OnChange(32, " + std::to_string(ToolId()) + ")"), 1);
}

TEST_F(WaysOut, ClosingTheDrawingRemovesThePendingOffsetsFromItOnly) {
  MakePendingState();
  auto second = host.NewDrawing();
  const std::string secondBefore = host::testing::Snapshot(*second);
  host.ActivateDrawing(drawing);
  // Closing makes another drawing active; nothing of the run may land there.
  host.CloseDrawing(drawing);
  EXPECT_FALSE(Command().Running());
  EXPECT_TRUE(Offsets().empty());
  EXPECT_EQ(square->PenColor(), 0);
  EXPECT_EQ(host::testing::Snapshot(*second), secondBefore);
}

TEST_F(WaysOut, AResetWhoseMarkerStepFailsStillEndsTheRun) {
  auto failing = std::make_shared<FailingMarkerReset>();
  host.Register(failing, "Failing");
  ASSERT_TRUE(host.Run("&CAM|&Contours|&Failing Offset"));
  // Looked up by path, because ToolId() belongs to the fixture's own command.
  const int32_t id = host.App().Tools().FindToolID("&CAM|&Contours|&Failing Offset");
  ASSERT_TRUE(failing->Running());
  host.ClearLog();
  // Not wrapped in a try: the marker's exception must not come out of Escape, and the steps
  // checked below must still have been done.
  host.Escape();
  EXPECT_FALSE(failing->Running());
  EXPECT_EQ(drawing->Properties().Get("PaperLinearUnitName3").ToString(), "mm");
  EXPECT_EQ(Count(host.Entries("palette"), "OnChange(32, " + std::to_string(id) + ")"), 1);
}

// The pending pick refers to a deleted graphic. Finish has to pass over it and still close the
// record under its name, with both offsets kept.
TEST_F(WaysOut, FinishWithThePickedContourDeletedCompletesItsRecord) {
  MakePendingState();
  square->Delete();
  host.RightClick(kInSquare);
  ASSERT_TRUE(host.ChooseLocalMenu("Finish Create Offset"));
  EXPECT_FALSE(Command().Running());
  EXPECT_EQ(drawing->UndoName(), "Offset Curves");
  EXPECT_EQ(Offsets().size(), 2u);
}

TEST_F(WaysOut, TheContourDeletedBeforeTheSideClickOnlyBeeps) {
  ASSERT_TRUE(host.Run(kPath));
  AnswerForm("1");
  host.Click(kOnSquare);
  square->Delete();
  // The beeps are a running count, so the check is for one more than before.
  const int beeps = Beeps();
  host.Click(kInSquare);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_TRUE(Command().Running());
  EXPECT_FALSE(Command().PickPending());
  EXPECT_EQ(Command().Marker(), nullptr);
  EXPECT_TRUE(Offsets().empty());
  EXPECT_EQ(host.StatusLine(), "Select a contour");
}

// A graphic moved by its matrix in its own plane: the pick leaves the matrix alone and the
// offset lies around the graphic where it is drawn.
TEST_F(WaysOut, APickedGraphicInTheDefaultPlaneIsNotRewritten) {
  square->SetMatrix(host::Matrix4::Translation(1, 0, 0));
  const auto path = std::filesystem::temp_directory_path() / "offsetcmd-plane.kcd";
  ASSERT_TRUE(host.Run(kPath));
  AnswerForm("1");
  // The square is drawn 1 further right, so x = 6 here is x = 5 in its own coordinates.
  host.Click({6, 0, 0});
  host.Click({6, 2, 0});
  ASSERT_EQ(Offsets().size(), 1u);
  const host::Box3 box = Offsets()[0]->BoundingBox();
  // Drawn from 1 to 11, the square offset inwards by 1 runs from 2 to 10; ignoring the matrix
  // would give 1 to 9.
  EXPECT_NEAR(box.min.x, 2, 1e-6);
  EXPECT_NEAR(box.max.x, 10, 1e-6);
  host.RightClick({6, 2, 0});
  ASSERT_TRUE(host.ChooseLocalMenu("Finish Create Offset"));
  ASSERT_TRUE(host.SaveDrawing(path));
  auto reopened = host.OpenDrawing(path);
  // Found by ID in the reopened drawing, because square still points to the graphic of the first
  // one.
  auto again = reopened->GraphicByID(square->ID());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Matrix(), host::Matrix4::Translation(1, 0, 0));
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace offsetcmd::testing::waysout

namespace offsetcmd::testing::waysout {
namespace {

// Without a drawing the status poll answers a disabled entry, not an error.
TEST_F(OffsetFixture, WithoutADrawingTheEntryIsDisabled) {
  host.CloseDrawing(drawing);
  ASSERT_EQ(host.App().ActiveDrawing(), nullptr);
  bool enabled = true, checked = true;
  // True means that the poll was answered; the answer itself is in the two flags.
  EXPECT_TRUE(Command().UpdateToolStatus(nullptr, enabled, checked));
  EXPECT_FALSE(enabled);
  EXPECT_FALSE(checked);
}

}  // namespace
}  // namespace offsetcmd::testing::waysout
