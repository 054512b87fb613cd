// kcam gcode on copies of the shipped example whose side or pocket operation holds values no
// machine can run: negative feeds and speeds, planes beyond any machine's reach, a stored
// value that cannot be read, and pass counts without a sensible end. Each ends at once with
// exit 2 (an operation that cannot be regenerated), a message naming the operation and the
// key, and no program file.
#include <gtest/gtest.h>

#include <limits>

#include "Application.h"
#include "JobCommands.h"
#include "KcamRun.h"
#include "NcJobStore.h"
#include "ObjectFactory.h"

namespace {

using com::Variant;
using namespace kcamtest;

// A copy of the example with `key` of the first operation of `operation` set to `value`.
fs::path ExampleWith(const std::string& name, const char* operation, const char* key,
                     const Variant& value) {
  kcamjob::RegisterComponents();
  auto app = host::Application::Instance();
  auto d = app->OpenDrawing(Source("examples/plate.kcd").string());
  auto store = com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
      jobstore::progid::kNcJobStore);
  bool found = false;
  for (int32_t i = 0; i < store->GetBlockSetsCount() && !found; ++i) {
    auto bs = store->GetBlockSetByInd(i);
    if (bs->GetPropertyByName("OperationType").ToString() != operation) continue;
    // Written past the store's type check, as a damaged or hand-edited file could hold it.
    bs->GetGraphic()->Properties().Set(key, value);
    found = true;
  }
  EXPECT_TRUE(found) << operation;
  const fs::path path = Scratch() / (name + ".kcd");
  d->Save(path);
  app->CloseDrawing(d);
  return path;
}

TEST(KcamRefusedWork, AbsurdValuesAndPassCountsEndWithAClearError) {
  struct Case {
    const char* operation;
    const char* key;
    Variant value;
  };
  const std::vector<Case> cases = {
      {"SideMilling", "CAM_MillDepthOnPass", Variant(1e-4)},
      {"PocketMilling", "CAM_MillDepthOnPass", Variant(1e-4)},
      {"SideMilling", "CAM_MillOffsetAmount", Variant(1e-3)},
      {"PocketMilling", "CAM_MillOffsetAmount", Variant(1e-4)},
      {"SideMilling", "FinalZDepth", Variant("deep")},
      {"PocketMilling", "FinalZDepth", Variant("deep")},
      {"SideMilling", "Feed", Variant(-400.0)},
      {"PocketMilling", "CAM_ToolSecondFeed", Variant(-150.0)},
      {"SideMilling", "Speed", Variant(-6000.0)},
      {"PocketMilling", "RapidZPlane", Variant(1e308)},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string what = std::string(c.operation) + " " + c.key;
    SCOPED_TRACE(what);
    const fs::path drawing = ExampleWith("refused-" + std::to_string(++n), c.operation, c.key,
                                         c.value);
    const fs::path out = Scratch() / ("refused-" + std::to_string(n) + ".nc");
    fs::remove(out);
    const auto r = Kcam("gcode " + Quote(drawing) + " -o " + Quote(out));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.operation), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.key), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("could not be regenerated"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
