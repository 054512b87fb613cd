// The hole-making, thread-milling, lathe and offset-copy panels in a PanelFrame, as a user
// meets them: loading, typing, the family's rules on Apply, tool changes and Reset.
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "HostWindow.h"
#include "LathePanels.h"
#include "Numbers.h"
#include "OpDialogsTexts.h"
#include "PanelFixture.h"

namespace opdialogs::test {
namespace {

using Props = std::vector<std::pair<std::string, Variant>>;

// Open builds the host tool object into tool_ and shows the panel; Edit, List and Number then read
// controls in the inherited frame_, while Prop reads the object itself. Comparing the two sides is
// how the tests tell a value that is merely shown from one that was written. Tests that open
// panels in a loop close each one with ShowOperationPanel(kind, tool_, false) before the next
// pass.
class FamilyPanelTest : public PanelTest {
 protected:
  // The job of the milling panels plus the family's tools: 3 an inch tap of 20 TPI, 4 a
  // metric tap of 1.25 mm, 5 a tapping head of ratio 2, 6 a metric thread mill of 0.5–2
  // mm, 8 an inch thread mill without a range, 9 a lathe-thread tool of 1–2 mm.
  void FamilyJob(bool metric) {
    // The tests below also use tools 1 and 2, which are not added here, so they have to come from
    // MakeJob. A tool added below must not reuse their numbers.
    MakeJob(metric);
    auto set = JobStoreGetToolSet(CreateJobStore());
    // An inch tap gives its pitch in threads per inch, so the matching feed is speed / pitch: 240
    // / 20 = 12, the feed stored here.
    Tool(set, 3, "in",
         {{"CAM_ToolPitch", Variant(20.0)}, {"Feed", Variant(12.0)}, {"Speed", Variant(240.0)}});
    Tool(set, 4, "mm",
         {{"CAM_ToolPitch", Variant(1.25)}, {"Feed", Variant(5.0)}, {"Speed", Variant(400.0)}});
    // The stored pair fits the pitch (60 / 20 = 3). The ratio 2 makes the retraction feed twice
    // the insertion feed.
    Tool(set, 5, "in",
         {{"CAM_ToolPitch", Variant(20.0)},
          {"CAM_ToolTHRetractionRatio", Variant(2.0)},
          {"CAM_ToolTapHeadExtraDepth", Variant(0.1)},
          {"Feed", Variant(3.0)},
          {"Speed", Variant(60.0)}});
    Tool(set, 6, "mm",
         {{"CAM_ToolPitchMin", Variant(0.5)},
          {"CAM_ToolPitchMax", Variant(2.0)},
          {"Feed", Variant(50.0)},
          {"Speed", Variant(3000.0)}});
    // With neither a pitch nor a pitch range, this tool serves two tests: feed and speed uncoupled
    // in tapping, and no upper pitch limit in thread milling.
    Tool(set, 8, "in", {{"Feed", Variant(20.0)}, {"Speed", Variant(2000.0)}});
    Tool(set, 9, "mm",
         {{"CAM_ToolPitchMin", Variant(1.0)},
          {"CAM_ToolPitchMax", Variant(2.0)},
          {"Feed", Variant(100.0)},
          {"Speed", Variant(500.0)}});
  }
  // ASSERT_TRUE needs a function returning void, and it leaves this helper alone: after a failed
  // add the test counts as failed, but FamilyJob goes on with the next tool.
  static void Tool(const ToolSetPtr& set, int32_t n, const char* measure, Props props) {
    auto tool = CreateToolObject();
    SetToolProperty(tool, "ToolNumber", Variant(n));
    SetToolProperty(tool, "Measure", Variant(measure));
    for (auto& [k, v] : props) SetToolProperty(tool, k, v);
    ASSERT_TRUE(ToolSetAddTool(set, tool));
  }
  // Replaces tool_, so Prop afterwards reads the new object and no longer that of an earlier Open.
  // The null check is an EXPECT because the ASSERT macros cannot be used in a function that
  // returns a value.
  COperationPanel* Open(OperationKind kind, Props props) {
    tool_ = HostTool(props);
    ShowOperationPanel(kind, tool_, true);
    auto* panel = OperationPanel(kind);
    EXPECT_NE(panel, nullptr);
    Pump();
    return panel;
  }
  QLineEdit* Edit(int id) { return Control<QLineEdit>(frame_.get(), id); }
  QComboBox* List(int id) { return Control<QComboBox>(frame_.get(), id); }
  // Starts from NaN, which compares unequal to everything, so a text that StringToDouble leaves
  // unconverted fails the comparison and cannot pass as 0.
  double Number(int id) {
    double v = NAN;
    common::StringToDouble(Edit(id)->text().toStdString(), v);
    return v;
  }
  // Reads the host object and not a control, so before Apply it still gives the stored value even
  // when the panel shows another one.
  Variant Prop(const std::string& name) { return PropsOf(tool_)[name]; }
  // Calls the panel directly instead of clicking the Apply button, so it does not depend on the
  // button being enabled. Tests that care about the button check isEnabled() themselves.
  void Apply() {
    frame_->Panel()->Apply();
    Pump();
  }
  // Tests that show a panel through ShowOperationPanel or a COM method instead of Open must set
  // this first, or Prop has no object to read.
  HostToolPtr tool_;
};

// The clear plane and depth fix the largest peck the drilling panel accepts: 2.5 - (-10) = 12.5.
// Changing either one moves the limit that the peck test relies on with 12.5 and 12.6.
Props DrillProps(const char* cycle) {
  return {{"CAM_DrillCicle", Variant(cycle)},
          {"CAM_DrillFirstPeck", Variant(1.0)},
          {"CAM_DrillSecondPeck", Variant(1.0)},
          {"CAM_DrillLastPeck", Variant(1.0)},
          {"CAM_DrillDwellAtBottom", Variant(int32_t{0})},
          {"CAM_DrillDwellAtTop", Variant(int32_t{0})},
          {"Speed", Variant(1000.0)},
          {"Feed", Variant(100.0)},
          {"CAM_SpeedFactor", Variant(1.0)},
          {"CAM_FeedFactor", Variant(1.0)},
          {"Clear Z Plane", Variant(2.5)},
          {"Depth", Variant(-10.0)},
          {"ToolNumber", Variant(int32_t{1})}};
}

// A page that records its loads (with the companion it was given) and saves.
class RecordingPage : public COperationPage {
 public:
  // The 77 is the page's own help id. The sheet test expects it back from the page whose row has
  // ownHelpId set, while the other three pages report 1019. The log is not owned and must outlive
  // the page.
  RecordingPage(std::string name, std::vector<std::string>* log, bool loads)
      : COperationPage(9000, 58021, 77), name_(std::move(name)), log_(log), loads_(loads) {}
  // Logs before returning, so a refused load still leaves its entry. The cast gives null for a
  // missing companion, and then the entry has no "with" part.
  bool Load(const HostToolPtr&, COperationPage* companion) override {
    auto* other = dynamic_cast<RecordingPage*>(companion);
    log_->push_back("load " + name_ + (other ? " with " + other->name_ : ""));
    return loads_;
  }
  bool Save(const HostToolPtr&) override {
    log_->push_back("save " + name_);
    return true;
  }

