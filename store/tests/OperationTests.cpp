// Operation and part members: contours, toolpath, visibility, regeneration through the
// engine and the stock kept by the 3D boolean server (both fakes in the factory).
#include <functional>

#include "CAMProps.h"
#include "StoreFixture.h"

namespace jobstore::testing {
namespace {

using com::Variant;
using host::GraphicPtr;
using host::testing::AddRectangle;

// An engine that records what the store asks of it.
struct FakeEngine : com::Object {
  // Static, since the registered factory makes its own engine and a test holds no pointer to it.
  // The values outlive an engine, so a test starts from Reset.
  static inline int updates = 0;
  static inline bool answer = true;
  static inline Variant useUndo;
  static inline std::shared_ptr<com::Object> lastBlockSet;
  static inline Variant lastUpdToolPath;
  Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) override {
    if (name == "UseUndo" && kind == com::InvokeKind::PropertyPut) {
      useUndo = args[0];
      return {};
    }
    // args[0] is the operation itself and args[1] the first flag of Update; the second flag
    // arrives earlier as the UseUndo property.
    if (name == "UpdateBlockSet") {
      ++updates;
      lastBlockSet = args[0].ToObject();
      lastUpdToolPath = args[1];
      return Variant(answer);
    }
    return com::Object::Invoke(name, kind, args);
  }
  // Dropping lastBlockSet matters beyond the comparison: a static shared pointer would keep the
  // operation of an earlier test alive.
  static void Reset() {
    updates = 0;
    answer = true;
    useUndo = Variant();
    lastBlockSet.reset();
  }
};

// A boolean server whose solids carry their volume as a property: a union is a new free
// graphic holding the sum.
struct FakeBoolean3D : com::Object {
  // Static so that a test can switch it from outside, while the two switches below belong to one
  // server and start off.
  static inline bool answerNothing = false;
  bool a = false, b = false;
  Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) override {
    if (kind == com::InvokeKind::PropertyPut && (name == "SwitchA" || name == "SwitchB")) {
      (name == "SwitchA" ? a : b) = args[0].ToBool();
      return {};
    }
    if (name == "Union") {
      // Both switches must have been put to true before Union. Otherwise, or with answerNothing,
      // the caller gets a Variant holding a null object, not an exception.
      if (answerNothing || !a || !b) return Variant(std::shared_ptr<com::Object>());
      auto x = args[0].ToObjectAs<host::Graphic>(), y = args[1].ToObjectAs<host::Graphic>();
      auto solid = x->Drawing()->AddFreeGraphic("WFW60ACISSOLID");
      // Only the sum is stored; the operands stay as they are in the drawing. Removing the old
      // solids is therefore left to the caller, which is what the blank test checks.
      solid->SetProperty("Volume", Variant(x->GetProperty("Volume").ToDouble() +
                                           y->GetProperty("Volume").ToDouble()));
      return Variant(std::static_pointer_cast<com::Object>(solid));
    }
    return com::Object::Invoke(name, kind, args);
  }
};

// Fixture for the tests below. The engine's static records are reset in the constructor, so the
// counts begin at zero for each test whatever ran before it.
class Operations : public StoreTest {
 protected:
  Operations() { FakeEngine::Reset(); }
  // Looks at the live direct children only, not deeper. The result is a separate vector holding
  // its own pointers, so a caller may delete the graphics while looping over it.
  std::vector<GraphicPtr> Named(const GraphicPtr& g, const char* name) {
    std::vector<GraphicPtr> out;
    for (const auto& c : g->Graphics().Live())
      if (c->Name() == name) out.push_back(c);
    return out;
  }
  // A free toolpath group whose first child starts at (x, y, z).
  GraphicPtr Toolpath(double x, double y, double z) {
    auto t = d_->AddFreeGraphic("GRAPHIC", 7);
    // One move and one line give a single child with two vertices, the counts the toolpath test
    // expects back from GetToolPathGraphics.
    host::testing::PolylineBuilder(t->Graphics()).MoveTo(x, y, z).LineTo(x + 10, y, z);
    return t;
  }
};

