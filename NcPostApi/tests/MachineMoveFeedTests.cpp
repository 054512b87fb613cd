// A move child's own "Feed" (the finishing passes of a lathe operation) reaches the
// program; a move without one, or with one of 0, below or not finite, runs at the
// operation's feed; one that is no number at all refuses the operation, naming the move.
#include <gtest/gtest.h>

#include <limits>

#include "MachineFixture.h"
#include "NcPostApi.h"
#include "TestSupport.h"

namespace {

using namespace machinetest;
using namespace testsupport;

class MachineMoveFeed : public ::testing::Test {
 protected:
  void SetUp() override { gcClearErrInfo(); }
  void TearDown() override {
    gcMachineDispose(machine);
    gcGCodeSystemExDispose(system);
    gcClearErrInfo();
  }
  // A lathe operation with feed 115: a rough cut, two finishing cuts carrying `first`
  // and `second`, then a plain cut; the program's lines. `added` is what adding the
  // operation answers; the first finishing cut's ID goes to `firstId`.
  std::vector<std::string> FeedLines(const Variant& first, const Variant& second, int added = 1,
                                     int32_t* firstId = nullptr) {
    Job job;
    job.AddPart();
    job.AddToolSet({{1, "OD tool"}});
    auto op = job.AddOperation({{"OperationType", Variant("Turning")},
                                {"OperationGroupName", Variant("Turn")},
                                {"OperationNumber", Variant(int32_t{1})},
                                {"ToolNumber", Variant(int32_t{1})},
                                {"Speed", Variant(int32_t{1300})},
                                {"Feed", Variant(115.0)}});
    Job::Line(op, kYellow, {110, 30, 0}, {100, 20, 0});
    Job::Line(op, kRed, {100, 20, 0}, {50, 20, 0});
    auto a = Job::Line(op, kRed, {50, 20, 0}, {50, 18, 0});
    auto b = Job::Line(op, kRed, {50, 18, 0}, {40, 18, 0});
    Job::Line(op, kRed, {40, 18, 0}, {40, 25, 0});
    Job::Line(op, kYellow, {40, 25, 0}, {110, 30, 0});
    if (firstId) *firstId = a->ID();
    if (!first.IsEmpty()) a->SetProperty("Feed", first);
    if (!second.IsEmpty()) b->SetProperty("Feed", second);
    system = gcGCodeSystemExCreate("FANUC-LATHE");
    machine = gcMachineCreate(system);
    Generator gen(machine);
    gen.Begin(true, 1, "Feeds");
    EXPECT_EQ(gen.Add(op), added);
    gen.End();
    return Lines(gen.text);
  }
  TraceFolder trace;
  CamFolder cam;
  CGCodeSystem* system = nullptr;
  CGMachine* machine = nullptr;
};

TEST_F(MachineMoveFeed, FinishingFeedsReachTheProgramAndTheOperationFeedReturns) {
  auto lines = FeedLines(Variant(80.0), Variant(60.0));
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  EXPECT_NE(all.find("F115."), std::string::npos) << all;
  const size_t f80 = all.find("F80."), f60 = all.find("F60."), back = all.rfind("F115.");
  ASSERT_NE(f80, std::string::npos) << all;
  ASSERT_NE(f60, std::string::npos) << all;
  EXPECT_LT(f80, f60);
  EXPECT_GT(back, f60) << "the plain cut after them runs at the operation's feed\n" << all;
}

TEST_F(MachineMoveFeed, UnusableFeedsCountAsAbsent) {
  const std::string plain = [&] {
    auto l = FeedLines(Variant(), Variant());
    std::string s;
    for (const auto& x : l) s += x + "\n";
    return s;
  }();
  for (const Variant& bad : {Variant(std::numeric_limits<double>::quiet_NaN()), Variant(0.0),
                             Variant(-5.0)}) {
    gcMachineDispose(machine);
    gcGCodeSystemExDispose(system);
    machine = nullptr;
    system = nullptr;
    auto l = FeedLines(bad, bad);
    std::string s;
    for (const auto& x : l) s += x + "\n";
    EXPECT_EQ(s, plain);
  }
}

// A finishing cut whose feed is a text would run at the operation's feed, not the one it
// holds: the operation is refused, naming the move and its value, and no cut is written.
TEST_F(MachineMoveFeed, AFeedThatIsNoNumberRefusesTheOperationNamingTheMove) {
  int32_t id = 0;
  const auto lines = FeedLines(Variant("abc"), Variant(), 0, &id);
  const std::string named =
      "toolpath graphic " + std::to_string(id) + " has the feed \"abc\", which is no number";
  bool told = false;
  for (const auto& e : ErrorEntries()) told |= e.find(named) != std::string::npos;
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  EXPECT_TRUE(told) << all;
  EXPECT_EQ(all.find("G01"), std::string::npos) << all;
}

}  // namespace
