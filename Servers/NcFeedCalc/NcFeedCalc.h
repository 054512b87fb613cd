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

// Registers the calculator under its ProgID, version-independent ProgID and class id, and
// the component's texts.
void RegisterNcFeedCalc();

}  // namespace ncfeedcalc
