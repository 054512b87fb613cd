#pragma once
// The message sink of the window: message boxes as QMessageBox, modal to the main
// window (while a command runs, beside the drawing view or in its corner that hides the
// least of the drawn geometry, rather than over what is being picked), with the request's buttons, icon and default button, each also written to
// standard error as "TITLE: TEXT"; beeps through QApplication::beep(); components' forms
// (Forms.h), shown and asked modally to the main window. F1 in an asked form goes to the
// help router of the main window's application with the form's help id, and, when the
// router opens nothing, to the window's own help. Reports for the status line go to the
// host window's.
#include <QPointer>
#include <QWidget>
#include <set>
#include <string>
#include <utility>

#include "MessageSink.h"

namespace hostwin {

class QtMessageSink : public ui::MessageSink {
 public:
  explicit QtMessageSink(QWidget* parent) : parent_(parent) {}
  int ShowMessage(const ui::MessageBoxRequest& request) override;
  void Beep(ui::BeepKind kind) override;
  // A registered form is shown modally; any other is written to standard error.
  void ShowForm(const ui::FormRequest& request) override;
  // A registered form is asked modally; any other answers Cancel, and is reported the
  // first time it is asked.
  ui::FormAnswer AskForm(const ui::FormRequest& request, const ui::FormValidator& validate) override;
  // On the status line of the host window, and to standard error; a box without one.
  void ShowStatus(const std::string& text, const std::string& title) override;

 private:
  int ShowBox(const ui::MessageBoxRequest& request, QWidget* parent);
  // Where a box or form of the window, of that frame size, opens while a command runs:
  // beside the drawing view on the screen, else in the view's corner that hides the least
  // of the drawn geometry (an invalid rectangle: where Qt puts it, over the window).
  QRect BoxPlace(const QSize& frame) const;
  // Moves a box or form about to be shown to its place while a command runs.
  void PlaceForm(QWidget* form) const;
  void AskHelp(int32_t helpId, QWidget* form);
  void ReportMissingForm(const ui::FormRequest& request);

  QPointer<QWidget> parent_;
  std::set<std::pair<std::string, std::string>> reportedMissing_;
};

}  // namespace hostwin
