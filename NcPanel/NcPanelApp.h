#pragma once
// The palette as the host window loads it: its name, description, picture and help
// number, and its window. One application object keeps the settings and the one dialog
// object, which outlives its windows.
#include <QPointer>
#include <QSize>
#include <QSplashScreen>
#include <functional>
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
  // The display name of the property display format.
  std::string PropertyName(std::string_view key) override;
  // The operation an engine, command or operation word stands for, by its display name.
  std::string ComponentName(std::string_view name) override;
  // An operation word as its operation's display name.
  std::string ValueText(std::string_view key, std::string_view value) override;

  // The start-up tasks: the first-run offer of the CAM layout, then the splash screen;
  // answers the palette's version.
  double Query() override;
  // On the user's first start (the flag written first): asks whether the CAM layout is
  // wanted and, on Yes, has the host window apply the one for the primary screen. Writes
  // no file but the settings and starts no program. Always 0.
  int CheckFirstRun();
  // Shows the splash screen once per program run unless the user switched it off; it
  // closes after 2 s or on a click.
  void LaunchSplash();
  // The primary screen's size in pixels (tests set it).
  std::function<QSize()> screenSize;
  QSplashScreen* Splash() const { return splash_; }
  int SplashesShown() const { return splashesShown_; }

  CNcPanelDlg* Dialog() const { return dialog_.get(); }
  CNcPanelProfileInfo& Profile() { return profile_; }

 private:
  std::shared_ptr<host::Application> app_;
  CNcPanelProfileInfo profile_;
  std::unique_ptr<CNcPanelDlg> dialog_;
  // One application object lives for the program's run, so the splash shows once per run.
  bool splashStarted_ = false;
  int splashesShown_ = 0;
  QPointer<QSplashScreen> splash_;
};

// Registers the palette in the host's palette list and the real event site, whose target
// the palette's dialog becomes while its window exists.
void RegisterNcPanel();

}  // namespace ncpanel
