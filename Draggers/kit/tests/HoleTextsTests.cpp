// The hole commands' texts taken from their number table into the traits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HoleCommand.h"

namespace {

using cmdkit::HoleTextIds;
using cmdkit::HoleTraits;
using cmdkit::WithHoleTexts;

std::string Numbered(int32_t id) { return "#" + std::to_string(id); }

// Every text of the traits with the name of the number that fills it.
std::vector<std::pair<std::string, std::string>> TextsOf(const HoleTraits& t) {
  return {{"description", t.description},
          {"path", t.path},
          {"caption", t.caption},
          {"group", t.group},
          {"prompt", t.prompt},
          {"connectFailure", t.connectFailureText},
          {"undoName", t.undoName},
          {"setup", t.menu.setup},
          {"stepBack", t.menu.stepBack},
          {"finish", t.menu.finish},
          {"cancel", t.menu.cancel},
          {"pickPrompt", t.pickPrompt},
          {"footer", t.checkTexts.footer},
          {"checkTitle", t.checkTexts.checkTitle},
          {"toolPrefix", t.checkTexts.toolPrefix},
          {"toolSuffix", t.checkTexts.toolSuffix},
          {"toolTitle", t.checkTexts.toolTitle},
          {"failure", t.failureText}};
}

// Each number goes to its own text: numbers 101 ... 118 in the order of TextsOf.
TEST(HoleTexts, EachNumberFillsItsOwnText) {
  const HoleTextIds ids{.description = 101, .path = 102, .caption = 103, .group = 104, .prompt = 105,
                        .connectFailure = 106, .undoName = 107, .setup = 108, .stepBack = 109, .finish = 110,
                        .cancel = 111, .pickPrompt = 112, .footer = 113, .checkTitle = 114, .toolPrefix = 115,
                        .toolSuffix = 116, .toolTitle = 117, .failure = 118};
  const auto texts = TextsOf(WithHoleTexts({}, ids, Numbered));
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i].second, Numbered(101 + int32_t(i))) << texts[i].first;
}

// A text numbered 0 keeps what the traits held, and what is not a text is left alone.
TEST(HoleTexts, ANumberZeroKeepsTheGivenText) {
  const HoleTraits given{.component = "Cmd", .description = "fixed description", .order = 7,
                         .undoName = "fixed undo", .checkTexts = {.footer = "fixed footer"},
                         .failureTitle = "title", .pitchRow = "CAM_Pitch"};
  const HoleTraits t = WithHoleTexts(given, {.caption = 3, .toolTitle = 5}, Numbered);
  EXPECT_EQ(t.description, "fixed description");
  EXPECT_EQ(t.undoName, "fixed undo");
  EXPECT_EQ(t.checkTexts.footer, "fixed footer");
  EXPECT_EQ(t.connectFailureText, cmdkit::kConnectFailureText);
  EXPECT_EQ(t.caption, "#3");
  EXPECT_EQ(t.checkTexts.toolTitle, "#5");
  EXPECT_EQ(t.component, "Cmd");
  EXPECT_EQ(t.order, 7);
  EXPECT_EQ(t.failureTitle, "title");
  EXPECT_EQ(t.pitchRow, "CAM_Pitch");
  EXPECT_TRUE(t.menu.setup.empty());
}

}  // namespace
