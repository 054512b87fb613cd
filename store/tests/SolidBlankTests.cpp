// The part's solid stock with the solid-model switch on, measured by the solids layer:
// an extrusion for milling, a turned body for lathe, each holding its flat outline.
#include <cmath>
#include <filesystem>

#include "CAMProps.h"
#include "Solids.h"
#include "StoreFixture.h"

namespace jobstore::testing {
namespace {

using com::Variant;
using host::GraphicPtr;

const bool kSolidsRegistered = (solids::Register(), true);

class SolidBlank : public StoreTest {
 protected:
  GraphicPtr Blank(const CAMPartPtr& part) {
    std::vector<GraphicPtr> found;
    for (const auto& c : part->GetGraphic()->Graphics().Live())
      if (c->Name() == "PartBlank") found.push_back(c);
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? nullptr : found.front();
  }
  static void ExpectVolume(const GraphicPtr& g, double expected) {
    ASSERT_TRUE(g);
    ASSERT_TRUE(solids::IsSolid(*g)) << solids::WhyNoShape(*g);
    auto v = solids::Volume(*g);
    ASSERT_TRUE(v.has_value());
    EXPECT_NEAR(*v, expected, expected * 1e-6);
  }
  // The first child that is not a solid: the closed flat outline at Z0.
  static void ExpectOutline(const GraphicPtr& blank, double xMax, double yMax) {
    ASSERT_TRUE(blank);
    GraphicPtr outline;
    for (const auto& c : blank->Graphics().Live())
      if (!solids::IsSolid(*c)) {
        outline = c;
        break;
      }
    ASSERT_TRUE(outline);
    EXPECT_TRUE(outline->Closed());
    auto box = outline->BoundingBox();
    EXPECT_NEAR(box.min.x, 0, 1e-9);
    EXPECT_NEAR(box.min.y, 0, 1e-9);
    EXPECT_NEAR(box.max.x, xMax, 1e-9);
    EXPECT_NEAR(box.max.y, yMax, 1e-9);
    EXPECT_NEAR(box.min.z, 0, 1e-9);
    EXPECT_NEAR(box.max.z, 0, 1e-9);
  }
};

TEST_F(SolidBlank, MillingBlankIsTheExtrudedStockAndSurvivesSaveAndReopen) {
  ASSERT_TRUE(kSolidsRegistered);
  auto part = AddPart();
  ASSERT_TRUE(store_->SetPropertyByName("CAM_Create3DModel", Variant(true)));
  auto blank = Blank(part);
  ExpectVolume(blank, 100.0 * 50.0 * 20.0);
  ExpectOutline(blank, 100, 50);
  // Height -20 runs downward from Z0.
  auto box = blank->BoundingBox();
  EXPECT_NEAR(box.min.z, -20, 1e-6);
  EXPECT_NEAR(box.max.z, 0, 1e-6);

  auto path = std::filesystem::path(config_.Path()) / "solid.kcd";
  d_->Save(path);
  auto reopened = app_->OpenDrawing(path);
  auto s = NewStore();
  EXPECT_EQ(s->GetPropertyByName("CAM_Create3DModel"), Variant(true));
  auto part2 = s->GetPartByID(part->ID());
  ASSERT_TRUE(part2);
  auto blank2 = Blank(part2);
  ExpectVolume(blank2, 100000.0);
  ExpectOutline(blank2, 100, 50);
}

TEST_F(SolidBlank, LatheBlankIsTurnedAboutTheAxisLineWithWidthAsDiameter) {
  auto part = AddPart();
  AddToolSet();
  ASSERT_TRUE(store_->SetPropertyByName("CAM_CNCControlKind", Variant(int32_t{1})));
  ASSERT_TRUE(store_->SetPropertyByName("CAM_Create3DModel", Variant(true)));
  auto blank = Blank(part);
  ExpectVolume(blank, M_PI * 25.0 * 25.0 * 100.0);
  ExpectOutline(blank, 100, 25);
  auto box = blank->BoundingBox();
  EXPECT_NEAR(box.min.y, -25, 1e-6);
  EXPECT_NEAR(box.max.z, 25, 1e-6);
}

TEST_F(SolidBlank, SwitchingOffPutsBackTheFlatOutlineAndNoHeightStaysFlat) {
  auto part = AddPart();
  ASSERT_TRUE(store_->SetPropertyByName("CAM_Create3DModel", Variant(true)));
  ASSERT_TRUE(store_->SetPropertyByName("CAM_Create3DModel", Variant(false)));
  auto blank = Blank(part);
  ASSERT_TRUE(blank);
  EXPECT_FALSE(solids::IsSolid(*blank));
  EXPECT_EQ(blank->TypeName(), "WFW50Polyline");
  EXPECT_TRUE(blank->Graphics().Live().empty());
  // A later part is built with the job's switch, which lives on the first part.
  ASSERT_TRUE(store_->SetPropertyByName("CAM_Create3DModel", Variant(true)));
  auto second = AddPart("P2");
  ExpectVolume(Blank(second), 100000.0);
  // A milling blank without height has no volume: it stays the flat outline.
  second->SetPropertyByName("CAM_PartBlankBodyHeight", Variant(0.0));
  ASSERT_TRUE(store_->SetPropertyByName("CAM_Create3DModel", Variant(true)));
  auto flat = Blank(second);
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->TypeName(), "WFW50Polyline");
  ExpectVolume(Blank(part), 100000.0);
}

}  // namespace
}  // namespace jobstore::testing
