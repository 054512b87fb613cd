// The operation's property page on Form1: filled from the operation graphic before it is
// shown, and only the two display switches written back when the user accepts it.
#include <cstdio>
#include <exception>
#include <memory>

#include "ComError.h"
#include "Drawing.h"
#include "MessageSink.h"
#include "Numbers.h"
#include "Operation.h"
#include "OperationDialog.h"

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

  // Fills in order; the first value that cannot be read ends the fill, the Z levels aside.
  void Fill(const host::Graphic& g, const QString& unit) {
    Form1& f = Dialog();
    const auto& p = g.Properties();
    try {
      Show("PartName", QString::fromStdString(p.Value("CAM_ParentName").ToString()));
      f.ShowTrajectory()->setChecked(p.Value("ShowTrajectory").ToI2() != 0);
      f.ShowBody()->setChecked(p.Value("ShowBody").ToI2() != 0);
      Show("OperationType", QString::fromStdString(p.Value("OperationType").ToString()));
      Show("OperationNumber", QString::number(p.Value("OperationNumber").ToI2()));
      Show("ToolDiameter", Number(p.Value("ToolDiameter").ToDouble()) + " " + unit);
      Show("ToolNumber", QString::number(p.Value("ToolNumber").ToI2()));
      f.GCode()->clear();
      f.GCode()->setPlainText(QString::fromStdString(p.Value("GCode").ToString()));
      Show("Feed", Number(p.Value("Feed").ToDouble()) + " IPM");
      Show("Speed", Number(p.Value("Speed").ToDouble()) + " RPM");
      Show("OperationTime", TwoDecimals(p.Value("OperationTime").ToDouble()) + "min");
    } catch (const com::ComError&) {
      // Only the page's labels, filled again each time it is shown: what was filled stays,
      // the rest keeps its text.
      return;
    }
    for (const char* level : {"RapidZPlane", "ClearPlaneHeight", "MaterialZTop", "FinalZDepth"}) {
      double v = kUnsetLevel - 1;
      try {
        v = p.Value(level).ToDouble();
      } catch (const com::ComError&) {
        continue;  // missing or no number: the label keeps its text
      }
      if (v > kUnsetLevel) Show(level, Number(v) + " " + unit);
    }
  }

  // Only what the page lets the user change goes back: the labels are a read-out, and
  // parsing their texts again would lose digits, signs and types. A write the host refuses
  // leaves the other switch saved; the first refusal is the answer ("" when both are saved).
  std::string Save(host::Graphic& g) {
    Form1& f = Dialog();
    std::string failure;
    for (auto [name, box] : {std::pair{"ShowTrajectory", f.ShowTrajectory()}, {"ShowBody", f.ShowBody()}}) {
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
