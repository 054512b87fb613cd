#pragma once
// The simulator window: the small modal tool strip over the drawing. Its buttons, slider,
// images and keys drive a SimPlayer; a timer runs a play one position per tick. Escape,
// the close box, the host's Cancel and the simulated drawing closing under it all close it
// through one path, which stops a play, gives back the highlight and deletes the body.
#include <QDialog>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SimPlayer.h"
#include "SimulatorState.h"

class QLabel;
class QProgressBar;
class QSlider;
class QToolButton;

namespace cutsim {

class SimWindow : public QDialog {
 public:
  SimWindow(SimPlayer& player, SimulatorState& state, QWidget* parent = nullptr);
  ~SimWindow() override;

  // ---- test seam
  // Multiplies every pause of a play (0: the timer fires at once).
  void SetDelayScale(double scale) { delayScale_ = scale; }
  // Runs the play's next tick now; false when no play runs.
  bool RunTick();
  // The timer intervals a play asked for, in milliseconds, since the window opened.
  const std::vector<int>& Intervals() const { return intervals_; }
  bool TimerActive() const { return timer_.isActive(); }
  QToolButton* Button(const char* objectName) const;
  QSlider* Slider() const { return slider_; }
  QLabel* GCodeLabel() const { return gcode_; }
  QProgressBar* Progress() const { return progress_; }
  // Called once the window is shown (tests drive the modal window from here).
  static void SetOpenedHook(std::function<void(SimWindow&)> hook);

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QToolButton* AddButton(const char* name, int textId, int x, int y, int w, int h, int icon);
  QToolButton* AddImage(const char* name, int textId, int x, int y, int size, int icon);
  void Guarded(const std::function<void()>& action);
  void StartPlay(bool forward);
  void ScheduleNext();
  void ChooseView(StandardView view, QToolButton* image);
  void Refresh();
  bool HandleKey(QKeyEvent* event);

  SimPlayer& player_;
  SimulatorState& state_;
  QTimer timer_;
  double delayScale_ = 1;
  std::vector<int> intervals_;
  QSlider* slider_ = nullptr;
  QLabel* gcode_ = nullptr;
  // How far along the toolpath the body is, in moves.
  QProgressBar* progress_ = nullptr;
  std::array<QToolButton*, 4> views_{};
  bool closed_ = false;
  // Why the last action did nothing; empty after one that worked.
  std::string failure_;
  // Hears the simulated drawing being closed (by a script) while the window is open.
  std::shared_ptr<host::Application> app_;
  uint32_t closeCookie_ = 0;
};

}  // namespace cutsim
