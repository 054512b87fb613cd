#pragma once
// The lead command's one form on Qt: "In/Out Lead Style", which the command asks the
// message sink for. Only the window program links this; the command itself has no display.
namespace leadcmd {

// Registers "Form1" of the component "NcLeadPathCmd" with the window's forms.
void RegisterNcLeadPathForms();

}  // namespace leadcmd
