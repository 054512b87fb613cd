#pragma once
// A small holder of an operation panel with the palette's buttons Apply (1158), Reset
// (1159) and Autoapply (1162): it takes the panel in tests and for the editing of an
// existing operation, where no palette runs the command.
#include <QWidget>

#include "OpPanelFramework.h"

class QCheckBox;
class QPushButton;
class QVBoxLayout;

namespace opdialogs {

inline constexpr int kIdFrameApply = 1158, kIdFrameReset = 1159, kIdFrameAutoApply = 1162;

class PanelFrame : public QWidget, public IPanelSite {
  Q_OBJECT
 public:
  explicit PanelFrame(QWidget* parent = nullptr);
  ~PanelFrame() override;

  // Takes the panel in (null: gives the one held back to nobody).
  void SetPanel(COperationPanel* panel);
  COperationPanel* Panel() const { return panel_; }

  // Writes ToolNumber into the panel's host tool object and tells the panel.
  void SetToolNumber(int32_t number);

  void PanelChanged(COperationPanel* panel) override;
  void PanelSaveFailed(COperationPanel* panel) override;

  QPushButton* ApplyButton() const { return apply_; }
  QPushButton* ResetButton() const { return reset_; }
  QCheckBox* AutoApply() const { return autoApply_; }
  int ChangedCount() const { return changed_; }
  int SaveFailedCount() const { return saveFailed_; }

  // The frame that takes every panel ShowOperationPanel shows (tests; null: none).
  static void SetDefault(PanelFrame* frame);
  static PanelFrame* Default();

 private:
  void EnableButtons(bool enable);
  void OnApply();
  void OnReset();

  QPointer<COperationPanel> panel_;
  QVBoxLayout* layout_;
  QPushButton* apply_;
  QPushButton* reset_;
  QCheckBox* autoApply_;
  int changed_ = 0;
  int saveFailed_ = 0;
};

}  // namespace opdialogs
