#pragma once
// A setup panel for tests: a plain widget of a given height that keeps every command the
// palette gives it and reports pending edits when told to.
#include <QWidget>
#include <functional>
#include <vector>

#include "SetupPanel.h"

namespace ncpanel::testing {

class RecordingSetupPanel : public QWidget, public setuppanel::ISetupPanel {
 public:
  explicit RecordingSetupPanel(int height, QWidget* parent = nullptr) : QWidget(parent) {
    resize(200, height);
  }
  void PaletteCommand(int32_t command) override { commands_.push_back(command); }
  void SetChangeReport(std::function<void(int32_t)> report) override {
    report_ = std::move(report);
  }

  const std::vector<int32_t>& Commands() const { return commands_; }
  // The panel's user edits something (kChangesPending) or undoes it (kNoChanges).
  void Report(int32_t state) {
    if (report_) report_(state);
  }
  bool Attached() const { return static_cast<bool>(report_); }

 private:
  std::vector<int32_t> commands_;
  std::function<void(int32_t)> report_;
};

}  // namespace ncpanel::testing
