#include "LocalMenu.h"

#include <algorithm>

namespace cmdkit {

namespace {

inline constexpr int32_t kAttach = 1, kDetach = 2;

// The texts array: one-dimensional, or (n, 2) with the prompt and the help of each entry.
com::Variant MenuTexts(const std::vector<MenuEntry>& entries) {
  auto textOf = [](const MenuEntry& e) { return e.text.empty() ? e.caption : e.text; };
  const bool withHelp = std::any_of(entries.begin(), entries.end(), [](const MenuEntry& e) { return !e.help.empty(); });
  if (!withHelp) {
    std::vector<com::Variant> texts;
    for (const auto& e : entries) texts.emplace_back(textOf(e));
    return com::Variant(std::move(texts));
  }
  auto texts = com::Variant::Array2(static_cast<int32_t>(entries.size()), 2);
  for (size_t i = 0; i < entries.size(); ++i) {
    texts.At(static_cast<int32_t>(i), 0) = com::Variant(textOf(entries[i]));
    texts.At(static_cast<int32_t>(i), 1) = com::Variant(entries[i].help);
  }
  return texts;
}

}  // namespace

void ShowStatusPrompt(host::Application& app, const host::ObjectPtr& sink, bool show, const std::string& text) {
  app.ToolUi().StatusPrompt(sink, "");
  if (show && !text.empty()) app.ToolUi().StatusPrompt(sink, text);
}

void ShowLocalMenu(host::Application& app, const host::ObjectPtr& sink, host::ToolPtr& tool,
                   const std::vector<MenuEntry>& entries) {
  app.ToolUi().ToolChangeProperties(kAttach, tool);
  std::vector<com::Variant> captions, enabled, checked;
  for (const auto& e : entries) {
    captions.emplace_back(e.caption);
    enabled.emplace_back(e.enabled);
    checked.emplace_back(e.checked);
  }
  app.ToolUi().ToolChangeCommand(sink, com::Variant(static_cast<int32_t>(entries.size())),
                                 com::Variant(std::move(captions)), MenuTexts(entries),
                                 com::Variant(std::move(enabled)), com::Variant(std::move(checked)), true);
}

void RemoveLocalMenu(host::Application& app, const host::ObjectPtr& sink, host::ToolPtr& tool) {
  app.ToolUi().ToolChangeProperties(kDetach, tool);
  const auto missing = com::Variant::Missing();
  app.ToolUi().ToolChangeCommand(sink, com::Variant(int32_t{0}), missing, missing, missing, missing, false);
}

void RefreshLocalMenu(host::Application& app, const host::ObjectPtr& sink, host::ToolPtr& tool,
                      const std::vector<MenuEntry>& entries) {
  RemoveLocalMenu(app, sink, tool);
  ShowLocalMenu(app, sink, tool, entries);
}

}  // namespace cmdkit
