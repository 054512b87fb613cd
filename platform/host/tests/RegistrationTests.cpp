// Tools registered from GetToolInfo: the array shapes the commands use, menu-path
// look-up, and registrations the host refuses.
#include <gtest/gtest.h>

#include "InteractiveFixture.h"

namespace host::testing {
namespace {

using com::Variant;

Variant List(std::vector<Variant> v) { return Variant(std::move(v)); }

// A two-dimensional array from rows of values: rows[i][j] at (lb0 + i, lb1 + j).
Variant Grid(const std::vector<std::vector<Variant>>& rows) {
  // The width is taken from the first row, so there must be at least one row and no later row may
  // be longer.
  Variant a = Variant::Array2(static_cast<int32_t>(rows.size()), static_cast<int32_t>(rows[0].size()));
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < rows[i].size(); ++j) a.At(static_cast<int32_t>(i), static_cast<int32_t>(j)) = rows[i][j];
  return a;
}

// What the host's Tool must hold after registration. The help context is a number here even where
// the command hands it over as text.
struct Expect {
  std::string path, caption, group;
  int32_t order;
  std::string prompt;
  int32_t help;
};

// One registration and its outcome. The number of expected entries is also the answer Register
// must give, and their order is the command index.
struct ShapeCase {
  const char* part;
  RecordingToolConfig config;
  std::vector<Expect> expected;
};

// Each case starts from a plain configuration and replaces just the arrays whose shape it is
// about. The menu paths differ between cases because they all end up in one host.
std::vector<ShapeCase> ShapeCases() {
  std::vector<ShapeCase> cases;
  // One-dimensional arrays of two elements; StatusPrompts (0..1, 0..0).
  cases.push_back({"offset", OneCommand("&CAM|&Contours|&Offset", "&Offset", "Create CAM Contour Offset", "1038"),
                   {{"&CAM|&Contours|&Offset", "&Offset", "", 0, "Create CAM Contour Offset", 1038}}});
  {
    // StatusPrompts (0..0, 0..1), the help context with a leading blank.
    RecordingToolConfig c = OneCommand("&CAM|&Contours|&By Chain", "&By Chain", "Create CAM contour By Chain", "");
    // The prompt and its help context lie side by side in one row, and the text " 1013" must be
    // read as the number 1013.
    c.prompts = Grid({{Variant("Create CAM contour By Chain"), Variant(" 1013")}});
    cases.push_back({"chain", c, {{"&CAM|&Contours|&By Chain", "&By Chain", "", 0, "Create CAM contour By Chain", 1013}}});
  }
  {
    // CommandNames (0..1, 0..4), MenuCaptions (0..1, 0..2): one command read along (0, k).
    RecordingToolConfig c = OneCommand("", "", "Create CAM contour by join polyline", "1014");
    // Only cell (0, 0) holds a path. The remaining cells are empty and must not be taken for more
    // commands or for an empty menu path.
    c.names = Grid({{Variant("&CAM|&Contours|&Join Polyline"), {}, {}, {}, {}}, {{}, {}, {}, {}, {}}});
    // The caption is at (0, 0), the group at (0, 1) and the order at (0, 2), where an empty cell
    // means order 0.
    c.captions = Grid({{Variant("&Join Polyline"), Variant("&Join Polyline"), {}}, {{}, {}, {}}});
    cases.push_back({"join", c,
                     {{"&CAM|&Contours|&Join Polyline", "&Join Polyline", "&Join Polyline", 0,
                       "Create CAM contour by join polyline", 1014}}});
  }
  {
    // MenuCaptions (0..2, 0..0): caption, group and order down the first dimension.
    RecordingToolConfig c = OneCommand("&CAM|&Functions|&Chain-Offset Milling", "", "Start Chain-Offset Milling function", "1032");
    // With one command and three rows, the rows are the fields. Read command first, this array
    // would give the caption alone and lose the group and the order 600.
    c.captions = Grid({{Variant("&Chain-Offset Milling")}, {Variant("CAM Functions")}, {Variant(int16_t{600})}});
    cases.push_back({"chain milling", c,
                     {{"&CAM|&Functions|&Chain-Offset Milling", "&Chain-Offset Milling", "CAM Functions", 600,
                       "Start Chain-Offset Milling function", 1032}}});
  }
  {
    RecordingToolConfig c = OneCommand("&CAM|Si&mulations|Simul&ator", "", "Start Simulator", "1047");
    // Same layout as before, but the order comes as the text "200" and must still arrive as the
    // number 200.
    c.captions = Grid({{Variant("Simul&ator")}, {Variant("CAM Simulations")}, {Variant("200")}});
    cases.push_back({"simulator", c,
                     {{"&CAM|Si&mulations|Simul&ator", "Simul&ator", "CAM Simulations", 200, "Start Simulator", 1047}}});
  }
  {
    // Two commands, MenuCaptions 2 x 2 read command first.
    RecordingToolConfig c;
    c.count = 2;
    c.names = List({Variant("&CAM|&G-code|Sa&ve"), Variant("&CAM|&G-code|L&oad")});
    // With two commands a 2 x 2 array could be read either way. Row i belongs to command i; the
    // other reading would make "L&oad" the group of the save command.
    c.captions = Grid({{Variant("Sa&ve"), Variant("CAMDNC")}, {Variant("L&oad"), Variant("CAMDNC")}});
    // One help context is text and the other an integer, because the type may change from command
    // to command within an array.
    c.prompts = Grid({{Variant("Save G-code to a file"), Variant("1020")},
                      {Variant("Load G-code from a file"), Variant(int32_t{1021})}});
    c.tips = List({Variant("Save G-code to a file"), Variant("Load G-code from a file")});
    // The enabled flags may be mixed as well: a boolean for the first command and the integer 1
    // for the second.
    c.enabled = List({Variant(true), Variant(int16_t{1})});
    c.wants = List({Variant(false), Variant(false)});
    cases.push_back({"G-code", c,
                     {{"&CAM|&G-code|Sa&ve", "Sa&ve", "CAMDNC", 0, "Save G-code to a file", 1020},
                      {"&CAM|&G-code|L&oad", "L&oad", "CAMDNC", 0, "Load G-code from a file", 1021}}});
  }
  {
    // Nine commands, 9 x 2 arrays, help contexts written with "%d".
    RecordingToolConfig c;
    c.count = 9;
    std::vector<std::vector<Variant>> names, captions, prompts;
    std::vector<Expect> expected;
    for (int i = 0; i < 9; ++i) {
      // The path counts from 1 and the caption from 0, so path "Setting &1" goes with caption
      // "Setting 0" and help 1050. Mixing up path and caption, or being one row off, therefore
      // shows.
      std::string path = "&CAM|&Settings|Setting &" + std::to_string(i + 1);
      // The second column stays empty; only column 0 of the names carries a path.
      names.push_back({Variant(path), Variant()});
      captions.push_back({Variant("Setting " + std::to_string(i)), Variant("CAMSettings")});
      prompts.push_back({Variant("Prompt " + std::to_string(i)), Variant(std::to_string(1050 + i))});
      expected.push_back({path, "Setting " + std::to_string(i), "CAMSettings", 0, "Prompt " + std::to_string(i), 1050 + i});
    }
    c.names = Grid(names);
    c.captions = Grid(captions);
    c.prompts = Grid(prompts);
    cases.push_back({"settings", c, expected});
  }
  return cases;
}

// All cases register in the same host without clearing it, so each one is also read while the
// tools of the earlier ones are present.
TEST_F(InteractiveHostTest, ArrayShapesOfTheCommandsRegisterTheirCommands) {
  for (auto& c : ShapeCases()) {
    SCOPED_TRACE(c.part);
    auto tool = std::make_shared<RecordingTool>(c.config);
    // The number of registered commands must be right before the look-ups below mean anything,
    // hence the assertion that stops the test.
    ASSERT_EQ(host.Register(tool, c.part), static_cast<int32_t>(c.expected.size()));
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const Expect& e = c.expected[i];
      ToolPtr t = host.App().Tools().Find(e.path);
      ASSERT_TRUE(t) << e.path;
      EXPECT_EQ(t->MenuText(0), e.path);
      // The index counts within one registration, not across the host: the two G-code commands are
      // 0 and 1 although other tools came before them.
      EXPECT_EQ(t->CommandIndex(), static_cast<int32_t>(i));
      EXPECT_EQ(t->Info().caption, e.caption);
      EXPECT_EQ(t->Info().group, e.group);
      EXPECT_EQ(t->Info().order, e.order);
      EXPECT_EQ(t->Info().prompt, e.prompt);
      EXPECT_EQ(t->Info().helpId, e.help);
      // All tools of one registration lead back to the same command object, which tells them apart
      // by index or menu path.
      EXPECT_EQ(t->Command(), tool);
      EXPECT_GT(t->ID(), 0);
    }
  }
  // Identifiers are unique.
  std::set<int32_t> ids;
  // The set drops duplicates, so equal sizes mean that no identifier occurs twice.
  for (int32_t i = 0; i < host.App().Tools().Count(); ++i) ids.insert(host.App().Tools().Item(i)->ID());
  EXPECT_EQ(static_cast<int32_t>(ids.size()), host.App().Tools().Count());
}

