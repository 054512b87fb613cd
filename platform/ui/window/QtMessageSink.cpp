#include "QtMessageSink.h"

#include <QApplication>
#include <QMessageBox>
#include <iostream>

#include "Forms.h"
#include "HelpRouter.h"
#include "HostWindow.h"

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

}  // namespace

int QtMessageSink::ShowMessage(const ui::MessageBoxRequest& request) {
  return ShowBox(request, parent_);
}

int QtMessageSink::ShowBox(const ui::MessageBoxRequest& request, QWidget* parent) {
  std::cerr << (request.title.empty() ? "" : request.title + ": ") << request.text << std::endl;
  QString text = QString::fromStdString(request.text).replace("\r\n", "\n");
  QMessageBox box(IconOf(request.icon), QString::fromStdString(request.title.empty() ? "Kelvor CAM" : request.title),
                  text, QMessageBox::NoButton, parent);
  box.setWindowModality(Qt::WindowModal);
  std::vector<int> answers = ui::Answers(request.buttons);
  for (int answer : answers) box.addButton(ButtonOf(answer));
  box.setDefaultButton(ButtonOf(ui::DefaultAnswer(request)));
  if (answers.size() == 1 || std::find(answers.begin(), answers.end(), ui::IDCANCEL) != answers.end())
    box.setEscapeButton(ButtonOf(answers.size() == 1 ? answers.front() : ui::IDCANCEL));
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
