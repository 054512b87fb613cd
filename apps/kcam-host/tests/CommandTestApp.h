#pragma once
// What the kcam-host command acceptance tests share: the program's one Qt application and
// the look-up of a sheet's control by its control id.
#include <QApplication>
#include <QWidget>
#include <string>

#include "Controls.h"

namespace commandtest {

// Made on first use and never destroyed: the components' static windows it parents go at
// the process's end, after it would otherwise have gone.
inline QApplication& App(const char* program) {
  static int argc = 1;
  static std::string name = program;
  static char* argv[] = {name.data(), nullptr};
  static auto* app = new QApplication(argc, argv);
  return *app;
}

// The first child of `parent` of type W with the control id `id`, or null.
template <class W>
W* ControlOf(QWidget* parent, int id) {
  for (auto* w : parent->findChildren<W*>())
    if (common::GetControlId(w) == id) return w;
  return nullptr;
}

}  // namespace commandtest
