// The three lathe cycle engines (threading, part-off, drilling) on hostile input: parameter
// values that do not describe a job, blanks that are no outline, units nobody knows, and
// a stock chain across two parts. Every refused run says why and leaves the saved drawing
// byte for byte as it was.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ComError.h"
#include "LatheDrill.h"
#include "LatheJobFixture.h"
#include "LatheThread.h"
#include "PartOff.h"
#include "RecordingSite.h"

namespace lathekit::testing {
namespace {

using com::Variant;

// How each engine is made ready for a run on the metric bar.
struct EngineCase {
  const char* name;
  const char* progId;
  int32_t tool;
  std::vector<std::pair<const char*, Variant>> params;  // a run that succeeds on the bar
  std::vector<const char*> keys;                        // the keys fed hostile values
};

const std::vector<EngineCase>& Engines() {
  static const std::vector<EngineCase> kEngines{
      {"threading",
       lathethread::kProgId,
       3,
       {{"StartPosZ", Variant(5.0)},
        {"EndPosZ", Variant(-20.0)},
        {"CAM_LatheThreadDiameter", Variant(40.0)},
        {"CAM_LatheThreadPitch", Variant(1.5)},
        {"CAM_LatheThreadDepth", Variant(0.92)},
        {"CAM_LatheDepthFirstPass", Variant(0.4)},
        {"CAM_LatheThreadCycle", Variant("")}},
       {"Speed", "Feed", "CAM_TurningStartPointX", "CAM_TurningStartPointZ", "StartPosZ", "EndPosZ",
        "CAM_LatheThreadDiameter", "CAM_LatheThreadPitch", "CAM_LatheThreadDepth",
        "CAM_LatheDepthFirstPass", "CAM_LatheThreadPassCount", "CAM_LatheThreadTaper",
        "CAM_LatheThreadStartNumber", "CAM_LatheThreadInfeed", "CAM_LatheThreadPullOut",
        "CAM_LatheThreadCycle", "CAM_LatheThreadDirection"}},
      {"part-off",
       partoff::kProgId,
       5,
       {{"CAM_ZPartOff", Variant(-20.0)}, {"CAM_TurningDepthOnPass", Variant(20.0)}},
       {"Speed", "Feed", "CAM_TurningStartPointX", "CAM_TurningStartPointZ",
        "CAM_TurningDepthOnPass", "CAM_ZPartOff", "CAM_TurningDirection"}},
      {"drilling",
       lathedrill::kProgId,
       4,
       {{"CAM_LatheDrillStartPosZ", Variant(0.1)},
        {"CAM_LatheDrillDepth", Variant(-25.0)},
        {"CAM_DrillFirstPeck", Variant(5.0)}},
       {"Speed", "Feed", "CAM_LatheDrillStartPosZ", "CAM_LatheDrillDepth", "CAM_DrillFirstPeck",
        "Diameter", "CAM_LatheDrillCycle"}},
  };
  return kEngines;
}

class LatheCycleInput : public LatheJobTest {
 protected:
  LatheCycleInput()
      : LatheJobTest([] {
          auto& f = com::ObjectFactory::Instance();
          lathethread::RegisterNcLatheThreading(f);
          partoff::RegisterNcPartingOff(f);
          lathedrill::RegisterNcLatheDrilling(f);
        }) {}
  ~LatheCycleInput() override { std::filesystem::remove_all(folder_); }

  void Build(const Points& blank, bool inch = false, bool close = true) {
    LatheJobTest::Build(blank, inch, close);
    const char* measure = inch ? "in" : "mm";
    AddTool(3, {{"CAM_ToolSubType", Variant("Threading")}, {"Measure", Variant(measure)}});
    AddTool(4, {{"CAM_ToolSubType", Variant("Twist Drill")},
                {"Measure", Variant("mm")},
                {"Diameter", Variant(10.0)}});
    AddTool(5, {{"CAM_ToolSubType", Variant("Cut")},
                {"Measure", Variant("mm")},
                {"CAM_ToolWidth", Variant(3.0)}});
  }

