// The sheets of the hole-making and lathe kinds: their pages' rules, couplings and the
// values they store, as a user meets them.
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "FamilySheetPages.h"
#include "Numbers.h"
#include "OpDialogsTexts.h"
#include "OperationPages.h"
#include "PanelFixture.h"

namespace opdialogs::test::familysheets {
namespace {

using Props = std::vector<std::pair<std::string, Variant>>;
using Sheet = common::CNewPropSheet;

// The properties shared by the sheets under test. Clear plane 2.5 and bottom -10 give a peck limit
// of 12.5, and the factors start at 1.
Props Common(int32_t tool) {
  return {{"OperationGroupName", Variant("Op 1")},
          {"CAM_OperationWorkCoordOffset", Variant("#CoordinateOffset1")},
          {"ToolNumber", Variant(tool)},
          {"Clear Z Plane", Variant(2.5)},
          {"RapidZPlane", Variant(10.0)},
          {"Depth", Variant(-10.0)},
          {"Top Of Material", Variant(0.0)},
          {"Speed", Variant(1000.0)},
          {"Feed", Variant(100.0)},
          {"CAM_SpeedFactor", Variant(1.0)},
          {"CAM_FeedFactor", Variant(1.0)}};
}

// Replaces the value where a name exists and appends it otherwise, so a name from the base is
// never listed twice. The base is taken by value, which leaves the caller's list unchanged. For
// example, the tap-head set turns RapidZPlane from 10 into 5 without adding a second entry.
Props With(Props base, const Props& more) {
  for (const auto& [k, v] : more) {
    bool replaced = false;
    for (auto& [bk, bv] : base)
      if (bk == k) {
        bv = v;
        replaced = true;
      }
    if (!replaced) base.emplace_back(k, v);
  }
  return base;
}

// Drives a real sheet from end to end. Job builds the tools, Run opens the sheet on a host tool
// and lets the test act as the user, and Prop reads what was stored once the sheet has closed. Job
// must come first, because the sheets look up their tool by number.
class FamilySheetTest : public PanelTest {
 protected:
  // Tools 1 and 2 of the framework's job, plus 3 an inch tap of 20 TPI, 4 a metric tap of
  // 1.25 mm, 5 a tapping head of ratio 2 and 20 TPI, 6 a metric thread mill of 0.5–2 mm,
  // 9 a metric lathe-thread tool of 1–2 mm.
  void Job(bool metric) {
    // The framework's job has to exist before its tool set can be fetched and extended.
    MakeJob(metric);
    auto set = JobStoreGetToolSet(CreateJobStore());
    AddFamilyTool(
        set, 3, "in",
        {{"CAM_ToolPitch", Variant(20.0)}, {"Feed", Variant(12.0)}, {"Speed", Variant(240.0)}});
    AddFamilyTool(
        set, 4, "mm",
        {{"CAM_ToolPitch", Variant(1.25)}, {"Feed", Variant(5.0)}, {"Speed", Variant(400.0)}});
    AddFamilyTool(set, 5, "in",
                  {{"CAM_ToolPitch", Variant(20.0)},
                   {"CAM_ToolTHRetractionRatio", Variant(2.0)},
                   {"CAM_ToolTapHeadExtraDepth", Variant(0.1)},
                   {"Feed", Variant(3.0)},
                   {"Speed", Variant(60.0)}});
    AddFamilyTool(set, 6, "mm",
                  {{"CAM_ToolPitchMin", Variant(0.5)}, {"CAM_ToolPitchMax", Variant(2.0)}});
    AddFamilyTool(set, 9, "mm",
                  {{"CAM_ToolPitchMin", Variant(1.0)}, {"CAM_ToolPitchMax", Variant(2.0)}});
  }
  // ASSERT needs a void function and leaves just this helper, so a tool that could not be added is
  // reported while the calling test runs on.
  static void AddFamilyTool(const ToolSetPtr& set, int32_t n, const char* measure, Props props) {
    auto tool = CreateToolObject();
    SetToolProperty(tool, "ToolNumber", Variant(n));
    SetToolProperty(tool, "Measure", Variant(measure));
    for (auto& [k, v] : props) SetToolProperty(tool, k, v);
    ASSERT_TRUE(ToolSetAddTool(set, tool));
  }
  // Runs the kind's sheet on the properties; `act` works on it and says whether to press OK.
  bool Run(OperationKind kind, const Props& props, std::function<bool(Sheet&)> act) {
    // Kept in the member so that Prop can inspect the properties after the sheet is gone.
    tool_ = HostTool(props);
    bool called = false;
    // The hook receives the sheet and plays the user's part. It is not called when the sheet
    // cannot load, which is why called is tracked and compared with the result of
    // RunOperationSheet.
    SetOperationSheetHook([&](Sheet& sheet) {
      called = true;
      sheet.show();
      // Qt reports a focus widget only for the active window, so the tests that check the focus
      // depend on this and on the events pumped after it.
      QApplication::setActiveWindow(&sheet);
      Pump();
      // Control 1 is the OK button. A page may refuse the click and keep the sheet open, so
      // returning true asks for storing but does not guarantee it.
      if (act(sheet))
        Control<QPushButton>(&sheet, 1)->click();
      else
        sheet.reject();
    });
    const bool shown = RunOperationSheet(kind, tool_);
    EXPECT_EQ(shown, called);
    // True means that the sheet was shown, not that OK was accepted; a cancelled sheet returns
    // true as well.
    return shown;
  }
  // Finds a control after bringing its page to the front. The page change is part of the test: it
  // runs the rules of the page being left and refreshes the one being shown, so a bare call to In
  // can matter even when its result is dropped.
  template <class W = QLineEdit>
  W* In(Sheet& sheet, int page, int id) {
    sheet.SetActivePage(page);
    Pump();
    return Control<W>(sheet.GetPage(page), id);
  }
  static double Num(QLineEdit* e) {
    // NaN equals nothing, itself included, so a field whose text sets no number fails the
    // comparison instead of passing as 0.
    double v = NAN;
    common::StringToDouble(e->text().toStdString(), v);
    return v;
  }
  // Picks a tool as a user would on page 0. The number is looked up in the item data, so the order
  // of the list does not matter.
  static void ChooseTool(Sheet& sheet, int32_t number) {
    sheet.SetActivePage(0);
    auto* tools = Control<QComboBox>(sheet.GetPage(0), 251);
    tools->setCurrentIndex(tools->findData(number));
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so it has to be
    // emitted by hand for the sheet to notice the new tool.
    emit tools->activated(tools->currentIndex());
  }
  // Dereferences the found property at once, so the name must exist. A test for absence calls Find
  // itself.
  Variant Prop(const char* name) { return tool_->Properties().Find(name)->Value(); }
  HostToolPtr tool_;
};

// The first and last pecks sit exactly on the limit of 2.5 + 10 = 12.5, so the untouched sheet
// passes and any higher bottom makes them too large.
Props DrillProps() {
  return With(Common(1), {{"CAM_DrillCicle", Variant("G83")},
                          {"CAM_DrillFirstPeck", Variant(12.5)},
                          {"CAM_DrillSecondPeck", Variant(10.0)},
                          {"CAM_DrillLastPeck", Variant(12.5)},
                          {"CAM_DrillDwellAtBottom", Variant(int32_t{0})},
                          {"CAM_DrillDwellAtTop", Variant(int32_t{0})}});
}

// The wording and the focus must be the same as the shared drilling rules give, this time through
// the page and its message box.
TEST_F(FamilySheetTest, TheDrillingToolPathPageKeepsThePanelsRules) {
  Job(true);
  struct Case {
    int field;
    const char* text;
    const char* message;  // null: passes
  };
  const Case cases[] = {{272, "12.5", nullptr},
                        {272, "12.6",
                         "Initial Peck cannot be more than difference between "
                         "Clear Z Plane and Final Z Bottom."},
                        {273, "0", "Peck must be more than zero."},
                        {279, "0", "Last/Clear Peck must be more than zero."},
                        {274, "-1", "This value should be positive !"},
                        {278, "-1", "This value should be positive !"}};
  for (const auto& c : cases) {
    // The sink outlives a single sheet, so boxes from the case before would spoil the exact
    // comparison.
    sink_->Clear();
    Run(OperationKind::Drilling, DrillProps(), [&](Sheet& sheet) {
      // setText sends no editing signals, so the value is judged when the page is left and not
      // while it is typed.
      In(sheet, 2, c.field)->setText(c.text);
      // Leaving for page 3 succeeds exactly when no message is expected.
      EXPECT_EQ(sheet.SetActivePage(3), c.message == nullptr) << c.text;
      Pump();
      if (c.message) {
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(common::GetControlId(QApplication::focusWidget()), c.field) << c.text;
      }
      return false;
    });
  }
}

// The clamping happens on returning to the tool path page, not while the bottom is being typed on
// another page.
TEST_F(FamilySheetTest, ANewBottomClampsThePecksWhenToolPathIsShownAgain) {
  Job(true);
  Run(OperationKind::Drilling, DrillProps(), [&](Sheet& sheet) {
    EXPECT_EQ(Num(In(sheet, 2, 272)), 12.5);
    // The new bottom of -5 gives a limit of 2.5 + 5 = 7.5, below both 12.5 and 10.
    TypeInto(In(sheet, 1, 269), "-5");
    EXPECT_EQ(Num(In(sheet, 2, 272)), 7.5);
    EXPECT_EQ(Num(In(sheet, 2, 273)), 7.5);
    EXPECT_EQ(Num(In(sheet, 2, 279)), 12.5) << "the last peck keeps its value";
    // ... and the one rule set refuses it until it fits.
    sink_->Clear();
    // The last peck of 12.5 is still above 7.5, so the page cannot be left although the other two
    // were adjusted.
    EXPECT_FALSE(sheet.SetActivePage(3));
    Pump();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Last/Clear Peck cannot be more than "
                                                   "difference between Clear Z Plane and Final "
                                                   "Z Bottom."});
    // 7 is below 7.5, which lets OK through at the end.
    In(sheet, 2, 279)->setText("7");
    Control<QRadioButton>(sheet.GetPage(2), 275)->click();
    return true;
  });
  // OK stores the clamped peck, though the user never typed it, and the cycle of the clicked radio
  // button in place of the stored G83.
  EXPECT_EQ(Prop("CAM_DrillFirstPeck").ToDouble(), 7.5);
  EXPECT_EQ(Prop("CAM_DrillCicle").ToString(), "G73");
}

