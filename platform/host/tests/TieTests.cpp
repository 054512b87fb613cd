/*
 * Drives the drawing's callbacks to tie servers and regeneration methods and checks which calls
 * arrive, in what order and with what effect. The tests register small servers by name, edit
 * graphics, and let the drawing create the servers and call them; some servers edit graphics in
 * turn, which sets off further calls. As the drawing makes the instances, the tests read the
 * results from static logs, counters and a static switch. These outlive a test, so they have to be
 * reset before use.
 */
#include <gtest/gtest.h>

#include <map>

#include "Application.h"
#include "HostBuilders.h"
#include "ObjectFactory.h"

using namespace host;

namespace {

std::string Pair(int32_t a, int32_t b) { return std::to_string(a) + "," + std::to_string(b); }

// Records every call of the host, with what the drawing's look-ups answer at that time.
struct RecordingTie : com::Object, IWrenfieldSmartTieServer {
  // Shared by all instances, including those of derived servers, so a test can read the calls
  // without holding a server.
  static inline std::vector<std::string> calls;
  // Set by Initialize and used by AddTie as the name of the new tie, so Initialize has to come
  // first.
  std::string method;
  bool Initialize(const std::shared_ptr<TieMethod>& m) override {
    method = m->Name();
    calls.push_back("Initialize " + method);
    return true;
  }
  bool AddTie(const std::shared_ptr<Drawing>& d, int32_t s, int32_t o, int32_t type) override {
    calls.push_back("AddTie " + Pair(s, o) + " type " + std::to_string(type));
    // Puts a tie into the sets of both directions, but just where the set is empty. Adding the
    // same pair again therefore logs a call without a second tie. Both sets must already exist at
    // this point, as they are used without a null check.
    for (auto [a, b] : {std::pair(s, o), std::pair(o, s)}) {
      auto set = d->TieSets().Item(a, b);
      if (set->Count() == 0) set->Add(method, 1.0, com::Variant(int32_t{7}));
    }
    return true;
  }
  bool UpdateTie(const std::shared_ptr<Drawing>&, int32_t s, int32_t o) override {
    calls.push_back("UpdateTie " + Pair(s, o));
    return false;
  }
  bool DeleteTie(const std::shared_ptr<Drawing>& d, int32_t s, int32_t o, const GraphicPtr& g) override {
    // Logs what the server can still look up during a deletion. "found -o set" means the subject
    // is already gone, the subordinate is still there and so is the tie set.
    calls.push_back("DeleteTie " + Pair(s, o) + " deleted " + std::to_string(g->ID()) + " found " +
                    (d->GraphicByID(s) ? "s" : "-") + (d->GraphicByID(o) ? "o" : "-") +
                    (d->TieSets().Item(s, o) ? " set" : " noset"));
    return false;
  }
};

// Keeps the subordinate's first vertex on the subject's first vertex.
struct FollowTie : com::Object, IWrenfieldSmartTieServer {
  // Counts updates by ordered pair, so "1,2" and "2,1" are separate entries.
  static inline std::map<std::string, int> updates;
  bool Initialize(const std::shared_ptr<TieMethod>&) override { return true; }
  bool AddTie(const std::shared_ptr<Drawing>&, int32_t, int32_t, int32_t) override { return true; }
  bool DeleteTie(const std::shared_ptr<Drawing>&, int32_t, int32_t, const GraphicPtr&) override { return false; }
  bool UpdateTie(const std::shared_ptr<Drawing>& d, int32_t s, int32_t o) override {
    ++updates[Pair(s, o)];
    auto subject = d->GraphicByID(s), sub = d->GraphicByID(o);
    Point3 p = subject->Vertices().Point(0);
    // A subordinate already in place is left alone, so an update in the reverse direction changes
    // nothing and the chain comes to rest.
    if (sub->Vertices().Point(0) == p) return false;
    sub->Vertices().SetPoint(0, p);
    sub->Update();
    return false;
  }
};

// Inherits the other callbacks, so its tie can be added normally and the failure appears at the
// first update.
struct FailingTie : FollowTie {
  bool UpdateTie(const std::shared_ptr<Drawing>&, int32_t, int32_t) override {
    throw com::ComError(com::E_FAIL, "tie refused", "Test.FailingTie");
  }
};

class Ties : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingTie::calls.clear();
    FollowTie::updates.clear();
  }
  // The registrations are declared before the drawing. Members are destroyed in reverse order, so
  // the drawing goes first, while the server names are still registered.
  com::ObjectFactory::ScopedRegistration rec_{"Test.RecordingTie", "", [] { return std::make_shared<RecordingTie>(); }};
  com::ObjectFactory::ScopedRegistration follow_{"Test.FollowTie", "", [] { return std::make_shared<FollowTie>(); }};
  com::ObjectFactory::ScopedRegistration fail_{"Test.FailingTie", "", [] { return std::make_shared<FailingTie>(); }};
  std::shared_ptr<Drawing> d_ = Drawing::Create();
};

