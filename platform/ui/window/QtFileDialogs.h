#pragma once
// The file dialogs of the host window: Qt's file dialog for each request.
#include "FileDialogs.h"

class QWidget;

namespace hostwin {

class QtFileDialogs : public ui::FileDialogs {
 public:
  explicit QtFileDialogs(QWidget* parent) : parent_(parent) {}
  std::optional<std::string> Ask(const ui::FileDialogRequest& request) override;

 private:
  QWidget* parent_;
};

// A name pattern that matches either case ("*.txt" gives "*.[tT][xX][tT]").
std::string EitherCase(const std::string& pattern);

}  // namespace hostwin
