/*
 * Runs the interactive command that chooses which graphics to join and hands them to the builders.
 * OnStart decides the course: a selection made beforehand becomes the join set and waits for
 * Finish, otherwise clicks choose the graphics. With auto joining on, one click follows a chain,
 * builds and ends the command; with it off, clicks gather recoloured picks until OnFinish builds
 * from them. tiedPick_ selects the constrained builder and bars deletion of the originals, and the
 * builders run inside Build, which turns their exceptions into a message.
 */
#include "Polyline.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "AutoJoin.h"
#include "ContourCommandParts.h"
#include "JoinBuild.h"
#include "Lingo.h"
#include "MessageSink.h"
#include "Picking.h"
#include "Texts.h"
#include "Tools.h"

namespace joincmd {

namespace {

inline constexpr int32_t kHelpId = 1014;
inline constexpr const char* kMenuHelp = "95138";
inline constexpr const char* kDescription = "CAMContours";
inline constexpr const char* kModelSpaceTitle = "CAM Joint Polyline";
// The application's pick aperture is at least this many pixels.
inline constexpr int32_t kLeastAperturePixels = 3;
inline constexpr double kSequenceReachFactor = 2;

// Names only the texts this code asks for by name. MenuEntries uses 111 to 118 as plain numbers,
// and 119 and 120 arrive through ClickRejection, so renumbering kStrings means changing those
// places too.
enum TextId : int32_t {
  kPickPrompt = 101,
  kPreselectionPrompt = 102,
  kPathText = 103,
  kCaptionText = 104,
  kTitleText = 105,
  kPreselectionClick = 106,
  kCannotTakePart = 107,
  kMovePrompt = 121,
};

constexpr lingo::Entry kStrings[] = {
    {101, "Pick any segment"},
    {102, "Open a local menu to choose Finish or Cancel."},
    {103, "&CAM|&Contours|&Join Polyline"},
    {104, "&Join Polyline"},
    {105, "Create CAM contour by join polyline"},
    {106, "There are some selected objects.Use items 'Finish' or 'Cancel' in Local Menu"},
    {107, "Clicked Graphic can't take part in operation."},
    {111, "Delete Original Objects"},
    {112, "Auto joining"},
    {113, "Join By Sequence or Auto"},
    {114, "One Step Back"},
    {115, "One Step Back for selection By Sequence"},
    {116, "Finish CAM Contour"},
    {117, "Cancel"},
    {118, "Cancel CAM Contour"},
    {119, "There is no clicked Object."},
    {120, "Clicked Graphic is a group. Explode it and try again."},
    {121, "Open a Local Menu to choose Finish or Cancel."},
};

cmdkit::CommandTable JoinTable() {
  cmdkit::CommandTable t = cmdkit::MenuTable(
      kComponent, {.description = kDescription, .path = JoinText(kPathText), .caption = JoinText(kCaptionText),
                   .tip = JoinText(kTitleText)}, kHelpId);
  t.commandColumns = {"Generic Properties", "Polyline", "Internal", ""};
  t.captionTwice = true;
  t.shape = cmdkit::ToolInfoShape::PromptColumns;
  t.mask = com::Variant(kPickMask);
  t.firstPrompt = JoinText(kPickPrompt);
  t.modelSpaceTitle = kModelSpaceTitle;
  t.undoName = JoinText(kTitleText);
  t.start.layers = {kContourLayer};
  t.start.deselect = false;  // a selection made before the start is the join set
  t.start.modeFamily = cmdkit::ModeFamily::Toggle;
  t.finishIndex = kFinish;
  t.cancelIndex = kCancel;
  return t;
}

}  // namespace

std::string JoinText(int32_t id) { return cmdkit::Texts(kComponent, kStrings).Text(id); }

Polyline::Polyline() : CommandBase(JoinTable()) {}

// ---------------------------------------------------------------- start and end

bool Polyline::OnStart() {
  // Every activation starts afresh: nothing of an earlier one (its constrained mode, its
  // picks) carries over.
  usePreselection_ = deleteOriginals_ = tiedPick_ = false;
  autoJoinOn_ = autoJoinEnabled_ = true;
  picks_.clear();
  preselection_.clear();
  auto app = App();
  auto d = app ? app->ActiveDrawing() : nullptr;
  if (d) preselection_ = d->Selection().Live();
  usePreselection_ = !preselection_.empty();
  // Only the menu entry is disabled; autoJoinOn_ stays true, which has no effect because OnClick
  // tests the preselection first.
  if (usePreselection_) autoJoinEnabled_ = false;
  return true;
}

void Polyline::OnCleanUp() {
  // Must come before the clearing, because picks_ holds the saved colours.
  RestorePickColours();
  picks_.clear();
  preselection_.clear();
}

void Polyline::RestorePickColours() {
  // Leaves picks_ filled, so a caller that is done with the picks clears it afterwards. Graphics
  // deleted or taken out of the drawing since the pick are passed over.
  for (auto it = picks_.rbegin(); it != picks_.rend(); ++it) {
    if (!it->graphic->InDrawing() || it->graphic->Deleted()) continue;
    cmdkit::ShowInPen(*it->graphic, it->savedColor);
  }
}

com::Variant Polyline::EventMask() const { return com::Variant(usePreselection_ ? kPreselectionMask : kPickMask); }

std::string Polyline::FirstPrompt() const { return JoinText(usePreselection_ ? kPreselectionPrompt : kPickPrompt); }

std::vector<cmdkit::MenuEntry> Polyline::MenuEntries() const {
  const bool picked = !picks_.empty();
  // The first two arguments are text numbers, for the caption and for the prompt.
  auto entry = [](int32_t caption, int32_t prompt, bool enabled, bool checked) {
    return cmdkit::MenuEntry{JoinText(caption), JoinText(prompt), kMenuHelp, enabled, checked};
  };
  // The sources of a tied contour are never deleted: its ties rebuild it from them.
  return {entry(111, 111, !tiedPick_, deleteOriginals_ && !tiedPick_),
          entry(112, 113, autoJoinEnabled_, autoJoinOn_),
          entry(114, 115, picked, false),
          entry(116, 116, usePreselection_ || picked, false),
          entry(117, 118, true, false)};
}

// ---------------------------------------------------------------- mouse

void Polyline::MouseUp(const host::ObjectPtr&, const host::ObjectPtr&, const host::ObjectPtr&, int16_t Button,
                       int32_t, int32_t, int32_t, bool& Cancel) {
  // The left button's release belongs to the command's click; the right one opens the
  // local menu, which a cancelled release would keep shut.
  if (Button == host::kButtonLeft) Cancel = true;
}

void Polyline::BeforeDoubleClick(const host::ObjectPtr&, const host::ObjectPtr&, const host::ObjectPtr&,
                                 const host::ObjectPtr&, bool& Cancel) {
  Cancel = true;
}

void Polyline::OnMove(const cmdkit::MouseEvent&) { Prompt(JoinText(kMovePrompt)); }

void Polyline::OnClick(const cmdkit::MouseEvent& event) {
  auto d = RunDrawing();
  if (!d || !event.view) return;
  // Tested before the joining mode, so clicks never add to a preselected set.
  if (usePreselection_) {
    ui::MessageBox(JoinText(kPreselectionClick), JoinText(kTitleText));
    return;
  }
  if (autoJoinOn_)
    AutoJoinClick(*d, *event.view, event);
  else
    SequenceClick(*d, *event.view, event);
}

std::vector<host::PickEntry> Polyline::ClickPick(const host::View& view, const cmdkit::MouseEvent& event,
                                                 double& tolerance) const {
  auto app = App();
  // A missing application or a smaller setting gives 3 pixels: a setting of 1 becomes 3, while 5
  // stays 5.
  const int32_t pixels = std::max(app ? app->Aperture() : kLeastAperturePixels, kLeastAperturePixels);
  // Converts the pixel width to view units by the distance between two window points; at 0.1 units
  // per pixel, 3 pixels give 0.3. The caller gets this value back to judge how near a hit is.
  tolerance = std::fabs(view.WindowToView(pixels, 0).x - view.WindowToView(0, 0).x);
  com::Variant aperture(tolerance);
  return view.Pick(event.x, event.y, aperture)->entries;
}

void Polyline::NoteConstrained(const host::Drawing& d, const std::vector<host::PickEntry>& hits) {
  const cmdkit::Picking picking(d);
  // One constrained graphic anywhere among the hits is enough, even if another one is chosen. The
  // flag is only ever set here and holds until the next OnStart.
  for (const auto& hit : hits)
    if (hit.graphic && picking.IsConstrained(*hit.graphic)) {
      tiedPick_ = true;
      return;
    }
}

void Polyline::Reject(int32_t messageId) const {
  ui::Beep();
  ui::MessageBox(JoinText(messageId), JoinText(kTitleText));
}

void Polyline::AutoJoinClick(host::Drawing& d, const host::View& view, const cmdkit::MouseEvent& event) {
  double tolerance = 0;
  // This pick only settles the rule, so it has to precede the choice below; the chain itself comes
  // from FollowFromClick.
  NoteConstrained(d, ClickPick(view, event, tolerance));
  const JoinRule rule = tiedPick_ ? JoinRule::Constrained : JoinRule::Plain;
  const ClickChain chain = FollowFromClick(d, view, event.x, event.y, rule);
  if (chain.rejection) {
    Reject(static_cast<int32_t>(*chain.rejection));
  } else {
    // The builders take a shared pointer to the drawing, which the reference d cannot supply.
    auto drawing = RunDrawing();
    Build([&] {
      if (rule == JoinRule::Constrained)
        FinishConstrainedJoin(drawing, chain.graphics, Table().undoName);
      else
        BuildJoinContours(drawing, chain.graphics, deleteOriginals_, Table().undoName);
    });
  }
  EndCommand();  // one click, one activation
}

bool Polyline::SequenceCandidate(const host::Drawing& d, const host::Graphic& g) const {
  using cmdkit::Picking;
  // Once a constrained graphic has been hit, a pick must be simple and either constrained or free
  // of join IDs.
  if (tiedPick_ && !(Picking::IsSimple(g) && (Picking(d).IsConstrained(g) || Picking::HasNoJoinIds(g)))) return false;
  if (!Picking::IsOfType(g, {kCircleKind, kArcKind, kGraphicKind, kPolylineKind, kCurveKind})) return false;
  if (g.Excluded()) return false;
  if (g.TypeName() == kPolylineKind && Picking::IsWidthPolyline(g)) return false;
  if (InModelSpace(d) && !Picking::HasNoThickness(g)) return false;
  // Compared by ID, so a graphic already picked is refused; a second pick would save the highlight
  // as its original colour.
  return std::none_of(picks_.begin(), picks_.end(), [&](const Picked& p) { return p.graphic->ID() == g.ID(); });
}

void Polyline::SequenceClick(host::Drawing& d, const host::View& view, const cmdkit::MouseEvent& event) {
  double tolerance = 0;
  const auto hits = ClickPick(view, event, tolerance);
  NoteConstrained(d, hits);
  const host::Point3 click = WorldOfPixel(view, event.x, event.y);
  // Starting from the view size leaves out hits further away than that, even before the reach is
  // tested.
  double best = view.ViewSize();
  host::GraphicPtr chosen;
  // Of two hits at the same distance the later one is taken.
  for (const auto& hit : hits) {
    if (!hit.graphic || !SequenceCandidate(d, *hit.graphic)) continue;
    const double distance = Distance(hit.point, click);
    if (distance <= best) {
      best = distance;
      chosen = hit.graphic;
    }
  }
  // The limit itself is outside: with a tolerance of 0.5, a hit at 0.99 is taken and one at 1.0 is
  // refused. A refusal leaves the command running with its earlier picks.
  if (!chosen || best >= kSequenceReachFactor * tolerance) {
    Reject(kCannotTakePart);
    ui::Beep();
    return;
  }
  // The pen colour is read before the highlight replaces it.
  picks_.push_back({chosen, chosen->PenColor()});
  cmdkit::ShowInPen(*chosen, kPickColor);
  // The joining mode cannot be changed from the menu while picks exist; StepBack enables the entry
  // again when the last pick is gone.
  autoJoinEnabled_ = false;
  RefreshMenu();
  Prompt(JoinText(kPickPrompt));
}

// ---------------------------------------------------------------- local menu

void Polyline::OnMenuCommand(int32_t index) {
  switch (index) {
    case kDeleteOriginals:
      // With a tied pick the result is false whatever the flag was before.
      deleteOriginals_ = !tiedPick_ && !deleteOriginals_;
      break;
    case kAutoJoining:
      autoJoinOn_ = !autoJoinOn_;
      break;
    case kStepBack:
      StepBack();
      break;
    default:
      return;
  }
  RefreshMenu();
}

void Polyline::StepBack() {
  if (picks_.empty()) return;
  // A copy, because pop_back destroys the element that a reference would point to.
  const Picked last = picks_.back();
  picks_.pop_back();
  if (last.graphic->InDrawing() && !last.graphic->Deleted()) cmdkit::ShowInPen(*last.graphic, last.savedColor);
  // With a preselection the entry stays disabled, as OnStart left it.
  if (picks_.empty() && !usePreselection_) autoJoinEnabled_ = true;
}

bool Polyline::OnFinish() {
  auto d = RunDrawing();
  if (!d) return true;
  if (usePreselection_) {
    d->Graphics().UnselectAll();
    Build([&] { BuildJoinContours(d, preselection_, deleteOriginals_, Table().undoName); });
    return true;
  }
  // The picked graphics get their colours back before anything is built, on every path.
  std::vector<host::GraphicPtr> picked;
  // Copied out first, since picks_ is emptied before the build runs.
  for (const auto& p : picks_) picked.push_back(p.graphic);
  RestorePickColours();
  picks_.clear();
  if (picked.empty()) return true;
  Build([&] {
    // The flag decides for the whole set, including graphics picked before it was set. The
    // constrained builder takes no delete option, so deleteOriginals_ has no part in it.
    if (tiedPick_)
      FinishConstrainedJoin(d, picked, Table().undoName);
    else
      BuildJoinContours(d, picked, deleteOriginals_, Table().undoName);
  });
  return true;
}

// Runs a builder and reports a std::exception in a message box instead of passing it on, so
// AutoJoinClick still reaches EndCommand and OnFinish still returns true. When called from
// OnFinish, picks_ is already empty and the colour reset in the handler does nothing.
template <class Step>
void Polyline::Build(Step&& step) {
  try {
    step();
  } catch (const std::exception& e) {
    // The builder's undo scope took back everything it made; the user hears it once.
    RestorePickColours();
    ui::MessageBox(e.what(), JoinText(kTitleText));
  }
}

void RegisterNcContourJoinCmd() {
  // The factory makes a new Polyline for each request, so picks and flags belong to one command
  // object. The same program ID is then used to register the tool class with the host.
  com::ObjectFactory::Instance().Register(kProgId, "", [] { return std::make_shared<Polyline>(); });
  host::RegisterToolClass(kProgId);
}

}  // namespace joincmd
