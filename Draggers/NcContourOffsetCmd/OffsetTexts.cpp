/*
 * Maps the command's text numbers to their English wording and serves them through one lookup
 * function.
 */
#include "OffsetTexts.h"

#include <array>

#include "Texts.h"

namespace offsetcmd {

namespace {

// The numbers must stay in step with the constants in `text`, and the array size with the entries.
// The two %s of 135 are filled in order, the least offset first, then the largest.
constexpr std::array<lingo::Entry, 29> kEnglish = {{
    {101, "CAMCreateOffset"},
    {102, "Kelvor CAM works only in the Modal space"},
    {103, "CAM Create Offset Curve"},
    {108, "Select a contour"},
    {109, "&CAM|&Contours|&Offset"},
    {110, "&Offset"},
    {111, "Create CAM Contour Offset"},
    {112, "Offset can not be created from selected contour."},
    {113, "CAMOffsetContour"},
    {114, "Select next contour or Finish"},
    {116, "Click Directional Point"},
    {117, "One Step Back"},
    {118, "Show Offset Parameters Page"},
    {119, "Finish Create Offset"},
    {120, "Cancel"},
    {122, "Offset Curves"},
    {123, "Offset Parameters"},
    {124, "&Offset Value"},
    {125, "Corner Offset"},
    {126, "&Straight"},
    {127, "&Rounded"},
    {128, "Ok"},
    {129, "MS Sans Serif"},
    {130, "OffsetValue must be more than Zero"},
    {131, "8.25"},
    {132, "Offset Value"},
    {133, "0.25"},
    {134, "Please enter correct value."},
    {135, "Please enter a value between %s and %s"},
}};

}  // namespace

// Looked up at each call under the component's name, with the English table passed along as the
// built-in wording.
std::string Text(int32_t id) { return cmdkit::Texts(kComponent, kEnglish).Text(id); }

}  // namespace offsetcmd
