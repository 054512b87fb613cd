/*
 * Holds the editor's context menu captions under fixed numbers and looks them up through lingo,
 * putting the whole table in place once, before the first lookup, even when threads race for it.
 */
#include "EditorTexts.h"

#include <iterator>
#include <mutex>

#include "Lingo.h"

namespace nceditor {

namespace {
constexpr const char* kComponent = "NcProgramEditor";
constexpr lingo::Entry kStrings[] = {
    {201, "Undo\tCtrl+Z"}, {202, "Copy\tCtrl+C"}, {203, "Paste\tCtrl+V"},
    {204, "Cut\tCtrl+X"},  {205, "Clear"},
};
}  // namespace

void RegisterEditorTexts() {
  static std::once_flag once;
  std::call_once(once, [] { lingo::RegisterStrings(kComponent, kStrings, std::size(kStrings)); });
}

std::string EditorText(int id) {
  RegisterEditorTexts();
  return lingo::LoadLangString(kComponent, id);
}

}  // namespace nceditor
