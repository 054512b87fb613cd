// The English texts of the path milling command.
#include "MillingTexts.h"

#include <array>

#include "Lingo.h"
#include "Texts.h"

namespace millingcmd {

namespace {

// The numbers must match the constants in namespace text. The size is written by hand: an entry
// too many does not compile, while one too few leaves a zeroed entry at the end, so change both
// together. The blanks at the end of 117 and the start of 118 belong to the text, because the tool
// is named between them.
constexpr std::array<lingo::Entry, 32> kEnglish = {{
    {102, "CAM Path Milling"},
    {103, "Add LeadIn"},
    {104, "Add LeadOut"},
    {105, "Click contour for milling"},
    {106, "CAM Milling Tool"},
    {107, "&CAM|&Functions|Path &Milling"},
    {108, "Path &Milling"},
    {109, "CAM Functions"},
    {110, "Start Path Milling function"},
    {113, "NcMilling function cannot be performed."},
    {114, "Click Finish or Cancel"},
    {115, "Delete LeadIn"},
    {116, "Delete LeadOut"},
    {117, "Current Tool - "},
    {118, " can't perform Milling function"},
    {119, "Can't perform operation. Please check parameters in the Inspector Bar"},
    {120, "Path Milling Setup"},
    {121, "One Step Back"},
    {122, "Redirect Segment"},
    {123, "Mirror LeadIn"},
    {124, "Mirror LeadOut"},
    {125, "Finish"},
    {126, "Cancel"},
    {131, "Speed value must be more than Zero."},
    {132, "Please, check parameters."},
    {133, "Feed value must be more than Zero."},
    {134, "Z Feed value must be more than Zero."},
    {135, "Rapid Z Plane must be more than Material Z Top."},
    {136, "Clear Z Plane must be more than Material Z Top."},
    {137, "Material Z Top must be more than Depth."},
    {138, "Failed to connect to the drawing's events"},
    {140,
     "The operation cannot be performed for this contour because \"Auto Add Constraints\" button "
     "is "
     "active.\nYou can toggle \"Auto Add Constraints\" button off, or add constraints to the "
     "selected "
     "graphic, create a CAM contour, and try again."},
}};

}  // namespace

// Builds its lookup object on each call, over the same component name and table that are
// registered below.
std::string Text(int32_t id) { return cmdkit::Texts(kComponent, kEnglish).Text(id); }

// Passes a pointer into the table, which has static storage and so stays valid for the whole run
// of the program.
void RegisterTexts() { lingo::RegisterStrings(kComponent, kEnglish.data(), kEnglish.size()); }

}  // namespace millingcmd
