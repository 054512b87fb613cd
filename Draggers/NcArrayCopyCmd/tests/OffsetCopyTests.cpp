// Moves and copies of real pocket operations by the drag outline's offsets: what each copy
// holds, where it goes in the drawing, what the sources keep, and one undo step that
// either completes or takes everything back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "BlockSetTie.h"
#include "CAMProps.h"
#include "ComError.h"
#include "CommitOperation.h"
#include "DragOutline.h"
#include "ObjectFactory.h"
#include "OffsetCopy.h"
#include "PocketJob.h"
#include "ReferencePoint.h"

namespace arraycopycmd {
namespace {

using com::Variant;

struct GetIdsCase {
  std::string text;
  std::vector<int32_t> ids;
};

class GetIdsTable : public ::testing::TestWithParam<GetIdsCase> {};

TEST_P(GetIdsTable, ReadsEveryIdEndedByASeparator) { EXPECT_EQ(GetIDsFromString(GetParam().text), GetParam().ids); }

// An id counts once a separator follows it, so "7" gives nothing and "7 8" gives 7 alone. Space,
// colon, semicolon and comma all separate, and several in a row add no empty id.
INSTANTIATE_TEST_SUITE_P(Texts, GetIdsTable,
                         ::testing::Values(GetIdsCase{"12 15 ", {12, 15}}, GetIdsCase{"", {}},
                                           GetIdsCase{"7", {}}, GetIdsCase{"7 8", {7}},
                                           GetIdsCase{"  3  4 ", {3, 4}}, GetIdsCase{"1:22;333,", {1, 22, 333}}));

// The operations a contour lists ("12:34", with or without a last separator).
std::vector<int32_t> UsedBy(const host::Graphic& contour) {
  // The added colon ends the last id, which GetIDsFromString would otherwise drop. For "12:34:" it
  // makes a double separator, which adds nothing.
  return GetIDsFromString(contour.GetProperty("CAM_BlockSets").ToString() + ":");
}

// The pocket job with its rectangle's operation made by the real engine and tied to its
// contour.
class OffsetJobFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    blocksettie::RegisterNcBlockSetTie();
    job_ = cmdkit::testing::MakePocketJob();
    first_ = MakeOperation();
  }
  // The outline's graphics are in the job's drawing, so they are removed before it closes.
  void TearDown() override {
    outline_.DragInit();
    job_.app->CloseDrawing(job_.drawing);
  }

  // Each call requests the same rectangle, so a second call yields another operation sharing the
  // contour of the first.
  jobstore::CAMBlockSetPtr MakeOperation() {
    auto engine = com::ObjectFactory::Instance().CreateAs<engines::OperationEngine>(pocketmill::kProgId);
    auto result = cmdkit::CommitOperation(job_.drawing, *engine, *job_.store, job_.app,
                                          cmdkit::testing::PocketRequest(job_));
    EXPECT_TRUE(std::holds_alternative<cmdkit::CommittedOperation>(result));
    return job_.store->GetBlockSetByID(std::get<cmdkit::CommittedOperation>(result).blockSetId);
  }

  // One outline vector per operation from its reference point, ends at (dx, dy) further.
  OffsetJob Outline(const std::vector<jobstore::CAMBlockSetPtr>& ops, int32_t rows, int32_t cols, double dx,
                    double dy) {
    // Starting empty keeps the vectors matched to the ids by index. It also removes the lines of
    // an earlier job from the drawing, so a job built before this call is no longer usable.
    outline_.DragInit();
    OffsetJob j;
    for (const auto& op : ops) {
      const auto p = host::ReferencePoint(*op->GetGraphic(), true);
      outline_.DragAddVector(*job_.drawing, p->x, p->y);
      j.ids.push_back(op->ID());
    }
    outline_.nRows = rows;
    outline_.nCols = cols;
    // The counts come first, so the markers are laid out for them when the ends are set.
    outline_.DragOffset(dx, dy);
    j.outline = outline_.GetOutline();
    return j;
  }

  // Keeps the drawing's own order, by which the copy test checks where each copy was inserted.
  std::vector<host::GraphicPtr> Operations() const {
    std::vector<host::GraphicPtr> out;
    for (const auto& g : job_.drawing->Graphics().Live())
      if (g->RegenMethod() == "CAM.Operation") out.push_back(g);
    return out;
  }

  // Measures the toolpath part alone; the operation's graphic can hold others, such as the removed
  // material, that would widen the box.
  host::Box3 ToolpathBox(const jobstore::CAMBlockSet& op) const {
    return op.GetGraphic()->Graphics().Item("Trajectory")->BoundingBox();
  }

  cmdkit::testing::PocketJob job_;
  jobstore::CAMBlockSetPtr first_;
  WFDragOutline outline_;
};