 protected:
  void BuildControls() override {}
  void SaveWrites(PropertyWrites&) override {}
  bool Exchange(bool, QWidget**) override { return true; }

 private:
  std::string name_;
  std::vector<std::string>* log_;
  bool loads_;
};

// The drilling panel, counting its reloads from the host tool object (UpdateParams(false)).
class CountingDrillingPanel : public COSDrillingDlg {
 public:
  explicit CountingDrillingPanel(int* reloads) : reloads_(reloads) {}

 protected:
  // LoadFromGraphic is the hook counted here: the sheet test sees one call when the panel is first
  // shown and one more after OK. The base call must stay, or the fields would not follow the
  // object.
  void LoadFromGraphic() override {
    ++*reloads_;
    COSDrillingDlg::LoadFromGraphic();
  }

 private:
  int* reloads_;
};

TEST_F(FamilyPanelTest, TheDrillingSheetLoadsAndSavesItsPagesInOrderAndReloadsThePanelOnOk) {
  FamilyJob(true);
  EnsureOperationKinds();
  // A copy, not a reference into the registry: the row is replaced below, and this copy is what
  // gets registered again at the end.
  const OperationKindRow real = *FindOperationKind(OperationKind::Drilling);
  std::vector<std::string> log;
  int refusing = -1;  // the page whose load fails
  OperationKindRow row = real;
  const char* names[] = {"General", "Z", "ToolPath", "FeedSpeed"};
  // The index is captured by value because the factory runs after the loop has ended. The log and
  // refusing are captured by reference, so each case below can choose a refusing page without
  // registering the row again.
  for (int i = 0; i < 4; ++i)
    row.pages[i].make = [&, i] { return new RecordingPage(names[i], &log, i != refusing); };
  row.pages[2].ownHelpId = true;  // a starred Tool Path page
  int reloads = 0;
  // Must be set before the row is registered and the panel shown, otherwise the panel on screen
  // would be the ordinary one and nothing would be counted.
  row.makePanel = [&reloads] { return new CountingDrillingPanel(&reloads); };
  RegisterOperationKind(row);
  // A destructor puts the real row back even when an ASSERT leaves the test early. Without it,
  // later tests would get factories that refer to this test's dead locals.
  struct Restore {
    const OperationKindRow& row;
    ~Restore() { RegisterOperationKind(row); }
  } restore{real};

  auto object = std::make_shared<CCNcOpDialogs>();
  tool_ = HostTool(DrillProps("G83"));
  ShowOperationPanel(OperationKind::Drilling, tool_, true);
  ASSERT_EQ(Number(272), 1.0);
  ASSERT_EQ(reloads, 1);
  // The expected logs also fix the companions: ToolPath is loaded with Z and FeedSpeed with
  // General. A page that refuses ends the loading, so FeedSpeed is missing from the third log and
  // nothing is saved.
  struct Case {
    const char* what;
    bool ok;
    int refuses;
    std::vector<std::string> log;
    bool shown;
    double panelPeck;  // what the drilling panel shows after
    int reloads;       // of the shown panel
  } cases[] = {
      {"OK",
       true,
       -1,
       {"load General", "load Z", "load ToolPath with Z", "load FeedSpeed with General",
        "save General", "save Z", "save ToolPath", "save FeedSpeed"},
       true,
       3.0,
       1},
      {"Cancel",
       false,
       -1,
       {"load General", "load Z", "load ToolPath with Z", "load FeedSpeed with General"},
       true,
       3.0,
       0},
      {"Tool Path refuses",
       true,
       2,
       {"load General", "load Z", "load ToolPath with Z"},
       false,
       3.0,
       0},
  };
  // The hook raises this before writing it. OK stores 3 and the panel reloads to 3; Cancel stores
  // 4 but the panel still shows 3; in the refused case the sheet does not show, the hook does not
  // run and the panel stays at 3.
  double peck = 2.0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    refusing = c.refuses;
    std::vector<int> helpIds;
    int shown = 0;
    // The hook stands in for the user of the modal sheet: it has to end the sheet itself by OK or
    // reject, so that Invoke can return.
    SetOperationSheetHook([&](common::CNewPropSheet& sheet) {
      ++shown;
      for (int i = 0; i < sheet.GetPageCount(); ++i)
        helpIds.push_back(dynamic_cast<COperationPage*>(sheet.GetPage(i))->HelpId());
      // The object changes under the sheet: only a reload shows it in the panel.
      tool_->Properties().Find("CAM_DrillFirstPeck")->SetValue(Variant(++peck));
      if (c.ok)
        Control<QPushButton>(&sheet, 1)->click();
      else
        sheet.reject();
    });
    // The second argument starts as false, so a true afterwards was written by the method. Cancel
    // gives true as well: the result says that the sheet was shown, not that it was accepted.
    std::vector<Variant> args{Variant(std::static_pointer_cast<com::Object>(tool_)),
                              Variant(false)};
    reloads = 0;
    object->Invoke("DoModalDrillingSetup", com::InvokeKind::Method, args);
    Pump();
    EXPECT_EQ(reloads, c.reloads);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(shown, c.shown ? 1 : 0);
    EXPECT_EQ(args[1].ToBool(), c.shown);  // pbRes: written once the sheet showed
    if (c.shown) {
      EXPECT_EQ(helpIds, (std::vector<int>{1019, 1019, 77, 1019}));
    }
    EXPECT_EQ(Number(272), c.panelPeck);
  }
  // An object that is no host tool: an error, and nothing shown.
  log.clear();
  std::vector<Variant> args{Variant(std::static_pointer_cast<com::Object>(object)), Variant(false)};
  EXPECT_THROW(object->Invoke("DoModalDrillingSetup", com::InvokeKind::Method, args),
               com::ComError);
  EXPECT_TRUE(log.empty());
  // Closes the counting panel while the counter it points to is still alive; the locals go at the
  // end of the test.
  ShowOperationPanel(OperationKind::Drilling, tool_, false);
}

TEST_F(FamilyPanelTest, TheDrillingMethodShowsReloadsAndTakesBackOnePanel) {
  FamilyJob(true);
  RecordPalette();
  auto object = std::make_shared<CCNcOpDialogs>();
  tool_ = HostTool(DrillProps("G83"));
  // A second window holds the keyboard focus, to show that placing the panel does not take it
  // away. It has to be the active window first, since QApplication::focusWidget() reports the
  // focus of the active window.
  QLineEdit elsewhere;
  elsewhere.show();
  QApplication::setActiveWindow(&elsewhere);
  elsewhere.setFocus();
  auto call = [&](bool set) {
    std::vector<Variant> args{Variant(std::static_pointer_cast<com::Object>(tool_)), Variant(set)};
    object->Invoke("DoModelessDrillingSetup", com::InvokeKind::Method, args);
    Pump();
  };
  // Keeps just the calls that place or clear the panel, so other entries in the site's log do not
  // disturb the counts.
  auto placed = [] {
    std::vector<std::string> out;
    for (const auto& e : RecordingSite::Log())
      if (e.rfind("OnSetCustomPanel", 0) == 0) out.push_back(e);
    return out;
  };

  call(true);
  // A QPointer turns null when its object is destroyed. The check after call(false) therefore
  // proves that the panel was deleted and not merely dropped from the registry.
  QPointer<COperationPanel> panel = OperationPanel(OperationKind::Drilling);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->HostTool(), tool_);
  const int32_t handle = PanelWindowHandle(panel);
  EXPECT_NE(handle, 0);
  EXPECT_EQ(placed(),
            std::vector<std::string>{"OnSetCustomPanel(" + std::to_string(handle) + ", 1, 1)"});
  EXPECT_EQ(Number(272), 1.0);
  EXPECT_EQ(QApplication::focusWidget(), &elsewhere);

