#include "Tools.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "Application.h"
#include "AsciiText.h"
#include "ObjectFactory.h"
#include "TryConvert.h"

namespace host {

namespace {

std::mutex& ClassMutex() {
  static std::mutex m;
  return m;
}
std::vector<std::string>& ClassList() {
  static std::vector<std::string> list;
  return list;
}

com::Variant& ToolArg(std::vector<com::Variant>& args, size_t i, std::string_view member) {
  if (args.size() <= i)
    throw com::ComError(com::DISP_E_BADPARAMCOUNT, std::string(member) + ": too few arguments");
  return args[i];
}

com::Variant Obj(const std::shared_ptr<com::Object>& o) { return com::Variant(o); }

}  // namespace

void RegisterToolClass(const std::string& progId) {
  std::lock_guard lock(ClassMutex());
  auto& list = ClassList();
  for (const auto& p : list)
    if (com::EqualsNoCase(p, progId)) return;
  list.push_back(progId);
}

std::vector<std::string> RegisteredToolClasses() {
  std::lock_guard lock(ClassMutex());
  return ClassList();
}

// ---------------------------------------------------------------- properties

com::Variant ToolProperty::Invoke(std::string_view name, com::InvokeKind kind,
                                  std::vector<com::Variant>& args) {
  if (com::EqualsNoCase(name, "Value")) {
    if (kind == com::InvokeKind::PropertyPut) {
      SetValue(ToolArg(args, 0, name));
      return {};
    }
    return value_;
  }
  if (com::EqualsNoCase(name, "Name")) return com::Variant(name_);
  if (com::EqualsNoCase(name, "Tag")) return com::Variant(tag_);
  return com::Object::Invoke(name, kind, args);
}

std::shared_ptr<ToolProperty> ToolProperties::Item(int32_t index) const {
  if (index < 0 || index >= Count())
    throw com::ComError(com::DISP_E_BADINDEX, "no tool property " + std::to_string(index));
  return entries_[static_cast<size_t>(index)];
}

std::shared_ptr<ToolProperty> ToolProperties::Find(std::string_view name) const {
  for (const auto& e : entries_)
    if (com::EqualsNoCase(e->Name(), name)) return e;
  return nullptr;
}

std::shared_ptr<ToolProperty> ToolProperties::Item(std::string_view name) const {
  auto e = Find(name);
  if (!e) throw com::ComError(com::DISP_E_BADINDEX, "no tool property \"" + std::string(name) + "\"");
  return e;
}

std::shared_ptr<ToolProperty> ToolProperties::Add(std::string_view name, const com::Variant& value,
                                                  const com::Variant&, int32_t tag) {
  if (Find(name))
    throw com::ComError(com::E_INVALIDARG,
                        "the tool property \"" + std::string(name) + "\" exists already");
  auto e = std::make_shared<ToolProperty>(std::string(name), value, tag);
  entries_.push_back(e);
  return e;
}

com::Variant ToolProperties::Invoke(std::string_view name, com::InvokeKind kind,
                                    std::vector<com::Variant>& args) {
  if (com::EqualsNoCase(name, "Count")) return com::Variant(Count());
  if (com::EqualsNoCase(name, "Item")) {
    const com::Variant& key = ToolArg(args, 0, name);
    return Obj(key.IsString() ? Item(key.StringRef()) : Item(key.ToI4()));
  }
  if (com::EqualsNoCase(name, "Add")) {
    int32_t tag = args.size() > 3 && !args[3].IsMissing() ? args[3].ToI4() : 0;
    return Obj(Add(ToolArg(args, 0, name).ToString(), ToolArg(args, 1, name), com::Variant::Missing(), tag));
  }
  return com::Object::Invoke(name, kind, args);
}

// ---------------------------------------------------------------- reading GetToolInfo

namespace {

[[noreturn]] void Bad(const std::string& reason) { throw com::ComError(com::E_INVALIDARG, reason); }

// The element count of the dimension a reader walks for the commands.
int32_t CommandSpan(const com::Variant& a, int32_t count) {
  auto shape = a.Shape();
  if (shape.size() == 1 || count > 1) return shape[0].count;
  // One command: the arrays may be laid out either way.
  return shape[0].count * shape[1].count > 0 ? 1 : 0;
}

// Field k of command i, or empty when the array does not hold it.
com::Variant Field(const com::Variant& a, int32_t count, int32_t i, int32_t k) {
  if (!a.IsArray()) return (i == 0 && k == 0 && !a.IsMissing()) ? a : com::Variant();
  auto shape = a.Shape();
  if (shape.size() == 1) {
    if (k != 0 || i >= shape[0].count) return {};
    return a.At(shape[0].lowerBound + i);
  }
  int32_t r = i, c = k;
  if (count == 1) {
    bool alongRows = shape[0].count > 1 && shape[1].count == 1;
    r = alongRows ? k : 0;
    c = alongRows ? 0 : k;
  }
  if (r >= shape[0].count || c >= shape[1].count) return {};
  return a.At(shape[0].lowerBound + r, shape[1].lowerBound + c);
}

std::string Text(const com::Variant& v) {
  if (v.IsEmpty() || v.IsNull() || v.IsMissing()) return {};
  try {
    return v.ToString();
  } catch (const com::ComError& e) {  // an object or a list where a text belongs: no text
    if (!com::IsConversionFailure(e)) throw;
    return {};
  }
}

bool Flag(const com::Variant& v) {
  try {
    return v.IsNumeric() || v.IsString() ? v.ToDouble() != 0 : false;
  } catch (const com::ComError& e) {  // a text that is no number: not set
    if (!com::IsConversionFailure(e)) throw;
    return false;
  }
}

int32_t Whole(const com::Variant& v) {
  try {
    return v.IsNumeric() || v.IsString() ? v.ToI4() : 0;
  } catch (const com::ComError& e) {  // no number: no order
    if (!com::IsConversionFailure(e)) throw;
    return 0;
  }
}

void CheckPath(const std::string& path) {
  if (path.empty()) Bad("empty menu path");
  if (path.size() > kMaxMenuPath) Bad("menu path longer than " + std::to_string(kMaxMenuPath) + " characters");
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7F) Bad("menu path with a control character");
  size_t start = 0;
  while (true) {
    size_t bar = path.find('|', start);
    if (bar == start || (bar == std::string::npos && start == path.size())) Bad("menu path with an empty level");
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
}

}  // namespace

int32_t HelpContext(const com::Variant& v) {
  if (v.IsInteger() || v.Type() == com::VarType::R8) return Whole(v);
  if (!v.IsString()) return 0;
  const std::string& s = v.StringRef();
  size_t i = s.find_first_not_of(' ');
  if (i == std::string::npos || i == s.size()) return 0;
  int64_t n = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    n = n * 10 + (s[i] - '0');
    if (n > INT32_MAX) return 0;
  }
  return static_cast<int32_t>(n);
}

