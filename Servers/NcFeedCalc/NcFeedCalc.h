#pragma once
// The feeds-and-speeds calculator component: the class "NcFeedCalc.FSPCalculator.1" (its
// interface _Calculator and ids are shared in NcToolDbUi.h), its registration and texts.
#include <cstdint>
#include <functional>
#include <string>

#include "NcToolDbUi.h"

namespace ncfeedcalc {

inline constexpr const char* kComponent = "NcFeedCalc";
// Texts of the component's string table.
inline constexpr int32_t kStrDefaultPartMaterial =
    106;  // "Free-machining stainless steels, Austenitic"
inline constexpr int32_t kStrHss = 112;
inline constexpr int32_t kStrCoatedCarbide = 122;
inline constexpr int32_t kStrCeramic = 123;
inline constexpr int32_t kStrCarbide = 125;
inline constexpr int32_t kStrNoCuttingData = 130;  // "no cutting data for %s, %s"
inline constexpr int32_t kStrNoDialog = 131;

class CFeedSpeedCalc;
// The dialog path of Exec: the dialog runs on a calculation filled from the caller's values,
// with the operation type, the second one and the one-only flag; true when the user pressed
// OK (the calculation then holds the results and `toolMaterial` the shown tool material).
using CalculatorDialogRunner = std::function<bool(
    CFeedSpeedCalc& calc, const std::string& operationType, const std::string& secondOperationType,
    bool oneOnly, std::string& toolMaterial)>;
// Installs the runner (the dialog, or a test's); the one it replaces. Without one the
// dialog path fails with "the calculator dialog is not available in this program".
CalculatorDialogRunner SetCalculatorDialogRunner(CalculatorDialogRunner runner);

// Registers the calculator under its ProgID, version-independent ProgID and class id, and
// the component's texts.
void RegisterNcFeedCalc();

}  // namespace ncfeedcalc
