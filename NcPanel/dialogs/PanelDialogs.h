#pragma once
// The palette's options dialog (grouping of the job tree, the G-code pane's font, the
// numeric precision, the fly-out switches, the splash screen) and the syntax colouring
// dialog (the colours of the G-code classes). The standard font and colour dialogs and
// the modal runs go through seams, so tests answer them.
#include <QColor>
#include <QDialog>
#include <QFont>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "Profile.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTextEdit;

namespace ncpanel {

// The seams: the font dialog (start font or none), the colour dialog (start colour) and
// the modal run of a dialog (QDialog::exec by default).
struct DialogSeams {
  std::function<std::optional<QFont>(const QFont* initial, QWidget* parent)> askFont;
  std::function<std::optional<QColor>(const QColor& start, QWidget* parent)> askColour;
  std::function<int(QDialog& dialog)> runModal;
};
DialogSeams& PanelDialogSeams();

// One colour of the syntax table.
struct GCColor {
  uint8_t Red = 0, Green = 0, Blue = 0;
  bool operator==(const GCColor&) const = default;
};
using GCColorTable = std::array<GCColor, 7>;
// The class colours as the settings keep them: Unknown, Error, GCode, MCode, Geometry,
// Parameter, Comment.
GCColorTable DefaultColours();

class CSyntaxColoringSetupDlg : public QDialog {
 public:
  explicit CSyntaxColoringSetupDlg(QWidget* parent = nullptr);
  // The caller copies its colours in before the run and out after OK.
  GCColorTable m_colors;
  // Builds the samples from the table and the pane's font (of `profile`).
  void OnInitDialog(const CNcPanelProfileInfo& profile);
  // The "..." button of a sample (0 to 5, top to bottom).
  void OnColorButton(int sample);
  GCColor PickColor(const GCColor& start);
  QTextEdit* Sample(int sample) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowColour(int sample);
};

class CNcPanelSetupDlg : public QDialog {
 public:
  CNcPanelSetupDlg(CNcPanelProfileInfo& profile, QWidget* parent = nullptr);
  // Shows the settings, the stored colours and the grouping lists.
  void OnInitDialog();
  // Checks the precision; stores everything and closes with OK only when it is a whole
  // number from 0 to 2147483647, else tells the user and stays open.
  void OnOK();
  void OnSelchangeFirst();
  void OnSelchangeSecond();
  void OnFontButton();
  void OnSyntaxColors();
  void OnCheckFlyOut();
  void OnCheckFullPrecision();

  GCColorTable m_colors;
  QComboBox* List(int index) const;  // 0 to 2: 1129, 1130, 1131
  QWidget* Control(int id) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FillList(int level);
  std::string Choice(int level) const;

  CNcPanelProfileInfo& profile_;
};

}  // namespace ncpanel
