// The COM face of the calculator: each call builds a fresh calculation object, so no call
// sees an earlier one.
#include <iterator>

#include "ComError.h"
#include "FeedSpeedCalc.h"
#include "Lingo.h"
#include "NcFeedCalc.h"
#include "ObjectFactory.h"
#include "Variant.h"

namespace ncfeedcalc {

namespace {

// Texts by id for this component. An entry with %s is filled through lingo::FormatLangString:
// kStrNoCuttingData takes the part material, then the operation, so the order of its two marks
// matters. From 107 on, most entries are inch and metric pairs, such as 107 "%s, IPM" and 108 "%s,
// mm/min", and the dialog picks one by the drawing's unit.
const lingo::Entry kStrings[] = {
    {100, "NcFeedCalc"},
    {kStrDefaultPartMaterial, "Free-machining stainless steels, Austenitic"},
    {kStrHss, "HSS"},
    {kStrCoatedCarbide, "Coated carbide"},
    {kStrCeramic, "Ceramic"},
    {kStrCarbide, "Carbide"},
    {kStrNoCuttingData, "no cutting data for %s, %s"},
    {kStrNoDialog, "the calculator dialog is not available in this program"},
    {102, "&Milling"},
    {103, "&Drilling and Reaming"},
    {104, "&Tapping"},
    {105, "Turnin&g"},
    {107, "%s, IPM"},
    {108, "%s, mm/min"},
    {109, "%s, HP"},
    {110, "%s, kW"},
    {113, "%s, in"},
    {114, "%s, mm"},
    {115, "%s, IPR"},
    {116, "%s, mmPR"},
    {117, "S&urface Feet/Minute"},
    {118, "%s, m/min"},
    {119, "%s, IPT"},
    {120, "%s, mmPT"},
    {121, "%s, TPI"},
};

// The slot for the dialog's entry point, made on first use so that it does not depend on the order
// of static initialisation. It is empty until SetCalculatorDialogRunner fills it, and Exec tests
// for that.
CalculatorDialogRunner& DialogRunner() {
  static CalculatorDialogRunner runner;
  return runner;
}

// Runs both from RegisterNcFeedCalc and on the first FeedCalcString, so a text can be had before
// the class is registered.
void RegisterTexts() {
  lingo::RegisterStrings(kComponent, kStrings, std::size(kStrings));
}

class FSPCalculator : public _Calculator {
 public:
  std::string ClassName() const override { return kCalculatorProgId; }

  // The reference parameters are input and result at once. Without the dialog just the last five
  // change: feed per tooth, cutting speed, feed, speed and power. After an accepted dialog
  // everything from the tool material on is written; the operation type stays as given either way.
  // Each throw comes before the first write, so a failed call leaves the caller's values alone.
  void Exec(double dblCorrction, int32_t bShow, int32_t bOneOnly,
            const std::string& bstrDrawingUnit, std::string& pbstrOperationType,
            std::string& pbstrToolMaterial, double& pdblToolDiameter, int32_t& plTeethNumber,
            std::string& pbstrPartMaterial, double& pdblHardness, double& pdblCutDepth,
            double& pdblCutRadialDepth, double& pdblFeedPerTooth, double& pdblCuttingSpeed,
            double& pdblFeed, double& pdblSpeed, double& pdblPower) override {
    // Asked first, so a request for a dialog that is not installed fails instead of turning into a
    // silent calculation.
    if (bShow != 0 && !DialogRunner())
      throw com::ComError(com::E_NOTIMPL, FeedCalcString(kStrNoDialog), kCalculatorProgId);
    // The text after ", " names a second operation type that only the dialog uses.
    // The tool database writes it with or without a space after the comma.
    const size_t comma = pbstrOperationType.find(',');
    // With no comma, find gives npos and substr takes the whole text. "A, B" and "A,B" both give
    // "A" and "B"; "A," gives "A" and an empty second type.
    std::string operation = pbstrOperationType.substr(0, comma);
    std::string second;
    if (comma != std::string::npos) {
      const size_t from = pbstrOperationType.find_first_not_of(' ', comma + 1);
      if (from != std::string::npos) second = pbstrOperationType.substr(from);
    }
    CFeedSpeedCalc calc;
    calc.SetCorrection(dblCorrction);
    calc.SetDrawingUnit(bstrDrawingUnit);
    calc.SetOperationType(operation);
    calc.SetToolMaterial(pbstrToolMaterial);
    calc.SetDiameter(pdblToolDiameter);
    calc.SetTeeth(plTeethNumber);
    calc.SetPartMaterial(pbstrPartMaterial);
    calc.SetHardness(pdblHardness);
    calc.SetCutDepth(pdblCutDepth);
    calc.SetRadialDepth(pdblCutRadialDepth);
    calc.SetFeedPerTooth(pdblFeedPerTooth);
    calc.SetCuttingSpeed(pdblCuttingSpeed);
    calc.SetFeed(pdblFeed);
    calc.SetSpeed(pdblSpeed);
    calc.SetPower(pdblPower);
    // A lathe threading insert's table names turning after threading; a tap's does not.
    calc.SetLatheInsert(operation == kThreading && second == kTurning);
    if (bShow != 0) {
      // The dialog recalculates when it opens; Cancel gives nothing back.
      std::string toolMaterial = pbstrToolMaterial;
      // The runner works on calc in place and on a copy of the tool material, so returning here on
      // false leaves the caller's arguments untouched.
      if (!DialogRunner()(calc, operation, second, bOneOnly != 0, toolMaterial)) return;
      // Taken from the runner and not from calc, because the runner passes the material's name
      // through its glossary first.
      pbstrToolMaterial = toolMaterial;
      pdblToolDiameter = calc.Diameter();
      plTeethNumber = calc.Teeth();
      pbstrPartMaterial = calc.PartMaterial();
      pdblHardness = calc.Hardness();
      pdblCutDepth = calc.CutDepth();
      pdblCutRadialDepth = calc.RadialDepth();
      pdblFeedPerTooth = calc.FeedPerTooth();
      pdblCuttingSpeed = calc.CuttingSpeed();
      pdblFeed = calc.Feed();
      pdblSpeed = calc.Speed();
      pdblPower = calc.Power();
      // No Calculate here: calc already holds the results the user accepted, including typed ones.
      return;
    }
    if (!calc.Calculate()) {
      std::string why =
          lingo::FormatLangString(kComponent, kStrNoCuttingData, pbstrPartMaterial, operation);
      // Tables that could not be read are a failure of their own, not tables without data.
      if (!calc.Tables().Error().empty())
        throw com::ComError(com::E_UNEXPECTED, why + " (" + calc.Tables().Error() + ")", kCalculatorProgId);
      throw com::ComError(com::E_FAIL, why, kCalculatorProgId);
    }
    pdblFeedPerTooth = calc.FeedPerTooth();
    pdblCuttingSpeed = calc.CuttingSpeed();
    pdblFeed = calc.Feed();
    pdblSpeed = calc.Speed();
    pdblPower = calc.Power();
  }

