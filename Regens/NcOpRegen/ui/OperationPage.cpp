// The operation's property page on Form1: filled from the operation graphic before it is
// shown, and only the two display switches written back when the user accepts it.
#include <cstdio>
#include <exception>
#include <memory>

#include "ComError.h"
#include "Drawing.h"
#include "Failure.h"
#include "MessageSink.h"
#include "Numbers.h"
#include "Operation.h"
#include "OperationDialog.h"
#include "TryConvert.h"

namespace opregenui {

using com::Variant;
using host::GraphicPtr;

namespace {

// A Z level at or below this is not set, and its label keeps its text.
constexpr double kUnsetLevel = -9999999;

// The unit name of the graphic's drawing: model space names its linear unit, paper space
// its paper unit; a lone '"' reads "in" and a lone '\'' "ft". A drawing that says nothing
// of its space is in model space, as the host shows it.
std::string UnitName(const host::Graphic& g) {
  auto d = g.Drawing();
  if (!d) throw com::ComError(com::E_UNEXPECTED, "the operation is in no drawing");
  const Variant tile = d->Properties().Get("TileMode");
  const bool model = tile.IsEmpty() || tile.ToI2() == 1;
  const Variant unit = d->Properties().Get(model ? "LinearUnitName" : "PaperLinearUnitName");
  std::string name = unit.IsEmpty() ? std::string() : unit.ToString();
  if (name == "\"") return "in";
  if (name == "'") return "ft";
  return name;
}

QString Number(double v) { return QString::fromStdString(common::FormatLocaleNumber(v)); }

// "###0.00": at least one integer digit and exactly two decimals, the user's decimal point.
QString TwoDecimals(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", v);
  std::string s = text;
  for (char& c : s)
    if (c == '.') c = common::LocaleDecimalPoint();
  return QString::fromStdString(s);
}

class DialogPage : public opregen::OperationPage {
 public:
  bool Controls(const GraphicPtr& graphic, bool save) override {
    std::string unit;
    try {
      unit = UnitName(*graphic);
    } catch (const std::exception& e) {
      ui::MessageBox(std::string("Error in PageControls: ") + e.what(), opregen::kPageCaption);
      return false;
    }
    if (save) {
      if (const std::string failure = Save(*graphic); !failure.empty()) {
        ui::MessageBox("Error in PageControls: " + failure, opregen::kPageCaption);
        return false;
      }
    } else {
      Fill(*graphic, QString::fromStdString(unit));
    }
    return true;
  }

  bool Show() override {
    Form1& dialog = Dialog();
    dialog.exec();
    const bool accepted = !dialog.DialogCanceled();
    if (dialog.CloseRequested()) dialog_.reset();  // the close box unloads it
    return accepted;
  }

  void Done() override { dialog_.reset(); }

 private:
  Form1& Dialog() {
    if (!dialog_) dialog_ = std::make_unique<Form1>();
    return *dialog_;
  }

  void Show(const char* control, const QString& text) {
    Dialog().Value(control)->setText(text);
  }

  // The text of the property `name` as `format` makes it, on the label `control`. A property
  // the operation lacks leaves the label's text; a value that does not convert shows that
  // it cannot be read and why, never a number the operation does not hold.
  template <class Format>
  void ShowValue(const host::Properties& p, const char* control, const char* name, Format format) {
    if (!p.Has(name)) return;
    const Variant v = p.Get(name);
    try {
      Show(control, format(v));
    } catch (const com::ComError& e) {
      if (!com::IsConversionFailure(e)) throw;
      Show(control, QString::fromStdString("cannot be read: " + com::FailureOf(e).Text()));
    }
  }

  // A display switch: its box checked as stored. A switch that does not convert leaves the
  // box disabled with why as its tip, and saving then leaves the stored value as it is.
  static void ShowSwitch(const host::Properties& p, QCheckBox* box, const char* name) {
    box->setEnabled(true);
    box->setToolTip(QString());
    if (!p.Has(name)) return;
    const auto v = com::TryChangeType(p.Get(name), com::VarType::I2);
    if (v) {
      box->setChecked(v->ToI2() != 0);
      return;
    }
    box->setEnabled(false);
    box->setToolTip(QString::fromStdString(std::string(name) + " cannot be read: its value is no number"));
  }

  // Each value on its own label; one the operation lacks leaves its label as it is.
  void Fill(const host::Graphic& g, const QString& unit) {
    Form1& f = Dialog();
    const auto& p = g.Properties();
    auto text = [](const Variant& v) { return QString::fromStdString(v.ToString()); };
    auto whole = [](const Variant& v) { return QString::number(v.ToI2()); };
    auto number = [](const char* suffix) {
      return [suffix](const Variant& v) { return Number(v.ToDouble()) + suffix; };
    };
    ShowValue(p, "PartName", "CAM_ParentName", text);
    ShowSwitch(p, f.ShowTrajectory(), "ShowTrajectory");
    ShowSwitch(p, f.ShowBody(), "ShowBody");
    ShowValue(p, "OperationType", "OperationType", text);
    ShowValue(p, "OperationNumber", "OperationNumber", whole);
    ShowValue(p, "ToolDiameter", "ToolDiameter", [&](const Variant& v) { return Number(v.ToDouble()) + " " + unit; });
    ShowValue(p, "ToolNumber", "ToolNumber", whole);
    if (p.Has("GCode")) {
      f.GCode()->clear();
      f.GCode()->setPlainText(QString::fromStdString(p.Get("GCode").ToString()));
    }
    ShowValue(p, "Feed", "Feed", number(" IPM"));
    ShowValue(p, "Speed", "Speed", number(" RPM"));
    ShowValue(p, "OperationTime", "OperationTime",
              [](const Variant& v) { return TwoDecimals(v.ToDouble()) + "min"; });
    for (const char* level : {"RapidZPlane", "ClearPlaneHeight", "MaterialZTop", "FinalZDepth"})
      ShowValue(p, level, level, [&](const Variant& v) {
        const double z = v.ToDouble();
        // An unset level keeps the label's text.
        return z > kUnsetLevel ? Number(z) + " " + unit : Dialog().Value(level)->text();
      });
  }

  // Only what the page lets the user change goes back: the labels are a read-out, and
  // parsing their texts again would lose digits, signs and types. A write the host refuses
  // leaves the other switch saved; the first refusal is the answer ("" when both are saved).
  std::string Save(host::Graphic& g) {
    Form1& f = Dialog();
    std::string failure;
    for (auto [name, box] : {std::pair{"ShowTrajectory", f.ShowTrajectory()}, {"ShowBody", f.ShowBody()}}) {
      if (!box->isEnabled()) continue;  // a stored switch that is no number stays as it is
      try {
        g.SetProperty(name, Variant(int16_t{box->isChecked() ? int16_t{1} : int16_t{0}}));
      } catch (const com::ComError& e) {
        if (failure.empty()) failure = std::string(name) + ": " + e.Description();
      }
    }
    return failure;
  }

  std::unique_ptr<Form1> dialog_;
};

}  // namespace

void RegisterNcOpRegenUi() { opregen::RegisterNcOpRegen(std::make_shared<DialogPage>()); }

}  // namespace opregenui
