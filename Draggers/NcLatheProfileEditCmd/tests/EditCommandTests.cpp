// The lathe polyline edit command under the scripted driver with a stand-in grid: the pick,
// the rows the grid receives, the rewrite from its answer in one undo record with the point
// vertices' IDs kept, and every answer that must change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "ComError.h"
#include "CommandDrawing.h"
#include "HostBuilders.h"
#include "KitJob.h"
#include "StatusPolls.h"
#include "LatheProfileEdit.h"
#include "ObjectFactory.h"
#include "ScriptedHost.h"
#include "SetupLink.h"

namespace latheedit {
namespace {

// Must equal the menu path in the command's text table, since the tests find and run the tool by
// it.
constexpr const char* kEditPath = "&CAM|&Contours|&Edit Lathe Polyline";
constexpr const char* kFailingProgId = "LatheEditTest.FailingWrite";

// The setup object with a grid that records what it was given and answers through a hook:
// the hook edits the arrays and answers whether the user confirmed.
class GridStandIn : public com::Object {
 public:
  struct Shown {
    com::Variant coords, arcParams;
    bool fixPointCount = false;
  };
  static std::vector<Shown>& Calls() {
    static std::vector<Shown> calls;
    return calls;
  }
  static std::function<bool(com::Variant&, com::Variant&)>& Answer() {
    static std::function<bool(com::Variant&, com::Variant&)> answer;
    return answer;
  }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<com::Variant>& args) override {
    if (name != "DoLathePolylineSetup") return com::Object::Invoke(name, kind, args);
    // Recorded before the hook runs, so a call counts even when the hook throws.
    Calls().push_back({args[0], args[1], args[2].ToBool()});
    // Without a hook the answer is false, which the command takes for a cancelled grid.
    const bool ok = Answer() && Answer()(args[0], args[1]);
    args[3] = com::Variant(ok);
    return {};
  }
};

// Fails while the rewritten polyline is half written.
class FailingEdit : public WFTool {
 protected:
  void AppendVertex(host::Vertices& vertices, const lathecmd::LatheVertex& v) override {
    // The first two vertices go in and the third is refused. By then the old vertices are already
    // cleared, so the polyline really is in a half-written state.
    if (vertices.Count() == 2) throw com::ComError(com::E_FAIL, "the host refused the vertex");
    WFTool::AppendVertex(vertices, v);
  }
};

class EditFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    GridStandIn::Calls().clear();
    GridStandIn::Answer() = nullptr;
    setup = std::make_unique<com::ObjectFactory::ScopedRegistration>(
        cmdkit::kSetupProgId, "", [] { return std::make_shared<GridStandIn>(); });
    RegisterNcLatheProfileEditCmd();
    // The job store reads the drawing of the process's application: the lathe job is
    // built there and the scripted host adopts the drawing.
    drawing = app->NewDrawing();
    drawing->Properties().Set("LinearUnitName", "mm");
    drawing->Properties().Set("TileMode", int16_t{1});
    cmdkit::testing::BuildKitJob(*drawing, {.controlKind = cmdkit::kLatheControlKind});
    host.AdoptDrawing(drawing);
    host.SetView(800, 600, 0.01, {5, 0, 0});
    polyline = drawing->Graphics().Add("WFW50Polyline");
    auto& v = polyline->Vertices();
    // A line from (0, 0) to (5, 0), then a quarter arc of radius 2 to (7, 2). The first arc
    // vertex, (5, 2), is the centre, 2 away from both ends. The second lies 90 degrees
    // counter-clockwise from the arc's start, which here is the end point itself.
    v.Add(0, 0, 0);
    v.Add(5, 0, 0);
    v.Add(5, 2, 0, true, true, true);
    v.Add(7, 2, 0, true, true, true);
    v.Add(7, 2, 0);
    // Indexed by vertex, not by row: the point rows 0, 1 and 2 belong to ids[0], ids[1] and
    // ids[4].
    for (int32_t i = 0; i < v.Count(); ++i) ids.push_back(v.ID(i));
    // Read last, so that everything the fixture builds lies before the record the tests compare
    // with.
    jobRecord = drawing->LastUndoRecord();
  }
  void TearDown() override { app->CloseDrawing(drawing); }
  // Another program ID runs a different tool class under the same menu path. The assertion ends
  // only this helper on failure, not the calling test.
  void Start(const char* progId = kProgId) {
    host.Register(progId);
    ASSERT_TRUE(host.Run(kEditPath));
  }
  void PickAndSetUp() {
    // The middle of the first line, so the pick hits the polyline; the right click below it is
    // well away from the contour.
    host.Click({2.5, 0, 0});
    host.RightClick({2.5, -3, 0});
    ASSERT_TRUE(host.ChooseLocalMenu(kPolylineSetupItem));
  }
  std::string Snapshot() { return host::testing::Snapshot(*drawing); }

  std::unique_ptr<com::ObjectFactory::ScopedRegistration> setup;
  std::shared_ptr<host::Application> app = host::Application::Instance();
  host::testing::ScriptedHost host;
  std::shared_ptr<host::Drawing> drawing;
  host::GraphicPtr polyline;
  std::vector<int32_t> ids;
  // The last undo record before the command runs (the job's).
  std::shared_ptr<host::UndoRecord> jobRecord;
};