// For a tap, speed = feed x threads per unit, so either field determines the other. Whether the
// user has typed a value decides what a later tool change may overwrite.
TEST_F(FamilySheetTest, TheHoleFeedSpeedPageTiesATapsFeedAndSpeed) {
  Job(false);
  const Props tap = With(Common(3), {{"CAM_TapCicle", Variant("G84")}});
  Run(OperationKind::Tapping, tap, [&](Sheet& sheet) {
    // Tool 3 has 20 threads per inch: a feed of 10 needs a speed of 200, and a speed of 300 gives
    // a feed of 300 / 20 = 15.
    TypeInto(In(sheet, 3, 243), "10");
    EXPECT_EQ(Num(In(sheet, 3, 242)), 200);
    TypeInto(In(sheet, 3, 242), "300");
    EXPECT_EQ(Num(In(sheet, 3, 243)), 15);
    // Typed: another tool changes the tool's values only.
    ChooseTool(sheet, 4);
    EXPECT_EQ(Num(In(sheet, 3, 243)), 15);
    // Field 239 shows the feed of the tool itself, which is 5 for tool 4, next to the operation's
    // own 15.
    EXPECT_EQ(Num(In(sheet, 3, 239)), 5);
    return true;
  });
  EXPECT_EQ(Prop("Feed").ToDouble(), 15);
  EXPECT_EQ(Prop("Speed").ToDouble(), 300);
  // The factor is the tool's feed over the operation's feed, so typing 15 against a tool feed of 5
  // stores a third and not the initial 1.
  EXPECT_EQ(Prop("CAM_FeedFactor").ToDouble(), 5.0 / 15);
  // Nothing typed: the operation follows the new tool, coupled by its pitch (20.32 TPI).
  Run(OperationKind::Tapping, tap, [&](Sheet& sheet) {
    // Shows the page once before the tool changes, so that the change meets values already on
    // display.
    In(sheet, 3, 243);
    ChooseTool(sheet, 4);
    EXPECT_EQ(Num(In(sheet, 3, 243)), 5);
    // Tool 4 has a pitch of 1.25 mm in an inch job, which is 25.4 / 1.25 = 20.32 threads per inch;
    // a feed of 1 therefore needs a speed of 20.32.
    TypeInto(In(sheet, 3, 243), "1");
    EXPECT_NEAR(Num(In(sheet, 3, 242)), 20.32, 1e-9);
    return false;
  });
}

