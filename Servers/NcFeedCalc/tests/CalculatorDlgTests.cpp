// The calculator dialog, offscreen on the fixture cutting-data tables: pages, formats, unit
// labels, and how each edit changes the calculation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "CalculatorDlg.h"
#include "Controls.h"
#include "NcFeedCalc.h"
#include "ObjectFactory.h"
#include "ToolDbFixture.h"

namespace ncfeedcalc {
namespace {

namespace fs = std::filesystem;

// The first call creates the one QApplication of the process, and it is never deleted. argc, name
// and argv are static because Qt keeps using them for as long as the application object lives.
QApplication& App() {
  static int argc = 1;
  static char name[] = "CalculatorDlgTests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Lays out a fixture database on disk and opens a server on it for each test. Dialogs from Make
// read through that server directly, while tests that go through Exec also need server_reg_,
// because the calculator creates its server through the object factory.
class CalculatorDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    fs::path sources = nctooldb::testing::MakeFixtureSources(tmp_.path / "cam" / "TOOLS");
    // The calculator's seed files replace fixture files of the same name. This comes before the
    // server opens its database, so the cutting data read later is that of these files.
    for (const auto& e : fs::directory_iterator(KCAM_FEEDCALC_SEED))
      fs::copy_file(e.path(), sources / "seed" / e.path().filename(),
                    fs::copy_options::overwrite_existing);
    paths_ = nctooldb::testing::PathsIn(tmp_.path, sources);
    server_ = std::make_shared<nctooldb::NcToolDbObj>(paths_);
    server_->OpenDefaultDataBase();
  }
  // A dialog on an end mill of 0.5 in, 4 teeth, in "Test steel", before it opens.
  std::unique_ptr<CCalculatorDlg> Make(const std::string& unit = "in",
                                       const std::string& op = kEndMilling) {
    auto dlg = std::make_unique<CCalculatorDlg>(server_);
    CFeedSpeedCalc& c = dlg->m_Calc;
    // The unit goes first: SetDrawingUnit only sets a flag and rescales nothing already stored.
    // The lengths below are then given in that unit, 12.7 mm being the same 0.5 in.
    c.SetDrawingUnit(unit);
    dlg->SetOperationType(op);
    c.SetToolMaterial("HSS");
    c.SetDiameter(unit == "in" ? 0.5 : 12.7);
    c.SetTeeth(4);
    c.SetPartMaterial("Test steel");
    // Choosing a part material resets the hardness to the material's default and sets its allowed
    // range, so the hardness has to follow it.
    c.SetHardness(200);
    c.SetCutDepth(unit == "in" ? 0.5 : 12.7);
    c.SetRadialDepth(unit == "in" ? 0.5 : 12.7);
    return dlg;
  }
  // Gives null when the control is not a line edit; Type uses the result unchecked, so its id must
  // name one.
  static QLineEdit* Edit(QWidget* w, int id) {
    return qobject_cast<QLineEdit*>(common::FindControl(w, id));
  }
  static QString Text(QWidget* w, int id) {
    return common::ControlText(common::FindControl(w, id));
  }
  // Replaces the text by key events, one per character. The dialog can therefore see an emptied
  // field and partial numbers on the way: "20" is "2" first.
  static void Type(QWidget* w, int id, const QString& text) {
    QLineEdit* e = Edit(w, id);
    e->selectAll();
    e->del();
    QTest::keyClicks(e, text);
  }