TEST_F(InteractiveHostTest, MenuPathsMatchExactlyAndLineBreaksStandForBars) {
  auto offset = AddOffset();
  // The blanks before "&CNC Setup" are part of the level. They must be kept on registration and
  // given again on look-up.
  AddTool(OneCommand("&CAM|&Settings|   &CNC Setup", "&CNC Setup", "CNC setup", "1060"), "setup");
  Tools& tools = host.App().Tools();
  int32_t id = tools.FindToolID("&CAM|&Contours|&Offset");
  EXPECT_GT(id, 0);
  // Both "\n" and "\r\n" count as one separator, so the pair must not produce an empty level in
  // between.
  EXPECT_EQ(tools.FindToolID("&CAM\n&Contours\n&Offset"), id);
  EXPECT_EQ(tools.FindToolID("&CAM\r\n&Contours\r\n&Offset"), id);
  // Ampersands and letter case are part of the path, so leaving one out or changing case finds
  // nothing.
  EXPECT_EQ(tools.FindToolID("&CAM|&Contours|Offset"), 0);
  EXPECT_EQ(tools.FindToolID("&cam|&contours|&offset"), 0);
  EXPECT_GT(tools.FindToolID("&CAM|&Settings|   &CNC Setup"), 0);
  EXPECT_EQ(tools.FindToolID("&CAM|&Settings|&CNC Setup"), 0);
  EXPECT_EQ(tools.Item("&CAM|&Contours|&Offset")->ID(), id);
  // FindToolID answers 0 for an unknown path, while Item throws, so callers that are not sure of
  // the path use the former.
  EXPECT_THROW(tools.Item("&CAM|&Contours|Offset"), com::ComError);
  // The host's selection tool.
  EXPECT_EQ(tools.SelectionTool()->MenuText(0), "Edit|Select");
  EXPECT_EQ(tools.Current(), tools.SelectionTool());
  EXPECT_GT(tools.SelectionTool()->ID(), 0);
  // By name, under every name the commands use for the identifier.
  for (const char* name : {"ID", "id", "ToolID", "ToolIdentity", "Number"})
    EXPECT_EQ(tools.ByID(id)->Get(name).ToI4(), id) << name;
  EXPECT_EQ(tools.ByID(id)->Get("Application").ToObject(), host.AppPtr());
  EXPECT_FALSE(tools.RunToolByID(987654));
  // The palette's roles by name: a tool identifier by path, a run by identifier.
  auto byName = host.App().Get("Tools").ToObject();
  // The same look-up through the call-by-name route, where arguments and answers travel as
  // variants.
  EXPECT_EQ(byName->Call("FindToolID", {Variant("&CAM\n&Contours\n&Offset")}).ToI4(), id);
  EXPECT_EQ(byName->Call("FindToolID", {Variant("&CAM|&Contours|Offset")}).ToI4(), 0);
  EXPECT_TRUE(byName->Call("RunToolByID", {Variant(id)}).ToBool());
  EXPECT_TRUE(offset->Running());
  EXPECT_FALSE(byName->Call("RunToolByID", {Variant(int32_t{987654})}).ToBool());
}

