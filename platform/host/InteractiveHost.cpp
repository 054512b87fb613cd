/*
 * Turns mouse, key, menu and drawing actions of the user into events for the connected sinks and
 * calls into the running tool, then does the host's own part, such as selecting, editing or
 * saving. Events go out through AppEvents().Fire, whose answer tells whether a sink cancelled;
 * single calls into a tool or a regen method go through the call gate. Most actions end in
 * Refresh, so the tools see the new state. Between actions the host remembers the local menu shown
 * with its owner, the last pick for cycling, and one typed property value not yet committed.
 */
#include "InteractiveHost.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Coincidences.h"
#include "HelpRouter.h"
#include "HitTest.h"
#include "MessageSink.h"

namespace host {

namespace {

// The window object that mouse and window events carry: its handle, by name.
class ViewWindow : public com::Object {
 public:
  explicit ViewWindow(WindowHandle h) : h_(h) {}
  std::string ClassName() const override { return "Window"; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override {
    if (name == "hWnd" || name == "Handle") return com::Variant(h_);
    return com::Object::Invoke(name, kind, args);
  }

 private:
  WindowHandle h_;
};

// Tells the dispatcher of the model's selection changes.
struct SelectionForwarder : IApplicationEvents {
  // A plain pointer, not an owner: the host holds this sink, and its destructor disconnects it.
  InteractiveHost* host;
  explicit SelectionForwarder(InteractiveHost* h) : host(h) {}
  void OnSelectionChange(const std::shared_ptr<Drawing>& d) override { host->OnSelectionChange(d); }
};

// Builds the log text of a mouse event and leaves out a zero button or shift: button 1, shift 0 at
// 10, 20 gives "Button 1, x 10, y 20".
std::string MouseDetail(int16_t button, int32_t shift, int32_t x, int32_t y) {
  std::string s;
  if (button) s += "Button " + std::to_string(button) + ", ";
  if (shift) s += "Shift " + std::to_string(shift) + ", ";
  return s + "x " + std::to_string(x) + ", y " + std::to_string(y);
}

// The key and button state of a mouse message from the button that went down.
int32_t ButtonState(int16_t button) {
  // MouseDown merges this bit into the shift state, so sinks see the pressed button there too; an
  // unknown button adds nothing.
  switch (button) {
    case kButtonLeft: return kShiftLeftDown;
    case kButtonRight: return kShiftRightDown;
    case kButtonMiddle: return kShiftMiddleDown;
    default: return 0;
  }
}

// Climbs to the graphic without a parent, so a hit on a part counts for the whole. Null stays
// null.
GraphicPtr TopLevel(GraphicPtr g) {
  while (g && g->Parent()) g = g->Parent();
  return g;
}

}  // namespace

InteractiveHost::InteractiveHost(std::shared_ptr<Application> app) : app_(std::move(app)) {
  forwarder_ = std::make_shared<SelectionForwarder>(this);
  // The cookie is kept for the destructor, which needs it to disconnect the forwarder.
  modelCookie_ = app_->Connect(forwarder_, EventSelectionChange);
  HostWindows& w = app_->Windows();
  // The main window may exist already and is then kept; the property display and the palette are
  // opened anew for this host, and Key compares the focus with properties_.
  if (!w.MainWindow()) w.Open(WindowKind::Main);
  properties_ = w.Open(WindowKind::PropertyDisplay);
  palette_ = w.Open(WindowKind::Palette);
}

// A host that goes away without Exit still lets every command hear Terminate, as a host
// shutting down does: a command keeps its tool until then, so without it neither is freed.
InteractiveHost::~InteractiveHost() {
  app_->Tools().TerminateAll();
  // Comes after TerminateAll, so a selection change that a command makes while it terminates can
  // still be forwarded.
  app_->Disconnect(modelCookie_);
}

std::shared_ptr<View> InteractiveHost::ActiveView() const {
  auto d = app_->ActiveDrawing();
  return d ? d->ActiveView() : nullptr;
}

ObjectPtr InteractiveHost::ViewObject() const { return ActiveView(); }

ObjectPtr InteractiveHost::WindowObject() const {
  auto v = ActiveView();
  // Without an active view the sinks still get a window object, with handle 0, rather than null.
  return std::make_shared<ViewWindow>(v ? v->WindowHandle() : 0);
}

// ---------------------------------------------------------------- tools

bool InteractiveHost::RunTool(std::string_view menuPath) {
  auto t = app_->Tools().Find(menuPath);
  return t ? app_->Tools().Run(t) : false;
}

bool InteractiveHost::RunToolByID(int32_t id) { return app_->Tools().RunToolByID(id); }

void InteractiveHost::Refresh() { app_->Tools().Refresh(); }

// ---------------------------------------------------------------- mouse

bool InteractiveHost::FireMouse(AppEvent event, int16_t button, int32_t shift, int32_t x, int32_t y) {
  auto d = AsObject(app_->ActiveDrawing());
  auto view = ViewObject();
  auto window = WindowObject();
  // A sink that throws in MouseDown counts as cancelling it, so the host does not select.
  bool trueOnError = event == AppEvent::MouseDown;
  return app_->AppEvents().Fire(
      event, MouseDetail(event == AppEvent::MouseMove ? 0 : button, shift, x, y),
      [&](IAppEvents& s, bool& cancel) {
        if (event == AppEvent::MouseDown) s.MouseDown(d, view, window, button, shift, x, y, cancel);
        else if (event == AppEvent::MouseUp) s.MouseUp(d, view, window, button, shift, x, y, cancel);
        else s.MouseMove(d, view, window, shift, x, y, cancel);
      },
      nullptr, trueOnError);
}

void InteractiveHost::MouseMove(int32_t x, int32_t y, int32_t shift) {
  FireMouse(AppEvent::MouseMove, 0, shift, x, y);
  Refresh();
}

void InteractiveHost::MouseDown(int16_t button, int32_t shift, int32_t x, int32_t y) {
  // The focus moves to the view before any sink hears of the click, so keys that follow go to the
  // view. A view without a handle leaves the focus alone.
  if (auto v = ActiveView(); v && v->WindowHandle()) app_->Windows().SetFocus(v->WindowHandle());
  shift |= ButtonState(button);
  bool cancelled = FireMouse(AppEvent::MouseDown, button, shift, x, y);
  // The host selects only when no sink claimed the click, and only with the left button.
  if (!cancelled && button == kButtonLeft) HostClick(shift, x, y);
  Refresh();
}

void InteractiveHost::MouseUp(int16_t button, int32_t shift, int32_t x, int32_t y) {
  FireMouse(AppEvent::MouseUp, button, shift, x, y);
  Refresh();
}

// Plays the whole gesture: down, up, second click, up. The second press arrives as
// BeforeDoubleClick and not as another MouseDown, so the host selects once and does not cycle to
// the next graphic.
void InteractiveHost::DoubleClick(int32_t x, int32_t y, int32_t shift) {
  MouseDown(kButtonLeft, shift, x, y);
  MouseUp(kButtonLeft, shift, x, y);
  SecondClick(x, y, shift);
  MouseUp(kButtonLeft, shift, x, y);
}

void InteractiveHost::SecondClick(int32_t x, int32_t y, int32_t shift) {
  auto drawing = app_->ActiveDrawing();
  auto d = AsObject(drawing);
  auto view = ViewObject();
  auto window = WindowObject();
  bool cancelled = app_->AppEvents().Fire(AppEvent::BeforeDoubleClick, MouseDetail(0, shift, x, y),
                                          [&](IAppEvents& s, bool& cancel) {
                                            s.BeforeDoubleClick(d, view, window, nullptr, cancel);
                                          });
  auto v = ActiveView();
  // The property page opens only if no sink cancelled and no command is running; a running command
  // has the double click to itself.
  if (cancelled || !drawing || !v || app_->Tools().CommandRunning()) return;
  Point3 at = v->WindowToView(x, y);
  for (const auto& hit : PickAt(*drawing, *v, at.x, at.y, app_->Aperture())) {
    GraphicPtr root = TopLevel(hit.graphic);
    // Hits whose top-level graphic has no regen method are passed over, so the page shown may
    // belong to a graphic further down the list. The first one that has a method ends the search.
    if (drawing->RegenMethodFor(*root)) {
      ShowProperties(root);
      break;
    }
  }
}

// Selects the graphics that lie wholly inside the box; one that only crosses an edge is left out.
// It does nothing while a command runs.
void InteractiveHost::BoxSelect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool add) {
  auto d = app_->ActiveDrawing();
  auto v = ActiveView();
  if (!d || !v || app_->Tools().CommandRunning()) return;
  // The box may be dragged in any direction: from (200, 150) to (50, 40) gives left 50, right 200,
  // top 40, bottom 150.
  const double left = std::min(x0, x1), right = std::max(x0, x1);
  const double top = std::min(y0, y1), bottom = std::max(y0, y1);
  std::vector<GraphicPtr> inside;
  for (const auto& g : d->Graphics().Live()) {
    auto layer = d->Layers().Item(g->Layer());
    // A graphic whose layer is not found is judged by its own visibility alone.
    if (!g->Visible() || (layer && (!layer->Visible() || !layer->Selectable()))) continue;
    Box3 box = g->BoundingBox();
    if (box.IsEmpty()) continue;
    bool all = true;
    // The three low bits of corner choose max or min for x, y and z: corner 5 (binary 101) is max
    // x, min y, max z. All eight are tested because the view decides which of them lands outermost
    // in the window.
    for (int corner = 0; corner < 8 && all; ++corner) {
      Point3 p{corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
               corner & 4 ? box.max.z : box.min.z};
      double px, py;
      v->ViewToWindow(v->WorldToView(p), px, py);
      all = px >= left && px <= right && py >= top && py <= bottom;
    }
    if (all) inside.push_back(g);
  }
  // Without add, a box that holds nothing still empties the selection.
  if (!add) d->Selection().Clear();
  for (const auto& g : inside) d->Selection().AddGraphic(g);
  // The next click starts again at the nearest graphic, since the selection no longer comes from
  // the last pick.
  cycle_.reset();
  d->RequestRepaint();
}

std::optional<LocalMenu> InteractiveHost::RightClick(int32_t x, int32_t y, int32_t shift) {
  // The earlier menu is forgotten first, so a cancelled click or one without a menu leaves nothing
  // for ChooseLocalMenu.
  shownMenu_.reset();
  menuOwner_.reset();
  shift |= kShiftRightDown;
  bool cancelled = FireMouse(AppEvent::MouseDown, kButtonRight, shift, x, y);
  // The call stands before the || so that it runs even when the press was cancelled; the same
  // holds for BeforeRightClick below. Sinks hear all three events, and one cancel among them is
  // enough to keep the menu away.
  cancelled = FireMouse(AppEvent::MouseUp, kButtonRight, shift, x, y) || cancelled;
  auto d = AsObject(app_->ActiveDrawing());
  auto view = ViewObject();
  auto window = WindowObject();
  cancelled = app_->AppEvents().Fire(AppEvent::BeforeRightClick, MouseDetail(0, shift, x, y),
                                     [&](IAppEvents& s, bool& cancel) {
                                       s.BeforeRightClick(d, view, window, nullptr, cancel);
                                     }) ||
              cancelled;
  if (cancelled) return std::nullopt;
  auto [owner, menu] = app_->ToolUi().ShownMenu();
  if (!menu) return std::nullopt;
  // A copy, so that the picture can be added without touching the sink's own menu, and so that the
  // choice is checked against what was shown.
  LocalMenu shown = *menu;
  // The picture is asked for only now, when the menu is sure to show. An owner that is no
  // IHostTool gets its menu without one.
  if (auto* tool = dynamic_cast<IHostTool*>(owner.get()))
    app_->Gate().Call(owner.get(), "GetLMPicture", "", [&] { shown.picture = tool->GetLMPicture(); });
  menuOwner_ = owner;
  shownMenu_ = shown;
  return shown;
}

// Carries out the entry with this index, counted from 0. A disabled entry or an index out of range
// is refused and leaves the menu open for another choice.
bool InteractiveHost::ChooseLocalMenu(int32_t index) {
  if (!shownMenu_ || index < 0 || index >= static_cast<int32_t>(shownMenu_->items.size()))
    return false;
  if (!shownMenu_->items[static_cast<size_t>(index)].enabled) return false;
  // The owner is held here and the menu forgotten before the call, so one menu gives one command,
  // and the tool stays alive while DoLMCommand runs.
  ObjectPtr owner = menuOwner_;
  shownMenu_.reset();
  menuOwner_.reset();
  auto* tool = dynamic_cast<IHostTool*>(owner.get());
  if (!tool) return false;
  int32_t cmd = index;
  bool ok = app_->Gate().Call(owner.get(), "DoLMCommand", std::to_string(index),
                              [&] { tool->DoLMCommand(cmd); });
  Refresh();
  return ok;
}

bool InteractiveHost::ChooseLocalMenu(std::string_view caption) {
  if (!shownMenu_) return false;
  for (size_t i = 0; i < shownMenu_->items.size(); ++i)
    if (shownMenu_->items[i].caption == caption) return ChooseLocalMenu(static_cast<int32_t>(i));
  return false;
}

namespace {

// A second click this close to the first (in pixels each way) is at the same place.
constexpr int32_t kSamePlacePixels = 3;

// The name a user reads for a graphic: its own name, else its kind and number.
std::string PickName(const Graphic& g) {
  if (!g.Name().empty()) return g.Name();
  static const std::map<std::string, std::string, std::less<>> kinds = {
      {"WFW50Polyline", "Polyline"}, {"CIRCLE", "Circle"}, {"ARC", "Arc"}, {"TEXT", "Text"},
      {"WFW30POINT", "Point"}, {"LINE", "Line"}};
  const auto it = kinds.find(g.TypeName());
  return (it == kinds.end() ? g.TypeName() : it->second) + " " + std::to_string(g.ID());
}

}  // namespace

void InteractiveHost::HostClick(int32_t shift, int32_t x, int32_t y) {
  auto d = app_->ActiveDrawing();
  auto v = ActiveView();
  if (!d || !v) return;
  bool add = (shift & kShiftKey) != 0;
  Point3 at = v->WindowToView(x, y);
  // The selectable top-level graphics under the pointer, nearest first, each once.
  std::vector<GraphicPtr> under;
  for (const auto& hit : PickAt(*d, *v, at.x, at.y, app_->Aperture())) {
    GraphicPtr root = TopLevel(hit.graphic);
    auto layer = d->Layers().Item(root->Layer());
    if (layer && !layer->Selectable()) continue;
    // Several parts of one graphic may be hit; they share a root, which would otherwise take
    // several turns in the cycle.
    if (std::none_of(under.begin(), under.end(), [&](const GraphicPtr& g) { return g == root; }))
      under.push_back(root);
  }
  // A click on empty ground clears the selection, but with Shift it keeps what was gathered so
  // far.
  if (under.empty()) {
    cycle_.reset();
    if (!add) d->Selection().Clear();
    d->RequestRepaint();
    return;
  }
  std::vector<int32_t> ids;
  for (const auto& g : under) ids.push_back(g->ID());
  // A plain click again where the last one was, over the same graphics, takes the next.
  const bool again = !add && cycle_ && std::abs(cycle_->x - x) <= kSamePlacePixels &&
                     std::abs(cycle_->y - y) <= kSamePlacePixels && cycle_->ids == ids;
  // Wraps round: with three graphics, 0, 1 and 2 are taken in turn, then (2 + 1) % 3 is 0 again. A
  // Shift click takes the nearest and records 0, so a plain click after it takes number 1.
  const size_t taken = again ? (cycle_->taken + 1) % ids.size() : 0;
  // The place of this click replaces the old one, so the next click is measured from here. ids is
  // moved away and must not be read below.
  cycle_ = PickCycle{x, y, std::move(ids), taken};
  SelectByUser(under[taken], add);
  pickReport_ = "Picked " + PickName(*under[taken]);
  if (under.size() > 1)
    pickReport_ += " (" + std::to_string(taken + 1) + " of " + std::to_string(under.size()) +
                   " here; click again for the next)";
  ++pickCount_;
  // The selection shows at once, not at the next paint something else asks for.
  d->RequestRepaint();
}

void InteractiveHost::SelectByUser(const GraphicPtr& g, bool add) {
  auto d = app_->ActiveDrawing();
  if (!d || !g) return;
  GraphicPtr root = TopLevel(g);
  auto layer = d->Layers().Item(root->Layer());
  // Returns before the Clear below, so a graphic on a layer that cannot be selected leaves the
  // selection as it was.
  if (layer && !layer->Selectable()) return;
  if (!add) d->Selection().Clear();
  d->Selection().AddGraphic(root);
}

void InteractiveHost::Escape() {
  ToolPtr current = app_->Tools().Current();
  auto* tool = current->HostTool();
  // With no host tool behind the current tool there is nothing to cancel, and Escape empties the
  // selection instead.
  if (!tool) {
    if (auto d = app_->ActiveDrawing()) d->Selection().Clear();
    return;
  }
  const com::Object* object = current->Command().get();
  // Cancelling takes two calls: the first only asks, the second carries it out. canCancel starts
  // false, so a command that does not answer keeps running.
  bool doIt = false, canCancel = false;
  app_->Gate().Call(object, "Cancel", "DoItPlease false", [&] { tool->Cancel(doIt, canCancel); });
  if (canCancel) {
    doIt = true;
    bool again = false;
    app_->Gate().Call(object, "Cancel", "DoItPlease true", [&] { tool->Cancel(doIt, again); });
  }
  Refresh();
}

namespace {

// The record names of the host's own edits.
constexpr const char* kDeleteRecord = "Delete";
constexpr const char* kMoveRecord = "Move";

}  // namespace

// The common gate of the host's edits: null when there is no drawing, a command is running or
// nothing is selected. Otherwise it fills selected with the live graphics, a list of its own that
// the edit can walk while the selection changes.
std::shared_ptr<Drawing> InteractiveHost::EditableDrawing(std::vector<GraphicPtr>& selected) const {
  auto d = app_->ActiveDrawing();
  if (!d || app_->Tools().CommandRunning()) return nullptr;
  selected = d->Selection().Live();
  return selected.empty() ? nullptr : d;
}

// Applies edit to each selected graphic, then after once, all in a single undo record, so one undo
// takes back the whole step. False means there was nothing to edit and no record was started.
bool InteractiveHost::EditSelection(const char* recordName, UndoAction action,
                                    const std::function<void(Graphic&)>& edit,
                                    const std::function<void(Drawing&, UndoRecord&, const std::vector<GraphicPtr>&)>& after) {
  std::vector<GraphicPtr> selected;
  auto d = EditableDrawing(selected);
  if (!d) return false;
  auto record = d->StartUndoRecord(recordName);
  try {
    for (const auto& g : selected) {
      if (!g->InDrawing()) continue;  // a tie of an earlier one took it away
      // Recorded before the edit, so the record meets the graphic in its old state.
      record->AddGraphic(g, action);
      edit(*g);
    }
    // Runs before Close, so changes to other graphics belong to the same undo step. The list may
    // still hold graphics that the loop skipped.
    if (after) after(*d, *record, selected);
    record->Close();
  } catch (const std::exception&) {
    record->Revert();  // the drawing as it was before the edit, then the error goes on
    throw;
  }
  Refresh();
  d->RequestRepaint();
  return true;
}

bool InteractiveHost::DeleteSelection() {
  std::vector<GraphicPtr> selected;
  auto d = EditableDrawing(selected);
  if (!d) return false;
  // A delete that changes what other graphics stand for (an operation losing a contour it
  // machines) asks first, naming each change; Cancel deletes nothing.
  const std::vector<std::string> effects = d->DeleteEffects(selected);
  if (!effects.empty()) {
    std::string text = selected.size() == 1 ? "Deleting the selected graphic changes the job:\n"
                                            : "Deleting the selected graphics changes the job:\n";
    for (const auto& effect : effects) text += "\n" + effect;
    text += "\n\nDelete anyway?";
    if (ui::MessageBox(text, "Delete", ui::Buttons::OKCancel, ui::Icon::Warning) != ui::IDOK)
      return false;
  }
  // Lives until the function returns and so spans the whole edit below.
  Drawing::DeleteAgreement agreed(*d);
  return EditSelection(kDeleteRecord, UndoAction::Deleted, [](Graphic& g) { g.Delete(); });
}

bool InteractiveHost::MoveSelection(double dx, double dy) {
  // Refused before a record is started: an infinite or NaN distance would spoil the coordinates of
  // everything moved.
  if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
  // Touching ends of the graphics left in place follow the moved ones.
  return EditSelection(kMoveRecord, UndoAction::Modified, [dx, dy](Graphic& g) { g.Move(dx, dy, 0); },
                       [dx, dy](Drawing& d, UndoRecord& record, const std::vector<GraphicPtr>& moved) {
                         CarryCoincidentVertices(d, record, moved, dx, dy);
                       });
}

// SelectionForwarder brings the model's selection changes here to be passed on to the sinks.
// Without a drawing the view and the selection are null and the name is empty.
void InteractiveHost::OnSelectionChange(const std::shared_ptr<Drawing>& d) {
  auto drawing = AsObject(d);
  ObjectPtr view = d ? std::static_pointer_cast<com::Object>(d->ActiveView()) : nullptr;
  ObjectPtr window = WindowObject();
  ObjectPtr selection = d ? d->Selection().shared_from_this() : nullptr;
  // The gate passes over a sink inside a call: a command emptying the selection in its
  // own Run does not hear of it.
  app_->AppEvents().Fire(AppEvent::SelectionChange, d ? d->Name() : std::string(),
                         [&](IAppEvents& s, bool&) { s.SelectionChange(drawing, view, window, selection); });
}

// ---------------------------------------------------------------- keys

bool InteractiveHost::Key(int32_t vk, bool down, WindowHandle focus) {
  HostWindows& w = app_->Windows();
  if (focus) w.SetFocus(focus);
  // Read back rather than taken from the argument, since SetFocus ignores a handle that is not
  // open.
  WindowHandle at = w.FocusWindow();
  // An edit in the property display commits before the Enter press goes on, so the
  // receiver reads the new value.
  if (down && vk == kVkReturn && at == properties_ && pendingEdit_) CommitProperty();
  // F1 goes to the help router first; a press it took, and its release, go nowhere else.
  if (vk == kVkF1 && HasHelpRouter(app_.get())) {
    // Keeps the router's answer to the press for the release, which does not ask again. A release
    // without a press finds false and goes on as an ordinary key.
    static std::map<const InteractiveHost*, bool> routed;
    if (down)
      routed[this] =
          AskHelpRouter(app_.get(), HelpKind::Key, w.KeyHookReceiver() ? w.KeyHookId() : 0, at);
    if (routed[this]) {
      if (!down) routed.erase(this);
      return true;
    }
  }
  bool helped = false;
  // The property display counts as a CAM window, so the Enter that committed an edit above reaches
  // the receiver too.
  if (w.KeyHookReceiver() && w.IsCamWindow(at)) {
    if (vk == kVkF1 && w.KeyHookId() != 0) {
      if (down)
        if (auto* ui = app_->HostUi()) ui->OnHelp(w.KeyHookId());
      // Set for the release as well, which therefore neither asks for help a second time nor goes
      // to the receiver.
      helped = true;
    } else {
      PassKey(vk, down ? kKeyPressData : kKeyReleaseData);
    }
  }
  // Comes in addition to the hook: in a view the receiver sees the Escape press first, then the
  // command is asked to cancel.
  if (down && vk == kVkEscape && w.KindOf(at) == WindowKind::View) Escape();
  return helped;
}

void InteractiveHost::ContextHelpMode() {
  if (auto* ui = app_->HostUi()) ui->OnContextHelpMode();
}

// True only when the router took the request. Otherwise a positive id goes to the interface, and
// the answer is false even then.
bool InteractiveHost::WhatsThis(WindowHandle window, int32_t helpId) {
  if (AskHelpRouter(app_.get(), HelpKind::WhatsThis, helpId, window)) return true;
  if (helpId > 0)
    if (auto* ui = app_->HostUi()) ui->OnHelp(helpId);
  return false;
}

void InteractiveHost::PassKey(int32_t vk, uint32_t keyData) {
  // A pointer of its own keeps the receiver alive if it removes the hook during the call.
  ObjectPtr receiver = app_->Windows().KeyHookReceiver();
  // The release data 0xC0000001 does not fit a positive int32_t and is passed as -1073741823, with
  // the same bits; the log text shows it unsigned, as 3221225473.
  auto data = static_cast<int32_t>(keyData);
  std::string detail = std::to_string(vk) + ", " + std::to_string(keyData);
  app_->Gate().Call(receiver.get(), "UpdatePropertiesStatus", detail, [&] {
    // A receiver that is no IHostTool is called by name with the same two values.
    if (auto* tool = dynamic_cast<IHostTool*>(receiver.get())) {
      tool->UpdatePropertiesStatus(vk, data);
    } else {
      std::vector<com::Variant> args{com::Variant(vk), com::Variant(data)};
      receiver->Invoke("UpdatePropertiesStatus", com::InvokeKind::Method, args);
    }
  });
}

void InteractiveHost::TypeProperty(const std::string& name, const std::string& text) {
  app_->Windows().SetFocus(properties_);
  // Only remembered here; the property changes in CommitProperty, which Key calls on Enter. There
  // is one pending edit, and typing again replaces it.
  pendingEdit_ = {name, text};
}

bool InteractiveHost::CommitProperty() {
  if (!pendingEdit_) return false;
  auto [name, text] = *pendingEdit_;
  // Cleared before the edit is tried, so a refused value is dropped and not tried again on the
  // next Enter.
  pendingEdit_.reset();
  if (!app_->ToolUi().EditProperty(name, text)) return false;
  // The running command hears of the committed edit: it is asked whether it may be
  // cancelled, without being told to, and may take the typed value over.
  ToolPtr current = app_->Tools().Current();
  if (auto* tool = current ? current->HostTool() : nullptr) {
    bool doIt = false, canCancel = false;
    app_->Gate().Call(current->Command().get(), "Cancel", "DoItPlease false", [&] { tool->Cancel(doIt, canCancel); });
  }
  return true;
}

// ---------------------------------------------------------------- property pages

bool InteractiveHost::ShowProperties(const GraphicPtr& g) {
  auto d = app_->ActiveDrawing();
  IRegenMethod* method = g && d ? d->RegenMethodFor(*g) : nullptr;
  auto* object = dynamic_cast<com::Object*>(method);
  // The cast gives null for a null method, so this one test covers a missing graphic, drawing or
  // method as well as a method that is no com::Object.
  if (!object) return false;
  ObjectPtr self = object->shared_from_this();
  CallGate& gate = app_->Gate();
  const int32_t page = 0;
  int32_t pages = 0;
  com::Variant stock, names;
  gate.Call(object, "GetPageInfo", "", [&] { pages = method->GetPageInfo(g, stock, names); });
  bool filled = false, shown = false, saved = false;
  if (pages > 0) {
    gate.Call(object, "PageControls", "fill", [&] { filled = method->PageControls(self, g, page, false); });
    if (filled) gate.Call(object, "PropertyPages", "", [&] { shown = method->PropertyPages(self, page); });
  }
  if (shown) {
    // Started only after the page was accepted and before saving, so the graphic is recorded with
    // its old values. A save that is refused discards the record and leaves no empty undo step.
    auto record = d->StartUndoRecord("Properties");
    record->AddGraphic(g, UndoAction::Modified);
    gate.Call(object, "PageControls", "save", [&] { saved = method->PageControls(self, g, page, true); });
    // What the page changed shows at once, and its regeneration is part of the same step.
    if (saved) gate.Call(object, "Regen", "", [&] { g->Update(); });
    if (saved)
      record->Close();
    else
      record->Discard();
  }
  gate.Call(object, "PageDone", "", [&] { method->PageDone(self, page); });
  return saved;
}

// ---------------------------------------------------------------- windows

WindowHandle InteractiveHost::ShowView(const std::shared_ptr<View>& view) {
  // Handle 0 means the view has no window yet; a later call answers the same handle and opens
  // nothing.
  if (!view->WindowHandle()) view->SetWindowHandle(app_->Windows().Open(WindowKind::View));
  return view->WindowHandle();
}

void InteractiveHost::DeactivateWindow() {
  auto d = AsObject(app_->ActiveDrawing());
  auto view = ViewObject();
  auto window = WindowObject();
  app_->AppEvents().Fire(AppEvent::WindowDeactivate, "",
                         [&](IAppEvents& s, bool&) { s.WindowDeactivate(d, view, window); });
  Refresh();
}

void InteractiveHost::Paint() {
  auto drawing = app_->ActiveDrawing();
  auto d = AsObject(drawing);
  auto view = ViewObject();
  app_->AppEvents().Fire(AppEvent::ViewBeforeRedraw, "",
                         [&](IAppEvents& s, bool&) { s.ViewBeforeRedraw(d, view); });
  // The repaint request stands between the two events, so sinks can prepare for it and follow it
  // up.
  if (auto* ui = app_->HostUi()) ui->OnRepaint(drawing.get());
  app_->AppEvents().Fire(AppEvent::ViewAfterRedraw, "",
                         [&](IAppEvents& s, bool&) { s.ViewAfterRedraw(d, view); });
}

// ---------------------------------------------------------------- drawings

void InteractiveHost::Deactivate(const std::shared_ptr<Drawing>& d) {
  // Null is accepted here and in Activate, so callers can pass the active drawing unchecked, such
  // as when the first one is opened or the last one closed.
  if (!d) return;
  auto o = AsObject(d);
  app_->AppEvents().Fire(AppEvent::DrawingDeactivate, d->Name(),
                         [&](IAppEvents& s, bool&) { s.DrawingDeactivate(o); });
}

void InteractiveHost::Activate(const std::shared_ptr<Drawing>& d) {
  if (!d) return;
  auto o = AsObject(d);
  app_->AppEvents().Fire(AppEvent::DrawingActivate, d->Name(),
                         [&](IAppEvents& s, bool&) { s.DrawingActivate(o); });
}

void InteractiveHost::PrepareDrawing(const std::shared_ptr<Drawing>& d) {
  // A drawing says nothing of its space: model space, as a user expects.
  if (!d->Properties().Has("TileMode")) d->Properties().Set("TileMode", int16_t{1});
  // The view has its handle before the sinks hear of the drawing, so they can already use it.
  if (auto v = d->ActiveView()) ShowView(v);
}

std::shared_ptr<Drawing> InteractiveHost::NewDrawing() {
  // The old drawing's sinks are told first, while it is still the active one. The new one is
  // prepared before DrawingNew, and DrawingActivate follows last.
  Deactivate(app_->ActiveDrawing());
  auto d = app_->NewDrawing();
  PrepareDrawing(d);
  auto o = AsObject(d);
  app_->AppEvents().Fire(AppEvent::DrawingNew, d->Name(), [&](IAppEvents& s, bool&) { s.DrawingNew(o); });
  Activate(d);
  Refresh();
  return d;
}

std::shared_ptr<Drawing> InteractiveHost::OpenDrawing(const std::filesystem::path& path) {
  // The host:: is needed: the member of the same name would hide the free function that reads the
  // file.
  auto d = host::OpenDrawing(path, app_);  // raises on a damaged file; nothing changed yet
  AdoptDrawing(d);
  return d;
}

// Takes in a drawing that has already been read, with the order of events that NewDrawing uses but
// DrawingOpen in place of DrawingNew.
void InteractiveHost::AdoptDrawing(const std::shared_ptr<Drawing>& d) {
  Deactivate(app_->ActiveDrawing());
  app_->AddOpenedDrawing(d);
  PrepareDrawing(d);
  auto o = AsObject(d);
  app_->AppEvents().Fire(AppEvent::DrawingOpen, d->Name(), [&](IAppEvents& s, bool&) { s.DrawingOpen(o); });
  Activate(d);
  Refresh();
}

void InteractiveHost::ActivateDrawing(const std::shared_ptr<Drawing>& d) {
  auto old = app_->ActiveDrawing();
  // Choosing the active drawing again fires no events.
  if (d == old) return;
  Deactivate(old);
  app_->SetActiveDrawing(d);
  Activate(d);
  Refresh();
}

bool InteractiveHost::SaveDrawing(const std::filesystem::path& path) {
  auto d = app_->ActiveDrawing();
  if (!d) return false;
  auto o = AsObject(d);
  // An empty path means saving in place, so sinks are told "save as" only when a path was given.
  bool saveAsAnswer = !path.empty();
  bool cancelled = app_->AppEvents().Fire(AppEvent::DrawingBeforeSave, d->Name(), [&](IAppEvents& s, bool& cancel) {
    bool saveAs = saveAsAnswer;
    s.DrawingBeforeSave(o, saveAs, cancel);
  });
  if (cancelled) return false;
  // A command still running would have its markers and previews saved as drawing
  // geometry: it ends first, or nothing is saved.
  Tools& tools = app_->Tools();
  // Polled once and then tested again, so a command that has ended by now brings up no question.
  if (tools.CommandRunning()) tools.Poll(tools.Current());
  if (tools.CommandRunning()) {
    std::string description = app_->Gate().NameOf(tools.Current()->Command().get());
    int answer = ui::MessageBox("End the running command \"" + description + "\" and save the drawing?",
                                "Save", ui::Buttons::YesNo, ui::Icon::Question);
    if (answer != ui::IDYES) return false;
    tools.Run(tools.SelectionTool());
  }
  // If saving raises an error, it leaves here and DrawingAfterSave is not fired.
  if (path.empty())
    d->Save();
  else
    d->Save(path);
  app_->AppEvents().Fire(AppEvent::DrawingAfterSave, d->Name(),
                         [&](IAppEvents& s, bool&) { s.DrawingAfterSave(o); });
  return true;
}

bool InteractiveHost::CloseDrawing(const std::shared_ptr<Drawing>& d) {
  if (!d) return false;
  auto o = AsObject(d);
  bool cancelled = app_->AppEvents().Fire(AppEvent::DrawingBeforeClose, d->Name(),
                                          [&](IAppEvents& s, bool& cancel) { s.DrawingBeforeClose(o, cancel); });
  if (cancelled) return false;
  // Noted before the close, because afterwards the active drawing is a different one or none.
  bool wasActive = app_->ActiveDrawing() == d;
  if (wasActive) Deactivate(d);
  if (auto v = d->ActiveView(); v && v->WindowHandle()) {
    app_->Windows().Close(v->WindowHandle());
    // Back to 0 so that the view does not keep a closed handle; ShowView would then open a new
    // window for it.
    v->SetWindowHandle(0);
  }
  app_->CloseDrawing(d);
  // Whatever drawing the application made active now hears of it; after the last one this is null
  // and nothing is fired.
  if (wasActive) Activate(app_->ActiveDrawing());
  return true;
}

bool InteractiveHost::Exit() {
  auto appObject = std::static_pointer_cast<com::Object>(app_);
  bool cancelled = app_->AppEvents().Fire(AppEvent::BeforeExit, "",
                                          [&](IAppEvents& s, bool& cancel) { s.BeforeExit(appObject, cancel); });
  if (cancelled) return false;
  // Closes the active drawing until none is left. If a sink refuses one, the exit stops there:
  // drawings closed before it stay closed, and the commands are not terminated.
  while (auto d = app_->ActiveDrawing())
    if (!CloseDrawing(d)) return false;
  // Comes last, so the commands can still hear the closing events of the drawings.
  app_->Tools().TerminateAll();
  return true;
}

}  // namespace host