  // Again: the same panel reads the object anew; the palette is not told twice.
  tool_->Properties().Find("CAM_DrillFirstPeck")->SetValue(Variant(2.0));
  call(true);
  EXPECT_EQ(OperationPanel(OperationKind::Drilling), panel.data());
  EXPECT_EQ(Number(272), 2.0);
  EXPECT_EQ(placed().size(), 1u);

  // Taking the panel back is reported to the palette once, with zeros for the handle and both
  // flags. The repeated call further down must add no second report.
  call(false);
  EXPECT_EQ(OperationPanel(OperationKind::Drilling), nullptr);
  EXPECT_TRUE(panel.isNull());
  ASSERT_EQ(placed().size(), 2u);
  EXPECT_EQ(placed().back(), "OnSetCustomPanel(0, 0, 0)");
  // Once more: nothing left to take back, and no error.
  EXPECT_NO_THROW(call(false));
  EXPECT_EQ(placed().size(), 2u);
}

TEST_F(FamilyPanelTest, TheHandleTheSiteReceivedIsNoWindowOnceThePanelIsTakenBack) {
  FamilyJob(true);
  tool_ = HostTool(DrillProps("G83"));
  auto object = std::make_shared<CCNcOpDialogs>();
  auto call = [&](bool set) {
    std::vector<Variant> args{Variant(std::static_pointer_cast<com::Object>(tool_)), Variant(set)};
    object->Invoke("DoModelessDrillingSetup", com::InvokeKind::Method, args);
    Pump();
  };
  // The handle from the site's record "OnSetCustomPanel(<handle>, 1, 1)".
  auto placedHandle = [] {
    // The prefix "OnSetCustomPanel(" is 17 characters long, so substr(17) starts at the handle,
    // and stoll stops at the comma: "OnSetCustomPanel(42, 1, 1)" gives 42. Requiring ", 1, 1)"
    // passes over the take-back entry with its zeros. With no match the result is 0, which the
    // caller refuses.
    for (const auto& e : RecordingSite::Log())
      if (e.rfind("OnSetCustomPanel(", 0) == 0 && e.find(", 1, 1)") != std::string::npos)
        return static_cast<host::WindowHandle>(std::stoll(e.substr(17)));
    return host::WindowHandle{0};
  };
  // Without a host window the panel's handle is its own; in kcam-host's window, the
  // window's handle of the widget.
  RecordPalette();
  for (bool inHostWindow : {false, true}) {
    SCOPED_TRACE(inHostWindow ? "in kcam-host's window" : "without a host window");
    // placedHandle returns the first match, so without clearing, the second pass would find the
    // handle of the first.
    RecordingSite::Log().clear();
    std::unique_ptr<hostwin::HostWindow> window;
    // The host window must exist before the panel is placed, so that the panel goes into it. It
    // lives for one pass of the loop and still exists when the handle is checked after the
    // take-back.
    if (inHostWindow) window = std::make_unique<hostwin::HostWindow>(app_);
    host::HostWindows& windows = app_->Windows();
    call(true);
    const host::WindowHandle handle = placedHandle();
    ASSERT_NE(handle, 0);
    EXPECT_TRUE(windows.IsWindow(handle));
    if (window) { EXPECT_EQ(window->WidgetOf(handle), OperationPanel(OperationKind::Drilling)); }
    call(false);
    EXPECT_EQ(OperationPanel(OperationKind::Drilling), nullptr);
    EXPECT_FALSE(windows.IsWindow(handle));
    if (window) { EXPECT_EQ(window->WidgetOf(handle), nullptr); }
  }
}

