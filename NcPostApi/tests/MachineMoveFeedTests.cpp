// A move child's own "Feed" (the finishing passes of a lathe operation) reaches the
// program; a move without one, or with one that is no usable number, runs at the
// operation's feed.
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
  // and `second`, then a plain cut; the program's lines.
  std::vector<std::string> FeedLines(const Variant& first, const Variant& second) {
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
    if (!first.IsEmpty()) a->SetProperty("Feed", first);
    if (!second.IsEmpty()) b->SetProperty("Feed", second);
    system = gcGCodeSystemExCreate("FANUC-LATHE");
    machine = gcMachineCreate(system);
    Generator gen(machine);
    gen.Begin(true, 1, "Feeds");
    EXPECT_EQ(gen.Add(op), 1);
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
  for (const Variant& bad : {Variant(std::numeric_limits<double>::quiet_NaN()), Variant("abc"),
                             Variant(0.0), Variant(-5.0)}) {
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

}  // namespace