TEST_F(Operations, UpdateCallsTheEngineOfTheOperationType) {
  // The registration lasts as long as this local, so the engine can be made until the test ends.
  // The type "MillingPocket" leads to this engine, as "PocketMilling" does in later tests.
  com::ObjectFactory::ScopedRegistration reg("NcPocketMill.MillPocket", "",
                                             [] { return std::make_shared<FakeEngine>(); });
  auto op = AddOperation("MillingPocket", 1, {AddRectangle(d_->Graphics(), 0, 0, 10, 10)});
  // The two flags differ on purpose: if Update passed them on in the wrong order, useUndo would
  // read true and lastUpdToolPath false.
  EXPECT_TRUE(op->Update(true, false));
  EXPECT_EQ(FakeEngine::updates, 1);
  EXPECT_EQ(FakeEngine::useUndo, Variant(false));
  // Compares pointers: the engine must receive the very operation object, not another wrapper
  // around the same graphic.
  EXPECT_EQ(FakeEngine::lastBlockSet, op);
  EXPECT_EQ(FakeEngine::lastUpdToolPath, Variant(true));
  FakeEngine::answer = false;
  EXPECT_FALSE(op->Update(false, true));
  EXPECT_EQ(FakeEngine::useUndo, Variant(true));
  EXPECT_EQ(store_->GetBlockSetsCount(), 1);  // a failed regeneration keeps the operation
  EXPECT_EQ(op->Index(), 0);
  // An engine that ran and answered false shows no message box, unlike an engine that cannot be
  // made, which the next test covers.
  EXPECT_TRUE(sink_->Boxes().empty());
}

TEST_F(Operations, UpdateWithoutAnEngineShowsOneMessageNamingIt) {
  // No engine is registered in this test, so making one for this type fails and Update has to
  // report it.
  auto op = AddOperation("Drilling", 1, {AddRectangle(d_->Graphics(), 0, 0, 10, 10)});
  EXPECT_FALSE(op->Update(true, false));
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_NE(sink_->Boxes()[0].request.text.find("NcDrilling.Drill"), std::string::npos);
  EXPECT_EQ(sink_->Boxes()[0].request.title, "NcJobStore.CAMBlockSet_Update");
  // The lower-case type ends in a message as well. The boxes are not cleared in between, so a
  // count of 2 means one more for this call.
  op->SetPropertyByName("OperationType", Variant("drilling"));
  EXPECT_FALSE(op->Update(true, false));
  EXPECT_EQ(sink_->Boxes().size(), 2u);
  EXPECT_EQ(store_->GetBlockSetsCount(), 1);
}

