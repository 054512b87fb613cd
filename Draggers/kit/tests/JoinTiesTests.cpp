// Joined contours: the ID list written and read back, the join ties in order, the join
// graphic, what an undo record does with them, and operations found through their ties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ComError.h"
#include "Drawing.h"
#include "HostBuilders.h"
#include "JoinTies.h"
#include "Picking.h"
#include "RecordingTieServer.h"
#include "UndoScope.h"

namespace cmdkit {
namespace {

using host::GraphicPtr;
using host::testing::RecordingTieServer;
using namespace host::testing;

// The list is stored as text on the contour, and the final space belongs to the stored form, so
// the exact string is checked as well as the IDs read back.
TEST(JoinIds, EachIdIsFollowedByOneSpaceAndReadsBack) {
  const std::vector<int32_t> ids = {12, 15, 17};
  EXPECT_EQ(FormatJoinIds(ids), "12 15 17 ");
  EXPECT_EQ(FormatJoinIds({}), "");
  auto d = host::Drawing::Create();
  auto contour = AddRectangle(d->Graphics(), 0, 0, 1, 1);
  WriteJoinIds(*contour, ids);
  EXPECT_EQ(contour->GetProperty("IDsJoinContour").ToString(), "12 15 17 ");
  EXPECT_EQ(ReadJoinIds(*contour), ids);
}

TEST(JoinIds, AListWithoutTheFinalSpaceAndAMissingListRead) {
  auto d = host::Drawing::Create();
  auto g = AddRectangle(d->Graphics(), 0, 0, 1, 1);
  EXPECT_TRUE(ReadJoinIds(*g).empty());
  // A comma separates as well as a space, and the last number counts without anything after it.
  g->SetProperty("IDsJoinContour", std::string("4,9"));
  EXPECT_EQ(ReadJoinIds(*g), (std::vector<int32_t>{4, 9}));
  // A number that does not fit an ID is dropped, not cut down to 32 bits, where it could name some
  // other graphic.
  g->SetProperty("IDsJoinContour", std::string("99999999999 "));  // beyond 32 bits
  EXPECT_TRUE(ReadJoinIds(*g).empty());
  // A list stored as a bare number is still a joined contour.
  g->SetProperty("IDsJoinContour", int32_t{5});
  // Both readers must agree on the bare number: if HasNoJoinIds looked only for text, this contour
  // would pass for an unjoined one.
  EXPECT_EQ(ReadJoinIds(*g), std::vector<int32_t>{5});
  EXPECT_FALSE(Picking::HasNoJoinIds(*g));
}

// Three lines of a drawing that has the contour layer already, as every CAM drawing does
// (layers are no part of undo).
struct TiedDrawing {
  TiedDrawing() { d->Layers().Add("CAMContours"); }
  // Declared before the sources because members are initialised in this order and the lines are
  // added to this drawing; the constructor's body adds the layer after both.
  std::shared_ptr<host::Drawing> d = host::Drawing::Create();
  std::vector<GraphicPtr> sources = {AddLine(d->Graphics(), {0, 0}, {10, 0}),
                                     AddLine(d->Graphics(), {10, 0}, {10, 10}),
                                     AddLine(d->Graphics(), {10, 10}, {0, 0})};
};

TEST(JoinTies, OneTiePerSourceInOrderWithTheContourSecond) {
  // Ties need a server registered under this name; the next test shows the join step throwing
  // without one.
  RecordingTieServer server(kJoinTieProgId);
  TiedDrawing t;
  auto contour = AddRectangle(t.d->Graphics(), 0, 0, 10, 10);
  AddJoinTies(*t.d, t.sources, contour);
  std::vector<RecordingTieServer::Call> adds;
  for (const auto& call : server.Calls())
    if (call.method == "AddTie") adds.push_back(call);
  // Stops the test here on a wrong count, as the loop below indexes three entries.
  ASSERT_EQ(adds.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // The source is the subject and the contour the subordinate, and the tie set is looked up by
    // the two IDs in that same order.
    EXPECT_EQ(adds[i].subject, t.sources[i]->ID());
    EXPECT_EQ(adds[i].subordinate, contour->ID());
    EXPECT_EQ(adds[i].type, 0);
    auto set = t.d->TieSets().Item(t.sources[i]->ID(), contour->ID());
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Server(), kJoinTieProgId);
  }
}

// No RecordingTieServer is made here, so MakeJoinGraphic throws inside the scope and the callback
// never returns true. The scope must pass the error on and still undo what the step had drawn: the
// snapshot is the same as before, no undo step is left for the user, and no record stays open to
// collect later changes.
TEST(JoinTies, WithoutATieServerTheStepFailsAndItsRecordTakesTheContourBack) {
  TiedDrawing t;
  const std::string before = Snapshot(*t.d);
  EXPECT_THROW(RunInUndoScope(t.d, "Join",
                              [&](UndoScope&) {
                                MakeJoinGraphic(*t.d, t.sources[0]);
                                return true;
                              }),
               com::ComError);
  EXPECT_EQ(Snapshot(*t.d), before);
  EXPECT_FALSE(t.d->CanUndo());
  EXPECT_FALSE(t.d->IsUndoRecordOpen());
}

TEST(JoinGraphic, ARedCopyOnTheContourLayerNamingAndTiedToItsSource) {
  RecordingTieServer server(kJoinTieProgId);
  TiedDrawing t;
  // A user coordinate system other than the world: the source must not take it on.
  t.d->SetUcs(host::Matrix4::Rotation(0.3, {1, 0, 0}, {0, 0, 0}));
  // The line from (10, 0) to (10, 10), so the copy's second vertex must have y = 10.
  const GraphicPtr& source = t.sources[1];
  auto join = MakeJoinGraphic(*t.d, source);
  EXPECT_NE(join->ID(), source->ID());
  EXPECT_EQ(join->TypeName(), "GRAPHIC");
  EXPECT_EQ(join->Vertices().Point(1).y, 10);
  EXPECT_EQ(join->PenColor(), 255);
  EXPECT_DOUBLE_EQ(join->PenWidth(), 0.02);
  EXPECT_EQ(join->Layer(), "CAMContours");
  // A single source is written as a list too, with its final space, so a copied contour reads back
  // like one joined from several.
  EXPECT_EQ(join->GetProperty("IDsJoinContour").ToString(), std::to_string(source->ID()) + " ");
  EXPECT_EQ(server.Count("AddTie"), 1);
  EXPECT_TRUE(t.d->TieSets().Item(source->ID(), join->ID()));
  // The source keeps its pen, layer and matrix.
  EXPECT_EQ(source->PenColor(), 0);
  EXPECT_TRUE(source->HasIdentityMatrix());
  EXPECT_TRUE(Picking::HasNoJoinIds(*source));
}

// Unlike the line, which is copied as a GRAPHIC, the arc becomes a graphic of another type; the
// red pen and the source's ID must be set on this path as well.
TEST(JoinGraphic, AnEllipticArcIsTracedAsAPolyline) {
  RecordingTieServer server(kJoinTieProgId);
  auto d = host::Drawing::Create();
  auto arc = AddEllipticArc(d->Graphics(), 0, 0, 10, 0, 0.5, 0, 1.5);
  auto join = MakeJoinGraphic(*d, arc);
  EXPECT_EQ(join->TypeName(), "WFW50Polyline");
  EXPECT_EQ(join->PenColor(), 255);
  EXPECT_EQ(ReadJoinIds(*join), std::vector<int32_t>{arc->ID()});
}

TEST(JoinGraphic, UndoRemovesTheContourAndItsTiesAndRedoBringsBothBack) {
  RecordingTieServer server(kJoinTieProgId);
  TiedDrawing t;
  const std::string before = Snapshot(*t.d);
  // The snapshot is taken before the record opens and the next one after it closes, so the two
  // differ by exactly what undo and redo have to move.
  auto record = t.d->StartUndoRecord("Join");
  auto join = MakeJoinGraphic(*t.d, t.sources[0]);
  // Kept as a number because the graphic is looked up again after the undo and the redo; redo must
  // bring it back under the same ID, or the ID lists and ties naming it would no longer fit.
  const int32_t joinId = join->ID();
  record->Close();
  const std::string after = Snapshot(*t.d);

  ASSERT_TRUE(t.d->Undo());
  EXPECT_FALSE(t.d->GraphicByID(joinId));
  EXPECT_FALSE(t.d->TieSets().Item(t.sources[0]->ID(), joinId));
  EXPECT_EQ(Snapshot(*t.d), before);

  ASSERT_TRUE(t.d->Redo());
  EXPECT_TRUE(t.d->GraphicByID(joinId));
  EXPECT_TRUE(t.d->TieSets().Item(t.sources[0]->ID(), joinId));
  EXPECT_EQ(Snapshot(*t.d), after);
}

TEST(OperationTies, AGraphicTiedToAnOperationIsUsedAndOneWithoutIsNot) {
  RecordingTieServer server("KitTest.OperationTie");
  auto d = host::Drawing::Create();
  auto contour = AddRectangle(d->Graphics(), 0, 0, 10, 10);
  auto other = AddRectangle(d->Graphics(), 20, 0, 30, 10);
  auto operation = d->Graphics().Add("CAM.Operation");
  auto plain = d->Graphics().Add("GRAPHIC");
  // Made before any tie exists and asked again afterwards: the answer must follow the drawing's
  // present ties, not those at construction.
  Picking picking(*d);
  EXPECT_FALSE(picking.IsUsedByOperation(*contour));

  d->TieSets().Add("KitTest.OperationTie", operation, contour);
  // The same server and the same direction as the tie above, so the only difference is that the
  // subject is not an operation.
  d->TieSets().Add("KitTest.OperationTie", plain, other);
  EXPECT_TRUE(picking.IsUsedByOperation(*contour));
  EXPECT_TRUE(picking.IsTiedToOperation(*contour));
  EXPECT_FALSE(picking.IsUsedByOperation(*other)) << "tied, but to no operation";
  EXPECT_FALSE(picking.IsUsedByOperation(*plain));
}

}  // namespace
}  // namespace cmdkit
