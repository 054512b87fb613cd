/*
 * Holds the English texts that the operation sheets and pages look up by number, and adds them to
 * the component's string table once per process. Some entries double as property names:
 * COSZParamsDrPage passes T(57482), T(57484) and others to ReadProperty, so rewording "Depth" or
 * "RapidZPlane" changes which property is read and written, not only a label. In the texts with
 * two %s, the placeholders are filled by position, so their order has to stay.
 */
#include "OpPanelTexts.h"

#include <mutex>

#include "OpDialogsTexts.h"

namespace opdialogs {

namespace {

// clang-format off
const lingo::Entry kPanelTexts[] = {
    {57358, "Please enter a number"},
    {57369, "This value should be positive !"},
    {57372, "Enter correct value of ClearZPlane."},
    {57373, "Enter correct value of Rapid Z Plane."},
    {57374, "Enter correct value of Final Z Bottom/Depth."},
    {57375, "Enter correct value of Top Of Material."},
    {57376, "Enter correct value of Depth/Pass."},
    {57377, "Rapid Z Plane cannot be less than Clear Z Plane"},
    {57379, "Clear Z Plane cannot be less than Material Z Top"},
    {57381, "Material Z Top cannot be less than Final Z Bottom"},
    {57383, "Depth / Pass cannot be more than Depth."},
    {57460, "Recalculate"},
    {57482, "Clear Z Plane"}, {57483, "Top Of Material"}, {57484, "Depth"},
    {57485, "Speed"}, {57486, "Feed"}, {57489, "Depth/Pass"},
    {57538, "RapidZPlane"}, {57539, "Move Z Plane"},
    {239, "Path Milling Setup"}, {288, "Text Milling Setup"}, {32858, "Tool Moving Setup"},
    {289, "Chain-Offset Milling Setup"}, {290, "Pocket Milling Setup"},
    {32857, "Side Milling Setup"},
    {240, "Drilling Setup"}, {285, "Boring Setup"}, {286, "Tapping Head Setup"},
    {287, "Tapping Setup"}, {32856, "Thread Milling Setup"},
    {57348, "Lathe Turning Setup"}, {57349, "Lathe Grooving Setup"},
    {57350, "Lathe Part Off Setup"}, {57351, "Lathe Drilling Setup"},
    {57352, "Lathe Threading Setup"},
    // Texts of our own.
    {58020, "The operation has no property \"%s\"; nothing was written."},
    {58021, "General"}, {58022, "Z Parameters"}, {58023, "Tool Path"}, {58024, "Feed / Speed"},
    {58025, "Operation Parameters"},
    {58026, "%s cannot open: the operation has no property \"%s\"."},
    {58027, "%s cannot open: the operation's \"%s\" holds no value it can use."},
    {58028, "%s cannot open: its page \"%s\" could not be filled."},
    {58029, "%s stopped and its values were not taken: %s"},
};
// clang-format on

}  // namespace

void RegisterPanelTexts() {
  RegisterTexts();
  static std::once_flag once;
  // RunOperationSheet comes here for each sheet it opens, so the flag keeps the table from being
  // added twice. If the registration throws, the flag stays unset and the next call tries again.
  std::call_once(once,
                 [] { lingo::RegisterStrings(kComponent, kPanelTexts, std::size(kPanelTexts)); });
}

}  // namespace opdialogs
