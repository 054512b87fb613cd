#pragma once
// The host's registered tools. A tool class (a command object implementing IHostTool,
// created through the object factory by ProgID) offers one or more commands through its
// GetToolInfo; each command becomes a Tool with an identifier, a menu path and its
// Properties. The Tools collection of the application holds them in menu order, finds
// them by menu path and runs them, and every way a tool is started (menu, toolbar,
// palette, script) goes through Tools::Run.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "HostTool.h"
#include "Object.h"
#include "Variant.h"

namespace host {

class Application;
class Drawing;

// Registers a tool class by ProgID for every application of the process; the order of
// registration is the order of the menus. Registering a ProgID twice keeps the first.
void RegisterToolClass(const std::string& progId);
std::vector<std::string> RegisteredToolClasses();

// ---------------------------------------------------------------- properties

// One entry of a tool's properties: a name, a value that keeps its variant type and a
// 32-bit tag that the host keeps for the command.
class ToolProperty : public com::Object {
 public:
  ToolProperty(std::string name, com::Variant value, int32_t tag)
      : name_(std::move(name)), value_(std::move(value)), tag_(tag) {}
  const std::string& Name() const { return name_; }
  const com::Variant& Value() const { return value_; }
  void SetValue(com::Variant v) { value_ = std::move(v); }
  int32_t Tag() const { return tag_; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

 private:
  std::string name_;
  com::Variant value_;
  int32_t tag_;
};

// A tool's properties. Names compare without regard to ASCII case. Entries live on the
// Tool from registration to Terminate, across runs of the command; they are not saved.
class ToolProperties : public com::Object {
 public:
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // By index from 0 or by name; DISP_E_BADINDEX (naming it) when there is none.
  std::shared_ptr<ToolProperty> Item(int32_t index) const;
  std::shared_ptr<ToolProperty> Item(std::string_view name) const;
  std::shared_ptr<ToolProperty> Find(std::string_view name) const;
  // Adds an entry. `reserved` is the missing value callers pass; a name that exists
  // changes nothing and raises ComError naming it.
  std::shared_ptr<ToolProperty> Add(std::string_view name, const com::Variant& value,
                                    const com::Variant& reserved = com::Variant::Missing(),
                                    int32_t tag = 0);
  const std::vector<std::shared_ptr<ToolProperty>>& All() const { return entries_; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

 private:
  std::vector<std::shared_ptr<ToolProperty>> entries_;
};

// ---------------------------------------------------------------- tool

// What GetToolInfo says of one command.
struct CommandInfo {
  std::string path;  // menu path, "|" between the levels
  std::string caption, group;
  int32_t order = 0;
  std::string prompt;
  int32_t helpId = 0;
  std::string tip;
  bool enabled = false;
  bool wantsUpdates = false;
};

// Reads the six arrays of GetToolInfo for `count` commands. One-dimensional arrays give
// field 0 of element i; two-dimensional ones are read command first, (i, k), except with
// one command, where they are read along the dimension that has more than one element
// ((0, k) when both have). MenuCaptions has the fields caption, group, order number;
// StatusPrompts the fields prompt and help context. Raises ComError(E_INVALIDARG) with
// the reason for a count outside 1..256, arrays shorter than the count or a bad path.
std::vector<CommandInfo> ReadToolInfo(int32_t count, const com::Variant& CommandNames,
                                      const com::Variant& MenuCaptions,
                                      const com::Variant& StatusPrompts,
                                      const com::Variant& ToolTips, const com::Variant& Enabled,
                                      const com::Variant& WantsUpdates);
// A help context from text with optional leading blanks (" 1013") or from a number; 0
// for anything else.
int32_t HelpContext(const com::Variant& v);
// A menu path with its levels separated by line breaks, written with "|".
std::string MenuPathOf(std::string_view path);

// The longest menu path accepted and the largest number of commands of one class.
inline constexpr size_t kMaxMenuPath = 1024;
inline constexpr int32_t kMaxToolCommands = 256;

class Tool : public com::Object {
 public:
  Tool(std::weak_ptr<host::Application> app, int32_t id, int32_t index, CommandInfo info,
       ObjectPtr command)
      : app_(std::move(app)), id_(id), index_(index), info_(std::move(info)),
        command_(std::move(command)), properties_(std::make_shared<ToolProperties>()) {}