TEST_F(FamilySheetTest, CancellingTheCalculatorChangesNothing) {
  Job(false);
  // Makes the calculator end without an answer, as when the user cancels it.
  calcAnswers_ = false;
  Run(OperationKind::Tapping, With(Common(3), {{"CAM_TapCicle", Variant("G84")}}),
      [&](Sheet& sheet) {
        In(sheet, 3, 243);
        Control<QPushButton>(sheet.GetPage(3), 249)->click();
        // The stored 100 and 1000 do not fit a tap of 20 threads per inch. They have to survive,
        // so neither opening nor cancelling the calculator may trigger the coupling.
        EXPECT_EQ(Num(In(sheet, 3, 243)), 100);
        EXPECT_EQ(Num(In(sheet, 3, 242)), 1000);
        return false;
      });
  // Proves that the calculator did open; a button that did nothing would also leave both fields
  // alone.
  EXPECT_EQ(calcShown_, std::vector<bool>{true});
}

// A consistent start: rapid 5, approach 2, retract 1, top 0, bottom -1. The retraction feed of 6
// is the insertion feed of 3 times the ratio 2 of tool 5.
Props TapHeadProps() {
  return With(Common(5), {{"Approach Z Plane", Variant(2.0)},
                          {"Retract Z Plane", Variant(1.0)},
                          {"RapidZPlane", Variant(5.0)},
                          {"Depth", Variant(-1.0)},
                          {"CAM_TapHeadDirection", Variant(int32_t{1})},
                          {"CAM_TapHeadInsertionFeed", Variant(3.0)},
                          {"CAM_TapHeadRetractionFeed", Variant(6.0)}});
}

TEST_F(FamilySheetTest, TheTapHeadZPageKeepsDepthAndBottomInStep) {
  Job(false);
  Run(OperationKind::TapHeading, TapHeadProps(), [&](Sheet& sheet) {
    EXPECT_EQ(Num(In(sheet, 1, 272)), 0.1) << "the head's extra depth";
    // With the top at 0, a depth of 0.5 puts the bottom at -0.5; typing the bottom as -1 then sets
    // the depth back to 1.
    TypeInto(In(sheet, 1, 270), "0.5");
    EXPECT_EQ(Num(In(sheet, 1, 269)), -0.5);
    TypeInto(In(sheet, 1, 269), "-1");
    EXPECT_EQ(Num(In(sheet, 1, 270)), 1);
    return true;
  });
  EXPECT_EQ(Prop("Depth").ToDouble(), -1);
  // The extra depth belongs to the tool and is just shown here. It must not appear among the
  // operation's properties even after OK.
  EXPECT_FALSE(tool_->Properties().Find("CAM_ToolTapHeadExtraDepth")) << "never written";
}

