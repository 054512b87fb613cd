/*
 * Shows a SegmentPanel in Qt widgets and keeps no entry state of its own. A press goes to the
 * panel first, and ShowPanel then sets the controls from the panel's new view; typing goes to the
 * panel without a refresh. The service binds a panel, runs the dialog modally and unbinds it
 * again, so the dialog holds the pointer only during that call.
 */
#include "SegmentPanelDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>


namespace lathepoly {

namespace {

// The grid's columns: labels, the three kind buttons; boxes span the middle two.
enum Column { kLabelColumn = 0, kLineColumn = 1, kCWColumn = 2, kCCWColumn = 3 };
enum Row { kKindRow = 0, kXRow = 1, kZRow = 2, kRadiusRow = 3, kButtonRow = 4, kHideRow = 5 };
// A box covers columns 1 and 2, which leaves column 3 of the radius row for the sharp check box.
constexpr int kBoxSpan = 2;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Object names let findChild reach a control; returning the widget allows creating and naming it
// in one expression.
template <class W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// No button closes the panel or adds a point on Enter.
QPushButton* PanelButtonWidget(QWidget* parent, const char* name) {
  auto* b = Named(new QPushButton(parent), name);
  // Push buttons in a QDialog are auto-default from the start, so without this Enter in a box
  // would press one of them.
  b->setAutoDefault(false);
  b->setDefault(false);
  return b;
}

QLabel* RowLabel(QWidget* parent, const char* name, const QString& text) {
  auto* l = Named(new QLabel(text, parent), name);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

void SetText(QLineEdit* box, const std::string& text) {
  const QString t = QString::fromStdString(text);
  // Setting the same text again would still move the caret to the end, so unchanged boxes are left
  // alone.
  if (box->text() != t) box->setText(t);
}

}  // namespace

SegmentPanelDialog::SegmentPanelDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("dlgSetup");
  // Build must come first: Connect and ShowPanel use the widgets it creates.
  Build();
  Connect();
  ShowPanel();
}

void SegmentPanelDialog::Build() {
  auto* grid = new QGridLayout(this);
  grid->setSizeConstraint(QLayout::SetFixedSize);  // the panel fits its contents
  kindLabel_ = RowLabel(this, "Label4", {});
  grid->addWidget(kindLabel_, kKindRow, kLabelColumn);
  line_ = Named(new QRadioButton(this), "btnSegmLine");
  arcCW_ = Named(new QRadioButton(this), "btnSegmArcCW");
  arcCCW_ = Named(new QRadioButton(this), "btnSegmArcCCW");
  grid->addWidget(line_, kKindRow, kLineColumn);
  grid->addWidget(arcCW_, kKindRow, kCWColumn);
  grid->addWidget(arcCCW_, kKindRow, kCCWColumn);
  // "X :" (the drawing's Y) above "Z :" (the drawing's X), as a lathe drawing reads.
  xBox_ = Named(new QLineEdit(this), "txtY");
  // Object names follow the drawing's axes and captions the lathe's, so the box captioned "Z :" is
  // named txtX.
  zBox_ = Named(new QLineEdit(this), "txtX");
  radiusBox_ = Named(new QLineEdit(this), "txtRadius");
  grid->addWidget(RowLabel(this, "Label1", "X :"), kXRow, kLabelColumn);
  grid->addWidget(xBox_, kXRow, kLineColumn, 1, kBoxSpan);
  grid->addWidget(RowLabel(this, "Label2", "Z :"), kZRow, kLabelColumn);
  grid->addWidget(zBox_, kZRow, kLineColumn, 1, kBoxSpan);
  radiusLabel_ = RowLabel(this, "Label3", {});
  grid->addWidget(radiusLabel_, kRadiusRow, kLabelColumn);
  grid->addWidget(radiusBox_, kRadiusRow, kLineColumn, 1, kBoxSpan);
  sharp_ = Named(new QCheckBox(this), "btnCheckSharp");
  grid->addWidget(sharp_, kRadiusRow, kCCWColumn);
  back_ = PanelButtonWidget(this, "btnBack");
  add_ = PanelButtonWidget(this, "btnAdd");
  finish_ = PanelButtonWidget(this, "btnFinish");
  hide_ = PanelButtonWidget(this, "btnClose");
  grid->addWidget(back_, kButtonRow, kLabelColumn);
  grid->addWidget(add_, kButtonRow, kLineColumn, 1, kBoxSpan);
  grid->addWidget(finish_, kButtonRow, kCCWColumn);
  grid->addWidget(hide_, kHideRow, kLineColumn, 1, kBoxSpan);
  // The kind buttons show the outline's kind; they exclude one another only through it.
  for (QRadioButton* b : {line_, arcCW_, arcCCW_}) b->setAutoExclusive(false);
  // Tab visits the boxes before the kind buttons, unlike the layout. The pairs are linked front to
  // back because each call places a widget behind one already in its place.
  QWidget* order[] = {xBox_, zBox_, radiusBox_, sharp_, line_, arcCW_, arcCCW_, back_, add_, finish_, hide_};
  for (size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void SegmentPanelDialog::Connect() {
  const std::pair<QAbstractButton*, PanelButton> buttons[] = {
      {line_, PanelButton::Line},     {arcCW_, PanelButton::ArcCW}, {arcCCW_, PanelButton::ArcCCW},
      {sharp_, PanelButton::Sharp},   {back_, PanelButton::Back},   {add_, PanelButton::Add},
      {finish_, PanelButton::Finish}, {hide_, PanelButton::Hide}};
  for (const auto& [widget, button] : buttons) {
    // A plain copy for the lambda: structured bindings cannot be captured before C++20.
    const PanelButton pressed = button;
    // clicked, unlike toggled, is not sent by setChecked, so ShowPanel cannot set off a press.
    connect(widget, &QAbstractButton::clicked, this, [this, pressed] { OnPress(pressed); });
  }
  const std::pair<QLineEdit*, PanelBox> boxes[] = {
      {zBox_, PanelBox::Z}, {xBox_, PanelBox::X}, {radiusBox_, PanelBox::Radius}};
  for (const auto& [widget, box] : boxes) {
    const PanelBox typed = box;
    // textEdited reports only the user's edits; the setText calls in ShowPanel do not come back as
    // typing.
    connect(widget, &QLineEdit::textEdited, this, [this, typed](const QString& t) { OnType(typed, t); });
  }
}

void SegmentPanelDialog::Bind(SegmentPanel* panel) {
  panel_ = panel;
  // Unbinding keeps the last captions, while ShowPanel falls back to a default view.
  if (panel_) ShowTexts(panel_->Texts());
  ShowPanel();
}

void SegmentPanelDialog::ShowTexts(const PanelTexts& texts) {
  setWindowTitle(Q(texts.caption));
  kindLabel_->setText(Q(texts.segmentType));
  line_->setText(Q(texts.line));
  arcCW_->setText(Q(texts.arcCW));
  arcCCW_->setText(Q(texts.arcCCW));
  radiusLabel_->setText(Q(texts.radius));
  sharp_->setText(Q(texts.sharp));
  back_->setText(Q(texts.back));
  back_->setToolTip(Q(texts.backTip));
  add_->setText(Q(texts.add));
  add_->setToolTip(Q(texts.addTip));
  finish_->setText(Q(texts.finish));
  hide_->setText(Q(texts.hide));
  hide_->setToolTip(Q(texts.hideTip));
}

void SegmentPanelDialog::ShowPanel() {
  const lathecmd::PanelView view = panel_ ? panel_->View() : lathecmd::PanelView{};
  // Signals of the checkable controls stay blocked until the function returns.
  const QSignalBlocker blockers[] = {QSignalBlocker(line_), QSignalBlocker(arcCW_), QSignalBlocker(arcCCW_),
                                     QSignalBlocker(sharp_)};
  // With auto-exclusion off, clicking the checked kind button unchecks it; setting all three from
  // the view checks it again.
  line_->setChecked(view.kind == lathecmd::SegmentKind::Line);
  arcCW_->setChecked(view.kind == lathecmd::SegmentKind::ArcCW);
  arcCCW_->setChecked(view.kind == lathecmd::SegmentKind::ArcCCW);
  radiusBox_->setEnabled(view.arcInputs);
  sharp_->setEnabled(view.arcInputs);
  sharp_->setChecked(view.sharpChecked);
  back_->setEnabled(view.backEnabled);
  add_->setEnabled(view.addEnabled);
  finish_->setEnabled(view.finishEnabled);
  SetText(zBox_, view.zText);
  SetText(xBox_, view.xText);
  SetText(radiusBox_, view.radiusText);
}

void SegmentPanelDialog::OnPress(PanelButton button) {
  if (panel_) panel_->Press(button);
  ShowPanel();
  // Calls the base class directly, because this class's reject() leads back here and would recurse
  // without end.
  if (button == PanelButton::Hide) QDialog::reject();
}

void SegmentPanelDialog::OnType(PanelBox box, const QString& text) {
  // No ShowPanel follows, so a box is not rewritten while the user types in it.
  if (panel_) panel_->Type(box, text.toStdString());
}

// Escape and the close box act as "Hide".
void SegmentPanelDialog::reject() { OnPress(PanelButton::Hide); }

void QtPanelService::ShowModal(SegmentPanel& panel) {
  // The QPointer becomes null when the parent window destroys the dialog, and the next opening
  // then builds a new one. Otherwise the first parent is kept.
  if (!dialog_) dialog_ = new SegmentPanelDialog(QApplication::activeWindow());
  dialog_->Bind(&panel);
  dialog_->exec();
  // If the modal loop ended in some way other than Hide, the panel is still open and is closed
  // here.
  if (panel.Open()) panel.Press(PanelButton::Hide);
  // The panel belongs to the caller and may be gone before the next showing.
  dialog_->Bind(nullptr);
}

void RegisterNcLatheProfileForms() { lathecmd::SetPanelService(std::make_shared<QtPanelService>()); }

}  // namespace lathepoly