TEST_F(FamilyPanelTest, DrillingPecksFollowTheOneRuleSetOnApply) {
  FamilyJob(true);
  struct Case {
    const char* name;
    int field;
    const char* text;
    int32_t message;
  };
  // Message 0 means that Apply must succeed; other values are the text id of the expected message.
  // The limit is inclusive: 12.5 passes and 12.6 is refused. Each case changes one field and
  // leaves the others at their valid stored values, so exactly one rule is broken.
  const Case cases[] = {
      {"initial at the limit", 272, "12.5", 0}, {"initial over", 272, "12.6", 57359},
      {"peck over", 273, "12.6", 57360},        {"last over", 279, "12.6", 57361},
      {"initial zero", 272, "0", 57362},        {"peck zero", 273, "0", 57363},
      {"last zero", 279, "0", 57365},           {"dwell at bottom negative", 274, "-1", 57369},
  };
  for (const auto& c : cases) {
    Open(OperationKind::Drilling, DrillProps("G83"));
    // Cleared after Open, so that the single box counted below comes from Apply and not from
    // loading.
    sink_->Clear();
    const auto before = PropsOf(tool_);
    TypeInto(Edit(c.field), c.text);
    Apply();
    if (c.message == 0) {
      EXPECT_TRUE(BoxTexts().empty()) << c.name;
      EXPECT_EQ(Prop("CAM_DrillFirstPeck").ToDouble(), 12.5) << c.name;
    } else {
      ASSERT_EQ(BoxTexts().size(), 1u) << c.name;
      EXPECT_EQ(BoxTexts()[0], opdialogs::Text(c.message)) << c.name;
      EXPECT_EQ(PropsOf(tool_)["CAM_DrillFirstPeck"].ToDouble(),
                before.at("CAM_DrillFirstPeck").ToDouble())
          << c.name;
      EXPECT_EQ(Edit(c.field)->text(), c.text) << c.name << ": the typed value stays to be mended";
    }
    ShowOperationPanel(OperationKind::Drilling, tool_, false);
  }
}

TEST_F(FamilyPanelTest, DrillingCyclesAreSavedByTheirCodeAndAnUnknownOneKept) {
  FamilyJob(true);
  const char* codes[] = {"G73", "G83", "G81"};
  for (int i = 0; i < 3; ++i) {
    Open(OperationKind::Drilling, DrillProps("G99"));
    // G99 matches none of the three buttons, so none may be checked. A default choice here would
    // be saved by Apply in place of the stored code.
    for (int id : {275, 276, 277})
      EXPECT_FALSE(Control<QRadioButton>(frame_.get(), id)->isChecked()) << id;
    // The ids follow the order of codes: 275 is G73, 276 is G83 and 277 is G81.
    Control<QRadioButton>(frame_.get(), 275 + i)->click();
    Apply();
    EXPECT_EQ(Prop("CAM_DrillCicle").ToString(), codes[i]);
    ShowOperationPanel(OperationKind::Drilling, tool_, false);
  }
  Open(OperationKind::Drilling, DrillProps("G99"));
  // Just the feed is changed, so Apply has something to save while the cycle stays unpicked.
  TypeInto(Edit(239), "150");
  Apply();
  EXPECT_EQ(Prop("CAM_DrillCicle").ToString(), "G99") << "not picked: written back as stored";
  EXPECT_EQ(Prop("Feed").ToDouble(), 150);
}

TEST_F(FamilyPanelTest, BoringSavesTheFourthCycleAndRefusesANegativeDwell) {
  FamilyJob(true);
  Props props{{"CAM_BoreCicle", Variant("G82")},  {"CAM_BoreDwellAtBottom", Variant(int32_t{5})},
              {"Speed", Variant(1000.0)},         {"Feed", Variant(100.0)},
              {"CAM_SpeedFactor", Variant(1.0)},  {"CAM_FeedFactor", Variant(1.0)},
              {"ToolNumber", Variant(int32_t{1})}};
  Open(OperationKind::Boring, props);
  // In Qt, setCurrentIndex does not send activated, which is reserved for a choice by the user.
  // The signal is emitted by hand so that the panel sees a pick.
  List(312)->setCurrentIndex(3);
  emit List(312)->activated(3);
  // Zero is accepted; the rule refuses values below zero, as the -1 further down shows. That
  // refusal leaves the 0 saved here in place.
  TypeInto(Edit(274), "0");
  Apply();
  EXPECT_EQ(Prop("CAM_BoreCicle").ToString(), "G87");
  EXPECT_EQ(Prop("CAM_BoreDwellAtBottom").ToI4(), 0);
  sink_->Clear();
  TypeInto(Edit(274), "-1");
  Apply();
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], "Dwell At Bottom must be positive.");
  EXPECT_EQ(Prop("CAM_BoreDwellAtBottom").ToI4(), 0);
}

// Feed, speed and tool are free parameters so that a test can store a pair that does not fit the
// tool's pitch.
Props TapProps(double feed, double speed, int32_t tool) {
  return {{"CAM_TapCicle", Variant("G84")}, {"Speed", Variant(speed)},
          {"Feed", Variant(feed)},          {"CAM_SpeedFactor", Variant(1.0)},
          {"CAM_FeedFactor", Variant(1.0)}, {"ToolNumber", Variant(tool)}};
}