TEST_F(InteractiveHostTest, BadRegistrationsAreLeftOutWithOneLineEach) {
  // This tool has to be there first, because the case "Bad.Twice" needs its menu path to be taken.
  AddOffset();
  // Starts from a configuration and applies one change, so that a refusal can be traced to that
  // change alone.
  auto bad = [](std::function<void(RecordingToolConfig&)> change) {
    RecordingToolConfig c = OneCommand("&CAM|&Bad|&Tool", "&Tool", "Bad", "1");
    change(c);
    return c;
  };
  struct Case {
    const char* name;
    RecordingToolConfig config;
    const char* reason;
  };
  // Five characters of "&CAM|" and 1995 of filling make a path of 2000 characters.
  std::string longPath = "&CAM|" + std::string(1995, 'x');
  std::vector<Case> cases = {
      {"Bad.Zero", bad([](auto& c) { c.count = 0; }), "0 commands"},
      {"Bad.TooMany", bad([](auto& c) { c.count = 300; }), "300 commands"},
      {"Bad.Short", bad([](auto& c) { c.count = 3; }), "fewer than 3"},
      {"Bad.Empty", bad([](auto& c) { c.names = List({Variant(""), Variant()}); }), "empty menu path"},
      {"Bad.Level", bad([](auto& c) { c.names = List({Variant("&CAM||X"), Variant()}); }), "empty level"},
      {"Bad.Control", bad([](auto& c) { c.names = List({Variant("&CAM|\tX"), Variant()}); }), "control character"},
      {"Bad.Long", bad([&](auto& c) { c.names = List({Variant(longPath), Variant()}); }), "longer than"},
      {"Bad.Twice", bad([](auto& c) { c.names = List({Variant("&CAM|&Contours|&Offset"), Variant()}); }),
       "registered already"},
      {"Bad.Refuses", bad([](auto& c) { c.initializeAnswer = false; }), "Initialize answered false"},
      {"Bad.Throws", bad([](auto& c) { c.throwIn = {"Initialize"}; }), "Initialize failed"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, because the test counts exactly one error line per registration.
    host.ClearLog();
    // Taken before registering, so that an entry left behind by a refused registration would show
    // as a higher count.
    int32_t before = host.App().Tools().Count();
    auto tool = std::make_shared<RecordingTool>(c.config);
    EXPECT_EQ(host.Register(tool, c.name), 0);
    EXPECT_EQ(host.App().Tools().Count(), before);
    auto errors = host.Entries("error");
    ASSERT_EQ(errors.size(), 1u);
    const std::string& line = errors[0];
    // Searching backwards from position 0 can match only at the start, so the line must begin with
    // the name of the tool.
    EXPECT_EQ(line.rfind(c.name, 0), 0u) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
  }
  // The refused duplicate must not have removed or replaced the tool that already owned the path.
  EXPECT_GT(host.App().Tools().FindToolID("&CAM|&Contours|&Offset"), 0);
  EXPECT_EQ(host.App().Tools().FindToolID("&CAM|&Bad|&Tool"), 0);
}

TEST_F(InteractiveHostTest, ClassesRegisteredByProgIdLoadInRegistrationOrder) {
  com::ObjectFactory::ScopedRegistration a("Test.ToolA", "", [] {
    return std::make_shared<RecordingTool>(OneCommand("&CAM|&A", "&A", "A", "1"));
  });
  com::ObjectFactory::ScopedRegistration b("Test.ToolB", "", [] {
    return std::make_shared<RecordingTool>(OneCommand("&CAM|&B", "&B", "B", "2"));
  });
  // B goes before A, the reverse of both the alphabet and the order of the factories above, so the
  // result can follow only from these calls.
  RegisterToolClass("Test.ToolB");
  RegisterToolClass("Test.ToolA");
  // Has no factory. It must cost one error line and not keep the other two classes from loading.
  RegisterToolClass("Test.Missing");
  host.App().Tools().LoadRegistered();
  Tools& tools = host.App().Tools();
  ASSERT_GT(tools.FindToolID("&CAM|&A"), 0);
  // B loaded first and so has the lower identifier.
  EXPECT_LT(tools.FindToolID("&CAM|&B"), tools.FindToolID("&CAM|&A"));
  auto errors = host.Entries("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Test.Missing", 0), 0u);
  // Loading again loads nothing twice.
  int32_t count = tools.Count();
  tools.LoadRegistered();
  EXPECT_EQ(tools.Count(), count);
}

