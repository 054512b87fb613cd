// The panel framework on the three milling panels: loading, the palette protocol, tool
// changes, Recalculate, the limit check, checks with and without messages, Apply and Reset.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "MillingPanels.h"
#include "Numbers.h"
#include "PanelFixture.h"

namespace opdialogs::test {
namespace {

// The properties an operation command puts into its host tool object.
std::vector<std::pair<std::string, Variant>> OperationProps() {
  // The feed of 120 matches neither tool 1 (100) nor tool 2 (300), so a test can tell a loaded
  // value from one taken from a tool.
  return {{"OperationGroupName", Variant("Pocket 1")},
          {"CAM_MillEntryMethod", Variant("Plunge")},
          {"CAM_MillTrajectoryType", Variant("Spiral")},
          {"CAM_MillCutDirection", Variant("Climb Milling")},
          {"CAM_MillFinishFinishPassCut", Variant(int32_t{0})},
          {"CAM_MillFinishPass", Variant("Return To Start")},
          {"CAM_MillLineLineFillet", Variant(int32_t{0})},
          {"Speed", Variant(1000.0)},
          {"Feed", Variant(120.0)},
          {"CAM_ToolSecondFeed", Variant(40.0)},
          {"CAM_MillOffsetAmount", Variant(4.0)},
          {"CAM_MillFinishThickness", Variant(0.2)},
          {"CAM_SpeedFactor", Variant(1.0)},
          {"CAM_FeedFactor", Variant(1.0)},
          {"ToolNumber", Variant(int32_t{1})},
          {"Clear Z Plane", Variant(5.0)},
          {"RapidZPlane", Variant(10.0)},
          {"Top Of Material", Variant(0.0)},
          {"Depth", Variant(-10.0)},
          {"Depth/Pass", Variant(4.0)}};
}

struct KindCase {
  const char* name;
  OperationKind kind;
};
// The tests loop over these three, and the name is printed with a failed check to tell which panel
// it was.
const KindCase kPanels[] = {{"milling", OperationKind::Milling},
                            {"offset", OperationKind::OffsetMilling},
                            {"pocket", OperationKind::PocketMilling}};

// Opens one panel at a time in the fixture's frame and reads its fields by control id. Open has to
// come before Close, since Close passes on the tool_ that Open stored.
class PanelFrameworkTest : public PanelTest {
 protected:
  // Without a tool given, each call builds a new one from OperationProps, so edits applied in one
  // round of a loop do not reach the next. The events are pumped before returning, so that work
  // queued by the load is done before a test starts counting notices.
  COperationPanel* Open(OperationKind kind, HostToolPtr tool = nullptr) {
    tool_ = tool ? tool : HostTool(OperationProps());
    ShowOperationPanel(kind, tool_, true);
    auto* panel = OperationPanel(kind);
    EXPECT_NE(panel, nullptr);
    Pump();
    return panel;
  }
  // Looks the field up anew on each call, so no pointer into a closed panel is kept.
  QLineEdit* Edit(int id) { return Control<QLineEdit>(frame_.get(), id); }
  double Number(int id) {
    // NAN equals nothing, itself included, so text that leaves v unset fails an EXPECT_EQ instead
    // of passing by chance.
    double v = NAN;
    common::StringToDouble(Edit(id)->text().toStdString(), v);
    return v;
  }
  void Close(OperationKind kind) { ShowOperationPanel(kind, tool_, false); }
  HostToolPtr tool_;
};

TEST_F(PanelFrameworkTest, AMetricStoreShowsMillimetreLabelsAndLeavesTheValues) {
  for (bool metric : {true, false}) {
    MakeJob(metric);
    for (const auto& c : kPanels) {
      auto* panel = Open(c.kind);
      QStringList texts;
      // Contains on a string list compares whole entries, so "in" is not found inside a longer
      // text such as "mm/min".
      for (auto* l : panel->findChildren<QLabel*>()) texts << l->text();
      // Only the chain-offset and pocket panels have length labels.
      const bool lengths = c.kind != OperationKind::Milling;
      EXPECT_EQ(texts.contains("mm"), metric && lengths) << c.name;
      EXPECT_EQ(texts.contains("MMPM"), metric) << c.name;
      EXPECT_EQ(texts.contains("in"), !metric && lengths) << c.name;
      EXPECT_EQ(texts.contains("IPM"), !metric) << c.name;
      EXPECT_TRUE(texts.contains("RPM")) << c.name;
      // The number is the same in both unit systems: only the label changes, and 120 is not
      // divided by 25.4.
      EXPECT_EQ(Number(kIdFeed), 120) << c.name;
      Close(c.kind);
    }
  }
}

// "mm/min" has the letters "in" inside it, so replacing by substring would spoil it. The plain
// "in" label beside it proves that the replacement did run.
TEST_F(PanelFrameworkTest, AMillimetrePerMinuteLabelStaysAsItIs) {
  MakeJob(true);
  QWidget w;
  auto* l = new QLabel("mm/min", &w);
  auto* in = new QLabel("in", &w);
  ApplyUnitLabels(&w);
  EXPECT_EQ(l->text(), "mm/min");
  EXPECT_EQ(in->text(), "mm");
}

TEST_F(PanelFrameworkTest, ALoadNotifiesNothingAndShowsNoBox) {
  MakeJob();
  for (const auto& c : kPanels) {
    Open(c.kind);
    // Loads a second time into the open panel, which has to be as silent as the first load.
    frame_->Panel()->UpdateParams(false);
    Pump();
    EXPECT_FALSE(frame_->ApplyButton()->isEnabled()) << c.name;
    EXPECT_FALSE(frame_->ResetButton()->isEnabled()) << c.name;
    // The frame is shared by the whole loop, so zero here also covers the panels opened before
    // this one.
    EXPECT_EQ(frame_->ChangedCount(), 0) << c.name;
    EXPECT_TRUE(sink_->Boxes().empty()) << c.name;
    // The loaded feed of 120 is no typed one: the mask still takes feed and speed.
    EXPECT_EQ(frame_->Panel()->Mask(), kMaskAll) << c.name;
    Close(c.kind);
  }
}

TEST_F(PanelFrameworkTest, AToolChangeFollowsTheToolUnlessAValueWasTyped) {
  MakeJob();
  for (const auto& c : kPanels) {
    Open(c.kind);
    // Taken before any change, as the reference for the check at the end of the round.
    const auto before = PropsOf(tool_);
    // After a plain load with a stored feed of 120, both follow the new tool.
    frame_->SetToolNumber(2);
    // These are the plain values of tool 2. The tool set factors are not applied to them: 2000 is
    // shown, not 2000 × 0.8 = 1600.
    EXPECT_EQ(Number(kIdSpeed), 2000) << c.name;
    EXPECT_EQ(Number(kIdFeed), 300) << c.name;
    // After Recalculate, the same.
    QTest::mouseClick(Control<QPushButton>(frame_.get(), kIdRecalculate), Qt::LeftButton);
    // Recalculate has just put 1500 and 40 into the fields. They do not count as typed, so going
    // back to tool 1 replaces them with 1000 and 100.
    frame_->SetToolNumber(1);
    EXPECT_EQ(Number(kIdSpeed), 1000) << c.name;
    EXPECT_EQ(Number(kIdFeed), 100) << c.name;
    // A typed feed stays while the speed follows.
    TypeInto(Edit(kIdFeed), "150");
    frame_->SetToolNumber(2);
    EXPECT_EQ(Number(kIdFeed), 150) << c.name;
    EXPECT_EQ(Number(kIdSpeed), 2000) << c.name;
    // Nothing but the tool number reached the host tool object.
    auto after = PropsOf(tool_);
    // The tool number is the one property allowed to differ, so it is set back before the whole
    // maps are compared. This way a change to any other property, or an added one, shows up.
    after["ToolNumber"] = before.at("ToolNumber");
    EXPECT_EQ(after, before) << c.name;
    Close(c.kind);
  }
}

TEST_F(PanelFrameworkTest, RecalculateTakesTheCalculatorsValuesAndNotifies) {
  MakeJob();
  for (const auto& c : kPanels) {
    auto* panel = Open(c.kind);
    TypeInto(Edit(kIdSpeed), "900");
    // The typed speed has left the mask, which gives Recalculate something to restore.
    EXPECT_NE(panel->Mask(), kMaskAll);
    const int changed = frame_->ChangedCount();
    calcFeed_ = 40;
    calcSpeed_ = 1500;
    QTest::mouseClick(Control<QPushButton>(frame_.get(), kIdRecalculate), Qt::LeftButton);
    EXPECT_EQ(Number(kIdFeed), 40) << c.name;
    EXPECT_EQ(Number(kIdSpeed), 1500) << c.name;
    // The Z feed is derived from the calculated feed with the tool set's factor: 40 × 0.5 = 20.
    EXPECT_EQ(Number(kIdZFeed), 20) << c.name;
    // Three fields change, yet the frame gets a single notice for the click.
    EXPECT_EQ(frame_->ChangedCount(), changed + 1) << c.name;
    EXPECT_EQ(panel->Mask(), kMaskAll) << c.name;
    // The calculator was asked to work without showing itself.
    EXPECT_EQ(calcShown_.back(), false);
    Close(c.kind);
  }
}

// The Z feed is loaded as 1, and "1." still reads as 1. If the panel wrote its value back into the
// field after each key, the point would vanish and "1.5" could not be typed.
TEST_F(PanelFrameworkTest, TextThatReadsAsTheValueStaysUnderTheCursor) {
  MakeJob();
  tool_ = HostTool(OperationProps());
  tool_->Properties().Find("CAM_ToolSecondFeed")->SetValue(Variant(1.0));
  Open(OperationKind::Milling, tool_);
  auto* z = Edit(kIdZFeed);
  z->setFocus();
  // setText sends no textEdited signal, so the panel's edit handling starts with the key click
  // that follows.
  z->setText("1");
  z->setCursorPosition(1);
  QTest::keyClicks(z, ".");
  EXPECT_EQ(z->text(), "1.");
  EXPECT_EQ(z->cursorPosition(), 2);
}

// A lone minus is no number yet, but it is a normal step on the way to "-5". A box or a selection
// at this point would disturb the typing, since the next key replaces selected text.
TEST_F(PanelFrameworkTest, TypingAMinusLeavesTheFocusAndSelectionAlone) {
  MakeJob();
  for (const auto& c : kPanels) {
    Open(c.kind);
    frame_->show();
    auto* feed = Edit(kIdFeed);
    feed->setFocus();
    feed->clear();
    QTest::keyClicks(feed, "-");
    // Gives any queued reaction the chance to run before the field is checked.
    Pump();
    EXPECT_EQ(feed->text(), "-") << c.name;
    EXPECT_FALSE(feed->hasSelectedText()) << c.name;
    // Real key clicks are used because they go to the cursor and selection as they stand; TypeInto
    // would replace the whole text and hide a change in either.
    QTest::keyClicks(feed, "5");
    EXPECT_EQ(feed->text(), "-5") << c.name;
    EXPECT_TRUE(sink_->Boxes().empty()) << c.name;
    frame_->hide();
    Close(c.kind);
  }
}

TEST_F(PanelFrameworkTest, AFeedAboveTheMachineLimitIsLoweredOnce) {
  MakeJob();
  struct Case {
    OperationKind kind;
    int field;
    const char* typed;
    double shown;
  };
  // The limits come from MakeJob: 2000 for the XY feed, 500 for the Z feed and 8000 for the speed.
  // Each typed number is above its own limit and should come back as exactly that limit.
  const Case cases[] = {{OperationKind::Milling, kIdFeed, "2500", 2000},
                        {OperationKind::OffsetMilling, kIdFeed, "2500", 2000},
                        {OperationKind::PocketMilling, kIdFeed, "2500", 2000},
                        {OperationKind::Milling, kIdZFeed, "600", 500},
                        {OperationKind::PocketMilling, kIdSpeed, "9000", 8000}};
  for (const auto& c : cases) {
    sink_->Clear();
    Open(c.kind);
    // The count runs on across the loop, so the check below is made against the value at this
    // point.
    const int changed = frame_->ChangedCount();
    TypeInto(Edit(c.field), c.typed);
    ASSERT_EQ(sink_->Boxes().size(), 1u) << c.typed;
    EXPECT_EQ(sink_->Boxes()[0].request.text,
              "Feed/Speed values should not exceed max values from machine setup.");
    EXPECT_EQ(sink_->Boxes()[0].request.icon, ui::Icon::Warning);
    EXPECT_EQ(Number(c.field), c.shown) << c.typed;
    // The edit and its correction together make one notice; lowering the value must not send a
    // second.
    EXPECT_EQ(frame_->ChangedCount(), changed + 1) << c.typed;
    Close(c.kind);
  }
}

TEST_F(PanelFrameworkTest, ApplyWithATextThatIsNoNumberKeepsTheHostToolObject) {
  MakeJob();
  frame_->show();
  for (const auto& c : kPanels) {
    sink_->Clear();
    Open(c.kind);
    // QApplication::focusWidget reports a widget of the active window, so the focus check below
    // needs the frame to be active.
    QApplication::setActiveWindow(frame_.get());
    const auto before = PropsOf(tool_);
    // A valid edit goes along with the bad one. The feed of 130 could be saved by itself, so the
    // unchanged properties prove that a save is all or nothing.
    TypeInto(Edit(kIdFeed), "130");
    // Set without a textEdited signal, so the bad text is first met when Apply checks the fields.
    Edit(kIdSpeed)->setText("abc");
    const int failed = frame_->SaveFailedCount();
    frame_->Panel()->Apply();
    // The save-failed notice is queued, not sent.
    EXPECT_EQ(frame_->SaveFailedCount(), failed) << c.name;
    // Delivers the queued notice; until then the count has to stand still.
    Pump();
    EXPECT_EQ(frame_->SaveFailedCount(), failed + 1) << c.name;
    ASSERT_EQ(sink_->Boxes().size(), 1u) << c.name;
    EXPECT_EQ(sink_->Boxes()[0].request.text, "Speed: Please enter a number");
    EXPECT_EQ(QApplication::focusWidget(), Edit(kIdSpeed)) << c.name;
    // What the user typed stays to be mended.
    EXPECT_EQ(Edit(kIdSpeed)->text().toStdString(), "abc") << c.name;
    EXPECT_EQ(Number(kIdFeed), 130) << c.name;
    EXPECT_EQ(PropsOf(tool_), before) << c.name;
    // The refused save leaves Apply disabled although the fields still differ from the host tool
    // object.
    EXPECT_FALSE(frame_->ApplyButton()->isEnabled());
    Close(c.kind);
  }
}

TEST_F(PanelFrameworkTest, ResetShowsTheSavedValuesAgainAndApplyWritesThem) {
  MakeJob();
  for (const auto& c : kPanels) {
    Open(c.kind);
    TypeInto(Edit(kIdFeed), "130");
    EXPECT_TRUE(frame_->ResetButton()->isEnabled());
    QTest::mouseClick(frame_->ResetButton(), Qt::LeftButton);
    Pump();
    // Back to the stored 120, because the 130 was typed but not applied.
    EXPECT_EQ(Number(kIdFeed), 120) << c.name;
    EXPECT_NE(frame_->Panel(), nullptr);
    // Goes on after the reset to show that the panel is still tied to the same host tool object:
    // 140 has to arrive in tool_.
    TypeInto(Edit(kIdFeed), "140");
    QTest::mouseClick(frame_->ApplyButton(), Qt::LeftButton);
    Pump();
    EXPECT_EQ(tool_->Properties().Find("Feed")->Value().ToDouble(), 140) << c.name;
    EXPECT_FALSE(frame_->ApplyButton()->isEnabled());
    Close(c.kind);
  }
}

// There is no Pump between the edit and the checks, so a notice that was merely queued would fail
// here.
TEST_F(PanelFrameworkTest, TheChangeNoticeIsSentAtOnce) {
  MakeJob();
  Open(OperationKind::Milling);
  TypeInto(Edit(kIdFeed), "130");
  EXPECT_EQ(frame_->ChangedCount(), 1);
  EXPECT_TRUE(frame_->ApplyButton()->isEnabled());
}

TEST_F(PanelFrameworkTest, NumbersAreReadAndShownInTheUsersLocale) {
  MakeJob();
  // The decimal point is a global setting that outlives the test, so it is kept here and put back
  // at the end.
  const char before = common::g_SysVars.chDecimalPoint;
  struct Case {
    char point;
    const char* typed;
    bool number;
    double stored;
    const char* shown;
  };
  // "12,5" is stored as 12.5 and shown with the comma again. The refused texts cover a value too
  // large for a double (1e999), a second decimal point, and the words nan and inf, which common
  // number parsers accept.
  const Case cases[] = {{',', "12,5", true, 12.5, "12,5"}, {'.', "12.5", true, 12.5, "12.5"},
                        {'.', "1e999", false, 0, ""},      {'.', "nan", false, 0, ""},
                        {',', "12,5,1", false, 0, ""},     {'.', "inf", false, 0, ""}};
  for (const auto& c : cases) {
    // Changed before the panel opens, so loading, reading and showing use the same character.
    common::g_SysVars.chDecimalPoint = c.point;
    sink_->Clear();
    Open(OperationKind::Milling);
    TypeInto(Edit(kIdFeed), c.typed);
    frame_->Panel()->Apply();
    Pump();
    if (c.number) {
      EXPECT_EQ(tool_->Properties().Find("Feed")->Value().ToDouble(), c.stored) << c.typed;
      // Loads the stored number into the field again, so the text checked next is formatted by the
      // panel and not left over from typing.
      frame_->Panel()->UpdateParams(false);
      EXPECT_EQ(Edit(kIdFeed)->text().toStdString(), c.shown) << c.typed;
      EXPECT_TRUE(sink_->Boxes().empty()) << c.typed;
    } else {
      ASSERT_EQ(sink_->Boxes().size(), 1u) << c.typed;
      EXPECT_EQ(sink_->Boxes()[0].request.text, "XY Feed: Please enter a number") << c.typed;
      // The refused text leaves the feed as it was loaded.
      EXPECT_EQ(tool_->Properties().Find("Feed")->Value().ToDouble(), 120) << c.typed;
    }
    Close(OperationKind::Milling);
  }
  common::g_SysVars.chDecimalPoint = before;
}

TEST_F(PanelFrameworkTest, FactorsAreAlwaysFinite) {
  MakeJob();
  struct Case {
    const char* speed;
    const char* feed;
    // A factor is the base value divided by the typed one. With a base feed of 90, a typed 45
    // gives 90 / 45 = 2.0, and with a base speed of 800, a typed 1000 gives 0.8. A typed 0 would
    // divide by zero, so the expected factor is then 1.0.
    double speedFactor, feedFactor;
  };
  // Base speed 1000 × 0.8 and base feed 100 × 0.9 of tool 1.
  const Case cases[] = {{"0", "0", 1.0, 1.0}, {"1000", "90", 0.8, 1.0}, {"800", "45", 1.0, 2.0}};
  for (const auto& kind : kPanels) {
    for (const auto& c : cases) {
      // Opened anew for each case, so the factors written by the case before are not in the host
      // tool object.
      Open(kind.kind);
      TypeInto(Edit(kIdSpeed), c.speed);
      TypeInto(Edit(kIdFeed), c.feed);
      frame_->Panel()->Apply();
      Pump();
      const double sf = tool_->Properties().Find("CAM_SpeedFactor")->Value().ToDouble();
      const double ff = tool_->Properties().Find("CAM_FeedFactor")->Value().ToDouble();
      EXPECT_TRUE(std::isfinite(sf) && std::isfinite(ff));
      EXPECT_DOUBLE_EQ(sf, c.speedFactor) << kind.name << c.speed;
      EXPECT_DOUBLE_EQ(ff, c.feedFactor) << kind.name << c.feed;
      Close(kind.kind);
    }
  }
}

// Here the item is there at load time and missing at save time, so the panel expects to write it.
// An item already missing at load is another case: it is skipped without an error.
TEST_F(PanelFrameworkTest, ASaveWithAMissingItemWritesNothing) {
  MakeJob();
  for (const auto& c : kPanels) {
    sink_->Clear();
    auto props = OperationProps();
    Open(c.kind, HostTool(props));
    // The item goes away after the load.
    auto all = tool_->Properties().All();
    // Copies all but the Z feed item, keeping the names and values of the rest.
    std::vector<std::pair<std::string, Variant>> kept;
    for (const auto& p : all)
      if (p->Name() != "CAM_ToolSecondFeed") kept.emplace_back(p->Name(), p->Value());
    auto fresh = HostTool(kept);
    // Swaps the object under the loaded panel. The fields keep what was read from the first
    // object, while Apply now works on this one.
    frame_->Panel()->SetHostTool(fresh);
    const auto before = PropsOf(fresh);
    TypeInto(Edit(kIdFeed), "130");
    const int failed = frame_->SaveFailedCount();
    frame_->Panel()->Apply();
    Pump();
    // Even the feed, which exists and has a valid new value, is not written when another item is
    // missing.
    EXPECT_EQ(PropsOf(fresh), before) << c.name;
    ASSERT_EQ(sink_->Boxes().size(), 1u) << c.name;
    EXPECT_NE(sink_->Boxes()[0].request.text.find("CAM_ToolSecondFeed"), std::string::npos);
    EXPECT_EQ(frame_->SaveFailedCount(), failed + 1) << c.name;
    Close(c.kind);
  }
}

TEST_F(PanelFrameworkTest, MillingAndTextMillingShareOnePanelPlacedOnce) {
  MakeJob();
  // Recording has to start before the first panel is shown, or its placement would not be in the
  // log.
  RecordPalette();
  auto tool = HostTool(OperationProps());
  ShowOperationPanel(OperationKind::Milling, tool, true);
  auto* first = OperationPanel(OperationKind::Milling);
  auto other = HostTool(OperationProps());
  // A feed of its own sets the second object apart from the first.
  other->Properties().Find("Feed")->SetValue(Variant(77.0));
  ShowOperationPanel(OperationKind::TextMilling, other, true);
  ShowOperationPanel(OperationKind::Moving, other, true);
  EXPECT_EQ(OperationPanel(OperationKind::TextMilling), first);
  EXPECT_EQ(OperationPanel(OperationKind::Moving), first);
  // Showing a kind whose shared panel is already open does not replace its host tool object; the
  // panel stays with the first one.
  EXPECT_EQ(first->HostTool(), tool);
  int placed = 0;
  // rfind with position 0 tests for a prefix, and the comparison adds 1 for each entry that begins
  // with the name.
  for (const auto& e : RecordingSite::Log()) placed += e.rfind("OnSetCustomPanel", 0) == 0;
  EXPECT_EQ(placed, 1);
  // Removal works through any kind sharing the panel, even with a host tool object other than the
  // one it was opened with.
  ShowOperationPanel(OperationKind::Moving, other, false);
  EXPECT_EQ(OperationPanel(OperationKind::Milling), nullptr);
  EXPECT_EQ(RecordingSite::Log().back(), "OnSetCustomPanel(0, 0, 0)");
}

TEST_F(PanelFrameworkTest, AnUnknownStoredWordShowsNoSelectionAndIsWrittenBack) {
  MakeJob();
  auto tool = HostTool(OperationProps());
  tool->Properties().Find("CAM_MillEntryMethod")->SetValue(Variant("Zig-Zag"));
  Open(OperationKind::Milling, tool);
  // A word the list knows selects its entry, which makes the -1 below meaningful.
  EXPECT_EQ(Control<QComboBox>(frame_.get(), 313)->currentIndex(), 1);
  // Without this the panel would stay open and keep its first host tool object, as a shared panel
  // does.
  Close(OperationKind::Milling);
  // A new operation with a word the list does not know.
  auto other = HostTool(OperationProps());
  // Differs from the known "Plunge" by its first letter alone, so the match is case-sensitive.
  other->Properties().Find("CAM_MillEntryMethod")->SetValue(Variant("plunge"));
  Open(OperationKind::Milling, other);
  EXPECT_EQ(Control<QComboBox>(frame_.get(), 313)->currentIndex(), -1);
  TypeInto(Edit(kIdFeed), "130");
  frame_->Panel()->Apply();
  // With nothing selected, the stored word is kept; an empty text or a first entry would change
  // the operation without the user's doing.
  EXPECT_EQ(other->Properties().Find("CAM_MillEntryMethod")->Value().ToString(), "plunge");
  EXPECT_EQ(other->Properties().Find("Feed")->Value().ToDouble(), 130);
}

TEST_F(PanelFrameworkTest, APropertyThatCannotBeReadIsNotWrittenBack) {
  MakeJob();
  auto props = OperationProps();
  // Removed before the panel opens, so the load itself finds no Z feed.
  std::erase_if(props, [](const auto& p) { return p.first == "CAM_ToolSecondFeed"; });
  Open(OperationKind::Milling, HostTool(props));
  // The previous panel's value does not leak: the field starts from the construction value.
  EXPECT_EQ(Number(kIdZFeed), 0);
  TypeInto(Edit(kIdFeed), "130");
  // The save succeeds for the rest and passes over the item that was not loaded.
  frame_->Panel()->Apply();
  Pump();
  EXPECT_TRUE(sink_->Boxes().empty());
  EXPECT_EQ(tool_->Properties().Find("Feed")->Value().ToDouble(), 130);
  // Apply must not create the property either, which would store a 0 that nobody entered.
  EXPECT_EQ(tool_->Properties().Find("CAM_ToolSecondFeed"), nullptr);
}

}  // namespace
}  // namespace opdialogs::test