  std::shared_ptr<engines::OperationEngine> NewEngine(const EngineCase& c) {
    auto e = com::ObjectFactory::Instance().CreateAs<engines::OperationEngine>(c.progId);
    e->SetParameter("ToolNumber", Variant(c.tool));
    for (const auto& [key, value] : c.params) e->SetParameter(key, value);
    return e;
  }

  // A block set of the engine in the store, not yet computed.
  jobstore::CAMBlockSetPtr Inserted(engines::OperationEngine& e) {
    auto set = d_->CreateGraphicSet();
    auto bs = e.CreateBlockSet(*set);
    EXPECT_TRUE(bs && store_->InsertBlockSet(bs));
    return bs;
  }

  jobstore::CAMBlockSetPtr Computed(const EngineCase& c) {
    auto e = NewEngine(c);
    auto bs = Inserted(*e);
    EXPECT_TRUE(bs && e->Do(*bs)) << c.name << ": " << (Texts().empty() ? "" : Texts().back());
    return bs;
  }

  // The drawing as saved now.
  std::string Bytes() {
    std::filesystem::create_directories(folder_);
    const auto file = folder_ / "job.kcd";
    d_->Save(file);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  // A run that answers false showed a message and changed nothing; one that answers true
  // wrote a toolpath of finite points.
  void Judge(const std::function<bool()>& run, jobstore::CAMBlockSet& bs) {
    const std::string before = Bytes();
    const size_t boxes = sink_->Boxes().size();
    const bool ok = run();
    if (!ok) {
      EXPECT_GT(sink_->Boxes().size(), boxes) << "refused without a message";
      EXPECT_TRUE(Bytes() == before) << "a refused run changed the drawing";
      return;
    }
    auto path = OperationChild(bs, "Trajectory");
    ASSERT_TRUE(path);
    for (int32_t i = 0; i < path->Graphics().Count(); ++i)
      for (const auto& v : path->Graphics().Item(i)->Vertices().Data())
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  }

  // In memory where the system offers it: the atomic save syncs the disk hundreds of times.
  const std::filesystem::path folder_ =
      (std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                 : std::filesystem::temp_directory_path()) /
      ("lathecycle-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       std::to_string(reinterpret_cast<uintptr_t>(this)));
};

std::vector<Variant> HostileValues() {
  const double inf = std::numeric_limits<double>::infinity();
  return {Variant("abc"), Variant(std::nan("")), Variant(inf),   Variant(-inf),
          Variant(1e308), Variant(-1e308),       Variant(70000), Variant(int16_t{-5}),
          Variant(""),    Variant(0.0),          Variant(-1.0)};
}

TEST_F(LatheCycleInput, HostileParametersAreRefusedOrRunNeverHalfWritten) {
  for (const auto& c : Engines()) {
    for (const char* key : c.keys) {
      for (const auto& value : HostileValues()) {
        SCOPED_TRACE(std::string(c.name) + " " + key + " = " + value.ToString());
        // Through SetParameter into a new operation.
        Build(kMetricBar);
        auto e = NewEngine(c);
        e->SetParameter(key, value);
        auto bs = Inserted(*e);
        ASSERT_TRUE(bs);
        Judge([&] { return e->Do(*bs); }, *bs);
        // Through the block set into the regeneration of a computed operation.
        Build(kMetricBar);
        auto op = Computed(c);
        ASSERT_TRUE(op);
        try {
          op->SetPropertyByName(key, value);
        } catch (const com::ComError&) {
          continue;  // the store keeps a block set's values typed
        }
        auto again = com::ObjectFactory::Instance().CreateAs<engines::OperationEngine>(c.progId);
        Judge([&] { return again->UpdateBlockSet(*op, true); }, *op);
      }
    }
  }
}

// The messages the three engines share are built in one place, each with its own engine's
// texts and titles: a failed check is titled "Please, check parameters." in threading and
// "... function cannot be performed." in the other two.
TEST_F(LatheCycleInput, SharedMessagesKeepEachEnginesTexts) {
  struct Titles {
    const char* cannotPerform;
    const char* checkTitle;
    const char* refused;  // the refused-tool text after the sub-type
    const char* toolTitle;
  };
  const Titles titles[] = {
      {"NcLatheThreading function cannot be performed.", "Please, check parameters.",
       " can't perform Lathe Thread function", "CAM Lathe Thread"},
      {"NcPartOff function cannot be performed.", "NcPartOff function cannot be performed.",
       " can't perform PartOff function", "CAM PartOff"},
      {"NcDrilling function cannot be performed.", "NcDrilling function cannot be performed.",
       " can't perform Drilling function", "CAM LatheDrilling"},
  };
  const char* otherKind[] = {"Cut", "Twist Drill", "Threading"};
  for (size_t k = 0; k < Engines().size(); ++k) {
    const EngineCase& c = Engines()[k];
    SCOPED_TRACE(c.name);
    auto expectLast = [&](const std::string& text, const std::string& title) {
      ASSERT_FALSE(sink_->Boxes().empty());
      EXPECT_EQ(sink_->Boxes().back().request.text, text);
      EXPECT_EQ(sink_->Boxes().back().request.title, title);
    };
    // No tool in slot 99.
    Build(kMetricBar);
    auto e = NewEngine(c);
    e->SetParameter("ToolNumber", Variant(int32_t{99}));
    auto bs = Inserted(*e);
    EXPECT_FALSE(e->Do(*bs));
    expectLast(
        "The tool with Tool Number 99 is missing from the tool set or its data cannot be read.",
        titles[k].cannotPerform);
    // A tool of another kind.
    Build(kMetricBar);
    toolSet_->GetToolByPosition(c.tool)->SetPropByName("CAM_ToolSubType", Variant(otherKind[k]));
    e = NewEngine(c);
    bs = Inserted(*e);
    EXPECT_FALSE(e->Do(*bs));
    expectLast(std::string("Current Tool - \"") + otherKind[k] + "\"" + titles[k].refused,
               titles[k].toolTitle);
    // A tool in furlongs: a failed check.
    Build(kMetricBar);
    toolSet_->GetToolByPosition(c.tool)->SetPropByName("Measure", Variant("furlong"));
    e = NewEngine(c);
    bs = Inserted(*e);
    EXPECT_FALSE(e->Do(*bs));
    expectLast("The unit \"furlong\" is not known.\r\n\r\nPlease, check parameters.",
               titles[k].checkTitle);
    if (c.progId == lathedrill::kProgId) continue;
    // A start point inside the bar.
    Build(kMetricBar);
    e = NewEngine(c);
    e->SetParameter("CAM_TurningStartPointZ", Variant(-10.0));
    e->SetParameter("CAM_TurningStartPointX", Variant(20.0));
    bs = Inserted(*e);
    EXPECT_FALSE(e->Do(*bs));
    expectLast("Start Point must lie outside the blank.\r\n\r\nPlease, check parameters.",
               titles[k].checkTitle);
  }
}

TEST_F(LatheCycleInput, UnknownUnitsAreNamed) {
  for (const auto& c : Engines()) {
    SCOPED_TRACE(c.name);
    // A drawing in furlongs.
    Build(kMetricBar);
    d_->Properties().Set("LinearUnitName", Variant("furlong"));
    auto e = NewEngine(c);
    auto bs = Inserted(*e);
    Judge([&] { return e->Do(*bs); }, *bs);
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().back().substr(0, 31), "The unit \"furlong\" is not known");
    // A tool measured in furlongs.
    Build(kMetricBar);
    toolSet_->GetToolByPosition(c.tool)->SetPropByName("Measure", Variant("furlong"));
    auto t = NewEngine(c);
    auto tbs = Inserted(*t);
    Judge([&] { return t->Do(*tbs); }, *tbs);
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().back().substr(0, 31), "The unit \"furlong\" is not known");
  }
}

TEST_F(LatheCycleInput, ALastPartBlankThatIsNoOutlineIsNoBlank) {
  const std::vector<std::function<void(host::Graphic&)>> spoil{
      [](host::Graphic& op) { op.Graphics().Add("TEXT")->SetName(kLastPartBlank); },
      [](host::Graphic& op) {
        auto g = op.Graphics().Add("WFW50Polyline");
        g->Vertices().Add(-10, 5, 0, false);
        g->SetName(kLastPartBlank);
      }};
  for (const auto& c : Engines()) {
    for (size_t k = 0; k < spoil.size(); ++k) {
      SCOPED_TRACE(std::string(c.name) + " case " + std::to_string(k));
      Build(kMetricBar);
      auto op = Computed(c);
      ASSERT_TRUE(op);
      OperationChild(*op, kLastPartBlank)->Delete();
      spoil[k](*op->GetGraphic());
      const int32_t last = OperationChild(*op, kLastPartBlank)->ID();
      auto again = com::ObjectFactory::Instance().CreateAs<engines::OperationEngine>(c.progId);
      const std::string before = Bytes();
      const bool ok = again->UpdateBlockSet(*op, true);
      if (c.progId == std::string(lathedrill::kProgId)) {
        // The drill's path needs no blank: it is written, and the stock display stays.
        EXPECT_TRUE(ok);
        EXPECT_EQ(OperationChild(*op, kLastPartBlank)->ID(), last);
        continue;
      }
      EXPECT_FALSE(ok);
      ASSERT_FALSE(Texts().empty());
      EXPECT_EQ(Texts().back(), "The operation's part has no closed blank outline.");
      EXPECT_TRUE(Bytes() == before);
    }
  }
}

TEST_F(LatheCycleInput, ASelfCrossingBlankIsNeverReplacedByGarbage) {
  // The bar's top runs back down through its own bottom edge.
  const Points bowTie{{-50, 0}, {0, 0}, {0, 20}, {-30, 20}, {-20, -5}, {-50, -5}};
  for (const auto& c : Engines()) {
    SCOPED_TRACE(c.name);
    Build(bowTie);
    auto e = NewEngine(c);
    auto bs = Inserted(*e);
    const std::string before = Bytes();
    const size_t boxes = sink_->Boxes().size();
    const bool ok = e->Do(*bs);
    if (c.progId == std::string(lathedrill::kProgId) && ok) {
      // The drill's path is written; no stock is made from the outline.
      EXPECT_FALSE(OperationChild(*bs, kRemovedMaterial));
      EXPECT_FALSE(OperationChild(*bs, kLastPartBlank));
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_GT(sink_->Boxes().size(), boxes);
    EXPECT_TRUE(Bytes() == before);
  }
}

TEST_F(LatheCycleInput, ABlankOfAHundredThousandSegmentsIsSplitAndDrilled) {
  // The metric bar whose top edge is 99,997 short steps.
  Points blank{{-50, 0}, {0, 0}, {0, 20}};
  const int steps = 99997;
  for (int k = 1; k < steps; ++k) blank.emplace_back(-50.0 * k / steps, k % 2 ? 19.999 : 20.0);
  blank.emplace_back(-50, 20);
  ASSERT_EQ(blank.size(), 100000u);
  for (const auto* c : {&Engines()[1], &Engines()[2]}) {
    SCOPED_TRACE(c->name);
    Build(blank);
    auto op = Computed(*c);
    ASSERT_TRUE(op);
    EXPECT_TRUE(OperationChild(*op, kRemovedMaterial));
    const double left = Area(*PartBlank(*part_));
    EXPECT_NEAR(left, c->progId == std::string(partoff::kProgId) ? 400 : 1000 - 117.78, 1.0);
  }
}

// Parts A and B (copies of the metric bar); in store order: 0 drilling on A, 1 part-off on
// B, 2 part-off on A.
class TwoPartChain : public LatheCycleInput {
 protected:
  void SetUp() override {
    Build(kMetricBar);
    partA_ = part_;
    op0_ = Computed(Engines()[2]);
    partB_ = NewPart("B", kMetricBar);
    op1_ = Computed(Engines()[1]);
    store_->SelectPartByID(partA_->ID(), true);
    op2_ = Computed(Engines()[1]);
    ASSERT_TRUE(op0_ && op1_ && op2_);
    ASSERT_LT(op0_->Index(), op1_->Index());
    ASSERT_LT(op1_->Index(), op2_->Index());
    op0_->SetPropertyByName("CAM_LatheDrillDepth", Variant(-40.0));
    op2_->SetPropertyByName("OperationGroupName", Variant("Part off A"));
    op2_->SetPropertyByName("OperationNumber", Variant(int32_t{3}));
  }
  int32_t ChildId(jobstore::CAMBlockSet& op, const char* name) {
    auto g = OperationChild(op, name);
    return g ? g->ID() : -1;
  }
  std::vector<int32_t> Children(jobstore::CAMBlockSet& op) {
    std::vector<int32_t> ids;
    for (const auto& g : op.GetGraphic()->Graphics().Live()) ids.push_back(g->ID());
    return ids;
  }
  bool Regenerate() {
    return com::ObjectFactory::Instance()
        .CreateAs<engines::OperationEngine>(lathedrill::kProgId)
        ->UpdateBlockSet(*op0_, true);
  }

  jobstore::CAMPartPtr partA_, partB_;
  jobstore::CAMBlockSetPtr op0_, op1_, op2_;
};

TEST_F(TwoPartChain, TheStockGoesToTheNextOperationOfTheSamePart) {
  const auto op1Children = Children(*op1_);
  const int32_t traj2 = ChildId(*op2_, "Trajectory");
  ASSERT_TRUE(Regenerate()) << (Texts().empty() ? "" : Texts().back());
  // The drill to -40 leaves the bar less its cylinder to -37.11 and its point.
  const double drilled = Area(*OperationChild(*op2_, kLastPartBlank));
  EXPECT_NEAR(drilled, 1000 - (142.783096635 + 5 * 10), 1e-6);
  EXPECT_NE(ChildId(*op2_, "Trajectory"), traj2);
  EXPECT_EQ(Children(*op1_), op1Children);
}

TEST_F(TwoPartChain, AFollowerThatFailsKeepsItsPathAndIsRefreshedNotDropped) {
  auto tool = toolSet_->GetToolByPosition(5);
  tool->SetPosition(55);  // taken out of the slot both part-offs name
  ASSERT_FALSE(toolSet_->GetToolByPosition(5));
  const int32_t traj2 = ChildId(*op2_, "Trajectory");
  const int32_t last2 = ChildId(*op2_, kLastPartBlank);
  auto site = std::make_shared<RecordingSite>();
  {
    com::ObjectFactory::ScopedRegistration reg(jobstore::kDataStoreEventsSiteProgId, "",
                                               [site] { return site; });
    EXPECT_TRUE(Regenerate());
  }
  EXPECT_EQ(ChildId(*op2_, "Trajectory"), traj2);
  EXPECT_NE(ChildId(*op2_, kLastPartBlank), last2);
  EXPECT_NEAR(Area(*OperationChild(*op2_, kLastPartBlank)), 1000 - (142.783096635 + 50), 1e-6);
  ASSERT_EQ(site->calls.size(), 1u);
  EXPECT_EQ(site->calls[0].name, "OnChange");
  EXPECT_EQ(site->calls[0].first, 8);
  EXPECT_EQ(site->calls[0].second, op2_->ID());
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts().back(),
            "Operation Part off A (3) could not be regenerated from the new blank; its toolpath is "
            "out of date.");
}

}  // namespace
}  // namespace lathekit::testing
