#pragma once
// The setup dialogs' test fixture: one Qt application, the components the dialogs create
// through the factory, a recording message sink and a drawing in the process's host
// application, which the job store reads.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>

#include "Application.h"
#include "GCGenerator.h"
#include "MessageSink.h"
#include "NcFeedCalc.h"
#include "NcJobStoreRegistration.h"
#include "NcOpDialogs.h"
#include "NcToolDbObj.h"
#include "ObjectFactory.h"
#include "StoreAccess.h"

namespace opdialogs::test {

inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "NcOpDialogsTests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

inline void RegisterComponents() {
  static bool done = false;
  if (done) return;
  done = true;
  jobstore::RegisterNcJobStore();
  ncpostgen::RegisterNcPostGen();
  ncfeedcalc::RegisterNcFeedCalc();
  nctooldb::RegisterNcToolDb();
  RegisterNcOpDialogs();
}

class DialogsTest : public ::testing::Test {
 protected:
  DialogsTest() : sink_(std::make_shared<ui::RecordingSink>()), scoped_(sink_) {
    EnsureApplication();
    RegisterComponents();
    app_ = host::Application::Instance();
  }
  ~DialogsTest() override {
    for (auto d : std::vector(app_->Drawings())) app_->CloseDrawing(d);
    SetModuleApplication(nullptr);
  }

  // A new active drawing in model space, in inches or millimetres.
  std::shared_ptr<host::Drawing> NewDrawing(bool metric = true) {
    auto d = app_->NewDrawing();
    d->Properties().Set("TileMode", com::Variant(int16_t{1}));
    d->Properties().Set("LinearUnitName", com::Variant(metric ? "mm" : "in"));
    d->Properties().Set("LinearUnitSystem", com::Variant(int32_t{metric ? 2 : 1}));
    return d;
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> out;
    for (const auto& b : sink_->Boxes()) out.push_back(b.request.text);
    return out;
  }

  std::shared_ptr<ui::RecordingSink> sink_;
  ui::ScopedSink scoped_;
  std::shared_ptr<host::Application> app_;
};

}  // namespace opdialogs::test
