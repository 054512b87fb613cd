/*
 * Turns a Qt key into a platform virtual-key number, holding no state between calls. Digits,
 * letters and function keys are computed by offset, signs go through a switch, and the remaining
 * keys are looked up in a table; the first step that matches decides.
 */
#include "KeyMap.h"

#include <array>
#include <utility>

namespace hostwin {

namespace {

// Virtual keys of the platform.
constexpr int32_t kVkBack = 8, kVkTab = 9, kVkReturn = 13, kVkShift = 16, kVkControl = 17, kVkMenu = 18,
                  kVkPause = 19, kVkEscape = 27, kVkSpace = 32, kVkPrior = 33, kVkNext = 34, kVkEnd = 35,
                  kVkHome = 36, kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40, kVkInsert = 45,
                  kVkDelete = 46, kVkNumpad0 = 96, kVkMultiply = 106, kVkAdd = 107, kVkSubtract = 109,
                  kVkDecimal = 110, kVkDivide = 111, kVkF1 = 112, kVkOemPlus = 187, kVkOemComma = 188,
                  kVkOemMinus = 189, kVkOemPeriod = 190;

// Return and Enter share one number, so a receiver cannot tell them apart. The size is explicit
// and must grow with each added pair.
constexpr std::array<std::pair<int, int32_t>, 20> kFixed{{
    {Qt::Key_Backspace, kVkBack}, {Qt::Key_Tab, kVkTab},       {Qt::Key_Return, kVkReturn},
    {Qt::Key_Enter, kVkReturn},   {Qt::Key_Shift, kVkShift},   {Qt::Key_Control, kVkControl},
    {Qt::Key_Alt, kVkMenu},       {Qt::Key_Pause, kVkPause},   {Qt::Key_Escape, kVkEscape},
    {Qt::Key_Space, kVkSpace},    {Qt::Key_PageUp, kVkPrior},  {Qt::Key_PageDown, kVkNext},
    {Qt::Key_End, kVkEnd},        {Qt::Key_Home, kVkHome},     {Qt::Key_Left, kVkLeft},
    {Qt::Key_Up, kVkUp},          {Qt::Key_Right, kVkRight},   {Qt::Key_Down, kVkDown},
    {Qt::Key_Insert, kVkInsert},  {Qt::Key_Delete, kVkDelete},
}};

}  // namespace

int32_t VirtualKey(int key, Qt::KeyboardModifiers modifiers) {
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  // Qt numbers the digits consecutively, as both target ranges do: Key_7 gives 55, the code of
  // '7', or 96 + 7 = 103 with the keypad modifier.
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return (keypad ? kVkNumpad0 : int32_t{'0'}) + (key - Qt::Key_0);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return int32_t{'A'} + (key - Qt::Key_A);
  // F5 gives 112 + 4 = 116.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return kVkF1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Plus: return keypad ? kVkAdd : kVkOemPlus;
    case Qt::Key_Minus: return keypad ? kVkSubtract : kVkOemMinus;
    // The same number with or without the keypad modifier.
    case Qt::Key_Asterisk: return kVkMultiply;
    case Qt::Key_Slash: return keypad ? kVkDivide : 191;
    case Qt::Key_Period: return keypad ? kVkDecimal : kVkOemPeriod;
    case Qt::Key_Comma: return kVkOemComma;
    default: break;
  }
  // The modifier plays no part here, so a keypad Home equals the plain one.
  for (const auto& [qt, vk] : kFixed)
    if (qt == key) return vk;
  return 0;
}

}  // namespace hostwin
