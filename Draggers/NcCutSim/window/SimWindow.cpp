#include "SimWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <exception>

#include "Application.h"
#include "ComError.h"
#include "HelpRouter.h"
#include "SimRender.h"
#include "SimulatorCommand.h"

namespace cutsim {

namespace {

// Control sizes are given in twips; the window shows them at 15 twips per logical pixel.
constexpr int kTwipsPerPixel = 15;
constexpr int kClientWidth = 5790, kClientHeight = 795;
// The help context of the window.
constexpr int32_t kWindowHelpId = 47;
// Icons drawn in code for the images: a glyph on a plain square.
constexpr int kGlyphIcon = -1;
constexpr double kMillisecondsPerSecond = 1000;
// The height of the played-share bar and its gap to the strip above, in twips.
constexpr int kProgressHeight = 90, kProgressGap = 45;

int Px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

std::function<void(SimWindow&)>& OpenedHook() {
  static std::function<void(SimWindow&)> hook;
  return hook;
}

QIcon GlyphIcon(const QString& glyph, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QFont font = painter.font();
  font.setPixelSize(std::max(6, size * 2 / 3));
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
  return QIcon(pixmap);
}

// Tells the window when a drawing closes.
class DrawingCloseSink : public host::IApplicationEvents {
 public:
  explicit DrawingCloseSink(std::function<void(const std::shared_ptr<host::Drawing>&)> closing)
      : closing_(std::move(closing)) {}
  void OnDrawingClose(const std::shared_ptr<host::Drawing>& d) override { closing_(d); }

 private:
  std::function<void(const std::shared_ptr<host::Drawing>&)> closing_;
};

}  // namespace

void SimWindow::SetOpenedHook(std::function<void(SimWindow&)> hook) { OpenedHook() = std::move(hook); }

SimWindow::SimWindow(SimPlayer& player, SimulatorState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint),
      player_(player),
      state_(state) {
  setWindowTitle(QString::fromStdString(SimulatorText(110)));
  setFixedSize(Px(kClientWidth), Px(kClientHeight));
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { RunTick(); });

  auto* begin = AddButton("BeginPoint", 111, 120, 120, 330, 330, QStyle::SP_MediaSkipBackward);
  auto* playBack = AddButton("Play1", 132, 480, 120, 330, 330, QStyle::SP_MediaSeekBackward);
  auto* stepBack = AddButton("ByStep1", 133, 840, 120, 330, 330, QStyle::SP_ArrowLeft);
  auto* stop = AddButton("Stopbtn", 115, 1200, 120, 375, 330, QStyle::SP_MediaStop);
  auto* step = AddButton("ByStep", 113, 1610, 120, 330, 330, QStyle::SP_ArrowRight);
  auto* play = AddButton("Play", 112, 1960, 120, 330, 330, QStyle::SP_MediaPlay);
  auto* end = AddButton("EndPoint", 117, 2320, 120, 330, 330, QStyle::SP_MediaSkipForward);
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName("Slider1");
  slider_->setRange(kSliderMin, kSliderMax);
  slider_->setValue(kSliderStart);
  slider_->setGeometry(Px(3000), Px(120), Px(1575), Px(255));
  auto* zoomIn = AddImage("ImageZoomIn", 118, 3720, 480, 315, kGlyphIcon);
  zoomIn->setIcon(GlyphIcon("+", Px(315)));
  auto* zoomOut = AddImage("ImageZoomOut", 119, 4200, 480, 315, kGlyphIcon);
  zoomOut->setIcon(GlyphIcon("-", Px(315)));
  views_ = {AddImage("ImageTop", 122, 4680, 120, 315, kGlyphIcon), AddImage("ImageIsoSE", 120, 4680, 480, 315, kGlyphIcon),
            AddImage("ImageFront", 123, 5040, 120, 315, kGlyphIcon), AddImage("ImageIsoSW", 121, 5040, 480, 315, kGlyphIcon)};
  const char* viewGlyphs[] = {"T", "SE", "F", "SW"};
  const StandardView viewKinds[] = {StandardView::Top, StandardView::IsoSE, StandardView::Front, StandardView::IsoSW};
  for (size_t i = 0; i < views_.size(); ++i) {
    views_[i]->setIcon(GlyphIcon(viewGlyphs[i], Px(315)));
    QToolButton* image = views_[i];
    const StandardView kind = viewKinds[i];
    connect(image, &QToolButton::clicked, this, [this, kind, image] { ChooseView(kind, image); });
  }
  auto* renderIn = AddImage("ImageRenderIn", 125, 5400, 120, 345, kGlyphIcon);
  renderIn->setIcon(GlyphIcon("R", Px(345)));
  auto* renderOut = AddImage("ImageRenderOut", 124, 5400, 480, 345, kGlyphIcon);
  renderOut->setIcon(GlyphIcon("x", Px(345)));
  gcode_ = new QLabel(this);
  gcode_->setObjectName("GCodeString");
  gcode_->setFrameStyle(QFrame::Box | QFrame::Plain);
  gcode_->setAutoFillBackground(true);
  gcode_->setBackgroundRole(QPalette::Base);
  gcode_->setGeometry(Px(120), Px(516), Px(3456), Px(216));
  // A thin bar tells how much of the toolpath is played.
  progress_ = new QProgressBar(this);
  progress_->setObjectName("PlayProgress");
  progress_->setTextVisible(false);
  progress_->setGeometry(0, 0, 0, 0);