TEST_F(Ties, ServerSeesAddUpdateAndDeleteInOrder) {
  auto src = d_->Graphics().AddPoint(0, 0, 0);
  auto dst = host::testing::AddRectangle(d_->Graphics(), 0, 0, 1, 1);
  auto set = d_->TieSets().Add("Test.RecordingTie", src, dst, 3, 0);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->Item(0)->Name(), "Test.RecordingTie");
  // A single Add also creates the set for the opposite direction.
  EXPECT_NE(d_->TieSets().Item(dst->ID(), src->ID()), nullptr);
  d_->TieSets().Add("Test.RecordingTie", src, dst);  // the server is made once
  src->Move(1, 0, 0);
  src->Delete();
  std::string s = std::to_string(src->ID()), o = std::to_string(dst->ID());
  // The second Add shows up as "type 0" with no second Initialize. The move reports just the pair
  // with src as subject, while the deletion reports both directions. In the last entry the subject
  // is dst, which still exists, hence "s-".
  std::vector<std::string> expected = {
      "Initialize Test.RecordingTie",
      "AddTie " + s + "," + o + " type 3",
      "AddTie " + s + "," + o + " type 0",
      "UpdateTie " + s + "," + o,
      "DeleteTie " + s + "," + o + " deleted " + s + " found -o set",
      "DeleteTie " + o + "," + s + " deleted " + s + " found s- set",
  };
  EXPECT_EQ(RecordingTie::calls, expected);
  EXPECT_EQ(d_->TieSets().Count(), 0);  // the ties went with the graphic
}

TEST_F(Ties, SubordinateChangeDoesNotCallTheSubjectPairAndUnknownServerChangesNothing) {
  auto a = d_->Graphics().AddPoint(0, 0, 0), b = d_->Graphics().AddPoint(1, 1, 0);
  d_->TieSets().Add("Test.RecordingTie", a, b);
  RecordingTie::calls.clear();
  b->Update();
  // b was the subordinate when the tie was added, yet its own change is reported with b as the
  // subject. The pair with a as subject is not called.
  EXPECT_EQ(RecordingTie::calls, (std::vector<std::string>{"UpdateTie " + Pair(b->ID(), a->ID())}));
  auto c = d_->Graphics().AddPoint(2, 2, 0);
  try {
    d_->TieSets().Add("No.SuchTie", a, c);
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.Hr(), com::REGDB_E_CLASSNOTREG);
  }
  // The failed creation of the server must not leave an empty tie set behind.
  EXPECT_EQ(d_->TieSets().Item(a->ID(), c->ID()), nullptr);
}