// Follows the order of CheckTapHeadLevels through the page, where each level has its own control
// and the message must put the focus back on it.
TEST_F(FamilySheetTest, TheTapHeadZPageChecksItsRulesInOrder) {
  Job(false);
  struct Case {
    std::vector<std::pair<int, const char*>> typed;
    int32_t message;
    int focus;
  };
  // The typed value breaks its rule against the starting levels: rapid 1 is below approach 2, top
  // 3 is above approach 2, and bottom 0.5 is above top 0. In the last row, rapid and top both move
  // to 2 and just meet the approach, which is allowed. A message of 0 means that the page can be
  // left.
  const Case cases[] = {
      {{{266, "1"}}, 57392, 266},    {{{327, "6"}}, 57393, 327},
      {{{327, "-0.5"}}, 57394, 327}, {{{271, "6"}}, 57395, 271},
      {{{271, "-0.5"}}, 57396, 271}, {{{268, "3"}}, 57397, 268},
      {{{268, "-2"}}, 57398, 268},   {{{269, "0.5"}}, 57399, 269},
      {{{270, "-1"}}, 57369, 270},   {{{266, "2"}, {268, "2"}}, 0, 0},
  };
  for (const auto& c : cases) {
    sink_->Clear();
    Run(OperationKind::TapHeading, TapHeadProps(), [&](Sheet& sheet) {
      // Set without editing signals, so depth and bottom do not adjust each other and the wrong
      // value is still there when the page is left.
      for (auto [id, text] : c.typed) In(sheet, 1, id)->setText(text);
      EXPECT_EQ(sheet.SetActivePage(2), c.message == 0) << c.message;
      Pump();
      if (c.message) {
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{opdialogs::Text(c.message)});
        EXPECT_EQ(common::GetControlId(QApplication::focusWidget()), c.focus) << c.message;
      }
      return false;
    });
  }
}

// A text that cannot be read as a number stops the sheet before it is shown, so no zero can take
// its place and be stored later.
TEST_F(FamilySheetTest, AStoredLevelThatIsNoNumberKeepsTheSheetClosed) {
  Job(false);
  struct Case {
    OperationKind kind;
    Props props;
    const char* message;
  };
  // The tap head names the level by its label, the two lathe kinds by the name of the property.
  const Case cases[] = {
      {OperationKind::TapHeading, With(TapHeadProps(), {{"Depth", Variant("abc")}}),
       "Enter correct value of Final Z Bottom."},
      {OperationKind::LatheDrilling,
       With(Common(1), {{"StartPosZ", Variant("abc")},
                        {"DrillDepth", Variant(-20.0)},
                        {"CAM_LatheDrillCycle", Variant("G74")},
                        {"CAM_DrillFirstPeck", Variant(2.0)}}),
       "Enter correct value of StartPosZ."},
      {OperationKind::Turning,
       With(Common(1), {{"StartPointX", Variant(1.0)},
                        {"StartPointZ", Variant("abc")},
                        {"Depth/Pass", Variant(1.0)}}),
       "Enter correct value of StartPointZ."},
  };
  for (const auto& c : cases) {
    sink_->Clear();
    // The action is never reached, since Run returns false only when no sheet was shown.
    EXPECT_FALSE(Run(c.kind, c.props, [](Sheet&) { return false; })) << c.message;
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
  }
}

// Three fields are tied together: retraction = insertion x the head's ratio of 2, and speed =
// insertion x 20 threads per inch. Typing in one recalculates the others.
TEST_F(FamilySheetTest, TheTapHeadFeedPageRetractsAtTheRatioAndEnterChecksTheLimit) {
  Job(false);
  Run(OperationKind::TapHeading, TapHeadProps(), [&](Sheet& sheet) {
    EXPECT_EQ(Num(In(sheet, 3, 244)), 3) << "the stored insertion feed";
    EXPECT_EQ(Num(In(sheet, 3, 245)), 6);
    // An insertion feed of 2 gives a retraction of 2 x 2 = 4 and a speed of 2 x 20 = 40.
    TypeInto(In(sheet, 3, 244), "2");
    EXPECT_EQ(Num(In(sheet, 3, 245)), 4);
    EXPECT_EQ(Num(In(sheet, 3, 242)), 40);
    // Backwards from the speed: 100 / 20 = 5 for insertion, then 5 x 2 = 10 for retraction.
    TypeInto(In(sheet, 3, 242), "100");
    EXPECT_EQ(Num(In(sheet, 3, 244)), 5);
    EXPECT_EQ(Num(In(sheet, 3, 245)), 10);
    // With a Z limit of 6, Enter in the insertion field holds both feeds to it.
    SetToolSetProperty(JobStoreGetToolSet(CreateJobStore()), "CAM_MaxFeed_Z", Variant(6.0), false);
    sink_->Clear();
    // An insertion of 4 would retract at 8, above the limit of 6. The retraction is cut to 6 and
    // the insertion follows at 6 / 2 = 3, which keeps the ratio.
    In(sheet, 3, 244)->setText("4");
    // Return would normally press a dialog's default button. The event goes straight to the field,
    // which must use it for the check and not let it close the sheet.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(In(sheet, 3, 244), &enter);
    EXPECT_TRUE(sheet.isVisible()) << "Enter did not close the sheet";
    EXPECT_EQ(Num(In(sheet, 3, 245)), 6);
    EXPECT_EQ(Num(In(sheet, 3, 244)), 3);
    EXPECT_EQ(BoxTexts().size(), 1u);
    return true;
  });
  EXPECT_EQ(Prop("CAM_TapHeadInsertionFeed").ToDouble(), 3);
  EXPECT_EQ(Prop("CAM_TapHeadRetractionFeed").ToDouble(), 6);
  // The insertion feed is stored as the operation's Feed too, replacing the 100 from the common
  // properties.
  EXPECT_EQ(Prop("Feed").ToDouble(), 3);
}

