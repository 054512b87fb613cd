#pragma once
// The "Feed & Speed CAM Calculator" dialog: part material, hardness and the resulting feed,
// spindle speed and power, and one page per operation kind (milling, drilling and reaming,
// tapping, turning) with the tool and the operation. Every edit changes the calculation at
// once; the values it holds when OK is pressed are the results.
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <memory>
#include <string>
#include <vector>

#include "FeedSpeedCalc.h"
#include "Glossary.h"

namespace ncfeedcalc {

class CCalculatorDlg;

// Spindle speed as the dialog shows it: fewer decimals for larger speeds.
std::string FormatSpindleSpeed(double speed);

// One page of the operation sheet.
class CTabPage : public QWidget {
  Q_OBJECT
 public:
  CTabPage(CCalculatorDlg& owner, int templateId);
  // The texts from the calculation, but the one being typed in.
  virtual void Refresh() = 0;
  // Unit labels, the material list, the operation radio buttons; then a refresh.
  virtual void OnOpen();
  // The page's operation type becomes the dialog's; then a recalculation.
  virtual void OnActivate() = 0;
  int TemplateId() const { return templateId_; }

 protected:
  QLineEdit* Edit(int id);
  QLabel* Label(int id, const QString& text);
  QComboBox* MaterialList(int id);
  QRadioButton* Radio(int id, const QString& text);
  // Takes a typed number (empty, negative or not wholly a number: only a refresh).
  void Typed(int id, const std::function<void(double)>& take);
  void SetText(int id, const std::string& text);
  void UnitLabel(int id, int32_t inchId, int32_t metricId);

  CCalculatorDlg& owner_;
  int focusId_ = 0;
  int materialId_ = 0;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int templateId_;
  std::vector<std::pair<int, QString>> labelTexts_;
};

class CCalculatorDlg : public QDialog {
  Q_OBJECT
 public:
  // Reads the tables through the server given, else through the default database.
  explicit CCalculatorDlg(std::shared_ptr<nctooldb::INcToolDbObj> server = nullptr,
                          QWidget* parent = nullptr);
  ~CCalculatorDlg() override;

  // Builds the pages and loads the controls (called when the dialog is shown; tests call it
  // without showing).
  void OnInitDialog();
  void setVisible(bool visible) override;
  void MainRefresh();
  void Recalculate();
  void RecalculateResults();
  void ResultsFromEdits();
  void SetOperationType(const std::string& type);
  const std::string& OperationType() const { return m_strOperationType; }
  bool IsMetric() const { return !m_Calc.IsInch(); }

  // Events of the main controls.
  void OnPartMaterial(int index);
  void OnBrinell();
  void OnRockwell();
  void OnHardnessTyped();
  void OnFeedTyped();
  void OnSpeedTyped();

  CTabPage* ActivePage() const;
  CTabPage* PageOf(const std::string& operationType) const;

  CFeedSpeedCalc m_Calc;
  common::CGlossary m_Glossary;
  int m_nFocusId = 0;
  bool m_bBrinell = true;
  bool m_bOneOnly = false;
  std::string m_strOperationType = kEndMilling;
  std::string m_strOperationType2;
  QTabWidget* m_Sheet;
  std::vector<CTabPage*> m_Pages;  // milling, drilling, tapping, turning

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* Edit(int id) const;
  void OnTyped(int id, const std::function<void(double)>& take);
  bool initialised_ = false;
  bool loading_ = false;
};

// Makes the calculator's Exec show this dialog when its caller asks for one.
void InstallCalculatorDialog();

}  // namespace ncfeedcalc
