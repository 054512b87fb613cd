// The operation sheets of the milling kinds and their pages: General, Z Parameters, mill
// Feed / Speed and the three Tool Path pages.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "MillingPanels.h"
#include "Numbers.h"
#include "OperationPages.h"
#include "PanelFixture.h"

namespace opdialogs::test {
namespace {


// Opens operation sheets on a tool with known properties, edits them from inside their hook and
// reads back what reached the tool. Run hands the shown sheet to the test's callback and then
// presses OK or rejects it, as the callback's answer says. In brings a page to the front before it
// looks up a control there, so moving between pages in a test goes through the sheet's own page
// change. Message boxes gather in sink_, and a write observer is set where the order or number of
// property writes matters. Stored values are checked after Run has returned, since OK is what
// saves the pages.
class PagesTest : public PanelTest {
 protected:
  // The tool holds the pocket properties whatever kind of sheet a test opens. A test that needs
  // other stored values assigns tool_ anew before it calls Run.
  void SetUp() override {
    MakeJob();
    tool_ = HostTool(PocketProps());
  }
  // Runs the kind's sheet; `act` works on the shown sheet and returns whether to press OK.
  bool Run(OperationKind kind, std::function<bool(common::CNewPropSheet&)> act) {
    bool called = false;
    // The hook refers to called and act, which live no longer than this call, so a sheet opened
    // later needs a hook set anew, as Run does for its own.
    SetOperationSheetHook([&](common::CNewPropSheet& sheet) {
      called = true;
      Pump();
      if (act(sheet)) {
        // Id 1 is the OK button. It is clicked instead of accepting the sheet directly, so that
        // the button's own handling takes part in the test.
        Control<QPushButton>(&sheet, 1)->click();
      } else {
        sheet.reject();
      }
    });
    const bool shown = RunOperationSheet(kind, tool_);
    // Holds for both outcomes: an opened sheet gives true and has run the hook, and a sheet whose
    // pages could not load gives false and has not.
    EXPECT_EQ(shown, called);
    return shown;
  }
  // Activating a page leaves the one shown before, whose check may then report a box. The result
  // of the page change is dropped here, so a test about leaving a page calls SetActivePage itself.
  // Some tests call In just to bring a page to the front.
  template <class W = QLineEdit>
  W* In(common::CNewPropSheet& sheet, int page, int id) {
    sheet.SetActivePage(page);
    Pump();
    return Control<W>(sheet.GetPage(page), id);
  }
  static double Num(QLineEdit* e) {
    // Starts as NAN, which equals nothing, so a text that leaves v unset fails the comparison
    // instead of passing for 0.
    double v = NAN;
    common::StringToDouble(e->text().toStdString(), v);
    return v;
  }
  // The property must exist: Find gives null for a missing name, and the result is used at once.
  double Prop(const char* name) { return tool_->Properties().Find(name)->Value().ToDouble(); }
  HostToolPtr tool_;
};

// The two kinds share their page titles and the Z Parameters variant 3010, and differ in caption
// and help id.
TEST_F(PagesTest, ThePocketSheetHasItsCaptionPagesAndHelpIds) {
  for (auto [kind, caption, help] :
       {std::tuple{OperationKind::PocketMilling, "Pocket Milling Setup", 1006},
        std::tuple{OperationKind::SideMilling, "Side Milling Setup", 1007}}) {
    // Taken before the sheet opens. The depth of 7 typed below must not show up in the comparison
    // after Cancel.
    const auto before = PropsOf(tool_);
    Run(kind, [&](common::CNewPropSheet& sheet) {
      EXPECT_EQ(sheet.windowTitle().toStdString(), caption);
      QStringList titles;
      for (int i = 0; i < sheet.GetPageCount(); ++i) titles << sheet.GetPage(i)->Caption();
      EXPECT_EQ(titles, QStringList({"General", "Z Parameters", "Tool Path", "Feed / Speed"}));
      auto* z = dynamic_cast<COperationPage*>(sheet.GetPage(1));
      EXPECT_EQ(z->DialogId(), 3010);
      // The Tool Path and General pages both answer with the kind's help id, 1006 for the pocket
      // and 1007 for side milling.
      EXPECT_EQ(dynamic_cast<COperationPage*>(sheet.GetPage(2))->HelpId(), help);
      EXPECT_EQ(dynamic_cast<COperationPage*>(sheet.GetPage(0))->HelpId(), help);
      In(sheet, 1, 270)->setText("7");
      return false;  // Cancel writes nothing
    });
    EXPECT_EQ(PropsOf(tool_), before);
  }
}

TEST_F(PagesTest, OkSavesThePagesAndReloadsThePanel) {
  // The panel is open before the sheet, so that OK has a panel to reload.
  ShowOperationPanel(OperationKind::PocketMilling, tool_, true);
  Run(OperationKind::PocketMilling, [&](common::CNewPropSheet& sheet) {
    TypeInto(In(sheet, 1, 270), "6");
    TypeInto(In(sheet, 2, 310), "2.5");
    return true;
  });
  // The depth field counts downwards from the material top, while the property holds the Z of the
  // bottom: with the top at 0, a typed 6 is stored as 0 - 6 = -6.
  EXPECT_EQ(Prop("Depth"), -6);
  EXPECT_EQ(Prop("CAM_MillOffsetAmount"), 2.5);
  // Nothing was typed into the panel's own field 310, so the 2.5 there can only have come from the
  // reload after OK.
  EXPECT_EQ(Num(Control<QLineEdit>(frame_.get(), 310)), 2.5);
  EXPECT_EQ(tool_->Properties().Find("CAM_MillTrajectoryType")->Value().ToString(),
            "Horizontal Zig-Zag");
}

TEST_F(PagesTest, APageThatCannotLoadKeepsTheSheetClosed) {
  // One missing property is enough to keep the sheet from opening, so each round takes away just
  // one.
  for (const char* missing :
       {"OperationGroupName", "Depth/Pass", "CAM_MillCutDirection", "CAM_MillZFeedFactor"}) {
    auto props = PocketProps();
    std::erase_if(props, [&](const auto& p) { return p.first == missing; });
    tool_ = HostTool(props);
    // The callback would press OK, but it is never reached; Run itself also checks that the hook
    // did not run when the sheet stayed closed.
    EXPECT_FALSE(Run(OperationKind::PocketMilling, [](auto&) { return true; })) << missing;
  }
}

TEST_F(PagesTest, TheZPageLoadsTheBottomUnderDepthOrMoveZPlane) {
  auto props = PocketProps();
  // Renames the stored bottom and keeps its value, so the page finds it under the second name
  // alone.
  for (auto& p : props)
    if (p.first == "Depth") p.first = "Move Z Plane";
  tool_ = HostTool(props);
  Run(OperationKind::PocketMilling, [&](common::CNewPropSheet& sheet) {
    // Field 269 shows the bottom as stored, -10, and field 270 the depth measured from the top at
    // 0, which is 10.
    EXPECT_EQ(Num(In(sheet, 1, 269)), -10);
    EXPECT_EQ(Num(In(sheet, 1, 270)), 10);
    TypeInto(In(sheet, 1, 269), "-8");
    return true;
  });
  // The bottom goes back under the name it was loaded from; a Depth property created beside it
  // would leave two bottoms on one tool.
  EXPECT_EQ(Prop("Move Z Plane"), -8);
  EXPECT_EQ(tool_->Properties().Find("Depth"), nullptr);
}

TEST_F(PagesTest, TheZPageFollowsLiveEdits) {
  Run(OperationKind::PocketMilling, [&](common::CNewPropSheet& sheet) {
    TypeInto(In(sheet, 1, 270), "3");
    // The bottom follows the depth: top 0 minus 3 gives -3. The depth per pass in field 271 ends
    // no larger than the new depth.
    EXPECT_EQ(Num(In(sheet, 1, 269)), -3);
    EXPECT_EQ(Num(In(sheet, 1, 271)), 3);
    // The field being typed into keeps its text as typed; the recalculation writes to the other
    // fields.
    EXPECT_EQ(In(sheet, 1, 270)->text(), "3");
    TypeInto(In(sheet, 1, 269), "-10");
    TypeInto(In(sheet, 1, 268), "2");
    // Moving the top changes the depth and leaves the bottom where it is: 2 - (-10) = 12.
    EXPECT_EQ(Num(In(sheet, 1, 270)), 12);
    // A clear plane above the rapid plane is not taken: leaving reports it on the rapid plane.
    TypeInto(In(sheet, 1, 267), "20");
    EXPECT_FALSE(sheet.SetActivePage(2));
    return false;
  });
  // Must stop the test when there is no box, because back() on an empty list is undefined.
  ASSERT_FALSE(sink_->Boxes().empty());
  EXPECT_EQ(sink_->Boxes().back().request.text, "Rapid Z Plane cannot be less than Clear Z Plane");
}

TEST_F(PagesTest, TheZPageChecksItsRulesInOrderOnLeaving) {
  struct Case {
    // Control ids and the texts put into them, all on the Z Parameters page. setText does not send
    // textEdited as typing does, so the values are set without that signal.
    std::vector<std::pair<int, const char*>> typed;
    const char* message;  // null: passes
    // The control that has the focus after a refused leave. It need not be the one that was
    // edited: a depth per pass of 11 sends the focus to the depth, 270.
    int focus;
  };
  // Starting from top 0, bottom -10 and depth 10, each failing row breaks a rule with one edit.
  // The passing row sits on the limits: the clear plane at 0 equals the material top and the depth
  // per pass of 10 equals the depth, so equal values are allowed.
  const Case cases[] = {
      {{{266, "4"}}, "Rapid Z Plane cannot be less than Clear Z Plane", 266},
      {{{267, "-1"}}, "Clear Z Plane cannot be less than Material Z Top", 267},
      {{{268, "-12"}}, "Material Z Top cannot be less than Final Z Bottom", 268},
      {{{270, "-1"}}, "This value should be positive !", 270},
      // A depth per pass that cuts nothing, or a plane no machine reaches, is refused with
      // the property editor's range.
      {{{271, "-1"}}, "Please enter a value between 0.0001 and 10", 271},
      {{{271, "0"}}, "Please enter a value between 0.0001 and 10", 271},
      {{{266, "1e300"}}, "Please enter a value between -1000000 and 1000000", 266},
      {{{268, "-2e6"}}, "Please enter a value between -1000000 and 1000000", 268},
      {{{271, "11"}}, "Depth / Pass cannot be more than Depth.", 270},
      {{{266, "5"}, {267, "0"}, {271, "10"}}, nullptr, 0},
      {{{270, "abc"}}, "Please enter a number", 270},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed.front().second) + " in " +
                 std::to_string(c.typed.front().first));
    sink_->Clear();
    Run(OperationKind::PocketMilling, [&](common::CNewPropSheet& sheet) {
      sheet.show();
      // QApplication::focusWidget answers for the active window, so without this the focus check
      // below would have no widget to look at.
      QApplication::setActiveWindow(&sheet);
      // All the edits are on page 1, so the page is not left between them and its check meets them
      // together.
      for (auto [id, text] : c.typed) In(sheet, 1, id)->setText(text);
      const bool left = sheet.SetActivePage(2);
      Pump();
      EXPECT_EQ(left, c.message == nullptr) << (c.message ? c.message : "pass");
      if (c.message) {
        // Exactly one box: the check stops at the first rule that fails and does not go on to
        // report others.
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(common::GetControlId(QApplication::focusWidget()), c.focus) << c.message;
      }
      return false;
    });
  }
}

