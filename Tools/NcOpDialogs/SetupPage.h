#pragma once
// The pages of the CAM setup sheet: a widget with the sheet's four hooks.
#include <QWidget>
#include <string>

namespace opdialogs {

class CSetupSheet;

class CSetupPage : public QWidget {
  Q_OBJECT
 public:
  explicit CSetupPage(QWidget* parent = nullptr) : QWidget(parent) {}
  // The page's title in the sheet's list and its picture number.
  virtual std::string Title() const = 0;
  virtual int PictureId() const = 0;
  // The page became the active one; false keeps the sheet where it was.
  virtual bool OnSetActive() { return true; }
  // The page is about to be left; false keeps it (a check failed).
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
