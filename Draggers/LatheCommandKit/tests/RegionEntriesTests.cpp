// The region commands' entries on the small lathe job: the first filling, the unit
// conversion between runs, the selected tool's cutting data, and the number check Finish
// makes before the engine sees the entries.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "LatheCommandFixture.h"
#include "RegionEntries.h"

namespace lathecmd {
namespace {

using com::Variant;

// Two lengths, a feed taken from the tool, a text and the units: enough of a description.
RegionDescription SmallDescription() {
  RegionDescription d;
  d.entries = {
      {{.name = "Length", .tag = 1, .engineKey = "Length", .fallback = Variant(2.0)}},
      {{.name = "Allowance", .tag = 2, .engineKey = "Allowance", .fallback = Variant(0.5)}},
      {{.name = "Feed", .tag = -10, .engineKey = "Feed", .fallback = Variant(4.5)}, "Feed"},
      {{.name = "Kind", .tag = 3, .type = com::VarType::String, .fallback = Variant("Turn")}},
      {{.name = cmdkit::kUnitsSystemProperty, .tag = 4, .type = com::VarType::I4, .fallback = Variant(int32_t{0})}},
      {{.name = "ToolNumber", .tag = -100, .type = com::VarType::I4, .fallback = Variant(int32_t{1})}},
  };
  d.unitEntries = {0, 1};
  d.handOver = {{"Length", 0}, {"Allowance", 1}, {"Feed", 2}, {"Kind", 3}, {"ToolNumber", kCurrentToolNumber}};
  return d;
}

class RegionEntriesTest : public testing::LatheCommandTest {
 protected:
  std::shared_ptr<host::ToolProperties> props_ = std::make_shared<host::ToolProperties>();
  RegionDescription description_ = SmallDescription();
  double Value(const char* name) { return props_->Item(name)->Value().ToDouble(); }
};

TEST_F(RegionEntriesTest, TheFirstFillingTakesTheRowsThenTheJobsUnitsToolAndCuttingData) {
  toolSet_->SelectToolByPosition(2);
  EXPECT_EQ(AttachEntries(*props_, description_, nullptr, *store_), 2);
  ASSERT_EQ(props_->Count(), 6);
  EXPECT_DOUBLE_EQ(Value("Length"), 2.0);
  EXPECT_DOUBLE_EQ(Value("Feed"), 100);  // T2's
  EXPECT_EQ(props_->Item(cmdkit::kUnitsSystemProperty)->Value().ToI4(), 2);
  EXPECT_EQ(props_->Item("ToolNumber")->Value().ToI4(), 2);
}

TEST_F(RegionEntriesTest, LengthsFollowTheJobsUnitsBothWays) {
  struct Case {
    const char* from;
    const char* to;
    double factor;
  } cases[] = {{"in", "mm", 25.4}, {"mm", "in", 1 / 25.4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    props_ = std::make_shared<host::ToolProperties>();
    d_->Properties().Set("LinearUnitName", Variant(c.from));
    AttachEntries(*props_, description_, nullptr, *store_);
    props_->Item("Length")->SetValue(Variant(3.0));
    d_->Properties().Set("LinearUnitName", Variant(c.to));
    AttachEntries(*props_, description_, nullptr, *store_);
    EXPECT_DOUBLE_EQ(Value("Length"), 3.0 * c.factor);
    EXPECT_DOUBLE_EQ(Value("Allowance"), 0.5 * c.factor);
    EXPECT_DOUBLE_EQ(Value("Feed"), 100);  // feeds carry no unit
    // A third run in the same units changes nothing.
    AttachEntries(*props_, description_, nullptr, *store_);
    EXPECT_DOUBLE_EQ(Value("Length"), 3.0 * c.factor);
  }
}

// A length that holds no number stays for Finish to name; the other lengths still follow
// the units, and the entries are then in the job's units, so a later run converts none again.
TEST_F(RegionEntriesTest, AUnitChangeConvertsTheOtherLengthsWhenOneHoldsNoNumber) {
  d_->Properties().Set("LinearUnitName", Variant("in"));
  AttachEntries(*props_, description_, nullptr, *store_);
  const Variant inchUnits = props_->Item(cmdkit::kUnitsSystemProperty)->Value();
  props_->Item("Length")->SetValue(Variant("abc"));
  d_->Properties().Set("LinearUnitName", Variant("mm"));
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    AttachEntries(*props_, description_, nullptr, *store_);
    EXPECT_EQ(props_->Item("Length")->Value(), Variant("abc"));
    EXPECT_DOUBLE_EQ(Value("Allowance"), 0.5 * 25.4);
    EXPECT_NE(props_->Item(cmdkit::kUnitsSystemProperty)->Value(), inchUnits);
  }
  EXPECT_EQ(FirstUnusableNumber(*props_, description_), std::optional<std::string>("Length"));
}

TEST_F(RegionEntriesTest, EntriesMissingFromTheCollectionAreSkipped) {
  props_->Add("Length", Variant(7.0));
  AttachEntries(*props_, description_, nullptr, *store_);
  EXPECT_EQ(props_->Count(), 1);
  EXPECT_DOUBLE_EQ(Value("Length"), 7.0);
}

TEST_F(RegionEntriesTest, OnlyNumberEntriesThatHoldNoUsableNumberAreNamed) {
  struct Case {
    const char* entry;
    Variant value;
    const char* named;  // nullptr: passes
  } cases[] = {
      {"Length", Variant("abc"), "Length"},
      {"Length", Variant("nan"), "Length"},
      {"Length", Variant("1e999"), "Length"},
      {"Allowance", Variant(std::numeric_limits<double>::infinity()), "Allowance"},
      {"Feed", Variant(std::numeric_limits<double>::quiet_NaN()), "Feed"},
      {"Feed", Variant(), nullptr},         // empty: the engine keeps its value
      {"Length", Variant("12.5"), nullptr},  // a number as text converts
      {"Kind", Variant("anything"), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + (c.value.IsEmpty() ? "" : c.value.ToString()));
    props_ = std::make_shared<host::ToolProperties>();
    AttachEntries(*props_, description_, nullptr, *store_);
    props_->Item(c.entry)->SetValue(c.value);
    const auto named = FirstUnusableNumber(*props_, description_);
    if (c.named)
      EXPECT_EQ(named, std::optional<std::string>(c.named));
    else
      EXPECT_FALSE(named);
  }
}

}  // namespace
}  // namespace lathecmd
