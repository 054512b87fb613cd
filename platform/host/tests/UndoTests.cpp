#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Drawing.h"
#include "HostBuilders.h"
#include "ObjectFactory.h"

using namespace host;
using host::testing::Snapshot;

namespace {

struct PlainTie : com::Object, IWrenfieldSmartTieServer {
  bool Initialize(const std::shared_ptr<TieMethod>&) override { return true; }
  bool UpdateTie(const std::shared_ptr<Drawing>&, int32_t, int32_t) override { return false; }
  bool AddTie(const std::shared_ptr<Drawing>& d, int32_t s, int32_t o, int32_t) override {
    d->TieSets().Item(s, o)->Add("Test.PlainTie", 1.0, com::Variant(int32_t{42}));
    return true;
  }
  bool DeleteTie(const std::shared_ptr<Drawing>&, int32_t, int32_t, const GraphicPtr&) override { return false; }
};

class Undo : public ::testing::Test {
 protected:
  void SetUp() override {
    d_ = Drawing::Create();
    b_ = host::testing::AddRectangle(d_->Graphics(), 0, 0, 4, 2);
    b_->SetProperty("Feed", 100.0);
    c_ = d_->Graphics().Add("CAM.Operation");
    auto traj = c_->Graphics().Add(11);
    traj->SetName("Trajectory");
    traj->Vertices().Add(1, 1, 0);
    host::testing::AddCircle(d_->Graphics(), 9, 9, 1);
    d_->TieSets().Add("Test.PlainTie", b_, c_);
  }
  com::ObjectFactory::ScopedRegistration reg_{"Test.PlainTie", "", [] { return std::make_shared<PlainTie>(); }};
  std::shared_ptr<Drawing> d_;
  GraphicPtr b_, c_;
};

TEST_F(Undo, AddModifyDeleteIsUndoneAndRedoneExactly) {
  std::string before = Snapshot(*d_);
  auto r = d_->StartUndoRecord("Edit");
  EXPECT_TRUE(d_->IsUndoRecordOpen());
  auto a = host::testing::AddArc(d_->Graphics(), 0, 0, 1, 0, 1);
  r->AddGraphic(a, UndoAction::Added);
  d_->SetHighlight(a);
  r->AddGraphic(b_, UndoAction::Modified);
  b_->SetProperty("Feed", 250.0);
  b_->SetProperty("Speed", int32_t{1200});
  b_->Vertices().Item(0)->SetX(-1);
  r->AddGraphic(c_, UndoAction::Deleted);
  c_->Delete();
  r->Close();
  EXPECT_FALSE(d_->IsUndoRecordOpen());
  std::string after = Snapshot(*d_);
  ASSERT_NE(before, after);
  EXPECT_EQ(d_->TieSets().Count(), 0);

  ASSERT_TRUE(d_->Undo());
  EXPECT_EQ(Snapshot(*d_), before);
  EXPECT_EQ(d_->GraphicByID(c_->ID()), c_);  // the same object comes back
  EXPECT_EQ(d_->TieSets().Item(b_->ID(), c_->ID())->Item(0)->Data(), com::Variant(int32_t{42}));
  EXPECT_EQ(d_->GraphicByID(a->ID()), nullptr);
  EXPECT_EQ(d_->Highlight(), nullptr);  // the highlight is not undone, but its graphic is gone

  ASSERT_TRUE(d_->Redo());
  EXPECT_EQ(Snapshot(*d_), after);
  ASSERT_TRUE(d_->Undo());
  EXPECT_EQ(Snapshot(*d_), before);
  EXPECT_FALSE(d_->Undo());
}

// A record may hold a graphic and, as an entry of its own, one of its descendants (an
// operation recorded before its part, both changed by one recomputation). Undo and redo
// put each back as it was when first recorded, and no ID is held twice.
TEST_F(Undo, AGraphicAndItsOwnChildInOneRecord) {
  auto traj = c_->Graphics().Item(0);
  const std::string before = Snapshot(*d_);
  for (bool childFirst : {true, false}) {
    SCOPED_TRACE(childFirst ? "the child recorded first" : "the parent recorded first");
    auto r = d_->StartUndoRecord("Recompute");
    if (childFirst) {
      r->AddGraphic(traj, UndoAction::Modified);
      traj->Vertices().Item(0)->SetX(5);  // changed before its parent is recorded
      r->AddGraphic(c_, UndoAction::Modified);
    } else {
      r->AddGraphic(c_, UndoAction::Modified);
      r->AddGraphic(traj, UndoAction::Modified);
      traj->Vertices().Item(0)->SetX(5);
    }
    c_->SetProperty("Feed", 300.0);
    traj->Vertices().Add(2, 2, 0);
    r->Close();
    const std::string after = Snapshot(*d_);
    ASSERT_TRUE(d_->Undo());
    EXPECT_EQ(Snapshot(*d_), before);
    ASSERT_TRUE(d_->Redo());
    EXPECT_EQ(Snapshot(*d_), after);
    ASSERT_TRUE(d_->Undo());
    EXPECT_EQ(Snapshot(*d_), before);
    traj = c_->Graphics().Item(0);
  }
}

// A list rebuilt with the IDs of its entries may give a deleted graphic's ID to another
// graphic. While that graphic holds it, undoing the deletion is refused as a whole: the
// record stays for later, and the drawing never holds two graphics with one ID (which
// would save as a file that does not open).
TEST_F(Undo, AnIdTakenSinceIsRefusedWholeAndTheRecordStays) {
  auto other = d_->Graphics().Add("LINE");
  const int32_t otherId = other->ID();
  const int32_t opId = c_->ID(), trajectoryId = c_->Graphics().Item(0)->ID();
  const std::string before = Snapshot(*d_);
  auto r = d_->StartUndoRecord("Delete");
  r->AddGraphic(c_, UndoAction::Deleted);
  c_->Delete();
  r->Close();
  const std::string after = Snapshot(*d_);
  for (int32_t taken : {opId, trajectoryId}) {
    ASSERT_TRUE(d_->ChangeGraphicID(other, taken));
    const std::string held = Snapshot(*d_);
    try {
      d_->Undo();
      ADD_FAILURE() << taken << ": undone";
    } catch (const com::ComError& e) {
      EXPECT_NE(std::string(e.what()).find("graphic ID " + std::to_string(taken)), std::string::npos)
          << e.what();
    }
    EXPECT_EQ(Snapshot(*d_), held) << taken;
    EXPECT_TRUE(d_->CanUndo()) << taken;
    EXPECT_NO_THROW(ReadDrawing(WriteDrawing(*d_), "held.kcd")) << taken;
    ASSERT_TRUE(d_->ChangeGraphicID(other, otherId));
  }
  ASSERT_TRUE(d_->Undo());
  EXPECT_EQ(Snapshot(*d_), before);
  EXPECT_EQ(d_->GraphicByID(opId), c_);
  ASSERT_TRUE(d_->Redo());
  EXPECT_EQ(Snapshot(*d_), after);
}

TEST_F(Undo, DeletedMarkProtocolOfSavedCopies) {
  // A copy saved before a change, marked deleted, enters the record as deleted; the
  // changed graphic as added. Undo brings the copy back unmarked and drops the change.
  std::string before = Snapshot(*d_);
  auto r = d_->StartUndoRecord("Modify");
  auto copy = c_->Duplicate();
  copy->SetDeleted(true);
  r->AddGraphic(copy, UndoAction::Deleted);
  r->AddGraphic(c_, UndoAction::Modified);
  c_->SetProperty("ToolNumber", int32_t{4});
  r->Close();
  d_->Undo();
  auto back = d_->GraphicByID(copy->ID());
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->Deleted());
  EXPECT_TRUE(c_->GetProperty("ToolNumber").IsEmpty());
  EXPECT_NE(Snapshot(*d_), before);  // the copy is back as a live graphic, as recorded
}

