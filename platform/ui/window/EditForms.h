#pragma once
// The window's own small form of Edit > Move: the offset (dx, dy) by which the selected
// graphics move, asked through the message sink so that tests answer it as they answer any
// component's form.
#include <optional>
#include <string>
#include <vector>

#include "MessageSink.h"

namespace hostwin {

// The component and form names the Move form is registered and asked under, and its inputs.
inline constexpr const char* kEditComponent = "kcam-host";
inline constexpr const char* kMoveForm = "Move";
inline constexpr const char* kMoveDx = "dx";
inline constexpr const char* kMoveDy = "dy";

struct MoveOffset {
  double dx = 0, dy = 0;
};

// Reads a finite number from the whole text (blanks around it allowed).
std::optional<double> ReadFiniteNumber(const std::string& text);
// The check of the form: both inputs finite numbers, else the refusal naming the input.
ui::FormRefusal CheckMoveFields(const std::vector<ui::FormField>& fields);
// Registers the form's layout with the window's forms.
void RegisterMoveForm();
// Asks the offset; nothing when the user cancelled (or a sink answered OK with an input
// that is not a number).
std::optional<MoveOffset> AskMoveOffset();

}  // namespace hostwin