// A host whose commands ended (its window closed) leaves no ended tool behind, and a later
// one loads every registered class afresh: its tools are new objects, and they run.
TEST_F(InteractiveHostTest, AfterTheCommandsEndedTheRegisteredClassesLoadAfreshAndRun) {
  // Keeps every object the factory made, so that the ended one and its successor can be compared.
  // It is declared before the factory registration, which refers to it, and so outlives it.
  std::vector<std::shared_ptr<RecordingTool>> made;
  com::ObjectFactory::ScopedRegistration a("Test.Again", "", [&] {
    made.push_back(std::make_shared<RecordingTool>(OneCommand("&CAM|&Again", "&Again", "Again", "1")));
    return made.back();
  });
  RegisterToolClass("Test.Again");
  Tools& tools = host.App().Tools();
  tools.LoadRegistered();
  const int32_t first = tools.FindToolID("&CAM|&Again");
  ASSERT_GT(first, 0);
  const int32_t count = tools.Count();
  tools.TerminateAll();
  EXPECT_EQ(tools.FindToolID("&CAM|&Again"), 0);
  // One entry fewer: the command's tool has gone, while the host's own selection tool remains.
  EXPECT_EQ(tools.Count(), count - 1);
  tools.LoadRegistered();
  const int32_t again = tools.FindToolID("&CAM|&Again");
  ASSERT_GT(again, 0);
  // The identifier is not used again, so a number kept from before the end cannot reach the new
  // tool.
  EXPECT_NE(again, first);
  EXPECT_EQ(tools.Count(), count);
  ASSERT_EQ(made.size(), 2u);
  // The path must lead to the second object. The first stays alive in the vector and would show as
  // running if the host had kept a link to it.
  ASSERT_TRUE(host.Run("&CAM|&Again"));
  EXPECT_FALSE(made[0]->Running());
  EXPECT_TRUE(made[1]->Running());
}