TEST_F(FamilyPanelTest, TheTappingPanelShowsWhatIsStoredAndCouplesWhatIsTyped) {
  FamilyJob(false);
  // The stored pair does not fit tool 3: at 20 threads per inch, feed 10 calls for speed 200, not
  // 150. Loading must show it unchanged.
  Open(OperationKind::Tapping, TapProps(10, 150, 3));
  EXPECT_EQ(Number(239), 10);
  EXPECT_EQ(Number(238), 150);
  EXPECT_EQ(List(312)->currentIndex(), 1) << "G84 is the second item";
  EXPECT_FALSE(frame_->ApplyButton()->isEnabled()) << "a load is no change";
  // Typing couples the fields even when the text equals the shown value: 10 * 20 = 200. In the
  // other direction, speed 300 gives feed 300 / 20 = 15.
  TypeInto(Edit(239), "10");
  EXPECT_EQ(Number(238), 200);
  TypeInto(Edit(238), "300");
  EXPECT_EQ(Number(239), 15);
  EXPECT_TRUE(frame_->ApplyButton()->isEnabled());
  Apply();
  EXPECT_EQ(Prop("Feed").ToDouble(), 15);
  EXPECT_EQ(Prop("Speed").ToDouble(), 300);
  EXPECT_EQ(Prop("CAM_TapCicle").ToString(), "G84");
  // A tool without pitch: feed and speed are independent.
  frame_->SetToolNumber(8);
  Pump();
  // The speed keeps the 300 from before: it neither follows the new feed nor takes the 2000 stored
  // in tool 8.
  TypeInto(Edit(239), "7");
  EXPECT_EQ(Number(238), 300);
}

TEST_F(FamilyPanelTest, TheTapHeadRetractsAtItsRatio) {
  FamilyJob(false);
  // The stored retraction feed 13 disagrees with the tool on purpose. The panel shows 10 * 2 = 20
  // instead, yet does not count this as a change.
  Props props{{"CAM_TapHeadDirection", Variant(int32_t{1})},
              {"Speed", Variant(150.0)},
              {"Feed", Variant(10.0)},
              {"CAM_TapHeadInsertionFeed", Variant(10.0)},
              {"CAM_TapHeadRetractionFeed", Variant(13.0)},
              {"CAM_SpeedFactor", Variant(1.0)},
              {"CAM_FeedFactor", Variant(1.0)},
              {"ToolNumber", Variant(int32_t{5})}};
  Open(OperationKind::TapHeading, props);
  EXPECT_EQ(Number(238), 150) << "the stored speed";
  EXPECT_EQ(Number(241), 20) << "insertion × ratio";
  EXPECT_FALSE(frame_->ApplyButton()->isEnabled());
  EXPECT_EQ(Prop("CAM_TapHeadRetractionFeed").ToDouble(), 13) << "written on Apply only";
  // An insertion feed of 4 gives retraction 4 * 2 = 8 and speed 4 * 20 = 80. Typing speed 100 goes
  // the other way: 100 / 20 = 5, then 5 * 2 = 10. On Apply the insertion feed is also written as
  // "Feed".
  TypeInto(Edit(240), "4");
  EXPECT_EQ(Number(241), 8);
  EXPECT_EQ(Number(238), 80);
  TypeInto(Edit(238), "100");
  EXPECT_EQ(Number(240), 5);
  EXPECT_EQ(Number(241), 10);
  Apply();
  EXPECT_EQ(Prop("CAM_TapHeadInsertionFeed").ToDouble(), 5);
  EXPECT_EQ(Prop("CAM_TapHeadRetractionFeed").ToDouble(), 10);
  EXPECT_EQ(Prop("Feed").ToDouble(), 5);
}

Props ThreadProps(double pitch, int32_t tool) {
  return {{"CAM_MillThreadDiameter", Variant(10.0)},
          {"CAM_MillThreadPitch", Variant(pitch)},
          {"CAM_MillThreadDirection", Variant("Internal")},
          {"CAM_MillThreadHand", Variant("Left Hand")},
          {"CAM_MillThreadSpindleRotation", Variant("CW")},
          {"Speed", Variant(3000.0)},
          {"Feed", Variant(50.0)},
          {"CAM_SpeedFactor", Variant(1.0)},
          {"CAM_FeedFactor", Variant(1.0)},
          {"ToolNumber", Variant(tool)}};
}

TEST_F(FamilyPanelTest, AThreadMillPitchOutsideTheToolsRangeIsAPendingChange) {
  FamilyJob(true);
  // Pitch 3 lies above the 0.5 to 2 of tool 6. The panel offers the minimum 0.5, not the nearer
  // bound 2.
  Open(OperationKind::MillThread, ThreadProps(3, 6));
  EXPECT_EQ(Number(339), 0.5);
  EXPECT_TRUE(frame_->ApplyButton()->isEnabled()) << "shown as a change";
  EXPECT_EQ(Prop("CAM_MillThreadPitch").ToDouble(), 3) << "nothing written before Apply";
  // Reset shows the stored 3 again and does not replace it by the minimum a second time.
  frame_->Panel()->Reset();
  EXPECT_EQ(Number(339), 3);
  sink_->Clear();
  TypeInto(Edit(339), "2.5");
  Apply();
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  const auto box = sink_->Boxes()[0].request;
  EXPECT_NE(box.text.find("[0.500000 .. 2.000000]"), std::string::npos) << box.text;
  EXPECT_EQ(box.title, "Thread Milling function can not be performed");
  EXPECT_EQ(Number(339), 2.5) << "the typed pitch stays to be mended";
  EXPECT_EQ(Prop("CAM_MillThreadPitch").ToDouble(), 3) << "and is not written";
  TypeInto(Edit(339), "1.5");
  List(338)->setCurrentIndex(1);
  emit List(338)->activated(1);
  List(312)->setCurrentIndex(1);
  emit List(312)->activated(1);
  Apply();
  EXPECT_EQ(Prop("CAM_MillThreadPitch").ToDouble(), 1.5);
  EXPECT_EQ(Prop("CAM_MillThreadDirection").ToString(), "External");
  EXPECT_EQ(Prop("CAM_MillThreadHand").ToString(), "Right Hand");
  // An inch tool without a range: "RPI", and any positive pitch passes.
  frame_->SetToolNumber(8);
  Pump();
  EXPECT_EQ(Control<QLabel>(frame_.get(), 341)->text(), "RPI");
  TypeInto(Edit(339), "1.5");
  sink_->Clear();
  Apply();
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(Prop("CAM_MillThreadPitch").ToDouble(), 1.5);
}

