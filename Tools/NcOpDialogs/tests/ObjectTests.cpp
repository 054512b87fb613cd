// The setup object: creation, its nine commands, their enabled states, Run, Initialize and
// Terminate, and the number and keyboard services.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "Numbers.h"
#include "OpDialogsTexts.h"
#include "RecordingTool.h"
#include "ScriptedHost.h"
#include "StoreAccess.h"

namespace opdialogs::test {
namespace {

using com::Variant;

// Tests the setup object as a host would use it, creating it through the object factory by one of
// its registered names. Some tests call its methods directly, the status tests load it into a
// second application and poll its commands, and the last two drive it from a scripted host with
// menus and keys. Initialize, Terminate and the keyboard hook change state of the whole module:
// the help router, the module's application and the current command id. A test that sets any of
// these therefore has to undo it, or the next one starts from what it left.
std::shared_ptr<CCNcOpDialogs> Make(const char* name = kProgId) {
  return com::ObjectFactory::Instance().CreateAs<CCNcOpDialogs>(name);
}

class ObjectTest : public DialogsTest {};

TEST_F(ObjectTest, IsCreatedByBothProgIdsAndTheClassId) {
  for (const char* name : {kProgId, kVersionIndependentProgId, kClsid}) {
    auto o = Make(name);
    ASSERT_NE(o, nullptr) << name;
    // The class id is spelled out rather than taken from kClsid, so a change of the constant fails
    // here even though creation by it would still work.
    EXPECT_EQ(o->ClassID(), "{8904B609-592C-4495-83EE-6C8515A766D5}");
    EXPECT_EQ(o->Description(), "Kelvor CAM setup");
  }
}

TEST_F(ObjectTest, ToolInfoHasTheNineCommandsInTheirShapes) {
  Variant names, captions, prompts, tips, enabled, updates;
  ASSERT_EQ(Make()->GetToolInfo(names, captions, prompts, tips, enabled, updates), 9);
  const char* expectedNames[] = {"&CAM|Start CAM &Job...",
                                 "&CAM|&Settings|Setup &Wizard...",
                                 "&CAM|&Settings|   &Machine Setup",
                                 "&CAM|&Settings|   &G-Code Generation Setup",
                                 "&CAM|&Settings|   &Tool Set Setup",
                                 "&CAM|&Settings|   &Part Setup",
                                 "&CAM|&Settings|   3&D Modeling Setup",
                                 "&Help|Abou&t Kelvor CAM Help",
                                 "&Help|&Kelvor CAM Help"};
  const char* contexts[] = {"1010", "1010", "1030", "1027", "1054", "1041", "1003", "1030", "1030"};
  // Checked before the loop, which reads entries 0 to 8 without a bounds test of its own.
  ASSERT_EQ(names.ArrayRef().size(), 9u);
  for (const auto* a : {&captions, &prompts}) {
    // Captions and prompts are tables of nine rows and two columns with inclusive bounds 0 to 8
    // and 0 to 1. Column 0 holds the text, column 1 the fixed word "CAMSettings" for captions and
    // the context number, as text, for prompts.
    ASSERT_EQ(a->DimCount(), 2);
    EXPECT_EQ(a->LBound(0), 0);
    EXPECT_EQ(a->LBound(1), 0);
    EXPECT_EQ(a->UBound(0), 8);
    EXPECT_EQ(a->UBound(1), 1);
  }
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(names.At(i).ToString(), expectedNames[i]);
    EXPECT_EQ(captions.At(i, 1).ToString(), "CAMSettings");
    EXPECT_EQ(prompts.At(i, 1).ToString(), contexts[i]) << i;
    EXPECT_EQ(enabled.At(i).ToI4(), 1);
    EXPECT_EQ(updates.At(i).ToI4(), 1);
  }
  EXPECT_EQ(captions.At(0, 0).ToString(), "Start CAM &Job...");
  EXPECT_EQ(prompts.At(2, 0).ToString(), "Edit CAM Machining settings");
  EXPECT_EQ(tips.At(7).ToString(), "About Kelvor CAM");
}

// The states of the nine commands as the host polls them, command 0 first.
class StatusTest : public DialogsTest {
 protected:
  // The commands live in a host of their own that shows the store's active drawing.
  void Load() {
    object_ = Make();
    ASSERT_EQ(tools_->Tools().Load(object_, "NcOpDialogs"), 9);
  }
  host::ToolPtr Command(int i) {
    // The second application does not follow the first by itself, so the active drawing is handed
    // over before each lookup. This also passes on a null drawing after a close.
    tools_->SetActiveDrawing(app_->ActiveDrawing());
    for (int32_t k = 0; k < tools_->Tools().Count(); ++k) {
      auto t = tools_->Tools().Item(k);
      // Both the object and the index must match. Null comes back when the object was not loaded,
      // so Load has to run first.
      if (t->Command() == object_ && t->CommandIndex() == i) return t;
    }
    return nullptr;
  }
  // Gives one character per command, command 0 at the left: "011111111" means that only Start CAM
  // Job is disabled. Polling in this order matters, because command 0 goes first.
  std::string States() {
    std::string s;
    for (int i = 0; i < 9; ++i) s += tools_->Tools().Poll(Command(i)) ? '1' : '0';
    return s;
  }
  std::shared_ptr<host::Application> tools_ = host::Application::Create();
  std::shared_ptr<CCNcOpDialogs> object_;
};

TEST_F(StatusTest, FollowTheDrawingAndTheJob) {
  Load();
  // Command 3 before command 0 was ever polled.
  NewDrawing();
  // Command 3 answers disabled on a fresh drawing until command 0 has been polled. States then
  // polls 0 first, and the same drawing gives nine ones.
  EXPECT_FALSE(tools_->Tools().Poll(Command(3)));
  EXPECT_EQ(States(), "111111111");
  auto d = app_->ActiveDrawing();
  auto store = CreateJobStore();
  auto part = CreatePartObject();
  // A part in the store is what makes a job here, and it turns off command 0 alone.
  ASSERT_NE(JobStoreInsertPart(store, part), nullptr);
  EXPECT_EQ(States(), "011111111");
  // A TileMode of 0 disables all nine although the job is still in the store.
  d->Properties().Set("TileMode", Variant(int16_t{0}));
  EXPECT_EQ(States(), "000000000");
  app_->CloseDrawing(d);
  EXPECT_EQ(States(), "000000000");
  // The host polls repeatedly, so a message box from a status check would come back again and
  // again.
  EXPECT_TRUE(sink_->Boxes().empty());
}

TEST_F(StatusTest, WithoutADrawingFromTheStartAllAreDisabledWithoutAnError) {
  // No drawing was ever opened: no store and no "TileMode" to read.
  Load();
  ASSERT_EQ(app_->ActiveDrawing(), nullptr);
  for (int i = 0; i < 9; ++i) {
    // Starts as true, so a false afterwards must have been set by the call.
    bool enabled = true, checked = false;
    // Called on the object directly and not through Poll, so that an exception would surface in
    // this test.
    EXPECT_NO_THROW(object_->UpdateToolStatus(Command(i), enabled, checked)) << i;
    EXPECT_FALSE(enabled) << i;
  }
  EXPECT_EQ(States(), "000000000");
  EXPECT_TRUE(sink_->Boxes().empty());
  // The first drawing then enables them: nothing of the empty start sticks.
  NewDrawing();
  EXPECT_EQ(States(), "111111111");
}

TEST_F(StatusTest, WithoutTheStoreClassAllAreDisabled) {
  Load();
  NewDrawing();
  // Replaces the store class with a factory that yields null for as long as this object lives. It
  // must stay in scope until the states have been read.
  com::ObjectFactory::ScopedRegistration none(jobstore::progid::kNcJobStore,
                                              jobstore::clsid::kNcJobStore,
                                              [] { return std::shared_ptr<com::Object>(); });
  EXPECT_EQ(States(), "000000000");
}

TEST_F(ObjectTest, RunAnswersTrueAndShowsAboutOrNothing) {
  NewDrawing();
  auto o = Make();
  auto tool = [&](int index) {
    return std::make_shared<host::Tool>(app_, 1, index, host::CommandInfo{}, o);
  };
  EXPECT_TRUE(o->Run(tool(7)));
  ASSERT_EQ(sink_->Boxes().size(), 1u);
  EXPECT_EQ(sink_->Boxes()[0].request.title, "About Kelvor CAM");
  EXPECT_EQ(sink_->Boxes()[0].request.text, "Kelvor CAM Version " + std::string(KCAM_TEST_VERSION));
  sink_->Clear();
  // Index 10 lies beyond the nine commands, 0 to 8. Run still answers true, and shows nothing.
  EXPECT_TRUE(o->Run(tool(10)));
  EXPECT_TRUE(sink_->Boxes().empty());
}

TEST_F(ObjectTest, WithoutADrawingTheSetupsSayWhyOnce) {
  auto o = Make();
  for (int index : {2, 3, 4, 5, 6}) {
    // Cleared for each command, so that the comparison with a one-element list proves a single
    // message per run.
    sink_->Clear();
    EXPECT_TRUE(o->Run(std::make_shared<host::Tool>(app_, 1, index, host::CommandInfo{}, o)));
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{"There is no active drawing."}) << index;
    EXPECT_EQ(sink_->Boxes()[0].request.title, "Kelvor CAM Setup");
  }
}

