#pragma once
// The "Offset Parameters" form as the command asks it: the offset distance and the corner
// mode. The window program builds the form itself (forms/); the command only asks the
// message sink in force, which the scripted driver answers in tests.
#include <optional>
#include <string>
#include <vector>

#include "MessageSink.h"
#include "Variant.h"

namespace offsetcmd {

// How the corners of an offset are joined; the numbers are those the offset takes.
enum class CornerMode { Straight = 0, Rounded = 1 };

struct OffsetParameters {
  double value = 0;
  CornerMode corner = CornerMode::Rounded;
};

inline constexpr const char* kFormName = "Form1";
inline constexpr int32_t kFormHelpId = 38;
// The smallest and the largest offset the form accepts (no drawing reaches further).
inline constexpr double kLeastOffset = 1e-8, kLargestOffset = 1e6;
// Object names of the form's inputs.
inline constexpr const char* kValueBox = "ToolRadius";
inline constexpr const char* kCornerGroup = "Corner";
inline constexpr const char* kStraightOption = "Staright";
inline constexpr const char* kRoundedOption = "Rounded";

// The form's check at OK, each refusal titled 113: a text that is no number (134), a value
// below kLeastOffset (130), one above kLargestOffset (the property editor's range, 135).
ui::FormRefusal CheckOffsetFields(const std::vector<ui::FormField>& fields);

// The request: "0.25" in the value box, `corner` chosen, the unit and the captions.
ui::FormRequest OffsetFormRequest(const std::string& unitName, CornerMode corner);

// Shows the form; the parameters when it was left with OK, nothing when cancelled.
std::optional<OffsetParameters> AskOffsetParameters(const std::string& unitName, CornerMode shown);

}  // namespace offsetcmd