namespace opdialogs::test {
namespace {

TEST_F(PanelTest, EveryModelessMethodHasItsDialogAndSharedInstance) {
  struct Case {
    const char* name;  // of DoModeless<name>Setup
    int dialog;
    const char* instance;
  };
  const Case cases[] = {
      {"Drilling", 3016, "drilling"},
      {"Boring", 3027, "boring"},
      {"TapHeading", 3031, "tapping head"},
      {"Tapping", 3030, "tapping"},
      {"Milling", 3028, "milling"},
      {"TextMilling", 3028, "milling"},
      {"OffsetMilling", 220, "offset milling"},
      {"PocketMilling", 3029, "pocket"},
      {"MillThread", 3033, "thread milling"},
      {"Turning", 3038, "turning"},
      {"Grooving", 3040, "grooving"},
      {"LathePartOff", 3041, "part-off"},
      {"LatheDrilling", 3042, "lathe drilling"},
      {"LatheThread", 3043, "lathe threading"},
      {"OffsetCoping", 224, "offset copying"},
  };
  // Done before the first lookup, so that the table of kinds is filled.
  EnsureOperationKinds();
  std::map<std::string, std::string> ownerOf;  // instance: the first kind that has it
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OperationKindRow* row = FindOperationKindByName(c.name);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->hasModeless);
    EXPECT_EQ(row->modelessForward, nullptr);
    EXPECT_EQ(row->panelDialog, c.dialog);
    EXPECT_EQ(row->panelInstance, c.instance);
    ASSERT_TRUE(row->makePanel);
    // makePanel returns a raw pointer that the caller owns. The panel is built without being
    // shown, to compare its own dialog id with the one in the row.
    std::unique_ptr<COperationPanel> panel(row->makePanel());
    EXPECT_EQ(panel->DialogId(), c.dialog);
    // emplace leaves an existing key alone, so the map ends up with one entry for each distinct
    // instance name.
    ownerOf.emplace(c.instance, c.name);
  }
  // Only milling and text milling share a panel among the methods.
  EXPECT_EQ(ownerOf.size(), std::size(cases) - 1);
  // Tool moving calls the milling method; side milling has none but shares the pocket panel.
  const OperationKindRow* moving = FindOperationKindByName("Moving");
  ASSERT_NE(moving, nullptr);
  // The pointer is checked before it is followed below; for the kinds in the table above it is
  // null.
  ASSERT_NE(moving->modelessForward, nullptr);
  EXPECT_EQ(*moving->modelessForward, OperationKind::Milling);
  const OperationKindRow* side = FindOperationKindByName("SideMilling");
  ASSERT_NE(side, nullptr);
  EXPECT_FALSE(side->hasModeless);
  EXPECT_EQ(side->panelInstance, "pocket");
}

