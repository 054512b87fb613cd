#pragma once
// The "CNC Setup" sheet and its pages on the common library's property sheet. Every page
// shows and edits the one CodeSystemWorkspace that the sheet owns.
#include <QImage>
#include <QString>
#include <functional>
#include <optional>

#include "CodeSystemWorkspace.h"
#include "PropertySheet.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QFrame;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace ncsetup {

// Asks for a text (caption, initial text); nothing on Cancel. Tests replace it.
using NameAsker =
    std::function<std::optional<std::string>(const QString& caption, const QString& initial)>;
// The common library's string dialog, its OK disabled until the text first changes.
std::optional<std::string> AskWithStringDialog(QWidget* parent, const QString& caption,
                                               const QString& initial);

class CncPage : public common::CNewPropPage {
  Q_OBJECT
 public:
  CncPage(const QString& caption, CodeSystemWorkspace& ws, QWidget* parent = nullptr);
  common::BOOL OnKillActive() override;
  void SetNameAsker(NameAsker asker) { asker_ = std::move(asker); }
  QPushButton* ResetButton() const { return reset_; }

 protected:
  virtual void OnSetActive() {}
  void showEvent(QShowEvent* event) override;
  std::optional<std::string> AskName(const QString& caption, const QString& initial);
  // Disables every editing control in a choose-only run.
  void EnableEditing(QWidget* control, bool enabled);
  // One line per available code: its G-code text, " - " and its description.
  void FillAvailableList(QListWidget* list);
  // The decimals and plus sign of a code, enabled for a float code; true for one.
  bool ShowFormat(const std::string& code, QSpinBox* metric, QSpinBox* imperial, QCheckBox* plus);
  // Writes the decimals of a spin (brought into 0..16) to the code; Reset on a change.
  void StoreDecimals(const std::string& code, QSpinBox* spin, bool metric);

  CodeSystemWorkspace& ws_;
  QPushButton* reset_;
  NameAsker asker_;
};

class CCNCSystemPage : public CncPage {
  Q_OBJECT
 public:
  explicit CCNCSystemPage(CodeSystemWorkspace& ws, QWidget* parent = nullptr);
  void Fill();

 protected:
  void OnSetActive() override;

 private:
  struct NumberEdit {
    int id;
    const char* property;
    bool converted;
    QLineEdit* edit = nullptr;
    double value = 0;
  };
  void NumberLeft(NumberEdit& number);
  void Choose(const QString& name);

  QComboBox* systems_;
  NumberEdit numbers_[6] = {{1049, "@FeedXYMax", true},     {1050, "@FeedZMax", true},
                            {1051, "@SpeedMax", false},     {1052, "@HomePositionX", true},
                            {1053, "@HomePositionY", true}, {1054, "@HomePositionZ", true}};
  QCheckBox* decimalPoint_;
  QPushButton* delete_;
  QPushButton* add_;
  QPushButton* rename_;
  bool filling_ = false;
};

class CCNCCodesPage : public CncPage {
  Q_OBJECT
 public:
  explicit CCNCCodesPage(CodeSystemWorkspace& ws, QWidget* parent = nullptr);
  void Fill();
  // The end of an in-place edit of a row's G-code text.
  void ApplyGCodeText(int row, const QString& text);

 protected:
  void OnSetActive() override;

 private:
  void RefreshFormat();
  void DecimalsChanged(bool metric);

  QTreeWidget* list_;
  QSpinBox* imperial_;
  QSpinBox* metric_;
  QCheckBox* plus_;
  QPushButton* add_;
  QPushButton* delete_;
  bool ready_ = false;
  bool filling_ = false;
};

// The moving codes (type 2) and fixed cycles (type 3) pages.
class CDialogConfig : public CncPage {
  Q_OBJECT
 public:
  CDialogConfig(long type, CodeSystemWorkspace& ws, QWidget* parent = nullptr);
  common::BOOL OnKillActive() override;
  // Chooses another sequence of list 1001; refused (with the validation message) while the
  // open one is invalid.
  bool ChooseSequence(int index);

 protected:
  void OnSetActive() override;

 private:
  void FillAvailable();
  void FillSequence();
  void RefreshFormat();
  bool CheckValid();
  void Changed();
  void ApplyIndexText();
  void DecimalsChanged(bool metric);
  std::string CurrentCodeName() const;

  long type_;
  QComboBox* sequences_;
  QListWidget* available_;
  QListWidget* codes_;
  QLineEdit* index_;
  QCheckBox* mandatory_;
  QSpinBox* imperial_;
  QSpinBox* metric_;
  QCheckBox* plus_;
  QPlainTextEdit* example_;
  bool ready_ = false;
  bool filling_ = false;
};

// The program blocks page (type 1).
class CCNCProgramPage : public CncPage {
  Q_OBJECT
 public:
  explicit CCNCProgramPage(CodeSystemWorkspace& ws, QWidget* parent = nullptr);
  common::BOOL OnKillActive() override;
  bool ChooseSequence(int index);
  // A click at the character of that index in edit 1027 (descriptions) or 1010 (example).
  void ClickAt(bool example, int position);
  // Keeps the split factor within 0.05..0.95 and places the two edits by it.
  void SetSplitFactor(float factor);
  float SplitFactor() const { return split_; }

 protected:
  void OnSetActive() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillCombo();
  void RefreshTexts();
  void Highlight();
  void Changed(bool ok);
  // Divides the pane between the two edits and the bar by the split factor.
  void PlaceSplit();

  QComboBox* sequences_;
  QLineEdit* type_;
  QPushButton* add_;
  QPushButton* delete_;
  QListWidget* available_;
  // Holds the two edits and the bar; the page's layout sizes it, the split factor divides it.
  QWidget* pane_;
  QPlainTextEdit* blocks_;
  QFrame* bar_;
  QPlainTextEdit* example_;
  QCheckBox* mandatory_;
  QPushButton* left_;
  QPushButton* right_;
  QPushButton* insert_;
  QPushButton* remove_;
  std::vector<CodePosition> blockPositions_, examplePositions_;
  float split_ = 0.6f;
  bool filling_ = false;
};

// The sheet: OK saves first and stays open when that fails; Cancel puts the files back.
// Where the CNC setup is explained, within the help folder.
inline constexpr const char* kCncSetupHelpTopic =
    "WFC-ch03NcOpDialogs/WFC-ch03NcOpDialogs.htm#XREF_CNC_Setup";

// The picture shown beside every page of the sheet (126 by 250 pixels).
QImage CncSetupPicture();

class CncSetupSheet : public common::CNewPropSheet {
  Q_OBJECT
 public:
  CncSetupSheet(CodeSystemWorkspace& ws, QWidget* parent = nullptr);
  void accept() override;
  void reject() override;
  // The system open when OK saved; empty before, after Cancel, or with none open.
  const std::string& ChosenName() const { return chosen_; }
  // The CNC setup's help page, from the Help button or F1 on any page.
  void ShowHelp();

 private:
  CodeSystemWorkspace& ws_;
  std::string chosen_;
};

}  // namespace ncsetup