  connect(begin, &QToolButton::clicked, this, [this] { Guarded([this] { timer_.stop(); player_.BeginPoint(); }); });
  connect(end, &QToolButton::clicked, this, [this] { Guarded([this] { timer_.stop(); player_.EndPoint(); }); });
  connect(stop, &QToolButton::clicked, this, [this] { Guarded([this] { player_.Stop(); }); });
  connect(step, &QToolButton::clicked, this, [this] { Guarded([this] { timer_.stop(); player_.StepForward(); }); });
  connect(stepBack, &QToolButton::clicked, this, [this] { Guarded([this] { timer_.stop(); player_.StepBackward(); }); });
  connect(play, &QToolButton::clicked, this, [this] { StartPlay(true); });
  connect(playBack, &QToolButton::clicked, this, [this] { StartPlay(false); });
  connect(slider_, &QSlider::valueChanged, this, [this](int v) { player_.SetSlider(v); });
  connect(zoomIn, &QToolButton::clicked, this, [this] { Guarded([this] { player_.Zoom(1 / kZoomStep); }); });
  connect(zoomOut, &QToolButton::clicked, this, [this] { Guarded([this] { player_.Zoom(kZoomStep); }); });
  connect(renderIn, &QToolButton::clicked, this, [this] { ImageRenderInClick(state_); });
  connect(renderOut, &QToolButton::clicked, this, [this] { ImageRenderOutClick(state_); });

  // A host that renders in the background keeps its render: the cancel image is off.
  Guarded([this, renderOut] {
    auto app = state_.SimToolBody ? state_.SimToolBody->Application() : nullptr;
    std::vector<com::Variant> none;
    if (app && app->Invoke("$BACKGROUNDRENDER", com::InvokeKind::PropertyGet, none).ToBool())
      renderOut->setEnabled(false);
  });
  // A drawing closed under the window (only a script can) closes it first, while the
  // body and the highlighted segment can still be given back.
  const host::GraphicPtr operation = state_.SimOperationGraphic;
  app_ = operation ? operation->Application() : nullptr;
  if (app_) {
    std::weak_ptr<host::Drawing> simulated = operation->Drawing();
    closeCookie_ = app_->Connect(std::make_shared<DrawingCloseSink>([this, simulated](const auto& d) {
                                   if (d && d == simulated.lock()) reject();
                                 }),
                                 host::EventDrawingClose);
  }
  // Under the whole strip, once every other control has its place.
  const int barTop = childrenRect().bottom() + 1 + Px(kProgressGap);
  progress_->setGeometry(Px(120), barTop, Px(kClientWidth - 240), Px(kProgressHeight));
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  // The given client area cuts the lower render image short: the window grows to hold it.
  setFixedSize(Px(kClientWidth), std::max(Px(kClientHeight), childrenRect().bottom() + 1));
  Refresh();
}

SimWindow::~SimWindow() {
  timer_.stop();
  if (app_ && closeCookie_) app_->Disconnect(closeCookie_);
}

QToolButton* SimWindow::AddButton(const char* name, int textId, int x, int y, int w, int h, int icon) {
  auto* b = new QToolButton(this);
  b->setObjectName(name);
  b->setToolTip(QString::fromStdString(SimulatorText(textId)));
  b->setGeometry(Px(x), Px(y), Px(w), Px(h));
  if (icon != kGlyphIcon) b->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)));
  b->setFocusPolicy(Qt::StrongFocus);
  return b;
}

