#pragma once
// The offset command's one form on Qt: "Offset Parameters", the offset distance and the
// corner mode, which the command asks the message sink for. Only the window program links
// this; the command itself has no display.
namespace offsetcmd {

// Registers "Form1" of the component "NcContourOffsetCmd" with the window's forms.
void RegisterNcContourOffsetForms();

}  // namespace offsetcmd
