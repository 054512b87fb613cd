#pragma once
// The one number field of the operation panels and pages: a line edit bound to a double.
//
// A value shown by the program never counts as typed: only a user's edit (textEdited)
// sets the typed flag and emits valueEdited, so loading a panel cannot clear a recompute
// bit or notify the palette. A text that already reads as the value is neither rewritten
// nor re-read ("1." stays under the cursor while it means 1). While the skip flag is set
// the field is left out of every exchange, so a handler can refresh the other fields while
// the user types in this one. Texts are read in the user's locale; a text whose value is
// not finite ("1e999", "nan") is no number.
//
// A member that holds kNoValue (an operation property that was empty) shows as an empty
// field; a field that once showed no value may be left empty, and saving it then gives
// kNoValue back. Any other empty field is no number.
#include <QLineEdit>
#include <cmath>
#include <limits>

namespace opdialogs {

// "No value": the member of a property that held nothing. Never a number a user typed,
// since the fields read finite numbers only.
inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
inline bool IsNoValue(double v) { return std::isnan(v); }

class CNumericEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit CNumericEdit(QWidget* parent = nullptr);

  // Shows the value unless skipped or the text already reads as it (kNoValue: an empty
  // text, which the field then accepts). Emits no edit.
  void ShowValue(double value);
  // The text as a number; false (value untouched) when it is no finite number.
  bool ReadValue(double& value) const;
  // One direction of the exchange: save reads the text into `value` (keeping the value's
  // full precision while the text still shows it), load shows it. A skipped field passes
  // untouched. False when saving a text that is no number; an empty text saves as kNoValue
  // where the field showed no value before.
  bool Exchange(bool save, double& value);

  bool Typed() const { return typed_; }
  void SetTyped(bool typed) { typed_ = typed; }
  bool Skipped() const { return skip_; }
  void SetSkip(bool skip) { skip_ = skip; }

  // Reads a text as the fields do (locale decimal sign, finite values only).
  static bool ParseNumber(const QString& text, double& value);

 signals:
  // The user changed the text (never emitted for a programmatic show).
  void valueEdited();

 private:
  bool typed_ = false;
  bool skip_ = false;
  bool emptyAllowed_ = false;
};

// Sets the skip flag of a field for the lifetime of the scope.
class SkipScope {
 public:
  explicit SkipScope(CNumericEdit* field) : field_(field) {
    if (field_) field_->SetSkip(true);
  }
  ~SkipScope() {
    if (field_) field_->SetSkip(false);
  }
  SkipScope(const SkipScope&) = delete;
  SkipScope& operator=(const SkipScope&) = delete;

 private:
  CNumericEdit* field_;
};

}  // namespace opdialogs
