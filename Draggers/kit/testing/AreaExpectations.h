#pragma once
// What the area commands' tests check alike: lines of the host's logs, the parameter rows
// with their tags, the palette hearing of a pending tool before the run, and the ways out
// of a run that leave the drawing as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "AreaDriver.h"

namespace cmdkit::testing {

inline bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

inline bool AnyLineContains(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The tool's properties are exactly these names with these tags, in this order.
inline void ExpectRows(const host::ToolProperties& props, const std::vector<std::pair<std::string, int32_t>>& expected) {
  const auto& all = props.All();
  ASSERT_EQ(all.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(all[i]->Name(), expected[i].first) << i;
    EXPECT_EQ(all[i]->Tag(), expected[i].second) << expected[i].first;
  }
}

// A second run after the drawing went from millimetres to inches: the `refreshed` rows are
// read from the engine again and "CAM_UnitsSystem" follows the job; every other number row
// keeps what the user typed, but for those the start copies from the selected tool
// (`copied`).
inline void ExpectUnitRefresh(AreaDriver& run, const std::vector<std::string>& refreshed,
                              const std::vector<std::string>& copied) {
  constexpr double kTyped = 77.125;
  ASSERT_TRUE(run.RunAgain());
  ASSERT_EQ(run.Properties().Item(kUnitsSystemProperty)->Value().ToI4(), 2);
  std::vector<std::string> numbers;
  for (const auto& p : run.Properties().All())
    if (p->Value().Type() == com::VarType::R8) {
      p->SetValue(com::Variant(kTyped));
      numbers.push_back(p->Name());
    }
  run.host.Escape();
  run.drawing->Properties().Set("LinearUnitName", com::Variant("in"));
  run.drawing->Properties().Set("$LUNITSYS", com::Variant(int16_t{1}));
  ASSERT_TRUE(run.RunAgain());
  EXPECT_EQ(run.Properties().Item(kUnitsSystemProperty)->Value().ToI4(), 1);
  auto among = [](const std::vector<std::string>& names, const std::string& n) {
    return std::find(names.begin(), names.end(), n) != names.end();
  };
  for (const auto& name : refreshed) EXPECT_TRUE(among(numbers, name)) << name << " is no number row";
  for (const auto& name : numbers) {
    if (among(copied, name)) continue;
    const double now = run.Properties().Item(name)->Value().ToDouble();
    if (among(refreshed, name))
      EXPECT_NE(now, kTyped) << name << " was not read again";
    else
      EXPECT_EQ(now, kTyped) << name << " lost the value typed";
  }
  run.host.Escape();
}

// GetToolInfo answers one command: its path, caption, the group "CAM Functions" with its
// order, the tip as prompt and tip, and the help number.
inline void ExpectToolInfo(CommandBase& command, const std::string& path, const std::string& caption,
                           int32_t order, const std::string& tip, const std::string& help) {
  com::Variant names, captions, prompts, tips, enabled, updates;
  EXPECT_EQ(command.GetToolInfo(names, captions, prompts, tips, enabled, updates), 1);
  EXPECT_EQ(names.At(0).ToString(), path);
  EXPECT_EQ(captions.At(0, 0).ToString(), caption);
  EXPECT_EQ(captions.At(0, 1).ToString(), "CAM Functions");
  EXPECT_EQ(captions.At(0, 2).ToI4(), order);
  EXPECT_EQ(prompts.At(0, 0).ToString(), tip);
  EXPECT_EQ(prompts.At(0, 1).ToString(), help);
  EXPECT_EQ(tips.At(0).ToString(), tip);
}

// The palette heard OnChange(64, tool) before OnChange(16, tool). Any command's test driver
// with a scripted `host` and its `Tool()`.
template <class Driver>
void ExpectPendingBeforeRunning(Driver& run) {
  const auto palette = run.host.Entries("palette");
  const std::string id = std::to_string(run.Tool().ID());
  const auto pending = std::find(palette.begin(), palette.end(), "OnChange(64, " + id + ")");
  const auto runs = std::find(palette.begin(), palette.end(), "OnChange(16, " + id + ")");
  ASSERT_NE(pending, palette.end());
  ASSERT_NE(runs, palette.end());
  EXPECT_LT(pending, runs);
}

// The drawing's top-level graphics in drawing order, each as its ID, kind, layer and pen.
inline std::vector<std::string> TopLevel(host::Drawing& d) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < d.Graphics().Count(); ++i) {
    auto g = d.Graphics().Item(i);
    out.push_back(std::to_string(g->ID()) + " " + g->TypeName() + " " + g->Layer() + " " + std::to_string(g->PenColor()));
  }
  return out;
}

// A way out of a run.
struct WayOut {
  const char* what;
  void (*leave)(AreaDriver&);
};

// The ways out every family member has: Escape, the menu's Cancel, its menu entry again,
// Cancel(true), the drawing's deactivation and a selection change.
inline std::vector<WayOut> CommonWaysOut() {
  return {{"Escape", [](AreaDriver& r) { r.host.Escape(); }},
          {"menu Cancel", [](AreaDriver& r) { r.Menu("Cancel"); }},
          {"the menu entry again", [](AreaDriver& r) { r.RunAgain(); }},
          {"Cancel(true)", [](AreaDriver& r) {
             bool doIt = true, canCancel = false;
             r.CommandAs<CommandBase>().Cancel(doIt, canCancel);
             EXPECT_TRUE(canCancel);
           }},
          {"DrawingDeactivate", [](AreaDriver& r) { r.CommandAs<CommandBase>().DrawingDeactivate(r.drawing); }},
          {"SelectionChange", [](AreaDriver& r) {
             r.CommandAs<CommandBase>().SelectionChange(r.drawing, nullptr, nullptr, nullptr);
           }}};
}

// After `way`, the run has ended as if it never was: the drawing as `before`, the mode word
// `mode`, the palette told, no box.
inline void ExpectEndedAsBefore(AreaDriver& run, const WayOut& way, const std::string& before, int32_t mode) {
  way.leave(run);
  EXPECT_FALSE(run.CommandAs<CommandBase>().Running()) << way.what;
  EXPECT_EQ(host::testing::Snapshot(*run.drawing), before) << way.what;
  EXPECT_EQ(run.app->AppMode(), mode) << way.what;
  EXPECT_TRUE(AnyLineContains(run.host.Entries("palette"), "OnChange(32, ")) << way.what;
  EXPECT_TRUE(run.host.Entries("box").empty()) << way.what;
}

}  // namespace cmdkit::testing
