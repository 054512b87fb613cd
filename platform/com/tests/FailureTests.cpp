// A failure keeps its code, number, text and origin on its way to the edge and back.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Failure.h"

namespace {

TEST(Failure, RoundTripsThroughTheComEdge) {
  const com::Failure f{com::E_INVALIDARG, 57001, "the offset of contour 2 by 3.0 finds no room", "NcPocketMill"};
  try {
    com::Raise(f);
    FAIL() << "Raise returned";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.Hr(), com::E_INVALIDARG);
    EXPECT_EQ(e.Description(), f.text);
    EXPECT_EQ(e.Source(), "NcPocketMill");
    const com::Failure back = com::FailureOf(e, "elsewhere");
    EXPECT_EQ(back.code, f.code);
    EXPECT_EQ(back.text, f.text);
    EXPECT_EQ(back.where, "NcPocketMill") << "the exception's own source wins";
  }
}

TEST(Failure, OfAnyExceptionKeepsItsTextAndTakesTheGivenOrigin) {
  const com::Failure f = com::FailureOf(std::runtime_error("disk full"), "store.Save");
  EXPECT_EQ(f.code, com::E_FAIL);
  EXPECT_EQ(f.text, "disk full");
  EXPECT_EQ(f.where, "store.Save");
}

TEST(Failure, TextIsNeverEmptyAndContextGoesInFront) {
  EXPECT_EQ((com::Failure{com::E_POINTER, 0, {}, {}}).Text(), "failed with 0x80004003");
  const com::Failure inner{com::E_FAIL, 0, "the tool has no diameter", "ToolReading"};
  const com::Failure outer = inner.In("operation 3 (PocketMilling, ID 147): ");
  EXPECT_EQ(outer.text, "operation 3 (PocketMilling, ID 147): the tool has no diameter");
  EXPECT_EQ(outer.where, "ToolReading");
}

TEST(Expected, HoldsAValueOrTheFailureThatRaisesOnUse) {
  com::Expected<double> good = 2.5;
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, 2.5);
  com::Expected<double> bad = com::Failure{com::E_INVALIDARG, 0, "no parameter \"Fed\"", "ParameterSet"};
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.Error().text, "no parameter \"Fed\"");
  EXPECT_THROW((void)bad.Value(), com::ComError);
  com::Expected<void> done;
  EXPECT_TRUE(done);
  com::Expected<void> failed = com::Failure{com::E_FAIL, 0, "x", ""};
  EXPECT_THROW(failed.Value(), com::ComError);
}

TEST(Capture, TurnsWhatAStepThrowsIntoItsFailure) {
  auto thrown = com::Capture("Geometry.Offset", []() -> int { throw std::invalid_argument("radius is negative"); });
  ASSERT_FALSE(thrown);
  EXPECT_EQ(thrown.Error().text, "radius is negative");
  EXPECT_EQ(thrown.Error().where, "Geometry.Offset");
  auto fine = com::Capture("x", [] { return 7; });
  ASSERT_TRUE(fine);
  EXPECT_EQ(*fine, 7);
  auto nothing = com::Capture("x", [] {});
  EXPECT_TRUE(nothing);
}

}  // namespace
