#pragma once
// For tests that need a QGuiApplication (help pages, printed pages): made once per test
// program, under the platform the test's environment names (offscreen in CTest).
#include <QGuiApplication>

namespace common::testing {

inline void EnsureGuiApplication() {
  static int argc = 1;
  static char name[] = "commonTests";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
}

}  // namespace common::testing