  // Members are destroyed in reverse order: the registration goes first, then the server, and the
  // directory holding the database files last. Keep tmp_ at the top.
  nctooldb::testing::TempDir tmp_;
  nctooldb::ToolDbPaths paths_;
  std::shared_ptr<nctooldb::NcToolDbObj> server_;
  std::unique_ptr<com::ObjectFactory::ScopedRegistration> server_reg_;
};

TEST_F(CalculatorDlgTest, SpindleSpeedTextsHaveFewerDecimalsForLargerSpeeds) {
  // 1234.5 is an exact tie in binary, so this also fixes the rounding: halves go up to 1235, where
  // rounding to even would give 1234.
  EXPECT_EQ(FormatSpindleSpeed(1234.5), "1235");
  EXPECT_EQ(FormatSpindleSpeed(56.78), "56.8");
  EXPECT_EQ(FormatSpindleSpeed(5.678), "5.68");
  EXPECT_EQ(FormatSpindleSpeed(0.5678), "0.568");
  // The boundary itself still belongs to the one-decimal range; whole numbers start above 100.
  EXPECT_EQ(FormatSpindleSpeed(100), "100.0");
}

// With the flag set, the sheet holds just the pages of the first and second operation types, in
// that order. Without it all four are there and the operation type merely picks the active one.
// The flag and types must be set before OnInitDialog, which fills the sheet.
TEST_F(CalculatorDlgTest, OneOnlyShowsThePagesOfTheOperationTypes) {
  auto dlg = Make("in", kDrilling);
  dlg->m_strOperationType2 = kThreading;
  dlg->m_bOneOnly = true;
  dlg->OnInitDialog();
  ASSERT_EQ(dlg->m_Sheet->count(), 2);
  EXPECT_EQ(dlg->m_Sheet->widget(0), dlg->m_Pages[1]);
  EXPECT_EQ(dlg->m_Sheet->widget(1), dlg->m_Pages[2]);

  auto mill = Make();
  mill->m_bOneOnly = true;
  mill->OnInitDialog();
  ASSERT_EQ(mill->m_Sheet->count(), 1);
  EXPECT_EQ(mill->m_Sheet->widget(0), mill->m_Pages[0]);

  auto all = Make("in", kThreading);
  all->OnInitDialog();
  EXPECT_EQ(all->m_Sheet->count(), 4);
  EXPECT_EQ(all->ActivePage(), all->m_Pages[2]);
}

TEST_F(CalculatorDlgTest, OpeningRecalculatesButKeepsAThreadingPitch) {
  auto dlg = Make();
  // Two values that opening must discard. The table gives 0.004 in per tooth and 100 ft/min, and
  // 100 x 12 / (π x 0.5) = 763.94 rev/min, shown as 764.
  dlg->m_Calc.SetFeedPerTooth(0.5);
  dlg->m_Calc.SetSpeed(9999);
  dlg->OnInitDialog();
  EXPECT_DOUBLE_EQ(dlg->m_Calc.FeedPerTooth(), 0.004);
  EXPECT_DOUBLE_EQ(dlg->m_Calc.CuttingSpeed(), 100);
  EXPECT_EQ(Text(dlg.get(), 227), "764");
  EXPECT_EQ(Text(dlg.get(), 223), "0.0040");
  EXPECT_EQ(Text(dlg.get(), 251), "100");

  auto tap = Make("in", kThreading);
  tap->m_Calc.SetFeedPerTooth(0.05);
  tap->OnInitDialog();
  // For threading the feed per tooth carries the pitch, which is an input and not a result, so it
  // survives the recalculation. In inches the field shows its reciprocal, 1 / 0.05 = 20.
  EXPECT_DOUBLE_EQ(tap->m_Calc.FeedPerTooth(), 0.05);
  EXPECT_EQ(Text(tap->m_Pages[2], 236), "20");
}

TEST_F(CalculatorDlgTest, UnitLabelsFollowTheDrawing) {
  auto inch = Make();
  inch->OnInitDialog();
  // The ampersands are Qt's shortcut markers and belong to the compared text, so moving a shortcut
  // letter in a label fails this test too.
  EXPECT_EQ(Text(inch.get(), 225), "&Feed, IPM");
  EXPECT_EQ(Text(inch.get(), 245), "Power, HP");
  EXPECT_EQ(Text(inch->m_Pages[0], 248), "D&iameter, in");
  EXPECT_EQ(Text(inch->m_Pages[0], 250), "S&urface Feet/Minute");
  EXPECT_EQ(Text(inch->m_Pages[3], 268), "F&eed Per Rev., IPT");
  EXPECT_EQ(Text(inch->m_Pages[1], 247), "F&eed Per Rev., IPR");
  EXPECT_EQ(Text(inch->m_Pages[2], 261), "Pit&ch, TPI");

  auto mm = Make("mm");
  mm->OnInitDialog();
  EXPECT_EQ(Text(mm.get(), 225), "&Feed, mm/min");
  EXPECT_EQ(Text(mm.get(), 245), "Power, kW");
  EXPECT_EQ(Text(mm->m_Pages[0], 250), "C&utting Speed, m/min");
  EXPECT_EQ(Text(mm->m_Pages[3], 268), "F&eed Per Rev., mmPT");
  EXPECT_EQ(Text(mm->m_Pages[2], 261), "Pit&ch, mm");
}

TEST_F(CalculatorDlgTest, InchPitchIsThreadsPerInchAndMetricShowsFourDecimals) {
  auto dlg = Make("in", kThreading);
  dlg->OnInitDialog();
  Type(dlg->m_Pages[2], 236, "20");
  // 20 threads per inch is stored as 1 / 20 = 0.05 in. The metric field below shows the stored
  // pitch itself, with no reciprocal.
  EXPECT_DOUBLE_EQ(dlg->m_Calc.FeedPerTooth(), 0.05);

  auto mm = Make("mm", kThreading);
  mm->m_Calc.SetFeedPerTooth(1.25);
  mm->OnInitDialog();
  EXPECT_EQ(Text(mm->m_Pages[2], 236), "1.2500");
}

TEST_F(CalculatorDlgTest, TypedFeedsAndSpeedsDeriveTheRest) {
  // Milling: the spindle speed stays, the feed per tooth follows the feed.
  auto mill = Make();
  mill->OnInitDialog();
  const double speed = mill->m_Calc.Speed();
  Type(mill.get(), 226, "20");
  EXPECT_DOUBLE_EQ(mill->m_Calc.Speed(), speed);
  // Feed is speed x teeth x feed per tooth, here solved for the last: about 20 / (4 x 763.94) =
  // 0.0065 in.
  EXPECT_NEAR(mill->m_Calc.FeedPerTooth(), 20 / (4 * speed), 1e-9);
  EXPECT_EQ(Text(mill.get(), 226), "20");  // the field being typed in is left alone

  // Turning: the feed per revolution stays, the spindle speed follows the feed.
  auto turn = Make("in", kTurning);
  turn->m_Calc.SetFeedPerTooth(0.01);
  turn->OnInitDialog();
  Type(turn.get(), 226, "5");
  EXPECT_DOUBLE_EQ(turn->m_Calc.FeedPerTooth(), 0.01);
  // 5 in/min at 0.01 in per revolution is 500 rev/min. The 4 teeth set by Make do not count in
  // turning; with them it would be 125.
  EXPECT_NEAR(turn->m_Calc.Speed(), 500, 1e-6);

  // Threading: a typed speed clears the feed, which then comes from the pitch.
  auto tap = Make("in", kThreading);
  tap->m_Calc.SetFeedPerTooth(0.05);
  tap->OnInitDialog();
  Type(tap.get(), 227, "200");
  EXPECT_DOUBLE_EQ(tap->m_Calc.Speed(), 200);
  // 200 rev/min x 0.05 in = 10 in/min, again without the 4 teeth.
  EXPECT_NEAR(tap->m_Calc.Feed(), 10, 1e-9);

  // A negative number is not taken.
  Type(tap.get(), 227, "-5");
  // Type empties the field before the minus sign arrives, so the 200 has to outlast the empty text
  // as well as "-5".
  EXPECT_DOUBLE_EQ(tap->m_Calc.Speed(), 200);
}

TEST_F(CalculatorDlgTest, RockwellRecalculatesBrinellOnlyRefreshes) {
  auto dlg = Make();
  dlg->OnInitDialog();
  Type(dlg.get(), 226, "20");
  const double typedSpeed = dlg->m_Calc.Speed();
  Edit(dlg.get(), 226)->clearFocus();
  // The dialog keeps a focus id of its own beside Qt's focus; both are cleared so that field 226
  // no longer counts as the one being edited.
  dlg->m_nFocusId = 0;
  QTest::mouseClick(common::FindControl(dlg.get(), 206), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(dlg->m_Calc.Feed(), 20);
  QTest::mouseClick(common::FindControl(dlg.get(), 207), Qt::LeftButton);
  // The second button works everything out from the tables again, so the typed 20 gives way to
  // 763.94 x 4 x 0.004 = 12.22 in/min. The speed comes out the same because typing a milling feed
  // had not moved it.
  EXPECT_NE(dlg->m_Calc.Feed(), 20);
  EXPECT_DOUBLE_EQ(dlg->m_Calc.Speed(), typedSpeed);
}

TEST_F(CalculatorDlgTest, OkWritesEveryFieldBackAndCancelNone) {
  server_reg_ = std::make_unique<com::ObjectFactory::ScopedRegistration>(
      nctooldb::kToolDbProgId, nctooldb::kToolDbClsid,
      [p = paths_] { return std::make_shared<nctooldb::NcToolDbObj>(p); });
  RegisterNcFeedCalc();
  InstallCalculatorDialog();
  auto calc = com::ObjectFactory::Instance().CreateAs<_Calculator>(kCalculatorProgId);
  std::string op = kEndMilling, tool = "HSS", part = "Test steel";
  double d = 0.5, h = 200, cd = 0.5, rd = 0.5, fpt = 0, cs = 0, feed = 0, speed = 0, power = 0;
  int32_t teeth = 4;
  // Cancel runs first, while the variables still hold their starting values, so anything it wrote
  // would show. The OK round then starts from the same inputs.
  for (bool ok : {false, true}) {
    // Exec blocks in the modal dialog, so the edit and the closing are queued beforehand and run
    // inside the dialog's own event loop.
    QTimer::singleShot(0, [ok] {
      auto* dlg = qobject_cast<CCalculatorDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      Type(dlg->m_Pages[0], 217, "2");
      ok ? dlg->accept() : dlg->reject();
    });
    calc->Exec(1.0, 1, 0, "in", op, tool, d, teeth, part, h, cd, rd, fpt, cs, feed, speed, power);
    if (!ok) {
      EXPECT_EQ(teeth, 4);
      EXPECT_EQ(speed, 0);
    }
  }
  EXPECT_EQ(teeth, 2);
  EXPECT_DOUBLE_EQ(fpt, 0.004);
  EXPECT_DOUBLE_EQ(cs, 100);
  EXPECT_GT(speed, 0);
  EXPECT_GT(feed, 0);
  // The tool material comes back as the glossary's text for it, not necessarily as the string
  // passed in.
  EXPECT_EQ(tool, common::CGlossary().GetToolMaterial("HSS"));
  // The runner is shared by the whole process; clearing it keeps the dialog from opening in later
  // tests.
  SetCalculatorDialogRunner(nullptr);
}

// Worked out from scratch, as the window does when it opens, a carbide threading insert of
// the lathe threads at half the carbide turning speed less the correction, whatever speed
// it came with; an HSS insert and any tap keep the tables' tap speed. The database writes
// the operations with or without a space after the comma.
TEST_F(CalculatorDlgTest, ItsOwnRecalculationGivesALatheThreadingInsertTheCarbideThreadingSpeed) {
  // The fixture's steel with a carbide turning speed of 400 ft/min.
  const fs::path sources = tmp_.path / "carbide" / "cam" / "TOOLS";
  // Only the parent is created here, since the recursive copy makes the last directory itself.
  fs::create_directories(sources.parent_path());
  fs::copy(paths_.camTools, sources, fs::copy_options::recursive);
  nctooldb::testing::WriteAll(
      sources / "seed" / "RECOMMENDED_FS.csv",
      "ID,Material,MinHB,MaxHB,HSS_End_Feed,HSS_Mill_Speed,HSS_Drill_Speed,HSS_Turning_Speed,"
      "Carbide_Turning_Speed,Threading_Speed0,Threading_Speed1,Threading_Speed2,Threading_Speed3\n"
      "1,Test steel,100,400,0.004,100,80,500,400,10,11,12,13\n");
  server_reg_ = std::make_unique<com::ObjectFactory::ScopedRegistration>(
      nctooldb::kToolDbProgId, nctooldb::kToolDbClsid,
      [p = nctooldb::testing::PathsIn(tmp_.path / "carbide", sources)] {
        return std::make_shared<nctooldb::NcToolDbObj>(p);
      });
  RegisterNcFeedCalc();
  InstallCalculatorDialog();
  auto calc = com::ObjectFactory::Instance().CreateAs<_Calculator>(kCalculatorProgId);
  // 400 x 0.5 x 0.75 = 150 ft/min. The tap speed takes no correction: it stays 11 and does not
  // become 8.25.
  constexpr double kCorrection = 0.75, kInsertSpeed = 400 * 0.5 * kCorrection;
  // A pitch of 1/16 in: the tables' tap speed of that pitch is 11 ft/min.
  constexpr double kPitch = 0.0625, kTapSpeed = 11;
  struct Case {
    const char* operation;
    const char* toolMaterial;
    double speed;
  } cases[] = {{"Threading,Turning", "Coated carbide", kInsertSpeed},
               {"Threading, Turning", "Carbide", kInsertSpeed},
               {"Threading,Turning", "Ceramic", kInsertSpeed},
               {"Threading,Turning", "HSS", kTapSpeed},
               {"Threading", "Coated carbide", kTapSpeed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " " + c.toolMaterial);
    QTimer::singleShot(0, [] {
      auto* dlg = qobject_cast<CCalculatorDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      dlg->accept();
    });
    // Declared afresh for each case because Exec writes its results, the tool material among them,
    // back into these variables.
    std::string op = c.operation, tool = c.toolMaterial, part = "Test steel";
    // The bar's diameter, and a speed of the caller's that the window's own recalculation
    // replaces.
    double d = 2, h = 200, cd = 0.1, rd = 0.1, fpt = kPitch, cs = 5, feed = 0, speed = 0, power = 0;
    int32_t teeth = 1;
    calc->Exec(kCorrection, 1, 1, "in", op, tool, d, teeth, part, h, cd, rd, fpt, cs, feed, speed,
               power);
    EXPECT_NEAR(cs, c.speed, 1e-9);
    // On the 2 in bar, 150 ft/min gives 150 x 12 / (2π) = 286.48 rev/min, and at a pitch of 0.0625
    // in a feed of 17.9 in/min.
    EXPECT_NEAR(speed, c.speed * 12 / (2 * 3.141592653589793), 1e-6);
    EXPECT_NEAR(feed, speed * kPitch, 1e-6);
  }
  SetCalculatorDialogRunner(nullptr);
}

TEST_F(CalculatorDlgTest, TheMaterialListShowsTheToolsMaterialWhateverItsGlossaryText) {
  auto dlg = Make();
  // The shipped glossary names carbide "Solid carbide", which the list does not hold.
  ASSERT_NE(dlg->m_Glossary.GetToolMaterial("Carbide"), "Carbide");
  dlg->m_Calc.SetToolMaterial("Carbide");
  dlg->OnInitDialog();
  auto* list = qobject_cast<QComboBox*>(common::FindControl(dlg->m_Pages[0], 253));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->currentText(), "Carbide");
  // A material the glossary leaves as it is.
  auto ceramic = Make();
  ceramic->m_Calc.SetToolMaterial("Ceramic");
  ceramic->OnInitDialog();
  EXPECT_EQ(qobject_cast<QComboBox*>(common::FindControl(ceramic->m_Pages[0], 253))->currentText(),
            "Ceramic");
}

}  // namespace
}  // namespace ncfeedcalc
