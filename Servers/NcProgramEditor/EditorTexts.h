#pragma once
// The editor's texts, by number, under "NcProgramEditor".
#include <string>

namespace nceditor {

void RegisterEditorTexts();
std::string EditorText(int id);

}  // namespace nceditor