// Tool 6 allows 0.5 to 2 mm. The range is that of the tool chosen at the moment, so the same pitch
// of 2.5 is refused first and accepted after the change of tool.
TEST_F(FamilySheetTest, TheThreadMillPageHoldsThePitchToTheToolsRange) {
  Job(true);
  const Props props = With(Common(6), {{"CAM_MillThreadDiameter", Variant(10.0)},
                                       {"CAM_MillThreadPitch", Variant(1.0)},
                                       {"CAM_MillThreadDirection", Variant("Internal")},
                                       {"CAM_MillThreadHand", Variant("Left Hand")},
                                       {"CAM_MillThreadSpindleRotation", Variant("CW")}});
  Run(OperationKind::MillThread, props, [&](Sheet& sheet) {
    In(sheet, 2, 339)->setText("2.5");
    EXPECT_FALSE(sheet.SetActivePage(3));
    Pump();
    // The rule's caption becomes the title of the box, so the user sees which function was
    // refused.
    EXPECT_EQ(sink_->Boxes().back().request.title, "Thread Milling function can not be performed");
    // A tool without a range: any positive pitch.
    In(sheet, 2, 339)->setText("1.5");
    ChooseTool(sheet, 1);
    // The pitch had to be valid before the tool page could be reached; now that tool 1 has no
    // range, 2.5 passes.
    In(sheet, 2, 339)->setText("2.5");
    // These two clicks turn the stored Internal and Left Hand into their opposites, so the checks
    // below cannot pass on values that were merely kept.
    Control<QRadioButton>(sheet.GetPage(2), 260)->click();
    Control<QRadioButton>(sheet.GetPage(2), 258)->click();
    EXPECT_TRUE(sheet.SetActivePage(3));
    return true;
  });
  EXPECT_EQ(Prop("CAM_MillThreadPitch").ToDouble(), 2.5);
  EXPECT_EQ(Prop("CAM_MillThreadDirection").ToString(), "External");
  EXPECT_EQ(Prop("CAM_MillThreadHand").ToString(), "Right Hand");
}

// Shared by the lathe kinds, which each show just some of these values; the rest have to survive
// OK. ZPartOff is a text and not a number, and the trajectory is deliberately one that the turning
// sheets do not show as it stands.
Props LatheProps() {
  return With(Common(1), {{"StartPointX", Variant(30.0)},
                          {"StartPointZ", Variant(2.0)},
                          {"Depth/Pass", Variant(1.0)},
                          {"ZPartOff", Variant("-40")},
                          {"CAM_TurningTrajectoryType", Variant("face")},
                          {"CAM_TurningSemiFinishThickness", Variant(0.4)},
                          {"CAM_TurningFinishThickness", Variant(0.1)},
                          {"CAM_TurningSemiFinishSpeed", Variant(1100.0)},
                          {"CAM_TurningSemiFinishFeed", Variant(90.0)},
                          {"CAM_TurningFinishSpeed", Variant(1200.0)},
                          {"CAM_TurningFinishFeed", Variant(80.0)}});
}

TEST_F(FamilySheetTest, PartOffZIsATextWithAPointInEveryLocale) {
  Job(true);
  const char saved = common::g_SysVars.chDecimalPoint;
  // A comma locale for the typed value. The sign is restored right after the sheet closes, so the
  // comparisons below run with the usual one.
  common::g_SysVars.chDecimalPoint = ',';
  Run(OperationKind::LathePartOff, LatheProps(), [&](Sheet& sheet) {
    EXPECT_TRUE(In(sheet, 1, 328)->isVisible());
    EXPECT_EQ(Num(In(sheet, 1, 328)), -40);
    // Typed with the user's comma but stored with a point, so the property reads the same whatever
    // the locale was.
    TypeInto(In(sheet, 1, 328), "2,5");
    return true;
  });
  common::g_SysVars.chDecimalPoint = saved;
  EXPECT_EQ(Prop("ZPartOff").ToString(), "2.5");
  for (auto kind : {OperationKind::Turning, OperationKind::Grooving}) {
    Run(kind, LatheProps(), [&](Sheet& sheet) {
      // Turning and grooving share the page but hide this field, and a hidden field must not write
      // its text back on OK.
      EXPECT_FALSE(In(sheet, 1, 328)->isVisible());
      return true;
    });
    EXPECT_EQ(Prop("ZPartOff").ToString(), "-40") << "left untouched";
  }
}

