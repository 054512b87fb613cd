#pragma once
// The message sink of the window: message boxes as QMessageBox, modal to the main
// window, with the request's buttons, icon and default button, each also written to
// standard error as "TITLE: TEXT"; beeps through QApplication::beep(); components' forms
// (Forms.h).
#include <QPointer>
#include <QWidget>

#include "MessageSink.h"

namespace hostwin {

class QtMessageSink : public ui::MessageSink {
 public:
  explicit QtMessageSink(QWidget* parent) : parent_(parent) {}
  int ShowMessage(const ui::MessageBoxRequest& request) override;
  void Beep(ui::BeepKind kind) override;
  // A registered form is shown modally; any other is written to standard error.
  void ShowForm(const ui::FormRequest& request) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace hostwin
