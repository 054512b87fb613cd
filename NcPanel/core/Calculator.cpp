/*
 * Gathers the arguments for the feed and speed calculator and opens it. Defaults are set first,
 * then overwritten from the selected part and the selected tool, with lengths brought to the
 * store's units. The tool database is opened before the tool is read, because it tells which
 * operation the tool's table stands for, and that operation decides how teeth, diameter and feed
 * per tooth are found.
 */
#include "Calculator.h"

#include <cmath>
#include <string>
#include <vector>

#include "ComError.h"
#include "MessageSink.h"
#include "TryConvert.h"
#include "NcToolDb.h"
#include "NcToolDbUi.h"
#include "ObjectFactory.h"
#include "PaletteFailures.h"
#include "PanelTexts.h"
#include "StoreAccess.h"
#include "ToolData.h"

namespace ncpanel {

using com::ComError;
using com::Variant;

namespace {

std::shared_ptr<com::Object> CreateByClsid(const char* clsid) {
  try {
    return com::ObjectFactory::Instance().Create(clsid);
  } catch (const ComError& e) {
    // A class that is not registered gives null silently; other creation failures are noted as
    // well. Callers have to test for null either way.
    if (e.Hr() != com::REGDB_E_CLASSNOTREG) NoteFailure("The calculator could not be made", e);
    return nullptr;
  }
}

std::string TextOf(const Variant& v) {
  try {
    return v.IsEmpty() || v.IsNull() ? std::string() : v.ToString();
  } catch (const ComError& e) {
    // Only a failed conversion reads as no text; other errors go on to the caller.
    if (!com::IsConversionFailure(e)) throw;
    return {};
  }
}

double NumberOf(const Variant& v) {
  try {
    return v.IsEmpty() || v.IsNull() ? 0.0 : v.ToDouble();
  } catch (const ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return 0.0;
  }
}

std::string PrimaryOperation(const std::shared_ptr<com::Object>& toolDb, const std::string& table) {
  if (!toolDb) return {};
  try {
    // The second argument is an output: Invoke writes the operation's name into it, so it is read
    // from the list after the call.
    std::vector<Variant> args{Variant(table), Variant(std::string())};
    toolDb->Invoke("GetPrimaryOpByTable", com::InvokeKind::Method, args);
    return TextOf(args[1]);
  } catch (const std::exception& e) {
    DisplayReadFailed(e);
    return {};  // a database that cannot tell: the calculator opens on its own defaults
  }
}

}  // namespace

void OpenFeedSpeedCalculator(const std::shared_ptr<jobstore::NcJobStore>& store) {
  const auto toolDb = CreateByClsid(jobstore::kToolDbClsid);
  if (toolDb) {
    try {
      toolDb->Call("OpenDefaultDataBase");
    } catch (const std::exception& e) {
      // Without the database the calculator opens on its own defaults, which the user edits
      // there; nothing is computed from them here.
      NoteFailure("The tool database could not be opened", e);
    }
  }
  // Units system 1 is inches; every other value is treated as millimetres.
  const bool inch = GetStoreUnitsSystem() == 1;
  const std::string unit = inch ? "in" : "mm";

  std::string partMaterial = "Stainless steels, Martensitic";
  double hardness = 200, blankWidth = 5;
  jobstore::CAMPartPtr part;
  try {
    part = store ? store->GetSelectedPart() : nullptr;
  } catch (const ComError& e) {
    // The calculator opens on its default material.
    DisplayReadFailed(e);
  }
  // A selected part replaces all three defaults together. A blank width that reads as 0 is dealt
  // with in the turning case below.
  if (part) {
    partMaterial = TextOf(part->GetPropertyByName("CAM_Material"));
    hardness = NumberOf(part->GetPropertyByName("CAM_Hardness"));
    blankWidth = NumberOf(part->GetPropertyByName("CAM_PartBlankBodyWidth"));
  }

  std::string operation, toolMaterial;
  double diameter = 0, feedPerTooth = 0;
  int32_t teeth = 1;
  jobstore::CAMToolPtr tool;
  try {
    if (store)
      if (const auto toolSet = store->GetToolSet()) tool = toolSet->GetSelectedTool();
  } catch (const ComError& e) {
    // The calculator opens on its default tool.
    DisplayReadFailed(e);
  }
  if (tool) {
    diameter = common::calcGetToolDiameter(tool.get());
    toolMaterial = common::calcGetToolMaterial(tool.get());
    const std::string toolUnit = TextOf(tool->GetPropByName("Measure"));
    // A 0.5 in tool in a millimetre job becomes 12.7; a 25.4 mm tool in an inch job becomes 1. Any
    // other unit text leaves the diameter as stored.
    if (toolUnit == "in" && !inch) diameter *= 25.4;
    if (toolUnit == "mm" && inch) diameter /= 25.4;
    operation = PrimaryOperation(toolDb, TextOf(tool->GetPropByName("CAM_ToolDBTable")));
    if (operation == "Threading") {
      // A pitch that is missing, 0 or not finite would divide by zero: no feed per tooth.
      const double pitch = NumberOf(tool->GetPropByName("CAM_ToolPitch"));
      if (std::isfinite(pitch) && pitch != 0) {
        // An inch tool's pitch counts threads per inch, so 20 gives 1 / 20 = 0.05 in or 25.4 / 20
        // = 1.27 mm. Otherwise the pitch is itself a length in millimetres, and 1.5 stays 1.5 mm
        // or becomes about 0.059 in.
        if (toolUnit == "in")
          feedPerTooth = inch ? 1.0 / pitch : 25.4 / pitch;
        else
          feedPerTooth = inch ? pitch / 25.4 : pitch;
      }
      // A pitch very close to 0 passes the test above and can still overflow the division.
      if (!std::isfinite(feedPerTooth)) feedPerTooth = 0;
    } else if (!operation.empty() && operation != "Drilling" && operation != "Reaming") {
      // Threading, drilling and reaming keep the single tooth set at the start.
      teeth = static_cast<int32_t>(NumberOf(tool->GetPropByName("Flutes_#")));
    }
    // In turning the diameter is the workpiece's, not the tool's: the blank's width, or 5 in or
    // 100 mm when that is not positive.
    if (operation == "Turning") diameter = blankWidth > 0 ? blankWidth : (inch ? 5 : 100);
  }
  // Reached without a tool, and also when the database names no operation for the tool's table.
  // The tool's own diameter and material are then replaced too, so that the four values fit
  // together.
  if (operation.empty()) {
    toolMaterial = "HSS";
    teeth = 4;
    operation = "End milling";
    diameter = inch ? 1 : 10;
  }
  // Turning takes a fixed cut of 0.1 in or 1 mm; other operations start at the full tool diameter.
  const double radialDepth = operation == "Turning" ? (inch ? 0.1 : 1.0) : diameter;

  const auto calculator = CreateByClsid(ncfeedcalc::kCalculatorClsid);
  if (!calculator) return;
  // Exec takes its arguments by position, so the order must stay. The diameter is passed twice, as
  // the seventh and the eleventh.
  std::vector<Variant> args{Variant(0.75),         Variant(int32_t{1}), Variant(int32_t{0}),
                            Variant(unit),         Variant(operation),  Variant(toolMaterial),
                            Variant(diameter),     Variant(teeth),      Variant(partMaterial),
                            Variant(hardness),     Variant(diameter),   Variant(radialDepth),
                            Variant(feedPerTooth), Variant(0.0),        Variant(0.0),
                            Variant(0.0),          Variant(0.0)};
  try {
    calculator->Invoke("Exec", com::InvokeKind::Method, args);
  } catch (const std::exception& e) {
    // The calculator the user asked for did not open: they read why. Nothing is thrown
    // into the palette's command.
    ui::MessageBox("The feed and speed calculator cannot open: " + com::CauseText(e),
                   PanelText(text::kCamCaption), ui::Buttons::OK, ui::Icon::Warning);
  }
}

}  // namespace ncpanel