TEST_F(ObjectTest, InitializeRegistersTheRouterAndTerminateRemovesIt) {
  NewDrawing();
  auto o = Make();
  auto tool = std::make_shared<host::Tool>(app_, 1, 0, host::CommandInfo{}, o);
  EXPECT_TRUE(o->Initialize(tool));
  EXPECT_TRUE(HelpRouterRegistered());
  EXPECT_EQ(ModuleApplication(), app_);
  o->Terminate(tool);
  EXPECT_FALSE(HelpRouterRegistered());
  EXPECT_FALSE(o->HasCachedPages());
  // Terminate must leave the object fit to be initialized again.
  EXPECT_TRUE(o->Initialize(tool));
  EXPECT_TRUE(HelpRouterRegistered());
  o->Terminate(tool);

  // An object that is no host tool registers nothing.
  std::vector<Variant> args{Variant(std::static_pointer_cast<com::Object>(Make()))};
  EXPECT_THROW(o->Invoke("Initialize", com::InvokeKind::Method, args), com::ComError);
  EXPECT_FALSE(HelpRouterRegistered());
  EXPECT_EQ(ModuleApplication(), nullptr);
}

TEST_F(ObjectTest, NumbersFollowTheCommonLibrary) {
  auto o = Make();
  // The decimal character is global to the common library, so it is saved here and put back below.
  // The late-bound "1.25" also needs the point again.
  const char saved = common::g_SysVars.chDecimalPoint;
  common::g_SysVars.chDecimalPoint = ',';
  double v = 0;
  EXPECT_EQ(o->GetDoubleFromString("2,5", v), com::S_OK);
  EXPECT_DOUBLE_EQ(v, 2.5);
  // A known value shows that a failed conversion leaves the output alone.
  v = 7;
  EXPECT_EQ(o->GetDoubleFromString("abc", v), com::E_FAIL);
  EXPECT_EQ(v, 7);
  for (double x : {2.5, 1.0 / 3.0, -1234.5678}) {
    std::string text, expected;
    ASSERT_EQ(o->GetStringFromDouble(x, text), com::S_OK);
    // The expected text comes from the library under the same comma setting, so the object may add
    // no formatting of its own, even for 1/3.
    common::DoubleToString(x, expected, -1);
    EXPECT_EQ(text, expected);
  }
  common::g_SysVars.chDecimalPoint = saved;

  // Late-bound, as the operation commands call them.
  std::vector<Variant> args{Variant("abc"), Variant()};
  // What the typed call reports as E_FAIL arrives as an exception when the method is invoked by
  // name.
  EXPECT_THROW(o->Invoke("GetDoubleFromString", com::InvokeKind::Method, args), com::ComError);
  args = {Variant("1.25"), Variant()};
  o->Invoke("GetDoubleFromString", com::InvokeKind::Method, args);
  // The result travels back through the second argument, which went in as an empty Variant.
  EXPECT_EQ(args[1], Variant(1.25));
}