TEST_F(PagesTest, InMoveModeABottomAboveTheTopPasses) {
  Run(OperationKind::Moving, [&](common::CNewPropSheet& sheet) {
    // A moving operation has no depth per pass, so the control itself is missing from the page and
    // not merely hidden.
    EXPECT_EQ(common::FindControl(sheet.GetPage(1), 271), nullptr);
    // A bottom of 3 above the top at 0 gives a depth of -3. On the pocket sheet a negative depth
    // is refused with the message about positive values; here the page may be left.
    In(sheet, 1, 269)->setText("3");
    In(sheet, 1, 270)->setText("-3");
    EXPECT_TRUE(sheet.SetActivePage(2));
    return false;
  });
  EXPECT_TRUE(sink_->Boxes().empty());
}

TEST_F(PagesTest, AStoredZValueOfTheWrongTypeNamesItselfAndKeepsTheSheetClosed) {
  const std::pair<const char*, const char*> cases[] = {
      {"Clear Z Plane", "Enter correct value of ClearZPlane."},
      {"RapidZPlane", "Enter correct value of Rapid Z Plane."},
      {"Depth", "Enter correct value of Final Z Bottom/Depth."},
      {"Top Of Material", "Enter correct value of Top Of Material."},
      {"Depth/Pass", "Enter correct value of Depth/Pass."}};
  for (auto [name, message] : cases) {
    sink_->Clear();
    // A fresh tool for each round, so that the wrong value of the round before does not answer in
    // place of this one.
    tool_ = HostTool(PocketProps());
    tool_->Properties().Find(name)->SetValue(Variant("abc"));
    EXPECT_FALSE(Run(OperationKind::PocketMilling, [](auto&) { return true; })) << name;
    // One message for one wrong value. The test must stop here otherwise, as the lines below read
    // the first box.
    ASSERT_EQ(sink_->Boxes().size(), 1u) << name;
    EXPECT_EQ(sink_->Boxes()[0].request.text, message);
    EXPECT_EQ(sink_->Boxes()[0].request.icon, ui::Icon::Error);
  }
}