TEST_F(Ties, ChainOfThreeTiesUpdatesEachOnce) {
  std::vector<GraphicPtr> g;
  for (int i = 0; i < 4; ++i) g.push_back(d_->Graphics().AddPoint(0, 0, 0));
  for (int i = 0; i < 3; ++i) d_->TieSets().Add("Test.FollowTie", g[i], g[i + 1]);
  g[0]->Move(5, 6, 0);
  // Four points make three ties. Moving the first by (5, 6) has to pass through all three, with
  // one update for each link.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(FollowTie::updates[Pair(g[i]->ID(), g[i + 1]->ID())], 1) << i;
  // Also covers any reverse pairs that were called while the chain settled.
  for (const auto& [pair, n] : FollowTie::updates) EXPECT_EQ(n, 1) << pair;
  EXPECT_EQ(g[3]->Vertices().Point(0), (Point3{5, 6, 0}));
  // The next change is a new round: the same tie set is called again.
  g[0]->Move(1, 0, 0);
  // The counter still holds the 1 from the first move, so a second round brings it to 2.
  EXPECT_EQ(FollowTie::updates[Pair(g[0]->ID(), g[1]->ID())], 2);
  EXPECT_EQ(g[3]->Vertices().Point(0), (Point3{6, 6, 0}));
}

// Deletes the subordinate when its subject goes, as a joined contour does when a source
// is gone.
struct CascadeTie : RecordingTie {
  bool DeleteTie(const std::shared_ptr<Drawing>& d, int32_t s, int32_t o, const GraphicPtr& g) override {
    // Logged before the nested deletion, so this call stands ahead of those it sets off.
    RecordingTie::DeleteTie(d, s, o, g);
    auto sub = d->GraphicByID(o);
    // Acts when the deleted graphic is the subject and the other end is a polyline. When the
    // polyline itself goes, the other end is a point, so the type test keeps the second source
    // alive.
    if (sub && g->ID() == s && sub->TypeName() == "WFW50Polyline") sub->Delete();
    return false;
  }
};

TEST_F(Ties, ServerDeletingGraphicsDuringDeleteTie) {
  com::ObjectFactory::ScopedRegistration reg("Test.CascadeTie", "", [] { return std::make_shared<CascadeTie>(); });
  auto src1 = d_->Graphics().AddPoint(0, 0, 0), src2 = d_->Graphics().AddPoint(1, 0, 0);
  auto joined = d_->Graphics().Add("WFW50Polyline");
  d_->TieSets().Add("Test.CascadeTie", src1, joined);
  d_->TieSets().Add("Test.CascadeTie", src2, joined);
  RecordingTie::calls.clear();
  src1->Delete();
  EXPECT_EQ(d_->GraphicByID(joined->ID()), nullptr);
  EXPECT_EQ(d_->TieSets().Count(), 0);
  int calls = 0;
  // Searching backwards from position 0 can match just at the start, so this counts the entries
  // that begin with DeleteTie.
  for (const auto& c : RecordingTie::calls) calls += c.rfind("DeleteTie", 0) == 0;
  // (src1, joined); then, inside it, the four of the joined polyline; the reverse pair of
  // src1 went with the polyline and is not called twice.
  EXPECT_EQ(calls, 5);
  EXPECT_NE(d_->GraphicByID(src2->ID()), nullptr);
}

TEST_F(Ties, FailingServerIsReportedAndTheOthersStillRun) {
  auto a = d_->Graphics().AddPoint(0, 0, 0), b = d_->Graphics().AddPoint(0, 0, 0), c = d_->Graphics().AddPoint(0, 0, 0);
  // The failing tie is added ahead of the working one on the same subject, so c reaching (1, 1)
  // shows that the exception did not end the round.
  d_->TieSets().Add("Test.FailingTie", a, b);
  d_->TieSets().Add("Test.FollowTie", a, c);
  a->Move(1, 1, 0);
  EXPECT_NE(d_->LastTieError().find("tie refused"), std::string::npos);
  EXPECT_EQ(c->Vertices().Point(0), (Point3{1, 1, 0}));
}

