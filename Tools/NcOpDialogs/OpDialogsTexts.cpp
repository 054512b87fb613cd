#include "OpDialogsTexts.h"

#include <mutex>

namespace opdialogs {

namespace {

// clang-format off
const lingo::Entry kTexts[] = {
    {101, "Kelvor CAM setup"},
    // The nine commands: name, caption, category, prompt, tool tip.
    {280, "&CAM|Start CAM &Job..."}, {281, "Start CAM &Job..."}, {282, "CAMSettings"},
    {283, "Start CAM Job and run CAM Setup Wizard"}, {284, "Start CAM Job..."},
    {221, "&CAM|&Settings|Setup &Wizard..."}, {222, "Setup &Wizard..."}, {223, "CAMSettings"},
    {224, "CAM Setup Wizard"}, {225, "CAM Setup Wizard"},
    {206, "&CAM|&Settings|   &Machine Setup"}, {207, "   &Machine Setup"}, {208, "CAMSettings"},
    {209, "Edit CAM Machining settings"}, {210, "CAM Machining Setup"},
    {201, "&CAM|&Settings|   &G-Code Generation Setup"}, {202, "   &G-Code Generation Setup"},
    {203, "CAMSettings"}, {204, "Edit CAM G-code Generation settings"},
    {205, "G-Code Generation Setup"},
    {211, "&CAM|&Settings|   &Tool Set Setup"}, {212, "   &Tool Set Setup"}, {213, "CAMSettings"},
    {214, "Edit CAM Tool Set settings"}, {215, "CAM Tool Set Setup"},
    {216, "&CAM|&Settings|   &Part Setup"}, {217, "   &Part Setup"}, {218, "CAMSettings"},
    {219, "Edit CAM Part settings"}, {220, "CAM Part Setup"},
    {233, "&CAM|&Settings|   3&D Modeling Setup"}, {234, "   3&D Modeling Setup"},
    {235, "CAMSettings"}, {236, "Edit CAM 3D Modeling settings"}, {237, "CAM 3D Modeling Setup"},
    {500, "&Help|Abou&t Kelvor CAM Help"}, {501, "Abou&t Kelvor CAM"}, {502, "CAMSettings"},
    {503, "About Kelvor CAM"}, {504, "About Kelvor CAM"},
    {228, "&Help|&Kelvor CAM Help"}, {229, "&Kelvor CAM Help"}, {230, "CAMSettings"},
    {231, "Kelvor CAM Help"}, {232, "Kelvor CAM Help"},
    {227, "Kelvor CAM Setup"},
    {306, "Feed/Speed calculation unavailable for this tool."},
    {57346, "Feed/Speed values should not exceed max values from machine setup."},
    {57404, "Tool Number \"%d\" already exists.\n Please, enter unique number."},
    {57452, "CAM 3D Model Setup"},
    {57453, "CAM G-Code Setup"},
    {57456, "CAM Machining Setup"},
    {57457, "CAM Part(s) Setup"},
    {57458, "CAM Tool Setup"},
    {57459, "CAM Wizard"},
    {226, "Kelvor CAM Setup Wizard"},
    {57496, "General"}, {57497, "Machine"}, {57498, "Part"}, {57499, "Tool Setup"},
    {57500, "G-Code"}, {57501, "3D Modeling"},
    {57462, "Metric"}, {57473, "English"},
    {57471, "You are currently working with   %s   unit system of measurement."},
    {57472, "Kelvor CAM will use  %s  units as the default system of measurement for this file.\nIf your controller supports both English and Metric input, you can switch between each mode by specifying the appropriate command during coding operations."},
    {57448, "in"}, {57449, "mm"}, {57450, "IPM"}, {57451, "MMPM"},
    {57474, "Rapid  &XY Feed :"}, {57475, "Max  XY Feed :"}, {57476, "X&Y Feed Override :"},
    {57477, "&Rapid Feed :"}, {57478, "&Max Feed"}, {57479, "&Feed Override"},
    {57480, "&Width :"}, {57481, "&Diameter"},
    {57504, "Register"},
    {57534, "Hidden Line"},
    {57535, "Brinell"}, {57536, "Rockwell"},
    {57440, "&CAM|&Settings|   &CNC Setup"},
    {58006, "Please enter correct value."},
    {58007, "Machine Registers :"},
    {58008, "Enter a hardness between %g and %g."},
    {58010, "- General -"}, {58011, "- Machine -"}, {58012, "- Part -"}, {58013, "- G-Code -"},
    {58014, "- 3D Modeling -"},
    {57407, "&CAM|Start CAM &Job..."},
    {57408, "&CAM|&Settings|Setup &Wizard..."},
    {57409, "&CAM|&Settings|   &Machine Setup"},
    {57410, "&CAM|&Settings|   &G-Code Generation Setup"},
    {57411, "&CAM|&Settings|   &Tool Set Setup"},
    {57412, "&CAM|&Settings|   &Part Setup"},
    {57413, "&CAM|&Settings|   3&D Modeling Setup"},
    {57414, "&CAM|&G-code|&Send from file (RS232)"},
    {57415, "&CAM|&G-code|&Receive to file (RS232)"},
    {57416, "&CAM|&G-code|Se&nd from file in binary mode (RS232)"},
    {57417, "&CAM|&G-code|Re&ceive to file in binary mode (RS232)"},
    {57418, "&CAM|&G-code|Sa&ve"},
    {57419, "&CAM|&G-code|L&oad"},
    {57420, "&CAM|&Functions|&Drilling"},
    {57421, "&CAM|&Functions|Tapping &Head"},
    {57422, "&CAM|&Functions|&Boring"},
    {57423, "&CAM|&Functions|Te&xt Milling"},
    {57424, "&CAM|&Functions|&Pocket Milling"},
    {57425, "&CAM|&Functions|&Tapping"},
    {57426, "&CAM|&Functions|Path &Milling"},
    {57427, "&CAM|Si&mulations|Simul&ator"},
    {57428, "&CAM|&Functions|&Side Milling"},
    {57429, "&CAM|&Contours|&Join Polyline"},
    {57430, "&CAM|&Contours|&Direction and Entry Point"},
    {57431, "&CAM|&Functions|Tool Mo&ving"},
    {57432, "&CAM|&Contours|&Offset"},
    {57433, "&CAM|&Contours|&Add Lead In/Lead Out"},
    {57434, "&CAM|&Contours|&By Chain"},
    {57435, "&CAM|&Functions|Offset Co&pying"},
    {57436, "&CAM|Si&mulations|&Selector"},
    {57437, "&CAM|&Functions|Th&read Milling"},
    {57438, "&CAM|&Functions|&Chain-Offset Milling"},
    {57439, "&CAM|&Contours|By &Pick"},
    {57441, "&CAM|&Functions|Lathe &Turning"},
    {57442, "&CAM|&Functions|Lathe &Groove"},
    {57443, "&CAM|&Functions|Lathe &PartOff"},
    {57444, "&CAM|&Functions|Lathe &Drilling"},
    {57445, "&CAM|&Functions|Lathe T&hreading"},
    {57446, "&CAM|&Contours|&Lathe Polyline"},
    {57447, "&CAM|&Contours|&Edit Lathe Polyline"},
    {57454, "CAMDNC"},
    {57455, "CAMSettings"},
    {58000, "There is no active drawing."},
    {58001, "The CNC setup could not be started."},
    {58002, "The job has no machine yet. Run Start CAM Job or Machine Setup first."},
    {58003, "These settings could not be written:"},
    {58004, "About Kelvor CAM"},
    {58005, "Kelvor CAM Version " KCAM_VERSION},
};
// clang-format on

}  // namespace

void RegisterTexts() {
  static std::once_flag once;
  std::call_once(once, [] { lingo::RegisterStrings(kComponent, kTexts, std::size(kTexts)); });
}

std::string Text(int32_t id) {
  RegisterTexts();
  return lingo::LoadLangString(kComponent, id);
}

int ResMessageBox(int32_t id, uint32_t style) {
  return ui::MessageBoxStyle(Text(id), Text(str::kSetupCaption), style);
}

int ShowMessage(const std::string& text, uint32_t style) {
  return ui::MessageBoxStyle(text, Text(str::kSetupCaption), style);
}

}  // namespace opdialogs
