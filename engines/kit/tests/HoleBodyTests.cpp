// The revolve-over-holes loop of the hole engines' removed material.
#include <gtest/gtest.h>

#include "Boolean3D.h"
#include "ContourGeometry.h"
#include "Drawing.h"
#include "RevolvedBodies.h"
#include "ObjectFactory.h"
#include "Solids.h"

namespace {

using enginekit::CircleParam;
using enginekit::ProfilePoint;

// Each test gets a fresh drawing with the solids registered. The destructor clears the union
// refusal because that hook is set through a free function and would otherwise stay in force for
// later tests.
class HoleBodyTest : public ::testing::Test {
 protected:
  HoleBodyTest() {
    solids::Register();
    d_ = host::Drawing::Create();
  }
  ~HoleBodyTest() override { solids::SetUnionRefusalForTests(nullptr); }
  std::shared_ptr<host::Drawing> d_;
  solids::Boolean3D server_;
  // A unit square one unit off the axis... its centroid lies 0.5 from it.
  const std::vector<ProfilePoint> square_{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<CircleParam> centres_{{0, 0}, {10, 0}, {20, 5}};
};

// The unit square has area 1, so one revolved copy holds 2 * pi * 0.5 = pi and three hold 3 * pi.
// In x the box runs from 0 - 1 to 20 + 1. The graphic count shows that no helper graphics outlive
// the body.
TEST_F(HoleBodyTest, TheProfileStandsOnEveryCentreAsOneBody) {
  const int32_t before = d_->Graphics().Count();
  auto body = enginekit::RevolveOverHoles(*d_, square_, 1, 2, centres_, server_);
  ASSERT_TRUE(body);
  EXPECT_NEAR(solids::Volume(*body).value_or(0), 3 * 2 * geometry::kPi * 0.5, 1e-6);
  const auto box = body->BoundingBox();
  EXPECT_NEAR(box.min.z, 1, 1e-6);
  EXPECT_NEAR(box.max.z, 2, 1e-6);
  EXPECT_NEAR(box.min.x, -1, 1e-6);
  EXPECT_NEAR(box.max.x, 21, 1e-6);
  EXPECT_EQ(body->Name(), "RemovedMaterial");
  body->Delete();
  EXPECT_EQ(d_->Graphics().Count(), before);
}

TEST_F(HoleBodyTest, ACopyTheUnionRefusesIsLeftOut) {
  // Among the copies this matches just the one at x = 10, whose box spans 9 to 11. The volume then
  // drops to two copies, and the refused copy must not stay in the drawing.
  solids::SetUnionRefusalForTests([](const host::Graphic& g) {
    const auto b = g.BoundingBox();
    return b.min.x > 5 && b.max.x < 15;
  });
  const int32_t before = d_->Graphics().Count();
  auto body = enginekit::RevolveOverHoles(*d_, square_, 1, 0, centres_, server_);
  ASSERT_TRUE(body);
  EXPECT_NEAR(solids::Volume(*body).value_or(0), 2 * 2 * geometry::kPi * 0.5, 1e-6);
  body->Delete();
  EXPECT_EQ(d_->Graphics().Count(), before);
}

TEST_F(HoleBodyTest, NoCentreOrNoProfileGivesNothing) {
  EXPECT_FALSE(enginekit::RevolveOverHoles(*d_, square_, 1, 0, {}, server_));
  EXPECT_FALSE(enginekit::RevolveOverHoles(*d_, {}, 1, 0, centres_, server_));
  EXPECT_EQ(d_->Graphics().Count(), 0);
}

}  // namespace
