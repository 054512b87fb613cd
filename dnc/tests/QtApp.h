#pragma once
// One widget application for a test binary, on the offscreen platform.
#include <QApplication>
#include <cstdlib>

namespace dnc::testing {

inline QApplication& WidgetApp() {
  static int argc = 1;
  static char name[] = "dnc-tests";
  static char* argv[] = {name, nullptr};
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Kept to the end of the process: destroying it at exit races Qt's own clean-up.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace dnc::testing