// What the drawing lacks stops the operation before its engine is made: its type, tool, part
// or contour list missing; the cause is kept on the operation and shown once. A contour list
// naming a graphic that is not in the drawing (deleted, never there, no number) is named as
// well, for the program and the opened drawing to refuse; a regeneration still reaches the
// engine, which computes from the contours left (a tie drops a deleted one). An operation in
// order names nothing.
TEST_F(Operations, WhatTheDrawingLacksOrNamesInVainIsNamedAndALackingValueStopsUpdate) {
  com::ObjectFactory::ScopedRegistration reg("NcPocketMill.MillPocket", "",
                                             [] { return std::make_shared<FakeEngine>(); });
  // The part has to exist before the operations: one without CAM_PartID is refused, and each case
  // below is meant to spoil just one value of an otherwise complete operation.
  AddPart();
  auto kept = AddRectangle(d_->Graphics(), 0, 0, 10, 10),
       gone = AddRectangle(d_->Graphics(), 20, 0, 30, 10);
  // Both IDs are read while the graphics are live; the deleted one's number is still needed
  // afterwards to build a list that names it.
  const std::string live = std::to_string(kept->ID()), deleted = std::to_string(gone->ID());
  gone->Delete();
  // A list is graphic IDs each ended by a colon. The unusable entry comes first in one case and
  // second in the others, so the check must go through the whole list. The reason is matched as a
  // part of the refusal, so some rows hold only its end.
  const struct {
    const char* key;
    std::optional<std::string> list;  // the contour list set; nothing: `key` removed
    std::string reason;
    bool stopsUpdate;
  } cases[] = {
      {"OperationType", std::nullopt, "holds no value of OperationType.", true},
      {"ToolNumber", std::nullopt, "The PocketMilling operation holds no value of ToolNumber",
       true},
      {"CAM_PartID", std::nullopt, "The PocketMilling operation holds no value of CAM_PartID",
       true},
      {"CAM_CtrGrs", std::nullopt, "The PocketMilling operation holds no value of CAM_CtrGrs",
       true},
      {"CAM_CtrGrs", "999:" + live + ":",
       "The PocketMilling operation's contour list CAM_CtrGrs names graphic \"999\", which is not "
       "in the drawing.",
       false},
      {"CAM_CtrGrs", live + ":" + deleted + ":",
       "names graphic \"" + deleted + "\", which is not in the drawing.", false},
      {"CAM_CtrGrs", live + ":abc:", "names graphic \"abc\", which is not in the drawing.", false},
      {"CAM_CtrGrs", live + ":-3:", "names graphic \"-3\", which is not in the drawing.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // Clearing the engine records and the boxes per case makes the counts below absolute: 0 or 1
    // update, and one box.
    FakeEngine::Reset();
    sink_->Clear();
    // A fresh operation per case, so a property removed or overwritten in one row does not reach
    // the next.
    auto op = AddOperation("PocketMilling", 1, {kept});
    if (c.list)
      op->GetGraphic()->SetProperty(c.key, Variant(*c.list));
    else
      op->GetGraphic()->Properties().Remove(c.key);
    // Asked before Update, so the refusal must come from the stored values alone. Update is then
    // expected to keep exactly this text.
    const auto refusal = op->StoredReferenceRefusal();
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find(c.reason), std::string::npos) << *refusal;
    // Reset left the engine answering true, so Update succeeds whenever the engine is reached: a
    // list with an unusable entry gives true and one engine call, a missing value gives false and
    // none.
    EXPECT_EQ(op->Update(true, false), !c.stopsUpdate);
    EXPECT_EQ(FakeEngine::updates, c.stopsUpdate ? 0 : 1);
    // What follows concerns stopped updates only; the other rows have just succeeded and have no
    // cause to compare.
    if (!c.stopsUpdate) continue;
    ASSERT_TRUE(op->UpdateFailure());
    // The same words must appear in the failure object and in the CAM_UpdateFailure property, and
    // they are shown in one box, not one per place.
    EXPECT_EQ(op->UpdateFailure()->Text(), *refusal);
    EXPECT_EQ(op->GetPropertyByName("CAM_UpdateFailure"), Variant(*refusal));
    EXPECT_EQ(sink_->Boxes().size(), 1u);
  }
  FakeEngine::Reset();
  auto op = AddOperation("PocketMilling", 1, {kept});
  // Blanks around an ID and an empty entry are tolerated: with ID 12 the list is " 12 ::", which
  // must read as graphic 12 alone and not as an unknown graphic with an empty name.
  op->GetGraphic()->SetProperty("CAM_CtrGrs", Variant(" " + live + " ::"));
  EXPECT_EQ(op->StoredReferenceRefusal(), std::nullopt);
  EXPECT_TRUE(op->Update(true, false));
  EXPECT_EQ(FakeEngine::updates, 1);
}

// An engine whose regeneration fails and that answers the questions after it as a test says.
struct FailingEngine : com::Object {
  // The answer to LastFailure and CheckFailure: a text, or a failure raised with its code.
  static inline std::function<Variant(std::string_view)> answer;
  // UseUndo is accepted and dropped because Update puts it before regenerating; raising there
  // would end the call before the failure under test.
  Variant Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) override {
    if (name == "UseUndo" && kind == com::InvokeKind::PropertyPut) return {};
    if (name == "UpdateBlockSet") return Variant(false);
    // With no answer set the call falls through to the base object, which stands for an engine
    // that does not know these two names.
    if ((name == "LastFailure" || name == "CheckFailure") && answer) return answer(name);
    return com::Object::Invoke(name, kind, args);
  }
};