TEST_F(EditFixture, TheGridReceivesOneRowPerPointVertex) {
  Start();
  EXPECT_EQ(host.StatusLine(), "Select Lathe Polyline contour to edit");
  PickAndSetUp();
  ASSERT_EQ(GridStandIn::Calls().size(), 1u);
  const auto& shown = GridStandIn::Calls()[0];
  const auto rows = lathecmd::RowsFromArrays(shown.coords, shown.arcParams);
  ASSERT_TRUE(rows);
  // Five vertices give three rows, because both arc vertices fold into the row of the arc's end:
  // (7, 2) with radius 2. A row without an arc has radius 0.
  const std::vector<lathecmd::LatheRow> want{{0, 0, 0, false, false}, {5, 0, 0, false, false}, {7, 2, 2, false, true}};
  EXPECT_EQ(*rows, want);
  // Follows from the first vertex having a nonzero ID.
  EXPECT_TRUE(shown.fixPointCount);
}

TEST_F(EditFixture, TheSameRowsGiveTheSameVerticesInOneRecord) {
  // A copy, unlike the reference taken afterwards, because the edit rewrites these same vertices.
  const auto before = polyline->Vertices().Data();
  GridStandIn::Answer() = [](com::Variant&, com::Variant&) { return true; };
  Start();
  PickAndSetUp();
  const auto& after = polyline->Vertices().Data();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_NEAR(after[i].x, before[i].x, 1e-12);
    EXPECT_NEAR(after[i].y, before[i].y, 1e-12);
    EXPECT_EQ(after[i].flags, before[i].flags);
  }
  EXPECT_EQ(drawing->UndoName(), "Edit Lathe Polyline Contour");
  // A single undo must lead back to the job's record, which shows that the edit made one record
  // and not several.
  drawing->Undo();
  EXPECT_EQ(drawing->LastUndoRecord(), jobRecord);
}

// The moved end rebuilds the arc to it; the point vertices keep their IDs, row by row.
TEST_F(EditFixture, AMovedArcEndRebuildsTheArcAndKeepsThePointIds) {
  GridStandIn::Answer() = [](com::Variant& coords, com::Variant&) {
    // Row 2, column 0 is the x of the arc's end. The chord from (5, 0) to (8, 2) is about 3.61
    // long, less than the diameter of 4, so radius 2 still spans it and the layout stays the same.
    coords.At(2, 0) = com::Variant(8.0);
    return true;
  };
  Start();
  PickAndSetUp();
  auto& v = polyline->Vertices();
  ASSERT_EQ(v.Count(), 5);
  EXPECT_NEAR(v.Point(4).x, 8, 1e-12);
  EXPECT_NEAR(v.Point(4).y, 2, 1e-12);
  // Vertex 2 is the arc's centre, so it must lie one radius, 2, from the start (5, 0) and from the
  // new end (8, 2).
  const host::Point3 c = v.Point(2);
  EXPECT_NEAR(std::hypot(c.x - 5, c.y), 2, 1e-9);
  EXPECT_NEAR(std::hypot(c.x - 8, c.y - 2), 2, 1e-9);
  EXPECT_EQ(v.ID(0), ids[0]);
  EXPECT_EQ(v.ID(1), ids[1]);
  EXPECT_EQ(v.ID(4), ids[4]);
  EXPECT_NE(v.ID(2), ids[1]);
  EXPECT_NE(v.ID(3), ids[1]);
}

