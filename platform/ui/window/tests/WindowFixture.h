#pragma once
// The main fixture of the window tests: the host window at 1000 x 700 with a millimetre
// drawing whose view widget is fixed at 800 x 600 pixels, 0.01 units per pixel, centred
// on world (0, 0), top view, so world (1, 2) is pixel (500, 100); message boxes go to a
// recording sink that answers as the test says.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "HostWindow.h"
#include "HostWindowServices.h"
#include "InteractiveFixture.h"
#include "ScopedConfigDir.h"
#include "ViewWidget.h"

namespace hostwin::testing {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "KcamHostWindowTests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Records the calls a host makes to the window as the scripted driver does, for the
// acceptance log.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    window = std::make_unique<HostWindow>();
    messages = std::make_shared<ui::RecordingSink>();
    previous = ui::InstallSink(messages);
    window->resize(1000, 700);
    window->show();
    drawing = host::Drawing::Create();
    drawing->Properties().Set("LinearUnitName", "mm");
    drawing->Properties().Set("TileMode", int16_t{1});
    window->AdoptDrawing(drawing);
    SetFixtureView();
  }
  void TearDown() override {
    window.reset();
    ui::InstallSink(previous);
  }

  ViewWidget* View() { return window->ActiveView(); }
  void SetFixtureView() {
    ViewWidget* v = View();
    v->setFixedSize(800, 600);
    QApplication::processEvents();
    auto view = v->View();
    view->SetWindow(800, 600, 0.01);
    view->SetViewMatrix(host::Matrix4());
  }
  QImage Paint() {
    QImage image = View()->Render();
    return image;
  }
  static QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

  settings::ScopedConfigDir config;
  // The help pages and palette numbers the program gives its window.
  common::ScopedHostWindowServices windowServices;
  std::unique_ptr<HostWindow> window;
  std::shared_ptr<ui::RecordingSink> messages;
  std::shared_ptr<ui::MessageSink> previous;
  std::shared_ptr<host::Drawing> drawing;
};

}  // namespace hostwin::testing
