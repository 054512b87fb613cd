// Where the store has an operation's regeneration method run, and what removing an
// operation gives back, on the shipped plate with the real pocket and side engines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Application.h"
#include "CAMProps.h"
#include "MessageSink.h"
#include "MillPocket.h"
#include "MillSide.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "ObjectFactory.h"
#include "Operation.h"
#include "OperationTime.h"
#include "ScopedConfigDir.h"
#include "Solids.h"

namespace {

using com::Variant;
using host::GraphicPtr;

// The real method, counting its regenerations by operation ID.
class CountingOperation : public opregen::Operation {
 public:
  // The map is borrowed, not owned, so it has to outlive each operation made with it.
  explicit CountingOperation(std::map<int32_t, int>* counts) : counts_(counts) {}
  Variant Regen(const GraphicPtr& g) override {
    // Counted before the real method runs, so a regeneration that fails still counts. A null
    // graphic is passed on uncounted.
    if (g) ++(*counts_)[g->ID()];
    return opregen::Operation::Regen(g);
  }

 private:
  std::map<int32_t, int>* counts_;
};

// Binary mode keeps line endings as saved, so two files can be compared byte for byte. A file that
// cannot be opened reads as an empty string.
std::string FileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class PlateHookTest : public ::testing::Test {
 protected:
  PlateHookTest() {
    // gtest builds a new fixture for each test, while the object factory is shared by the process;
    // the static initialiser runs these registrations just once.
    static const bool registered = [] {
      jobstore::RegisterNcJobStore();
      solids::Register();
      sidemill::RegisterNcSideMill(com::ObjectFactory::Instance());
      pocketmill::RegisterNcPocketMill(com::ObjectFactory::Instance());
      return true;
    }();
    (void)registered;
    app_ = host::Application::Instance();
    d_ = app_->OpenDrawing(std::filesystem::path(std::getenv("KCAM_SOURCE_DIR")) / "examples" / "plate.kcd");
    store_ = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  }
  ~PlateHookTest() override {
    // A copy is walked because CloseDrawing changes the list. The loop also closes drawings a test
    // opened itself, such as the second plate in the removal test.
    for (auto d : std::vector(app_->Drawings())) app_->CloseDrawing(d);
  }

  // The operation whose contours include graphic `contourId`.
  jobstore::CAMBlockSetPtr OperationOn(int32_t contourId) {
    for (int32_t i = 0; i < store_->GetBlockSetsCount(); ++i) {
      auto bs = store_->GetBlockSetByInd(i);
      const Variant ids = bs->ContourIDs();
      for (const auto& v : ids.ArrayRef())
        if (v.ToI4() == contourId) return bs;
    }
    return nullptr;
  }
  // Every operation regenerated once in job order, with the solid model on.
  void ModelOn() {
    // A failed ASSERT here leaves only this helper, not the test that called it. The switch is set
    // first so that the updates run with the model on.
    ASSERT_TRUE(store_->SetPropertyByName("CAM_Create3DModel", Variant(true)));
    for (int32_t i = 0; i < store_->GetBlockSetsCount(); ++i)
      ASSERT_TRUE(store_->GetBlockSetByInd(i)->Update(true, false));
  }
  // Zero stands for a missing solid blank as well as for a volume that could not be measured.
  // Needs a selected part.
  double BlankVolume() {
    auto part = store_->GetSelectedPart();
    for (const auto& c : part->GetGraphic()->Graphics().Live())
      if (c->Name() == "PartBlank" && solids::IsSolid(*c)) return solids::Volume(*c).value_or(0);
    return 0;
  }
  static std::vector<double> Widths(const GraphicPtr& op) {
    std::vector<double> out;
    for (const auto& s : op->Graphics().Find("Trajectory")->Graphics().Live()) out.push_back(s->PenWidth());
    return out;
  }

  settings::ScopedConfigDir config_;
  std::shared_ptr<ui::RecordingSink> sink_ = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scopedSink_{sink_};
  std::map<int32_t, int> counts_;
  // Declared after counts_, whose address the lambda hands out: members are destroyed in reverse
  // order, so this registration ends before the map goes.
  com::ObjectFactory::ScopedRegistration method_{opregen::kProgId, "",
                                                 [this] { return std::make_shared<CountingOperation>(&counts_); }};
  std::shared_ptr<host::Application> app_;
  std::shared_ptr<host::Drawing> d_;
  std::shared_ptr<jobstore::NcJobStore> store_;
};

constexpr int32_t kPocketCircle = 3;

TEST_F(PlateHookTest, AnUpdateRegeneratesTheOperationOnceAndEstimatesItsNewToolpath) {
  auto pocket = OperationOn(kPocketCircle);
  ASSERT_TRUE(pocket);
  GraphicPtr g = pocket->GetGraphic();
  g->SetProperty("OperationTime", Variant(-1.0));
  ASSERT_TRUE(pocket->Update(true, false));
  EXPECT_EQ(counts_[g->ID()], 1);
  const double stored = g->GetProperty("OperationTime").ToDouble();
  EXPECT_GT(stored, 0);
  // Set back to -1 so that the equality below cannot pass on the left-over value: the estimate
  // made now has to match the one Update stored.
  g->SetProperty("OperationTime", Variant(-1.0));
  opregen::ComputeOperationTime(*g);
  EXPECT_EQ(g->GetProperty("OperationTime").ToDouble(), stored);
  // The plate's contours lie on its own layer until their operation first regenerates.
  EXPECT_EQ(d_->GraphicByID(kPocketCircle)->Layer(), "CAMContours");
}

TEST_F(PlateHookTest, InsertingAnOperationRegeneratesItOnce) {
  auto bs = com::ObjectFactory::Instance().CreateAs<jobstore::CAMBlockSet>(jobstore::progid::kCAMBlockSet);
  bs->Init();
  bs->SetPropertyByName("OperationType", Variant("Pocket"));
  ASSERT_TRUE(store_->InsertBlockSet(bs));
  EXPECT_EQ(counts_[bs->ID()], 1);
}

TEST_F(PlateHookTest, TheHighlightShowsAtOnceAndGoesAgain) {
  ModelOn();
  auto pocket = OperationOn(kPocketCircle);
  GraphicPtr g = pocket->GetGraphic();
  GraphicPtr body = g->Graphics().Find("RemovedMaterial");
  ASSERT_TRUE(body);
  // No Update runs between selecting and checking, so the pen widths and the body colour have to
  // change within the select call itself. Here 3 turns the highlight on and 0 takes it back.
  ASSERT_TRUE(store_->SelectBlockSetByID(pocket->ID(), Variant(int32_t{3})));
  for (double w : Widths(g)) ASSERT_EQ(w, 0.02);
  EXPECT_EQ(body->PenColor(), 16711935);
  ASSERT_TRUE(store_->SelectBlockSetByID(pocket->ID(), Variant(int32_t{0})));
  for (double w : Widths(g)) ASSERT_EQ(w, 0);
  EXPECT_EQ(body->PenColor(), 65280);
}

TEST_F(PlateHookTest, AFailedUpdateRegeneratesNothingAndChangesNothing) {
  auto pocket = OperationOn(kPocketCircle);
  GraphicPtr g = pocket->GetGraphic();
  // Set before the first save, so both files hold the unknown type and can differ only through
  // what Update did.
  g->SetProperty("OperationType", Variant("NoSuchOperation"));
  const auto dir = config_.Path();
  d_->Save(dir / "before.kcd");
  EXPECT_FALSE(pocket->Update(true, false));
  d_->Save(dir / "after.kcd");
  // Update has to give up on the unknown type before it reaches Regen, unlike a failure inside the
  // engine, which the next test covers.
  EXPECT_EQ(counts_[g->ID()], 0);
  EXPECT_EQ(FileText(dir / "before.kcd"), FileText(dir / "after.kcd"));
}

// An engine that runs and fails leaves its cause with the operation, in its saved file, and
// its toolpath hidden; the next success takes both back.
TEST_F(PlateHookTest, AFailedRegenerationIsKeptWithTheOperationUntilOneSucceeds) {
  auto pocket = OperationOn(kPocketCircle);
  GraphicPtr g = pocket->GetGraphic();
  ASSERT_TRUE(pocket->Update(true, false));
  // Deleted trajectories are skipped, so comparing with a one-element list also checks that
  // exactly one live trajectory is left.
  auto trajectoryLayers = [&] {
    std::vector<std::string> out;
    for (const auto& c : g->Graphics().All())
      if (c->Name() == "Trajectory" && !c->Deleted()) out.push_back(c->Layer());
    return out;
  };
  const auto shown = trajectoryLayers();
  ASSERT_EQ(shown, std::vector<std::string>{camprops::ToolPathsLayer()});
  EXPECT_FALSE(g->Properties().Has("CAM_UpdateFailure"));
  const Variant depth = g->GetProperty("FinalZDepth");
  // The operation type stays valid, so the engine does start, and the extreme depth makes it fail.
  // The old value is kept for the later success.
  g->SetProperty("FinalZDepth", Variant(-1e300));
  EXPECT_FALSE(pocket->Update(true, false));
  const Variant mark = g->GetProperty("CAM_UpdateFailure");
  ASSERT_TRUE(mark.IsString());
  EXPECT_FALSE(mark.StringRef().empty());
  EXPECT_EQ(trajectoryLayers(), std::vector<std::string>{camprops::HideToolPathsLayer()});
  const auto dir = config_.Path();
  d_->Save(dir / "failed.kcd");
  EXPECT_NE(FileText(dir / "failed.kcd").find("\"CAM_UpdateFailure\""), std::string::npos);

  g->SetProperty("FinalZDepth", depth);
  ASSERT_TRUE(pocket->Update(true, false));
  EXPECT_FALSE(g->Properties().Has("CAM_UpdateFailure"));
  EXPECT_EQ(trajectoryLayers(), shown);
}

TEST_F(PlateHookTest, RemovingAnOperationGivesItsMaterialBackInOneUndoStep) {
  ModelOn();
  auto pocket = OperationOn(kPocketCircle);
  const int32_t id = pocket->ID();
  const double cut = BlankVolume();
  ASSERT_GT(cut, 0);
  const size_t undoBefore = d_->CanUndo() ? 1 : 0;
  (void)undoBefore;
  store_->RemoveBlockSetByID(id);
  EXPECT_FALSE(store_->GetBlockSetByID(id));
  const double givenBack = BlankVolume();
  EXPECT_GT(givenBack, cut);

  // The same job regenerated from scratch without the pocket.
  auto fresh = app_->OpenDrawing(std::filesystem::path(std::getenv("KCAM_SOURCE_DIR")) / "examples" / "plate.kcd");
  // Both drawings come from the same file, so the pocket has the same ID here. Opening made this
  // drawing the active one, which store_ follows, so ModelOn and BlankVolume now work on it until
  // d_ is made active again.
  fresh->Graphics().GraphicByID(id)->SetDeleted(true);
  ModelOn();
  const double expected = BlankVolume();
  // The tolerance is relative: for a volume of 100000 it allows 0.1. The check after the undo
  // would allow only 0.0001.
  EXPECT_NEAR(givenBack, expected, 1e-6 * expected);
  app_->SetActiveDrawing(d_);

  // A single Undo has to bring back the operation, its removed body and the cut blank; if the
  // removal took several steps, a check below would fail.
  ASSERT_TRUE(d_->Undo());
  ASSERT_TRUE(store_->GetBlockSetByID(id));
  EXPECT_TRUE(store_->GetBlockSetByID(id)->GetGraphic()->Graphics().Find("RemovedMaterial"));
  EXPECT_NEAR(BlankVolume(), cut, 1e-9 * cut);
}

TEST_F(PlateHookTest, ARefusedGiveBackStillRemovesTheOperation) {
  ModelOn();
  auto pocket = OperationOn(kPocketCircle);
  const int32_t id = pocket->ID();
  const double cut = BlankVolume();
  // Registered only after ModelOn, which needs working booleans to cut the blank. From here
  // creating the server throws, so the removal has to go on without it and leave the blank's
  // volume exactly as it was.
  com::ObjectFactory::ScopedRegistration refusing(jobstore::kBoolean3DProgId, "", []() -> std::shared_ptr<com::Object> {
    throw com::ComError(com::E_FAIL, "refused for the test");
  });
  store_->RemoveBlockSetByID(id);
  EXPECT_FALSE(store_->GetBlockSetByID(id));
  EXPECT_EQ(BlankVolume(), cut);
}

}  // namespace