TEST_F(OffsetJobFixture, ThreeCopiesFollowTheSourceInReverseOrderEachWithItsOwnMovedContour) {
  // Makes sure the source has this part, or the later check that the copy leaves it in place would
  // have nothing to look at.
  auto material = first_->GetGraphic()->Graphics().Find("RemovedMaterial");
  if (!material) {
    material = first_->GetGraphic()->Graphics().Add(11);
    material->SetName("RemovedMaterial");
  }
  const int32_t number = first_->GetPropertyByName("OperationNumber").ToI4();
  const int32_t count = job_.store->GetPropertyByName("CAM_OperationsCount").ToI4();
  const auto record = job_.drawing->LastUndoRecord();
  const host::Box3 sourceBox = job_.rectangle->BoundingBox();

  // Choices the source already has: nothing of it changes.
  auto job = Outline({first_}, 1, 4, 30, 0);
  job.workOffset = first_->GetPropertyByName("CAM_OperationWorkCoordOffset").ToString();
  const CopyChoices same{.macro = first_->GetPropertyByName("CAM_UseMacro").ToString()};
  CopyBlockSets(job_.drawing, *job_.store, job, same, "Linear Offset Copy Tool Path");

  const auto ops = Operations();
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0], first_->GetGraphic());
  EXPECT_TRUE(first_->GetGraphic()->Graphics().Find("RemovedMaterial")) << "the source lost its removed material";
  // The copies keep the source's operation number, so the count stays as it was although the
  // drawing now has four operations.
  EXPECT_EQ(job_.store->GetPropertyByName("CAM_OperationsCount").ToI4(), count);
  // Source, third, second, first: the copy after the source is the last one made (30 mm).
  const double expectedShift[] = {30, 20, 10};
  for (size_t k = 1; k < ops.size(); ++k) {
    SCOPED_TRACE(k);
    auto copy = job_.store->GetBlockSetByID(ops[k]->ID());
    EXPECT_EQ(copy->GetPropertyByName("OperationNumber").ToI4(), number);
    const auto contours = copy->ContourGraphics();
    ASSERT_TRUE(contours);
    ASSERT_EQ(contours->Count(), 1);
    const auto c = contours->Item(0);
    EXPECT_NE(c, job_.rectangle);
    EXPECT_TRUE(c->Visible());
    EXPECT_TRUE(c->GetProperty("IDsJoinContour").IsEmpty());
    // The copied contour must name its own operation and drop the source's id, which came along
    // with the copied property.
    EXPECT_EQ(UsedBy(*c), std::vector<int32_t>{copy->ID()});
    EXPECT_NEAR(c->BoundingBox().min.x - sourceBox.min.x, expectedShift[k - 1], 1e-9);
    EXPECT_NEAR(c->BoundingBox().min.y, sourceBox.min.y, 1e-9);
    // Computed again at its own place: its toolpath lies over its own contour.
    EXPECT_NEAR(ToolpathBox(*copy).min.x - ToolpathBox(*first_).min.x, expectedShift[k - 1], 1e-6);
  }
  EXPECT_EQ(UsedBy(*job_.rectangle), std::vector<int32_t>{first_->ID()});

  EXPECT_EQ(job_.drawing->UndoName(), "Linear Offset Copy Tool Path");
  ASSERT_TRUE(job_.drawing->Undo());
  // After a single undo the last record is again the one noted before the copy; a second step
  // would still be standing here.
  EXPECT_EQ(job_.drawing->LastUndoRecord(), record) << "the copy took more than one undo step";
  EXPECT_EQ(Operations().size(), 1u);
}

TEST_F(OffsetJobFixture, TheClearPlaneAsMovingPlaneComputesTheSourceAgainWithIt) {
  const double clear = first_->GetPropertyByName("ClearPlaneHeight").ToDouble();
  const double rapid = first_->GetPropertyByName("RapidZPlane").ToDouble();
  // The two planes must differ, or swapping them would leave the toolpath's height unchanged and
  // the test would prove nothing.
  ASSERT_LT(clear, rapid);
  const double highest = ToolpathBox(*first_).max.z;

  // The choice reaches the source as well as the copy: the clear height is written as its rapid
  // plane, so its highest move comes down.
  CopyBlockSets(job_.drawing, *job_.store, Outline({first_}, 1, 2, 50, 0), {.macro = "", .rapidIsMovingPlane = false},
                "copy");

  auto source = job_.store->GetBlockSetByID(first_->ID());
  EXPECT_DOUBLE_EQ(source->GetPropertyByName("RapidZPlane").ToDouble(), clear);
  EXPECT_LT(ToolpathBox(*source).max.z, highest) << "the source was not computed again";
  ASSERT_TRUE(job_.drawing->Undo());
  // The sets are fetched again after the copy and after the undo, so the values come from the
  // store's present state.
  source = job_.store->GetBlockSetByID(first_->ID());
  EXPECT_DOUBLE_EQ(source->GetPropertyByName("RapidZPlane").ToDouble(), rapid);
  EXPECT_DOUBLE_EQ(ToolpathBox(*source).max.z, highest);
}

