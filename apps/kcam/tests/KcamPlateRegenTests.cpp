// The shipped examples against their engines: regenerating every operation gives back the
// toolpath the drawing stores, so the committed file and the program kcam writes agree.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Application.h"
#include "HostText.h"
#include "JobCommands.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"

namespace {

// Every vertex of a graphic and of its children, depth first.
void Collect(const host::Graphic& g, std::vector<host::VertexData>& out) {
  const auto& data = g.Vertices().Data();
  out.insert(out.end(), data.begin(), data.end());
  // Recursion appends to the same list, a graphic's own vertices before those of its children, so
  // two collections of an unchanged tree line up index by index.
  for (int32_t i = 0; i < g.Graphics().Count(); ++i) Collect(*g.Graphics().Item(i), out);
}

std::vector<host::VertexData> Toolpath(const jobstore::CAMBlockSet& bs) {
  std::vector<host::VertexData> out;
  auto graphics = bs.GetToolPathGraphics();
  if (graphics)
    for (int32_t i = 0; i < graphics->Count(); ++i) Collect(*graphics->Item(i), out);
  return out;
}

class KcamExampleRegen : public ::testing::TestWithParam<const char*> {};

TEST_P(KcamExampleRegen, RecomputedToolpathsAgreeWithTheStoredOnes) {
  auto sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped(sink);
  kcamjob::RegisterComponents();
  hosttext::Register();  // the texts' letters, as kcam lays them out
  auto app = host::Application::Instance();
  auto d = app->OpenDrawing(std::string(KCAM_SOURCE_ROOT) + "/examples/" + GetParam());
  auto store =
      com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  ASSERT_GT(store->GetBlockSetsCount(), 0);
  for (int32_t i = 0; i < store->GetBlockSetsCount(); ++i) {
    SCOPED_TRACE("operation " + std::to_string(i + 1));
    auto bs = store->GetBlockSetByInd(i);
    ASSERT_TRUE(bs);
    // Copied out before Update, so that the old coordinates remain for comparison once the
    // operation has been rebuilt.
    auto stored = Toolpath(*bs);
    // An empty stored path would match an empty recomputed one and prove nothing.
    ASSERT_FALSE(stored.empty());
    ASSERT_TRUE(bs->Update(true, false));
    auto recomputed = Toolpath(*bs);
    // The loop below indexes both lists by the stored size, so a difference in length must stop
    // the test here.
    ASSERT_EQ(recomputed.size(), stored.size());
    // The largest deviation on a single axis, not a distance: offsets of 3e-7 in x and 8e-7 in y
    // give 8e-7, which passes.
    double worst = 0;
    for (size_t v = 0; v < stored.size(); ++v) {
      worst = std::max({worst, std::fabs(stored[v].x - recomputed[v].x),
                        std::fabs(stored[v].y - recomputed[v].y),
                        std::fabs(stored[v].z - recomputed[v].z)});
    }
    EXPECT_LE(worst, 1e-6);
  }
  EXPECT_TRUE(sink->Boxes().empty());
  app->CloseDrawing(d);
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, KcamExampleRegen,
    ::testing::Values("plate.kcd", "threads.kcd", "profile.kcd", "engraving.kcd", "chain.kcd", "shaft.kcd"),
    [](const ::testing::TestParamInfo<const char*>& info) {
      // GoogleTest names may hold only letters, digits and underscores, so the extension is cut:
      // "plate.kcd" has its dot at index 5 and becomes "plate".
      return std::string(info.param).substr(0, std::string(info.param).find('.'));
    });

}  // namespace
