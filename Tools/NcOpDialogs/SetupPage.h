#pragma once
// A page of the CAM setup sheet: a widget with the sheet's hooks. Pages live in the setup
// object and survive the sheet; each time a sheet shows them, OnInitDialog runs again.
#include <QWidget>
#include <string>

namespace opdialogs {

class CSetupSheet;

class CSetupPage : public QWidget {
  Q_OBJECT
 public:
  explicit CSetupPage(QWidget* parent = nullptr) : QWidget(parent) {}
  // The page's caption ("- Machine -") and its help id.
  virtual std::string Caption() const = 0;
  virtual int HelpId() const = 0;
  // Fills the controls from the members, as each showing of a sheet does.
  virtual void OnInitDialog() {}
  // The page became the active one.
  virtual bool OnSetActive() { return true; }
  // The page is about to be left; false keeps it.
  virtual bool OnKillActive() { return true; }
  // Cancel was pressed; false refuses it.
  virtual bool OnQueryCancel() { return true; }
  // Finish (or OK) was pressed; false keeps the sheet open.
  virtual bool OnWizardFinish() { return true; }

  CSetupSheet* Sheet() const { return sheet_; }
  void SetSheet(CSetupSheet* sheet) { sheet_ = sheet; }

 private:
  CSetupSheet* sheet_ = nullptr;
};

}  // namespace opdialogs