std::string MenuPathOf(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '\r' && i + 1 < path.size() && path[i + 1] == '\n') continue;
    out += (path[i] == '\n' || path[i] == '\r') ? '|' : path[i];
  }
  return out;
}

std::vector<CommandInfo> ReadToolInfo(int32_t count, const com::Variant& CommandNames,
                                      const com::Variant& MenuCaptions,
                                      const com::Variant& StatusPrompts,
                                      const com::Variant& ToolTips, const com::Variant& Enabled,
                                      const com::Variant& WantsUpdates) {
  if (count < 1 || count > kMaxToolCommands)
    Bad("GetToolInfo answered " + std::to_string(count) + " commands (1 to " +
        std::to_string(kMaxToolCommands) + " allowed)");
  const std::pair<const char*, const com::Variant*> arrays[] = {
      {"CommandNames", &CommandNames}, {"MenuCaptions", &MenuCaptions},
      {"StatusPrompts", &StatusPrompts}, {"ToolTips", &ToolTips},
      {"Enabled", &Enabled}, {"WantsUpdates", &WantsUpdates}};
  for (const auto& [name, a] : arrays)
    if (a->IsArray() && CommandSpan(*a, count) < count)
      Bad(std::string(name) + " holds fewer than " + std::to_string(count) + " commands");
  if (!CommandNames.IsArray() && count > 1) Bad("CommandNames is not an array");

  std::vector<CommandInfo> out;
  for (int32_t i = 0; i < count; ++i) {
    CommandInfo c;
    // The command names are element i, or (i, 0) of a two-dimensional array.
    com::Variant name = CommandNames.IsArray() && CommandNames.Shape().size() == 2
                            ? CommandNames.At(CommandNames.LBound(0) + i, CommandNames.LBound(1))
                            : Field(CommandNames, count, i, 0);
    c.path = Text(name);
    CheckPath(c.path);
    c.caption = Text(Field(MenuCaptions, count, i, 0));
    c.group = Text(Field(MenuCaptions, count, i, 1));
    c.order = Whole(Field(MenuCaptions, count, i, 2));
    c.prompt = Text(Field(StatusPrompts, count, i, 0));
    c.helpId = HelpContext(Field(StatusPrompts, count, i, 1));
    c.tip = Text(Field(ToolTips, count, i, 0));
    c.enabled = Flag(Field(Enabled, count, i, 0));
    c.wantsUpdates = Flag(Field(WantsUpdates, count, i, 0));
    for (const auto& other : out)
      if (other.path == c.path) Bad("menu path \"" + c.path + "\" given twice");
    out.push_back(std::move(c));
  }
  return out;
}