// Serves turning, grooving and part-off alike. It holds more properties than the latter two save,
// which lets the order test show that they leave the others alone.
Props TurningProps() {
  return {{"CAM_TurningTrajectoryType", Variant("Turn")},
          {"Speed", Variant(1000.0)},
          {"Feed", Variant(100.0)},
          {"CAM_TurningSemiFinishSpeed", Variant(1100.0)},
          {"CAM_TurningSemiFinishFeed", Variant(90.0)},
          {"CAM_TurningFinishSpeed", Variant(1200.0)},
          {"CAM_TurningFinishFeed", Variant(80.0)},
          {"CAM_TurningFinishThickness", Variant(0.1)},
          {"CAM_TurningSemiFinishThickness", Variant(0.4)},
          {"ToolNumber", Variant(int32_t{1})}};
}

TEST_F(FamilyPanelTest, TurningFinishSpeedAboveTheMachineIsLoweredOnce) {
  FamilyJob(true);
  Open(OperationKind::Turning, TurningProps());
  sink_->Clear();
  // This limit acts while typing, without Apply. One box is expected: putting the lowered 8000
  // into the field must not raise a second message.
  TypeInto(Edit(101), "9000");
  EXPECT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(Number(101), 8000);
  EXPECT_TRUE(frame_->ApplyButton()->isEnabled());
  frame_->Panel()->Reset();
  EXPECT_EQ(Number(101), 1200);
}

TEST_F(FamilyPanelTest, TurningToolChangeKeepsATypedFinishAmountAndWritesNothing) {
  FamilyJob(true);
  Open(OperationKind::Turning, TurningProps());
  const auto before = PropsOf(tool_);
  frame_->Panel()->OnRecalculate();
  // Typed before the tool change, which is what protects it: the untouched semi-finish amount is
  // replaced by the new tool's 0.8.
  TypeInto(Edit(360), "0.15");
  frame_->SetToolNumber(2);
  Pump();
  EXPECT_EQ(Number(238), 2000);
  EXPECT_EQ(Number(239), 300);
  EXPECT_EQ(Number(100), 2000);
  EXPECT_EQ(Number(246), 300);
  EXPECT_EQ(Number(308), 0.8) << "the new tool's rough offset";
  EXPECT_EQ(Number(360), 0.15) << "typed: kept";
  auto after = PropsOf(tool_);
  // The panel already shows 0.8 and 2000, but the object must hold its old 0.4 and 1000 until
  // Apply.
  for (const char* k : {"CAM_TurningFinishThickness", "CAM_TurningSemiFinishThickness", "Speed"})
    EXPECT_EQ(after[k].ToDouble(), before.at(k).ToDouble()) << k;
  Apply();
  EXPECT_EQ(Prop("CAM_TurningSemiFinishThickness").ToDouble(), 0.8);
  EXPECT_EQ(Prop("CAM_TurningFinishThickness").ToDouble(), 0.15);
}

