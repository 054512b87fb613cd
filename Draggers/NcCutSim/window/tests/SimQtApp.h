#pragma once
// The Qt application of the simulator window's tests, made once per test program.
#include <QApplication>

namespace cutsim::testing {

inline QApplication& SimQtApp() {
  static int argc = 1;
  static char name[] = "NcCutSimUiTests";
  static char* argv[] = {name, nullptr};
  // Kept for the whole run: Qt's input devices are still used after static destructors.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace cutsim::testing