TEST_F(PagesTest, TheGeneralPageShowsWorkOffsetsAndTools) {
  // Set up before the sheet opens, so that the change reported on OK is in the log read at the
  // end.
  RecordPalette();
  Run(OperationKind::PocketMilling, [&](common::CNewPropSheet& sheet) {
    auto* offsets = In<QComboBox>(sheet, 0, 345);
    // The job's code system names G54 to G59 as "G54:#CoordinateOffset1" and so on.
    std::vector<std::string> list;
    GetWorkCoordOffsetList(list, nullptr);
    EXPECT_GE(list.size(), 2u);
    // This callback returns a bool, and an ASSERT can only be used in a function returning void,
    // so the list's size is guarded by hand before it is indexed.
    if (list.size() < 2) return false;
    EXPECT_EQ(list[1], "G55:#CoordinateOffset2");
    EXPECT_EQ(offsets->count(), static_cast<int>(list.size()));
    // The box shows the part before the colon and the property stores the part after it: choosing
    // G54 below stores "#CoordinateOffset1".
    EXPECT_EQ(offsets->itemText(0), "G54");
    EXPECT_EQ(offsets->currentText(), "G55");
    EXPECT_TRUE(In(sheet, 0, 252)->isReadOnly());
    EXPECT_TRUE(In(sheet, 0, 253)->isReadOnly());
    offsets->setCurrentIndex(0);
    In(sheet, 0, 250)->setText("Pocket A");
    auto* tools = In<QComboBox>(sheet, 0, 251);
    tools->setCurrentIndex(tools->findData(2));
    // setCurrentIndex does not send activated, which Qt keeps for a choice by the user, so the
    // signal is sent by hand.
    emit tools->activated(tools->currentIndex());
    EXPECT_EQ(In<QLabel>(sheet, 0, 336)->text(), "D6 end mill");
    EXPECT_EQ(Num(In(sheet, 0, 252)), 2000);
    EXPECT_EQ(Num(In(sheet, 0, 253)), 300);
    // Choosing a tool fills in the tool's label, speed and feed, but must not replace a name typed
    // before it.
    EXPECT_EQ(In(sheet, 0, 250)->text(), "Pocket A");
    return true;
  });
  EXPECT_EQ(tool_->Properties().Find("CAM_OperationWorkCoordOffset")->Value().ToString(),
            "#CoordinateOffset1");
  EXPECT_EQ(tool_->Properties().Find("ToolNumber")->Value().ToI4(), 2);
  EXPECT_EQ(tool_->Properties().Find("OperationGroupName")->Value().ToString(), "Pocket A");
  auto set = JobStoreGetToolSet(CreateJobStore());
  int32_t selected = 0;
  // OK also makes the chosen tool the selected one of the job's tool set, besides storing its
  // number in the operation. The nulls stand for summary values not wanted here.
  ReadToolSummary(set->GetSelectedTool(), nullptr, nullptr, nullptr, nullptr, &selected);
  EXPECT_EQ(selected, 2);
  EXPECT_NE(std::find(RecordingSite::Log().begin(), RecordingSite::Log().end(), "OnChange(1, 0)"),
            RecordingSite::Log().end());
}