// A failed regeneration keeps the cause the engine gives; an engine without the questions
// gives none and the operation is marked with its kind, while a question that fails for any
// other reason gives that reason as the cause rather than none.
TEST_F(Operations, AFailedUpdateKeepsTheEnginesCauseAndAFailedQuestionIsACauseToo) {
  com::ObjectFactory::ScopedRegistration reg("NcPocketMill.MillPocket", "",
                                             [] { return std::make_shared<FailingEngine>(); });
  AddPart();
  auto contour = AddRectangle(d_->Graphics(), 0, 0, 10, 10);
  // The return type is written out because the body only throws: it would otherwise be deduced as
  // void, which does not fit a function returning Variant. The text is captured as a pointer, so
  // it must be a literal or outlive the call.
  const auto raising = [](com::HRESULT hr, const char* text) {
    return [hr, text](std::string_view) -> Variant { throw com::ComError(hr, text, "engine"); };
  };
  const std::string computed = "Pocket Milling could not be computed from its contours and values";
  // cause is what UpdateFailure holds, mark what the CAM_UpdateFailure property reads. They part
  // when LastFailure gives nothing: "too deep" from CheckFailure becomes the mark, yet no failure
  // is kept. With neither answer the mark is the general sentence above.
  const struct {
    const char* what;
    std::function<Variant(std::string_view)> answer;
    std::optional<std::string> cause;  // the failure kept; nothing when none is
    std::string mark;
  } cases[] = {
      {"no such names", nullptr, std::nullopt, computed},
      {"member not found", raising(com::DISP_E_MEMBERNOTFOUND, "not here"), std::nullopt, computed},
      {"a cause",
       [](std::string_view n) { return Variant(n == "LastFailure" ? "the offset failed" : ""); },
       "the offset failed", "the offset failed"},
      {"only a check",
       [](std::string_view n) { return Variant(n == "CheckFailure" ? "too deep" : ""); },
       std::nullopt, "too deep"},
      {"the question fails", raising(com::E_FAIL, "the engine's state is lost"),
       "the engine's state is lost", "the engine's state is lost"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before Update, because the engine that reads it is made by the factory and cannot be
    // handed the answer directly.
    FailingEngine::answer = c.answer;
    auto op = AddOperation("PocketMilling", 1, {contour});
    EXPECT_FALSE(op->Update(true, false));
    if (c.cause) {
      ASSERT_TRUE(op->UpdateFailure());
      EXPECT_EQ(op->UpdateFailure()->Text(), *c.cause);
    } else {
      EXPECT_FALSE(op->UpdateFailure());
    }
    // Checked in both branches: a failed operation is marked even when UpdateFailure holds
    // nothing.
    EXPECT_EQ(op->GetPropertyByName("CAM_UpdateFailure"), Variant(c.mark));
  }
  // The function is static and would otherwise stay set for later users of this engine.
  FailingEngine::answer = nullptr;
}

TEST_F(Operations, AddBodyToPartLeavesExactlyOneBlankAndConsumesTheRemovedMaterial) {
  com::ObjectFactory::ScopedRegistration reg(kBoolean3DProgId, "",
                                             [] { return std::make_shared<FakeBoolean3D>(); });
  // Set here as well as at the end, since a failing ASSERT leaves the test early and would skip
  // the later line.
  FakeBoolean3D::answerNothing = false;
  auto part = AddPart();
  auto blank = Named(part->GetGraphic(), "PartBlank");
  ASSERT_EQ(blank.size(), 1u);
  // 100000 - 1000 = 99000. The removed solid below carries the missing 1000, so a correct union
  // comes back to the full box.
  blank[0]->SetProperty("Volume", Variant(100000.0 - 20 * 10 * 5));  // box minus a pocket
  auto op = AddOperation("PocketMilling", 1);
  auto removed = op->GetGraphic()->Graphics().Add("WFW60ACISSOLID");
  // The name is what marks this child as material to give back; the operation gets no other link
  // to it here.
  removed->SetName("RemovedMaterial");
  removed->SetProperty("Volume", Variant(20.0 * 10 * 5));

  // The union is 99000 + 1000 = 100000. The server only adds a free graphic, so the store must put
  // it under the part as PartBlank, set its layer and remove both old solids.
  ASSERT_TRUE(part->AddBodyToPart(op));
  blank = Named(part->GetGraphic(), "PartBlank");
  ASSERT_EQ(blank.size(), 1u);
  EXPECT_NEAR(blank[0]->GetProperty("Volume").ToDouble(), 100000.0, 1e-6 * 100000.0);
  EXPECT_EQ(blank[0]->Layer(), "CAMParts");
  EXPECT_TRUE(Named(op->GetGraphic(), "RemovedMaterial").empty());
  std::string after = host::testing::Snapshot(*d_);
  // The removed solid was used up by the first call, so a second one finds nothing to add and must
  // leave the drawing identical, which the snapshot shows.
  EXPECT_FALSE(part->AddBodyToPart(op));  // nothing is returned twice
  EXPECT_EQ(host::testing::Snapshot(*d_), after);

  // A union that gives nothing changes nothing.
  auto again = op->GetGraphic()->Graphics().Add("WFW60ACISSOLID");
  // This solid needs no Volume: the server answers with nothing before it reads one.
  again->SetName("RemovedMaterial");
  after = host::testing::Snapshot(*d_);
  FakeBoolean3D::answerNothing = true;
  EXPECT_FALSE(part->AddBodyToPart(op));
  EXPECT_EQ(host::testing::Snapshot(*d_), after);
  // The server works again from here, so the refusal in the next step can only come from the
  // missing blank. The solid added above is still there to be returned.
  FakeBoolean3D::answerNothing = false;

  // No blank: false and nothing changes.
  for (const auto& b : Named(part->GetGraphic(), "PartBlank")) b->Delete();
  after = host::testing::Snapshot(*d_);
  EXPECT_FALSE(part->AddBodyToPart(op));
  EXPECT_EQ(host::testing::Snapshot(*d_), after);
}

TEST_F(Operations, PartBlankOutlineForMillingAndLathe) {
  auto part = AddPart();
  auto blank = Named(part->GetGraphic(), "PartBlank");
  ASSERT_EQ(blank.size(), 1u);
  auto box = blank[0]->BoundingBox();
  EXPECT_EQ(box.min.x, 0);
  EXPECT_EQ(box.max.x, 100);
  EXPECT_EQ(box.max.y, 50);
  // A lathe job: the outline runs radially to half the width (the diameter).
  AddToolSet();
  // The control kind has to be set before the next write, because that write rebuilds the blanks
  // from the values held at that moment.
  store_->SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{1}));
  store_->SetPropertyByName("CAM_Create3DModel", Variant(false));  // rebuilds the blanks
  // Fetched again, because the pointer from before the rebuild need not be the blank that is now
  // under the part.
  blank = Named(part->GetGraphic(), "PartBlank");
  ASSERT_EQ(blank.size(), 1u);
  // The width of 50 is taken as a diameter, so the outline reaches 50 / 2 = 25 in y.
  EXPECT_EQ(blank[0]->BoundingBox().max.y, 25);
  // Another blank type builds no body.
  part->SetPropertyByName("CAM_PartBlankBodyType", Variant(int32_t{3}));
  // The value is already false; the write itself sets off the rebuild, so it must not be skipped
  // as unchanged.
  store_->SetPropertyByName("CAM_Create3DModel", Variant(false));
  EXPECT_TRUE(Named(part->GetGraphic(), "PartBlank").empty());
}

