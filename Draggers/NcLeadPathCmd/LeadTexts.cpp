/*
 * Supplies the command's wording by handing the English table and the component's name to the
 * shared text lookup on each call.
 */
#include "LeadTexts.h"

#include <array>

#include "Texts.h"

namespace leadcmd {

namespace {

// The size must match the rows: a 32nd row without raising it does not compile, and a removed row
// leaves an empty entry at the end. %1 marks the place of a value, such as the count of additions
// in 142.
constexpr std::array<lingo::Entry, 31> kEnglish = {{
    {103, "Click Side Point for In/Out Lead"},
    {104, "Select Next Contour or Finish/Cancel from Local Menu"},
    {105, "One Step Back"},
    {106, "Show In/Out Lead Style Page"},
    {107, "Finish"},
    {108, "Cancel"},
    {109, "Select Contour"},
    {112, "Contour Add In/Out Lead"},
    {114, "CAMSideIn/OutPath"},
    {115, "Kelvor CAM works only in the Model space"},
    {116, "CAM Add In/Out Path"},
    {117, "&CAM|&Contours|&Add Lead In/Lead Out"},
    {118, "&Add Lead In/Lead Out"},
    {119, "Add Lead In/Lead Out to CAM contour"},
    {120, "Distance must be more then Radius"},
    {121, "In/Out Lead Style"},
    {122, "Tool &Diameter"},
    {123, "Line Le&ngth"},
    {124, "An&gle"},
    {125, "Di&stance"},
    {126, "&Radius"},
    {127, "&Line in/out"},
    {128, "&Arc in/out"},
    {129, "Add Lead &In"},
    {130, "Add Lead &Out"},
    {131, "&Mirror In-Out Leads"},
    {132, "Ok"},
    {135, "deg"},
    {140, "%1 must be a number greater than zero."},
    {141, "Angle must be a number from 0 to 90 degrees."},
    {142, "%1 lead additions stay in the drawing: later changes lie over them."},
}};

}  // namespace

// The numbers used by callers are the constants in namespace text, so a row's number and its
// constant must change together.
std::string Text(int32_t id) { return cmdkit::Texts(kComponent, kEnglish).Text(id); }

}  // namespace leadcmd
