// Tool diameters and materials from property arrays and job tools, and the feed/speed
// checker against its own limits and the job tool set's.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "CommonStrings.h"
#include "FaultInjection.h"
#include "StoreFixture.h"
#include "ToolData.h"

namespace common {
namespace {

using com::Variant;

// Makes an array of numeric properties, one for each name and value, standing for a row of a tool
// table. An empty list gives an empty array, which is how the missing column is tested.
CPropertyArray Columns(std::initializer_list<std::pair<const char*, double>> values) {
  CPropertyArray props;
  for (const auto& [name, v] : values) {
    const Variant value(v);
    props.push_back(std::make_unique<CCommonProperty>(name, &value, nullptr, nullptr));
  }
  return props;
}

// The table name decides which columns are read and how they are combined, so the same Diameter of
// 12 gives 6 for a countersink and 0 for a turning tool.
TEST(ToolData, DiameterByTable) {
  struct Case {
    const char* table;
    CPropertyArray props;
    double diameter;
  };
  // The tapered mill is measured at the upper end of its flutes: 6 + 2 * 20 * sin(10° / 2) =
  // 9.4862. Corner rounding takes the radius off both sides, 20 - 2 * 3 = 14. Countersinks count
  // half their diameter, taper reamers the mean of both ends, (6.3 + 4.5) / 2 = 5.4. Where a tee
  // slot cutter has both Cut_Diameter and Diameter, the first wins. An unknown table or a missing
  // column gives 0.
  Case cases[] = {
      {"TAPERED_END_MILL",
       Columns({{"Small_Diameter", 6}, {"Flute_Length", 20}, {"Degree_Of_Taper", 10}}), 9.4862},
      {"CORNER_ROUNDING_END_MILL", Columns({{"Large_Diameter", 20}, {"Radius", 3}}), 14},
      {"COUNTERSINK", Columns({{"Diameter", 12}}), 6},
      {"TAPER_REAMER", Columns({{"Small_Diameter", 4}, {"Large_Diameter", 8}}), 6},
      {"LATHE_TURNING", Columns({{"Diameter", 12}}), 0},
      {"FLAT_END_MILL", Columns({{"Diameter", 10}}), 10},
      {"TEE_SLOT_CUTTER", Columns({{"Cut_Diameter", 19}, {"Diameter", 1}}), 19},
      {"THREAD_MILL", Columns({{"Cutter_Diameter", 7.5}}), 7.5},
      {"DRILL", Columns({}), 0},
      // the shipped tables' own column names
      {"BULL_NOSE_END_MILL", Columns({{"Diameter", 6}, {"Corner_Radius", 0.5}}), 6},
      {"SHELL_MILL", Columns({{"Cutter_Diameter", 40}}), 40},
      {"ANGLE_CUTTER", Columns({{"Cutter_Diameter", 50}}), 50},
      {"DOVETAIL_CUTTER", Columns({{"Cut_Diameter", 16}}), 16},
      {"TEE_SLOT_CUTTER", Columns({{"Cutter_Diameter", 12.5}}), 12.5},
      {"THREAD_MILL", Columns({{"Diameter", 4.8}}), 4.8},
      {"COUNTERSINK_CHAMFER", Columns({{"Diameter", 6}}), 3},
      {"COUNTERBORE_SPOTFACE", Columns({{"Diameter", 8}, {"Pilot_Diameter", 4.5}}), 8},
      {"TAPER_REAMER", Columns({{"Large_Diameter", 6.3}, {"Small_End_Diameter", 4.5}}), 5.4},
      {"LATHE_DRILL", Columns({{"Diameter", 8}}), 8},
      {"SOMETHING_ELSE", Columns({{"Diameter", 3}}), 0},
  };
  // 5e-5 matches the four decimals of 9.4862. Taking the tangent instead of the sine would give
  // 9.4995 and fail.
  for (const Case& c : cases)
    EXPECT_NEAR(calcGetToolDiameter(c.table, &c.props), c.diameter, 5e-5) << c.table;
  EXPECT_EQ(calcGetToolDiameter("FLAT_END_MILL", nullptr), 0);
}

CPropertyArray Material(const char* material, const char* coating) {
  CPropertyArray props;
  // Texts with spaces ("Coated carbide") as the tool database holds them.
  for (auto [name, text] : {std::pair{"Material", material}, std::pair{"Coating", coating}}) {
    // A null text leaves the property out altogether, which is a different case from "None" or
    // "Uncoated".
    if (!text) continue;
    const com::Variant value(text);
    props.push_back(std::make_unique<CCommonProperty>(name, &value, nullptr, nullptr));
  }
  return props;
}

// A coating matters for carbide alone: PM with TiN stays PM. "None", "Uncoated" and no coating at
// all count as plain carbide. Names are compared with their case, so "carbide" is unknown, and
// what is unknown or absent becomes HSS.
TEST(ToolData, MaterialClass) {
  struct Case {
    const char* material;
    const char* coating;
    const char* result;
  } cases[] = {{"Carbide", "TiN", "Coated carbide"},
               {"Carbide", "None", "Carbide"},
               {"Carbide", nullptr, "Carbide"},
               // the tool database's own names
               {"Coated carbide", "TiCN", "Coated carbide"},
               {"Carbide", "Uncoated", "Carbide"},
               {"PM", "TiN", "PM"},
               {"Cobalt", nullptr, "Cobalt"},
               {"Ceramic", nullptr, "Ceramic"},
               {"HSS", nullptr, "HSS"},
               {nullptr, nullptr, "HSS"},
               {"steel", nullptr, "HSS"},
               {"carbide", nullptr, "HSS"}};
  for (const Case& c : cases) {
    const CPropertyArray props = Material(c.material, c.coating);
    EXPECT_EQ(calcGetToolMaterial(&props), c.result) << (c.material ? c.material : "none");
  }
}

// The feed/speed checker message sink and store fixture.
class CheckerTest : public jobstore::testing::StoreTest {
 protected:
  // The checker's message by its id, so the test compares with the shipped text and not with a
  // copy of it.
  std::string Message(int id) {
    std::string text;
    LoadCommonString(text, id);
    return text;
  }
  // A carbide tapered end mill of the job, 6 mm at its tip.
  auto TaperedEndMill() {
    // The same measures as the first row of DiameterByTable, but under the job's property names:
    // Angle for Degree_Of_Taper and CAM_ToolBottomDiameter for Small_Diameter. Both ways have to
    // give 9.4862.
    auto tool = NewTool(3, "Tapered End Mill", 0);
    tool->SetPropByName("CAM_ToolDBTable", Variant("TAPERED_END_MILL"));
    tool->SetPropByName("CAM_ToolBottomDiameter", Variant(6.0));
    tool->SetPropByName("Flute_Length", Variant(20.0));
    tool->SetPropByName("Angle", Variant(10.0));
    tool->SetPropByName("CAM_Material", Variant("Carbide"));
    return tool;
  }
};

TEST_F(CheckerTest, JobToolsReadThroughTheStore) {
  auto tool = TaperedEndMill();
  tool->SetPropByName("CAM_ToolCoating", Variant("TiAlN"));
  EXPECT_NEAR(calcGetToolDiameter(tool.get()), 9.4862, 5e-5);
  EXPECT_EQ(calcGetToolMaterial(tool.get()), "Coated carbide");
  // The same tool under another table name: now the top diameter and corner radius count, 20 - 2 *
  // 3 = 14, and the taper values left on it are ignored.
  tool->SetPropByName("CAM_ToolDBTable", Variant("CORNER_ROUNDING_END_MILL"));
  tool->SetPropByName("CAM_ToolTopDiameter", Variant(20.0));
  tool->SetPropByName("CAM_ToolCornerRadius", Variant(3.0));
  EXPECT_NEAR(calcGetToolDiameter(tool.get()), 14, 1e-12);
  // The cast selects the overload for job tools. No tool gives 0 and does not raise.
  EXPECT_EQ(calcGetToolDiameter(static_cast<const jobstore::CAMTool*>(nullptr)), 0);
}

// Each read of a job tool made to fail in turn raises its cause: a diameter or material read
// as nothing would size the feed and speed of another tool.
TEST_F(CheckerTest, AJobToolThatCannotBeReadRaisesItsCause) {
  auto tool = TaperedEndMill();
  const struct {
    const char* what;
    std::function<void()> read;
  } reads[] = {
      {"diameter", [&] { calcGetToolDiameter(tool.get()); }},
      {"material", [&] { calcGetToolMaterial(tool.get()); }},
  };
  for (const auto& r : reads) {
    int calls = 0;
    {
      // A first pass with no fault armed counts the reads. Its scope has to close before the loop
      // arms faults of its own.
      com::faults::Scope counting;
      r.read();
      calls = com::faults::Counted()["tool read"];
    }
    // With a count of 0 the loop below would not run, and the test would pass without testing.
    ASSERT_GT(calls, 0) << r.what;
    for (int n = 1; n <= calls; ++n) {
      SCOPED_TRACE(std::string(r.what) + " read " + std::to_string(n));
      com::faults::Scope armed("tool read", n);
      try {
        r.read();
        // Reached only if the armed fault did not come out as an exception.
        ADD_FAILURE() << "the read answered a value";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.Description(), com::faults::InjectedText("tool read", n));
      }
    }
  }
}

TEST_F(CheckerTest, EndMillingLowersOnlyWhatExceeds) {
  // The limits are speed, feed and Z feed in that order, while the values checked are feed, Z feed
  // and speed.
  CWfcFSChecker checker(10000, 1000, 500);
  double a = 1200, b = 300, c = 8000;
  // 1200 is lowered to 1000 and the other two stay. The answer 0 means that something was lowered,
  // 1 that all was within the limits.
  EXPECT_EQ(checker.CheckCNCFeedSpeed("End milling", a, b, c, 0, 57346), 0);
  EXPECT_EQ(a, 1000);
  EXPECT_EQ(b, 300);
  EXPECT_EQ(c, 8000);
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_EQ(sink_->Boxes()[0].request.text, Message(57346));
  EXPECT_EQ(sink_->Boxes()[0].request.icon, ui::Icon::Warning);

  sink_->Clear();
  a = 1200;
  // The 1 before the message id suppresses the box. The value is still lowered and the answer is
  // still 0.
  EXPECT_EQ(checker.CheckCNCFeedSpeed("Face milling", a, b, c, 1, 57346), 0);
  EXPECT_TRUE(sink_->Boxes().empty());
}

TEST_F(CheckerTest, LimitsRoundedForTheTestOnly) {
  CWfcFSChecker checker(10000, 999.99996, 500);
  double a = 1000, b = 100, c = 100;
  // Compared exactly, 1000 would exceed the limit by 0.00004. The rounded limit is 1000, so the
  // check passes and the feed keeps its value.
  EXPECT_EQ(checker.CheckCNCFeedSpeed("End milling", a, b, c, 1, 57346), 1);
  EXPECT_EQ(a, 1000);
  b = 600;  // another value exceeds: the feed goes to the limit itself
  EXPECT_EQ(checker.CheckCNCFeedSpeed("End milling", a, b, c, 1, 57346), 0);
  EXPECT_EQ(a, 999.99996);
  EXPECT_EQ(b, 500);
}

// The kind decides which limit applies to which value. Drilling holds both feeds to the Z limit of
// 500, reaming just the first. Turning tests the first against 1000 and leaves the second alone.
// An unknown kind passes whatever it is given.
TEST_F(CheckerTest, KindsAndTheirValues) {
  struct Case {
    const char* kind;
    double a, b, c;
    BOOL result;
    double a2, b2, c2;
  } cases[] = {
      {"Drilling", 600, 900, 12000, 0, 500, 500, 10000},
      {"Reaming", 100, 900, 100, 1, 100, 900, 100},  // b is not tested
      {"Turning", 1500, 9999, 100, 0, 1000, 9999, 100},
      {"Slit milling", 10, 10, 10, 1, 10, 10, 10},
      {"Unknown", 1e9, 1e9, 1e9, 1, 1e9, 1e9, 1e9},
  };
  CWfcFSChecker checker(10000, 1000, 500);
  for (const Case& c : cases) {
    // Copies, because the check writes the lowered values back into its arguments.
    double a = c.a, b = c.b, s = c.c;
    EXPECT_EQ(checker.CheckCNCFeedSpeed(c.kind, a, b, s, 1, 57346), c.result) << c.kind;
    EXPECT_EQ(a, c.a2) << c.kind;
    EXPECT_EQ(b, c.b2) << c.kind;
    EXPECT_EQ(s, c.c2) << c.kind;
  }
  EXPECT_TRUE(sink_->Boxes().empty());
}

TEST_F(CheckerTest, ThreadingScalesTheValuesTogether) {
  CWfcFSChecker checker(1000, 1000, 1000);
  double feed = 10, second = 20, speed = 2000;
  // The speed has to be halved, 2000 to 1000, and both feeds are halved with it, 10 to 5 and 20 to
  // 10, so the ratio of feed to speed that makes the thread is kept.
  EXPECT_EQ(checker.CheckCNCFeedSpeed("Threading", feed, second, speed, 1, 57346), 0);
  EXPECT_EQ(speed, 1000);
  EXPECT_EQ(feed, 5);
  EXPECT_EQ(second, 10);

  double retraction = 1500, insertion = 750, ratio = 2;
  // The checker holds these addresses, and the next check writes through them. They must stay
  // valid until they are replaced or cleared.
  checker.SetRetractionInsertionFeed(&retraction, &insertion, &ratio);
  feed = 10, second = 20, speed = 100;
  EXPECT_EQ(checker.CheckCNCFeedSpeed("Threading", feed, second, speed, 1, 57346), 0);
  // The retraction of 1500 is cut to the limit of 1000, and the insertion follows by the ratio:
  // 1000 / 2 = 500. Feed and speed were within their limits and stay.
  EXPECT_EQ(retraction, 1000);
  EXPECT_EQ(insertion, 500);
  EXPECT_EQ(feed, 10);
  // Clears the addresses of the local variables.
  checker.SetRetractionInsertionFeed(nullptr, nullptr, nullptr);
}

TEST_F(CheckerTest, NoValueIsEverRaised) {
  const char* kinds[] = {"End milling", "Face milling", "Slit milling", "Drilling",
                         "Reaming",     "Threading",    "Turning"};
  // Values just below, at and just above the limits of 500 and 1000, and 20000 for the speed limit
  // of 10000.
  const double values[] = {0, 1, 10, 499, 500, 501, 999, 1000, 1001, 5000, 20000};
  for (double ratio : {0.5, 1.0, 2.0}) {
    for (const char* kind : kinds)
      for (double a : values)
        for (double b : values)
          for (double c : values) {
            // A new checker for each combination, as it holds the addresses of variables that end
            // with the loop body.
            CWfcFSChecker checker(10000, 1000, 500);
            // The pair agrees with its ratio from the start: for b = 500 and a ratio of 0.5 the
            // retraction is 1000 and the insertion 2000. A ratio below 1 thus makes the insertion
            // the larger one.
            double ra = a, rb = b, rc = c, ret = b * 2, ins = b * 2 / ratio, r = ratio;
            const double ret0 = ret, ins0 = ins;
            checker.SetRetractionInsertionFeed(&ret, &ins, &r);
            checker.CheckCNCFeedSpeed(kind, ra, rb, rc, 1, 57346);
            ASSERT_TRUE(ra <= a && rb <= b && rc <= c && ret <= ret0 && ins <= ins0)
                << kind << " " << a << " " << b << " " << c << " ratio " << ratio;
          }
  }
}

TEST_F(CheckerTest, LimitsFromTheToolSet) {
  // With no limits of its own the checker asks the job's tool set.
  CWfcFSChecker none;
  double a = 1e6, b = 1e6, c = 1e6;
  // The constant stands for "no limit". It compares equal to itself, which an IEEE NaN would not.
  // Without a limit even 1e6 passes unchanged.
  EXPECT_EQ(none.GetMachineMaxFeed(), kNotANumber);  // no tool set in the job
  EXPECT_EQ(none.CheckCNCFeedSpeed("End milling", a, b, c, 0, 57346), 1);
  EXPECT_EQ(a, 1e6);
  EXPECT_TRUE(sink_->Boxes().empty());

  auto ts = AddToolSet();
  ts->SetPropertyByName("CAM_MaxFeed_XY", Variant(800.0));
  ts->SetPropertyByName("CAM_MaxFeed_Z", Variant(300.0));
  ts->SetPropertyByName("CAM_MaxSpeed", Variant(6000.0));
  // The checker made before the tool set existed now finds its limits.
  EXPECT_EQ(none.GetMachineMaxFeed(), 800);
  EXPECT_EQ(none.CheckCNCFeedSpeed("End milling", a, b, c, 1, 57346), 0);
  EXPECT_EQ(a, 800);
  EXPECT_EQ(b, 300);
  EXPECT_EQ(c, 6000);
  // Asked again on every call.
  ts->SetPropertyByName("CAM_MaxFeed_XY", Variant(700.0));
  // This call returns the lowered feed and does not write it back. The 0 lets the message through,
  // and it is the first box, since the check above was silent.
  EXPECT_EQ(none.CheckCNCFeed(750, 0), 700);
  EXPECT_EQ(sink_->Boxes().size(), 1u);
  // The checker's own limits come first; SetBounds refuses a zero and keeps them.
  CWfcFSChecker own(100, 200, 300);
  EXPECT_EQ(own.GetMachineMaxFeed(), 200);
  // Refused as a whole: the two valid bounds of 1 are not taken either.
  EXPECT_EQ(own.SetBounds(0, 1, 1), 0);
  EXPECT_EQ(own.m_dMaxSpeed, 100);
  EXPECT_EQ(own.m_dMaxZFeed, 300);
  // A negative speed leaves the feed limit unset too, although 2 alone would be valid.
  EXPECT_EQ(CWfcFSChecker(-1, 2, 3).m_dMaxFeed, kNotANumber);
}

// Each read of the tool set's limits the checker makes, failed in turn, fails the check with
// its cause and leaves the values as they were: a limit read as unset would let any feed pass.
TEST_F(CheckerTest, AToolSetLimitThatFailsToReadFailsTheCheck) {
  auto ts = AddToolSet();
  ts->SetPropertyByName("CAM_MaxFeed_XY", Variant(800.0));
  ts->SetPropertyByName("CAM_MaxFeed_Z", Variant(300.0));
  ts->SetPropertyByName("CAM_MaxSpeed", Variant(6000.0));
  CWfcFSChecker checker;
  int reads = 0;
  {
    com::faults::Scope counting;
    double a = 1e6, b = 1e6, c = 1e6;
    checker.CheckCNCFeedSpeed("End milling", a, b, c, 1, 57346);
    // Shows that the counted run really took its limits from the tool set.
    ASSERT_EQ(a, 800);
    reads = com::faults::Counted()["store read"];
  }
  // At least one read for each of the three limits, so the loop fails each of them once.
  ASSERT_GE(reads, 3);
  for (int n = 1; n <= reads; ++n) {
    SCOPED_TRACE(n);
    com::faults::Scope armed("store read", n);
    double a = 1e6, b = 1e6, c = 1e6;
    try {
      checker.CheckCNCFeedSpeed("End milling", a, b, c, 1, 57346);
      ADD_FAILURE() << "the check passed";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.Description(), com::faults::InjectedText("store read", n));
    }
    // All three are checked for every n. If a late read fails, the limits read before it must not
    // have lowered anything yet.
    EXPECT_EQ(a, 1e6);
    EXPECT_EQ(b, 1e6);
    EXPECT_EQ(c, 1e6);
  }
}

}  // namespace
}  // namespace common
