#pragma once
// The tapping engine's one form on Qt: the recommendation of a feed and speed that fit the
// tap's pitch, which the engine's check asks the message sink to show. Only the window
// program links this; the engine itself has no display.
namespace tapping {

// Registers "Form1" of the component "NcTapping" with the window's forms.
void RegisterNcTappingForms();

}  // namespace tapping