TEST_F(Operations, ToolpathReplacesTheOldOneAndSetsTheBasePoint) {
  auto op = AddOperation("Milling", 1);
  op->AddToolPathGraphic(Toolpath(1, 1, 1));
  op->AddToolPathGraphic(Toolpath(12.5, -3, 7));
  auto g = op->GetGraphic();
  auto traj = Named(g, "Trajectory");
  // Two toolpaths were added and one is left: the second replaces the first instead of joining it.
  ASSERT_EQ(traj.size(), 1u);
  EXPECT_EQ(traj[0]->Layer(), "CAMToolPaths");
  EXPECT_EQ(op->GetPropertyByName("XBase"), Variant(12.5));
  EXPECT_EQ(op->GetPropertyByName("YBase"), Variant(-3.0));
  // The toolpath starts at z = 7, but the base point takes only x and y from it and keeps z at 0;
  // the reference vertex below follows the same rule.
  EXPECT_EQ(op->GetPropertyByName("ZBase"), Variant(0.0));
  ASSERT_TRUE(g->ReferenceVertex());
  EXPECT_EQ(*g->ReferenceVertex(), (host::Point3{12.5, -3, 0}));
  auto children = op->GetToolPathGraphics();
  ASSERT_TRUE(children);
  EXPECT_EQ(children->Count(), 1);
  EXPECT_EQ(children->Item(0)->Vertices().Count(), 2);

  // The flag is set before the toolpath is added, so the new one must go straight to the hidden
  // layer.
  op->SetPropertyByName("ShowTrajectory", Variant(int32_t{0}));
  op->AddToolPathGraphic(Toolpath(0, 0, 0));
  EXPECT_EQ(Named(g, "Trajectory").at(0)->Layer(), "CAMHideToolPaths");
  // A toolpath without children keeps the base point.
  op->AddToolPathGraphic(d_->AddFreeGraphic("GRAPHIC", 7));
  // 0 comes from the toolpath at the origin added just before. The childless one replaces the
  // trajectory but leaves this value alone.
  EXPECT_EQ(op->GetPropertyByName("XBase"), Variant(0.0));
  EXPECT_EQ(Named(g, "Trajectory").size(), 1u);
  // An operation without a toolpath gives a null set, not an empty one, so callers must test the
  // pointer before counting.
  EXPECT_EQ(AddOperation("Milling", 1)->GetToolPathGraphics(), nullptr);
}

