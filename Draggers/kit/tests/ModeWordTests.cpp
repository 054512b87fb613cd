// The mode word: each family's writes, and that a run ends at exactly the saved word,
// whatever the word was and whatever else wrote it meanwhile.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "ModeWord.h"

namespace cmdkit {
namespace {

using host::testing::ScriptedHost;

struct ModeCase {
  int32_t saved;
  std::vector<int32_t> applyWrites;
  int32_t afterApply;
  std::optional<int32_t> meanwhile;  // another writer sets the word while the command runs
  std::vector<int32_t> restoreWrites;
  int32_t afterRestore;
};

// The values written through ToggleAppMode, in order.
std::vector<int32_t> Writes(const ScriptedHost& host) {
  std::vector<int32_t> values;
  for (const auto& line : host.Entries("mode")) values.push_back(std::stoi(line.substr(line.find(' ') + 1)));
  return values;
}

TEST(ModeWord, ToggleFamilyEndsAtExactlyTheSavedWord) {
  const ModeCase cases[] = {
      {0, {1, 256, 1}, 256, {}, {256}, 0},
      {1, {256, 1}, 256, {}, {256, 1}, 1},
      {3, {1, 256, 2}, 256, {}, {256, 3}, 3},
      {256, {}, 256, {}, {}, 256},
      {257, {1}, 256, {}, {1, 0}, 257},
      {-5, {}, -5, {}, {}, -5},
      {1, {256, 1}, 256, 260, {261}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("saved " + std::to_string(c.saved) + (c.meanwhile ? " then 260" : ""));
    ScriptedHost host;
    auto& app = host.App();
    app.SetAppMode(c.saved);
    host.ClearLog();
    ApplyCommandModeFlags(app, c.saved);
    EXPECT_EQ(Writes(host), c.applyWrites);
    EXPECT_EQ(app.AppMode(), c.afterApply);
    if (c.meanwhile) app.SetAppMode(*c.meanwhile);
    host.ClearLog();
    RestoreCommandModeFlags(app, c.saved);
    EXPECT_EQ(Writes(host), c.restoreWrites);
    EXPECT_EQ(app.AppMode(), c.afterRestore);
  }
}

// A command of the plain family: its click sets the word to 256 as the pick commands do.
class PlainCommand : public testing::KitTestCommand {
 public:
  explicit PlainCommand(CommandTable table) : KitTestCommand(std::move(table)) {}

 protected:
  void OnClick(const MouseEvent&) override { SetModeWord(kCommandModeWord); }
};

using PlainFamily = testing::KitFixture;

TEST_F(PlainFamily, EndsAtItsSavedWord) {
  CommandTable table = testing::KitTestTable();
  table.path = "&CAM|&Contours|&Plain";
  table.description = "Plain";
  table.start.modeFamily = ModeFamily::Plain;
  auto command = std::make_shared<PlainCommand>(table);
  host.Register(command, "Plain");
  for (int32_t saved : {1, 3}) {
    SCOPED_TRACE(saved);
    host.App().SetAppMode(saved);
    host.ClearLog();
    ASSERT_TRUE(host.Run(table.path));
    EXPECT_TRUE(host.Entries("mode").empty());  // the start writes nothing
    host.Click({1, 0, 0});
    EXPECT_EQ(host.App().AppMode(), kCommandModeWord);
    host.Escape();
    EXPECT_EQ(host.Entries("mode"), (std::vector<std::string>{"set 256 -> 256", "set " + std::to_string(saved) + " -> " +
                                                                                    std::to_string(saved)}));
    EXPECT_EQ(host.App().AppMode(), saved);
  }
}

}  // namespace
}  // namespace cmdkit
