#pragma once
// The pictures a command shows the user: its cursors, its local-menu strip and its toolbar
// button. They are line drawings shipped in the CAM folder under
// "Pictures/Commands/<component>/" (cursor<N>.svg, menu<N>.svg, toolbar.svg).
#include <filesystem>

#include "CommandTable.h"
#include "HostWindows.h"

namespace cmdkit {

// The drawing of one picture of a command's component ("cursor101", "toolbar" ...).
std::filesystem::path CommandPictureFile(const std::string& component, const std::string& name);

// Registers with the host every picture of the table that is shipped; one that is missing
// stays unregistered, so the window shows its plain stand-in (a cross-hair, the caption).
void RegisterCommandPictures(host::HostWindows& windows, const CommandTable& table);

}  // namespace cmdkit
