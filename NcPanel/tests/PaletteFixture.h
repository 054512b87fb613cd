#pragma once
// The palette's main fixture: the host window on the process's application, the CAM
// folder a temporary copy of data/CAM, a settings folder of its own, a recording message
// sink, and the palette registered and docked. OpenPlate opens examples/plate.kcd (one
// part, T1 and T2, a side-milling operation with T1 and a circular pocket with T2).
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HostWindow.h"
#include "HostWindowServices.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "NcPanelApp.h"
#include "ScopedConfigDir.h"
#include "ViewWidget.h"

namespace ncpanel::testing {

QApplication& App();

// KCAM_HOME on a fresh copy of the source tree's data/CAM, and KCAM_DATA_DIR on an empty
// user's folder inside it, for the object's lifetime.
class ScopedCamHome {
 public:
  ScopedCamHome();
  ~ScopedCamHome();
  const std::filesystem::path& Path() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::string old_;
  bool hadOld_ = false;
  std::optional<std::string> oldData_;
};

class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::shared_ptr<host::Drawing> OpenPlate();
  // Lets queued calls and paints run.
  static void Pump();
  // Gives `w` the keyboard as a click would, waiting (a loaded machine takes its time) until
  // its window is active and the focus has arrived; false when it never does.
  static bool GiveFocus(QWidget* w);

  CNcPanelApp& Palette() { return *palette; }
  CNcPanelDlg& Dlg() { return *palette->Dialog(); }
  std::shared_ptr<jobstore::NcJobStore> Store() const;
  // Makes the palette window again (after the test changed its files), opens the plate
  // and shows the property list: the new window, which the test deletes, or null.
  QWidget* ReopenOnPlate();
  // Stops the palette's idle-time command-state timers under root; false when there is none.
  static bool StopStateTimers(QObject* root);
  // Inserts a drilling operation on T1 named "Named" in group "G", changed by `damage`.
  void AddDamagedOperation(const std::function<void(jobstore::CAMBlockSet&)>& damage,
                           bool named = false);

  // The tree as indented lines ("  " per level), with each item's picture: "T1 - x [47]".
  std::vector<std::string> TreeLines() const;
  // The labels of the operation items in tree order.
  std::vector<std::string> OperationLabels() const;
  // The IDs of the store's operations in store order.
  std::vector<int32_t> StoreOrder() const;

  ScopedCamHome camHome;
  settings::ScopedConfigDir config;
  std::shared_ptr<ui::RecordingSink> messages;
  std::shared_ptr<ui::MessageSink> previous;
  // The help pages and palette numbers the program gives its window.
  common::ScopedHostWindowServices windowServices;
  std::shared_ptr<CNcPanelApp> palette;
  std::unique_ptr<hostwin::HostWindow> window;
};

}  // namespace ncpanel::testing
