#pragma once
// What the simulator window does, without a display: the tool body's place on the
// toolpath, stepping move by move with the move highlighted, playing along lines, arcs and
// circles one position per tick, jumping to the begin or end point, the pace, and the
// view buttons and keys. The window turns its clicks, keys and timer into these calls.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "HostGeometry.h"
#include "MillToolBody.h"
#include "SimulatorState.h"

namespace cutsim {

// The last motion command.
enum class SimMode { None, StepForward, StepBackward, PlayForward, PlayBackward };
// The four standard views of the view images.
enum class StandardView { Front, Top, IsoSE, IsoSW };

// The pen of a highlighted move and its width.
inline constexpr int32_t kHighlightPen = 65280;
inline constexpr double kHighlightWidth = 0.025;
// The slider's range and start, and the step delay it gives at the start.
inline constexpr int kSliderMin = 0, kSliderMax = 20, kSliderStart = 10;
inline constexpr double kStartDelay = 0.02;
// Zoom factor of the zoom images and keys (above 1 shows more).
inline constexpr double kZoomStep = 1.2;

// The step delay, in seconds, of a slider value.
double SliderDelay(int value);

class SimPlayer {
 public:
  explicit SimPlayer(SimulatorState& state, LatheBodyMaker latheBody = {});

  // Opening: the body at the first move's start. Closing: the stop flag, the highlight
  // given back, the body deleted. Closing twice does nothing more.
  void Load();
  void Unload();

  void SetSlider(int value);
  int Slider() const { return slider_; }
  double StepDelay() const { return delay_; }

  void StepForward();
  void StepBackward();
  void BeginPoint();
  void EndPoint();
  // A play starts here and runs one position per Tick, with PauseAfterTick() between two.
  void PlayForward();
  void PlayBackward();
  // Draws the next position of the running play; false when the play has ended (then
  // nothing was drawn).
  bool Tick();
  bool Playing() const { return play_.has_value(); }
  // The wait after the position drawn last, in seconds.
  double PauseAfterTick() const { return pause_; }
  void Stop() { StopbtnClick(state_); }

  void SetView(StandardView view);
  void Zoom(double factor);
  // The keys "-", "+", "4", "6", "8", "2"; false for any other.
  bool Key(char key);

  int32_t MoveIndex() const { return index_; }
  int32_t MoveCount() const { return Count(); }
  // The last play ran to its end (till the next motion command).
  bool PlayedToEnd() const { return playedToEnd_; }
  // In a run of several operations, the one whose tool is on (its index in the run's
  // list); -1 in a run of one.
  int32_t OperationIndex() const { return op_; }
  SimMode Mode() const { return mode_; }
  const std::string& GCodeText() const { return gcode_; }
  const host::Point3& BodyPosition() const { return position_; }
  std::optional<StandardView> ChosenView() const { return view_; }
  host::GraphicPtr Highlighted() const { return highlighted_; }

 private:
  struct Play {
    bool forward = true;
    double s = 0;  // position length
    int32_t k = 0;
    std::vector<host::Point3> positions;
    size_t next = 0;
    bool rapid = false;
  };
  int32_t Count() const { return state_.SimMoves.NumSegm; }
  const geometry::Segment& MoveAt(int32_t i) const { return state_.SimMoves.Segm[i]; }
  bool BodyPresent() const;
  void MakeSureOfBody();
  void ColourBody(int16_t kind);
  void MoveBodyTo(const host::Point3& target);
  void Unhighlight();
  void Highlight(const geometry::Segment& m);
  void ShowMove(const geometry::Segment& m);
  // The operation of a run that holds move `i` (0 in a run of one), and its first move.
  int32_t OperationOf(int32_t i) const;
  int32_t FirstMoveOfOperation() const;
  // Changes to the tool of operation k of the run (its body replaces the one before) and
  // shows the stock as the operations before it leave it; nothing in a run of one.
  void EnterOperation(int32_t k);
  void ShowStock(int32_t done, int32_t movesDone = 0);
  // The position length of a play through the current operation; 0 when none can be formed.
  double PositionLength() const;
  void Step(bool forward);
  void StartPlay(bool forward);
  bool StartMove(Play& play);
  void EndPlay(bool complete);

  SimulatorState& state_;
  LatheBodyMaker latheBody_;
  int32_t index_ = 0;
  SimMode mode_ = SimMode::None;
  int slider_ = kSliderStart;
  double delay_ = kStartDelay;
  std::string gcode_;
  host::Point3 position_{};
  host::GraphicPtr highlighted_;
  int32_t savedPen_ = 0;
  double savedWidth_ = 0;
  std::optional<Play> play_;
  double pause_ = 0;
  std::optional<StandardView> view_;
  int32_t op_ = -1;
  bool playedToEnd_ = false;
};

// Opens the player for the time it lives and closes it on every way out (a window that
// throws included), so no body or highlight outlives the window.
class PlayerSession {
 public:
  explicit PlayerSession(SimPlayer& player) : player_(player) { player_.Load(); }
  ~PlayerSession();
  PlayerSession(const PlayerSession&) = delete;
  PlayerSession& operator=(const PlayerSession&) = delete;

 private:
  SimPlayer& player_;
};

}  // namespace cutsim