TEST_F(PagesTest, OkWithoutChangesWritesOnlyTheWorkOffset) {
  std::vector<std::string> written;
  SetPropertyWriteObserver(
      [&](const std::string& name, const Variant&) { written.push_back(name); });
  RecordPalette();
  Run(OperationKind::PocketMilling, [&](common::CNewPropSheet& sheet) {
    // Another case is another name.
    In(sheet, 0, 250)->setText("Pocket 1");
    return true;
  });
  // The work offset is written once even though it did not change; the name and the tool number
  // are compared with the stored ones first.
  EXPECT_EQ(std::count(written.begin(), written.end(), "CAM_OperationWorkCoordOffset"), 1);
  EXPECT_EQ(std::count(written.begin(), written.end(), "OperationGroupName"), 0);
  EXPECT_EQ(std::count(written.begin(), written.end(), "ToolNumber"), 0);
  EXPECT_EQ(std::find(RecordingSite::Log().begin(), RecordingSite::Log().end(), "OnChange(1, 0)"),
            RecordingSite::Log().end());
  // The observer still appends to the same list, so the writes of the first sheet have to go
  // before the second is counted.
  written.clear();
  Run(OperationKind::PocketMilling, [&](common::CNewPropSheet& sheet) {
    In(sheet, 0, 250)->setText("pocket 1");
    return true;
  });
  // The comparison of names heeds case: "pocket 1" against the stored "Pocket 1" is a change and
  // is written.
  EXPECT_EQ(std::count(written.begin(), written.end(), "OperationGroupName"), 1);
}

