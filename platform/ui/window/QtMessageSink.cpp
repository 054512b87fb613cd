#include "QtMessageSink.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>
#include <functional>
#include <map>
#include <iostream>

#include "Forms.h"
#include "HelpRouter.h"
#include "HostWindow.h"
#include "UserWords.h"
#include "ViewWidget.h"

namespace hostwin {

namespace {

QMessageBox::StandardButton ButtonOf(int answer) {
  switch (answer) {
    case ui::IDOK: return QMessageBox::Ok;
    case ui::IDCANCEL: return QMessageBox::Cancel;
    case ui::IDABORT: return QMessageBox::Abort;
    case ui::IDRETRY: return QMessageBox::Retry;
    case ui::IDIGNORE: return QMessageBox::Ignore;
    case ui::IDYES: return QMessageBox::Yes;
    case ui::IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
  }
}

QMessageBox::Icon IconOf(ui::Icon icon) {
  switch (icon) {
    case ui::Icon::Error: return QMessageBox::Critical;
    case ui::Icon::Question: return QMessageBox::Question;
    case ui::Icon::Warning: return QMessageBox::Warning;
    case ui::Icon::Information: return QMessageBox::Information;
    case ui::Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

// The pixels of the view's image that show geometry: those of another colour than the
// image's background (its commonest colour), counted on a grid of every kStep-th pixel.
class DrawnPixels {
 public:
  static constexpr int kStep = 3;
  explicit DrawnPixels(const QImage& image) : image_(image.convertToFormat(QImage::Format_RGB32)) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image_.height(); y += kStep)
      for (int x = 0; x < image_.width(); x += kStep) ++counts[image_.pixel(x, y)];
    int most = -1;
    for (const auto& [colour, count] : counts)
      if (count > most) {
        most = count;
        background_ = colour;
      }
  }
  // How many of the grid's pixels in `r` (image coordinates) show geometry.
  int Under(const QRect& r) const {
    const QRect in = r.intersected(image_.rect());
    int drawn = 0;
    for (int y = in.top() - in.top() % kStep; y <= in.bottom(); y += kStep)
      for (int x = in.left() - in.left() % kStep; x <= in.right(); x += kStep)
        if (y >= in.top() && x >= in.left() && image_.pixel(x, y) != background_) ++drawn;
    return drawn;
  }

 private:
  QImage image_;
  QRgb background_ = 0;
};

// Where a box of `size` stands so that it hides as little of the drawn geometry as it can:
// beside the view on the right, else on the left, where the available part of the screen
// has room; else in the corner of the view (top right, top left, bottom right, bottom
// left, in that order where they hide as much) that covers the fewest drawn pixels.
QPoint ClearOfGeometry(const QRect& view, const QSize& size, const QRect& available,
                       const std::function<int(const QRect&)>& drawnUnder) {
  constexpr int kGap = 8;  // pixels between the view's edge and the box
  auto clamped = [&](QPoint at) {
    at.setX(std::max(available.left(), std::min(at.x(), available.right() + 1 - size.width())));
    at.setY(std::max(available.top(), std::min(at.y(), available.bottom() + 1 - size.height())));
    return at;
  };
  const int top = view.top() + kGap;
  if (view.right() + 1 + kGap + size.width() - 1 <= available.right())
    return clamped({view.right() + 1 + kGap, top});
  if (view.left() - kGap - size.width() >= available.left()) return clamped({view.left() - kGap - size.width(), top});
  const int right = view.right() + 1 - kGap - size.width(), bottom = view.bottom() + 1 - kGap - size.height();
  const QPoint corners[] = {{right, top}, {view.left() + kGap, top}, {right, bottom}, {view.left() + kGap, bottom}};
  QPoint best = clamped(corners[0]);
  int least = -1;
  for (const QPoint& corner : corners) {
    const QPoint at = clamped(corner);
    const int drawn = drawnUnder(QRect(at, size));
    if (least < 0 || drawn < least) {
      least = drawn;
      best = at;
    }
  }
  return best;
}

}  // namespace

QRect QtMessageSink::BoxPlace(const QSize& frame) const {
  auto* window = qobject_cast<HostWindow*>(parent_.data());
  ViewWidget* view = window ? window->ActiveView() : nullptr;
  // Only while a command runs is there geometry being picked under the box.
  if (!view || !view->isVisible() || !window->App().Tools().CommandRunning()) return {};
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return {};
  const QRect onScreen(view->mapToGlobal(QPoint(0, 0)), view->size());
  const QImage& image = view->Image().isNull() ? view->Render() : view->Image();
  const DrawnPixels drawn(image);
  const double sx = view->width() > 0 ? double(image.width()) / view->width() : 1.0;
  const double sy = view->height() > 0 ? double(image.height()) / view->height() : 1.0;
  // A rectangle of the screen as the part of the view's image it covers.
  auto drawnUnder = [&](const QRect& r) {
    const QRect in = r.intersected(onScreen).translated(-onScreen.topLeft());
    if (in.isEmpty()) return 0;
    return drawn.Under(QRect(int(in.left() * sx), int(in.top() * sy), int(in.width() * sx), int(in.height() * sy)));
  };
  return QRect(ClearOfGeometry(onScreen, frame, screen->availableGeometry(), drawnUnder), frame);
}

void QtMessageSink::PlaceForm(QWidget* form) const {
  form->adjustSize();
  const QSize frame = form->frameGeometry().size().expandedTo(form->sizeHint());
  if (const QRect place = BoxPlace(frame); place.isValid()) form->move(place.topLeft());
}

int QtMessageSink::ShowMessage(const ui::MessageBoxRequest& request) {
  return ShowBox(request, parent_);
}

int QtMessageSink::ShowBox(const ui::MessageBoxRequest& request, QWidget* parent) {
  std::cerr << (request.title.empty() ? "" : request.title + ": ") << request.text << std::endl;
  // The user reads the operations and values by the names the menus and the palette give.
  const QString text = InUserWords(QString::fromStdString(request.text).replace("\r\n", "\n"));
  const QString title = request.title.empty() ? QString(ui::kProductName)
                                              : InUserWords(QString::fromStdString(request.title));
  QMessageBox box(IconOf(request.icon), title, text, QMessageBox::NoButton, parent);
  box.setWindowModality(Qt::WindowModal);
  std::vector<int> answers = ui::Answers(request.buttons);
  for (int answer : answers) box.addButton(ButtonOf(answer));
  box.setDefaultButton(ButtonOf(ui::DefaultAnswer(request)));
  if (answers.size() == 1 || std::find(answers.begin(), answers.end(), ui::IDCANCEL) != answers.end())
    box.setEscapeButton(ButtonOf(answers.size() == 1 ? answers.front() : ui::IDCANCEL));
  if (parent == parent_) {
    // A box of the running command opens clear of what is being picked.
    PlaceForm(&box);
  }
  box.exec();
  auto* clicked = box.clickedButton();
  for (int answer : answers)
    if (clicked && box.standardButton(clicked) == ButtonOf(answer)) return answer;
  return ui::DefaultAnswer(request);
}

void QtMessageSink::Beep(ui::BeepKind) { QApplication::beep(); }

void QtMessageSink::ShowForm(const ui::FormRequest& request) {
  if (!ShowRegisteredForm(request, parent_, [this](QWidget* form) { PlaceForm(form); }))
    ui::MessageSink::ShowForm(request);
}

ui::FormAnswer QtMessageSink::AskForm(const ui::FormRequest& request,
                                      const ui::FormValidator& validate) {
  FormHooks hooks;
  hooks.refuse = [this](const ui::FormRefusal& refusal, QWidget* form) {
    Beep(ui::BeepKind::Simple);
    ShowBox(ui::MessageBoxRequest{refusal.text, refusal.title}, form);
  };
  hooks.help = [this](int32_t helpId, QWidget* form) { AskHelp(helpId, form); };
  hooks.place = [this](QWidget* form) { PlaceForm(form); };
  if (auto answer = AskRegisteredForm(request, parent_, validate, hooks)) return *answer;
  ReportMissingForm(request);
  return {ui::IDCANCEL, request.inputs};
}

void QtMessageSink::ShowStatus(const std::string& text, const std::string& title) {
  auto* window = qobject_cast<HostWindow*>(parent_.data());
  if (!window) return ui::MessageSink::ShowStatus(text, title);
  std::cerr << (title.empty() ? text : title + ": " + text) << std::endl;
  window->ShowStatusReport(QString::fromStdString(text));
}

void QtMessageSink::AskHelp(int32_t helpId, QWidget* form) {
  auto* window = qobject_cast<HostWindow*>(parent_.data());
  if (!window) return;
  if (!host::AskHelpRouter(&window->App(), host::HelpKind::Form, helpId, window->HandleOf(form)))
    window->OnHelp(helpId);
}

void QtMessageSink::ReportMissingForm(const ui::FormRequest& request) {
  if (!reportedMissing_.insert({request.component, request.form}).second) return;
  const std::string line = request.component + ": the form \"" + request.form +
                           "\" is not available; it was answered Cancel";
  if (auto* window = qobject_cast<HostWindow*>(parent_.data()))
    window->OnError(line);
  else
    std::cerr << line << std::endl;
}

}  // namespace hostwin
