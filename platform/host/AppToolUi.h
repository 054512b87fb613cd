#pragma once
// The tool-UI object of the application: the status prompt, the local menu and the
// property display that commands drive while they run. All of it is host state, kept per
// sink (the command object that called), and reported through IHostUi.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HostUi.h"
#include "Tools.h"

namespace host {

class Application;

class AppToolUi : public com::Object {
 public:
  explicit AppToolUi(Application* app) : app_(app) {}

  // Sets the sink's prompt; an empty text clears only that sink's prompt.
  void StatusPrompt(const ObjectPtr& sink, const std::string& text, int32_t flags = 0);
  // The status line: the prompt of the current command, else the idle prompt; line
  // breaks show as blanks.
  std::string StatusLine() const;
  void SetIdlePrompt(std::string text) { idlePrompt_ = std::move(text); }

  // Shows (show true) or removes the sink's local menu. `count` is a 16- or 32-bit
  // integer; the arrays are one-dimensional, except `texts`, which may be two-dimensional
  // with the prompt at (i, 0). A count that is negative or larger than an array, or an
  // element that does not convert, raises ComError and leaves the menu as it was.
  void ToolChangeCommand(const ObjectPtr& sink, const com::Variant& count,
                         const com::Variant& captions, const com::Variant& texts,
                         const com::Variant& enabled, const com::Variant& checked, bool show);
  // The local menu of a sink, or null.
  const LocalMenu* MenuOf(const com::Object* sink) const;
  // The menu a right click shows: the current command's, else the last one shown.
  std::pair<ObjectPtr, const LocalMenu*> ShownMenu() const;

  // Mode 1 attaches the tool's Properties to the property display; mode 2 detaches them
  // when that tool is attached. The tool comes back unchanged.
  void ToolChangeProperties(int32_t mode, ToolPtr& tool);
  ToolPtr Attached() const { return attached_; }
  // An edit of an entry of the attached tool through the host: the text converts to the
  // entry's type, or is refused with a message box and the value stays. False when
  // refused or when no such entry is attached.
  bool EditProperty(const std::string& name, const std::string& text);

  // Drops what the host keeps for a sink: prompt, menu, and the property display when
  // `tool` is attached.
  void Drop(const com::Object* sink, const Tool* tool);

  std::string ClassName() const override { return "AppToolUi"; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

 private:
  void PromptChanged(const com::Object* sink, const std::string& text);
  Application* app_;
  std::string idlePrompt_ = "Ready";
  // In the order the sinks first set them, so the last one set is found.
  std::vector<std::pair<const com::Object*, std::string>> prompts_;
  std::vector<std::pair<ObjectPtr, LocalMenu>> menus_;
  ToolPtr attached_;
};

}  // namespace host
