/*
 * Holds the palette's built-in texts in one constant table and serves them by number through the
 * lingo library. The first PanelText call registers the table under the component name, and that
 * call and later ones then ask lingo for the text, so no caller has to set anything up first.
 */
#include "PanelTexts.h"

#include <iterator>
#include <mutex>

#include "Lingo.h"

namespace ncpanel {

namespace {

// Rows pair a number with its text, and std::size supplies the count, so a new row needs no other
// change here. The placeholders bind whoever formats the text: kTimeFormat, for example, takes
// three integers and kToolKey an integer and then a string, so a changed text must keep their kind
// and order.
constexpr lingo::Entry kTexts[] = {
    {text::kOperationLabel, "Operation-%s"},
    {text::kToolLabel, "Tool %s"},
    {text::kCriterionPart, "Part"},
    {text::kCriterionTool, "Tool"},
    {text::kCriterionOperation, "Operation"},
    {text::kNone, "None"},
    {text::kLoadDesktop, "Do you want to load Kelvor CAM default desktop configuration?"},
    {text::kCamCaption, "Kelvor CAM"},
    {text::kUnknownError, "Unknown error"},
    {text::kFileCannotBeCreated, "File \"%s\"\n cannot be created."},
    {text::kApplyGCodeChanges, "Apply G-code Changes"},
    {57790, "Unknown"},
    {57791, "G-code"},
    {57792, "M-code"},
    {57793, "Coordinates"},
    {57794, "Command parameters"},
    {57795, "Comments"},
    {text::kGCodeFilter, "G-Code text files(*.txt)|*.txt|All files(*.*)|*.*||"},
    {text::kDesktopLoaded, "Kelvor CAM default desktop configuration will be loaded."},
    {text::kScanBlocks, "Scan CAM Blocks ..."},
    {text::kScanningBlock, "Scanning CAM Block - (%d of %d)"},
    {text::kTimeFormat, "%dh:%02dm:%2ds"},
    {57769, "\"%s\" Time - %s"},
    {57770, "\"%s\" Summary Time - %s"},
    {text::kToolKey, "T%d - %s"},
    {text::kModify, "Modify"},
    {text::kModifyNamed, "Modify %s"},
    {text::kRenameBlockSet, "Rename BlockSet"},
    {text::kModifyOperationName, "Modify Operation Name"},
    {57810, "Plunge|Zig-Zag|\nPlunge|Zig-Zag|"},
    {57811,
     "Spiral|Horizontal Zig-Zag|Vertical Zig-Zag|\nSpiral|Horizontal Zig-Zag|Vertical Zig-Zag|"},
    {57812, "Return To Start|Reverse Tool Path|\nReturn To Start|Reverse Tool Path|"},
    {57813, "Climb Milling|Conventional|\nClimb Milling|Conventional|"},
    {57817, "Left-Handled|Right-Handled|\nLeft-Handled|Right-Handled|"},
    {57818, "No|Yes|\nNo|Yes|"},
    {57819, "Internal|External|\nInternal|External|"},
    {57820, "Left Hand|Right Hand|\nLeft Hand|Right Hand|"},
    {57821, "Normal|Reverse|\nNormal|Reverse|"},
    {57822, "Turn|Face|\nTurn|Face|"},
    {57823, "Straight|Gradual|\nStraight|Gradual|"},
};

}  // namespace

std::string PanelText(int32_t id) {
  static std::once_flag once;
  // Registration has to come before the lookup below. call_once lets one thread register while
  // others wait, and if registering throws, the next call tries again. The table has static
  // storage, so it lasts as long as the program.
  std::call_once(once, [] { lingo::RegisterStrings(kPanelComponent, kTexts, std::size(kTexts)); });
  return lingo::LoadLangString(kPanelComponent, id);
}

}  // namespace ncpanel
