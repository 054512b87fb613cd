#pragma once
// The segment entry panel "Setup Lathe Polyline contour" on Qt: a small dialog that shows
// a SegmentPanel and hands it the user's clicks and typing. One dialog serves every
// opening; "Hide", Escape and the frame's close box hide it.
#include <QDialog>
#include <QPointer>

#include "SegmentPanel.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lathepoly {

using lathecmd::PanelBox;
using lathecmd::PanelButton;
using lathecmd::PanelService;
using lathecmd::PanelTexts;
using lathecmd::SegmentPanel;

class SegmentPanelDialog : public QDialog {
 public:
  explicit SegmentPanelDialog(QWidget* parent = nullptr);

  // The panel shown from now on (null: none; the controls then do nothing).
  void Bind(SegmentPanel* panel);
  // Brings the controls in line with the panel.
  void ShowPanel();
  void reject() override;

 private:
  void Build();
  void ShowTexts(const PanelTexts& texts);
  void Connect();
  void OnPress(PanelButton button);
  void OnType(PanelBox box, const QString& text);

  SegmentPanel* panel_ = nullptr;
  QRadioButton *line_ = nullptr, *arcCW_ = nullptr, *arcCCW_ = nullptr;
  QLineEdit *xBox_ = nullptr, *zBox_ = nullptr, *radiusBox_ = nullptr;
  QCheckBox* sharp_ = nullptr;
  QLabel *kindLabel_ = nullptr, *radiusLabel_ = nullptr;
  QPushButton *back_ = nullptr, *add_ = nullptr, *finish_ = nullptr, *hide_ = nullptr;
};

// The service that shows the dialog modally over the active window.
class QtPanelService : public PanelService {
 public:
  void ShowModal(SegmentPanel& panel) override;
  // The dialog once shown (for tests); null before the first showing.
  SegmentPanelDialog* Dialog() const { return dialog_; }

 private:
  // Owned by the window it was shown over, when there was one.
  QPointer<SegmentPanelDialog> dialog_;
};

// Makes the window program open the panel through the Qt service.
void RegisterNcLatheProfileForms();

}  // namespace lathepoly