TEST_F(OffsetJobFixture, AMoveShiftsASharedContourOnceAndOneUndoRestoresEverything) {
  auto second = MakeOperation();
  ASSERT_TRUE(first_->SetPropertyByName("CAM_UseMacro", Variant("M1")));
  const host::Box3 before = job_.rectangle->BoundingBox();
  const host::Box3 pathBefore = ToolpathBox(*second);
  const std::string offsetBefore = first_->GetPropertyByName("CAM_OperationWorkCoordOffset").ToString();
  // Both operations stand on one contour and each has its own vector of (12, −4). Applying both to
  // the contour would shift it by (24, −8), so it has to be moved once.
  auto job = Outline({first_, second}, 1, 1, 12, -4);
  job.workOffset = "#CoordinateOffset3";

  OffsetBlockSets(job_.drawing, *job_.store, job, "Linear Offset Tool Path");

  const host::Box3 after = job_.rectangle->BoundingBox();
  EXPECT_NEAR(after.min.x - before.min.x, 12, 1e-9);
  EXPECT_NEAR(after.min.y - before.min.y, -4, 1e-9);
  for (const auto& op : {first_, second}) {
    auto now = job_.store->GetBlockSetByID(op->ID());
    EXPECT_EQ(now->GetPropertyByName("CAM_OperationWorkCoordOffset").ToString(), "#CoordinateOffset3");
    // One box serves for both operations, since they were made from the same request and began
    // with the same toolpath.
    EXPECT_NEAR(ToolpathBox(*now).min.x - pathBefore.min.x, 12, 1e-6) << "the toolpath was not computed again";
  }
  EXPECT_EQ(job_.store->GetBlockSetByID(first_->ID())->GetPropertyByName("CAM_UseMacro").ToString(), "M1");

  ASSERT_TRUE(job_.drawing->Undo());
  EXPECT_NEAR(job_.rectangle->BoundingBox().min.x, before.min.x, 1e-9);
  auto back = job_.store->GetBlockSetByID(second->ID());
  EXPECT_EQ(back->GetPropertyByName("CAM_OperationWorkCoordOffset").ToString(), offsetBefore);
  EXPECT_NEAR(ToolpathBox(*back).min.x, pathBefore.min.x, 1e-6);
}

TEST_F(OffsetJobFixture, AHiddenJoinedContourMovesItsSourcesAndStaysHidden) {
  auto source = host::testing::AddRectangle(job_.drawing->Graphics(), 0, 0, 5, 5);
  job_.rectangle->SetLayer(camprops::HideContoursLayer());
  // The hidden contour names the contour it was joined from, with a space to end the id. Moving
  // the operation has to carry that source along by 7, while the hidden one keeps its layer.
  job_.rectangle->SetProperty("IDsJoinContour", Variant(std::to_string(source->ID()) + " "));
  const double x0 = source->BoundingBox().min.x;

  OffsetBlockSets(job_.drawing, *job_.store, Outline({first_}, 1, 1, 7, 0), "move");

  EXPECT_NEAR(source->BoundingBox().min.x - x0, 7, 1e-9);
  EXPECT_EQ(job_.rectangle->Layer(), camprops::HideContoursLayer());
}

TEST_F(OffsetJobFixture, AFailurePartWayTakesTheWholeCopyBack) {
  auto job = Outline({first_}, 1, 3, 20, 0);
  job.ids.push_back(first_->ID() + 1000);  // no such operation, with a line of its own
  // The extra line keeps the outline as long as the id list, so the length check passes and the
  // failure comes from the missing operation, after a valid one at the front of the list.
  job.outline.push_back(job.outline[0]);
  const auto record = job_.drawing->LastUndoRecord();
  const int32_t graphics = job_.drawing->Graphics().Count();

  EXPECT_THROW(CopyBlockSets(job_.drawing, *job_.store, job, {}, "copy"), com::ComError);

  EXPECT_EQ(Operations().size(), 1u);
  EXPECT_EQ(job_.drawing->Graphics().Count(), graphics);
  EXPECT_EQ(job_.drawing->LastUndoRecord(), record);
  // A record left open would take in whatever is changed next.
  EXPECT_FALSE(job_.drawing->IsUndoRecordOpen());
}

TEST_F(OffsetJobFixture, AnOutlineShorterThanThePickListCopiesNothing) {
  auto second = MakeOperation();
  auto job = Outline({first_, second}, 1, 3, 20, 0);
  // Two ids now face one line, so the second operation has no offset. CopyBlockSets throws, and
  // even the first, which still has its line, is not copied.
  job.outline.pop_back();
  EXPECT_EQ(CheckOutline(job), OffsetRefusal::OutlineMismatch);
  EXPECT_THROW(CopyBlockSets(job_.drawing, *job_.store, job, {}, "copy"), com::ComError);
  EXPECT_EQ(Operations().size(), 2u);
}

}  // namespace
}  // namespace arraycopycmd
