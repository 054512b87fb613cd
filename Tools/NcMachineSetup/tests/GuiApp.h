#pragma once
#include <QApplication>

namespace ncsetup::test {

// The widget tests' application, made once per test program under the platform the
// test's environment names (offscreen in CTest).
inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "NcMachineSetupTests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

}  // namespace ncsetup::test