namespace {

// Counts the unions asked of the boolean server.
struct CountingBoolean : com::Object {
  explicit CountingBoolean(int* calls) : calls_(calls) {}
  // Each call gets an empty result and builds no solid; only the count matters.
  Variant Invoke(std::string_view name, com::InvokeKind, std::vector<Variant>&) override {
    if (name == "Union") ++*calls_;
    return {};
  }
  int* calls_;
};

// A missing child gives an empty list. The vertices are returned by value, so a list taken before
// the removal does not change with the drawing.
std::vector<host::VertexData> ChildVertices(const GraphicPtr& g, const char* child) {
  auto c = g->Graphics().Find(child);
  return c ? c->Vertices().Data() : std::vector<host::VertexData>{};
}

TEST(LatheRemoval, RemovingALatheOperationGivesNothingBack) {
  settings::ScopedConfigDir config;
  ui::ScopedSink sink(std::make_shared<ui::RecordingSink>());
  jobstore::RegisterNcJobStore();
  int unions = 0;
  com::ObjectFactory::ScopedRegistration boolean(jobstore::kBoolean3DProgId, "",
                                                 [&unions] { return std::make_shared<CountingBoolean>(&unions); });
  auto app = host::Application::Instance();
  auto d = app->OpenDrawing(std::filesystem::path(std::getenv("KCAM_SOURCE_DIR")) / "examples" / "shaft.kcd");
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  constexpr int32_t kGroove = 51;
  const auto blank = ChildVertices(d->GraphicByID(9), "PartBlank");
  std::map<int32_t, std::vector<host::VertexData>> last;
  // Taken before the removal, to show afterwards that these operations' stored blanks were left
  // exactly as they were.
  for (int32_t id : {11, 99, 134, 150}) last[id] = ChildVertices(d->GraphicByID(id), "LastPartBlank");
  store->RemoveBlockSetByID(kGroove);
  EXPECT_FALSE(store->GetBlockSetByID(kGroove));
  EXPECT_EQ(unions, 0);
  EXPECT_EQ(ChildVertices(d->GraphicByID(9), "PartBlank"), blank);
  for (const auto& [id, vertices] : last) EXPECT_EQ(ChildVertices(d->GraphicByID(id), "LastPartBlank"), vertices) << id;
  app->CloseDrawing(d);
}

}  // namespace
