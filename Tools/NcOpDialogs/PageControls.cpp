/*
 * Builds the controls of a page under numeric ids and moves values between those controls and the
 * page's fields. The Exchange functions work both ways: with m_bSaveAndValidate set they read the
 * control into the field, otherwise they show the field. A failure is kept in the shared exchange
 * object, and the functions that test it first then leave their fields alone, so one bad entry
 * stops the later ones in a chain.
 */
#include "PageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "CommonStrings.h"
#include "Controls.h"
#include "MessageSink.h"
#include "Numbers.h"
#include "OpDialogsTexts.h"
#include "SetupPages.h"
#include "StoreAccess.h"

namespace opdialogs {

namespace {

template <class W>
W* Made(W* w, int id) {
  common::SetControlId(w, id);
  return w;
}

// Dynamic property that marks a label as a unit label; MakeUnitLabel writes it and SetUnitLabels
// looks for it.
constexpr const char* kUnitKind = "unitKind";

}  // namespace

QLabel* MakeLabel(QWidget* page, int id, const QString& text) {
  return Made(new QLabel(text, page), id);
}

QLabel* MakeUnitLabel(QWidget* page, int id, bool feed) {
  // Starts with the inch text whatever the drawing uses; SetUnitLabels has to run before a metric
  // page reads right.
  auto* l = MakeLabel(page, id, QString::fromStdString(Text(feed ? 57450 : 57448)));
  l->setProperty(kUnitKind, feed ? "feed" : "length");
  return l;
}

QLineEdit* MakeEdit(QWidget* page, int id) {
  return Made(new QLineEdit(page), id);
}

QCheckBox* MakeCheck(QWidget* page, int id, const QString& text) {
  return Made(new QCheckBox(text, page), id);
}

QRadioButton* MakeRadio(QWidget* page, int id, const QString& text) {
  return Made(new QRadioButton(text, page), id);
}

QComboBox* MakeCombo(QWidget* page, int id) {
  return Made(new QComboBox(page), id);
}

QPushButton* MakeButton(QWidget* page, int id, const QString& text) {
  auto* b = Made(new QPushButton(text, page), id);
  // In a QDialog a push button is auto-default, so Enter in an edit could press it.
  b->setAutoDefault(false);
  return b;
}

void AddRow(QGridLayout* grid, int& row, QWidget* parent, const QString& label, QWidget* field,
            const QString& unit) {
  grid->addWidget(new QLabel(label, parent), row, 0);
  grid->addWidget(field, row, 1);
  // This label carries no unit mark, so SetUnitLabels never changes it; the caller passes the
  // right unit.
  if (!unit.isEmpty()) grid->addWidget(new QLabel(unit, parent), row, 2);
  ++row;
}

void SetUnitLabels(QWidget* page, bool metric) {
  // Looks at direct children only, so a unit label nested in a group box would keep its old text.
  // Unmarked labels give an empty kind and are passed over.
  for (auto* child : page->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
    const QString kind = child->property(kUnitKind).toString();
    if (kind == "length") child->setText(QString::fromStdString(Text(metric ? 57449 : 57448)));
    if (kind == "feed") child->setText(QString::fromStdString(Text(metric ? 57451 : 57450)));
  }
}

void ExchangeNumber(common::CDataExchange& dx, int id, double& value) {
  common::DDX_FormatNumeric(&dx, id, value, -1, 1);
}

double LeastShownStep() {
  const int decimals = common::g_SysVars.GetDblUIPrecision();
  // A precision of 3 gives 0.001; a negative one falls back to 1e-6.
  return decimals < 0 ? 1e-6 : std::pow(10.0, -decimals);
}

void ShowRangeMessage(double low, double high) {
  std::string message;
  common::FormatCommonString(message, common::IDS_VALUE_BETWEEN, common::FormatLocaleNumber(low),
                             common::FormatLocaleNumber(high));
  ui::MessageBox(message);
}

void ShowNotANumberMessage() {
  std::string message;
  common::LoadCommonString(message, common::IDS_ENTER_CORRECT_VALUE);
  ui::MessageBox(message, {}, ui::Buttons::OK, ui::Icon::Error);
}

void ExchangeBoundedNumber(common::CDataExchange& dx, int id, double& value, double low,
                           double high) {
  if (dx.Failed()) return;
  // Loading skips the range, so a stored value outside it is still shown; the limits apply on
  // saving.
  if (!dx.m_bSaveAndValidate) return ExchangeNumber(dx, id, value);
  QWidget* control = dx.PrepareCtrl(id);
  if (!control) return;
  // Parsed into a copy, so a refused entry leaves the caller's value as it was. With limits 0 and
  // 10, typing 12 brings the range box and the old value stays.
  double typed = value;
  ExchangeNumber(dx, id, typed);
  const bool number = !dx.Failed() && std::isfinite(typed);
  if (number && typed >= low && typed <= high) {
    value = typed;
    return;
  }
  if (number)
    ShowRangeMessage(low, high);
  else
    ShowNotANumberMessage();
  // The parse may have failed the exchange already; a number out of range has not, and is failed
  // here.
  if (!dx.Failed()) dx.Fail();
  control->setFocus();
  if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
}

void ExchangeInteger(common::CDataExchange& dx, int id, int32_t& value) {
  if (dx.Failed()) return;
  QWidget* control = dx.PrepareCtrl(id);
  if (!control) return;
  if (dx.m_bSaveAndValidate) {
    long v = 0;
    // Blanks around the number are dropped; an empty text fails, without a message from here.
    const std::string text = common::ControlText(control).trimmed().toStdString();
    if (text.empty() || !common::StringToLong(text, v)) {
      dx.Fail();
      return;
    }
    value = static_cast<int32_t>(v);
  } else {
    common::SetControlText(control, QString::number(value));
  }
}

void ExchangeCheck(common::CDataExchange& dx, int id, int32_t& value) {
  if (dx.Failed()) return;
  // QAbstractButton covers check boxes and radio buttons alike. A stored 5 shows as checked and is
  // saved back as 1.
  auto* box = qobject_cast<QAbstractButton*>(dx.PrepareCtrl(id));
  if (!box) return;
  if (dx.m_bSaveAndValidate)
    value = box->isChecked() ? 1 : 0;
  else
    box->setChecked(value != 0);
}

void ExchangeText(common::CDataExchange& dx, int id, std::string& value) {
  if (dx.Failed()) return;
  QWidget* control = dx.PrepareCtrl(id);
  if (!control) return;
  if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
    if (dx.m_bSaveAndValidate)
      value = plain->toPlainText().toStdString();
    else
      plain->setPlainText(QString::fromStdString(value));
    return;
  }
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    if (dx.m_bSaveAndValidate) {
      value = combo->currentText().toStdString();
    } else {
      // A value missing from the list gives index -1, which leaves no item selected.
      combo->setCurrentIndex(combo->findText(QString::fromStdString(value), Qt::MatchExactly));
    }
    return;
  }
  if (dx.m_bSaveAndValidate)
    value = common::ControlText(control).toStdString();
  else
    common::SetControlText(control, QString::fromStdString(value));
}

bool MetricDrawing() {
  return GetStoreUnitsSystem() != 1;
}

}  // namespace opdialogs