// Records the regeneration-method calls.
struct RecordingRegen : com::Object, IRegenMethod {
  static inline std::vector<std::string> calls;
  // While set, both "changing" callbacks return false, which vetoes the edit before it is made.
  static inline bool refuse = false;
  bool OnNewGraphic(const GraphicPtr& g, bool copy) override {
    calls.push_back(std::string("OnNewGraphic ") + (copy ? "copy" : "new"));
    return true;
  }
  bool OnCopyGraphic(const GraphicPtr& copy, const GraphicPtr& src) override {
    // Logs 1 when the copy has an ID of its own and 0 when it shares the source's.
    calls.push_back("OnCopyGraphic " + std::to_string(copy->ID() != src->ID()));
    return true;
  }
  bool OnPropertyChanging(const GraphicPtr&, const com::Variant& id, const com::Variant& o,
                          const com::Variant& n) override {
    // A property that had no value before logs an empty old value, as in "ToolNumber ->3".
    calls.push_back("OnPropertyChanging " + id.ToString() + " " + o.ToString() + "->" + n.ToString());
    return !refuse;
  }
  com::Variant OnPropertyChanged(const GraphicPtr&, const com::Variant& id, const com::Variant&,
                                 const com::Variant&) override {
    calls.push_back("OnPropertyChanged " + id.ToString());
    return {};
  }
  bool OnGeometryChanging(const GraphicPtr&, int32_t, const com::Variant&, const com::Variant&) override {
    calls.push_back("OnGeometryChanging");
    return !refuse;
  }
  com::Variant OnGeometryChanged(const GraphicPtr&, int32_t, const com::Variant&, const com::Variant&) override {
    calls.push_back("OnGeometryChanged");
    return {};
  }
  com::Variant Regen(const GraphicPtr& g) override {
    calls.push_back("Regen");
    g->SetProperty("OperationTime", 1.5);  // writes of its own do not call back
    return {};
  }
};

TEST(Regen, MethodIsCalledOnTheEventsOfItsGraphics) {
  com::ObjectFactory::ScopedRegistration reg("Test.Regen", "", [] { return std::make_shared<RecordingRegen>(); });
  RecordingRegen::calls.clear();
  RecordingRegen::refuse = false;
  auto d = Drawing::Create();
  auto g = d->Graphics().Add("Test.Regen");
  g->SetProperty("ToolNumber", int32_t{3});
  g->Update();
  g->Move(1, 0, 0);
  g->Duplicate();
  // Update leads to one Regen, and its write of OperationTime does not appear in the log. The move
  // reports the geometry callbacks without another Regen, and the duplicate is announced as a copy
  // before it is linked to its source.
  std::vector<std::string> expected = {
      "OnNewGraphic new",
      "OnPropertyChanging ToolNumber ->3",
      "OnPropertyChanged ToolNumber",
      "Regen",
      "OnGeometryChanging",
      "OnGeometryChanged",
      "OnNewGraphic copy",
      "OnCopyGraphic 1",
  };
  EXPECT_EQ(RecordingRegen::calls, expected);
  EXPECT_EQ(g->GetProperty("OperationTime"), com::Variant(1.5));
  // The original and the duplicate are both found, so the copy keeps its regeneration method.
  EXPECT_EQ(d->Graphics().Query("RegenMethod=Test.Regen")->Count(), 2);

  RecordingRegen::refuse = true;
  // The veto comes back to the caller as false, and the stored value stays 3.
  EXPECT_FALSE(g->Properties().Set("ToolNumber", int32_t{4}));
  EXPECT_EQ(g->GetProperty("ToolNumber"), com::Variant(int32_t{3}));
  g->Vertices().Add(0, 0, 0);
  g->Move(5, 0, 0);
  EXPECT_EQ(g->Vertices().Point(0), (Point3{0, 0, 0}));  // refused
}

}  // namespace