TEST_F(PagesTest, TheFeedSpeedPageLoadsFactorsAndTheToolsZFeed) {
  for (bool zFactor : {true, false}) {
    // The second argument decides whether the job's tool gives a Z feed of its own. With it the
    // page shows 50 beside the feed of 100, and without it the Z feed equals the feed.
    MakeJob(true, zFactor);
    Run(OperationKind::PocketMilling, [&](common::CNewPropSheet& sheet) {
      auto* page = sheet.GetPage(3);
      // Called to show the page: a widget on a page not in front is never visible, so the check on
      // field 295 would otherwise prove nothing.
      In(sheet, 3, 243);
      EXPECT_EQ(Num(Control<QLineEdit>(page, 239)), 100);
      EXPECT_EQ(Num(Control<QLineEdit>(page, 240)), zFactor ? 50 : 100);
      EXPECT_FALSE(Control<QLineEdit>(page, 295)->isVisible());
      return false;
    });
  }
}

TEST_F(PagesTest, RecalculateAndTheCalculatorFillThePathValues) {
  Run(OperationKind::PocketMilling, [&](common::CNewPropSheet& sheet) {
    In(sheet, 3, 243);
    auto* page = sheet.GetPage(3);
    calcFeed_ = 40;
    calcSpeed_ = 9000;  // above the machine: the page does not check here
    Control<QPushButton>(page, kIdRecalculate)->click();
    EXPECT_EQ(Num(Control<QLineEdit>(page, 243)), 40);
    // Recalculate sets the Z feed along with the feed, here to half of 40. The calculator further
    // down changes the feed to 60 and leaves the Z feed at 20.
    EXPECT_EQ(Num(Control<QLineEdit>(page, 244)), 20);
    EXPECT_EQ(Num(Control<QLineEdit>(page, 242)), 9000);
    EXPECT_TRUE(sink_->Boxes().empty());
    calcFeed_ = 60;
    calcSpeed_ = 1200;
    Control<QPushButton>(page, kIdCalculator)->click();
    EXPECT_EQ(Num(Control<QLineEdit>(page, 243)), 60);
    EXPECT_EQ(Num(Control<QLineEdit>(page, 242)), 1200);
    EXPECT_EQ(Num(Control<QLineEdit>(page, 244)), 20);
    // From here the calculator gives no answer, as when it is cancelled, and the feed must stay at
    // 60.
    calcAnswers_ = false;
    Control<QPushButton>(page, kIdCalculator)->click();
    EXPECT_EQ(Num(Control<QLineEdit>(page, 243)), 60);
    // Recalculate works without showing the calculator, hence the first false; both presses of the
    // calculator button show it, the unanswered one too.
    EXPECT_EQ(calcShown_, (std::vector<bool>{false, true, true}));
    // A negative value is refused and the previous one shown again; "abc" changes nothing.
    TypeInto(Control<QLineEdit>(page, 243), "-1");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"This value should be positive !"});
    EXPECT_EQ(Num(Control<QLineEdit>(page, 243)), 60);
    TypeInto(Control<QLineEdit>(page, 243), "abc");
    // Still the one box from -1: "abc" is passed over without a message.
    EXPECT_EQ(sink_->Boxes().size(), 1u);
    // Puts a number back in place of "abc", so that OK has a feed to save.
    Control<QLineEdit>(page, 243)->setText("60");
    return true;
  });
  EXPECT_EQ(Prop("Feed"), 60);
  EXPECT_EQ(Prop("Speed"), 1200);
  EXPECT_EQ(Prop("CAM_ToolSecondFeed"), 20);
  // The factor is the tool's feed over the path's: 100 / 60. The Z factor on the next line stays
  // at 2.0, although the path's feed and Z feed now stand at 60 and 20.
  EXPECT_DOUBLE_EQ(Prop("CAM_FeedFactor"), 100.0 / 60);
  EXPECT_EQ(Prop("CAM_MillZFeedFactor"), 2.0);
}

TEST_F(PagesTest, ANewToolOnTheGeneralPageBringsItsValuesUnlessOneWasTyped) {
  for (bool typed : {false, true}) {
    tool_ = HostTool(PocketProps());
    Run(OperationKind::PocketMilling, [&](common::CNewPropSheet& sheet) {
      // Shows the Feed / Speed page before the tool changes, so the new tool has to reach a page
      // that was already displayed.
      In(sheet, 3, 243);
      if (typed) TypeInto(In(sheet, 3, 242), "1500");
      auto* tools = In<QComboBox>(sheet, 0, 251);
      tools->setCurrentIndex(tools->findData(2));
      emit tools->activated(tools->currentIndex());
      // Tool 2 brings 300, 2000 and 90. A single typed value, the speed of 1500, keeps back all
      // three, so the feed of 120 and the Z feed of 40 stay as the operation had them.
      EXPECT_EQ(Num(In(sheet, 3, 243)), typed ? 120 : 300);
      EXPECT_EQ(Num(In(sheet, 3, 242)), typed ? 1500 : 2000);
      EXPECT_EQ(Num(In(sheet, 3, 244)), typed ? 40 : 90);
      return true;
    });
    EXPECT_EQ(Prop("Feed"), typed ? 120 : 300);
  }
}