TEST_F(Operations, ShowToolPathSegmentMarksTheSegmentOfALine) {
  auto op = AddOperation("Milling", 1);
  auto t = Toolpath(0, 0, 0);
  auto seg = t->Graphics().Item(0);
  seg->SetProperty("Info", Variant("11:G00 X0.\n12:G01 X10."));
  op->AddToolPathGraphic(t);
  bool result = false;
  op->ShowToolPathSegment(12, result);
  EXPECT_TRUE(result);
  // Compared with the pointer taken before the hand-over: the segment must still be the same
  // graphic once the toolpath belongs to the operation.
  EXPECT_EQ(d_->Highlight(), seg);
  // A miss also clears the earlier highlight, so no stale segment stays marked.
  op->ShowToolPathSegment(999, result);
  EXPECT_FALSE(result);
  EXPECT_EQ(d_->Highlight(), nullptr);
  // Both entries begin with the digit 1, so the number must match as a whole up to the colon, not
  // as a prefix.
  op->ShowToolPathSegment(1, result);  // "11:" is not line 1
  EXPECT_FALSE(result);
}

TEST_F(Operations, VisibilityMovesChildrenAndWritesFlags) {
  auto part = AddPart();
  auto op = AddOperation("Milling", 1);
  op->AddToolPathGraphic(Toolpath(0, 0, 0));
  auto body = op->GetGraphic()->Graphics().Add("WFW60ACISSOLID");
  body->SetName("RemovedMaterial");
  auto other = AddPart("Other");
  auto foreign = AddOperation("Milling", 1);
  // Moves this operation to the other part, so that the part's own switch must pass it by.
  foreign->SetPropertyByName("CAM_PartID", Variant(other->ID()));
  part->ShowToolpath(false);
  EXPECT_EQ(Named(op->GetGraphic(), "Trajectory")[0]->Layer(), "CAMHideToolPaths");
  EXPECT_EQ(op->GetPropertyByName("ShowTrajectory"), Variant(int32_t{0}));
  // Empty, not 1: an operation of another part gets no flag written at all.
  EXPECT_TRUE(foreign->GetPropertyByName("ShowTrajectory").IsEmpty());
  store_->ShowRemovedMaterial(false);
  EXPECT_EQ(body->Layer(), "CAMHide3DBodies");
  // The store's switch covers the operations of both parts, and it writes the flag even where
  // there is no removed body to move.
  EXPECT_EQ(foreign->GetPropertyByName("ShowBody"), Variant(int32_t{0}));
  store_->ShowRemovedMaterial(true);
  EXPECT_EQ(body->Layer(), "CAMOperations");
  EXPECT_EQ(op->GetPropertyByName("ShowBody"), Variant(int32_t{1}));
}