  // Converts one way per call, Brinell first; -1.0 from a conversion means it has no result. A
  // Brinell that converts overwrites Rockwell, whatever Rockwell held, so a caller who wants
  // Brinell from Rockwell must pass a Brinell that does not convert. If neither converts, both
  // stay as they were.
  void BrinellRockwell(double& Brinell, double& Rockwell) override {
    CFeedSpeedCalc calc;
    double r = calc.BrinellToRockwell(Brinell);
    if (r != -1.0) {
      Rockwell = r;
      return;
    }
    double b = calc.RockwellToBrinell(Rockwell);
    if (b != -1.0) Brinell = b;
  }

  // Calls by name: arguments are read by position into locals, the typed method runs, and the
  // results go back into the same vector. Names are matched with exact case, and other names go to
  // the base class.
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& a) override {
    using com::Variant;
    // Must run before the arguments are indexed, since a[i] has no range check of its own.
    auto need = [&](size_t n) {
      if (a.size() != n)
        throw com::ComError(com::DISP_E_BADPARAMCOUNT,
                            std::string(name) + " takes " + std::to_string(n) + " arguments",
                            kCalculatorProgId);
    };
    // An Empty or Null argument counts as an empty text; the numeric arguments are converted
    // directly.
    auto text = [&](size_t i) {
      return a[i].IsEmpty() || a[i].IsNull() ? std::string() : a[i].ToString();
    };
    if (name == "Exec") {
      need(17);
      std::string op = text(4), toolMat = text(5), partMat = text(8);
      double d = a[6].ToDouble(), h = a[9].ToDouble(), cd = a[10].ToDouble(), rd = a[11].ToDouble(),
             fpt = a[12].ToDouble(), cs = a[13].ToDouble(), f = a[14].ToDouble(),
             s = a[15].ToDouble(), p = a[16].ToDouble();
      int32_t teeth = a[7].ToI4();
      Exec(a[0].ToDouble(), a[1].ToI4(), a[2].ToI4(), text(3), op, toolMat, d, teeth, partMat, h,
           cd, rd, fpt, cs, f, s, p);
      // Positions 0 to 4 are inputs and stay as they came. The others are rebuilt from the locals
      // even after a cancelled dialog, so a number passed as text comes back as a number.
      a[5] = Variant(toolMat);
      a[6] = Variant(d);
      a[7] = Variant(teeth);
      a[8] = Variant(partMat);
      a[9] = Variant(h);
      a[10] = Variant(cd);
      a[11] = Variant(rd);
      a[12] = Variant(fpt);
      a[13] = Variant(cs);
      a[14] = Variant(f);
      a[15] = Variant(s);
      a[16] = Variant(p);
      return {};
    }
    if (name == "BrinellRockwell") {
      need(2);
      double b = a[0].ToDouble(), r = a[1].ToDouble();
      BrinellRockwell(b, r);
      a[0] = Variant(b);
      a[1] = Variant(r);
      return {};
    }
    return com::Object::Invoke(name, kind, a);
  }
};

}  // namespace

// The swap leaves the earlier runner in the parameter, which is returned so that the caller can
// put it back. An empty runner takes the dialog away again.
CalculatorDialogRunner SetCalculatorDialogRunner(CalculatorDialogRunner runner) {
  std::swap(DialogRunner(), runner);
  return runner;
}

std::string FeedCalcString(int32_t id) {
  // The static's initialiser runs once, on the first call, and the comma expression gives it a
  // value to hold.
  static const bool registered = (RegisterTexts(), true);
  (void)registered;
  return lingo::LoadLangString(kComponent, id);
}

void RegisterNcFeedCalc() {
  RegisterTexts();
  // The factory makes a new object for each creation; the version-independent ProgID is registered
  // beside the full one.
  com::ObjectFactory::Instance().Register(kCalculatorProgId, kCalculatorClsid,
                                          [] { return std::make_shared<FSPCalculator>(); },
                                          {kCalculatorVersionIndependentProgId});
}

}  // namespace ncfeedcalc
