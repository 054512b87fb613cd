#pragma once
// One widget application per test program, on the platform the test's environment names
// (offscreen in CTest), with the Fusion style and DejaVu Sans 9 pt so that text widths and
// pixel numbers do not depend on the machine.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStyleFactory>
#include <cstdlib>

namespace common::testing {

inline QApplication& WidgetApp() {
  static int argc = 1;
  static char name[] = "commonWindowTests";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Kept to the end of the process: destroying it at exit races Qt's own clean-up.
  static QApplication* app = [] {
    auto* a = new QApplication(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    QFont font("DejaVu Sans");
    font.setPointSize(9);
    QApplication::setFont(font);
    return a;
  }();
  return *app;
}

}  // namespace common::testing

namespace common::testing {
// A first member or base of a fixture whose other members are widgets.
struct WithWidgetApp {
  WithWidgetApp() { WidgetApp(); }
};
}  // namespace common::testing