// The kinds share the feed page and differ in its rows: turning has semi-finish and finish,
// grooving has finish alone, part-off and thread have neither.
TEST_F(FamilySheetTest, LatheSheetsShowTheirRowsAndStoreTheTrajectory) {
  Job(true);
  struct Case {
    OperationKind kind;
    bool semi, finish;
  };
  const Case cases[] = {{OperationKind::Turning, true, true},
                        {OperationKind::Grooving, false, true},
                        {OperationKind::LathePartOff, false, false},
                        {OperationKind::LatheThread, false, false}};
  for (const auto& c : cases) {
    Props props = LatheProps();
    // The thread sheet reads properties of its own that the shared set lacks, and a sheet does not
    // open when a property it needs is missing.
    if (c.kind == OperationKind::LatheThread)
      props = With(props, {{"StartPosZ", Variant(1.0)},
                           {"EndPosZ", Variant(-20.0)},
                           {"CAM_LatheThreadCycle", Variant("G76")},
                           {"CAM_LatheThreadPitch", Variant(1.5)},
                           {"CAM_LatheThreadDepth", Variant(0.5)},
                           {"CAM_LatheDepthFirstPass", Variant(0.1)},
                           {"CAM_LatheThreadPullOut", Variant("Straight")},
                           {"CAM_LatheThreadInfeed", Variant(int32_t{1})},
                           {"CAM_LatheThreadHand", Variant("Right Hand")},
                           {"CAM_LatheThreadSpindleRotation", Variant("Normal")},
                           {"CAM_LatheThreadStartNumber", Variant(int32_t{1})}});
    Run(c.kind, props, [&](Sheet& sheet) {
      // The feed page comes last in each kind, but its index differs because part-off has one page
      // fewer.
      const int fs = sheet.GetPageCount() - 1;
      // isVisible is true only when the page itself is showing, so In has to bring that page up
      // before the check means anything.
      EXPECT_EQ(In(sheet, fs, 241)->isVisible(), c.semi);
      EXPECT_EQ(In(sheet, fs, 100)->isVisible(), c.semi);
      EXPECT_EQ(In(sheet, fs, 246)->isVisible(), c.finish);
      EXPECT_EQ(In(sheet, fs, 101)->isVisible(), c.finish);
      return true;
    });
    EXPECT_EQ(Prop("CAM_TurningSemiFinishSpeed").ToDouble(), 1100) << "hidden: untouched";
    // Turning and grooving have the trajectory control and store what it showed, so face is
    // rewritten as Turn on OK. Kinds without the control leave the text alone.
    if (c.kind == OperationKind::Turning || c.kind == OperationKind::Grooving)
      EXPECT_EQ(Prop("CAM_TurningTrajectoryType").ToString(), "Turn") << "\"face\" shows Turn";
    else
      EXPECT_EQ(Prop("CAM_TurningTrajectoryType").ToString(), "face");
  }
}

TEST_F(FamilySheetTest, HoleAndLatheSheetsCarryTheirTitles) {
  Job(true);
  struct Case {
    OperationKind kind;
    Props props;
    const char* title;
    int pages;
  };
  const Case cases[] = {{OperationKind::Drilling, DrillProps(), "Drilling Setup", 4},
                        {OperationKind::TapHeading, TapHeadProps(), "Tapping Head Setup", 4},
                        {OperationKind::Turning, LatheProps(), "Lathe Turning Setup", 4},
                        {OperationKind::Grooving, LatheProps(), "Lathe Grooving Setup", 4},
                        {OperationKind::LathePartOff, LatheProps(), "Lathe Part Off Setup", 3}};
  for (const auto& c : cases) {
    std::string title;
    int pages = 0;
    EXPECT_TRUE(Run(c.kind, c.props, [&](Sheet& sheet) {
      // Copied out because the sheet may be used only inside the action; Run returns true here
      // even though the sheet is cancelled.
      title = sheet.windowTitle().toStdString();
      pages = sheet.GetPageCount();
      return false;
    })) << c.title;
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(pages, c.pages) << c.title;
  }
}

// The stored thicknesses win when the page is first shown. A tool chosen afterwards brings its
// own, which replace them: 0.4 becomes 0.8, and the finish value becomes 0.3.
TEST_F(FamilySheetTest, TheTurningToolPathFollowsAToolChosenAfterItWasShown) {
  Job(true);
  Run(OperationKind::Turning, LatheProps(), [&](Sheet& sheet) {
    EXPECT_EQ(Num(In(sheet, 2, 363)), 0.4) << "the stored thickness first";
    ChooseTool(sheet, 2);
    EXPECT_EQ(Num(In(sheet, 2, 363)), 0.8);
    EXPECT_EQ(Num(In(sheet, 2, 364)), 0.3);
    return true;
  });
  EXPECT_EQ(Prop("CAM_TurningSemiFinishThickness").ToDouble(), 0.8);
}