  // Unique and stable while the host runs: positive, never 0 or -1.
  int32_t ID() const { return id_; }
  int32_t CommandIndex() const { return index_; }
  // Text 0 is the menu path; 1 the caption, 2 the prompt, 3 the tip; others empty.
  std::string MenuText(int32_t index) const;
  const CommandInfo& Info() const { return info_; }
  // The answers of the last status poll.
  bool Enabled() const { return enabled_; }
  bool Checked() const { return checked_; }
  // The command object (null for the host's own tools) and its tool interface.
  const ObjectPtr& Command() const { return command_; }
  IHostTool* HostTool() const { return dynamic_cast<IHostTool*>(command_.get()); }
  host::ToolProperties& Properties() { return *properties_; }
  std::shared_ptr<host::ToolProperties> PropertiesObject() const { return properties_; }
  std::shared_ptr<host::Application> Application() const { return app_.lock(); }
  std::string ClassName() const override { return "Tool"; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

 private:
  friend class Tools;
  std::weak_ptr<host::Application> app_;
  int32_t id_, index_;
  CommandInfo info_;
  ObjectPtr command_;
  std::shared_ptr<host::ToolProperties> properties_;
  bool enabled_ = false, checked_ = false;
  bool terminated_ = false;
};
using ToolPtr = std::shared_ptr<Tool>;

// The menu path of the host's selection tool, the current tool whenever no command runs.
inline constexpr const char* kSelectionToolPath = "Edit|Select";

class Tools : public com::Object {
 public:
  explicit Tools(std::weak_ptr<host::Application> app);
  ~Tools() override;

  // Every tool, the host's own first, then the commands in menu order.
  int32_t Count() const { return static_cast<int32_t>(tools_.size()); }
  ToolPtr Item(int32_t index) const;  // DISP_E_BADINDEX
  // By menu path, matched exactly ("&" and blanks included; line breaks stand for "|");
  // DISP_E_BADINDEX when none.
  ToolPtr Item(std::string_view path) const;
  ToolPtr Find(std::string_view path) const;
  // The identifier of the tool of that path, 0 when none.
  int32_t FindToolID(std::string_view path) const;
  ToolPtr ByID(int32_t id) const;
  ToolPtr SelectionTool() const { return selection_; }
  // Runs a tool by identifier: false for an unknown id or a refusal.
  bool RunToolByID(int32_t id);
  std::string ClassName() const override { return "Tools"; }
  // Count, Item (index or menu path), FindToolID and RunToolByID by name.
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

  // Loads the classes registered with RegisterToolClass that are not loaded yet.
  void LoadRegistered();
  // Loads one tool class: creates the object through the factory, makes the Tool of
  // command 0, calls Initialize and GetToolInfo and makes the other Tools. A bad class
  // is left out and reported in one line naming `name` and the reason; answers the
  // number of commands registered.
  int32_t Load(const std::string& progId);
  int32_t Load(const ObjectPtr& command, const std::string& name);

  // The road of every start: the status poll (a tool answering Enabled false is not run
  // and the refusal is reported), RunTool to every connected sink but the tool's own
  // command object, then Run. Answers whether Run was called.
  bool Run(const ToolPtr& tool);
  // The current tool: the last one run whose Checked is still true (as far as the host
  // knows from its polls), else the selection tool.
  ToolPtr Current() const;
  bool CommandRunning() const { return Current() != selection_; }

  // Asks UpdateToolStatus of one tool (skipped while the host is inside a call to its
  // object); a tool that throws is left disabled. Answers Enabled.
  bool Poll(const ToolPtr& tool);
  // The refresh after each input event and drawing change: polls the tools that want
  // updates (every tool when `menus` is true, as when a menu is about to show).
  void Refresh(bool menus = false);
  // Whether the host may offer Undo and Redo: the drawing can undo, no record is open
  // and the current tool allows it (UpdateUndo).
  bool UndoAllowed();
  // The same rule for Redo: the drawing can redo, no record is open, the tool allows it.
  bool RedoAllowed();

  // Calls Terminate once per command object, in reverse registration order, after
  // dropping what the host keeps for it (connections, prompt, menu, property display).
  // After this no call reaches those objects: their tools leave the collection (the host's
  // own Select stays), and LoadRegistered loads every registered class afresh.
  void TerminateAll();

 private:
  bool CurrentAllowsUndo();
  ToolPtr MakeTool(const ObjectPtr& command, int32_t index, CommandInfo info);
  void Refuse(const std::string& name, const std::string& reason);
  // The running command ends: a start it noted on its drawing and no undo record took
  // is forgotten, so the next record (an edit outside any command) gives back no ID from
  // before it.
  void EndCurrent();

  std::weak_ptr<host::Application> app_;
  std::vector<ToolPtr> tools_;
  ToolPtr selection_;
  ToolPtr current_;
  std::weak_ptr<Drawing> noted_;  // where the running command's start is noted
  std::vector<ObjectPtr> objects_;  // command objects in registration order
  std::vector<std::string> loaded_;  // ProgIDs loaded
  int32_t lastId_ = 0;
};

}  // namespace host