TEST_F(PagesTest, TheFeedSpeedSaveWritesItsFiveValuesInOrder) {
  std::vector<std::string> written;
  Run(OperationKind::PocketMilling, [&](common::CNewPropSheet& sheet) {
    TypeInto(In(sheet, 3, 244), "30");
    // Set after the edit and from inside the hook, so the list holds just what OK writes.
    SetPropertyWriteObserver(
        [&](const std::string& name, const Variant&) { written.push_back(name); });
    return true;
  });
  // The Feed / Speed page is the last of the sheet and is saved last, so its writes are the final
  // five of the list.
  const std::vector<std::string> feeds(written.end() - 5, written.end());
  EXPECT_EQ(feeds, (std::vector<std::string>{"Speed", "Feed", "CAM_FeedFactor", "CAM_SpeedFactor",
                                             "CAM_ToolSecondFeed"}));
  EXPECT_EQ(std::count(written.begin(), written.end(), "CAM_MillZFeedFactor"), 0);
  // A path value of 0 stores a factor of 1.0.
  Run(OperationKind::PocketMilling, [&](common::CNewPropSheet& sheet) {
    TypeInto(In(sheet, 3, 242), "0");
    return true;
  });
  // As with the feed, the factor is the tool's value over the path's, which has no result for a
  // path value of 0; 1.0 is stored in its place.
  EXPECT_EQ(Prop("CAM_SpeedFactor"), 1.0);
}

TEST_F(PagesTest, TheToolPathPagesMapTheirChoices) {
  Run(OperationKind::PocketMilling, [&](common::CNewPropSheet& sheet) {
    EXPECT_TRUE(In<QRadioButton>(sheet, 2, 260)->isChecked());
    EXPECT_FALSE(In<QRadioButton>(sheet, 2, 264)->isEnabled());
    // Finish after Rough: the finish offset and the stepover of tool 1.
    In<QRadioButton>(sheet, 2, 311)->click();
    EXPECT_EQ(Num(In(sheet, 2, 307)), 0.2);
    EXPECT_EQ(Num(In(sheet, 2, 310)), 4);
    return true;
  });
  EXPECT_EQ(tool_->Properties().Find("CAM_MillTrajectoryType")->Value().ToString(),
            "Horizontal Zig-Zag");
  EXPECT_EQ(tool_->Properties().Find("CAM_MillFinishFinishPassCut")->Value().ToI4(), 1);

  // Values no control of the page stands for: "reverse" matches neither radio button, and 7 is
  // neither on nor off. They are set on the tool directly, between two sheets.
  tool_->Properties().Find("CAM_MillFinishPass")->SetValue(Variant("reverse"));
  tool_->Properties().Find("CAM_MillLineLineFillet")->SetValue(Variant(int32_t{7}));
  tool_->Properties().Find("CAM_MillFinishFinishPassCut")->SetValue(Variant(int32_t{0}));
  Run(OperationKind::OffsetMilling, [&](common::CNewPropSheet& sheet) {
    EXPECT_FALSE(In<QRadioButton>(sheet, 2, 264)->isChecked());
    EXPECT_FALSE(In<QRadioButton>(sheet, 2, 265)->isChecked());
    EXPECT_TRUE(In<QCheckBox>(sheet, 2, 298)->isChecked());
    In<QRadioButton>(sheet, 2, 311)->click();
    EXPECT_EQ(Num(In(sheet, 2, 307)), 0.2);
    // The 4 is what the pocket sheet above saved for the stepover.
    EXPECT_EQ(Num(In(sheet, 2, 310)), 4);  // the stepover is not taken from the tool here
    return true;
  });
  EXPECT_EQ(tool_->Properties().Find("CAM_MillLineLineFillet")->Value().Type(), com::VarType::I4);
  // A fillet value other than 0 checks the box and is saved as 1, still as a 32-bit integer, so
  // the 7 does not survive OK.
  EXPECT_EQ(tool_->Properties().Find("CAM_MillLineLineFillet")->Value().ToI4(), 1);
  // A finish pass that matches no button is left as stored when none was chosen, so an unknown
  // text is not lost by pressing OK.
  EXPECT_EQ(tool_->Properties().Find("CAM_MillFinishPass")->Value().ToString(), "reverse");

  Run(OperationKind::Milling, [&](common::CNewPropSheet& sheet) {
    EXPECT_FALSE(In<QRadioButton>(sheet, 2, 259)->isVisible());
    EXPECT_FALSE(In<QRadioButton>(sheet, 2, 259)->isEnabled());
    EXPECT_TRUE(In<QRadioButton>(sheet, 2, 257)->isChecked());
    In<QRadioButton>(sheet, 2, 258)->click();
    return true;
  });
  EXPECT_EQ(tool_->Properties().Find("CAM_MillEntryMethod")->Value().ToString(), "Zig-Zag");
}

}  // namespace
}  // namespace opdialogs::test