QToolButton* SimWindow::AddImage(const char* name, int textId, int x, int y, int size, int icon) {
  auto* b = AddButton(name, textId, x, y, size, size, icon);
  b->setAutoRaise(true);  // an image shows no border until it is the chosen view
  b->setIconSize(QSize(Px(size), Px(size)));
  return b;
}

QToolButton* SimWindow::Button(const char* objectName) const {
  return findChild<QToolButton*>(QString::fromLatin1(objectName));
}

void SimWindow::Guarded(const std::function<void()>& action) {
  try {
    action();
    failure_.clear();
  } catch (const std::exception& e) {
    // A host call that failed (a graphic the user deleted meanwhile): the window stays
    // usable, the next step or play rebuilds what is missing, and the line under the
    // buttons tells why this one did nothing.
    failure_ = com::CauseText(e);
  }
  Refresh();
}

void SimWindow::Refresh() {
  gcode_->setText(QString::fromStdString(failure_.empty() ? player_.GCodeText() : "Not done: " + failure_));
  // The moves begun: the one a play is drawing counts, a step has left the body at the
  // end of the moves before the index; a play that ran to its end has played them all.
  const int count = player_.MoveCount();
  const int begun = player_.PlayedToEnd() ? count : player_.MoveIndex() + (player_.Playing() ? 1 : 0);
  progress_->setRange(0, std::max(1, count));
  progress_->setValue(std::clamp(begun, 0, std::max(1, count)));
  // A run of several operations names the one whose tool is on.
  const auto& ops = state_.SimOperations;
  const int32_t k = player_.OperationIndex();
  QString title = QString::fromStdString(SimulatorText(110));
  if (k >= 0 && static_cast<size_t>(k) < ops.size())
    title += QString::fromStdString(" - " + std::to_string(k + 1) + "/" + std::to_string(ops.size()) + ": " +
                                    ops[static_cast<size_t>(k)].name);
  if (windowTitle() != title) setWindowTitle(title);
}

// ---------------------------------------------------------------- plays

void SimWindow::StartPlay(bool forward) {
  Guarded([this, forward] {
    timer_.stop();
    player_.SetSlider(slider_->value());
    if (forward)
      player_.PlayForward();
    else
      player_.PlayBackward();
    if (player_.Playing()) timer_.start(0);
  });
}

bool SimWindow::RunTick() {
  timer_.stop();
  bool drawn = false;
  Guarded([this, &drawn] { drawn = player_.Tick(); });
  if (drawn) ScheduleNext();
  return drawn;
}

void SimWindow::ScheduleNext() {
  const int ms = static_cast<int>(std::lround(player_.PauseAfterTick() * kMillisecondsPerSecond));
  intervals_.push_back(ms);
  timer_.start(static_cast<int>(std::lround(ms * delayScale_)));
}

// ---------------------------------------------------------------- views and keys

void SimWindow::ChooseView(StandardView view, QToolButton* image) {
  if (player_.ChosenView() == view) return;  // the image with the border: nothing more
  for (QToolButton* other : views_) other->setAutoRaise(other != image);
  Guarded([this, view] { player_.SetView(view); });
}

bool SimWindow::HandleKey(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    auto app = state_.SimOperationGraphic ? state_.SimOperationGraphic->Application() : nullptr;
    if (app && !host::AskHelpRouter(app.get(), host::HelpKind::Form, kWindowHelpId, 0) && app->HostUi())
      app->HostUi()->OnHelp(kWindowHelpId);
    return true;
  }
  const QString text = event->text();
  if (text.size() != 1) return false;
  bool handled = false;
  Guarded([this, &handled, &text] { handled = player_.Key(text.at(0).toLatin1()); });
  return handled;
}

bool SimWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event))) return true;
  return QDialog::eventFilter(watched, event);
}

void SimWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape && HandleKey(event)) return;
  QDialog::keyPressEvent(event);
}

void SimWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (OpenedHook()) {
    auto hook = OpenedHook();
    QTimer::singleShot(0, this, [this, hook] { hook(*this); });
  }
}

// ---------------------------------------------------------------- the one close path

void SimWindow::done(int result) {
  if (!closed_) {
    closed_ = true;
    timer_.stop();
    Guarded([this] { player_.Unload(); });
  }
  QDialog::done(result);
}

}  // namespace cutsim
