#pragma once
// The numbers of the texts the hole-family skeleton shows, as one hole command's text table
// gives them. A light header, so that each command's text numbers and this table stand in one
// place.
#include <cstdint>

namespace cmdkit {

// 0 stands for a text the command gives some other way (a fixed text, or the kit's own).
struct HoleTextIds {
  // The menu entry: Description, the menu path, caption and group, and the entry's prompt.
  int32_t description = 0, path = 0, caption = 0, group = 0, prompt = 0;
  // The text of the box of a refused event connection, and the undo step of Finish.
  int32_t connectFailure = 0, undoName = 0;
  // The local menu's entries (setup, one step back, finish, cancel) and the prompt for a centre.
  int32_t setup = 0, stepBack = 0, finish = 0, cancel = 0, pickPrompt = 0;
  // The boxes of a failed check: its footer and title, and the refused tool's prefix, suffix
  // and title.
  int32_t footer = 0, checkTitle = 0, toolPrefix = 0, toolSuffix = 0, toolTitle = 0;
  // The box of a Finish that could not make the operation.
  int32_t failure = 0;
};

}  // namespace cmdkit