// ---------------------------------------------------------------- tool

std::string Tool::MenuText(int32_t index) const {
  switch (index) {
    case 0: return info_.path;
    case 1: return info_.caption;
    case 2: return info_.prompt;
    case 3: return info_.tip;
    default: return {};
  }
}

com::Variant Tool::Invoke(std::string_view name, com::InvokeKind kind,
                          std::vector<com::Variant>& args) {
  if (name == "Application") return Obj(Application());
  // The identifier goes by every name the commands use for it.
  for (const char* idName : {"ID", "id", "ToolID", "ToolIdentity", "Number"})
    if (name == idName) return com::Variant(id_);
  if (name == "MenuText") return com::Variant(MenuText(args.empty() ? 0 : args[0].ToI4()));
  if (name == "Properties") return Obj(properties_);
  if (name == "CommandIndex") return com::Variant(index_);
  return com::Object::Invoke(name, kind, args);
}

// ---------------------------------------------------------------- tools

// A command object commonly keeps the Tool it was given (its "ThisTool"), and the Tool
// keeps its command object: when the host goes, the Tools let go of their commands so the
// two do not keep each other alive.
Tools::~Tools() {
  for (const auto& t : tools_) t->command_.reset();
}

Tools::Tools(std::weak_ptr<host::Application> app) : app_(std::move(app)) {
  CommandInfo select;
  select.path = kSelectionToolPath;
  select.caption = "Select";
  select.enabled = true;
  selection_ = std::make_shared<Tool>(app_, ++lastId_, 0, std::move(select), nullptr);
  selection_->enabled_ = true;
  tools_.push_back(selection_);
}

ToolPtr Tools::Item(int32_t index) const {
  if (index < 0 || index >= Count())
    throw com::ComError(com::DISP_E_BADINDEX, "no tool " + std::to_string(index));
  return tools_[static_cast<size_t>(index)];
}

ToolPtr Tools::Find(std::string_view path) const {
  std::string wanted = MenuPathOf(path);
  for (const auto& t : tools_)
    if (!t->terminated_ && t->info_.path == wanted) return t;
  return nullptr;
}

ToolPtr Tools::Item(std::string_view path) const {
  auto t = Find(path);
  if (!t) throw com::ComError(com::DISP_E_BADINDEX, "no tool \"" + std::string(path) + "\"");
  return t;
}

int32_t Tools::FindToolID(std::string_view path) const {
  auto t = Find(path);
  return t ? t->ID() : 0;
}

ToolPtr Tools::ByID(int32_t id) const {
  for (const auto& t : tools_)
    if (t->ID() == id && !t->terminated_) return t;
  return nullptr;
}

bool Tools::RunToolByID(int32_t id) {
  auto t = ByID(id);
  return t ? Run(t) : false;
}

com::Variant Tools::Invoke(std::string_view name, com::InvokeKind kind, std::vector<com::Variant>& args) {
  if (name == "Count") return com::Variant(Count());
  if (name == "Item") {
    const com::Variant& key = ToolArg(args, 0, name);
    return Obj(key.IsString() ? Item(key.StringRef()) : Item(key.ToI4()));
  }
  if (name == "FindToolID") return com::Variant(FindToolID(ToolArg(args, 0, name).ToString()));
  if (name == "RunToolByID") return com::Variant(RunToolByID(ToolArg(args, 0, name).ToI4()));
  return com::Object::Invoke(name, kind, args);
}

namespace {

// A menu path as the user reads it: "&CAM|Start CAM &Job..." gives "CAM > Start CAM Job...";
// "&&" is one '&'. A class id or name passes unchanged.
std::string ReadableName(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const bool marker = name[i] == '&' && i + 1 < name.size() &&
                        (name[i + 1] == '&' || std::isalnum(static_cast<unsigned char>(name[i + 1])));
    if (marker) {
      out += name[++i];
    } else if (name[i] == '|') {
      out += " > ";
    } else {
      out += name[i];
    }
  }
  return out;
}

}  // namespace

