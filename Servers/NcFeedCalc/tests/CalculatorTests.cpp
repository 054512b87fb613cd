// The calculator on a fixture database: worked numbers of the silent Exec path, the
// threading pitch classes, hardness handling and the cases where the database has no data.
#include <gtest/gtest.h>

#include "ComError.h"
#include "FeedSpeedCalc.h"
#include "NcFeedCalc.h"
#include "ObjectFactory.h"
#include "ToolDbFixture.h"

namespace ncfeedcalc {
namespace {

namespace fs = std::filesystem;
using nctooldb::testing::TempDir;

// Inputs and outputs of one silent Exec call, inch defaults of the worked example.
struct Call {
  double correction = 1.0;
  std::string unit = "in";
  std::string operation = kEndMilling;
  std::string toolMaterial = "HSS";
  double diameter = 0.5;
  int32_t teeth = 4;
  std::string partMaterial = "Test steel";
  double hardness = 200, cutDepth = 0.5, radialDepth = 0.5;
  double feedPerTooth = 0, cuttingSpeed = 0, feed = 0, speed = 0, power = 0;
};

class CalculatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path sources = nctooldb::testing::MakeFixtureSources(tmp_.path / "cam" / "TOOLS");
    for (const auto& e : fs::directory_iterator(KCAM_FEEDCALC_SEED))
      fs::copy_file(e.path(), sources / "seed" / e.path().filename(),
                    fs::copy_options::overwrite_existing);
    paths_ = nctooldb::testing::PathsIn(tmp_.path, sources);
    server_ = std::make_unique<com::ObjectFactory::ScopedRegistration>(
        nctooldb::kToolDbProgId, nctooldb::kToolDbClsid,
        [p = paths_] { return std::make_shared<nctooldb::NcToolDbObj>(p); });
    RegisterNcFeedCalc();
    calc_ = com::ObjectFactory::Instance().CreateAs<_Calculator>(kCalculatorProgId);
  }

  void Exec(Call& c) {
    calc_->Exec(c.correction, 0, 0, c.unit, c.operation, c.toolMaterial, c.diameter, c.teeth,
                c.partMaterial, c.hardness, c.cutDepth, c.radialDepth, c.feedPerTooth,
                c.cuttingSpeed, c.feed, c.speed, c.power);
  }

  CFeedSpeedCalc NewCalc() {
    auto server = std::make_shared<nctooldb::NcToolDbObj>(paths_);
    server->OpenDefaultDataBase();
    return CFeedSpeedCalc(server);
  }

  TempDir tmp_;
  nctooldb::ToolDbPaths paths_;
  std::unique_ptr<com::ObjectFactory::ScopedRegistration> server_;
  std::shared_ptr<_Calculator> calc_;
};

struct Worked {
  const char* name;
  Call in;
  double feedPerTooth, cuttingSpeed, speed, feed, power;
};

Call With(void (*change)(Call&)) {
  Call c;
  change(c);
  return c;
}

TEST_F(CalculatorTest, SilentExecGivesTheWorkedNumbers) {
  const Worked cases[] = {
      {"inch end mill", Call{}, 0.004, 100, 763.9437, 12.2231, 3.3614},
      {"correction 0.75", With([](Call& c) { c.correction = 0.75; }), 0.004, 75, 572.9578, 9.1673,
       0.75 * 3.3614},
      {"metric drawing", With([](Call& c) {
         c.unit = "mm";
         c.diameter = c.cutDepth = c.radialDepth = 12.7;
       }),
       0.1016, 30.48, 763.9437, 310.4667, 2.5063},
      // Only the exact text "in" selects inches.
      {"IN is metric", With([](Call& c) {
         c.unit = "IN";
         c.diameter = c.cutDepth = c.radialDepth = 12.7;
       }),
       0.1016, 30.48, 763.9437, 310.4667, 2.5063},
      {"inch is metric", With([](Call& c) {
         c.unit = "inch";
         c.diameter = c.cutDepth = c.radialDepth = 12.7;
       }),
       0.1016, 30.48, 763.9437, 310.4667, 2.5063},
      {"0 teeth count as 1", With([](Call& c) { c.teeth = 0; }), 0.004, 100, 763.9437, 12.2231 / 4,
       3.3614 / 4},
      {"caller's cutting speed is kept", With([](Call& c) { c.cuttingSpeed = 50; }), 0.004, 50,
       381.9719, 6.1115, 3.3614 / 2},
      {"diameter 0", With([](Call& c) { c.diameter = 0; }), 0.004, 100, 0, 0, 0},
      {"second operation type is the dialog's",
       With([](Call& c) { c.operation = "End milling, Threading"; }), 0.004, 100, 763.9437, 12.2231,
       3.3614},
      // Turning: removal rate from the cutting speed, 12 x 500 x 0.01 x 0.1 = 6.0 in^3/min.
      {"turning power", With([](Call& c) {
         c.operation = kTurning;
         c.diameter = 2.0;
         c.feedPerTooth = 0.01;
         c.radialDepth = 0.1;
       }),
       0.01, 500, 954.9297, 9.5493, 6.0},
      // Ff of T33 is read at the pitch (per revolution), between its rows 0.01 and 1.0.
      // Pitch classes: 0.05 is class 2 (speed 12), 0.125 class 0 (10), 0 class 3 (13) with
      // the feed from the drill feed table; the correction never applies to threading.
      {"threading pitch 0.05", With([](Call& c) {
         c.operation = kThreading;
         c.feedPerTooth = 0.05;
         c.correction = 0.75;
       }),
       0.05, 12, 91.6732, 4.5837, (1 + 0.04 / 0.99) * 1.3 * 1.04 * 91.6732 / 63.025},
      {"threading pitch 0.125", With([](Call& c) {
         c.operation = kThreading;
         c.feedPerTooth = 0.125;
       }),
       0.125, 10, 76.3944, 9.5493, (1 + 0.115 / 0.99) * 1.3 * 1.04 * 76.3944 / 63.025},
      {"threading pitch 0", With([](Call& c) { c.operation = kThreading; }), 0.003, 13, 99.3127,
       0.2979, 1.3 * 1.04 * 99.3127 / 63.025},
  };
  for (const auto& w : cases) {
    SCOPED_TRACE(w.name);
    Call c = w.in;
    Exec(c);
    EXPECT_NEAR(c.feedPerTooth, w.feedPerTooth, 1e-4);
    EXPECT_NEAR(c.cuttingSpeed, w.cuttingSpeed, 1e-4);
    EXPECT_NEAR(c.speed, w.speed, 1e-4);
    EXPECT_NEAR(c.feed, w.feed, 1e-4);
    EXPECT_NEAR(c.power, w.power, 2e-4);
    // Only the five results are written back.
    EXPECT_EQ(c.teeth, w.in.teeth);
    EXPECT_EQ(c.hardness, w.in.hardness);
    EXPECT_EQ(c.operation, w.in.operation);
  }
}