namespace opdialogs::test {
namespace {

// The mangled name of a page's class holds its name with its length before it.
bool IsA(const COperationPage* page, const std::string& cls) {
  // Looks for text such as "14COSGeneralPage", the form GCC and Clang give a class name. The
  // number keeps a class whose longer name merely ends in cls from matching. Null is answered
  // first, because typeid on a null pointer's target throws.
  return page && std::string(typeid(*page).name()).find(std::to_string(cls.size()) + cls) !=
                     std::string::npos;
}

// Compares the table of operation kinds with a written-out list, without opening a sheet: each
// page is made by its row's factory and asked for its class and dialog. A new kind, or a page
// moved within a kind, needs its row changed here too.
TEST_F(PagesTest, EveryModalMethodHasItsCaptionHelpPagesAndCompanions) {
  using C = Companion;
  const std::string gen = "COSGeneralPage", zdr = "COSZParamsDrPage", fsdr = "COSFeedSpeedDrPage",
                    fsmill = "COSFeedSpeedMillPage", zturn = "COSZParamsTurningPage",
                    fsturn = "COSFeedSpeedTurningPage";
  struct Case {
    const char* name;  // of DoModal<name>Setup
    const char* caption;
    int help;
    std::vector<std::string> pages;
    int zDialog;   // the Z Parameters page's variant (0: not that page class)
    bool ownHelp;  // the Tool Path page (the third) keeps its own help id
    C toolPathCompanion;
  };
  const Case cases[] = {
      {"Drilling",
       "Drilling Setup",
       1019,
       {gen, zdr, "COSToolPathDrPage", fsdr},
       3014,
       false,
       C::ZParameters},
      {"Boring",
       "Boring Setup",
       1020,
       {gen, zdr, "COSToolPathBorPage", fsdr},
       3014,
       false,
       C::None},
      {"TapHeading",
       "Tapping Head Setup",
       1048,
       {gen, "COSZParamsTapHeadingPage", "COSToolPathTapHeadingPage", "COSFeedSpeedTapHeadingPage"},
       0,
       false,
       C::None},
      {"Tapping",
       "Tapping Setup",
       1048,
       {gen, zdr, "COSToolPathTapPage", fsdr},
       3014,
       true,
       C::None},
      {"Milling",
       "Path Milling Setup",
       1005,
       {gen, zdr, "COSToolPathMillPage", fsmill},
       3010,
       true,
       C::None},
      {"TextMilling",
       "Text Milling Setup",
       1049,
       {gen, zdr, "COSToolPathMillPage", fsmill},
       3010,
       true,
       C::None},
      {"Moving",
       "Tool Moving Setup",
       1053,
       {gen, zdr, "COSToolPathMillPage", fsmill},
       3014,
       true,
       C::None},
      {"OffsetMilling",
       "Chain-Offset Milling Setup",
       1032,
       {gen, zdr, "COSToolPathOffsetPage", fsmill},
       3010,
       false,
       C::General},
      {"PocketMilling",
       "Pocket Milling Setup",
       1006,
       {gen, zdr, "COSToolPathPocketPage", fsmill},
       3010,
       true,
       C::General},
      {"SideMilling",
       "Side Milling Setup",
       1007,
       {gen, zdr, "COSToolPathPocketPage", fsmill},
       3010,
       false,
       C::General},
      {"MillThread",
       "Thread Milling Setup",
       1009,
       {gen, zdr, "COSToolPathThreadPage", fsdr},
       3014,
       true,
       C::General},
      {"Turning",
       "Lathe Turning Setup",
       1055,
       {gen, zturn, "COSToolPathTurningPage", fsturn},
       0,
       false,
       C::General},
      {"Grooving",
       "Lathe Grooving Setup",
       1056,
       {gen, zturn, "COSToolPathTurningPage", fsturn},
       0,
       false,
       C::General},
      {"LathePartOff", "Lathe Part Off Setup", 1057, {gen, zturn, fsturn}, 0, false, C::None},
      {"LatheDrilling",
       "Lathe Drilling Setup",
       1058,
       {gen, "COSZParamsLatheDrillPage", "COSToolPathLatheDrillPage", fsdr},
       0,
       false,
       C::ZParameters},
      {"LatheThread",
       "Lathe Threading Setup",
       1059,
       {gen, "COSZParamsLatheThreadingPage", "COSToolPathLatheThreadingPage", fsturn},
       0,
       false,
       C::General},
  };
  // Has to come before the look-ups by name, which read the table this call sees to.
  EnsureOperationKinds();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OperationKindRow* row = FindOperationKindByName(c.name);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(T(row->captionText).toStdString(), c.caption);
    EXPECT_EQ(row->helpId, c.help);
    // The loop below indexes the row's pages by the expected list, so a different length must end
    // the test here.
    ASSERT_EQ(row->pages.size(), c.pages.size());
    for (size_t i = 0; i < c.pages.size(); ++i) {
      // make returns a bare pointer that the caller owns; no sheet takes these pages over.
      std::unique_ptr<COperationPage> page(row->pages[i].make());
      EXPECT_TRUE(IsA(page.get(), c.pages[i])) << i << ": " << typeid(*page).name();
      if (i == 1 && c.zDialog) {
        EXPECT_EQ(page->DialogId(), c.zDialog);
      }
      // The Feed / Speed page always loads with the General page, the Tool Path page as
      // its kind says; only the starred Tool Path pages keep their own help id.
      const bool last = i + 1 == c.pages.size();
      // LathePartOff has three pages, so its index 2 is the Feed / Speed page and must not be
      // taken for a Tool Path page.
      const bool toolPath = i == 2 && !last;
      EXPECT_EQ(row->pages[i].companion, last       ? C::General
                                         : toolPath ? c.toolPathCompanion
                                                    : C::None)
          << i;
      EXPECT_EQ(row->pages[i].ownHelpId, toolPath && c.ownHelp) << i;
    }
  }
}

// Reaches the sheets by method name through Invoke, as a script would, with the tool as the first
// argument and the result returned in the second.
TEST_F(PagesTest, TheSetupObjectsModalMethodsRunTheKindsSheet) {
  auto object = std::make_shared<CCNcOpDialogs>();
  struct Case {
    const char* method;
    bool ok;
    bool loads;
  };
  const Case cases[] = {{"DoModalPocketMillingSetup", true, true},
                        {"DoModalSideMillingSetup", false, true},
                        {"DoModalMovingSetup", true, true},
                        {"DoModalOffsetMillingSetup", true, false}};
  for (const auto& c : cases) {
    tool_ = HostTool(PocketProps());
    // A text in place of a number makes the Z Parameters page fail to load, so the method returns
    // without a sheet.
    if (!c.loads) tool_->Properties().Find("Depth/Pass")->SetValue(Variant("abc"));
    const auto before = PropsOf(tool_);
    int shown = 0;
    SetOperationSheetHook([&](common::CNewPropSheet& sheet) {
      ++shown;
      if (c.ok)
        Control<QPushButton>(&sheet, 1)->click();
      else
        sheet.reject();
    });
    std::vector<Variant> args{Variant(std::static_pointer_cast<com::Object>(tool_)),
                              Variant(int16_t{0})};
    object->Invoke(c.method, com::InvokeKind::Method, args);
    EXPECT_EQ(shown, c.loads ? 1 : 0) << c.method;
    // Shown: true whether OK or Cancel ended it; not shown: left as it was.
    EXPECT_EQ(args[1].ToBool(), c.loads) << c.method;
    if (!c.ok) {
      EXPECT_EQ(PropsOf(tool_), before) << c.method;
    }
  }
  // An empty value in place of the tool raises a COM error instead of just leaving the result at
  // false.
  std::vector<Variant> none{Variant(), Variant(int16_t{0})};
  EXPECT_THROW(object->Invoke("DoModalPocketMillingSetup", com::InvokeKind::Method, none),
               com::ComError);
}

}  // namespace
}  // namespace opdialogs::test

namespace opdialogs::test {
namespace {

// Fields 294 to 296 exist on the page but are never shown. Text in them must change neither the
// three path values on the page nor those stored by OK.
TEST_F(PagesTest, TheHiddenOverrideFieldsNeverChangeAPathValue) {
  Run(OperationKind::PocketMilling, [&](common::CNewPropSheet& sheet) {
    In(sheet, 3, 243);
    for (int id : {294, 295, 296}) {
      auto* hidden = Control<QLineEdit>(sheet.GetPage(3), id);
      EXPECT_FALSE(hidden->isVisible()) << id;
      hidden->setText("3");
      // setText does not send textEdited, so the signal is sent by hand to stand for typing.
      emit hidden->textEdited("3");
    }
    EXPECT_EQ(Num(In(sheet, 3, 243)), 120);
    EXPECT_EQ(Num(In(sheet, 3, 242)), 1000);
    EXPECT_EQ(Num(In(sheet, 3, 244)), 40);
    return true;
  });
  EXPECT_EQ(Prop("Feed"), 120);
  EXPECT_EQ(Prop("Speed"), 1000);
  EXPECT_EQ(Prop("CAM_ToolSecondFeed"), 40);
}

}  // namespace
}  // namespace opdialogs::test
