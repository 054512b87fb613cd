// "&Add..." of the Tools Setup page: what the tool database's selection is given, the
// tools-set list window and its commands, and what the page takes back.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPushButton>

#include "NcPostApi.h"
#include "NcToolDbUiObj.h"
#include "SetupPages.h"
#include "ToolSetFixture.h"
#include "ToolSetListWindow.h"

namespace opdialogs::test {
namespace {

using com::Variant;
using nctooldbui::CNcToolDbUiObj;
using nctooldbui::ToolSelectionInputs;

// What the selection was given, and what it does while it runs.
struct Recorded {
  // Counts the calls, so a test can tell a selection that never opened from one that ran once.
  int runs = 0;
  nctooldbui::ToolSelectionContext context;
  std::string query;
  double blankSize = 0;
  // The geometry and the headers are taken while the selection runs, because the page has no list
  // window once Add is done.
  QRect window;
  std::vector<std::string> headers;
};

// Runs the page's Add command with the tool store replaced by a function that records its inputs.
// A test sets during_ to act as the user inside the selection, then presses Add through a sheet or
// directly on a page and looks at recorded_ and the page.
class ToolSetAddTest : public ToolSetTest {
 protected:
  ToolSetAddTest() {
    nctooldbui::RegisterNcToolDbUi();
    // The runner holds this fixture's address, so the destructor must put the previous runner back
    // before the fixture is gone.
    previous_ = nctooldbui::SetToolSelectionRunner(
        [this](CNcToolDbUiObj& o, const ToolSelectionInputs& in) {
          ++recorded_.runs;
          recorded_.context = o.Context();
          recorded_.query = in.query;
          recorded_.blankSize = in.blankSize;
          // The cast gives null for any other kind of widget, and the geometry and headers then
          // keep their initial values.
          if (auto* w =
                  qobject_cast<CToolsSetListDlg*>(nctooldbui::ToolSetListWidget(in.toolsSetList))) {
            recorded_.window = w->geometry();
            for (int c = 0; c < w->List()->columnCount(); ++c)
              recorded_.headers.push_back(w->List()->headerItem()->text(c).toStdString());
          }
          // Runs last, so what was recorded is the state before the test's own actions change the
          // window.
          if (during_) during_(in);
        });
  }
  ~ToolSetAddTest() override { nctooldbui::SetToolSelectionRunner(previous_); }
  // Presses "&Add..." on the page of a sheet run by the command.
  void AddOnCommand(int command, std::function<void(CSetupSheet&)> before = {}) {
    RunCommand(Make(), command, [&](CSetupSheet& s, int) {
      if (before) before(s);
      auto* page = s.FindPage<CToolSetPage>();
      const auto& titles = s.PageTitles();
      // The position of the page depends on which sheet the command opens, so it is looked up by
      // title. A sheet without that title uses its first page.
      const auto at = std::find(titles.begin(), titles.end(), std::string("Tool Setup"));
      s.SetActivePage(at == titles.end() ? 0 : static_cast<int>(at - titles.begin()));
      Click(page, toolset::kAdd);
      // The sheet is left by Cancel, so the tests can also check that Add alone changes nothing in
      // the drawing.
      s.PressCancel();
    });
  }
  Recorded recorded_;
  // Empty by default, in which case the selection only records. The tests' functions refer to
  // their local variables, so they are valid only until the test returns.
  std::function<void(const ToolSelectionInputs&)> during_;
  nctooldbui::ToolSelectionRunner previous_;
};

TEST_F(ToolSetAddTest, TheSingleSheetHandsOverTheToolSetsFactors) {
  auto set = JobWithTools(ThreeTools());
  set->SetPropertyByName("CAM_SpeedFactor", Variant(0.5));
  // A stored factor of zero is handed over as 1.0, while 0.5 and 0.29 go through as they are.
  set->SetPropertyByName("CAM_FeedFactor", Variant(0.0));
  set->SetPropertyByName("CAM_ZFeedFactor", Variant(0.29));
  AddOnCommand(4);
  ASSERT_EQ(recorded_.runs, 1);
  EXPECT_DOUBLE_EQ(recorded_.context.MachineSpeedOver, 0.5);
  EXPECT_DOUBLE_EQ(recorded_.context.MachineFeedOver, 1.0);
  EXPECT_DOUBLE_EQ(recorded_.context.MachineZFeedOver, 0.29);
  EXPECT_TRUE(sink_->Boxes().empty());
}

TEST_F(ToolSetAddTest, TheJobsMachineGivesTheLimits) {
  auto set = JobWithTools({});
  set->SetPropertyByName("CAM_CNCControl", Variant("LINUXCNC"));
  AddOnCommand(4);
  ASSERT_EQ(recorded_.runs, 1);
  // The expected limits are read from the control's own code system, so the test holds whatever
  // numbers that file carries.
  CGCodeSystem* system = gcGCodeSystemCreate(gcCodeSystemPath("LINUXCNC").string());
  ASSERT_NE(system, nullptr);
  EXPECT_DOUBLE_EQ(recorded_.context.MachineMaxFeed,
                   gcGetGCodeSystemProperty(system, "@FeedXYMax").ToDouble());
  EXPECT_DOUBLE_EQ(recorded_.context.MachineMaxZFeed,
                   gcGetGCodeSystemProperty(system, "@FeedZMax").ToDouble());
  EXPECT_DOUBLE_EQ(recorded_.context.MachineMaxSpeed,
                   gcGetGCodeSystemProperty(system, "@SpeedMax").ToDouble());
  gcGCodeSystemRelease(system);
}

TEST_F(ToolSetAddTest, TheWizardHandsOverThePartPageAndTheJobKind) {
  struct Case {
    bool withPart;  // the job has a part: no General page
    int32_t kind;   // the General page's job kind, else the Machine page's control kind
    const char* query;
  } cases[] = {{false, 1, "Q_LATHE_TOOLTYPES"},
               {true, 1, "Q_LATHE_TOOLTYPES"},
               {false, 0, "Q_MILL_TOOLTYPES"}};
  for (const auto& c : cases) {
    auto d = NewDrawing(true);
    auto store = CreateJobStore();
    // A job with a part is opened with command 1, whose sheet has no General page. The Machine
    // page's control kind then decides between the lathe and the mill query.
    if (c.withPart) {
      ASSERT_NE(JobStoreInsertPart(store, CreatePartObject()), nullptr);
    }
    // The record is cleared for each pass, because runs and headers would otherwise add up over
    // the cases.
    recorded_ = {};
    AddOnCommand(c.withPart ? 1 : 0, [&](CSetupSheet& s) {
      // The page is absent when the job has a part, so the pointer is tested first.
      if (auto* g = s.FindPage<CGeneralPage>()) g->m_nJobKind = c.kind;
      s.FindPage<CMachinePage>()->m_nControlKind = c.kind;
      auto* part = s.FindPage<CPartPage>();
      part->m_strMaterial = "Aluminum alloys, Wrought";
      part->m_dHardness = 95;
      // The blank's width is what arrives as the selection's blank size.
      part->m_dBlankWidth = 42;
    });
    ASSERT_EQ(recorded_.runs, 1);
    EXPECT_EQ(recorded_.query, c.query) << c.withPart;
    EXPECT_EQ(recorded_.context.StockMaterial, "Aluminum alloys, Wrought");
    EXPECT_DOUBLE_EQ(recorded_.context.Hardness, 95);
    EXPECT_DOUBLE_EQ(recorded_.blankSize, 42);
    app_->CloseDrawing(d);
  }
}

TEST_F(ToolSetAddTest, WithoutAPartTheNewPartsValuesAreUsedAndNoPartIsLeft) {
  auto set = JobWithTools({});
  auto d = app_->ActiveDrawing();
  // Taken before the command, to show at the end that the part used for the default values has
  // left no trace.
  const std::string state = UndoableState(*d);
  AddOnCommand(4);
  ASSERT_EQ(recorded_.runs, 1);
  // A new part made here tells which material and hardness to expect. Its graphic is deleted again
  // so that the comparison of states sees only what the command did.
  auto part = CreatePartObject();
  Variant material, hardness;
  GetPartProperty(part, "CAM_Material", material);
  GetPartProperty(part, "CAM_Hardness", hardness);
  part->GetGraphic()->Delete();
  EXPECT_EQ(recorded_.context.StockMaterial, material.ToString());
  EXPECT_DOUBLE_EQ(recorded_.context.Hardness, hardness.ToDouble());
  EXPECT_EQ(UndoableState(*d), state);
}

TEST_F(ToolSetAddTest, TheListWindowSitsOnThePagesListAndAnswersTheCommands) {
  auto page = Page(JobWithTools(ThreeTools()));
  struct Row {
    int32_t code;
    bool withArgument;
    std::optional<long> result;
  };
  std::vector<std::string> seen;
  // This runs inside the Click below, the only time when the page has a list window. Checks placed
  // after the Click would find none.
  during_ = [&](const ToolSelectionInputs& in) {
    auto* w = page->ToolsSetList();
    ASSERT_NE(w, nullptr);
    // 1111 with a tool without a number: appended after the largest number.
    auto tool = StoreTool({"New mill", -1, 8, 1000, 100});
    // The number -1 means none assigned yet. The tool takes 4, one above the largest in the set,
    // in the record as well as in the list's T# column.
    EXPECT_EQ(w->OnCommand(1111, {tool}), 1);
    ASSERT_EQ(w->m_ToolSet.tools.size(), 4u);
    EXPECT_EQ(w->m_ToolSet.tools.back()->ToolPlace, 4);
    EXPECT_EQ(w->List()->GetItemText(3, 1).toStdString(), "4");
    // Starts at a value no answer here gives, so the 4 must have been written through the pointer.
    // The return value only says that the command was handled.
    int32_t most = -5;
    EXPECT_EQ(w->OnCommand(2222, {nullptr, &most}), 1);
    EXPECT_EQ(most, 4);
    // The number to test is the third argument. 9 is above the largest number in the set and
    // answers 1, where 2 answers 0.
    EXPECT_EQ(w->OnCommand(3333, {nullptr, nullptr, 2}), 0);
    EXPECT_EQ(w->OnCommand(3333, {nullptr, nullptr, 9}), 1);
    EXPECT_EQ(w->OnCommand(4444, {nullptr, nullptr, 1}), 1);
    // Without its argument a command gives no answer at all, which is different from answering 0.
    // The unused code 5555 gives none either.
    for (int32_t code : {1111, 2222, 3333, 4444, 5555})
      EXPECT_EQ(w->OnCommand(code, {}), std::nullopt) << code;
    // An empty set answers 0 for the largest number.
    w->ClearTools();
    EXPECT_EQ(w->OnCommand(2222, {nullptr, &most}), 1);
    EXPECT_EQ(most, 0);
  };
  Click(page.get(), toolset::kAdd);
  ASSERT_EQ(recorded_.runs, 1);
  const QRect list = page->List()->geometry();
  // The window starts 5 pixels up and left of the page's list, is half as wide and 10 pixels
  // taller, so it overlaps the list by 5 pixels at top and bottom.
  EXPECT_EQ(recorded_.window,
            QRect(list.left() - 5, list.top() - 5, list.width() / 2, list.height() + 10));
  EXPECT_EQ(recorded_.headers, (std::vector<std::string>{"Description", "T#"}));
  EXPECT_EQ(page->ToolsSetList(), nullptr);
}

TEST_F(ToolSetAddTest, EnterInTheListWindowEditsTheSelectedToolsNumber) {
  auto page = Page(JobWithTools(ThreeTools()));
  // A failed ASSERT inside the function leaves only that function, and a selection that never ran
  // would check nothing. The flag makes the test notice both.
  bool ran = false;
  during_ = [&](const ToolSelectionInputs&) {
    auto* w = page->ToolsSetList();
    ASSERT_NE(w, nullptr);
    ran = true;
    // Nothing selected: Enter does nothing, and nothing closes.
    w->List()->clearSelection();
    // The key goes to the window and not to its list, so it is the window that has to turn Enter
    // into an edit.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    EXPECT_EQ(w->List()->ItemControl(), nullptr);
    common::ListCtrl_SetSelectedItem(w->List(), 1);
    QApplication::sendEvent(w, &enter);
    ASSERT_NE(w->List()->ItemControl(), nullptr);
    // Row 1 is the selected tool and column 1 is T#, so the number is edited and not the
    // description.
    EXPECT_EQ(w->List()->m_iItem, 1);
    EXPECT_EQ(w->List()->m_iSubItem, 1);
    w->List()->DeleteItemControl();
  };
  Click(page.get(), toolset::kAdd);
  EXPECT_TRUE(ran);
}

TEST_F(ToolSetAddTest, PickedToolsJoinTheListOnce) {
  auto page = Page(JobWithTools(ThreeTools()));
  during_ = [&](const ToolSelectionInputs& in) {
    auto window = nctooldbui::ToolSetListWindowOf(in.toolsSetList);
    ASSERT_NE(window, nullptr);
    // Both picks fill the tool pointer of the selection itself, one after the other. The two
    // different names at the end show that the list keeps a separate entry for each pick.
    auto& receiving = *in.tool;
    ASSERT_NE(receiving, nullptr);
    for (auto [name, dbId] : {std::pair{"Ball mill 4", 41}, std::pair{"Spot drill", 42}}) {
      receiving->SetName(name);
      // With -1 the page assigns the numbers itself: 4 and 5 after the three tools already there.
      receiving->SetPosition(-1);
      receiving->SetPropByName("CAM_ToolDBID", Variant(int32_t{dbId}));
      window->SendCommand(nctooldbui::kCmdToolApplied, receiving);
    }
  };
  Click(page.get(), toolset::kAdd);
  ASSERT_EQ(page->m_ToolSet.tools.size(), 5u);
  EXPECT_EQ(page->m_ToolSet.tools[3]->Name, "Ball mill 4");
  EXPECT_EQ(page->m_ToolSet.tools[3]->ToolPlace, 4);
  EXPECT_EQ(page->m_ToolSet.tools[4]->Name, "Spot drill");
  EXPECT_EQ(page->m_ToolSet.tools[4]->ToolPlace, 5);
  // The selection moves to the tool added last, at index 4.
  EXPECT_EQ(common::ListCtrl_GetFirstSelectedItem(page->List()), 4);
  EXPECT_EQ(page->List()->GetItemCount(), 5);
  EXPECT_TRUE(sink_->Boxes().empty());
}

// Whatever the selection did, Cancel of the sheet leaves the drawing as it was and not
// marked changed: closing it afterwards asks nothing and saves nothing.
TEST_F(ToolSetAddTest, CancelAfterAddLeavesTheDrawingUnchangedAndUnmarked) {
  for (const bool picks : {false, true}) {
    SCOPED_TRACE(picks ? "a tool picked" : "nothing picked");
    JobWithTools(ThreeTools());
    auto d = app_->ActiveDrawing();
    // Making the job has already changed the drawing, so the mark is cleared before the command to
    // make a new one visible.
    d->SetModified(false);
    const std::string state = host::testing::Snapshot(*d);
    during_ = [&](const ToolSelectionInputs& in) {
      if (!picks) return;
      auto window = nctooldbui::ToolSetListWindowOf(in.toolsSetList);
      ASSERT_NE(window, nullptr);
      (*in.tool)->SetName("Ball mill 4");
      (*in.tool)->SetPropByName("CAM_ToolDBID", Variant(int32_t{41}));
      window->SendCommand(nctooldbui::kCmdToolApplied, *in.tool);
    };
    AddOnCommand(4);
    EXPECT_FALSE(d->Modified());
    EXPECT_EQ(host::testing::Snapshot(*d), state);
    app_->CloseDrawing(d);
  }
}

TEST_F(ToolSetAddTest, ADatabaseThatCannotBeOpenedIsNamed) {
  auto page = Page(JobWithTools(ThreeTools()));
  // Plain text takes the place of the database. The runner is then not called, one message names
  // the file, and the page keeps its three tools.
  std::ofstream(data_.Dir() / "tools.db") << "this is no database";
  Click(page.get(), toolset::kAdd);
  EXPECT_EQ(recorded_.runs, 0);
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_NE(sink_->Boxes()[0].request.text.find("tools.db"), std::string::npos);
  EXPECT_NE(sink_->Boxes()[0].request.text.find("could not be opened"), std::string::npos);
  EXPECT_EQ(page->m_ToolSet.tools.size(), 3u);
}

}  // namespace
}  // namespace opdialogs::test
