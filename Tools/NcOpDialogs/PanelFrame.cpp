/*
 * Hosts one panel at a time above its buttons and acts as the panel's site. The panel reports
 * changes and failed saves here, which switches Apply and Reset on or off; pressing either one
 * queues the call back into the panel. The panel is held by QPointer, so its deletion elsewhere
 * leaves null.
 */
#include "PanelFrame.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

#include "Controls.h"

namespace opdialogs {

namespace {
QPointer<PanelFrame>& DefaultFrame() {
  // Becomes null by itself when the registered frame is destroyed.
  static QPointer<PanelFrame> frame;
  return frame;
}
}  // namespace

PanelFrame::PanelFrame(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
  apply_ = new QPushButton(tr("Apply"), this);
  reset_ = new QPushButton(tr("Reset"), this);
  autoApply_ = new QCheckBox(tr("Autoapply"), this);
  common::SetControlId(apply_, kIdFrameApply);
  common::SetControlId(reset_, kIdFrameReset);
  common::SetControlId(autoApply_, kIdFrameAutoApply);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(apply_);
  buttons->addWidget(reset_);
  buttons->addWidget(autoApply_);
  layout_->addLayout(buttons);
  EnableButtons(false);
  connect(apply_, &QPushButton::clicked, this, &PanelFrame::OnApply);
  connect(reset_, &QPushButton::clicked, this, &PanelFrame::OnReset);
}

PanelFrame::~PanelFrame() {
  if (panel_) {
    // Detached before QWidget's destructor runs, which would otherwise delete the panel as a
    // child.
    panel_->SetSite(nullptr);
    panel_->setParent(nullptr);
  }
}

void PanelFrame::SetPanel(COperationPanel* panel) {
  if (panel_ == panel) return;
  if (panel_) {
    panel_->SetSite(nullptr);
    layout_->removeWidget(panel_);
    panel_->hide();
    panel_->setParent(nullptr);
  }
  panel_ = panel;
  EnableButtons(false);
  if (!panel) return;
  panel->setParent(this);
  panel->SetSite(this);
  layout_->insertWidget(0, panel);
  panel->show();
}

void PanelFrame::SetToolNumber(int32_t number) {
  if (!panel_ || !panel_->HostTool()) return;
  auto& props = panel_->HostTool()->Properties();
  if (auto item = props.Find("ToolNumber"))
    item->SetValue(com::Variant(number));
  else
    props.Add("ToolNumber", com::Variant(number));
  // Comes after the property is written, so a panel that reads the tool now finds the new number.
  panel_->ToolChanged();
  EnableButtons(true);
}

void PanelFrame::PanelChanged(COperationPanel*) {
  ++changed_;
  EnableButtons(true);
  // OnApply only queues the work, so the panel is not re-entered while it is still reporting its
  // change.
  if (autoApply_->isChecked()) OnApply();
}

void PanelFrame::PanelSaveFailed(COperationPanel*) {
  ++saveFailed_;
  EnableButtons(false);
}

void PanelFrame::EnableButtons(bool enable) {
  apply_->setEnabled(enable);
  reset_->setEnabled(enable);
}

void PanelFrame::OnApply() {
  EnableButtons(false);
  // The queued call keeps the panel held at this moment: a later SetPanel does not redirect it,
  // and a deleted panel is skipped.
  QPointer<COperationPanel> panel = panel_;
  QMetaObject::invokeMethod(
      this,
      [panel] {
        if (panel) panel->Apply();
      },
      Qt::QueuedConnection);
}

void PanelFrame::OnReset() {
  EnableButtons(false);
  QPointer<COperationPanel> panel = panel_;
  QMetaObject::invokeMethod(
      this,
      [panel] {
        if (panel) panel->Reset();
      },
      Qt::QueuedConnection);
}

void PanelFrame::SetDefault(PanelFrame* frame) {
  DefaultFrame() = frame;
}

PanelFrame* PanelFrame::Default() {
  return DefaultFrame().data();
}

}  // namespace opdialogs
