// The embedded feeds-and-speeds panel (see EmbFSCalcDlg.h).
#include "EmbFSCalcDlg.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <cmath>

#include "Controls.h"
#include "HostHelpers.h"
#include "MessageSink.h"
#include "NameMap.h"
#include "TryConvert.h"
#include "Numbers.h"
#include "ToolData.h"
#include "ToolDbBridge.h"

namespace nctooldbui {

namespace {

// The panel's own value of π (five decimals), not the system's kcam::kPi: its cutting
// speeds and spindle speeds are worked with it.
constexpr double kPanelPi = 3.14159;
// Both ends are inclusive: ReadControls takes 1 and 5000 and refuses 0 and 5001. The refusal text
// 57376 spells out the same range, so the two change together.
constexpr int32_t kMinPercent = 1, kMaxPercent = 5000;
// Passed as the mode of CalcToolCuttingData. It lies above -100, so the calculator is not asked to
// show itself while the user types.
constexpr int32_t kSilentMode = -75;
constexpr int32_t kStrPercentRange = 57376;

// Plain decimal notation, without an exponent. ReadControls compares a field's text with this
// output, so a field needs the same number of decimals there as in WriteControls.
QString Fixed(double v, int decimals) {
  return QString::number(v, 'f', decimals);
}

}  // namespace

CWfcEmbFSCalcDlg::CWfcEmbFSCalcDlg(CNcToolDbUiObj& owner, QWidget* parent)
    : QWidget(parent), owner_(owner) {}

// An operation type not named here, an empty one included, falls back to 216, the milling rows.
int CWfcEmbFSCalcDlg::TemplateOf(const std::string& op) {
  if (op == "Drilling" || op == "Reaming") return 218;
  if (op == "Threading") return 219;
  if (op == "Turning") return 224;
  return 216;
}

// True for every operation that took the fallback of TemplateOf, not just for the ones with
// milling in their name.
bool CWfcEmbFSCalcDlg::IsMilling() const {
  return m_nTemplate == 216;
}

// Null when no control has the id or when it is not a line edit. After Create, 207 to 211, 222 and
// 225 exist in every template, so handlers use them without a check.
QLineEdit* CWfcEmbFSCalcDlg::Edit(int id) const {
  return qobject_cast<QLineEdit*>(common::FindControl(this, id));
}

// Needs the form layout that Create installs first, since the cast is unchecked. A hidden row
// still gets its edit, which lets ReadControls and WriteControls treat the same five value ids
// alike in every template.
void CWfcEmbFSCalcDlg::AddRow(int labelId, const QString& label, int editId, bool hidden) {
  auto* form = static_cast<QFormLayout*>(layout());
  auto* l = new QLabel(label, this);
  if (labelId) common::SetControlId(l, labelId);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* e = new QLineEdit(this);
  common::SetControlId(e, editId);
  // The label's marker is the shortcut to its field.
  l->setBuddy(e);
  // Routes the field's focus loss to eventFilter, which reads the controls back.
  e->installEventFilter(this);
  form->addRow(l, e);
  if (hidden) form->setRowVisible(e, false);
}

// An empty operation type keeps the one already set. While m_bReady is false ReadControlsSafely
// succeeds without reading, so half-built rows are not parsed.
void CWfcEmbFSCalcDlg::Create(QWidget* placeholder, const std::string& operationType) {
  m_bReady = false;
  if (!operationType.empty()) m_strOperationType = operationType;
  m_nTemplate = TemplateOf(m_strOperationType);
  auto* form = new QFormLayout(this);
  form->setContentsMargins(2, 2, 2, 2);
  form->setVerticalSpacing(1);
  switch (m_nTemplate) {
    case 218:
      AddRow(0, "SFP&M", 207, false);
      AddRow(0, "IP&R", 208, false);
      AddRow(0, "R&PM", 209, false);
      AddRow(0, "&Z IPM", 211, false);
      AddRow(0, "Cut &Diam.", 210, true);
      break;
    case 219:
      AddRow(0, "SFP&M", 207, false);
      AddRow(0, "&RPM", 209, false);
      AddRow(0, "&Z IPM", 211, false);
      AddRow(0, "C&LPT", 208, true);
      AddRow(0, "&XY IPM", 210, true);
      break;
    case 224:
      AddRow(0, "SFP&M", 207, false);
      AddRow(0, "IP&R", 208, false);
      AddRow(0, "R&PM", 209, false);
      AddRow(0, "&IPM", 210, false);
      // For turning, field 211 shows the cut diameter, so m_dZFeed then carries the record's
      // BlankSize instead of a feed.
      AddRow(0, "Cut &Diameter", 211, false);
      break;
    default:
      AddRow(0, "SFP&M", 207, false);
      AddRow(0, "C&LPT", 208, false);
      AddRow(0, "R&PM", 209, false);
      AddRow(0, "&XY IPM", 210, false);
      AddRow(0, "&Z IPM", 211, false);
      break;
  }
  form->addRow(new QLabel("Override (%) :", this));
  AddRow(0, "Spee&d", 225, false);
  AddRow(0, "Fe&ed", 222, false);
  keepRatio_ = new QCheckBox("&Keep Ratio", this);
  common::SetControlId(keepRatio_, 227);
  keepRatio_->setChecked(m_bKeepRatio);
  form->addRow(keepRatio_);
  // Threading locks the box on, so the two overrides move together by m_dRatio.
  if (m_strOperationType == "Threading") {
    m_bKeepRatio = true;
    keepRatio_->setChecked(true);
    keepRatio_->setEnabled(false);
  }
  // The id has to be fetched before the placeholder is deleted, and is given to the panel only
  // once the placeholder is gone, so two controls do not share it.
  if (placeholder) {
    const int id = common::GetControlId(placeholder);
    common::TakePlaceOf(placeholder, this);
    delete placeholder;
    common::SetControlId(this, id);
  }
  // Opening.
  m_bReady = true;
  if (common::GetCurrentDrawingUnits(nullptr) == "mm") {
    common::ReplaceChildsText(this, "in", "mm", 0, 0);
    // The shortcut marker is part of a label's text, so "IP&R" needs a pair of its own beside
    // "IPR".
    for (const auto& [a, b] : {std::pair{"IPM", "MMPM"}, {"IPR", "MMPR"}, {"IP&R", "MMP&R"}})
      common::ReplaceChildsText(this, a, b, 1, 0);
    common::ReplaceChildsText(this, "SFPM", "SMPM", 0, 0);
    common::ReplaceChildsText(this, "SFP&M", "SMP&M", 0, 0);
  }
  setAttribute(Qt::WA_StyledBackground);
  // textEdited fires for the user's edits and not for setText, so values written by WriteControls
  // do not start these handlers.
  connect(Edit(207), &QLineEdit::textEdited, this, &CWfcEmbFSCalcDlg::OnCuttingSpeed);
  connect(Edit(208), &QLineEdit::textEdited, this, &CWfcEmbFSCalcDlg::OnChipLoad);
  connect(Edit(209), &QLineEdit::textEdited, this, &CWfcEmbFSCalcDlg::OnSpindleSpeed);
  connect(Edit(210), &QLineEdit::textEdited, this, &CWfcEmbFSCalcDlg::OnXyFeed);
  connect(Edit(211), &QLineEdit::textEdited, this, &CWfcEmbFSCalcDlg::OnZFeed);
  connect(Edit(225), &QLineEdit::textEdited, this, &CWfcEmbFSCalcDlg::OnSpeedPercent);
  connect(Edit(222), &QLineEdit::textEdited, this, &CWfcEmbFSCalcDlg::OnFeedPercent);
  connect(keepRatio_, &QCheckBox::clicked, this, &CWfcEmbFSCalcDlg::OnKeepRatio);
  WriteControls();
  show();
}

// The field named by typing_ is left alone, because setText would replace half-typed text and move
// the cursor. The flag goes back to its former value, not simply to false, so a call made during
// another update does not end that update early.
void CWfcEmbFSCalcDlg::WriteControls() {
  const bool was = m_bUpdating;
  m_bUpdating = true;
  auto put = [&](int id, const QString& text) {
    if (QLineEdit* e = Edit(id); e && id != typing_) e->setText(text);
  };
  put(207, Fixed(m_dCuttingSpeed, 2));
  put(208, Fixed(m_dChipLoad, 4));
  put(209, Fixed(m_dSpindleSpeed, 2));
  put(210, Fixed(m_dXyFeed, 3));
  put(211, Fixed(m_dZFeed, 3));
  put(225, QString::number(m_nSpeedPercent));
  put(222, QString::number(m_nFeedPercent));
  if (keepRatio_) keepRatio_->setChecked(m_bKeepRatio);
  m_bUpdating = was;
}

// Both percents are checked before either is stored, and the five numbers are parsed into a local
// array before any member changes. A bad percent shows a message; a bad number just returns false.
bool CWfcEmbFSCalcDlg::ReadControls() {
  auto percent = [&](int id, int32_t& out) {
    bool ok = false;
    const int v = Edit(id)->text().trimmed().toInt(&ok);
    if (!ok || v < kMinPercent || v > kMaxPercent) {
      ui::MessageBox(ui::MessageBoxRequest::FromStyle(ToolDbUiString(kStrPercentRange),
                                                      ToolDbUiString(kStrApplicationTitle),
                                                      ui::MB_OK | ui::MB_ICONEXCLAMATION));
      return false;
    }
    out = v;
    return true;
  };
  int32_t speed = m_nSpeedPercent, feed = m_nFeedPercent;
  if (!percent(225, speed) || !percent(222, feed)) return false;
  m_nSpeedPercent = speed;
  m_nFeedPercent = feed;
  // A text that still shows the value as written keeps the value's full precision.
  auto number = [&](int id, int decimals, double& out) {
    const QString text = Edit(id)->text().trimmed();
    // A chip load of 0.00333333 is shown as "0.0033". If the text is still "0.0033", the member
    // keeps 0.00333333 and repeated reads lose no digits.
    if (text == Fixed(out, decimals)) return true;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (ok) out = v;
    return ok;
  };
  double values[5] = {m_dCuttingSpeed, m_dChipLoad, m_dSpindleSpeed, m_dXyFeed, m_dZFeed};
  const int ids[5] = {207, 208, 209, 210, 211};
  const int decimals[5] = {2, 4, 2, 3, 3};
  for (int i = 0; i < 5; ++i)
    if (!number(ids[i], decimals[i], values[i])) return false;
  m_dCuttingSpeed = values[0];
  m_dChipLoad = values[1];
  m_dSpindleSpeed = values[2];
  m_dXyFeed = values[3];
  m_dZFeed = values[4];
  m_bKeepRatio = keepRatio_ && keepRatio_->isChecked();
  return true;
}

// A failed read puts the last accepted values back into the fields, except the one being typed in,
// and returns false so that Calculate stops.
bool CWfcEmbFSCalcDlg::ReadControlsSafely() {
  if (!m_bReady) return true;
  QWidget* top = window();
  QWidget* cancel = top ? common::FindControl(top, 2) : nullptr;
  // Moving the focus to Cancel also ends an edit, and a range message would then get in the way of
  // closing.
  if (cancel && QApplication::focusWidget() == cancel) return true;
  if (ReadControls()) return true;
  WriteControls();
  return false;
}

// The record is borrowed, not owned, and must outlive its use here. A null tool, or one without a
// table name or properties, leaves the earlier tool in place.
void CWfcEmbFSCalcDlg::SetTool(CCAMToolInfo* tool) {
  if (!tool || m_strOperationType.empty() || tool->DBTableName.empty() || tool->m_Props.empty())
    return;
  m_pTool = tool;
  m_dChipLoad = 0;
  m_dCuttingSpeed = 0;
  // Calculate reads the fields back first. Without this write, the previous tool's speed and chip
  // load would be read from their texts and replace the zeros.
  WriteControls();
  Calculate(true);
}

// The arguments are the caller's own panel or record values, and callers go on with what the
// checker leaves in them.
void CWfcEmbFSCalcDlg::Limit(double& feed, double& zFeed, double& speed, bool silent) {
  owner_.FeedSpeedChecker().CheckCNCFeedSpeed(m_strOperationType, feed, zFeed, speed,
                                              silent ? 1 : 0, kStrMachineLimits);
}

// Fields are read into the members, the cutting data is computed into the record, the record is
// scaled and checked against the limits, and the results come back to the panel.
void CWfcEmbFSCalcDlg::Calculate(bool silent) {
  if (!m_pTool || !owner_.Calculator() || !m_bReady || !ReadControlsSafely()) return;
  // Taken after the read, so a typed value is already included and the fields are rewritten only
  // if the computation changed something.
  const double before[5] = {m_dCuttingSpeed, m_dChipLoad, m_dSpindleSpeed, m_dXyFeed, m_dZFeed};
  const int32_t mode = kSilentMode;
  double cs = m_dCuttingSpeed, load = m_dChipLoad;
  owner_.CalcToolCuttingData(&mode, cs, load, m_pTool, m_nSpeedPercent, m_nFeedPercent);
  m_dCuttingSpeed = cs;
  m_dChipLoad = load;
  const ToolSelectionContext& context = owner_.Context();
  // The factors come before the limits, so the scaled values are what gets checked: a speed of
  // 4000 with a factor of 1.2 is checked as 4800.
  m_pTool->Speed *= GetMachineSpeedFactor(context);
  m_pTool->Feed *= GetMachineFeedFactor(context);
  m_pTool->SecondFeed *= GetMachineZFeedFactor(context);
  Limit(m_pTool->Feed, m_pTool->SecondFeed, m_pTool->Speed, silent);
  m_dSpindleSpeed = m_pTool->Speed;
  m_dXyFeed = m_pTool->Feed;
  m_dZFeed = m_strOperationType == "Turning" ? m_pTool->BlankSize : m_pTool->SecondFeed;
  const double after[5] = {m_dCuttingSpeed, m_dChipLoad, m_dSpindleSpeed, m_dXyFeed, m_dZFeed};
  if (!std::equal(before, before + 5, after)) WriteControls();
}

// False while the panel writes its own fields or has no tool. Rejecting 0 also means that typing
// "0.005" starts nothing until the 5 is entered.
bool CWfcEmbFSCalcDlg::Typed(int id, double current, double& value) const {
  if (m_bUpdating || !m_pTool) return false;
  double v = 0;
  if (!common::AfxSimpleFloatParse(Edit(id)->text().trimmed().toStdString(), v, 1)) return false;
  if (v == current || v == 0) return false;
  value = v;
  return true;
}

// "Teeth_#" is consulted only when the record has no "Flutes_#" property at all; a blank
// "Flutes_#" gives 0 at once.
int32_t CWfcEmbFSCalcDlg::Teeth() const {
  const auto* t = m_pTool->FindProp("Flutes_#");
  if (!t) t = m_pTool->FindProp("Teeth_#");
  if (!t || IsBlankValue(t->m_varValue)) return 0;
  // A tooth count that is no number counts as none.
  const auto n = com::TryChangeType(t->m_varValue, com::VarType::I4);
  return n ? n->ToI4() : 0;
}

double CWfcEmbFSCalcDlg::Diameter() const {
  return common::calcGetToolDiameter(m_pTool->DBTableName, &m_pTool->m_Props);
}

// Inches per foot or millimetres per metre: it links a diameter in the tool's unit to a surface
// speed in feet or metres per minute.
double CWfcEmbFSCalcDlg::UnitFactor() const {
  return m_pTool->GetToolUnit() == "in" ? 12.0 : 1000.0;
}

// Typed only decides whether to compute; its number is dropped, since Calculate reads the field
// again. typing_ is set for the whole call so that field 207 is not rewritten under the cursor.
void CWfcEmbFSCalcDlg::OnCuttingSpeed() {
  double v = 0;
  typing_ = 207;
  if (Typed(207, m_dCuttingSpeed, v)) Calculate(true);
  typing_ = 0;
}

void CWfcEmbFSCalcDlg::OnChipLoad() {
  double v = 0;
  typing_ = 208;
  if (Typed(208, m_dChipLoad, v)) Calculate(true);
  typing_ = 0;
}

// Solves the other values directly, without the calculator. Typed has to run before ReadControls,
// because it compares the text with the member that ReadControls overwrites.
void CWfcEmbFSCalcDlg::OnSpindleSpeed() {
  double v = 0;
  if (!Typed(209, m_dSpindleSpeed, v) || !ReadControls()) return;
  typing_ = 209;
  Limit(m_dXyFeed, m_dZFeed, m_dSpindleSpeed, false);
  const int32_t teeth = Teeth();
  if (IsMilling()) {
    if (teeth > 0 && m_dSpindleSpeed > 0) {
      // With 4 teeth, a chip load of 0.005 and 1000 rpm the feed is 20 per minute.
      m_dXyFeed = teeth * m_dChipLoad * m_dSpindleSpeed;
      // At 1000 rpm a 0.5 inch tool gives 1000 * 3.14159 * 0.5 / 12, about 130.9 feet per minute.
      m_dCuttingSpeed = m_dSpindleSpeed * kPanelPi * Diameter() / UnitFactor();
      // The feed has just been derived from the speed, so it is checked too before the record gets
      // it.
      Limit(m_dXyFeed, m_dZFeed, m_dSpindleSpeed, false);
      m_pTool->Speed = m_dSpindleSpeed;
      m_pTool->Feed = m_dXyFeed;
      WriteControls();
    }
  } else if (m_strOperationType == "Drilling" || m_strOperationType == "Reaming") {
    // The chip load is a feed per revolution here and no tooth count enters: 1000 rpm at 0.005
    // gives 5 per minute.
    m_dZFeed = m_dSpindleSpeed * m_dChipLoad;
    m_pTool->Feed = m_dZFeed;
    WriteControls();
  } else if (m_strOperationType == "Threading") {
    const auto* pitch = m_pTool->FindProp("Pitch");
    double p = 0;
    if (pitch && !IsBlankValue(pitch->m_varValue)) p = pitch->m_varValue.ToDouble();
    if (p != 0) {
      // An inch pitch counts threads per inch, a metric one is the advance per turn: 500 rpm gives
      // 25 with a pitch of 20 in inches, and 750 with 1.5 in millimetres.
      m_dZFeed = m_pTool->GetToolUnit() == "in" ? m_dSpindleSpeed / p : m_dSpindleSpeed * p;
      m_pTool->Feed = m_dZFeed;
      WriteControls();
    }
  }
  typing_ = 0;
}

void CWfcEmbFSCalcDlg::OnXyFeed() {
  double v = 0;
  if (!IsMilling() || !Typed(210, m_dXyFeed, v)) return;
  const int32_t teeth = Teeth();
  // Without teeth there is no chip load to solve for, so the controls are not even read.
  if (teeth <= 0 || m_dSpindleSpeed <= 0 || !ReadControls()) return;
  typing_ = 210;
  const double d = Diameter();
  // With a diameter, the spindle speed follows from the cutting speed: 100 feet per minute on 0.5
  // inch gives 12 * 100 / (3.14159 * 0.5), about 763.9 rpm. The chip load below divides by this
  // speed, so it comes last.
  if (d > 0) m_dSpindleSpeed = UnitFactor() * m_dCuttingSpeed / (kPanelPi * d);
  m_dCuttingSpeed = m_dSpindleSpeed * kPanelPi * d / UnitFactor();
  m_dChipLoad = m_dXyFeed / (teeth * m_dSpindleSpeed);
  Limit(m_dXyFeed, m_dZFeed, m_dSpindleSpeed, false);
  m_pTool->Speed = m_dSpindleSpeed;
  m_pTool->Feed = m_dXyFeed;
  WriteControls();
  typing_ = 0;
}

void CWfcEmbFSCalcDlg::OnZFeed() {
  double v = 0;
  if (!Typed(211, m_dZFeed, v) || !ReadControls()) return;
  typing_ = 211;
  if (m_strOperationType == "Turning") {
    // Must precede Calculate, which copies BlankSize back into m_dZFeed.
    m_pTool->BlankSize = m_dZFeed;
    Calculate(true);
  } else {
    Limit(m_dXyFeed, m_dZFeed, m_dSpindleSpeed, false);
    WriteControls();
  }
  typing_ = 0;
}

// m_dRatio is feed percent over speed percent. When kept, it yields the feed: speed 75 at ratio
// 1.5 gives 112.5, cut to 112. Otherwise the ratio follows the two percents.
void CWfcEmbFSCalcDlg::OnSpeedPercent() {
  if (m_bUpdating || !ReadControls()) return;
  if (m_bKeepRatio)
    m_nFeedPercent = static_cast<int32_t>(m_nSpeedPercent * m_dRatio);
  else
    m_dRatio = static_cast<double>(m_nFeedPercent) / m_nSpeedPercent;
  typing_ = 225;
  // Calculate reads both percents from the fields, so the derived one has to be written first or
  // its old text would win.
  WriteControls();
  Calculate(true);
  typing_ = 0;
}

// The inverse of OnSpeedPercent: with a kept ratio of 1.5, a feed of 120 sets the speed to 80.
void CWfcEmbFSCalcDlg::OnFeedPercent() {
  if (m_bUpdating || !ReadControls()) return;
  if (m_bKeepRatio)
    m_nSpeedPercent = static_cast<int32_t>(m_nFeedPercent / m_dRatio);
  else
    m_dRatio = static_cast<double>(m_nFeedPercent) / m_nSpeedPercent;
  typing_ = 222;
  WriteControls();
  Calculate(true);
  typing_ = 0;
}

// ReadControls brings the box's new state into m_bKeepRatio. Switching it on freezes the current
// ratio: speed 120 and feed 90 give 0.75.
void CWfcEmbFSCalcDlg::OnKeepRatio() {
  if (!ReadControls()) return;
  if (m_bKeepRatio) m_dRatio = static_cast<double>(m_nFeedPercent) / m_nSpeedPercent;
}

// Only looks on: the read's result is ignored and the event goes on to the base class, so the
// focus change itself is not held back.
bool CWfcEmbFSCalcDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && !m_bUpdating && qobject_cast<QLineEdit*>(watched))
    ReadControlsSafely();
  return QWidget::eventFilter(watched, event);
}

}  // namespace nctooldbui
