// The English texts of the drilling command.
#include "DrillingTexts.h"

#include <array>

#include "Lingo.h"
#include "Texts.h"

namespace drillingcmd {

namespace {

// Holds the English wording under fixed numbers and serves it in two ways: by direct lookup and
// through lingo. Text and RegisterTexts both read this one table under the same component name, so
// a changed wording reaches both. The numbers are the keys used by the text constants and
// kHoleTexts, and they have a gap at 122. The array size is written out, so a new entry means
// raising 25 as well.
constexpr std::array<lingo::Entry, 25> kEnglish = {{
    {102, "CAM Drilling Tool"},
    {103, "&CAM|&Functions|&Drilling"},
    {104, "&Drilling"},
    {105, "CAM Functions"},
    {106, "Start Drilling function"},
    {107, "Sorry, Not Implemented yet"},
    {108, "Define hole center"},
    {109, "Drilling Setup"},
    {110, "One Step Back"},
    {111, "Finish"},
    {112, "Cancel"},
    {113, "Operation-1"},
    {114, "#CoordinateOffset1"},
    {115, "Current Tool - "},
    {116, " can't perform Drilling function"},
    {117, "Can't perform operation. Please check parameters in the Inspector Bar"},
    {118, "Speed value must be more than Zero."},
    {119, "Please, check parameters."},
    {120, "NcDrilling function cannot be performed."},
    {121, "Feed value must be more than Zero."},
    {123, "Rapid Z Plane must be more than Material Z Top."},
    {124, "Clear Z Plane must be more than Material Z Top."},
    {125, "Material Z Top must be more than Depth."},
    {126, "Failed to connect to the drawing's events"},
    {127, "CAM Drilling"},
}};

}  // namespace

// Makes a short-lived lookup over the table on each call and returns the text as a string of its
// own.
std::string Text(int32_t id) { return cmdkit::Texts(kComponent, kEnglish).Text(id); }

// Passes a pointer and a count; the table has static storage, so the pointer stays valid after the
// call.
void RegisterTexts() { lingo::RegisterStrings(kComponent, kEnglish.data(), kEnglish.size()); }

}  // namespace drillingcmd