TEST_F(Undo, RevertDiscardAndNesting) {
  std::string before = Snapshot(*d_);
  auto r = d_->StartUndoRecord("Try");
  r->AddGraphic(b_, UndoAction::Modified);
  b_->Move(5, 5, 0);
  r->Revert();
  EXPECT_EQ(Snapshot(*d_), before);
  EXPECT_FALSE(d_->IsUndoRecordOpen());
  EXPECT_FALSE(d_->CanUndo());

  auto keep = d_->StartUndoRecord("Keep");
  keep->AddGraphic(b_, UndoAction::Modified);
  b_->SetName("Renamed");
  keep->Discard();
  EXPECT_EQ(b_->Name(), "Renamed");
  EXPECT_FALSE(d_->CanUndo());

  std::string renamed = Snapshot(*d_);
  auto outer = d_->StartUndoRecord("Outer");
  auto inner = d_->StartUndoRecord("");
  auto g = d_->Graphics().Add("ARC");
  inner->AddGraphic(g);
  inner->Close();
  EXPECT_EQ(d_->OpenUndoRecord(), outer);
  EXPECT_THROW(d_->Undo(), com::ComError);
  outer->Close();
  EXPECT_EQ(d_->UndoName(), "Outer");
  d_->Undo();
  EXPECT_EQ(Snapshot(*d_), renamed);
}

