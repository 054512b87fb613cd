#include "NumericField.h"

#include <cmath>

#include "Numbers.h"

namespace opdialogs {

CNumericEdit::CNumericEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textEdited, this, [this] {
    typed_ = true;
    emit valueEdited();
  });
}

bool CNumericEdit::ParseNumber(const QString& text, double& value) {
  double v = 0;
  if (!common::StringToDouble(text.toStdString(), v) || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool CNumericEdit::ReadValue(double& value) const {
  return ParseNumber(text(), value);
}

void CNumericEdit::ShowValue(double value) {
  if (skip_) return;
  if (IsNoValue(value)) {
    emptyAllowed_ = true;
    if (!text().isEmpty()) setText(QString());
    return;
  }
  const std::string current = text().toStdString();
  const std::string shown = common::DDX_FormatNumericLoad(current, value, -1, 1);
  if (shown != current) setText(QString::fromStdString(shown));
}

bool CNumericEdit::Exchange(bool save, double& value) {
  if (skip_) return true;
  if (!save) {
    ShowValue(value);
    return true;
  }
  if (emptyAllowed_ && text().trimmed().isEmpty()) {
    value = kNoValue;
    return true;
  }
  double parsed = 0;
  if (!ReadValue(parsed)) return false;
  double v = value;
  if (!common::DDX_FormatNumericSave(text().toStdString(), v, -1, 1) || !std::isfinite(v))
    return false;
  value = v;
  return true;
}

}  // namespace opdialogs
