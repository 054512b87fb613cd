#pragma once
#include <gtest/gtest.h>

#include <QApplication>

#include "Controls.h"

namespace ncsetup::test {

// The widget tests' application, made once per test program under the platform the
// test's environment names (offscreen in CTest).
inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "NcMachineSetupTests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

// The control of the id on the page, of the kind asked for.
template <class W>
W* Control(QWidget* page, int id) {
  auto* w = qobject_cast<W*>(common::FindControl(page, id));
  EXPECT_NE(w, nullptr) << id;
  return w;
}

}  // namespace ncsetup::test
