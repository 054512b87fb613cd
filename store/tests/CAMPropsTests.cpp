/*
 * Checks the tables and conversions of camprops without a drawing: layers, display texts, stored
 * types, operation rows, tool kinds, defaults and turning allowances, together with the comparison
 * of interface IDs. Most tests call a function and compare its result with literal values, so a
 * deliberate change to a table has to be made here too. Several pin entries by position, since
 * callers index these tables. The display-name test is the one that changes process state, through
 * KCAM_HOME and the loaded language texts, and it puts both back before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "CAMProps.h"
#include "ComError.h"
#include "Lingo.h"
#include "NcJobStore.h"

using com::Variant;
using com::VarType;

TEST(CAMProps, LayerGettersAndTheElevenLayersWithTheirOptions) {
  EXPECT_EQ(camprops::PartsLayer(), "CAMParts");
  EXPECT_EQ(camprops::OperationsLayer2(), "CAMOperations");
  EXPECT_EQ(camprops::Hide3DBodiesLayer(), "CAMHide3DBodies");
  auto layers = camprops::CamLayers();
  // The size is asserted, not just expected, because the lines below index up to 10 and would read
  // past the end of a shorter table.
  ASSERT_EQ(layers.size(), 11u);
  EXPECT_STREQ(layers[3].name, "CAMContours");
  EXPECT_TRUE(layers[3].visible && layers[3].selectable);
  EXPECT_TRUE(layers[0].visible && !layers[0].selectable);
  EXPECT_STREQ(layers[10].name, "CAMHideSimulation");
  EXPECT_FALSE(layers[10].visible || layers[10].selectable);
}

TEST(CAMProps, DisplayNamesFallBackToEnglishAndFollowALanguageFile) {
  // These texts are read before the test installs its own language file, so they show the English
  // fallbacks.
  EXPECT_EQ(camprops::ClearZPlaneLabel(), "Clear Z Plane");
  EXPECT_EQ(camprops::RapidZPlaneName(), "RapidZPlane");
  EXPECT_EQ(camprops::DrillStartPosZName(), "StartPosZ");
  EXPECT_EQ(camprops::DepthPassName(), "Depth/Pass");
  // A language file overrides single texts.
  auto home = std::filesystem::temp_directory_path() / "kcam-camprops-lang";
  std::filesystem::create_directories(home / "Lang");
  // The temporary stream is closed at the end of this statement, so the file is complete on disk
  // before ReloadLanguageFiles reads it.
  std::ofstream(home / "Lang" / "NcBoringCmd.lng") << "127=Sicherheitsebene\n";
  const char* old = std::getenv("KCAM_HOME");
  // The value is copied because the pointer from getenv may no longer be valid once setenv has
  // run.
  std::string saved = old ? old : "";
  setenv("KCAM_HOME", home.c_str(), 1);
  lingo::ReloadLanguageFiles();
  EXPECT_EQ(camprops::ClearPlaneName(), "Sicherheitsebene");
  // The file holds one text only, so this label must still come out in English while the other
  // language is loaded.
  EXPECT_EQ(camprops::DepthLabel(), "Depth");
  if (old)
    setenv("KCAM_HOME", saved.c_str(), 1);
  else
    unsetenv("KCAM_HOME");
  // The environment is restored first and the texts are reloaded after it. In the other order the
  // German text would stay loaded for the tests that follow.
  lingo::ReloadLanguageFiles();
  std::filesystem::remove_all(home);
  EXPECT_EQ(camprops::ClearPlaneName(), "Clear Z Plane");
}

TEST(CAMProps, DeclaredTypesConvertTextsAndRefuseWhatDoesNotConvert) {
  // Each line takes a different conversion: text to integer, text to double, double to 16-bit
  // integer, number to Boolean and number to text.
  EXPECT_EQ(camprops::ToStoredValue("ToolNumber", Variant("7")), Variant(int32_t{7}));
  EXPECT_EQ(camprops::ToStoredValue("Feed", Variant("12.5")), Variant(12.5));
  EXPECT_EQ(camprops::ToStoredValue("CAM_GCodeDigits", Variant(4.0)), Variant(int16_t{4}));
  EXPECT_EQ(camprops::ToStoredValue("CAM_Create3DModel", Variant(int32_t{1})), Variant(true));
  EXPECT_EQ(camprops::ToStoredValue("CAM_CNCControl", Variant(int32_t{5})), Variant("5"));
  // Keys without a declared type keep what they are given.
  EXPECT_EQ(camprops::ToStoredValue("Diameter", Variant("6 mm")), Variant("6 mm"));
  try {
    camprops::ToStoredValue("ToolNumber", Variant("abc"));
    // Reached only when nothing was thrown. FAIL returns from the test and throws no ComError, so
    // the handler below does not swallow it.
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.Hr(), com::DISP_E_TYPEMISMATCH);
    EXPECT_NE(e.Description().find("ToolNumber"), std::string::npos);
  }
  // Having no declared type does not mean that anything is accepted: an array inside an array is
  // refused, and so is an object under an unknown key.
  EXPECT_THROW(camprops::ToStoredValue(
                   "Diameter", Variant(std::vector<Variant>{Variant(std::vector<Variant>{})})),
               com::ComError);
  EXPECT_THROW(
      camprops::ToStoredValue(
          "Whatever", Variant(std::shared_ptr<com::Object>(std::make_shared<com::Object>()))),
      com::ComError);
}

TEST(CAMProps, OperationTypeTableHasSixteenRowsWithOlderForms) {
  auto rows = camprops::OperationTypes();
  ASSERT_EQ(rows.size(), 16u);
  EXPECT_STREQ(camprops::FindOperationType("MillingPocket")->engineProgId,
               "NcPocketMill.MillPocket");
  // An older word leads to the row with the current one, so looking up ToolMove yields ToolMoving.
  EXPECT_STREQ(camprops::FindOperationType("ToolMove")->operationType, "ToolMoving");
  EXPECT_STREQ(camprops::FindOperationType("LatheThread")->engineClsid,
               "{8452AEB4-E65C-44D6-9565-E491399757F8}");
  // Look-up is case-sensitive. Empty text finds nothing, although rows without an older form hold
  // an empty string there.
  EXPECT_EQ(camprops::FindOperationType("drilling"), nullptr);
  EXPECT_EQ(camprops::FindOperationType(""), nullptr);
}

// The kinds name their rows by position: a kind that reached another kind's row would send
// an engine, the post or a dialog to the wrong operation.
TEST(CAMProps, EachOperationKindReachesItsOwnRow) {
  using K = camprops::OpKind;
  const struct {
    K kind;
    const char* word;
    const char* progId;
  } cases[] = {{K::Drilling, "Drilling", "NcDrilling.Drill"},
               {K::Milling, "Milling", "NcMilling.Mill"},
               {K::PocketMilling, "PocketMilling", "NcPocketMill.MillPocket"},
               {K::Tapping, "Tapping", "NcTapping.Tap"},
               {K::TappingHead, "TappingHead", "NcTapHead.TapHead"},
               {K::SideMilling, "SideMilling", "NcSideMill.MillSide"},
               {K::TextMilling, "TextMilling", "NcTextMill.MillText"},
               {K::ThreadMilling, "ThreadMilling", "NcThreadMill.MillThread"},
               {K::Boring, "Boring", "NcBoring.Bore"},
               {K::ChainOffsetMilling, "ChainOffsetMilling", "NcChainMill.MillChain"},
               {K::ToolMoving, "ToolMoving", "NcToolMove.ToolMove"},
               {K::Turning, "Turning", "NcTurning.Turning"},
               {K::Groove, "Groove", "NcGrooving.Groove"},
               {K::LathePartOff, "LathePartOff", "NcPartingOff.LathePartOff"},
               {K::LatheDrilling, "LatheDrilling", "NcLatheDrilling.LatheDrill"},
               {K::LatheThread, "LatheThread", "NcLatheThreading.LatheThread"}};
  // A row added to the table without a case here fails at once, so the list has to grow with the
  // table.
  ASSERT_EQ(std::size(cases), camprops::OperationTypes().size());
  for (const auto& c : cases) {
    const camprops::OperationTypeRow& row = camprops::OperationOf(c.kind);
    EXPECT_STREQ(camprops::OperationWord(c.kind), c.word);
    EXPECT_STREQ(row.engineProgId, c.progId) << c.word;
    // Addresses are compared, so the word and the kind must reach the very same row and not just
    // one with equal texts.
    EXPECT_EQ(camprops::FindOperationType(c.word), &row) << c.word;
    // Rows without an older form are skipped, because looking up empty text gives null.
    if (*row.olderForm) {
      EXPECT_EQ(camprops::FindOperationType(row.olderForm), &row) << c.word;
    }
  }
  // Only the hole cycles the post writes as canned cycles name the key choosing the cycle.
  EXPECT_STREQ(camprops::OperationOf(K::Drilling).cycleKey, "CAM_DrillCicle");
  EXPECT_STREQ(camprops::OperationOf(K::Boring).cycleKey, "CAM_BoreCicle");
  EXPECT_STREQ(camprops::OperationOf(K::Tapping).cycleKey, "CAM_TapCicle");
  EXPECT_STREQ(camprops::OperationOf(K::TappingHead).cycleKey, "");
}

TEST(CAMProps, ToolKindTable) {
  struct Case {
    const char* operation;
    const char* kind;
    bool answer;
  };
  // Most operations have one accepted and one refused kind. MillingPocket shows that an older
  // operation word works here too, and the last row shows that the kind must match in letter case.
  const Case cases[] = {
      {"SideMilling", "Flat End Mill", true},
      {"SideMilling", "Corner Rounding End Mill", false},
      {"Drilling", "Counterbore/Spotface", true},
      {"PocketMilling", "Twist Drill", false},
      {"PocketMilling", "Flat End Mill", true},
      {"MillingPocket", "Shell Mill", true},
      {"ChainOffsetMilling", "Ball End Mill", false},
      {"ChainOffsetMilling", "Shell Mill", true},
      {"TextMilling", "Spot Drill", false},
      {"TextMilling", "Angle Cutter", true},
      {"Milling", "Twist Drill", false},
      {"Milling", "Tee Slot Cutter", true},
      {"ThreadMilling", "Thread Mill", true},
      {"ThreadMilling", "Tap", false},
      {"Boring", "Taper Reamer", true},
      {"Boring", "Tap", false},
      {"Tapping", "Pipe Tap", true},
      {"Tapping", "Twist Drill", false},
      {"TappingHead", "Tapping Head", true},
      {"TappingHead", "Tap", false},
      {"Turning", "Turning", true},
      {"Turning", "Groove", false},
      {"Groove", "Groove", true},
      {"Groove", "Cut", false},
      {"LatheThread", "Threading", true},
      {"LatheThread", "Turning", false},
      {"LatheDrilling", "Twist Drill", true},
      {"LatheDrilling", "Spot Drill", false},
      {"LathePartOff", "Cut", true},
      {"LathePartOff", "Turning", false},
      {"SideMilling", "flat end mill", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(camprops::ToolCanDo(c.operation, c.kind), std::optional<bool>(c.answer))
        << c.operation << " / " << c.kind;
  // No answer differs from false: CAMTool.CanDo shows a message for it. ToolMoving is a known
  // operation type but has no answer about tools either.
  EXPECT_EQ(camprops::ToolCanDo("Sawing", "Flat End Mill"), std::nullopt);
  EXPECT_EQ(camprops::ToolCanDo("ToolMoving", "Flat End Mill"), std::nullopt);
}

TEST(CAMProps, ToolKeysAndMachineDefaults) {
  auto keys = camprops::ToolKeys();
  // The four groups add up to 55 keys. Index 14 is the first key after the groups of 6 and 8, and
  // index 50 is the last of the group of 37, so a key moved across these borders is noticed.
  ASSERT_EQ(keys.size(), 6u + 8u + 37u + 4u);
  EXPECT_STREQ(keys[14], "Measure");
  EXPECT_STREQ(keys[50], "CAM_ToolTipToBack");
  EXPECT_STREQ(keys.back(), "CAM_ToolOrientation");
  auto unit = camprops::GCodeUnitDefaults(2);
  EXPECT_EQ(unit.size(), 13u);
  // The argument decides the second entry: 2 gives 1, and 1 gives 0.
  EXPECT_EQ(unit[1].second, Variant(int16_t{1}));
  EXPECT_EQ(camprops::GCodeUnitDefaults(1)[1].second, Variant(int16_t{0}));
}

TEST(CAMProps, InterfaceIdsCompareWithoutCaseOrBraces) {
  EXPECT_TRUE(
      jobstore::SameId("{19febcaf-e844-455e-90c9-31c1b49b5344}", jobstore::iid::kNcJobStore));
  EXPECT_TRUE(jobstore::SameId("19FEBCAF-E844-455E-90C9-31C1B49B5344", jobstore::iid::kNcJobStore));
  EXPECT_FALSE(jobstore::SameId(jobstore::iid::kCAMBlockSet, jobstore::iid::kCAMGCodeUnit));
}

// Turning allowances are held within a proposed bar: the semi-finish to two thirds of its
// allowance and the finish to a third, each down to a whole step; smaller ones stay, and a
// bar allowance that is no length holds nothing.
TEST(CAMProps, TurningAllowancesAreHeldWithinTheProposedBar) {
  // For a bar of 2.5, two thirds is 1.6667, cut to 1.666, and one third is 0.8333, cut to 0.833.
  // For a bar of 3.0 the semi-finish 2.5 drops to 2.0, while the finish 0.5 is already below 1.0
  // and stays.
  const double nan = std::nan("");
  struct Case {
    double bar, step, semi, finish, wantSemi, wantFinish;
  } cases[] = {
      {camprops::ProposedBarAllowance(true), camprops::ProposedLatheStep(true), 3.2, 1.6, 1.666,
       0.833},
      {camprops::ProposedBarAllowance(true), camprops::ProposedLatheStep(true), 1.27, 0.635, 1.27,
       0.635},
      {camprops::ProposedBarAllowance(false), camprops::ProposedLatheStep(false), 0.126, 0.063,
       0.0666, 0.0333},
      {camprops::ProposedBarAllowance(false), camprops::ProposedLatheStep(false), 0.05, 0.025, 0.05,
       0.025},
      {3.0, 0.001, 2.5, 0.5, 2.0, 0.5},
      {0.0, 0.001, 3.2, 1.6, 3.2, 1.6},
      {nan, 0.001, 3.2, 1.6, 3.2, 1.6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bar << " " << c.semi << " " << c.finish);
    // CapTurningAllowances changes its last two arguments in place, so each row works on copies
    // and its inputs stay available for the trace.
    double semi = c.semi, finish = c.finish;
    camprops::CapTurningAllowances(c.bar, c.step, semi, finish);
    EXPECT_NEAR(semi, c.wantSemi, 1e-12);
    EXPECT_NEAR(finish, c.wantFinish, 1e-12);
    // Each pass on the largest diameter takes a cut.
    if (c.bar > 0) {
      // Rows with a bar of 0 or NaN do not get here, since both fail the comparison with 0; their
      // allowances stay larger than the bar.
      EXPECT_LT(semi, c.bar);
      EXPECT_LT(finish, semi);
    }
  }
  // The first four rows take these proposals as input and have fixed results, so a changed
  // proposal shows up here as the cause.
  EXPECT_DOUBLE_EQ(camprops::ProposedBarAllowance(true), 2.5);
  EXPECT_DOUBLE_EQ(camprops::ProposedBarAllowance(false), 0.1);
}