TEST_F(Undo, EmptyRecordIsDroppedAndANewRecordClearsRedo) {
  d_->StartUndoRecord("Nothing")->Close();
  EXPECT_FALSE(d_->CanUndo());
  auto r = d_->StartUndoRecord("One");
  r->AddGraphic(d_->Graphics().Add("ARC"));
  r->Close();
  d_->Undo();
  EXPECT_TRUE(d_->CanRedo());
  auto r2 = d_->StartUndoRecord("Two");
  r2->AddGraphic(d_->Graphics().Add("ARC"));
  r2->Close();
  EXPECT_FALSE(d_->CanRedo());
  EXPECT_THROW(r2->AddGraphic(b_), com::ComError);  // closed
}

// Undo gives back the numbers its command handed out, previews before and after its Finish
// included, and no number from before the command: an earlier command's previews stay
// counted, as a drawing saved before this command counted them. An edit made outside any
// command gives back from its own first number. Redo takes the drawing back to where it was.
TEST_F(Undo, UndoGivesBackTheNumbersOfItsCommandAndNoEarlierOnes) {
  auto preview = [&] { d_->Graphics().Add("ARC")->Delete(); };
  const struct {
    const char* name;
    bool earlierPreviews;  // a command before drew previews after its own record
    bool commandNoted;     // the record belongs to a command that the host started
    bool ownPreviews;      // that command drew previews before its record and after it
  } cases[] = {
      {"a command alone", false, true, true},
      {"a command after another one's previews", true, true, true},
      {"an edit outside a command after a command's previews", true, false, false},
      {"a command without previews after another one's previews", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.earlierPreviews) {
      d_->NoteCommandStart();
      auto earlier = d_->StartUndoRecord("Earlier");
      earlier->AddGraphic(d_->Graphics().Add("ARC"));
      earlier->Close();
      preview();
      preview();
    }
    const int32_t before = d_->NextID();
    if (c.commandNoted) d_->NoteCommandStart();
    if (c.ownPreviews) preview();
    auto r = d_->StartUndoRecord("Made");
    r->AddGraphic(d_->Graphics().Add("ARC"));
    r->Close();
    if (c.ownPreviews) preview();
    const int32_t made = d_->NextID();
    ASSERT_TRUE(d_->Undo());
    EXPECT_EQ(d_->NextID(), before);
    ASSERT_TRUE(d_->Redo());
    EXPECT_EQ(d_->NextID(), made);
  }
}

// Drawing properties written through an undo record come back on undo (a property that
// was missing goes again) and return on redo; a nested record merges into its outer one.
TEST(DrawingPropertyUndo, UndoRedoAndNesting) {
  auto d = Drawing::Create();
  d->Properties().Set("LinearUnitName", "mm");
  auto outer = d->StartUndoRecord("Drawing Units");
  outer->SetDrawingProperty("LinearUnitName", com::Variant("in"));
  auto inner = d->StartUndoRecord("inner");
  inner->SetDrawingProperty("$LUNITSYS", com::Variant(int16_t{1}));
  inner->SetDrawingProperty("LinearUnitName", com::Variant("ft"));
  inner->Close();
  outer->Close();
  EXPECT_EQ(d->UndoName(), "Drawing Units");
  EXPECT_EQ(d->Properties().Get("LinearUnitName").ToString(), "ft");
  ASSERT_TRUE(d->Undo());
  EXPECT_EQ(d->Properties().Get("LinearUnitName").ToString(), "mm");
  EXPECT_FALSE(d->Properties().Has("$LUNITSYS"));
  EXPECT_EQ(d->RedoName(), "Drawing Units");
  ASSERT_TRUE(d->Redo());
  EXPECT_EQ(d->Properties().Get("LinearUnitName").ToString(), "ft");
  EXPECT_EQ(d->Properties().Get("$LUNITSYS").Type(), com::VarType::I2);
}

