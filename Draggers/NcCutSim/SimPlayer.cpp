#include "SimPlayer.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "ContourGeometry.h"
#include "HostReport.h"
#include "Drawing.h"
#include "MathConstants.h"
#include "ComError.h"
#include "MoveReader.h"

namespace cutsim {

namespace {

// A full turn as the play measures circles.
using kcam::kTwoPi;
// Lines shorter than this are passed over by a play.
constexpr double kShortestPlayedLine = 9.999999999999999e-6;
// T / D above this plays in T / kFinePositions steps, else in T / kCoarsePositions.
constexpr double kFineRatio = 100, kFinePositions = 500, kCoarsePositions = 100;
// The least number of positions of a line and of an arc or circle.
constexpr double kLeastLinePositions = 1, kLeastArcPositions = 3;
// Slider: the delay per notch above and below the middle, and the limits.
constexpr double kFasterPerNotch = 0.015 / 10, kSlowerPerNotch = 0.01;
constexpr double kSlowestShown = 0.1, kSlowDelay = 1.0, kFastestDelay = 0.005;
// Fit: the share of the view the operation's box is given.
constexpr double kFitMargin = 1.3;
// Pan keys move the camera by the view's height over this.
constexpr double kPanShare = 30;
// The isometric views' up vector.
constexpr double kIsoUpXY = 0.408, kIsoUpZ = 0.8165;

host::Point3 P(const std::array<double, 3>& a) { return {a[0], a[1], a[2]}; }

int32_t KindPen(int16_t kind) {
  const auto move = toolpath::KindOfUpDown(kind);
  return move ? toolpath::PenOf(*move) : -1;
}

bool IsFinitePositive(double v) { return std::isfinite(v) && v != 0; }

double Distance(const host::Point3& a, const host::Point3& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

double TotalLength(const geometry::Contour& moves, int32_t first, int32_t count) {
  double t = 0;
  for (int32_t i = first; i < first + count && i < moves.NumSegm; ++i) {
    const auto& m = moves.Segm[i];
    if (m.IsLine()) t += Distance(P(m.xyBeg), P(m.xyEnd));
    else if (m.IsArc()) t += std::fabs(m.R);
    else if (m.IsCircle())
      t += kTwoPi * std::fabs(m.R);
  }
  return t;
}

std::vector<host::Point3> LinePositions(const geometry::Segment& m, double s, bool forward) {
  const host::Point3 b = forward ? P(m.xyBeg) : P(m.xyEnd), e = forward ? P(m.xyEnd) : P(m.xyBeg);
  const double L = Distance(b, e);
  if (L < kShortestPlayedLine) return {};
  const double N = std::max(kLeastLinePositions, std::floor(L / s));
  const double d = L / N;
  std::vector<host::Point3> out;
  for (double j = 0; j <= N; ++j) {
    const double f = j * d / L;
    out.push_back({b.x + f * (e.x - b.x), b.y + f * (e.y - b.y), b.z + f * (e.z - b.z)});
  }
  return out;
}

// The counter-clockwise angle about c from the direction `a0` to the point u (relative).
double SweepFrom(double a0, double ux, double uy, double R) {
  return geometry::AngleFromSinCos((std::cos(a0) * uy - std::sin(a0) * ux) / R,
                                   (uy * std::sin(a0) + ux * std::cos(a0)) / R);
}

std::vector<host::Point3> ArcPositions(const geometry::Segment& m, double s, bool forward) {
  const double R = m.R, rho = m.Rot;
  const host::Point3 c = P(m.xyCent), b = P(m.xyBeg), e = P(m.xyEnd);
  const bool circle = m.IsCircle();
  const bool fromEnd = !forward && !circle;
  const host::Point3 from = fromEnd ? e : b, to = fromEnd ? b : e;
  const double a0 = geometry::AngleFromSinCos((from.y - c.y) / R, (from.x - c.x) / R);
  double theta = kTwoPi;
  if (!circle) {
    theta = SweepFrom(a0, to.x - c.x, to.y - c.y, R);
    if (rho == (forward ? -1 : 1)) theta = kTwoPi - theta;
  }
  const double A = theta * R;
  const double N = std::max(kLeastArcPositions, std::floor(A / s));
  const double delta = (A / N) / R;
  const double h = circle ? 0 : (to.z - from.z) / N;
  const double turn = fromEnd ? -rho : rho;
  std::vector<host::Point3> out;
  for (double j = 1; j <= N; ++j) {
    const double a = a0 + j * delta * turn;
    out.push_back({c.x + R * std::cos(a), c.y + R * std::sin(a), from.z + j * h});
  }
  return out;
}

}  // namespace

double SliderDelay(int v) {
  double d = kStartDelay;
  if (v > kSliderStart) d = kStartDelay - (v - kSliderStart) * kFasterPerNotch;
  if (v < kSliderStart) d = kStartDelay + (kSliderStart - v) * kSlowerPerNotch;
  if (d > kSlowestShown) d = kSlowDelay;  // the pace's slowest notches wait a whole second
  if (d < kFastestDelay) d = kFastestDelay;
  return d;
}

PlayerSession::~PlayerSession() {
  try {
    player_.Unload();
  } catch (const std::exception&) {
    // A destructor has no one to tell: a host call failing while the window closes (a
    // body the user deleted) leaves the rest to the run's guards, which give the drawing
    // back all the same.
  }
}

SimPlayer::SimPlayer(SimulatorState& state, LatheBodyMaker latheBody)
    : state_(state), latheBody_(std::move(latheBody)) {}

// ---------------------------------------------------------------- the body

bool SimPlayer::BodyPresent() const {
  const auto& body = state_.SimToolBody;
  return body && body->InDrawing() && !body->Deleted();
}

void SimPlayer::ColourBody(int16_t kind) {
  const int32_t pen = KindPen(kind);
  if (pen >= 0 && BodyPresent()) state_.SimToolBody->SetPenColor(pen);
}

void SimPlayer::MoveBodyTo(const host::Point3& target) {
  if (BodyPresent()) {
    state_.SimToolBody->Move(target.x - position_.x, target.y - position_.y, target.z - position_.z);
    state_.SimToolBody->Draw();
  }
  position_ = target;
}

void SimPlayer::MakeSureOfBody() {
  if (BodyPresent() || Count() == 0) return;
  state_.SimToolBody = nullptr;
  position_ = P(MoveAt(FirstMoveOfOperation()).xyBeg);
  BuildToolBody(state_, latheBody_);
  if (!BodyPresent()) return;
  ColourBody(MoveAt(std::clamp(index_, 0, Count() - 1)).UpDown);
  state_.SimToolBody->Move(position_.x, position_.y, position_.z);
  state_.SimToolBody->Draw();
}

void SimPlayer::Load() {
  index_ = 0;
  mode_ = SimMode::None;
  delay_ = kStartDelay;
  op_ = -1;
  playedToEnd_ = false;
  if (!state_.SimOperations.empty()) EnterOperation(0);
  MakeSureOfBody();
}

void SimPlayer::Unload() {
  Stop();
  play_.reset();
  Unhighlight();
  if (BodyPresent()) {
    auto drawing = state_.SimToolBody->Drawing();
    state_.SimToolBody->Delete();
    if (drawing) drawing->RequestRepaint();
  }
  state_.SimToolBody = nullptr;
}

// ---------------------------------------------------------------- highlight

void SimPlayer::Unhighlight() {
  auto g = std::move(highlighted_);
  highlighted_ = nullptr;
  if (!g || !g->InDrawing() || g->Deleted()) return;  // deleted by the user meanwhile
  g->SetPenColor(savedPen_);
  g->SetPenWidth(savedWidth_);
  g->Draw();
}

void SimPlayer::Highlight(const geometry::Segment& m) {
  if (!state_.SimDrawingGraphics) return;
  auto g = state_.SimDrawingGraphics->GraphicByID(m.SegID);
  if (!g) return;
  savedPen_ = g->PenColor();
  savedWidth_ = g->PenWidth();
  g->SetPenColor(kHighlightPen);
  g->SetPenWidth(kHighlightWidth);
  g->Draw();
  highlighted_ = g;
}

void SimPlayer::ShowMove(const geometry::Segment& m) {
  gcode_ = m.GCodeStr;
  Unhighlight();
  Highlight(m);
}

// ---------------------------------------------------------------- operations of a run

int32_t SimPlayer::OperationOf(int32_t i) const {
  const auto& ops = state_.SimOperations;
  int32_t k = 0;
  for (size_t j = 1; j < ops.size(); ++j)
    if (ops[j].firstMove <= i) k = static_cast<int32_t>(j);
  return k;
}

int32_t SimPlayer::FirstMoveOfOperation() const {
  const auto& ops = state_.SimOperations;
  if (op_ < 0 || static_cast<size_t>(op_) >= ops.size()) return 0;
  return std::clamp(ops[static_cast<size_t>(op_)].firstMove, 0, std::max(0, Count() - 1));
}

void SimPlayer::ShowStock(int32_t done, int32_t movesDone) {
  if (state_.SimShowStock) state_.SimShowStock(done, movesDone);
}

void SimPlayer::EnterOperation(int32_t k) {
  const auto& ops = state_.SimOperations;
  if (k < 0 || static_cast<size_t>(k) >= ops.size() || k == op_) return;
  op_ = k;
  ShowStock(k);
  const auto& values = ops[static_cast<size_t>(k)].values;
  if (values) CopyOperationValues(*values, state_);
  // The tool change: the next tool's body takes the place of the one before.
  if (BodyPresent()) {
    state_.SimToolBody->SetVisible(false);
    state_.SimToolBody->Draw();
    state_.SimToolBody->Delete();
  }
  state_.SimToolBody = nullptr;
  MakeSureOfBody();
  if (!BodyPresent()) {
    // The moves still play, without a tool to watch: the user reads why.
    const auto& graphic = ops[static_cast<size_t>(k)].graphic;
    cmdkit::ReportOnce(graphic && graphic->InDrawing() ? graphic->Application() : nullptr,
                       "NcCutSim.RunBody." + std::to_string(state_.SimToolNumber),
                       "the simulator shows no body for tool " + std::to_string(state_.SimToolNumber) + " (" +
                           state_.SimToolSubType + "): its values give no outline to draw");
  }
}

double SimPlayer::PositionLength() const {
  int32_t first = 0, count = Count();
  if (op_ >= 0 && static_cast<size_t>(op_) < state_.SimOperations.size()) {
    first = state_.SimOperations[static_cast<size_t>(op_)].firstMove;
    count = state_.SimOperations[static_cast<size_t>(op_)].moveCount;
  }
  const double T = TotalLength(state_.SimMoves, first, count), D = state_.SimToolDiameter;
  const double ratio = T / D;
  // In a run of several operations, one tool without a body of known diameter (a body
  // that could not be built) plays its moves at the coarse pace rather than ending the
  // run: the operations after it are still to be seen.
  if (!state_.SimOperations.empty() && IsFinitePositive(T) && std::isfinite(T) &&
      (!IsFinitePositive(D) || !std::isfinite(ratio)))
    return T / kCoarsePositions;
  if (!IsFinitePositive(D) || !IsFinitePositive(T) || !std::isfinite(ratio)) return 0;
  const double s = std::floor(ratio) > kFineRatio ? T / kFinePositions : T / kCoarsePositions;
  return IsFinitePositive(s) ? s : 0;
}

// ---------------------------------------------------------------- steps

void SimPlayer::SetSlider(int value) {
  slider_ = std::clamp(value, kSliderMin, kSliderMax);
  delay_ = SliderDelay(slider_);
}

void SimPlayer::Step(bool forward) {
  const int32_t n = Count();
  if (n == 0) return;
  if (mode_ == (forward ? SimMode::StepBackward : SimMode::StepForward))
    index_ = forward ? std::min(index_ + 2, n - 1) : std::max(index_ - 2, 0);
  if (play_ || mode_ == SimMode::PlayForward || mode_ == SimMode::PlayBackward) Stop();
  play_.reset();
  playedToEnd_ = false;
  mode_ = forward ? SimMode::StepForward : SimMode::StepBackward;
  if (!BodyPresent()) {
    index_ = 0;
    EnterOperation(0);
    MakeSureOfBody();
  }
  if (index_ > n - 1) index_ = forward ? 0 : n - 1;
  if (index_ < 0) index_ = forward ? 0 : n - 1;
  const int32_t k = OperationOf(index_);
  EnterOperation(k);
  // The body stands at the end of the move shown: past an operation's last move, that
  // operation's material is gone.
  const auto& ops = state_.SimOperations;
  if (!ops.empty()) {
    const auto& op = ops[static_cast<size_t>(k)];
    const int32_t done = index_ - op.firstMove + 1;
    if (done >= op.moveCount)
      ShowStock(k + 1);
    else
      ShowStock(k, done);
  }
  const geometry::Segment& m = MoveAt(index_);
  ShowMove(m);
  const host::Point3 target = m.IsCircle() ? P(m.xyBeg) : P(m.xyEnd);
  index_ += forward ? 1 : -1;
  ColourBody(m.IsLine() ? m.UpDown : 1);
  MoveBodyTo(target);
}

void SimPlayer::StepForward() { Step(true); }
void SimPlayer::StepBackward() { Step(false); }

void SimPlayer::BeginPoint() {
  if (Count() == 0) return;
  Stop();
  play_.reset();
  playedToEnd_ = false;
  index_ = 0;
  Unhighlight();
  EnterOperation(0);
  ShowStock(0);
  MoveBodyTo(P(MoveAt(0).xyBeg));
}

void SimPlayer::EndPoint() {
  if (Count() == 0) return;
  Stop();
  play_.reset();
  playedToEnd_ = false;
  index_ = Count() - 1;
  Unhighlight();
  EnterOperation(OperationOf(index_));
  ShowStock(static_cast<int32_t>(state_.SimOperations.size()));
  MoveBodyTo(P(MoveAt(Count() - 1).xyEnd));
}

// ---------------------------------------------------------------- plays

void SimPlayer::PlayForward() {
  const int32_t n = Count();
  if (n == 0) return;
  if (index_ >= n - 1 || index_ < 0) index_ = 0;
  StartPlay(true);
}

void SimPlayer::PlayBackward() {
  const int32_t n = Count();
  if (n == 0) return;
  if (index_ < 1 || index_ > n - 1) index_ = n - 1;
  StartPlay(false);
}

void SimPlayer::StartPlay(bool forward) {
  play_.reset();  // a running play ends before this one starts
  playedToEnd_ = false;
  BeginPlay(state_);
  mode_ = forward ? SimMode::PlayForward : SimMode::PlayBackward;
  delay_ = SliderDelay(slider_);
  Unhighlight();
  // A play from the first move starts from the blank with the first tool.
  if (forward && index_ == 0 && !state_.SimOperations.empty()) {
    EnterOperation(0);
    ShowStock(0);
  }
  EnterOperation(OperationOf(index_));
  MakeSureOfBody();
  const double s = PositionLength();
  if (s == 0) {
    EndPlay(false);  // no position length can be formed
    return;
  }
  Play play;
  play.forward = forward;
  play.s = s;
  play.k = index_ + (forward ? -1 : 1);  // the first Tick starts the move at the index
  play.next = 0;
  play_ = std::move(play);
}

bool SimPlayer::StartMove(Play& play) {
  play.k += play.forward ? 1 : -1;
  if (play.k < 0 || play.k > Count() - 1) return false;
  index_ = play.k;
  if (!state_.SimOperations.empty()) {
    const int32_t k = OperationOf(play.k);
    if (k != op_) {
      // The next operation: its tool, its stock and its own pace.
      EnterOperation(k);
      play.s = PositionLength();
      if (play.s == 0) {
        EndPlay(false);
        return false;
      }
    }
    // The stock as the moves before this one leave it.
    ShowStock(k, play.k - FirstMoveOfOperation());
  }
  const geometry::Segment& m = MoveAt(play.k);
  ShowMove(m);
  play.next = 0;
  play.rapid = m.IsLine() && m.UpDown == 0;
  ColourBody(m.IsLine() ? m.UpDown : 1);
  play.positions = m.IsLine() ? LinePositions(m, play.s, play.forward) : ArcPositions(m, play.s, play.forward);
  return true;
}

bool SimPlayer::Tick() {
  if (!play_) return false;
  if (PlayShouldStop(state_)) {
    EndPlay(false);
    return false;
  }
  while (play_->next >= play_->positions.size()) {
    if (!StartMove(*play_)) {
      if (play_) EndPlay(true);  // else the move could not be started and the play ended
      return false;
    }
  }
  MoveBodyTo(play_->positions[play_->next++]);
  pause_ = play_->rapid ? delay_ / 2 : delay_;
  return true;
}

void SimPlayer::EndPlay(bool complete) {
  const bool forward = !play_ || play_->forward;
  play_.reset();
  Unhighlight();
  if (!complete) return;
  index_ = forward ? 0 : Count() - 1;
  playedToEnd_ = forward;
  if (!state_.SimOperations.empty())
    ShowStock(forward ? static_cast<int32_t>(state_.SimOperations.size()) : 0);
  Stop();
}

// ---------------------------------------------------------------- views

void SimPlayer::Zoom(double factor) {
  auto view = state_.SimView;
  if (!view || !(factor > 0) || !std::isfinite(factor)) return;
  view->SetWindow(view->Width(), view->Height(), view->Scale() * factor);
  if (auto d = view->OwnerDrawing()) d->RequestRepaint();
}

void SimPlayer::SetView(StandardView v) {
  if (!state_.SimOperationGraphic || !state_.SimCamera || !state_.SimView) return;
  if (view_ == v) return;
  view_ = v;
  host::Box3 box = state_.SimOperationGraphic->BoundingBox();
  for (const auto& op : state_.SimOperations)
    if (op.graphic && op.graphic != state_.SimOperationGraphic) {
      box.AddBox(op.graphic->BoundingBox());
    }
  const host::Point3 c{(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, (box.min.z + box.max.z) / 2};
  switch (v) {
    case StandardView::Front:
      state_.SimCamera->Set({c.x, -1, c.z}, {c.x, 0, c.z}, {0, 0, 1});
      break;
    case StandardView::Top:
      state_.SimCamera->Set({c.x, c.y, 1}, {c.x, c.y, 0}, {0, 1, 0});
      break;
    case StandardView::IsoSE:
      state_.SimCamera->Set({c.x + 1, c.y - 1, 1}, {c.x, c.y, 0}, {-kIsoUpXY, kIsoUpXY, kIsoUpZ});
      break;
    case StandardView::IsoSW:
      state_.SimCamera->Set({c.x - 1, c.y - 1, 1}, {c.x, c.y, 0}, {-kIsoUpXY, -kIsoUpXY, kIsoUpZ});
      break;
  }
  const auto& view = *state_.SimView;
  double ax = 0, ay = 0, bx = 0, by = 0;
  view.ViewToWindow(view.WorldToView(box.min), ax, ay);
  view.ViewToWindow(view.WorldToView(box.max), bx, by);
  const double fx = std::fabs(ax - bx) / view.Width(), fy = std::fabs(ay - by) / view.Height();
  Zoom((fx > fy ? fx : fy) * kFitMargin);
}

bool SimPlayer::Key(char key) {
  auto camera = state_.SimCamera;
  auto view = state_.SimView;
  if (key == '-') Zoom(kZoomStep);
  else if (key == '+') Zoom(1 / kZoomStep);
  if (key == '-' || key == '+') return true;
  if (!camera || !view) return key == '4' || key == '6' || key == '8' || key == '2';
  const double p = view->ViewSize() / kPanShare;
  double dx = 0, dy = 0;
  switch (key) {
    case '4': dx = p; break;
    case '6': dx = -p; break;
    case '8': dy = -p; break;
    case '2': dy = p; break;
    default: return false;
  }
  host::Point3 eye = camera->Eye(), target = camera->Target();
  eye.x += dx, eye.y += dy, target.x += dx, target.y += dy;
  camera->Set(eye, target, camera->Up());
  if (auto d = view->OwnerDrawing()) d->RequestRepaint();
  return true;
}

}  // namespace cutsim
