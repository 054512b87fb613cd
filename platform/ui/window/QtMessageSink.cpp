#include "QtMessageSink.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>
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

// Where a box of `size` stands so that it leaves the view alone: beside it on the right,
// else on the left, where the available part of the screen has room; else over the view's
// top right corner, away from its middle where the picked geometry usually is. Its top is
// level with the view's top, moved up where the box would pass the screen's bottom.
QPoint BesideView(const QRect& view, const QSize& size, const QRect& available) {
  constexpr int kGap = 8;  // pixels between the view's edge and the box
  int x = view.right() + 1 + kGap;
  if (x + size.width() - 1 > available.right()) {
    x = view.left() - kGap - size.width();
    if (x < available.left()) x = std::max(available.left(), view.right() - kGap - size.width() + 1);
  }
  int y = std::max(view.top() + kGap, available.top());
  y = std::max(available.top(), std::min(y, available.bottom() + 1 - size.height()));
  return {x, y};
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
  return QRect(BesideView(onScreen, frame, screen->availableGeometry()), frame);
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
    // A box of the running command opens beside the view, not over what is being picked.
    box.adjustSize();
    const QSize frame = box.frameGeometry().size().expandedTo(box.sizeHint());
    if (const QRect place = BoxPlace(frame); place.isValid()) box.move(place.topLeft());
  }
  box.exec();
  auto* clicked = box.clickedButton();
  for (int answer : answers)
    if (clicked && box.standardButton(clicked) == ButtonOf(answer)) return answer;
  return ui::DefaultAnswer(request);
}

void QtMessageSink::Beep(ui::BeepKind) { QApplication::beep(); }

void QtMessageSink::ShowForm(const ui::FormRequest& request) {
  if (!ShowRegisteredForm(request, parent_)) ui::MessageSink::ShowForm(request);
}

ui::FormAnswer QtMessageSink::AskForm(const ui::FormRequest& request,
                                      const ui::FormValidator& validate) {
  FormHooks hooks;
  hooks.refuse = [this](const ui::FormRefusal& refusal, QWidget* form) {
    Beep(ui::BeepKind::Simple);
    ShowBox(ui::MessageBoxRequest{refusal.text, refusal.title}, form);
  };
  hooks.help = [this](int32_t helpId, QWidget* form) { AskHelp(helpId, form); };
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
