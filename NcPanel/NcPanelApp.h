#pragma once
// The palette as the host window loads it: its name, description, picture and help
// number, and its window. One application object keeps the settings and the one dialog
// object, which outlives its windows.
#include <memory>

#include "NcPanelDlg.h"
#include "Palette.h"
#include "Profile.h"

namespace ncpanel {

class CNcPanelApp : public hostwin::IPalette {
 public:
  // The application whose events the palette hears; null: the host window of the parent
  // (or the process's application when the parent is no host window).
  explicit CNcPanelApp(std::shared_ptr<host::Application> app = nullptr);
  ~CNcPanelApp() override;

  std::string Name() override;
  std::string Description() override;
  // 24 x 24 when large, else 16 x 15.
  QPixmap Picture(bool large) override;
  int32_t HelpID() override { return 1001; }
  // Loads the settings, makes the dialog object once and its window when it has none.
  QWidget* CreateWindow(QWidget* parent, int32_t id) override;

  CNcPanelDlg* Dialog() const { return dialog_.get(); }
  CNcPanelProfileInfo& Profile() { return profile_; }

 private:
  std::shared_ptr<host::Application> app_;
  CNcPanelProfileInfo profile_;
  std::unique_ptr<CNcPanelDlg> dialog_;
};

// Registers the palette in the host's palette list and the real event site, whose target
// the palette's dialog becomes while its window exists.
void RegisterNcPanel();

}  // namespace ncpanel
