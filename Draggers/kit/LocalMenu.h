#pragma once
// The status prompt and the local menu of a running command, through the application's
// tool UI. A menu entry has a caption, the text shown while it is under the pointer (or a
// prompt with a help text, sent as the two-dimensional texts array) and its enabled and
// check states; the list grows with the command, never with a fixed bound.
#include <memory>
#include <string>
#include <vector>

#include "Application.h"

namespace cmdkit {

struct MenuEntry {
  std::string caption;
  std::string text;  // empty: the caption
  std::string help;  // a help text beside the prompt; any entry with one sends (i, 0..1)
  bool enabled = true;
  bool checked = false;
};

// Sets the sink's prompt: "" first and then `text` when `show`, "" alone otherwise (the
// host shows a new prompt only after the old one was cleared).
void ShowStatusPrompt(host::Application& app, const host::ObjectPtr& sink, bool show,
                      const std::string& text = {});

// Show: attaches the tool's properties (ToolChangeProperties 1), then the menu. Remove:
// detaches them (2), then removes the menu (count 0, four missing lists). Refresh: remove,
// then show. `tool` is the host tool; whatever the host leaves in it is kept.
void ShowLocalMenu(host::Application& app, const host::ObjectPtr& sink, host::ToolPtr& tool,
                   const std::vector<MenuEntry>& entries);
void RemoveLocalMenu(host::Application& app, const host::ObjectPtr& sink, host::ToolPtr& tool);
void RefreshLocalMenu(host::Application& app, const host::ObjectPtr& sink, host::ToolPtr& tool,
                      const std::vector<MenuEntry>& entries);

}  // namespace cmdkit