// Text must be a positive number as a whole, with leading blanks allowed: "12a" gives 0 and not
// 12, and "-5" gives 0 too. Numeric variants are taken by value, whatever their type.
TEST(ToolInfo, HelpContexts) {
  struct {
    Variant in;
    int32_t out;
  } cases[] = {{Variant("1038"), 1038}, {Variant(" 1013"), 1013}, {Variant(int16_t{1014}), 1014},
               {Variant(1047.0), 1047}, {Variant("12a"), 0},         {Variant(""), 0},
               {Variant("   "), 0},     {Variant(), 0},              {Variant("-5"), 0}};
  for (const auto& c : cases) EXPECT_EQ(HelpContext(c.in), c.out) << com::Variant::TypeName(c.in.Type());
}

// A command keeps the Tool it was given, and the Tool names its command: a host that goes
// away, or a registration that is refused, must still let both go.
TEST(HostLifetime, CommandsAreFreedWhenTheHostGoesAndWhenRefused) {
  // Weak pointers do not keep the commands alive. They stand outside the block so that they can be
  // asked after the host has gone.
  std::weak_ptr<RecordingTool> registered, refused, failed;
  {
    ScriptedHost host;
    auto tool = std::make_shared<RecordingTool>(OffsetConfig());
    ASSERT_EQ(host.Register(tool, "Offset"), 1);
    // The local pointers are declared after the host and released before it, so at the end only
    // the host side could still hold a command.
    registered = tool;
    RecordingToolConfig no = OneCommand("&CAM|&No", "&No", "No", "1");
    no.initializeAnswer = false;
    auto refusing = std::make_shared<RecordingTool>(no);
    EXPECT_EQ(host.Register(refusing, "No"), 0);
    refused = refusing;
    // Uses the path of the tool registered above, so this command is refused for its menu path and
    // not by its own answer.
    RecordingToolConfig twice = OneCommand("&CAM|&Contours|&Offset", "&Offset", "Twice", "1");
    auto duplicate = std::make_shared<RecordingTool>(twice);
    EXPECT_EQ(host.Register(duplicate, "Twice"), 0);
    failed = duplicate;
  }
  EXPECT_TRUE(registered.expired());
  EXPECT_TRUE(refused.expired());
  EXPECT_TRUE(failed.expired());
}

// A command keeps the Tool it was given and the Tool keeps its command: a host that goes
// without an exit must still free both.
TEST(ToolLifetime, ToolsAndCommandsAreFreedWithTheirHost) {
  std::weak_ptr<RecordingTool> weakTool;
  std::weak_ptr<Tool> weakHostTool;
  {
    ScriptedHost host;
    host.AdoptDrawing(Drawing::Create());
    auto tool = std::make_shared<RecordingTool>(OffsetConfig());
    host.Register(tool, "CAMCreateOffset");
    // The command is left running on purpose: nobody calls Exit, so going out of scope has to
    // break the links.
    ASSERT_TRUE(host.Run("&CAM|&Contours|&Offset"));
    weakTool = tool;
    weakHostTool = tool->HostToolObject();
    // A weak pointer that was never filled also counts as expired, so without this check the last
    // expectation could pass without proving anything.
    ASSERT_FALSE(weakHostTool.expired());
  }
  EXPECT_TRUE(weakTool.expired());
  EXPECT_TRUE(weakHostTool.expired());
}

}  // namespace
}  // namespace host::testing