// A feed above the machine's maximum is not refused but lowered: 2500 becomes 2000 as soon as it
// is typed, with one message, and OK stores the lowered value.
TEST_F(FamilySheetTest, TheLatheFeedPageHoldsFeedsToTheMachine) {
  Job(true);
  Run(OperationKind::Turning, LatheProps(), [&](Sheet& sheet) {
    sink_->Clear();
    TypeInto(In(sheet, 3, 243), "2500");
    EXPECT_EQ(Num(In(sheet, 3, 243)), 2000);
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{
                  "Feed/Speed values should not exceed max values from machine setup."});
    return true;
  });
  EXPECT_EQ(Prop("Feed").ToDouble(), 2000);
}

// Tool 9 is metric with 1 to 2 mm while the job is in inches, so its range reads 0.039370 to
// 0.078740. The stored pitch of 0.05 lies inside, and the stored 0 starts are the first thing to
// be refused.
TEST_F(FamilySheetTest, TheLatheThreadPageRangeAndRuleOrder) {
  Job(false);
  Props props = With(Common(9), {{"StartPointX", Variant(1.0)},
                                 {"StartPointZ", Variant(0.1)},
                                 {"StartPosZ", Variant(0.1)},
                                 {"EndPosZ", Variant(-1.0)},
                                 {"CAM_LatheThreadCycle", Variant("G76")},
                                 {"CAM_LatheThreadPitch", Variant(0.05)},
                                 {"CAM_LatheThreadDepth", Variant(0.02)},
                                 {"CAM_LatheDepthFirstPass", Variant(0.01)},
                                 {"CAM_LatheThreadPullOut", Variant("Straight")},
                                 {"CAM_LatheThreadInfeed", Variant(int32_t{2})},
                                 {"CAM_LatheThreadHand", Variant("Right Hand")},
                                 {"CAM_LatheThreadSpindleRotation", Variant("Normal")},
                                 {"CAM_LatheThreadStartNumber", Variant(int32_t{0})}});
  Run(OperationKind::LatheThread, props, [&](Sheet& sheet) {
    sink_->Clear();
    // Pitch and starts are now both 0. The page checks the starts first and refuses with the focus
    // alone, so no box may appear.
    In(sheet, 2, 339)->setText("0");
    EXPECT_FALSE(sheet.SetActivePage(3));
    Pump();
    EXPECT_TRUE(BoxTexts().empty()) << "the starts come first, without a message";
    In(sheet, 2, 344)->setText("1");
    // With the starts put right, 0.1 is above 0.078740, so the range rule gets its turn.
    In(sheet, 2, 339)->setText("0.1");
    EXPECT_FALSE(sheet.SetActivePage(3));
    Pump();
    EXPECT_EQ(BoxTexts().size(), 1u);
    // ASSERT cannot be used in a lambda that returns bool, so this test guards the access to the
    // first text instead.
    if (!BoxTexts().empty()) {
      EXPECT_NE(BoxTexts()[0].find("[0.039370 .. 0.078740]"), std::string::npos) << BoxTexts()[0];
    }
    return false;
  });
}

// Here the peck is judged as soon as it is typed. A refused value is replaced by the last good
// one, so the field goes back to 2 each time and nothing wrong is left behind for OK.
TEST_F(FamilySheetTest, TheLatheDrillPeckStaysWithinTheDepth) {
  Job(true);
  const Props props = With(Common(1), {{"StartPosZ", Variant(1.0)},
                                       {"DrillDepth", Variant(-20.0)},
                                       {"CAM_LatheDrillCycle", Variant("G74")},
                                       {"CAM_DrillFirstPeck", Variant(2.0)}});
  Run(OperationKind::LatheDrilling, props, [&](Sheet& sheet) {
    for (auto [text, message] : {std::pair{"25", "Initial Peck cannot be more than 20.000000"},
                                 {"-1", "This value should be positive !"}}) {
      sink_->Clear();
      TypeInto(In(sheet, 2, 389), text);
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{message});
      EXPECT_EQ(Num(In(sheet, 2, 389)), 2) << "the previous peck again";
    }
    // The depth of -20 allows a peck of exactly 20.
    TypeInto(In(sheet, 2, 389), "20");
    return true;
  });
  EXPECT_EQ(Prop("CAM_DrillFirstPeck").ToDouble(), 20);
  EXPECT_EQ(Prop("CAM_LatheDrillCycle").ToString(), "G74");
}

// A lathe operation a command made with a tool without cutting data, with nothing selected
// for its name and work offset: those properties are there and hold no value.
Props EmptyLatheProps() {
  // The properties stay in the list with an empty Variant, which is not the same as leaving them
  // out: an empty feed opens an empty field, while a missing one keeps the sheet from opening.
  Props props = LatheProps();
  for (const char* key : {"OperationGroupName", "CAM_OperationWorkCoordOffset", "Feed", "Speed",
                          "CAM_TurningSemiFinishFeed", "CAM_TurningSemiFinishSpeed",
                          "CAM_TurningFinishFeed", "CAM_TurningFinishSpeed"})
    props = With(props, {{key, Variant()}});
  return props;
}

// Removes the property altogether, for the cases in which a sheet has to report it as missing.
Props Without(Props props, const std::string& key) {
  std::erase_if(props, [&](const auto& p) { return p.first == key; });
  return props;
}