TEST_F(FamilyPanelTest, LatheFamilySavesInTheOrderOfItsTable) {
  FamilyJob(true);
  struct Case {
    OperationKind kind;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {OperationKind::Turning,
       {"CAM_TurningTrajectoryType", "CAM_TurningSemiFinishThickness", "CAM_TurningFinishThickness",
        "Speed", "Feed", "CAM_TurningSemiFinishSpeed", "CAM_TurningSemiFinishFeed",
        "CAM_TurningFinishSpeed", "CAM_TurningFinishFeed"}},
      {OperationKind::Grooving,
       {"CAM_TurningTrajectoryType", "CAM_TurningFinishThickness", "Speed", "Feed",
        "CAM_TurningFinishSpeed", "CAM_TurningFinishFeed"}},
      {OperationKind::LathePartOff, {"Speed", "Feed"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> written;
    // Set before Open, so a write made while loading would also be recorded and break the expected
    // order.
    SetPropertyWriteObserver([&](const std::string& n, const Variant&) { written.push_back(n); });
    Open(c.kind, TurningProps());
    // One changed feed is enough to have the whole list written, including the values that did not
    // change.
    TypeInto(Edit(239), "123");
    Apply();
    EXPECT_EQ(written, c.order);
    // The observer refers to the local vector of this pass, so it has to be removed before the
    // pass ends.
    SetPropertyWriteObserver({});
    ShowOperationPanel(c.kind, tool_, false);
  }
}

// Replaces values of names already in base and keeps their order. A name found just in more is
// ignored, so this cannot add a property.
Props With(Props base, const Props& more) {
  for (const auto& [k, v] : more)
    for (auto& [bk, bv] : base)
      if (bk == k) bv = v;
  return base;
}

Props LatheThreadProps(const char* pullOut, int32_t infeed) {
  return {{"CAM_LatheThreadPitch", Variant(1.5)},
          {"CAM_LatheThreadHand", Variant("Right Hand")},
          {"CAM_LatheThreadSpindleRotation", Variant("Normal")},
          {"CAM_LatheThreadDepth", Variant(1.0)},
          {"CAM_LatheDepthFirstPass", Variant(0.2)},
          {"CAM_LatheThreadStartNumber", Variant(int32_t{1})},
          {"CAM_LatheThreadPullOut", Variant(pullOut)},
          {"CAM_LatheThreadInfeed", Variant(infeed)},
          {"Speed", Variant(500.0)},
          {"Feed", Variant(100.0)},
          {"ToolNumber", Variant(int32_t{9})}};
}

TEST_F(FamilyPanelTest, LatheThreadingShowsStoredWordsAndKeepsUnknownInfeeds) {
  FamilyJob(true);
  struct Case {
    const char* pullOut;
    int32_t infeed;
    int shownPull, shownInfeed;
    const char* savedPull;
    int32_t savedInfeed;
  };
  // The two lists treat unknown values differently. "Straght" is shown as the second item and
  // saved as "Gradual", while infeeds 0 and 5 select nothing (-1) and are written back as they
  // were. A known infeed of 2 is shown at index 1.
  const Case cases[] = {{"Straight", 2, 0, 1, "Straight", 2},
                        {"Straght", 0, 1, -1, "Gradual", 0},
                        {"Gradual", 5, 1, -1, "Gradual", 5}};
  for (const auto& c : cases) {
    Open(OperationKind::LatheThread, LatheThreadProps(c.pullOut, c.infeed));
    EXPECT_EQ(List(346)->currentIndex(), c.shownPull) << c.pullOut;
    EXPECT_EQ(List(347)->currentIndex(), c.shownInfeed) << c.infeed;
    TypeInto(Edit(239), "110");
    Apply();
    EXPECT_EQ(Prop("CAM_LatheThreadPullOut").ToString(), c.savedPull);
    EXPECT_EQ(Prop("CAM_LatheThreadInfeed").ToI4(), c.savedInfeed);
    ShowOperationPanel(OperationKind::LatheThread, tool_, false);
  }
}

// The fields of the threading panel can be filled in any order: leaving one shows no
// message and keeps what was typed; Apply names the field and its range; values that fit
// together apply as soon as the field is left.
TEST_F(FamilyPanelTest, PanelRefusesOnApplyNotOnLeavingAField) {
  FamilyJob(true);
  Open(OperationKind::LatheThread, LatheThreadProps("Straight", 1));  // pitch 1.5, depth 1, first 0.2
  sink_->Clear();
  // Qt sends editingFinished when a field loses the focus or Return is pressed; emitting it here
  // imitates leaving the field without moving the real focus.
  auto leave = [&](int id, const char* text) {
    TypeInto(Edit(id), text);
    emit Edit(id)->editingFinished();
    Pump();
  };
  leave(342, "1.25");  // a first pass deeper than the depth, before the depth is typed
  leave(270, "0.92");
  // The streamed text is evaluated when the expectation fails, that is, when there is a box, so
  // front() is not called on an empty list.
  EXPECT_TRUE(sink_->Boxes().empty()) << BoxTexts().front();
  EXPECT_EQ(Edit(342)->text().toStdString(), "1.25");
  EXPECT_EQ(Edit(270)->text().toStdString(), "0.92");
  EXPECT_EQ(Prop("CAM_LatheThreadDepth").ToDouble(), 1);
  EXPECT_TRUE(frame_->ApplyButton()->isEnabled()) << "a pending change";
  Apply();
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_NE(BoxTexts()[0].find("First Pass Depth"), std::string::npos) << BoxTexts()[0];
  // The upper bound is the depth typed into the panel, 0.92, not the stored 1: Apply checks the
  // pending values against each other.
  EXPECT_NE(BoxTexts()[0].find("[0.000000 .. 0.920000]"), std::string::npos) << BoxTexts()[0];
  EXPECT_EQ(Edit(342)->text().toStdString(), "1.25") << "kept to be mended";
  EXPECT_EQ(Prop("CAM_LatheDepthFirstPass").ToDouble(), 0.2);
  sink_->Clear();
  // A first pass of 0.3 fits the depth 0.92, so leaving the field writes both pending values with
  // no call to Apply.
  leave(342, "0.3");
  EXPECT_TRUE(sink_->Boxes().empty());
  EXPECT_EQ(Prop("CAM_LatheThreadDepth").ToDouble(), 0.92) << "values that fit apply at once";
  EXPECT_EQ(Prop("CAM_LatheDepthFirstPass").ToDouble(), 0.3);
  leave(339, "x");
  EXPECT_TRUE(sink_->Boxes().empty());
  EXPECT_EQ(Edit(339)->text().toStdString(), "x");
  Apply();
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_TRUE(BoxTexts()[0].ends_with(": Please enter a number")) << BoxTexts()[0];
  EXPECT_EQ(Prop("CAM_LatheThreadPitch").ToDouble(), 1.5);
}

TEST_F(FamilyPanelTest, ALatheThreadPitchOutsideTheNewToolsRangeWaitsForApply) {
  FamilyJob(true);
  // Tool 9 takes 1 to 2 mm, so the stored pitch 3 is out of range as soon as the panel opens.
  Open(OperationKind::LatheThread,
       With(LatheThreadProps("Straight", 1), {{"CAM_LatheThreadPitch", Variant(3.0)}}));
  EXPECT_EQ(Number(339), 1) << "the tool's minimum, shown as a change";
  EXPECT_TRUE(frame_->ApplyButton()->isEnabled());
  EXPECT_EQ(Prop("CAM_LatheThreadPitch").ToDouble(), 3) << "nothing written before Apply";
  frame_->Panel()->Reset();
  EXPECT_EQ(Number(339), 3);
  // A tool without a range takes any positive pitch.
  frame_->SetToolNumber(1);
  Pump();
  TypeInto(Edit(339), "1.75");
  sink_->Clear();
  Apply();
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(Prop("CAM_LatheThreadPitch").ToDouble(), 1.75);
}

TEST_F(FamilyPanelTest, LatheDrillingRefusesANegativePeck) {
  FamilyJob(true);
  Props props{{"CAM_DrillFirstPeck", Variant(2.0)},
              {"Speed", Variant(500.0)},
              {"Feed", Variant(50.0)},
              {"DrillDepth", Variant(-20.0)},
              {"ToolNumber", Variant(int32_t{1})}};
  // The number serves here to tell refused (non-zero) from accepted (0); the text is not compared.
  // A peck may equal the depth: 20 passes at DrillDepth -20, while 25 and -1 are refused.
  for (auto [text, message] : {std::pair{"-1", 57369}, {"25", 57371}, {"20", 0}}) {
    Open(OperationKind::LatheDrilling, props);
    sink_->Clear();
    TypeInto(Edit(272), text);
    Apply();
    if (message) {
      ASSERT_EQ(BoxTexts().size(), 1u) << text;
      EXPECT_EQ(Prop("CAM_DrillFirstPeck").ToDouble(), 2) << text;
    } else {
      EXPECT_TRUE(BoxTexts().empty());
      EXPECT_EQ(Prop("CAM_DrillFirstPeck").ToDouble(), 20);
    }
    ShowOperationPanel(OperationKind::LatheDrilling, tool_, false);
  }
}

TEST_F(FamilyPanelTest, OffsetCopyChoosesG54AndStoresThePickedEntry) {
  FamilyJob(true);
  // With an empty offset the panel picks G54 and stores "#CoordinateOffset1" while loading, so
  // this one value is written before Apply and the button stays disabled.
  Open(OperationKind::OffsetCoping,
       {{"CAM_OperationWorkCoordOffset", Variant("")}, {"CAM_UseMacro", Variant("m")}});
  EXPECT_EQ(List(345)->currentText(), "G54");
  EXPECT_EQ(Prop("CAM_OperationWorkCoordOffset").ToString(), "#CoordinateOffset1");
  EXPECT_FALSE(frame_->ApplyButton()->isEnabled());
  List(345)->setCurrentIndex(1);
  emit List(345)->activated(1);
  EXPECT_TRUE(frame_->ApplyButton()->isEnabled());
  Apply();
  EXPECT_EQ(Prop("CAM_OperationWorkCoordOffset").ToString(), "#CoordinateOffset2");
  // Apply empties the macro name that was stored as "m".
  EXPECT_EQ(Prop("CAM_UseMacro").ToString(), "");
  // The third entry is selected but not applied, so Reset has to return to the stored second one,
  // G55.
  List(345)->setCurrentIndex(2);
  frame_->Panel()->Reset();
  EXPECT_EQ(List(345)->currentText(), "G55");
}

// Every panel against bad input: typed texts that are no numbers, stored values of the
// wrong type and a host tool object without the properties. Nothing crashes, a refused
// Apply writes nothing, and nothing unreadable is written back as something else.
TEST_F(FamilyPanelTest, EveryPanelSurvivesBadInputAndWritesNothingHalfway) {
  FamilyJob(true);
  // The first set to name a property wins: Speed is 1000 from DrillProps, not 150 from TapProps,
  // and ToolNumber is 1. One merged set can then open every kind of panel in the loop.
  Props all;
  for (const Props& p : {DrillProps("G83"), TapProps(10, 150, 3), ThreadProps(1.0, 6),
                         TurningProps(), LatheThreadProps("Gradual", 2), PocketProps()})
    for (const auto& [k, v] : p)
      if (std::none_of(all.begin(), all.end(), [&](const auto& e) { return e.first == k; }))
        all.emplace_back(k, v);
  Props wrongTyped = all;
  // Just the floating-point values become text. Integers such as ToolNumber keep their type, so
  // the tool can still be looked up.
  for (auto& [k, v] : wrongTyped)
    if (v.Type() == com::VarType::R8) v = Variant("abc");
  // Gives the first number field a user could type into, or null when the panel has none.
  // isVisibleTo asks whether the field would show if the frame did, so the frame itself need not
  // be on screen.
  auto firstNumber = [&]() -> CNumericEdit* {
    for (auto* e : frame_->findChildren<CNumericEdit*>())
      if (e->isVisibleTo(frame_.get()) && e->isEnabled() && !e->isReadOnly()) return e;
    return nullptr;
  };
  // Relies on OffsetCoping being the last enumerator; a kind added after it is not reached by this
  // loop.
  for (int k = 0; k <= static_cast<int>(OperationKind::OffsetCoping); ++k) {
    const auto kind = static_cast<OperationKind>(k);
    const OperationKindRow* row = FindOperationKind(kind);
    if (!row || !row->hasModeless || row->modelessForward) continue;
    SCOPED_TRACE(row->name);
    // Typed texts that are no numbers.
    for (const char* text : {"abc", "1e999"}) {
      SCOPED_TRACE(text);
      Open(kind, all);
      CNumericEdit* field = firstNumber();
      if (field) {
        // Taken after Open, because loading may itself write, as the offset-copy panel does with
        // an empty offset.
        const auto before = PropsOf(tool_);
        sink_->Clear();
        TypeInto(field, text);
        Apply();
        // One message, naming the field.
        ASSERT_EQ(BoxTexts().size(), 1u);
        EXPECT_TRUE(BoxTexts()[0].ends_with(": Please enter a number")) << BoxTexts()[0];
        EXPECT_GT(BoxTexts()[0].size(), std::string(": Please enter a number").size());
        EXPECT_EQ(PropsOf(tool_), before);
      }
      ShowOperationPanel(kind, tool_, false);
    }
    // Stored values of the wrong type: a text is never replaced by a different text, and
    // no number written is infinite or NaN.
    Open(kind, wrongTyped);
    // Typing a valid 5 gives Apply a real change to save next to the unreadable values.
    if (CNumericEdit* field = firstNumber()) TypeInto(field, "5");
    Apply();
    for (const auto& [name, value] : PropsOf(tool_)) {
      if (value.Type() == com::VarType::R8) {
        EXPECT_TRUE(std::isfinite(value.ToDouble())) << name;
      }
      // A property that held "abc" may have become a number, such as the typed 5, but if it is
      // still text it must be exactly "abc".
      for (const auto& [k2, v2] : wrongTyped) {
        if (k2 == name && v2 == Variant("abc") && value.Type() == com::VarType::String) {
          EXPECT_EQ(value, v2) << name;
        }
      }
    }
    ShowOperationPanel(kind, tool_, false);
    // No properties at all: Apply names what is missing and writes nothing.
    sink_->Clear();
    Open(kind, {});
    if (CNumericEdit* field = firstNumber()) TypeInto(field, "5");
    Apply();
    EXPECT_LE(BoxTexts().size(), 1u);
    EXPECT_TRUE(PropsOf(tool_).empty());
    ShowOperationPanel(kind, tool_, false);
  }
}

}  // namespace
}  // namespace opdialogs::test
