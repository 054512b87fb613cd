#pragma once
// The tapping-head engine's one form on Qt: the feed and speed that would fit the tap's
// pitch, which the engine's check asks the message sink to show. Only the window program
// links this; the engine itself has no display.
namespace taphead {

// Registers "Form1" of the component "NcTapHead" with the window's forms.
void RegisterNcTapHeadForms();

}  // namespace taphead