TEST_F(Operations, ContourListsSkipDuplicatesAndLinkOnce) {
  auto a = AddRectangle(d_->Graphics(), 0, 0, 1, 1);
  auto b = AddRectangle(d_->Graphics(), 2, 0, 3, 1);
  // Built by hand instead of through AddOperation, so the contour list can be filled and checked
  // before the operation enters the store.
  auto op = Create<CAMBlockSet>(progid::kCAMBlockSet);
  op->Init();
  // An empty set gives false and leaves the property unwritten, so the readers below see no list
  // at all: an empty Variant and a null set.
  EXPECT_FALSE(op->AddContourGraphics(SetOf({})));
  EXPECT_TRUE(op->GetPropertyByName("CAM_CtrGrs").IsEmpty());
  EXPECT_TRUE(op->ContourIDs().IsEmpty());
  EXPECT_EQ(op->ContourGraphics(), nullptr);
  EXPECT_TRUE(op->AddContourGraphics(SetOf({a, b})));
  // Adding known contours still gives true; the list keeps the order of first arrival, a then b,
  // although this set is reversed.
  EXPECT_TRUE(op->AddContourGraphics(SetOf({b, a})));
  EXPECT_EQ(op->ContourIDs(), Variant(std::vector<Variant>{Variant(a->ID()), Variant(b->ID())}));
  ASSERT_TRUE(store_->InsertBlockSet(op));
  std::string linked = host::testing::Snapshot(*d_);
  // Insertion has already linked the contours, so linking again must add no second tie and leave
  // the snapshot unchanged.
  op->LinkContours();
  EXPECT_EQ(host::testing::Snapshot(*d_), linked);

  op->SetContourIDs(Variant(int32_t{5}));  // not an array: nothing changes
  // An empty array is ignored as well and does not clear the list, so both contours are still
  // there.
  op->SetContourIDs(Variant(std::vector<Variant>{}));
  EXPECT_EQ(op->ContourGraphics()->Count(), 2);
  op->SetContourIDs(Variant(std::vector<Variant>{Variant(b->ID()), Variant(int32_t{99999})}));
  // IDs are stored as given, without a check against the drawing; 99999 is dropped only when the
  // list is turned into graphics below.
  EXPECT_EQ(op->GetPropertyByName("CAM_CtrGrs"), Variant(std::to_string(b->ID()) + ":99999:"));
  auto set = op->ContourGraphics();
  ASSERT_EQ(set->Count(), 1);  // missing IDs are skipped
  EXPECT_EQ(set->Item(0), b);
}

