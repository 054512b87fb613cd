#pragma once
// The segment entry panel of the lathe polyline command without a window: the user picks
// the segment kind, types the end point (lathe Z and X) and the radius, and adds it to the
// command's outline; steps back; finishes the profile. The panel holds no points of its
// own: what it shows of the outline comes from the outline. A window (or a script) shows
// the panel through the panel service while the command waits.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LatheOutline.h"

namespace lathecmd {

enum class PanelButton { Line, ArcCW, ArcCCW, Sharp, Back, Add, Finish, Hide };
// The text boxes: "Z :" holds the drawing's X, "X :" the drawing's Y.
enum class PanelBox { Z, X, Radius };

// The plain conversion of a whole text to a finite number, for when no setup object reads
// the user's numbers.
std::optional<double> PlainNumber(const std::string& text);

// The panel's controls as a window draws them.
struct PanelView {
  SegmentKind kind = SegmentKind::Line;  // the chosen option button
  bool arcInputs = false;                // "Radius :" and "Sharp Arc" (both, for an arc kind)
  bool sharpChecked = false;
  bool backEnabled = false, addEnabled = false, finishEnabled = false;
  std::string zText, xText, radiusText;
};

// The panel's captions and tool tips, in the command's language.
struct PanelTexts {
  std::string caption, segmentType, line, arcCW, arcCCW, radius, sharp, back, add, finish, hide;
  std::string addTip, backTip, hideTip;
};

// What the command lends the panel for one opening.
struct PanelLink {
  PanelTexts texts;
  LatheOutline* outline = nullptr;
  // The number of a typed text (none: no number), and the text of a number.
  std::function<std::optional<double>(const std::string&)> readNumber;
  std::function<std::string(double)> writeNumber;
  // Takes the outline into the drawing in its undo record and starts a new outline.
  std::function<void()> commit;
  // The first texts of the boxes: the tool's "Z", "X" and "Radius" as they stand.
  std::string zText, xText, radiusText;
};

class SegmentPanel {
 public:
  // A new opening: the boxes take the link's texts, the rest follows the outline.
  void Init(PanelLink link);
  void Type(PanelBox box, const std::string& text);
  // A click on a button; a disabled button does nothing.
  void Press(PanelButton button);

  const PanelView& View() const { return view_; }
  const PanelTexts& Texts() const { return link_.texts; }
  bool Open() const { return link_.outline != nullptr; }
  // Whether "Add" still has the command's tool ("Finish" gives it back).
  bool HoldsTool() const { return holdsTool_; }

 private:
  void Refresh();
  void ChooseKind(SegmentKind kind);
  void ToggleSharp();
  void Add();
  void Back();
  void Finish();
  void Hide();

  PanelLink link_;
  bool holdsTool_ = false;
  PanelView view_;
};

// Shows the panel modally and returns when it is hidden.
class PanelService {
 public:
  virtual ~PanelService() = default;
  virtual void ShowModal(SegmentPanel& panel) = 0;
};

// The service the command opens the panel through; none: the panel is not shown.
std::shared_ptr<PanelService> CurrentPanelService();
void SetPanelService(std::shared_ptr<PanelService> service);

class ScopedPanelService {
 public:
  explicit ScopedPanelService(std::shared_ptr<PanelService> service);
  ~ScopedPanelService();
  ScopedPanelService(const ScopedPanelService&) = delete;
  ScopedPanelService& operator=(const ScopedPanelService&) = delete;

 private:
  std::shared_ptr<PanelService> previous_;
};

// One user action on the panel: a button press, or a text typed into a box.
struct PanelStep {
  static PanelStep Press(PanelButton button) { return {button, PanelBox::Z, {}, false}; }
  static PanelStep Type(PanelBox box, std::string text) { return {PanelButton::Hide, box, std::move(text), true}; }
  PanelButton button = PanelButton::Hide;
  PanelBox box = PanelBox::Z;
  std::string text;
  bool typing = false;
};

// A service that answers each opening with the next queued script of steps, keeping the
// panel's view after every step. A script that leaves the panel open ends with "Hide"; an
// opening with no script left is hidden at once.
class ScriptedPanelService : public PanelService {
 public:
  void Queue(std::vector<PanelStep> script) { scripts_.push_back(std::move(script)); }
  void ShowModal(SegmentPanel& panel) override;

  int Openings() const { return openings_; }
  // The view on opening, then after each step, of every opening so far.
  const std::vector<PanelView>& Views() const { return views_; }

 private:
  std::deque<std::vector<PanelStep>> scripts_;
  std::vector<PanelView> views_;
  int openings_ = 0;
};

}  // namespace lathecmd
