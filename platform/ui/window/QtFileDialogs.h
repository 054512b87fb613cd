#pragma once
// The file dialogs of the host window: Qt's file dialog for each request.
#include "FileDialogs.h"

class QHeaderView;
class QWidget;

namespace hostwin {

class QtFileDialogs : public ui::FileDialogs {
 public:
  explicit QtFileDialogs(QWidget* parent) : parent_(parent) {}
  std::optional<std::string> Ask(const ui::FileDialogRequest& request) override;

 private:
  QWidget* parent_;
};

// Widens the header's sections that are narrower than their titles; a stretched last
// section takes the room from the first.
void WidenToTitles(QHeaderView* header);

// The one extension a pattern names ("*.ngc" gives "ngc"); nothing for "*.*", "*" or a
// list of patterns.
std::optional<std::string> SingleExtension(const std::string& pattern);

// A name pattern that matches either case ("*.txt" gives "*.[tT][xX][tT]").
std::string EitherCase(const std::string& pattern);

}  // namespace hostwin