// The unsaved-changes mark: graphics added, changed or deleted and undo steps set it;
// saving and opening clear it.
TEST(DrawingModified, ChangesMarkAndSavingClears) {
  auto d = Drawing::Create();
  EXPECT_FALSE(d->Modified());
  auto g = host::testing::AddRectangle(d->Graphics(), 0, 0, 1, 1);
  EXPECT_TRUE(d->Modified());
  auto path = std::filesystem::temp_directory_path() / ("kcam-modified-" + std::to_string(::getpid()) + ".kcd");
  d->Save(path);
  EXPECT_FALSE(d->Modified());
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"move", [&] { g->Move(1, 0, 0); }},
      {"undo", [&] { d->Undo(); }},
      {"delete", [&] { g->Delete(); }},
  };
  for (const auto& [what, change] : changes) {
    if (std::string(what) == "undo") {
      auto r = d->StartUndoRecord("Move");
      r->AddGraphic(g, UndoAction::Modified);
      g->Move(0, 1, 0);
      r->Close();
      d->Save(path);
    }
    change();
    EXPECT_TRUE(d->Modified()) << what;
    d->Save(path);
    EXPECT_FALSE(d->Modified()) << what;
  }
  EXPECT_FALSE(OpenDrawing(path)->Modified());
  std::filesystem::remove(path);
}

}  // namespace

// Many changes in one step, some in a step nested in it: graphics made and put at any
// place, changed, deleted, put at other places and moved into another graphic, in random
// order. Undo puts every collection back in its old order and redo in its new one, however
// the changes before a graphic's entry moved its place, and no graphic is listed twice.
TEST(UndoPlaces, ManyChangesInOneStepAreUndoneAndRedoneToTheSameOrder) {
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto d = Drawing::Create();
    std::vector<GraphicPtr> all;
    for (int i = 0; i < 25; ++i) {
      all.push_back(host::testing::AddCircle(d->Graphics(), i, 0, 0.5));
      if (i % 5 == 0) all.back()->Graphics().Add(11)->Vertices().Add(i, 1, 0);
    }
    const std::string before = Snapshot(*d);
    auto outer = d->StartUndoRecord("Many");
    std::shared_ptr<UndoRecord> inner;
    auto place = [&] {
      return static_cast<int32_t>(rng() % static_cast<uint32_t>(d->Graphics().Count()));
    };
    for (int step = 0; step < 80; ++step) {
      if (step == 20) inner = d->StartUndoRecord("");
      if (step == 50) {
        inner->Close();
        inner.reset();
      }
      auto record = inner ? inner : outer;
      GraphicPtr g = all[rng() % all.size()];
      if (!g->InDrawing() || g->Parent()) continue;  // a record enters top-level graphics
      switch (rng() % 5) {
        case 0: {
          auto made = host::testing::AddCircle(d->Graphics(), 100 + step, 0, 0.25);
          record->AddGraphic(made, UndoAction::Added);
          made->SetIndex(place());
          all.push_back(made);
          break;
        }
        case 1:
          record->AddGraphic(g, UndoAction::Modified);
          g->Move(0, 1, 0);
          break;
        case 2:
          record->AddGraphic(g, UndoAction::Deleted);
          g->Delete();
          break;
        case 3:
          record->AddGraphic(g, UndoAction::Modified);
          g->SetIndex(place());
          break;
        default: {  // into another top-level graphic's children
          GraphicPtr to = all[rng() % all.size()];
          if (to == g || !to->InDrawing() || to->Parent() || g->Graphics().Count() > 0) break;
          record->AddGraphic(g, UndoAction::Modified);
          record->AddGraphic(to, UndoAction::Modified);
          to->Graphics().AddGraphic(g);
          break;
        }
      }
    }
    outer->Close();
    const std::string after = Snapshot(*d);
    ASSERT_TRUE(d->Undo());
    EXPECT_EQ(Snapshot(*d), before);
    ASSERT_TRUE(d->Redo());
    EXPECT_EQ(Snapshot(*d), after);
  }
}
