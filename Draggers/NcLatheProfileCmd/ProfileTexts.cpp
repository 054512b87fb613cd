/*
 * Keeps the command's English texts in a numbered table and looks them up for the menu, the
 * prompts, the properties and the entry panel.
 */
#include "ProfileTexts.h"

#include <array>

#include "Texts.h"

namespace lathepoly {

namespace {

// The numbers must agree with the constants in namespace text; gaps such as 112 to 116 are simply
// unused. The size 37 is part of the type: an extra entry fails to compile, while a missing one
// leaves a blank entry at the end.
constexpr std::array<lingo::Entry, 37> kEnglish = {{
    {101, "Setup Lathe Polyline contour"},
    {102, "Segment type:"},
    {103, "Line"},
    {104, "Arc CW"},
    {105, "Arc CCW"},
    {106, "Radius :"},
    {107, "Sharp Arc"},
    {108, "Back"},
    {109, "Add"},
    {110, "Finish"},
    {111, "Hide"},
    {117, "Define position for the first point of the Line segment"},
    {118, "Define position for the next point of the Line segment"},
    {119, "Define position for the first point and radius of the CW Arc segment"},
    {120, "Define position for the next point and radius of the CW Arc segment"},
    {121, "Define position for the first point and radius of the CCW Arc segment"},
    {122, "Define position for the last point and radius of the CCW Arc segment"},
    {123, "Unknown tool state"},
    {125, "&CAM|&Contours|&Lathe Polyline"},
    {126, "Lathe Polyline"},
    {127, "Create CAM Lathe Polyline contour"},
    {128, "Lathe Polyline Contour"},
    {131, "Add Next Point"},
    {132, "One Step Back"},
    {133, "Hide dialog box"},
    {134, "Polyline Setup"},
    {136, "Line Segment"},
    {137, "Add Line Segment"},
    {138, "CW Arc Segment"},
    {139, "Add CW Arc Segment"},
    {140, "CCW Arc Segment"},
    {141, "Add CCW Arc Segment"},
    {142, "Sharp/Obtuse Arc Segment"},
    {143, "Add Sharp/Obtuse Arc Segment"},
    {144, "Create Contour"},
    {145, "Cancel"},
    {146, "Radius"},
}};

}  // namespace

// For example, Text(146) gives "Radius", the name under which the tool property is stored, unless
// a language file replaces it.
std::string Text(int32_t id) { return cmdkit::Texts(kComponent, kEnglish).Text(id); }

}  // namespace lathepoly
