#include "NcOpDialogs.h"

#include <QApplication>
#include <QString>

#include "Application.h"
#include "Help.h"
#include "HelpRouter.h"
#include "HelpRouting.h"
#include "LathePolylineDlg.h"
#include "Numbers.h"
#include "ObjectFactory.h"
#include "OpDialogsTexts.h"
#include "OperationKinds.h"
#include "SetupPages.h"
#include "StoreAccess.h"
#include "TryConvert.h"

namespace opdialogs {

namespace {

// Where a help request happened: the window, or the nearest of its parents, that belongs
// to CAM decides (a control of the CAM settings window is in that window). The drawing
// view is known by its kind, the palette by its kind (its title is "CAM"), the others
// by their titles; an editor of the property display stands for a tool bar's edit.
HelpRequest RequestAt(const host::HostWindows& windows, host::WindowHandle window) {
  for (host::WindowHandle h = window; h != 0; h = windows.Parent(h)) {
    HelpRequest one;
    const host::WindowKind kind = windows.KindOf(h);
    one.inView = kind == host::WindowKind::View;
    one.windowTitle = kind == host::WindowKind::Palette ? "CAM" : windows.Text(h);
    if (IsCamWindow(one, nullptr)) return one;
  }
  HelpRequest request;
  request.inToolbarEdit = windows.KindOf(window) == host::WindowKind::PropertyDisplay;
  return request;
}

// One published command: the first of its five texts (name, caption, category, prompt,
// tool tip) and its help context.
struct CommandTexts {
  int32_t first;
  int32_t helpContext;
};
constexpr CommandTexts kCommands[kCommandCount] = {
    {280, 1010}, {221, 1010}, {206, 1030}, {201, 1027}, {211, 1054},
    {216, 1041}, {233, 1003}, {500, 1030}, {228, 1030},
};

constexpr const char* kIntroTopic = "WFC-ch01Intro/WFC-ch01Intro.htm";

// Module-wide state shared by every object of the class.
struct ModuleState {
  bool helpRegistered = false;
  std::shared_ptr<com::Object> hookedCommand;
  int32_t currentCommandId = 0;
};
ModuleState& Module() {
  static ModuleState state;
  return state;
}

std::shared_ptr<host::Application> HookApplication() {
  auto app = ModuleApplication();
  return app ? app : host::Application::Instance();
}

}  // namespace

int32_t CurrentCamCommandId() {
  return Module().currentCommandId;
}
bool HelpRouterRegistered() {
  return Module().helpRegistered;
}

CCNcOpDialogs::CCNcOpDialogs() {
  RegisterTexts();
}

CCNcOpDialogs::~CCNcOpDialogs() {
  DeletePages();
}

void CCNcOpDialogs::DeletePages() {
  m_pGeneralPage.reset();
  m_pMachinePage.reset();
  m_pPartPage.reset();
  m_pToolSetPage.reset();
  m_pGCodePage.reset();
  m_p3DModelPage.reset();
}

bool CCNcOpDialogs::HasCachedPages() const {
  return m_pGeneralPage || m_pMachinePage || m_pPartPage || m_pToolSetPage || m_pGCodePage ||
         m_p3DModelPage;
}

std::string CCNcOpDialogs::Description() {
  return Text(str::kDescription);
}

int32_t CCNcOpDialogs::GetToolInfo(com::Variant& CommandNames, com::Variant& MenuCaptions,
                                   com::Variant& StatusPrompts, com::Variant& ToolTips,
                                   com::Variant& Enabled, com::Variant& WantsUpdates) {
  std::vector<com::Variant> names, tips, enabled, updates;
  MenuCaptions = com::Variant::Array2(kCommandCount, 2);
  StatusPrompts = com::Variant::Array2(kCommandCount, 2);
  for (int32_t i = 0; i < kCommandCount; ++i) {
    const auto& c = kCommands[i];
    names.emplace_back(Text(c.first));
    MenuCaptions.At(i, 0) = com::Variant(Text(c.first + 1));
    MenuCaptions.At(i, 1) = com::Variant(Text(c.first + 2));
    StatusPrompts.At(i, 0) = com::Variant(Text(c.first + 3));
    StatusPrompts.At(i, 1) = com::Variant(std::to_string(c.helpContext));
    tips.emplace_back(Text(c.first + 4));
    enabled.emplace_back(int16_t{1});
    updates.emplace_back(int16_t{1});
  }
  CommandNames = com::Variant(std::move(names));
  ToolTips = com::Variant(std::move(tips));
  Enabled = com::Variant(std::move(enabled));
  WantsUpdates = com::Variant(std::move(updates));
  return kCommandCount;
}

std::optional<host::Picture> CCNcOpDialogs::GetPicture(bool Large, bool Mono) {
  return host::Picture{kComponent, Large ? 1049 : 300, Large ? 24 : 16};
}

bool CCNcOpDialogs::UpdateToolStatus(const std::shared_ptr<host::Tool>& tool, bool& Enabled,
                                     bool& Checked) {
  Enabled = false;
  if (!tool) return false;
  auto app = tool->Application();
  auto drawing = app ? app->ActiveDrawing() : nullptr;
  if (!drawing) return false;
  int32_t tileMode = 0;
  try {
    com::Variant v = drawing->Properties().Get("TileMode");
    if (v.IsEmpty()) return false;
    tileMode = v.ToI4();
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return false;
  }
  if (tileMode != 1) return true;
  const int32_t index = tool->CommandIndex();
  if (index == 0) {
    auto store = CreateJobStore();
    m_bStoreAvailable = store != nullptr;
    if (store) Enabled = JobStoreGetPartByInd(store, 0) == nullptr;
  } else if (index >= 1 && index <= 9) {
    Enabled = m_bStoreAvailable;
  }
  return true;
}

bool CCNcOpDialogs::Run(const std::shared_ptr<host::Tool>& tool) {
  if (!tool) throw com::ComError(com::E_NOINTERFACE, "not a host tool", kProgId);
  switch (tool->CommandIndex()) {
    case 0:
    case 1:
      RunSetupWizard();
      break;
    case 2:
      RunMachineSetup();
      break;
    case 3:
      RunGCodeSetup();
      break;
    case 4:
      RunToolSetSetup();
      break;
    case 5:
      RunPartSetup();
      break;
    case 6:
      Run3DModelingSetup();
      break;
    case 7:
      ShowAbout();
      break;
    case 8:
      ShowHelpTopic(0, kIntroTopic);
      break;
    case kRunGeneralSetup:
      RunGeneralSetup();
      break;
    default:
      break;
  }
  return true;
}

bool CCNcOpDialogs::Initialize(const std::shared_ptr<host::Tool>& tool) {
  if (!tool) throw com::ComError(com::E_NOINTERFACE, "not a host tool", kProgId);
  if (!ModuleApplication()) {
    auto app = tool->Application();
    if (!app) throw com::ComError(com::E_FAIL, "the tool has no application", kProgId);
    SetModuleApplication(app);
    RegisterCommandHelpIds();
  }
  auto app = ModuleApplication();
  std::weak_ptr<host::Application> weak = app;
  host::SetHelpRouter(
      app.get(), [weak](host::HelpKind asked, int32_t commandId, host::WindowHandle window) {
        auto a = weak.lock();
        if (!a) return false;
        HelpRequest request = RequestAt(a->Windows(), window);
        request.kind = asked == host::HelpKind::Menu        ? HelpRequest::Kind::Menu
                       : asked == host::HelpKind::WhatsThis ? HelpRequest::Kind::WhatsThis
                                                            : HelpRequest::Kind::Key;
        request.commandId = asked == host::HelpKind::Menu ? commandId : 0;
        request.helpId = asked == host::HelpKind::WhatsThis ? commandId : 0;
        return RouteHelp(request);
      });
  Module().helpRegistered = true;
  return true;
}

void CCNcOpDialogs::Terminate(const std::shared_ptr<host::Tool>& tool) {
  if (auto app = ModuleApplication()) host::SetHelpRouter(app.get(), nullptr);
  Module().helpRegistered = false;
  DeletePages();
  SetModuleApplication(nullptr);
}

void CCNcOpDialogs::ShowAbout() {
  ui::MessageBoxStyle(Text(str::kAboutVersion), Text(str::kAboutCaption),
                      ui::MB_OK | ui::MB_ICONINFORMATION);
}

// ---------------------------------------------------------------- services

com::HRESULT CCNcOpDialogs::GetDoubleFromString(const std::string& text, double& value) {
  double parsed = 0;
  if (!common::StringToDouble(text, parsed)) return com::E_FAIL;
  value = parsed;
  return com::S_OK;
}

com::HRESULT CCNcOpDialogs::GetStringFromDouble(double value, std::string& text) {
  std::string out;
  if (!common::DoubleToString(value, out, -1)) return com::E_FAIL;
  text = out;
  return com::S_OK;
}

com::HRESULT CCNcOpDialogs::SetKeyboardHook(const std::shared_ptr<com::Object>& command,
                                            int32_t id) {
  auto& m = Module();
  auto app = HookApplication();
  // A new command releases the one held before and its hook.
  if (m.hookedCommand) {
    app->Windows().RemoveKeyHook();
    m.hookedCommand.reset();
    m.currentCommandId = 0;
  }
  if (!command) {
    app->Windows().RemoveKeyHook();
    return com::S_OK;
  }
  m.hookedCommand = command;
  m.currentCommandId = id;
  app->Windows().InstallKeyHook(command, id);
  return com::S_OK;
}

com::HRESULT CCNcOpDialogs::DoModalSetup(std::string_view kindName,
                                          const std::shared_ptr<com::Object>& init, bool& shown) {
  const OperationKindRow* row = FindOperationKindByName(kindName);
  if (!row || row->pages.empty()) return com::DISP_E_MEMBERNOTFOUND;
  auto tool = std::dynamic_pointer_cast<host::Tool>(init);
  if (!tool) return com::E_NOINTERFACE;
  if (RunOperationSheet(row->kind, tool)) shown = true;
  return com::S_OK;
}

com::HRESULT CCNcOpDialogs::DoModelessSetup(std::string_view kindName,
                                            const std::shared_ptr<com::Object>& init, bool set) {
  const OperationKindRow* row = FindOperationKindByName(kindName);
  if (!row || !row->hasModeless) return com::DISP_E_MEMBERNOTFOUND;
  ShowOperationPanel(row->kind, std::dynamic_pointer_cast<host::Tool>(init), set);
  return com::S_OK;
}

com::HRESULT CCNcOpDialogs::ApplyModelessSetup(std::string_view kindName, bool& applied) {
  applied = true;
  const OperationKindRow* row = FindOperationKindByName(kindName);
  if (!row || !row->hasModeless) return com::DISP_E_MEMBERNOTFOUND;
  if (COperationPanel* panel = OperationPanel(row->kind)) applied = panel->ApplyPending();
  return com::S_OK;
}

// ---------------------------------------------------------------- late binding

com::Variant CCNcOpDialogs::Invoke(std::string_view name, com::InvokeKind kind,
                                   std::vector<com::Variant>& args) {
  auto arg = [&](size_t i) -> com::Variant& {
    if (i >= args.size()) throw com::ComError(com::DISP_E_BADPARAMCOUNT, std::string(name));
    return args[i];
  };
  auto check = [&](com::HRESULT hr) {
    if (hr < 0) throw com::ComError(hr, std::string(name), kProgId);
    return com::Variant();
  };
  if (name == "GetDoubleFromString") {
    double v = 0;
    com::HRESULT hr = GetDoubleFromString(arg(0).ToString(), v);
    if (hr >= 0 && args.size() > 1) args[1] = com::Variant(v);
    return check(hr);
  }
  if (name == "GetStringFromDouble") {
    std::string text;
    com::HRESULT hr = GetStringFromDouble(arg(0).ToDouble(), text);
    if (hr >= 0 && args.size() > 1) args[1] = com::Variant(text);
    return check(hr);
  }
  if (name == "SetKeyboardHook")
    return check(SetKeyboardHook(arg(0).ToObject(), args.size() > 1 ? args[1].ToI4() : 0));
  if (name == "Initialize") {
    auto tool = std::dynamic_pointer_cast<host::Tool>(arg(0).ToObject());
    if (!tool) throw com::ComError(com::E_NOINTERFACE, "not a host tool", kProgId);
    return com::Variant(Initialize(tool));
  }
  if (name.size() > 13 && name.starts_with("DoModal") && name.ends_with("Setup") &&
      !name.starts_with("DoModeless")) {
    bool shown = false;
    const com::HRESULT hr = DoModalSetup(name.substr(7, name.size() - 12), arg(0).ToObject(), shown);
    if (hr >= 0 && shown && args.size() > 1) args[1] = com::Variant(int16_t{-1});
    return check(hr);
  }
  if (name.size() > 18 && name.starts_with("ApplyModeless") && name.ends_with("Setup")) {
    bool applied = true;
    check(ApplyModelessSetup(name.substr(13, name.size() - 18), applied));
    return com::Variant(applied);
  }
  if (name.size() > 16 && name.starts_with("DoModeless") && name.ends_with("Setup"))
    return check(DoModelessSetup(name.substr(10, name.size() - 15), arg(0).ToObject(),
                                 args.size() > 1 ? args[1].ToBool() : true));
  if (name == "DoLathePolylineSetup") {
    bool ok = false;
    const com::HRESULT hr =
        DoLathePolylineSetup(arg(0), arg(1), args.size() > 2 && args[2].ToBool(), ok);
    if (args.size() > 3) args[3] = com::Variant(ok);
    return check(hr);
  }
  if (name == "Description") return com::Variant(Description());
  if (name == "ClassID") return com::Variant(ClassID());
  return com::Object::Invoke(name, kind, args);
}

void RegisterNcOpDialogs() {
  RegisterTexts();
  auto& factory = com::ObjectFactory::Instance();
  factory.Register<CCNcOpDialogs>(kProgId, kClsid);
  host::RegisterToolClass(kProgId);
}

}  // namespace opdialogs