TEST_F(Operations, PropertyWritesFollowTheKeyTypesAndLayerMoves) {
  auto op = AddOperation("Milling", 1);
  EXPECT_TRUE(op->SetPropertyByName("Feed", Variant("250")));
  // Feed is a numeric key, so the text "250" is stored as the number 250.0. EngineParameter below
  // keeps the text it was given.
  EXPECT_EQ(op->GetPropertyByName("Feed"), Variant(250.0));
  EXPECT_TRUE(op->SetPropertyByName("EngineParameter", Variant("as given")));
  EXPECT_EQ(op->GetPropertyByName("EngineParameter"), Variant("as given"));
  EXPECT_TRUE(op->SetPropertyByName("Layer", Variant("CAMHideOperations")));
  EXPECT_EQ(op->GetGraphic()->Layer(), "CAMHideOperations");
  EXPECT_EQ(op->Index(), 0);  // another layer, still in the job
  // Without Init the operation has no graphic to hold values: a write throws, while a read quietly
  // gives an empty Variant.
  auto unbound = Create<CAMBlockSet>(progid::kCAMBlockSet);
  EXPECT_THROW(unbound->SetPropertyByName("Feed", Variant(1.0)), com::ComError);
  EXPECT_TRUE(unbound->GetPropertyByName("Feed").IsEmpty());
  auto part = AddPart();
  part->SetPropertyByName("CAM_PartName", Variant("Bracket"));
  // The part name lives in the property and in the graphic's name. Writing either way, by property
  // or by SetName, must keep the two equal.
  EXPECT_EQ(part->GetGraphic()->Name(), "Bracket");
  part->SetName("Plate");
  EXPECT_EQ(part->GetPropertyByName("CAM_PartName"), Variant("Plate"));
  EXPECT_EQ(part->GetGraphic()->Name(), "Plate");
}

}  // namespace
}  // namespace jobstore::testing

namespace jobstore::testing {
namespace {

// A tie server that records the ties it is asked to add.
struct RecordingTieServer : com::Object, host::IWrenfieldSmartTieServer {
  // Pairs in the order of the calls, shared by the servers made under both registrations below, so
  // one list shows the sequence across them.
  static inline std::vector<std::pair<int32_t, int32_t>> added;
  bool Initialize(const std::shared_ptr<host::TieMethod>&) override { return true; }
  bool UpdateTie(const std::shared_ptr<host::Drawing>&, int32_t, int32_t) override { return true; }
  bool AddTie(const std::shared_ptr<host::Drawing>&, int32_t s, int32_t o, int32_t type) override {
    added.emplace_back(s, o);
    // The request is recorded before the type is judged, so a refused tie would still show in the
    // list.
    return type == 0;
  }
  bool DeleteTie(const std::shared_ptr<host::Drawing>&, int32_t, int32_t,
                 const host::GraphicPtr&) override {
    return true;
  }
};

TEST_F(Operations, RegisteredTieServersAreToldOfTheTiesTheStoreAttaches) {
  // Static, so ties recorded earlier would otherwise be counted here.
  RecordingTieServer::added.clear();
  auto make = [] { return std::make_shared<RecordingTieServer>(); };
  com::ObjectFactory::ScopedRegistration self("CAMBSetTie.clsCAMBSetTie", "", make);
  com::ObjectFactory::ScopedRegistration contours("CAMContoursTie.clsCAMBSetTie", "", make);
  auto contour = AddRectangle(d_->Graphics(), 0, 0, 1, 1);
  auto op = AddOperation("Milling", 1, {contour});
  // The order counts in this comparison: first the operation's tie to itself, then the one from
  // the contour to the operation.
  EXPECT_EQ(RecordingTieServer::added, (std::vector<std::pair<int32_t, int32_t>>{
                                           {op->ID(), op->ID()}, {contour->ID(), op->ID()}}));
  EXPECT_EQ(d_->TieSets().Item(op->ID(), op->ID())->Server(), "CAMBSetTie.clsCAMBSetTie");
  op->LinkContours();
  // Still 2: linking again finds the contour tied already and does not ask the server a second
  // time.
  EXPECT_EQ(RecordingTieServer::added.size(), 2u);
}

}  // namespace
}  // namespace jobstore::testing
