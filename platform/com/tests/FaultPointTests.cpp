// The fault points' registry: it counts each step's calls and fails the one call armed, with
// a text naming the step and the call.
#include <gtest/gtest.h>

#include "ComError.h"
#include "FaultInjection.h"
#include "FaultPoint.h"

namespace {

TEST(FaultPoints, NothingFailsAndNothingIsCountedOutsideAScope) {
  EXPECT_FALSE(com::Fault("offset"));
  EXPECT_NO_THROW(com::FaultPoint("offset"));
  com::faults::Scope counting;
  EXPECT_TRUE(com::faults::Counted().empty());
}

TEST(FaultPoints, CountsEachStepsCalls) {
  com::faults::Scope counting;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(com::Fault("offset"));
  EXPECT_NO_THROW(com::FaultPoint("boolean"));
  const auto calls = com::faults::Counted();
  EXPECT_EQ(calls.at("offset"), 3);
  EXPECT_EQ(calls.at("boolean"), 1);
  EXPECT_FALSE(com::faults::Tripped());
}

TEST(FaultPoints, FailsOnlyTheArmedCallOfTheArmedStep) {
  com::faults::Scope armed("offset", 2);
  EXPECT_FALSE(com::Fault("boolean"));
  EXPECT_FALSE(com::Fault("offset"));
  const auto failure = com::Fault("offset");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Text(), com::faults::InjectedText("offset", 2));
  EXPECT_NE(failure->Text().find("offset"), std::string::npos);
  EXPECT_TRUE(com::faults::Tripped());
  EXPECT_FALSE(com::Fault("offset"));
}

TEST(FaultPoints, AFaultPointRaisesTheArmedFailure) {
  com::faults::Scope armed("store write", 1);
  try {
    com::FaultPoint("store write");
    FAIL() << "no failure raised";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.Description(), com::faults::InjectedText("store write", 1));
  }
}

}  // namespace
