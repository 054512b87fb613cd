#pragma once
// The application's mode word while a command runs. Two families of commands write it:
// - the toggle family (chain, join, milling, pocket, turning ... commands) switches it to
//   the command setting 256 through ToggleAppMode, whose every write switches over the
//   bits written (the commands' AdjustAppMode, AdjustHostMode, SetHostModeWord and
//   SetApplicationMode are this ApplyCommandModeFlags);
// - the plain family (pick, direction and lead commands) sets values with SetAppMode.
// Both end at exactly the word saved when the command started, never a recomputed one.
#include <cstdint>

namespace host {
class Application;
}

namespace cmdkit {

// The command setting of the toggle family, and the flag that the host starts with.
inline constexpr int32_t kCommandModeWord = 256;
inline constexpr int32_t kModeFlagOne = 1;

enum class ModeFamily { None, Toggle, Plain };

// Brings the word from `saved` (read just before) to the command setting 256 by toggling
// writes. A word of 256, or a saved word below 0, is left alone.
void ApplyCommandModeFlags(host::Application& app, int32_t saved);
// Brings the word back to exactly `saved`: nothing when it already reads so; from the
// command setting 256 the fewest toggles that give back `saved` (256 then `saved` for a
// word below 256); from any other word (something else changed it meanwhile) one toggle
// of the bits that differ.
void RestoreCommandModeFlags(host::Application& app, int32_t saved);

}  // namespace cmdkit
