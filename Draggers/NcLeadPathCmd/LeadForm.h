#pragma once
// The "In/Out Lead Style" form as the command asks it: the lead style (a line by length
// and angle, or an arc by distance and radius), the tool diameter, lead-in, lead-out and
// mirror. The window program builds the form itself (forms/); the command asks the message
// sink in force, which the scripted driver answers in tests. What the user confirmed is
// shown again at the next showing, for as long as the library is loaded.
#include <optional>
#include <string>
#include <vector>

#include "LeadGeometry.h"
#include "MessageSink.h"

namespace leadcmd {

inline constexpr const char* kFormName = "Form1";
// Object names of the form's inputs.
inline constexpr const char* kToolDiameterBox = "ToolDiameter";
inline constexpr const char* kStyleGroup = "LeadStyle";
inline constexpr const char* kLineOption = "LineInOut";
inline constexpr const char* kArcOption = "RadiusInOut";
inline constexpr const char* kLengthBox = "LLenght";
inline constexpr const char* kAngleBox = "LAngle";
inline constexpr const char* kDistanceBox = "RDistance";
inline constexpr const char* kRadiusBox = "RRadius";
inline constexpr const char* kLeadInCheck = "AddLeadIn";
inline constexpr const char* kLeadOutCheck = "AddLeadOut";
inline constexpr const char* kMirrorCheck = "MirrorLeadInOut";
// The angle box takes degrees from 0 to 90.
inline constexpr double kMaxAngleDegrees = 90;

// What the form shows: its texts and ticks.
struct LeadFormValues {
  std::string toolDiameter = "0.5", length = "1.0", angle = "45.0", distance = "1.0", radius = "0.5";
  bool line = true, leadIn = true, leadOut = true, mirror = false;
};

// The form's check at OK, on the chosen style's boxes and the tool diameter: each must be a
// number the reader takes as typed and greater than 0 (the angle from 0 to 90), else the
// refusal names the box; then an arc radius greater than its distance is refused with
// "Distance must be more then Radius".
ui::FormRefusal CheckLeadFields(const std::vector<ui::FormField>& fields);

ui::FormRequest LeadFormRequest(const std::string& unitName, const LeadFormValues& shown);

// Shows the form with what was confirmed last. OK: `style` takes the tool diameter, the
// chosen style with its two values (the other style's values stay) and the three ticks,
// the form remembers what it showed, and true. Cancel: nothing changes, false.
bool AskLeadStyle(const std::string& unitName, LeadStyle& style);

// The values the form shows at its first showing: what it shows again once the library is
// loaded anew (tests).
void ForgetLeadForm();

}  // namespace leadcmd