TEST(KeyboardHookTest, KeysReachTheHookedCommandUntilItIsReleased) {
  EnsureApplication();
  RegisterComponents();
  host::testing::ScriptedHost host;
  host.NewDrawing();
  host.SetView(200, 100, 1.0);
  const host::WindowHandle view = host.Host().ShowView(host.Host().ActiveView());
  auto o = com::ObjectFactory::Instance().CreateAs<CCNcOpDialogs>(kProgId);
  auto tool = std::make_shared<host::Tool>(host.AppPtr(), 1, 0, host::CommandInfo{}, o);
  ASSERT_TRUE(o->Initialize(tool));
  auto first = std::make_shared<host::testing::RecordingTool>(host::testing::RecordingToolConfig{});
  auto second =
      std::make_shared<host::testing::RecordingTool>(host::testing::RecordingToolConfig{});
  ASSERT_EQ(o->SetKeyboardHook(first, 77), com::S_OK);
  EXPECT_EQ(CurrentCamCommandId(), 77);
  // Taken while the hook holds the tool. A lower count after the second hook proves that the
  // reference to the first was given up, not just that keys go elsewhere.
  const long held = first.use_count();
  host.Key(host::kVkReturn, true, view);
  // Looks for a recorded call that begins with this text, since rfind at position 0 is a prefix
  // test. 13 is the key code of Return.
  EXPECT_NE(std::find_if(
                first->Calls().begin(), first->Calls().end(),
                [](const std::string& c) { return c.rfind("UpdatePropertiesStatus(13", 0) == 0; }),
            first->Calls().end());
  // A second command releases the first.
  ASSERT_EQ(o->SetKeyboardHook(second, 78), com::S_OK);
  EXPECT_LT(first.use_count(), held);
  EXPECT_EQ(CurrentCamCommandId(), 78);
  // A null tool with id 0 releases the hook. The call count taken next must not grow when Return
  // is pressed again.
  ASSERT_EQ(o->SetKeyboardHook(nullptr, 0), com::S_OK);
  EXPECT_EQ(CurrentCamCommandId(), 0);
  const size_t calls = second->Calls().size();
  host.Key(host::kVkReturn, true);
  EXPECT_EQ(second->Calls().size(), calls);
  o->Terminate(tool);
}

}  // namespace
}  // namespace opdialogs::test

