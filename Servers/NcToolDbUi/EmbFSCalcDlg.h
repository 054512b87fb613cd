#pragma once
// The feeds-and-speeds panel inside the tool store: cutting speed, chip load (or feed per
// revolution), spindle speed, XY and Z feed (the cut diameter for turning) of the selected
// tool, with speed and feed overrides that may keep their ratio. Typed values go back into
// the tool record, so the tool store hands them on with the tool.
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <string>

#include "NcToolDbUiObj.h"
#include "ToolInfo.h"

namespace nctooldbui {

// The message of values cut to the machine's limits.
inline constexpr int kStrMachineLimits = 57346;

class CWfcEmbFSCalcDlg : public QWidget {
  Q_OBJECT
 public:
  explicit CWfcEmbFSCalcDlg(CNcToolDbUiObj& owner, QWidget* parent = nullptr);

  // Builds the rows of the operation type in place of the placeholder, which it replaces
  // (and whose id it takes).
  void Create(QWidget* placeholder, const std::string& operationType);
  void SetTool(CCAMToolInfo* tool);
  void Calculate(bool silent);
  // The values into the controls, or back (false when a percent is out of range).
  void WriteControls();
  bool ReadControls();
  // Succeeds without reading while the parent's Cancel has the focus.
  bool ReadControlsSafely();
  QLineEdit* Edit(int id) const;
  // The template the operation type takes (216, 218, 219 or 224).
  static int TemplateOf(const std::string& operationType);

  // Typed values.
  void OnCuttingSpeed();
  void OnChipLoad();
  void OnSpindleSpeed();
  void OnXyFeed();
  void OnZFeed();
  void OnSpeedPercent();
  void OnFeedPercent();
  void OnKeepRatio();

  int32_t m_nFeedPercent = 100;
  int32_t m_nSpeedPercent = 100;
  bool m_bKeepRatio = true;
  double m_dChipLoad = 0, m_dCuttingSpeed = 0, m_dSpindleSpeed = 0, m_dXyFeed = 0, m_dZFeed = 0;
  double m_dRatio = 1.0;
  bool m_bReady = false;
  std::string m_strOperationType = "End milling";
  CCAMToolInfo* m_pTool = nullptr;
  bool m_bUpdating = false;
  int m_nTemplate = 216;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool IsMilling() const;
  // The typed number of an edit, when it is one and differs from the field and from 0.
  bool Typed(int id, double current, double& value) const;
  int32_t Teeth() const;
  double Diameter() const;
  double UnitFactor() const;
  void Limit(double& feed, double& zFeed, double& speed, bool silent);
  void AddRow(int labelId, const QString& label, int editId, bool hidden);

  CNcToolDbUiObj& owner_;
  QCheckBox* keepRatio_ = nullptr;
  int typing_ = 0;
};

}  // namespace nctooldbui
