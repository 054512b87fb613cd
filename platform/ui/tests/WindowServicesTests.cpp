/*
 * Checks that help and number requests reach the services installed last, and that the end of each
 * scope brings back the ones before. A fake keeps the requests it gets and answers numbers with
 * its own text, which tells the two instances apart.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WindowServices.h"

namespace {

// Records each help request and answers numbers with a fixed text.
class RecordingServices : public ui::WindowServices {
 public:
  explicit RecordingServices(std::string number) : number_(std::move(number)) {}
  void ShowHelp(void* caller, const std::string& topic, int32_t helpId) override {
    asked.push_back({caller, topic, helpId});
  }
  std::optional<std::string> NumberText(double) override { return number_; }

  struct Ask {
    void* caller;
    std::string topic;
    int32_t helpId;
  };
  std::vector<Ask> asked;

 private:
  std::string number_;
};

TEST(WindowServices, WithoutServicesNoPageOpensAndNumbersShowInFull) {
  ui::ShowHelpPage(nullptr, "index.html", 0);
  EXPECT_EQ(ui::PaletteNumberText(1.5), std::nullopt);
}

TEST(WindowServices, RequestsGoToTheInnermostServicesUntilTheyGo) {
  auto outer = std::make_shared<RecordingServices>("outer");
  auto inner = std::make_shared<RecordingServices>("inner");
  // Only its address is used, as the asking window; the value is never read.
  int caller = 0;
  {
    ui::ScopedWindowServices o(outer);
    {
      ui::ScopedWindowServices i(inner);
      ui::ShowHelpPage(&caller, "", 7);
      EXPECT_EQ(ui::PaletteNumberText(2), "inner");
    }
    ui::ShowHelpPage(nullptr, "page.html#a", 0);
    EXPECT_EQ(ui::PaletteNumberText(2), "outer");
  }
  EXPECT_EQ(ui::PaletteNumberText(2), std::nullopt);
  ASSERT_EQ(inner->asked.size(), 1u);
  EXPECT_EQ(inner->asked[0].caller, &caller);
  EXPECT_EQ(inner->asked[0].topic, "");
  EXPECT_EQ(inner->asked[0].helpId, 7);
  // The request made while the inner services were installed is absent here: nested services
  // replace the outer ones and forward nothing to them.
  ASSERT_EQ(outer->asked.size(), 1u);
  EXPECT_EQ(outer->asked[0].topic, "page.html#a");
  EXPECT_EQ(outer->asked[0].helpId, 0);
}

}  // namespace
