/*
 * Keeps the prompts, local menus and attached tool that running commands set, and tells the
 * observer when they change. Calls by name enter through Invoke, which unpacks the arguments for
 * the typed methods. Prompts and menus are stored per sink, and which one shows depends on the
 * current tool's command, asked of Tools each time. State is changed before the observer is told,
 * so the observer can read the new state back.
 */
#include "AppToolUi.h"

#include <algorithm>

#include "Application.h"
#include "MessageSink.h"

namespace host {

namespace {

com::Variant& ToolUiArg(std::vector<com::Variant>& args, size_t i, std::string_view member) {
  if (args.size() <= i)
    throw com::ComError(com::DISP_E_BADPARAMCOUNT, std::string(member) + ": too few arguments",
                        "AppToolUi");
  return args[i];
}

// Element i of a one-dimensional list (from its lower bound), or of column 0 of a
// two-dimensional one when `matrix` allows it.
const com::Variant& Element(const com::Variant& a, int32_t i, bool matrix, const char* what) {
  if (!a.IsArray())
    throw com::ComError(com::E_INVALIDARG, std::string("the local menu's ") + what + " is not a list",
                        "AppToolUi");
  auto shape = a.Shape();
  if (shape.size() == 2 && !matrix)
    throw com::ComError(com::E_INVALIDARG,
                        std::string("the local menu's ") + what + " must be one-dimensional",
                        "AppToolUi");
  if (i >= shape[0].count)
    throw com::ComError(com::E_INVALIDARG,
                        std::string("the local menu's ") + what + " hold fewer entries than its count",
                        "AppToolUi");
  // i counts from 0 whatever the list's own lower bound: with bounds 1 to 3, entry 2 is read at
  // index 3.
  return shape.size() == 2 ? a.At(shape[0].lowerBound + i, shape[1].lowerBound)
                           : a.At(shape[0].lowerBound + i);
}

std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

}  // namespace

// ---------------------------------------------------------------- prompts

void AppToolUi::StatusPrompt(const ObjectPtr& sink, const std::string& text, int32_t) {
  // The sink's address is the key. A prompt set under a null sink is kept but does not reach the
  // status line, because StatusLine looks up non-null commands.
  const com::Object* key = sink.get();
  auto it = std::find_if(prompts_.begin(), prompts_.end(), [&](const auto& p) { return p.first == key; });
  if (it != prompts_.end()) prompts_.erase(it);
  if (!text.empty()) prompts_.emplace_back(key, text);
  PromptChanged(key, text);
}

// Reports the sink's own text beside the line now showing, which may differ: if A is current with
// "Pick" and B sets "Wait", the observer gets "Wait" and "Pick".
void AppToolUi::PromptChanged(const com::Object* sink, const std::string& text) {
  if (auto* ui = app_->HostUi()) ui->OnPrompt(app_->Gate().NameOf(sink), text, StatusLine());
}

std::string AppToolUi::StatusLine() const {
  ToolPtr current = app_->Tools().Current();
  const com::Object* key = current ? current->Command().get() : nullptr;
  if (key)
    for (const auto& [sink, text] : prompts_)
      if (sink == key) return OneLine(text);
  return idlePrompt_;
}

// ---------------------------------------------------------------- local menu

void AppToolUi::ToolChangeCommand(const ObjectPtr& sink, const com::Variant& count,
                                  const com::Variant& captions, const com::Variant& texts,
                                  const com::Variant& enabled, const com::Variant& checked,
                                  bool show) {
  if (!sink) throw com::ComError(com::E_POINTER, "no sink for the local menu", "AppToolUi");
  auto it = std::find_if(menus_.begin(), menus_.end(), [&](const auto& m) { return m.first == sink; });
  // Removal looks at neither the count nor the arrays, and is silent when the sink has no menu.
  if (!show) {
    if (it != menus_.end()) {
      menus_.erase(it);
      if (auto* ui = app_->HostUi()) ui->OnLocalMenu(app_->Gate().NameOf(sink.get()), nullptr);
    }
    return;
  }
  if (!count.IsInteger())
    throw com::ComError(com::E_INVALIDARG, "the local menu's count is not a whole number", "AppToolUi");
  int64_t n = count.Integer();
  if (n < 0) throw com::ComError(com::E_INVALIDARG, "the local menu's count is negative", "AppToolUi");
  // Built whole before anything changes, so a refusal leaves the menu as it was.
  LocalMenu menu;
  // A count of 0 reads no array and stores an empty menu, which still counts as shown.
  for (int32_t i = 0; i < n; ++i) {
    LocalMenuItem item;
    try {
      item.caption = Element(captions, i, false, "captions").ToString();
      item.text = Element(texts, i, true, "texts").ToString();
      item.enabled = Element(enabled, i, false, "enabled flags").ToBool();
      item.checked = Element(checked, i, false, "check marks").ToBool();
    } catch (const com::ComError& e) {
      // Adds the entry's number and settles on one error code: lists of two with a count of 3 fail
      // at "local menu entry 2".
      throw com::ComError(com::E_INVALIDARG,
                          "local menu entry " + std::to_string(i) + ": " + e.Description(), "AppToolUi");
    }
    menu.items.push_back(std::move(item));
  }
  // Erasing and appending moves the sink to the end, where ShownMenu looks for the menu shown
  // last. The pointer handed to the observer leads into menus_ and holds only until that list
  // changes.
  if (it != menus_.end()) menus_.erase(it);
  menus_.emplace_back(sink, std::move(menu));
  if (auto* ui = app_->HostUi()) ui->OnLocalMenu(app_->Gate().NameOf(sink.get()), &menus_.back().second);
}

const LocalMenu* AppToolUi::MenuOf(const com::Object* sink) const {
  for (const auto& [s, m] : menus_)
    if (s.get() == sink) return &m;
  return nullptr;
}

std::pair<ObjectPtr, const LocalMenu*> AppToolUi::ShownMenu() const {
  ToolPtr current = app_->Tools().Current();
  // The current command's menu wins; without one, the last menu shown by any sink is offered, and
  // two nulls mean there is none.
  if (current && current->Command())
    if (const LocalMenu* m = MenuOf(current->Command().get())) return {current->Command(), m};
  if (menus_.empty()) return {nullptr, nullptr};
  return {menus_.back().first, &menus_.back().second};
}

// ---------------------------------------------------------------- property display

void AppToolUi::ToolChangeProperties(int32_t mode, ToolPtr& tool) {
  if (!tool) return;
  if (mode == 1) {
    // Attaching the same tool again is not reported. attached_ shares ownership, so the tool lives
    // on while it is displayed.
    bool again = attached_ == tool;
    attached_ = tool;
    if (!again)
      if (auto* ui = app_->HostUi()) ui->OnPropertyDisplay(tool);
  } else if (mode == 2 && attached_ == tool) {
    // A detach for a tool that is not attached is ignored, so a command that ends late can't clear
    // another's display.
    attached_.reset();
    if (auto* ui = app_->HostUi()) ui->OnPropertyDisplay(nullptr);
  }
}

bool AppToolUi::EditProperty(const std::string& name, const std::string& text) {
  auto entry = attached_ ? attached_->Properties().Find(name) : nullptr;
  if (!entry) return false;
  com::Variant value;
  try {
    // The target is the type the entry holds now, so an edit changes the value but not its type:
    // in an integer entry, "abc" is refused.
    value = com::Variant(text).ChangeType(entry->Value().Type());
  } catch (const com::ComError&) {
    ui::MessageBox("\"" + text + "\" is not a valid value for \"" + entry->Name() + "\".",
                   "Inspector Bar", ui::Buttons::OK, ui::Icon::Warning);
    return false;
  }
  entry->SetValue(std::move(value));
  if (auto* ui = app_->HostUi()) ui->OnPropertyDisplay(attached_);
  return true;
}

// Each part is reported only if there was something to drop. A null tool leaves the property
// display alone.
void AppToolUi::Drop(const com::Object* sink, const Tool* tool) {
  auto p = std::find_if(prompts_.begin(), prompts_.end(), [&](const auto& e) { return e.first == sink; });
  if (p != prompts_.end()) {
    prompts_.erase(p);
    PromptChanged(sink, {});
  }
  auto m = std::find_if(menus_.begin(), menus_.end(), [&](const auto& e) { return e.first.get() == sink; });
  if (m != menus_.end()) {
    menus_.erase(m);
    if (auto* ui = app_->HostUi()) ui->OnLocalMenu(app_->Gate().NameOf(sink), nullptr);
  }
  if (tool && attached_.get() == tool) {
    attached_.reset();
    if (auto* ui = app_->HostUi()) ui->OnPropertyDisplay(nullptr);
  }
}

// ---------------------------------------------------------------- late binding

com::Variant AppToolUi::Invoke(std::string_view name, com::InvokeKind kind,
                               std::vector<com::Variant>& args) {
  if (name == "StatusPrompt") {
    StatusPrompt(ToolUiArg(args, 0, name).ToObject(), ToolUiArg(args, 1, name).ToString());
    return {};
  }
  if (name == "ToolChangeCommand") {
    if (args.size() < 7)
      throw com::ComError(com::DISP_E_BADPARAMCOUNT, "ToolChangeCommand: 7 arguments", "AppToolUi");
    ToolChangeCommand(args[0].ToObject(), args[1], args[2], args[3], args[4], args[5], args[6].ToBool());
    return {};
  }
  if (name == "ToolChangeProperties") {
    // Commands pass (kind, tool) or (tool, mode): the object is the tool, the number the mode.
    com::Variant& a = ToolUiArg(args, 0, name);
    com::Variant& b = ToolUiArg(args, 1, name);
    // Both (1, tool) and (tool, 1) come out as mode 1 for that tool.
    com::Variant& toolArg = a.IsObject() ? a : b;
    const com::Variant& modeArg = a.IsObject() ? b : a;
    ToolPtr tool = toolArg.ToObjectAs<Tool>();
    // Refused here with an error, while ToolChangeProperties itself lets a null tool pass in
    // silence.
    if (!tool) throw com::ComError(com::E_INVALIDARG, "ToolChangeProperties: no tool", "AppToolUi");
    ToolChangeProperties(modeArg.ToI4(), tool);
    return {};
  }
  return com::Object::Invoke(name, kind, args);
}

}  // namespace host