TEST_F(CalculatorTest, PowerOfTheWorkedExampleComesFromItsParts) {
  CFeedSpeedCalc calc = NewCalc();
  calc.SetPartMaterial("Test steel");
  calc.SetDiameter(0.5);
  calc.SetCutDepth(0.5);
  calc.SetRadialDepth(0.5);
  ASSERT_TRUE(calc.Calculate());
  // Q = 12.2231 x 0.5 x 0.5 = 3.0558 in^3/min; W = 1.1 for end milling; Kp and C are 1.0
  // (C keyed by the feed per tooth 0.004: keyed by 12.2 in/min it would be 2.0).
  EXPECT_NEAR(calc.Feed() * 0.25, 3.0558, 1e-4);
  EXPECT_NEAR(calc.Power(), 3.0558 * 1.1, 1e-3);
  EXPECT_DOUBLE_EQ(calc.EffectiveFeed(), 0.004);
}

TEST_F(CalculatorTest, WithoutCuttingDataExecFailsAndWritesNothing) {
  for (const char* material : {"Bare metal", "Unknown material", "Test steel"}) {
    for (const char* operation : {kEndMilling, "Boring"}) {
      if (material == std::string("Test steel") && operation == std::string(kEndMilling)) continue;
      SCOPED_TRACE(std::string(material) + " / " + operation);
      Call c;
      c.partMaterial = material;
      c.operation = operation;
      c.feed = 7;
      c.speed = 8;
      c.power = 9;
      try {
        Exec(c);
        ADD_FAILURE() << "Exec succeeded";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.Hr(), com::E_FAIL);
        EXPECT_EQ(e.Description(),
                  std::string("no cutting data for ") + material + ", " + operation);
      }
      EXPECT_EQ(c.feedPerTooth, 0);
      EXPECT_EQ(c.cuttingSpeed, 0);
      EXPECT_EQ(c.feed, 7);
      EXPECT_EQ(c.speed, 8);
      EXPECT_EQ(c.power, 9);
    }
  }
}

TEST_F(CalculatorTest, WithoutADatabaseNothingIsComputed) {
  // No server at all: every reader answers "no value", never -1.0 turned into a speed.
  CFeedSpeedCalc calc{std::shared_ptr<nctooldb::INcToolDbObj>()};
  calc.SetPartMaterial("Test steel");
  calc.SetCuttingSpeed(0);
  EXPECT_FALSE(calc.Calculate());
  EXPECT_EQ(calc.Speed(), 0);
  EXPECT_EQ(calc.Feed(), 0);
  EXPECT_EQ(calc.CuttingSpeed(), 0);
  EXPECT_EQ(calc.BrinellToRockwell(200), -1.0);
}