// One grid answer that must leave the drawing alone. The name becomes the test's suffix, and the
// flag says whether the user is told: a refused answer shows one box, a cancelled grid none.
struct NoChange {
  const char* name;
  std::function<bool(com::Variant&, com::Variant&)> answer;
  bool message;
};

class EditNoChange : public EditFixture, public ::testing::WithParamInterface<NoChange> {};

TEST_P(EditNoChange, TheDrawingStaysAsItWasWithoutARecord) {
  GridStandIn::Answer() = GetParam().answer;
  Start();
  host.Click({2.5, 0, 0});
  // Taken after the pick, so the comparison covers only what the setup step does and not the
  // click's highlight.
  const std::string before = Snapshot();
  host.RightClick({2.5, -3, 0});
  ASSERT_TRUE(host.ChooseLocalMenu(kPolylineSetupItem));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(drawing->LastUndoRecord(), jobRecord);
  EXPECT_EQ(host.Messages().Boxes().size(), GetParam().message ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, EditNoChange,
    ::testing::Values(NoChange{"Cancelled", [](com::Variant&, com::Variant&) { return false; }, false},
                      NoChange{"WrongShape",
                               [](com::Variant& coords, com::Variant&) {
                                 // Two columns leave no room for the radius, which the rows carry
                                 // in column 2.
                                 coords = com::Variant::Array2(3, 2);
                                 return true;
                               },
                               true},
                      NoChange{"NotANumber",
                               [](com::Variant& coords, com::Variant&) {
                                 // The shape is right but the second row's y is no number, so the
                                 // rows must be refused as a whole.
                                 coords.At(1, 1) = com::Variant(std::nan(""));
                                 return true;
                               },
                               true},
                      NoChange{"Refused",
                               [](com::Variant&, com::Variant&) -> bool {
                                 // Thrown inside the grid call, so this case reaches the message
                                 // through the catch in PolylineSetup and not through the check of
                                 // the returned rows.
                                 throw com::ComError(com::E_INVALIDARG, "rows of the wrong shape");
                               },
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

// A line in place of the arc: the vertices are written anew, and the point rows keep their
// vertices' IDs (the arc's own vertices are gone).
TEST_F(EditFixture, ALineInPlaceOfTheArcKeepsThePointIds) {
  GridStandIn::Answer() = [](com::Variant& coords, com::Variant&) {
    // Radius 0 turns the last row into a line. Three vertices then face the old five, so the edit
    // takes the Relayout path.
    coords.At(2, 2) = com::Variant(0.0);
    return true;
  };
  Start();
  PickAndSetUp();
  auto& v = polyline->Vertices();
  ASSERT_EQ(v.Count(), 3);
  EXPECT_EQ(v.ID(0), ids[0]);
  EXPECT_EQ(v.ID(1), ids[1]);
  // Row 2 was vertex 4 before the edit and is vertex 2 after it, so its ID has to move along with
  // it.
  EXPECT_EQ(v.ID(2), ids[4]);
  EXPECT_NEAR(v.Point(2).x, 7, 1e-12);
  EXPECT_EQ(drawing->UndoName(), "Edit Lathe Polyline Contour");
}

TEST_F(EditFixture, AFailureHalfWayLeavesThePolylineAndNoRecord) {
  // The answer must change the layout, because only Relayout goes through AppendVertex; points
  // moved in place would never meet the failure.
  com::ObjectFactory::Instance().Register<FailingEdit>(kFailingProgId, "");
  host::RegisterToolClass(kFailingProgId);
  // A line in place of the arc: the vertices are written anew, and the write fails.
  GridStandIn::Answer() = [](com::Variant& coords, com::Variant&) {
    coords.At(2, 2) = com::Variant(0.0);
    return true;
  };
  Start(kFailingProgId);
  host.Click({2.5, 0, 0});
  const std::string before = Snapshot();
  host.RightClick({2.5, -3, 0});
  host.ChooseLocalMenu(kPolylineSetupItem);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(drawing->LastUndoRecord(), jobRecord);
  // Checked on the pointer held since SetUp, so the same graphic must have its five vertices back.
  EXPECT_EQ(polyline->Vertices().Count(), 5);
}

TEST_F(EditFixture, APickOnACircleALineOrAnotherPolylineCannotBeEdited) {
  auto circle = host::testing::AddCircle(drawing->Graphics(), 5, -2, 0.5);
  auto line = host::testing::AddLine(drawing->Graphics(), {7, -2}, {8, -2});
  auto plain = drawing->Graphics().Add("WFW50Polyline");
  // Any name but the two accepted ones serves here: the type is right, so the method alone must
  // turn this polyline away.
  plain->SetRegenMethod("Interanl");
  plain->Vertices().Add(1, 2, 0);
  plain->Vertices().Add(9, 2, 0);
  Start();
  // The points lie on the circle's rim, on the middle of the line and on the plain polyline, which
  // runs along y = 2.
  for (host::Point3 at : {host::Point3{5.5, -2, 0}, host::Point3{7.5, -2, 0}, host::Point3{5, 2, 0}}) {
    // Cleared on each pass, so exactly one box must come from each click.
    host.Messages().Clear();
    host.Click(at, host::kButtonLeft, 0, true);
    const auto boxes = host.Messages().Boxes();
    ASSERT_EQ(boxes.size(), 1u) << at.x << ", " << at.y;
    EXPECT_EQ(boxes[0].request.text, "Can't edit this contour");
  }
  auto& c = dynamic_cast<WFTool&>(*host.App().Tools().Find(kEditPath)->Command());
  EXPECT_FALSE(c.Picked());
}

// Only polylines drawn as lathe polylines are edited: a text, a circle or a polyline of
// another regeneration method is not.
TEST_F(EditFixture, OnlyLathePolylinesAreEditable) {
  EXPECT_TRUE(IsEditableContour(*polyline));
  // Created by kind code 11, the other way besides the type name in which a graphic counts as a
  // polyline.
  auto internal = drawing->Graphics().Add(11);
  internal->SetRegenMethod("Internal");
  EXPECT_TRUE(IsEditableContour(*internal));
  EXPECT_FALSE(IsEditableContour(*host::testing::AddText(drawing->Graphics(), "I", 0, 0, 1)));
  EXPECT_FALSE(IsEditableContour(*host::testing::AddCircle(drawing->Graphics(), 0, 0, 1)));
  auto other = drawing->Graphics().Add("WFW50Polyline");
  // A polyline by type, so only the regeneration method can rule it out.
  other->SetRegenMethod("CAM.Operation");
  EXPECT_FALSE(IsEditableContour(*other));
}

TEST_F(EditFixture, EscapeEndsTheRunAndDropsThePick) {
  Start();
  host.Click({2.5, 0, 0});
  // Checked before Escape, so that the later null proves the highlight was removed and not that it
  // was never set.
  EXPECT_EQ(drawing->Highlight(), polyline);
  host.Escape();
  auto& c = dynamic_cast<WFTool&>(*host.App().Tools().Find(kEditPath)->Command());
  EXPECT_FALSE(c.Running());
  EXPECT_EQ(drawing->Highlight(), nullptr);
  EXPECT_TRUE(GridStandIn::Calls().empty());
}

TEST_F(EditFixture, SetupWithoutAPickShowsNoGrid) {
  Start();
  host.RightClick({2.5, -3, 0});
  host.ChooseLocalMenu(kPolylineSetupItem);
  // Nothing was clicked, so Picked() is null and PolylineSetup returns before it creates the setup
  // object.
  EXPECT_TRUE(GridStandIn::Calls().empty());
}

}  // namespace
}  // namespace latheedit
