// The host constraint functions over the drawing's constraint store, and the vertex IDs
// they name as the host API hands them out.
#include <gtest/gtest.h>

#include <array>
#include <climits>

#include "Application.h"
#include "ConstraintApi.h"
#include "HandleTable.h"
#include "HostApi.h"
#include "HostBuilders.h"

namespace hostapi {
namespace {

using host::testing::AddLine;

// Two lines bound end to start in the active drawing, and a third apart.
class ConstraintApi : public ::testing::Test {
 protected:
  void SetUp() override {
    drawing = host::Application::Instance()->NewDrawing();
    a = AddLine(drawing->Graphics(), {0, 0}, {10, 0});
    b = AddLine(drawing->Graphics(), {10, 0}, {10, 10});
    c = AddLine(drawing->Graphics(), {20, 0}, {30, 0});
    // Read while this drawing is the active one; the handle goes on naming it after another
    // drawing becomes active.
    handle = HostDrawingActive();
    // The IDs as a command reads them: through the graphic and vertex handles.
    for (auto [g, out] : {std::pair{a, &aIds}, {b, &bIds}, {c, &cIds}})
      for (int32_t i = 0; i < 2; ++i) (*out)[i] = HostVertexGetID(HostVertexAt(HostGraphicAt(handle, g->Index()), i));
    // Binds the end of a to the start of b, both at (10, 0). This is the only constraint the
    // fixture adds.
    drawing->Constraints().AddCoincidence(aIds[1], bIds[0]);
  }
  std::shared_ptr<host::Drawing> drawing;
  host::GraphicPtr a, b, c;
  int32_t handle = 0;
  std::array<int32_t, 2> aIds{}, bIds{}, cIds{};
};

// The constraint functions take vertex IDs, not handles, so the IDs read through the wrappers must
// equal the model's own.
TEST_F(ConstraintApi, HostVertexIdsAreTheDrawingsVertexIds) {
  EXPECT_EQ(aIds[0], a->Vertices().ID(0));
  EXPECT_EQ(bIds[1], b->Vertices().ID(1));
  EXPECT_NE(aIds[0], bIds[0]) << "first vertices of two lines differ";
}

TEST_F(ConstraintApi, CoincidentAnswersOneForTheBoundPairOnly) {
  // Drawing 0 stands for the active drawing, which here is the one `handle` names, so both passes
  // expect the same answers.
  for (int32_t d : {handle, 0}) {
    EXPECT_EQ(wfmIsCoincidentVertices(d, aIds[1], bIds[0]), 1);
    EXPECT_EQ(wfmIsCoincidentVertices(d, bIds[0], aIds[1]), 1);
    EXPECT_EQ(wfmIsCoincidentVertices(d, aIds[0], bIds[1]), 0);
    EXPECT_EQ(wfmIsCoincidentVertices(d, aIds[1], cIds[0]), 0);
  }
}

TEST_F(ConstraintApi, CountIsAboveZeroForTheBoundLinesAndZeroForTheThird) {
  for (int32_t d : {handle, 0}) {
    EXPECT_GT(wfmGraphicGetConstrainCount(d, a->ID(), 1), 0);
    EXPECT_GT(wfmGraphicGetConstrainCount(d, b->ID(), 1), 0);
    EXPECT_EQ(wfmGraphicGetConstrainCount(d, c->ID(), 1), 0);
  }
}

TEST_F(ConstraintApi, DrawingZeroFollowsTheActiveDrawing) {
  auto bound = drawing;
  auto other = host::Application::Instance()->NewDrawing();
  ASSERT_EQ(host::Application::Instance()->ActiveDrawing(), other);
  // The new drawing is active and has no constraints, so the ID of a counts 0 in it.
  EXPECT_EQ(wfmGraphicGetConstrainCount(0, a->ID(), 1), 0);
  EXPECT_EQ(wfmGraphicGetConstrainCount(handle, a->ID(), 1), 1) << "by handle: the bound drawing";
  host::Application::Instance()->SetActiveDrawing(bound);
  // Zero is resolved at each call: with the bound drawing active again, the same arguments now
  // give 1.
  EXPECT_EQ(wfmGraphicGetConstrainCount(0, a->ID(), 1), 1);
}

// The Host wrappers raise a ComError for a bad handle; the constraint functions answer 0 instead.
TEST_F(ConstraintApi, UnknownHandlesAndIdsAnswerZero) {
  const int32_t graphicHandle = HostGraphicAt(handle, a->Index());
  struct Case {
    int32_t drawing, graphic, vertex, otherVertex;
  } cases[] = {
      {INT32_MAX, a->ID(), aIds[1], bIds[0]},      // no such handle
      {-1, a->ID(), aIds[1], bIds[0]},
      {graphicHandle, a->ID(), aIds[1], bIds[0]},  // a handle of another kind
      {handle, 987654, 987654, bIds[0]},           // unknown graphic and vertex
      {handle, 0, 0, 0},
      {handle, -5, -5, aIds[1]},
  };
  // The first three rows pair a bad drawing with IDs that are bound, so their 0 can come only from
  // the drawing handle. The other rows keep the good handle and spoil the IDs.
  for (const auto& k : cases) {
    EXPECT_EQ(wfmGraphicGetConstrainCount(k.drawing, k.graphic, 1), 0) << k.drawing << " " << k.graphic;
    EXPECT_EQ(wfmIsCoincidentVertices(k.drawing, k.vertex, k.otherVertex), 0) << k.drawing << " " << k.vertex;
  }
  auto gone = host::Application::Instance()->NewDrawing();
  // The handle has to be read while `gone` is still the active drawing.
  const int32_t goneHandle = HostDrawingActive();
  host::Application::Instance()->CloseDrawing(gone);
  // Drops the test's own shared pointer, which would otherwise keep the drawing object alive after
  // it is closed.
  gone.reset();
  EXPECT_EQ(wfmGraphicGetConstrainCount(goneHandle, a->ID(), 1), 0) << "a drawing that is gone";
}

}  // namespace
}  // namespace hostapi
