/*
 * Serves the host as the palette's entry point: it answers names, texts and pictures, and creates
 * the dialog's window on request. RegisterNcPanel puts one CNcPanelApp into the host's palette
 * list after the store, editor and generator are registered. CreateWindow and the dialog share one
 * profile_, so reloading the settings there reaches a dialog that already exists. Query runs the
 * start-up steps, which need no dialog.
 */
#include "NcPanelApp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSplashScreen>
#include <QTimer>

#include "CAMProps.h"
#include "CamFolders.h"
#include "GCGenerator.h"
#include "HostWindow.h"
#include "MessageSink.h"
#include "NcJobStoreRegistration.h"
#include "NcProgramEditorCtrl.h"
#include "PanelTexts.h"
#include "Paths.h"
#include "Pictures.h"
#include "WindowTexts.h"

namespace ncpanel {

namespace {

// The host application of the window that docks the palette.
std::shared_ptr<host::Application> HostAppOf(QWidget* parent) {
  // The search starts at the parent itself, so the nearest host window wins.
  for (QWidget* w = parent; w; w = w->parentWidget())
    if (auto* host = qobject_cast<hostwin::HostWindow*>(w)) return host->App().Self();
  return host::Application::Instance();
}

}  // namespace

CNcPanelApp::CNcPanelApp(std::shared_ptr<host::Application> app) : app_(std::move(app)) {}

CNcPanelApp::~CNcPanelApp() = default;

std::string CNcPanelApp::Name() {
  return WindowText(wtext::kName);
}

std::string CNcPanelApp::Description() {
  return WindowText(wtext::kDescription);
}

std::string CNcPanelApp::PropertyName(std::string_view key) {
  // The display format belongs to the dialog, so the answer is empty until CreateWindow has run
  // once.
  if (!dialog_) return {};
  return dialog_->Format().DisplayName(key).value_or(std::string());
}

std::string CNcPanelApp::ComponentName(std::string_view name) {
  return std::string(camprops::OperationOfInternalName(name).value_or(std::string_view()));
}

std::string CNcPanelApp::ValueText(std::string_view key, std::string_view value) {
  // Empty for another key or an unknown operation word.
  if (key != camprops::key::OperationType || !camprops::FindOperationType(value)) return {};
  return std::string(camprops::OperationDisplayName(value));
}

QPixmap CNcPanelApp::Picture(bool large) {
  return LoadPicture(large ? picture::kLarge : picture::kSmall);
}

QWidget* CNcPanelApp::CreateWindow(QWidget* parent, int32_t id) {
  profile_.Load();
  // The application is settled here once: a later call with a parent in another host window keeps
  // the first one.
  if (!dialog_) dialog_ = std::make_unique<CNcPanelDlg>(app_ ? app_ : HostAppOf(parent), profile_);
  if (!dialog_->HasWindow()) dialog_->CreatePanel(parent, id);
  return dialog_->Window();
}

namespace {
constexpr int kSplashMs = 2000;
constexpr double kPaletteVersion = 8.0;
}  // namespace

double CNcPanelApp::Query() {
  CheckFirstRun();
  LaunchSplash();
  return kPaletteVersion;
}

int CNcPanelApp::CheckFirstRun() {
  if (IsNotFirstRun()) return 0;
  // Written first: the offer comes once, whatever the answer.
  SetNotFirstRun();
  QSize screen = screenSize ? screenSize() : QSize();
  if (!screenSize)
    if (const QScreen* primary = QGuiApplication::primaryScreen()) screen = primary->size();
  // Only an exact 1024 x 768 match picks the larger layout; 1920 x 1080, or no primary screen,
  // gives 800x600cam.
  const std::string layout = screen == QSize(1024, 768) ? "1024x768cam" : "800x600cam";
  // The layout is captured by value because the host may run the offer after this function has
  // returned.
  auto offer = [layout] {
    const int answer = ui::MessageBox(PanelText(text::kLoadDesktop), PanelText(text::kCamCaption),
                                      ui::Buttons::YesNo, ui::Icon::Question);
    if (answer == ui::IDYES)
      if (hostwin::IPaletteHost* host = hostwin::PaletteHost()) host->ApplyLayout(layout);
  };
  // Asked over the window it is about, once that shows.
  if (hostwin::IPaletteHost* host = hostwin::PaletteHost())
    host->WhenShown(offer);
  else
    offer();
  return 0;
}

void CNcPanelApp::LaunchSplash() {
  int32_t show = 1;
  ReadProfileValue("m_bShowNcSplash", show, kCommonSection);
  if (splashStarted_ || show == 0) return;
  // Set before the picture is loaded, so an unreadable picture is not tried again in this run.
  splashStarted_ = true;
  QPixmap picture(QString::fromStdString(files::CamRead("splash.png").string()));
  if (picture.isNull()) return;
  auto* splash = new QSplashScreen(picture);
  splash->setAttribute(Qt::WA_DeleteOnClose);
  splash->show();
  // With the splash as context object, the timer's call is dropped if the splash is destroyed
  // first.
  QTimer::singleShot(kSplashMs, splash, &QWidget::close);
  splash_ = splash;
  ++splashesShown_;
}

void RegisterNcPanel() {
  // The palette shows the job through the store.
  jobstore::RegisterNcJobStore();
  // The G-code pane's editor control and the generator that fills it.
  nceditor::RegisterNcProgramEditor();
  ncpostgen::RegisterNcPostGen();
  RegisterPanelSite();
  hostwin::RegisterPalette(std::make_shared<CNcPanelApp>());
}

}  // namespace ncpanel
