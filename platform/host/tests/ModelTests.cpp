/*
 * Checks the drawing model without a window: graphics in nested collections, their properties,
 * geometry and queries, then sets, layers, views, the camera and the application's events. The
 * tests build their own drawing, change it through the public calls and compare what the model
 * answers, so they share no state and can run in any order. Three of them make long runs of random
 * changes from a fixed seed and compare quick answers, such as indexes and counts, with the plain
 * list of live graphics. Refused calls are expected to throw ComError, and several tests then
 * check that nothing was left half done.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "Application.h"
#include "HostBuilders.h"
#include "ReferencePoint.h"

using namespace host;
using host::testing::AddArc;
using host::testing::AddCircle;
using host::testing::AddRectangle;
using host::testing::PolylineBuilder;

namespace {

// The constant is cut after 14 decimals. The error is far below the tolerances of 1e-9 and 1e-12
// used with it, but exact comparisons of turned points would not hold.
constexpr double kPi = 3.14159265358979;

TEST(Graphics, IdsAreUniqueAndFoundInAnyCollection) {
  auto d = Drawing::Create();
  auto a = d->Graphics().Add("WFW50Polyline");
  auto child = a->Graphics().Add("GRAPHIC");
  auto free = d->AddFreeGraphic("WFW50Polyline");
  EXPECT_NE(a->ID(), child->ID());
  EXPECT_NE(child->ID(), free->ID());
  EXPECT_EQ(d->GraphicByID(child->ID()), child);
  // A lookup by ID through a collection searches the whole drawing, so it finds even a free
  // graphic, which belongs to no collection.
  EXPECT_EQ(d->Graphics().GraphicByID(free->ID()), free);
  EXPECT_EQ(child->Parent(), a);
  EXPECT_TRUE(free->IsFree());
  EXPECT_EQ(free->Index(), -1);
  EXPECT_EQ(d->Graphics().Count(), 1);  // the free graphic is not in Graphics
  EXPECT_EQ(d->GraphicByID(9999), nullptr);
}

// A graphic makes room for children and a matrix only when it gets them: before, a const
// graphic answers an empty collection and the identity; after, its own collection and
// matrix, through copies, undo, and a save and open as well.
TEST(Graphics, ChildrenAndMatrixComeWhenFirstGiven) {
  auto d = Drawing::Create();
  auto g = d->Graphics().Add("WFW50Polyline");
  // Reading through a const reference matters here: it must give the answers without making room
  // for children or a matrix in the graphic.
  const Graphic& seen = *g;
  EXPECT_EQ(seen.Graphics().Count(), 0);
  EXPECT_TRUE(seen.Matrix().IsIdentity());
  EXPECT_TRUE(seen.HasIdentityMatrix());
  auto plain = g->Duplicate();

  auto r = d->StartUndoRecord("Edit");
  // The graphic is recorded as modified before it changes, so the record holds the state that Undo
  // has to bring back.
  r->AddGraphic(g, UndoAction::Modified);
  auto child = g->Graphics().Add("GRAPHIC");
  child->Vertices().Add(1, 2, 0);
  g->SetMatrix(Matrix4::Translation(5, 0, 0));
  r->Close();
  ASSERT_EQ(seen.Graphics().Count(), 1);
  EXPECT_EQ(seen.Graphics().Item(0), child);
  EXPECT_EQ(seen.Graphics().Owner(), g.get());
  EXPECT_EQ(child->Parent(), g);
  EXPECT_EQ(d->GraphicByID(child->ID()), child);
  EXPECT_EQ(seen.Matrix(), Matrix4::Translation(5, 0, 0));
  EXPECT_FALSE(seen.HasIdentityMatrix());
  EXPECT_EQ(plain->Graphics().Count(), 0);  // the copy made before has none
  auto copy = g->Duplicate();
  ASSERT_EQ(copy->Graphics().Count(), 1);
  EXPECT_EQ(copy->Matrix(), g->Matrix());

  // IDs survive writing and reading, so the graphics of the reopened drawing can be found by the
  // IDs of the old ones.
  auto back = ReadDrawing(WriteDrawing(*d), "lazy.kcd");
  auto again = back->GraphicByID(g->ID());
  ASSERT_EQ(again->Graphics().Count(), 1);
  EXPECT_EQ(again->Matrix(), g->Matrix());
  EXPECT_EQ(back->GraphicByID(plain->ID())->Graphics().Count(), 0);

  ASSERT_TRUE(d->Undo());
  EXPECT_EQ(seen.Graphics().Count(), 0);
  // Undo takes away the child along with its ID, so a lookup must not find a graphic that is no
  // longer in the tree.
  EXPECT_EQ(d->GraphicByID(child->ID()), nullptr);
  EXPECT_TRUE(seen.HasIdentityMatrix());
  g->SetMatrix(Matrix4::Translation(1, 1, 1));
  g->SetMatrix(Matrix4());
  // A matrix set back to the identity counts as none, whatever matrix was there before.
  EXPECT_TRUE(seen.HasIdentityMatrix());
  EXPECT_EQ(seen.Matrix(), Matrix4());
}

TEST(Graphics, DeletedMarkIsSkippedByCountsIndexesAndLookups) {
  auto d = Drawing::Create();
  auto g0 = d->Graphics().Add("CIRCLE");
  auto g1 = d->Graphics().Add("CIRCLE");
  auto g2 = d->Graphics().Add("CIRCLE");
  for (auto& g : {g0, g1, g2}) g->SetProperty("Selected", int32_t{1});
  g1->SetDeleted(true);
  EXPECT_EQ(d->Graphics().Count(), 2);
  // g2 moves up from index 2 to 1 while g1 is marked, and goes back to 2 once the mark is removed.
  // The marked graphic keeps its place in the list but has index -1.
  EXPECT_EQ(d->Graphics().Item(1), g2);
  EXPECT_EQ(g2->Index(), 1);
  EXPECT_EQ(g1->Index(), -1);
  EXPECT_EQ(d->GraphicByID(g1->ID()), nullptr);
  // FindGraphic also finds a graphic marked as deleted, whereas GraphicByID answers null for it.
  EXPECT_EQ(d->FindGraphic(g1->ID()), g1);
  EXPECT_EQ(d->Graphics().Query("Selected = 1")->Count(), 2);
  auto set = d->CreateGraphicSet();
  set->AddGraphic(g1);
  set->AddGraphic(g2);
  // The set takes the marked graphic but leaves it out of its count, so the count is 1 after two
  // additions.
  EXPECT_EQ(set->Count(), 1);
  g1->SetDeleted(false);
  EXPECT_EQ(d->Graphics().Count(), 3);
  EXPECT_EQ(g2->Index(), 2);
}

TEST(Graphics, IndexMovesWithinItsCollection) {
  auto d = Drawing::Create();
  auto a = d->Graphics().Add("ARC"), b = d->Graphics().Add("ARC"), c = d->Graphics().Add("ARC");
  // The order a, b, c becomes c, a, b. Moving a to 5 then gives c, b, a, as an index past the end
  // means the last place.
  c->SetIndex(0);
  EXPECT_EQ(d->Graphics().Item(0), c);
  EXPECT_EQ(a->Index(), 1);
  EXPECT_EQ(b->Index(), 2);
  a->SetIndex(5);  // past the end: last
  EXPECT_EQ(d->Graphics().Item(2), a);
}

TEST(Graphics, RemoveKeepsTheGraphicAsFreeAndAddGraphicTakesItBack) {
  auto d = Drawing::Create();
  auto a = d->Graphics().Add("ARC");
  auto op = d->Graphics().Add("CAM.Operation");
  auto removed = d->Graphics().Remove(0);
  EXPECT_EQ(removed, a);
  EXPECT_TRUE(a->IsFree());
  // Removing is not deleting: the graphic stays in the drawing and is still found by its ID.
  EXPECT_EQ(d->GraphicByID(a->ID()), a);
  op->Graphics().AddGraphic(a);
  EXPECT_EQ(a->Parent(), op);
  // Joining a collection takes the graphic off the list of free ones, so it is never held in both
  // places.
  EXPECT_TRUE(d->FreeGraphics().empty());
  // a is by now a child of op. Taking op in as its own grandchild would close a loop in the tree,
  // so the call is refused.
  EXPECT_THROW(a->Graphics().AddGraphic(op), com::ComError);  // no cycles
}

// A change to the top-level collection moves the revision of the methods whose graphics
// it touches, and of no other: an index of operations outlives a pick's contours.
TEST(Graphics, MethodRevisionMovesWithItsOwnGraphicsOnly) {
  struct Change {
    const char* what;
    std::function<void(Drawing&, const GraphicPtr& op, const GraphicPtr& circle)> apply;
    bool movesOperations;
  };
  const std::vector<Change> changes = {
      {"add a circle", [](Drawing& d, auto&, auto&) { AddCircle(d.Graphics(), 5, 5, 1); }, false},
      {"delete a circle", [](Drawing&, auto&, auto& c) { c->SetDeleted(true); }, false},
      {"move a circle first", [](Drawing&, auto&, auto& c) { c->SetIndex(0); }, false},
      {"remove a circle", [](Drawing& d, auto&, auto& c) { d.Graphics().Remove(c->Index()); }, false},
      {"an operation child", [](Drawing&, auto& op, auto&) { op->Graphics().Add(11); }, false},
      {"add an operation", [](Drawing& d, auto&, auto&) { d.Graphics().Add("CAM.Operation"); }, true},
      {"delete an operation", [](Drawing&, auto& op, auto&) { op->SetDeleted(true); }, true},
      {"move an operation", [](Drawing&, auto& op, auto&) { op->SetIndex(0); }, true},
      {"remove an operation", [](Drawing& d, auto& op, auto&) { d.Graphics().Remove(op->Index()); }, true},
      {"a circle becomes one", [](Drawing&, auto&, auto& c) { c->SetRegenMethod("CAM.Operation"); }, true},
      {"an operation stops being one", [](Drawing&, auto& op, auto&) { op->SetRegenMethod("CIRCLE"); }, true},
      {"undo a circle", [](Drawing& d, auto&, auto&) {
         auto r = d.StartUndoRecord("Circle");
         // An addition is recorded after the graphic exists, whereas a deletion is recorded while
         // the graphic is still in the drawing.
         r->AddGraphic(AddCircle(d.Graphics(), 5, 5, 1), UndoAction::Added);
         r->Close();
         d.Undo();
       }, false},
      {"undo an operation's deletion", [](Drawing& d, auto& op, auto&) {
         auto r = d.StartUndoRecord("Delete");
         r->AddGraphic(op, UndoAction::Deleted);
         op->Delete();
         r->Close();
         // The deletion alone already moves the revision, so the check after the loop's change
         // could not tell whether the undo did. The value is taken between the two and compared on
         // its own.
         const uint64_t deleted = d.Graphics().MethodRevision("CAM.Operation");
         d.Undo();
         EXPECT_NE(d.Graphics().MethodRevision("CAM.Operation"), deleted);
       }, true},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    auto d = Drawing::Create();
    // The rectangle comes first so that the operation is at index 1. Moving the operation to 0 is
    // then a real change of order.
    AddRectangle(d->Graphics(), 0, 0, 4, 2);
    auto op = d->Graphics().Add("CAM.Operation");
    auto circle = AddCircle(d->Graphics(), 9, 9, 1);
    const uint64_t ops = d->Graphics().MethodRevision("CAM.Operation");
    change.apply(*d, op, circle);
    // Revisions are compared only for being different. How far one change moves the number is left
    // open.
    EXPECT_EQ(d->Graphics().MethodRevision("CAM.Operation") != ops, change.movesOperations);
  }
}

// Every index asked for is the graphic's place among the live ones, and every graphic asked
// for by its place among the live ones is the one there, whatever mix of insertions,
// removals, moves and deletions came before, and whichever graphics were asked about in
// between (a change renumbers only from its own place on).
TEST(Graphics, IndexesStayRightThroughRandomChanges) {
  auto d = Drawing::Create();
  for (int i = 0; i < 40; ++i) AddCircle(d->Graphics(), i, 0, 1);
  auto op = d->Graphics().Add("CAM.Operation");
  std::mt19937 random(20261219);
  // Gives an index from 0 to n - 1. n must be at least 1, because 0 - 1 wraps round to the largest
  // size_t.
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  for (int step = 0; step < 600; ++step) {
    const auto& all = d->Graphics().All();
    // The pointer is copied out of the list, since the change below may reorder or shrink the list
    // that "all" refers to. Graphics marked as deleted can be picked too.
    const GraphicPtr g = all[pick(all.size())];
    const int32_t count = d->Graphics().Count();
    switch (pick(6)) {
      // The range is one more than the count, so that insertion after the last graphic is tried as
      // well.
      case 0: d->Graphics().AddGraphic(d->AddFreeGraphic("CIRCLE"), static_cast<int32_t>(pick(count + 1))); break;
      // Removing, marking and moving to the child list stop at two live graphics, so the list of
      // live ones never runs empty. Taking a mark off is always allowed.
      case 1: if (count > 2) d->Graphics().Remove(static_cast<int32_t>(pick(count))); break;
      case 2: if (count > 2 || g->Deleted()) g->SetDeleted(!g->Deleted()); break;
      case 3: if (!g->Deleted()) g->SetIndex(static_cast<int32_t>(pick(count))); break;
      // The operation is left out because it cannot become its own child. The graphics moved here
      // leave the top-level list and fill the child list that is checked further down.
      case 4: if (count > 2 && !g->Deleted() && g != op) op->Graphics().AddGraphic(g); break;  // to a child list
      default: break;  // only questions
    }
    const std::vector<GraphicPtr> live = d->Graphics().Live();
    ASSERT_FALSE(live.empty());
    // Just three places are asked about in each step, so parts of the numbering can stay out of
    // date over several changes. Asking for all of them each time would hide errors in a partial
    // renumbering.
    for (int ask = 0; ask < 3; ++ask) {
      const size_t at = pick(live.size());
      ASSERT_EQ(live[at]->Index(), static_cast<int32_t>(at)) << "step " << step;
      ASSERT_EQ(d->Graphics().Item(static_cast<int32_t>(at)), live[at]) << "step " << step;
    }
    // The full comparison runs every 50 steps and finds errors at places the random questions
    // missed.
    if (step % 50 == 0)
      for (size_t at = 0; at < live.size(); ++at) {
        ASSERT_EQ(live[at]->Index(), static_cast<int32_t>(at));
        ASSERT_EQ(d->Graphics().Item(static_cast<int32_t>(at)), live[at]);
      }
    const std::vector<GraphicPtr> children = op->Graphics().Live();
    // The stride is 1 to 3, so the child list is also read with gaps and not just from one item to
    // the next.
    for (size_t at = 0; at < children.size(); at += 1 + pick(3))
      ASSERT_EQ(op->Graphics().Item(static_cast<int32_t>(at)), children[at]) << "step " << step;
    // The index after the last live graphic throws, even when marked graphics make the underlying
    // list longer.
    EXPECT_THROW(d->Graphics().Item(static_cast<int32_t>(live.size())), com::ComError);
    for (const auto& x : d->Graphics().All())
      if (x->Deleted()) {
        ASSERT_EQ(x->Index(), -1);
      }
  }
}

// Whatever may change an operation's flag moves the flag's property revision (a write or
// removal on a top-level graphic, in any case of the name) or the operations' method
// revision (a graphic joining with its properties, undo putting one back); nothing else
// moves either.
TEST(Graphics, PropertyRevisionMovesWithItsOwnPropertyOnly) {
  // The name is spelled once here, and one case below writes it in lower case to show that both
  // spellings reach the same revision.
  constexpr const char* kFlag = "CAM_BlockSetActive";
  struct Change {
    const char* what;
    std::function<void(Drawing&, const GraphicPtr& op)> apply;
    bool moves;
  };
  const std::vector<Change> changes = {
      {"write it", [](Drawing&, auto& op) { op->SetProperty(kFlag, int32_t{1}); }, true},
      {"write it in another case", [](Drawing&, auto& op) { op->SetProperty("cam_blocksetactive", int32_t{1}); }, true},
      {"write it unchanged", [](Drawing&, auto& op) { op->SetProperty(kFlag, int32_t{0}); }, true},
      {"remove it", [](Drawing&, auto& op) { op->Properties().Remove(kFlag); }, true},
      {"clear every property", [](Drawing&, auto& op) { op->Properties().Clear(); }, true},
      {"undo a write", [](Drawing& d, auto& op) {
         auto r = d.StartUndoRecord("Select");
         r->AddGraphic(op, UndoAction::Modified);
         op->SetProperty(kFlag, int32_t{1});
         r->Close();
         // Both revisions are noted after the write. Undo may move either of them, and a reader
         // that watches the pair notices both ways.
         const auto written = std::pair(d.Graphics().PropertyRevision(kFlag), d.Graphics().MethodRevision("CAM.Operation"));
         d.Undo();
         EXPECT_NE(std::pair(d.Graphics().PropertyRevision(kFlag), d.Graphics().MethodRevision("CAM.Operation")), written);
       }, true},
      {"add a graphic that has it", [](Drawing&, auto& op) { op->Duplicate(); }, true},
      {"write another property", [](Drawing&, auto& op) { op->SetProperty("Feed", 100.0); }, false},
      {"write it on a child", [](Drawing&, auto& op) { op->Graphics().Add(11)->SetProperty(kFlag, int32_t{1}); }, false},
      {"write it on a free graphic", [](Drawing& d, auto&) { d.AddFreeGraphic("CIRCLE")->SetProperty(kFlag, int32_t{1}); }, false},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    auto d = Drawing::Create();
    auto op = d->Graphics().Add("CAM.Operation");
    // The flag is written before the first revisions are read. The case that writes 0 again is
    // then a write of an equal value, which still has to move the revision.
    op->SetProperty(kFlag, int32_t{0});
    const uint64_t flag = d->Graphics().PropertyRevision(kFlag), ops = d->Graphics().MethodRevision("CAM.Operation");
    change.apply(*d, op);
    // One of the two revisions is enough. A graphic that joins with the flag already on it shows
    // in the method revision and need not touch that of the property.
    const bool moved = d->Graphics().PropertyRevision(kFlag) != flag || d->Graphics().MethodRevision("CAM.Operation") != ops;
    EXPECT_EQ(moved, change.moves);
  }
}

// A set's count is that of its live graphics after any mix of additions, removals,
// deletions, undeletions, graphics leaving the drawing and undo bringing them back, asked
// after each change or only now and then; and it holds what it lists, dead or alive.
TEST(GraphicSet, CountIsThatOfTheLiveGraphicsThroughRandomChanges) {
  auto d = Drawing::Create();
  auto set = d->CreateGraphicSet();
  std::vector<GraphicPtr> pool;
  // All graphics start in the drawing and none in the set. The pool keeps them alive through
  // deletions, so they can be picked at any later step.
  for (int i = 0; i < 30; ++i) pool.push_back(AddCircle(d->Graphics(), i, 0, 1));
  std::mt19937 random(20261220);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  for (int step = 0; step < 800; ++step) {
    const GraphicPtr g = pool[pick(pool.size())];
    switch (pick(7)) {
      case 0: set->AddGraphic(g); break;
      // The index is drawn from the set's own count, so this step asks for the count as well. The
      // test for an empty set keeps the random range valid.
      case 1: if (set->Count() > 0) set->Remove(static_cast<int32_t>(pick(static_cast<size_t>(set->Count())))); break;
      case 2: g->SetDeleted(!g->Deleted()); break;
      case 3:
        // A graphic that has left the drawing or is marked cannot be deleted again. It is recorded
        // before the deletion, so the Undo of a later step can bring it back.
        if (g->InDrawing() && !g->Deleted()) {
          auto r = d->StartUndoRecord("Delete");
          r->AddGraphic(g, UndoAction::Deleted);
          g->Delete();
          r->Close();
        }
        break;
      // There may be nothing to undo at this point, so the result is not checked.
      case 4: d->Undo(); break;
      // Clearing is kept rare, about once in 140 steps, as the set would otherwise seldom grow
      // large enough to test much.
      case 5: if (pick(20) == 0) set->Clear(); break;
      default: break;  // only the question
    }
    // The count is asked in about one step of three, so several changes can pile up between two
    // questions. A stored count that misses one of them shows here.
    if (pick(3) == 0) {
      ASSERT_EQ(set->Count(), static_cast<int32_t>(set->Live().size())) << "step " << step;
    }
    // The comparison uses all listed graphics and not just the live ones: a graphic marked as
    // deleted, or one out of the drawing, is still held by the set.
    const bool listed = std::any_of(set->All().begin(), set->All().end(), [&](const GraphicPtr& x) { return x == g; });
    ASSERT_EQ(set->Holds(*g), listed) << "step " << step;
  }
  EXPECT_FALSE(set->Holds(*AddCircle(d->Graphics(), 0, 0, 1)));  // never listed
  ASSERT_EQ(set->Count(), static_cast<int32_t>(set->Live().size()));
}

TEST(Graphics, DuplicateCopiesChildrenWithNewIds) {
  auto d = Drawing::Create();
  auto op = d->Graphics().Add("CAM.Operation");
  op->SetProperty("ToolNumber", int32_t{3});
  auto traj = op->Graphics().Add("WFW50Polyline");
  traj->SetName("Trajectory");
  traj->Vertices().Add(1, 2, 3);
  // The copy takes the next place after the original, index 1 here, and its subtree gets new IDs
  // that the drawing can look up.
  auto copy = op->Duplicate();
  EXPECT_NE(copy->ID(), op->ID());
  EXPECT_EQ(copy->Index(), 1);
  EXPECT_EQ(copy->GetProperty("ToolNumber"), com::Variant(int32_t{3}));
  auto copyTraj = copy->Graphics().Find("Trajectory");
  ASSERT_NE(copyTraj, nullptr);
  EXPECT_NE(copyTraj->ID(), traj->ID());
  EXPECT_EQ(copyTraj->Vertices().Point(0), (Point3{1, 2, 3}));
  EXPECT_EQ(d->GraphicByID(copyTraj->ID()), copyTraj);
}

TEST(Graphics, DeleteTakesTheSubtreeOutOfTheDrawing) {
  auto d = Drawing::Create();
  auto op = d->Graphics().Add("CAM.Operation");
  auto traj = op->Graphics().Add("WFW50Polyline");
  d->Selection().AddGraphic(op);
  d->SetHighlight(op);
  // Unlike the mark set by SetDeleted, Delete takes the graphic and its children out of the
  // drawing. The selection and the highlight must let go of it too, or they would point at
  // something outside the drawing.
  op->Delete();
  EXPECT_EQ(d->Graphics().Count(), 0);
  EXPECT_EQ(d->GraphicByID(op->ID()), nullptr);
  EXPECT_EQ(d->GraphicByID(traj->ID()), nullptr);
  EXPECT_EQ(op->Drawing(), nullptr);
  EXPECT_EQ(d->Selection().Count(), 0);
  EXPECT_EQ(d->Highlight(), nullptr);
}

TEST(Graphics, GraphicsOutlivingTheirDrawingAreInert) {
  GraphicPtr kept, child;
  {
    // The drawing ends with this block, although graphics of it are still held outside. Holding a
    // graphic does not keep its drawing alive.
    auto d = Drawing::Create();
    kept = d->Graphics().Add("CAM.Operation");
    child = kept->Graphics().Add("WFW50Polyline");
    child->Vertices().Add(1, 1, 0);
  }
  EXPECT_EQ(kept->Drawing(), nullptr);
  // A lookup without a drawing answers null, while the calls below that add, remove or duplicate
  // throw.
  EXPECT_EQ(kept->Graphics().GraphicByID(child->ID()), nullptr);
  EXPECT_THROW(kept->Graphics().Add("ARC"), com::ComError);
  EXPECT_THROW(kept->Graphics().Remove(0), com::ComError);
  EXPECT_THROW(kept->Duplicate(), com::ComError);
  kept->Move(1, 0, 0);  // still a value: geometry works, nothing is told
  kept->Delete();
  // The parent's move still reached the child: (1, 1, 0) moved by 1 along x is (2, 1, 0). The
  // deletion after it leaves the vertices as they are.
  EXPECT_EQ(child->Vertices().Point(0), (Point3{2, 1, 0}));
}

TEST(Properties, OrderedTypedAndCaseInsensitive) {
  auto d = Drawing::Create();
  auto g = d->Graphics().Add("WFW50Polyline");
  g->SetProperty("Zeta", int16_t{2});
  g->SetProperty("Alpha", "text");
  // Writing under another spelling replaces the value and its type, here a 16-bit integer by a
  // double. The place in the order and the first spelling "Zeta" stay.
  g->SetProperty("zeta", 2.5);
  auto& p = g->Properties();
  ASSERT_EQ(p.Count(), 3);  // every graphic starts with an empty text "Info"
  EXPECT_EQ(p.Item(0)->Name(), "Info");
  EXPECT_EQ(p.Value("info"), com::Variant(""));
  EXPECT_EQ(p.Item(1)->Name(), "Zeta");
  EXPECT_EQ(p.Value("ZETA").Type(), com::VarType::R8);
  EXPECT_THROW(p.Item("Missing"), com::ComError);
  // SetValue writes to a property that exists and throws for a missing one, whereas SetProperty
  // creates it. For reading, Item throws and Get answers an empty variant.
  EXPECT_THROW(p.SetValue("Missing", int32_t{1}), com::ComError);
  EXPECT_FALSE(p.Has("Missing"));  // a failed write creates nothing
  EXPECT_TRUE(p.Get("Missing").IsEmpty());
}

TEST(Properties, HostAttributesAnswerAsProperties) {
  auto d = Drawing::Create();
  auto g = d->Graphics().Add("WFW50Polyline");
  // "Layer" can be set though it is not in the list of properties, because the graphic itself
  // answers for it. The layer is made in the drawing if it is not there yet.
  g->Properties().SetValue("Layer", "CAMContours");
  g->Properties().SetValue("PenColor", int32_t{0xFF00FF});
  g->Properties().SetValue("PenWidth", int16_t{0});
  EXPECT_EQ(g->Layer(), "CAMContours");
  EXPECT_NE(d->Layers().Item("CAMContours"), nullptr);
  EXPECT_EQ(g->PenColor(), 0xFF00FF);
  // The width was written as a 16-bit integer but reads back as a double: an attribute keeps its
  // own type, unlike a listed property, which takes the type written.
  EXPECT_EQ(g->Properties().Value("PenWidth").Type(), com::VarType::R8);
  EXPECT_EQ(g->Properties().Value("RegenMethod"), com::Variant("WFW50Polyline"));
  EXPECT_EQ(g->Properties().Count(), 1);  // attributes are not listed; "Info" is
  // The ID can be read like an attribute but not written, as lookups depend on it.
  EXPECT_THROW(g->Properties().SetValue("ID", int32_t{5}), com::ComError);
}

struct QueryCase {
  const char* condition;
  std::vector<int> expected;  // indexes of the graphics below
};

TEST(Query, MatchesByValueAndType) {
  auto d = Drawing::Create();
  std::vector<GraphicPtr> g;
  for (int i = 0; i < 5; ++i) g.push_back(d->Graphics().Add(i < 2 ? "CAM.Operation" : "CAM_Tool"));
  // The same number is stored as an integer, a double and a text. "ToolNumber = 3" matches all
  // three, but "3.0" matches just the first two, since the text "3" is compared as text.
  g[0]->SetProperty("ToolNumber", int32_t{3});
  g[1]->SetProperty("ToolNumber", 3.0);
  g[2]->SetProperty("ToolNumber", "3");
  g[3]->SetProperty("Info", "CAM_Tool");
  // A Boolean true answers to "Selected = 1". "Selected = 0" finds only the graphic that has the
  // property, as a missing one does not count as 0.
  g[3]->SetProperty("Selected", true);
  g[4]->SetProperty("Selected", int16_t{0});
  std::vector<QueryCase> cases = {
      {"RegenMethod=CAM.Operation", {0, 1}},
      {"ToolNumber = 3", {0, 1, 2}},
      {"ToolNumber = 3.0", {0, 1}},
      {"Info = CAM_Tool", {3}},
      {"Info = cam_tool", {}},
      {"Selected = 1", {3}},
      {"Selected = 0", {4}},
      {"Missing = ", {}},
  };
  for (const auto& c : cases) {
    auto set = d->Graphics().Query(c.condition);
    // The found graphics are turned back into their numbers in the order of the set, so the
    // comparison checks the order as well as the members.
    std::vector<int> got;
    for (int i = 0; i < set->Count(); ++i)
      for (int k = 0; k < 5; ++k)
        if (set->Item(i) == g[static_cast<size_t>(k)]) got.push_back(k);
    EXPECT_EQ(got, c.expected) << c.condition;
  }
  EXPECT_THROW(d->Graphics().Query("no condition"), com::ComError);
}

// Compares in x and y only; the z range of the box is not checked here.
void ExpectBox(const Box3& b, double x0, double y0, double x1, double y1) {
  EXPECT_NEAR(b.min.x, x0, 1e-9);
  EXPECT_NEAR(b.min.y, y0, 1e-9);
  EXPECT_NEAR(b.max.x, x1, 1e-9);
  EXPECT_NEAR(b.max.y, y1, 1e-9);
}

TEST(Geometry, BoundingBoxesFollowTrueArcExtents) {
  auto d = Drawing::Create();
  // The box is the centre less and plus the radius: 1 - 3 and 2 - 3 to 1 + 3 and 2 + 3.
  ExpectBox(AddCircle(d->Graphics(), 1, 2, 3)->BoundingBox(), -2, -1, 4, 5);
  // A quarter arc from 0 to 90 degrees, and the long way round (clockwise).
  ExpectBox(AddArc(d->Graphics(), 0, 0, 2, 0, kPi / 2)->BoundingBox(), 0, 0, 2, 2);
  // Clockwise from 0 to 90 degrees runs through 270 and 180, so the box reaches -2 on both axes.
  ExpectBox(AddArc(d->Graphics(), 0, 0, 2, 0, kPi / 2, false)->BoundingBox(), -2, -2, 2, 2);
  // A slot: two lines and a half circle bulging to the right.
  PolylineBuilder b(d->Graphics());
  // The arc runs counter-clockwise about (10, 2) and passes through (12, 2), a point that is no
  // vertex. A box made from the end points alone would stop at x = 10.
  b.MoveTo(0, 0).LineTo(10, 0).ArcTo(10, 4, 10, 2, true).LineTo(0, 4);
  ExpectBox(b.Graphic()->BoundingBox(), 0, 0, 12, 4);
  PolylineBuilder cw(d->Graphics());
  // The same ends joined clockwise pass through (8, 2), so the box now grows to the left.
  cw.MoveTo(10, 0).ArcTo(10, 4, 10, 2, false);
  ExpectBox(cw.Graphic()->BoundingBox(), 8, 0, 10, 4);
}

TEST(Geometry, MoveAndRotateTransformVerticesAndChildren) {
  auto d = Drawing::Create();
  auto rect = AddRectangle(d->Graphics(), 0, 0, 2, 1);
  auto child = rect->Graphics().AddPoint(1, 1, 0);
  rect->SetReferenceVertex(Point3{0, 0, 0});
  rect->Move(1, 2, 3);
  // Vertex 2 is the corner (2, 1, 0), which the shift by (1, 2, 3) takes to (3, 3, 3). Children
  // and the reference vertex have to go along.
  EXPECT_EQ(rect->Vertices().Point(2), (Point3{3, 3, 3}));
  EXPECT_EQ(child->Vertices().Point(0), (Point3{2, 3, 3}));
  EXPECT_EQ(*rect->ReferenceVertex(), (Point3{1, 2, 3}));
  rect->Rotate(kPi / 2, 0, 0, 1, 1, 2, 3);  // about its first corner
  Point3 p = rect->Vertices().Point(1);     // was (3, 2, 3)
  // The corner lies 2 to the right of the centre (1, 2). A quarter turn puts it 2 above, at (1,
  // 4).
  EXPECT_NEAR(p.x, 1, 1e-12);
  EXPECT_NEAR(p.y, 4, 1e-12);
  ExpectBox(rect->BoundingBox(), 0, 2, 1, 4);
}

TEST(Geometry, TheReferencePointIsTheReferenceVertexElseTheFirstVertexElseAChildsByName) {
  auto d = Drawing::Create();
  auto rect = AddRectangle(d->Graphics(), 4, 5, 8, 9);
  auto group = host::testing::AddGroup(d->Graphics());
  group->Graphics().AddPoint(7, 3, 0);
  auto empty = d->Graphics().Add(11);
  struct Case {
    GraphicPtr g;
    std::optional<Point3> expected;
  };
  // The cases follow the fallbacks: a graphic with vertices gives its first one, a group without
  // any gives its child's, and an empty graphic gives none.
  for (const auto& c : {Case{rect, Point3{4, 5, 0}}, Case{group, Point3{7, 3, 0}}, Case{empty, std::nullopt}}) {
    EXPECT_EQ(ReferencePoint(*c.g, true), c.expected);
    std::vector<com::Variant> args{com::Variant(true)};
    if (!c.expected) {
      // Where the function answers with an empty optional, the call by name has no such value to
      // return and throws instead.
      EXPECT_THROW(c.g->Invoke("ReferencePoint", com::InvokeKind::Method, args), com::ComError);
      continue;
    }
    auto v = c.g->Invoke("ReferencePoint", com::InvokeKind::Method, args).ToObjectAs<Vertex>();
    ASSERT_TRUE(v);
    EXPECT_EQ((Point3{v->X(), v->Y(), v->Z()}), *c.expected);
  }
  rect->SetReferenceVertex(Point3{1, 2, 0});
  // The reference vertex, once set, goes before the first vertex (4, 5, 0).
  EXPECT_EQ(ReferencePoint(*rect, false), (Point3{1, 2, 0}));
  rect->SetMatrix(Matrix4::Translation(10, 0, 0));
  // The second argument chooses world coordinates: the matrix shifts 1 to 11, while the graphic's
  // own coordinates stay at 1.
  EXPECT_EQ(ReferencePoint(*rect, true), (Point3{11, 2, 0}));
  EXPECT_EQ(ReferencePoint(*rect, false), (Point3{1, 2, 0}));
}

TEST(Geometry, WorldCoordinatesGoThroughTheMatrix) {
  auto d = Drawing::Create();
  auto g = d->Graphics().Add("WFW50Polyline");
  g->SetMatrix(Matrix4::Translation(10, 0, 0));
  g->Vertices().Add(1, 1, 0);
  auto& v = g->Vertices();
  EXPECT_EQ(v.Point(0), (Point3{1, 1, 0}));
  v.SetWorldCoordinates(true);
  EXPECT_EQ(v.Point(0), (Point3{11, 1, 0}));
  // In world mode, values are written as well as read through the matrix: world 12 less the shift
  // of 10 is stored as 2.
  v.Item(0)->SetX(12);
  v.SetWorldCoordinates(false);
  EXPECT_EQ(v.Point(0), (Point3{2, 1, 0}));
  g->Move(1, 0, 0);  // a graphic with a matrix moves by its matrix
  // The shift in x stands in row 0, column 3 and goes from 10 to 11. The stored vertex stays at 2,
  // so the box lies at 2 + 11 = 13.
  EXPECT_EQ(g->Matrix().At(0, 3), 11);
  ExpectBox(g->BoundingBox(), 13, 1, 13, 1);
}

TEST(Geometry, VertexInWorldCoordinatesUnderASingularMatrixIsRefusedWhole) {
  auto d = Drawing::Create();
  auto g = d->Graphics().Add("WFW50Polyline");
  g->Vertices().Add(1, 1, 0);
  Matrix4 flat;
  flat.At(2, 2) = 0;  // everything squashed into the XY plane: no inverse
  g->SetMatrix(flat);
  g->Vertices().SetWorldCoordinates(true);
  // A world point has to go through the inverse matrix to be stored, and this matrix has none. The
  // count and the first vertex show that no part of the new one was kept.
  EXPECT_THROW(g->Vertices().Add(5, 5, 5), com::ComError);
  ASSERT_EQ(g->Vertices().Count(), 1);
  EXPECT_EQ(g->Vertices().Data()[0], (VertexData{1, 1, 0, VertexPenDown | VertexSelectable}));
}

// Appending rows at once gives the vertices that one Add each gives, in world coordinates
// through a turned and shifted matrix too.
TEST(Geometry, AppendedVerticesAreThoseOfOneAddEach) {
  const std::vector<VertexData> rows = {{1, 2, 0, VertexPenDown | VertexSelectable},
                                        {3, -1, 0.5, VertexArcControl},
                                        {-2, 4, 1, VertexPenDown | VertexFlag5 | 0x40u}};
  for (const bool world : {false, true}) {
    auto d = Drawing::Create();
    auto one = d->Graphics().Add("WFW50Polyline");
    auto many = d->Graphics().Add("WFW50Polyline");
    for (const auto& g : {one, many}) {
      // The matrix both turns and shifts, so a conversion that left out either part, or mixed up
      // their order, would give other coordinates.
      g->SetMatrix(Matrix4::Rotation(0.7, {0, 0, 1}, {5, 1, 0}) * Matrix4::Translation(2, 3, 0));
      // This vertex goes in before world mode is set, so Append has to add after existing data.
      // With the three rows, that makes four vertices.
      g->Vertices().Add(9, 9, 0);
      g->Vertices().SetWorldCoordinates(world);
    }
    for (const auto& r : rows)
      one->Vertices().Add(r.x, r.y, r.z, r.flags & VertexPenDown, r.flags & VertexSelectable,
                          r.flags & VertexArcControl, r.flags & VertexFlag3, r.flags & VertexFlag4,
                          r.flags & VertexFlag5);
    many->Vertices().Append(rows);
    ASSERT_EQ(many->Vertices().Count(), 4) << world;
    for (int32_t i = 0; i < 4; ++i) {
      const VertexData& a = one->Vertices().Data()[static_cast<size_t>(i)];
      const VertexData& b = many->Vertices().Data()[static_cast<size_t>(i)];
      EXPECT_EQ(a.flags, b.flags) << world << " vertex " << i;
      // Coordinates are compared with a tolerance, as the two ways may round differently, but the
      // flags have to be equal.
      EXPECT_NEAR(a.x, b.x, 1e-12) << world << " vertex " << i;
      EXPECT_NEAR(a.y, b.y, 1e-12) << world << " vertex " << i;
      EXPECT_NEAR(a.z, b.z, 1e-12) << world << " vertex " << i;
    }
  }
}

TEST(Geometry, VerticesAppendedUnderASingularMatrixAreRefusedAll) {
  auto d = Drawing::Create();
  auto g = d->Graphics().Add("WFW50Polyline");
  g->Vertices().Add(1, 1, 0);
  Matrix4 flat;
  flat.At(2, 2) = 0;
  g->SetMatrix(flat);
  g->Vertices().SetWorldCoordinates(true);
  const std::vector<VertexData> rows = {{5, 5, 5}, {6, 6, 6}};
  EXPECT_THROW(g->Vertices().Append(rows), com::ComError);
  // None of the rows may stay behind: the count is still that of the vertex added before the
  // matrix.
  EXPECT_EQ(g->Vertices().Count(), 1);
}

TEST(Geometry, ArcParameters) {
  auto d = Drawing::Create();
  auto c = AddCircle(d->Graphics(), 1, 2, 3);
  auto a = c->ArcParameters();
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[1], 2);
  EXPECT_EQ(a[6], 1);
  EXPECT_EQ(a[9], 1);
  auto arc = AddArc(d->Graphics(), 0, 0, 1, kPi / 2, kPi, false);  // clockwise 90 -> 180
  auto p = arc->ArcParameters();
  // Clockwise from 90 to 180 degrees sweeps 270 degrees. Read the other way, that is 180 to 450,
  // so the end angle stays larger than the start. Entry 9 is 0 for this clockwise arc and 1 for
  // the circle.
  EXPECT_NEAR(p[7], kPi, 1e-9);  // the same arc counter-clockwise: 180 -> 450 degrees
  EXPECT_NEAR(p[8], 2.5 * kPi, 1e-9);
  EXPECT_EQ(p[9], 0);
  EXPECT_THROW(d->Graphics().Add("TEXT")->ArcParameters(), com::ComError);
}

TEST(Drawing, SetsLayersViewsAndProperties) {
  auto d = Drawing::Create();
  auto a = d->Graphics().Add("CAM.PART");
  auto named = d->GraphicSets().Add("CAMParts", int16_t{1});
  // Adding a set under a name already in use returns the existing set.
  EXPECT_EQ(d->GraphicSets().Add("CAMParts"), named);
  named->AddGraphic(a);
  named->AddGraphic(a);
  // A set does not filter out repeats: the same graphic added twice counts twice.
  EXPECT_EQ(named->Count(), 2);
  named->Clear();
  EXPECT_EQ(d->Graphics().Count(), 1);  // clearing keeps the graphics
  EXPECT_EQ(d->GraphicSets().Item("Missing"), nullptr);

  auto contours = d->Layers().Add("CAMContours", true, true);
  auto hidden = d->Layers().Add("CAMHideContours", false, false);
  EXPECT_FALSE(hidden->Visible());
  // The flags of a second Add are ignored: the layer that exists is returned and stays visible.
  EXPECT_EQ(d->Layers().Add("CAMContours", false, false), contours);
  EXPECT_TRUE(contours->Visible());
  EXPECT_EQ(d->Layers().Item("camcontours"), nullptr);  // exact names

  auto v = d->ActiveView();
  v->SetWindow(200, 100, 0.5);
  v->SetViewMatrix(Matrix4::Translation(-10, -20, 0));
  Point3 world = v->ViewToWorld(v->WindowToView(150, 25));
  // The pixel is 50 right of the middle and 25 above it, which at 0.5 makes (25, 12.5) in the
  // view. Undoing the shift by (-10, -20) gives (35, 32.5).
  EXPECT_EQ(world, (Point3{35, 32.5, 0}));
  double px = 0, py = 0;
  v->ViewToWindow(v->WorldToView(world), px, py);
  EXPECT_EQ(px, 150);
  EXPECT_EQ(py, 25);

  d->Properties().Set("$LUNITSYS", int16_t{2});
  d->Properties().Set("LinearUnitName", "mm");
  // Names of drawing properties are found in any case, unlike the layer names above.
  EXPECT_EQ(d->Properties().Value("linearunitname"), com::Variant("mm"));
}

TEST(Application, DrawingsEventsAndObjectCreation) {
  struct Sink : IApplicationEvents {
    std::vector<std::string> seen;
    void OnDrawingNew(const std::shared_ptr<Drawing>&) override { seen.push_back("new"); }
    void OnDrawingActivate(const std::shared_ptr<Drawing>&) override { seen.push_back("activate"); }
    void OnGraphicAdded(const std::shared_ptr<Graphic>& g) override { seen.push_back("added " + g->TypeName()); }
    void OnSelectionChange(const std::shared_ptr<Drawing>&) override { seen.push_back("selection"); }
  };
  auto app = Application::Create();
  auto sink = std::make_shared<Sink>();
  // The mask leaves out activation. The new drawing does become active, but the sink, which would
  // note "activate", must not be told.
  uint32_t cookie = app->Connect(sink, EventDrawingNew | EventGraphicAdded | EventSelectionChange);
  auto d = app->NewDrawing();
  EXPECT_EQ(app->ActiveDrawing(), d);
  auto g = d->Graphics().Add("ARC");
  d->Selection().AddGraphic(g);
  EXPECT_EQ(g->Application(), app);
  EXPECT_EQ(sink->seen, (std::vector<std::string>{"new", "added ARC", "selection"}));
  EXPECT_TRUE(app->Disconnect(cookie));
  d->Graphics().Add("ARC");
  // After Disconnect, the second arc must add nothing to the three events seen so far.
  EXPECT_EQ(sink->seen.size(), 3u);
  try {
    // The error code is checked as well as the type, so a plain throw assertion would not do. FAIL
    // catches the case where nothing is thrown.
    app->CreateObject("No.SuchClass");
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.Hr(), com::REGDB_E_CLASSNOTREG);
  }
  app->CloseDrawing(d);
  // With its last drawing closed, the application has no active one and answers null.
  EXPECT_EQ(app->ActiveDrawing(), nullptr);
}

}  // namespace

namespace {

TEST(ViewCamera, StaysInStepWithTheViewMatrix) {
  auto app = Application::Create();
  auto d = app->NewDrawing();
  auto view = d->ActiveView();
  ASSERT_NE(view, nullptr);
  auto camera = view->Camera();
  EXPECT_EQ(camera, view->Camera());
  camera->Set({10, 0, 0}, {0, 0, 0}, {0, 0, 1});  // looking along -x, z up
  // Compares with a tolerance, since the camera's points may carry rounding errors from the view
  // matrix.
  auto near = [](Point3 a, Point3 b) {
    return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
  };
  EXPECT_TRUE(near(camera->Eye(), {10, 0, 0}));
  EXPECT_TRUE(near(camera->Target(), {0, 0, 0}));
  EXPECT_TRUE(near(camera->Up(), {0, 0, 1}));
  // The direction has length 1, although eye and target are 10 apart.
  EXPECT_TRUE(near(view->CameraDirection(), {-1, 0, 0}));
  // The target lies at the view's origin and the up direction points up on screen.
  EXPECT_TRUE(near(view->WorldToView({0, 0, 5}), {0, 5, 0}));
  // A view matrix set directly moves the camera with it.
  view->SetViewMatrix(Matrix4::Translation(-1, -2, -3));
  // The target is the world point that lands on the view's origin. A shift by (-1, -2, -3) brings
  // (1, 2, 3) there.
  EXPECT_TRUE(near(camera->Target(), {1, 2, 3}));
  const Matrix4 before = view->ViewMatrix();
  // An eye equal to the target gives no direction to look in, and in the next call the up vector
  // lies along the line of sight. Both are refused, and the view matrix must stay as it was.
  EXPECT_THROW(camera->Set({1, 1, 1}, {1, 1, 1}, {0, 0, 1}), com::ComError);
  EXPECT_THROW(camera->Set({0, 0, 5}, {0, 0, 0}, {0, 0, 1}), com::ComError);
  EXPECT_EQ(view->ViewMatrix(), before);
}

}  // namespace