// The Feed / Speed fields of the turning sheets (feed, speed, semi-finish, finish) by id.
constexpr int kLatheFeedFields[] = {243, 242, 241, 100, 246, 101};
// All of these are empty in EmptyLatheProps, so after a feed is typed the test can expect each one
// except Feed to be empty still.
constexpr const char* kLatheFeedKeys[] = {"Feed", "Speed", "CAM_TurningSemiFinishFeed",
                                          "CAM_TurningSemiFinishSpeed", "CAM_TurningFinishFeed",
                                          "CAM_TurningFinishSpeed"};

// No value must not turn into 0, neither on display nor when stored. Each kind is run twice, first
// cancelled and then accepted with one typed feed.
TEST_F(FamilySheetTest, EmptyLatheValuesShowEmptyAndStayEmptyUnlessTheUserTypesOne) {
  Job(true);
  for (OperationKind kind : {OperationKind::Turning, OperationKind::Grooving}) {
    SCOPED_TRACE(static_cast<int>(kind));
    sink_->Clear();
    // Cancel: the sheet showed every empty value empty and wrote nothing.
    ASSERT_TRUE(Run(kind, EmptyLatheProps(), [&](Sheet& sheet) {
      EXPECT_EQ(In(sheet, 0, 250)->text(), "");
      // An index of -1 means that no entry is selected; the first offset must not be offered as if
      // it had been stored.
      EXPECT_EQ(In<QComboBox>(sheet, 0, 345)->currentIndex(), -1);
      const int fs = sheet.GetPageCount() - 1;
      for (int id : kLatheFeedFields) {
        QLineEdit* field = In(sheet, fs, id);
        // Grooving hides the semi-finish fields, so only those in view are checked.
        if (field->isVisible()) {
          EXPECT_EQ(field->text(), "") << id;
        }
      }
      return false;
    }));
    // Compares the whole property list with a fresh one, which also catches a property that was
    // added or changed without being looked at here.
    EXPECT_EQ(PropsOf(tool_), PropsOf(HostTool(EmptyLatheProps())));
    // OK untouched keeps them empty; a typed feed is written and only that one.
    ASSERT_TRUE(Run(kind, EmptyLatheProps(), [&](Sheet& sheet) {
      TypeInto(In(sheet, sheet.GetPageCount() - 1, 243), "120");
      return true;
    }));
    // GoogleTest evaluates the streamed text only when the check fails, and then there is at least
    // one box for front to return.
    EXPECT_TRUE(sink_->Boxes().empty()) << BoxTexts().front();
    EXPECT_DOUBLE_EQ(Prop("Feed").ToDouble(), 120);
    for (const char* key : kLatheFeedKeys) {
      if (std::string(key) != "Feed") {
        EXPECT_TRUE(Prop(key).IsEmpty()) << key;
      }
    }
    EXPECT_TRUE(Prop("OperationGroupName").IsEmpty());
    EXPECT_TRUE(Prop("CAM_OperationWorkCoordOffset").IsEmpty());
    EXPECT_DOUBLE_EQ(Prop("StartPointX").ToDouble(), 30) << "the other pages keep their values";
  }
}

// An empty feed is accepted only where none was stored. Here the operation had 100, so clearing
// the field makes OK ask for a number and keep the sheet open.
TEST_F(FamilySheetTest, AFeedThatHeldAValueIsAskedForWhenTheUserEmptiesIt) {
  Job(true);
  ASSERT_TRUE(Run(OperationKind::Turning, LatheProps(), [&](Sheet& sheet) {
    TypeInto(In(sheet, sheet.GetPageCount() - 1, 243), "");
    return true;
  }));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please enter a number"});
  EXPECT_DOUBLE_EQ(Prop("Feed").ToDouble(), 100) << "the sheet stayed open and was cancelled";
}

// Tells a property that is present without a usable value from one that is not there at all, and
// names it in the message.
TEST_F(FamilySheetTest, ASheetThatCannotLoadSaysWhichPropertyStopsIt) {
  Job(true);
  struct Case {
    OperationKind kind;
    Props props;
    const char* message;
  };
  // The turning sheet accepts an empty Feed but not an empty ToolNumber, and a missing Feed stops
  // grooving even though an empty one would not.
  const Case cases[] = {
      {OperationKind::Turning, With(EmptyLatheProps(), {{"ToolNumber", Variant()}}),
       "Lathe Turning Setup cannot open: the operation's \"ToolNumber\" holds no value it can use."},
      {OperationKind::Grooving, Without(EmptyLatheProps(), "Feed"),
       "Lathe Grooving Setup cannot open: the operation has no property \"Feed\"."},
      {OperationKind::Turning, Without(LatheProps(), "CAM_TurningTrajectoryType"),
       "Lathe Turning Setup cannot open: the operation has no property "
       "\"CAM_TurningTrajectoryType\"."},
  };
  for (const auto& c : cases) {
    sink_->Clear();
    EXPECT_FALSE(Run(c.kind, c.props, [](Sheet&) { return false; })) << c.message;
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
  }
}

}  // namespace
}  // namespace opdialogs::test::familysheets