void Tools::Refuse(const std::string& name, const std::string& reason) {
  std::string line = ReadableName(name) + ": " + reason;
  std::fprintf(stderr, "%s\n", line.c_str());
  if (auto app = app_.lock())
    if (auto* ui = app->HostUi()) ui->OnError(line);
}

void Tools::LoadRegistered() {
  for (const auto& progId : RegisteredToolClasses()) {
    bool done = std::any_of(loaded_.begin(), loaded_.end(),
                            [&](const std::string& p) { return com::EqualsNoCase(p, progId); });
    if (!done) Load(progId);
  }
}

int32_t Tools::Load(const std::string& progId) {
  loaded_.push_back(progId);
  ObjectPtr object;
  try {
    object = com::ObjectFactory::Instance().Create(progId);
  } catch (const com::ComError& e) {
    Refuse(progId, std::string("cannot be created: ") + e.Description());
    return 0;
  }
  return Load(object, progId);
}

ToolPtr Tools::MakeTool(const ObjectPtr& command, int32_t index, CommandInfo info) {
  auto t = std::make_shared<Tool>(app_, ++lastId_, index, std::move(info), command);
  return t;
}

int32_t Tools::Load(const ObjectPtr& command, const std::string& name) {
  auto* tool = dynamic_cast<IHostTool*>(command.get());
  if (!tool) {
    Refuse(name, "is not a host tool");
    return 0;
  }
  auto app = app_.lock();
  CallGate& gate = app->Gate();
  gate.SetName(command.get(), name);
  // Command 0 exists before Initialize, so the command can keep its Tool.
  ToolPtr first = MakeTool(command, 0, {});
  bool initialized = false;
  std::string failure;
  bool ok = gate.Call(command.get(), "Initialize", "", [&] { initialized = tool->Initialize(first); }, &failure);
  if (!ok || !initialized) {
    Refuse(name, ok ? "Initialize answered false" : "Initialize failed: " + failure);
    gate.Forget(command.get());
    // The command may keep the Tool it was given; a refused Tool lets go of the command,
    // so the two do not keep each other alive.
    first->command_.reset();
    return 0;
  }
  com::Variant names, captions, prompts, tips, enabled, wants;
  int32_t count = 0;
  std::vector<CommandInfo> infos;
  try {
    ok = gate.Call(
        command.get(), "GetToolInfo", "",
        [&] { count = tool->GetToolInfo(names, captions, prompts, tips, enabled, wants); }, &failure);
    if (!ok) throw com::ComError(com::E_FAIL, "GetToolInfo failed: " + failure);
    infos = ReadToolInfo(count, names, captions, prompts, tips, enabled, wants);
    for (const auto& info : infos)
      if (Find(info.path)) throw com::ComError(com::E_INVALIDARG, "menu path \"" + info.path + "\" is registered already");
  } catch (const com::ComError& e) {
    Refuse(name, e.Description());
    // The object was initialised; it hears Terminate before it goes.
    gate.Call(command.get(), "Terminate", "", [&] { tool->Terminate(first); });
    gate.Forget(command.get());
    first->command_.reset();
    return 0;
  }
  // The name the tool goes by in logs and error lines; asked once, and not logged.
  std::string description;
  try {
    description = tool->Description();
  } catch (const std::exception& e) {
    // No description: the ProgID stands for it, and the log says why.
    std::fprintf(stderr, "%s: no description (%s)\n", ReadableName(name).c_str(),
                 com::CauseText(e).c_str());
  }
  if (!description.empty()) gate.SetName(command.get(), description);
  for (int32_t i = 0; i < count; ++i) {
    ToolPtr t = i == 0 ? first : MakeTool(command, i, {});
    t->info_ = infos[static_cast<size_t>(i)];
    t->enabled_ = t->info_.enabled;
    tools_.push_back(t);
  }
  objects_.push_back(command);
  return count;
}

bool Tools::Poll(const ToolPtr& t) {
  if (!t || t->terminated_) return false;
  auto* tool = t->HostTool();
  if (!tool) return t->enabled_;  // the host's own tools
  auto app = app_.lock();
  CallGate& gate = app->Gate();
  if (gate.Busy(t->Command().get())) return t->enabled_;
  // A tool that leaves the states alone keeps the ones it had (from its tool info at first).
  bool enabled = t->enabled_, checked = t->checked_;
  bool ok = gate.Call(t->Command().get(), "UpdateToolStatus", t->info_.path,
                      [&] { tool->UpdateToolStatus(t, enabled, checked); });
  if (!ok) {
    // An entry whose poll failed is disabled for this refresh; the error went out once.
    t->enabled_ = false;
    return false;
  }
  gate.Answer(t->Command().get(), "UpdateToolStatus",
              std::string("Enabled ") + (enabled ? "true" : "false") + ", Checked " +
                  (checked ? "true" : "false"));
  t->enabled_ = enabled;
  t->checked_ = checked;
  if (!checked && current_ == t) EndCurrent();
  if (checked && current_ != t && t->Command()) current_ = t;
  return enabled;
}