// A database that cannot be opened is no database without data: Exec fails with
// E_UNEXPECTED and the database's cause, which its callers tell, where E_FAIL (no data for the
// material and operation) is an answer they take quietly.
TEST_F(CalculatorTest, TablesThatCannotBeReadFailExecWithTheirCause) {
  com::ObjectFactory::ScopedRegistration broken(
      nctooldb::kToolDbProgId, nctooldb::kToolDbClsid,
      []() -> std::shared_ptr<com::Object> { throw com::ComError(com::E_FAIL, "the database is locked"); });
  Call c;
  c.feed = 7;
  try {
    Exec(c);
    ADD_FAILURE() << "Exec succeeded";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.Hr(), com::E_UNEXPECTED);
    EXPECT_NE(e.Description().find("the database is locked"), std::string::npos) << e.Description();
  }
  EXPECT_EQ(c.feed, 7);
}

TEST_F(CalculatorTest, MissingPowerFactorsLeavePowerUnchanged) {
  // "Bare metal" has no T24_27_30_31 row; give it a recommended speed through the caller's
  // edits: RecalculateFromEdits computes power without any recommended data.
  CFeedSpeedCalc calc = NewCalc();
  calc.SetPartMaterial("Bare metal");
  calc.SetDiameter(0.5);
  calc.SetPower(1.5);
  calc.SetFeed(10);
  calc.SetSpeed(500);
  calc.RecalculateFromEdits();
  EXPECT_NEAR(calc.FeedPerTooth(), 10.0 / 4 / 500, 1e-12);
  EXPECT_EQ(calc.Power(), 1.5);
}

TEST_F(CalculatorTest, HardnessIsClampedToTheMaterialRange) {
  CFeedSpeedCalc calc = NewCalc();
  calc.SetHardness(999);  // no material yet: no range
  EXPECT_EQ(calc.Hardness(), 999);
  calc.SetPartMaterial("Test steel");
  EXPECT_EQ(calc.Hardness(), 200);  // DefaultHB
  calc.SetHardness(500);
  EXPECT_EQ(calc.Hardness(), 300);
  calc.SetHardness(10);
  EXPECT_EQ(calc.Hardness(), 150);
  calc.SetHardness(250);
  EXPECT_EQ(calc.Hardness(), 250);
}

TEST_F(CalculatorTest, ToolMaterialClasses) {
  CFeedSpeedCalc calc = NewCalc();
  const std::pair<const char*, const char*> cases[] = {
      {"HSS", "HSS"},
      {"PM", "HSS"},
      {"Cobalt", "HSS"},
      {"Coated carbide", "Coated carbide"},
      {"Ceramic", "Coated carbide"},
      {"Carbide", "Uncoated carbide"},
      {"carbide", "HSS"},
  };
  for (const auto& [text, cls] : cases) {
    calc.SetToolMaterial(text);
    EXPECT_EQ(calc.MaterialClass(), cls) << text;
  }
  // A carbide tool reads the Carbide_ columns, which the fixture leaves empty.
  calc.SetToolMaterial("Carbide");
  calc.SetPartMaterial("Test steel");
  EXPECT_FALSE(calc.Calculate());
}

TEST_F(CalculatorTest, BrinellRockwellFillsOneFromTheOther) {
  struct Case {
    double brinell, rockwell, wantBrinell, wantRockwell;
  } cases[] = {
      {300, 0, 300, 25},   // Brinell to Rockwell on HARDNESS_BRC
      {0, 30, 298.5, 30},  // Brinell 0: Rockwell to Brinell on HARDNESS_RCB
      {0, 0, 0, 0},        // both 0 or less: nothing changes
      {-5, -1, -5, -1},
  };
  for (const auto& c : cases) {
    double b = c.brinell, r = c.rockwell;
    calc_->BrinellRockwell(b, r);
    EXPECT_DOUBLE_EQ(b, c.wantBrinell) << c.brinell << "/" << c.rockwell;
    EXPECT_DOUBLE_EQ(r, c.wantRockwell) << c.brinell << "/" << c.rockwell;
  }
}

TEST_F(CalculatorTest, ExecByNameWritesBackIntoTheArguments) {
  std::vector<com::Variant> a = {
      com::Variant(1.0),   com::Variant(int32_t{0}),  com::Variant(int32_t{0}),
      com::Variant("in"),  com::Variant(kEndMilling), com::Variant("HSS"),
      com::Variant(0.5),   com::Variant(int32_t{4}),  com::Variant("Test steel"),
      com::Variant(200.0), com::Variant(0.5),         com::Variant(0.5),
      com::Variant(0.0),   com::Variant(0.0),         com::Variant(0.0),
      com::Variant(0.0),   com::Variant(0.0)};
  auto obj = com::ObjectFactory::Instance().Create(kCalculatorVersionIndependentProgId);
  obj->Invoke("Exec", com::InvokeKind::Method, a);
  EXPECT_NEAR(a[15].ToDouble(), 763.9437, 1e-4);
  EXPECT_NEAR(a[14].ToDouble(), 12.2231, 1e-4);
  EXPECT_NEAR(a[16].ToDouble(), 3.3614, 1e-4);
  // The same object answers by class id.
  EXPECT_TRUE(com::ObjectFactory::Instance().IsRegistered(kCalculatorClsid));
}

}  // namespace
}  // namespace ncfeedcalc