// Goes through Invoke by method name, as a caller of the COM object would, instead of calling
// ShowOperationPanel directly.
TEST_F(PanelTest, TheSetupObjectsModelessMethodsOpenTheKindsPanel) {
  MakeJob();
  auto object = std::make_shared<CCNcOpDialogs>();
  auto tool = HostTool({{"Speed", Variant(1000.0)},
                        {"Feed", Variant(120.0)},
                        {"CAM_ToolSecondFeed", Variant(40.0)},
                        {"ToolNumber", Variant(int32_t{1})}});
  // The arguments are the host tool object and then whether to show the panel. The vector is used
  // again below with the flag turned to false for removal.
  std::vector<Variant> args{Variant(std::static_pointer_cast<com::Object>(tool)), Variant(true)};
  object->Invoke("DoModelessPocketMillingSetup", com::InvokeKind::Method, args);
  ASSERT_NE(OperationPanel(OperationKind::PocketMilling), nullptr);
  // Both kinds lead to the same panel, so opening one makes it available under the other.
  EXPECT_EQ(OperationPanel(OperationKind::SideMilling),
            OperationPanel(OperationKind::PocketMilling));
  // Side milling has no modeless method of its own.
  EXPECT_THROW(object->Invoke("DoModelessSideMillingSetup", com::InvokeKind::Method, args),
               com::ComError);
  args[1] = Variant(false);
  object->Invoke("DoModelessPocketMillingSetup", com::InvokeKind::Method, args);
  EXPECT_EQ(OperationPanel(OperationKind::PocketMilling), nullptr);
  // A second removal finds nothing and is no error.
  EXPECT_NO_THROW(object->Invoke("DoModelessPocketMillingSetup", com::InvokeKind::Method, args));
}

}  // namespace
}  // namespace opdialogs::test
