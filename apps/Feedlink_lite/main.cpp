// Feedlink Lite: sends NC programs to a CNC machine over a serial line and receives
// the programs it punches out. Started by the DNC utility with "<job>|<path>", or alone.
#include <QApplication>
#include <QLockFile>
#include <clocale>

#include "Device.h"
#include "MainWindow.h"
#include "MessageSink.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Qt takes the C library's locale from the environment; the settings and programs the
  // sender writes and reads keep a decimal point.
  std::setlocale(LC_NUMERIC, "C");
  dnc::InstallProgramMessageSink();
  const auto folder = dnc::UserFolder();

  // One copy at a time; a lock left by a crashed run is taken over.
  QLockFile lock(QString::fromStdString((folder / "Feedlink_lite.lock").string()));
  if (!lock.tryLock(0)) {
    ui::MessageBox("Feedlink Lite is currently busy.\nTry sending your file later.", "Sorry...",
                   ui::Buttons::OK, ui::Icon::Error);
    return 1;
  }

  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  dnc::CommandLine commandLine = dnc::ParseCommandLine(args);

  dnc::Feedlink_lite_form window(folder, commandLine);
  dnc::QuitWithWindow(window);
  if (commandLine.present && (commandLine.event == 1 || commandLine.event == 6)) window.showMinimized();
  else window.show();
  app.exec();
  return window.ExitStatus();
}