namespace opdialogs::test {
namespace {

TEST(HostMenuTest, TheHostShowsTheCommandsInTheCamAndHelpMenus) {
  EnsureApplication();
  RegisterComponents();
  host::testing::ScriptedHost host;
  ASSERT_EQ(host.Register(kProgId), 9);
  for (const char* path :
       {"&CAM|Start CAM &Job...", "&CAM|&Settings|Setup &Wizard...",
        "&CAM|&Settings|   &Machine Setup", "&CAM|&Settings|   3&D Modeling Setup",
        "&Help|Abou&t Kelvor CAM Help", "&Help|&Kelvor CAM Help"})
    EXPECT_NE(host.App().Tools().Find(path), nullptr) << path;
  auto about = host.App().Tools().Find("&Help|Abou&t Kelvor CAM Help");
  ASSERT_NE(about, nullptr);
  // The caption is shorter than the menu path: it comes from the caption table, while the path
  // comes from the names.
  EXPECT_EQ(about->Info().caption, "Abou&t Kelvor CAM");
  // The context text "1030" of row 7 has become a number in the host's command info.
  EXPECT_EQ(about->Info().helpId, 1030);
  EXPECT_TRUE(HelpRouterRegistered());
  host.Exit();
  EXPECT_FALSE(HelpRouterRegistered());
  // The module's application pointer is shared by all tests in the process, so it is cleared
  // before this host goes out of scope.
  SetModuleApplication(nullptr);
}

}  // namespace
}  // namespace opdialogs::test