void Tools::Refresh(bool menus) {
  std::vector<ToolPtr> snapshot = tools_;
  for (const auto& t : snapshot)
    if (t->Command() && (menus || t->info_.wantsUpdates)) Poll(t);
}

bool Tools::Run(const ToolPtr& t) {
  if (!t || t->terminated_) return false;
  auto app = app_.lock();
  if (t == selection_) {
    // The host's own tool: the command that runs ends on RunTool.
    app->AppEvents().Fire(AppEvent::RunTool, t->info_.path,
                          [&](IAppEvents& s, bool&) { s.RunTool(t); });
    EndCurrent();
    return true;
  }
  if (!Poll(t)) {
    Refuse(t->info_.path, "the tool is disabled");
    return false;
  }
  // A command ends on RunTool of another tool before the new one starts, so its end
  // reaches the palette before the new start. A command run again gets Run (it toggles).
  app->AppEvents().Fire(AppEvent::RunTool, t->info_.path,
                        [&](IAppEvents& s, bool&) { s.RunTool(t); }, t->Command().get());
  if (current_ && current_ != t) EndCurrent();
  bool wasCurrent = current_ == t;
  current_ = t;
  if (!wasCurrent)
    if (auto d = app->ActiveDrawing()) {
      d->NoteCommandStart();
      noted_ = d;
    }
  bool answer = false;
  app->Gate().Call(t->Command().get(), "Run", t->info_.path, [&] { answer = t->HostTool()->Run(t); });
  // A second Run of the running command ends it; otherwise the host takes the command as
  // current until a poll answers Checked false.
  if (wasCurrent) EndCurrent();
  return true;
}

void Tools::EndCurrent() {
  current_.reset();
  if (auto d = noted_.lock()) d->ForgetCommandStart();
  noted_.reset();
}

ToolPtr Tools::Current() const { return current_ ? current_ : selection_; }

bool Tools::UndoAllowed() {
  auto app = app_.lock();
  auto d = app ? app->ActiveDrawing() : nullptr;
  if (!d || !d->CanUndo() || d->IsUndoRecordOpen()) return false;
  return CurrentAllowsUndo();
}

bool Tools::RedoAllowed() {
  auto app = app_.lock();
  auto d = app ? app->ActiveDrawing() : nullptr;
  if (!d || !d->CanRedo() || d->IsUndoRecordOpen()) return false;
  return CurrentAllowsUndo();
}

bool Tools::CurrentAllowsUndo() {
  auto app = app_.lock();
  if (!app) return false;
  ToolPtr t = Current();
  auto* tool = t->HostTool();
  if (!tool) return true;
  bool allows = false;
  bool ok = app->Gate().Call(t->Command().get(), "UpdateUndo", "", [&] { tool->UpdateUndo(allows); });
  return ok && allows;
}

void Tools::TerminateAll() {
  auto app = app_.lock();
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
    const ObjectPtr& object = *it;
    ToolPtr first;
    for (const auto& t : tools_)
      if (t->Command() == object && t->CommandIndex() == 0) first = t;
    // What the host keeps for the object goes first, so nothing is left behind when
    // the command failed before its way out.
    app->AppEvents().DropSink(object.get());
    for (const auto& t : tools_)
      if (t->Command() == object) app->ToolUi().Drop(object.get(), t.get());
    if (auto* tool = dynamic_cast<IHostTool*>(object.get()))
      app->Gate().Call(object.get(), "Terminate", "", [&] { tool->Terminate(first); });
    for (const auto& t : tools_)
      if (t->Command() == object) t->terminated_ = true;
    if (current_ && current_->Command() == object) EndCurrent();
  }
  for (const auto& object : objects_) app->Gate().Forget(object.get());
  objects_.clear();
  // The ended tools leave the collection and let go of their commands, and every class may
  // load again: a window opened after this one closed builds its menus from live tools.
  std::erase_if(tools_, [&](const ToolPtr& t) {
    if (!t->terminated_) return false;
    t->command_.reset();
    return true;
  });
  loaded_.clear();
}

}  // namespace host
