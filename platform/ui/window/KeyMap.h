#pragma once
// Qt keys to the platform's virtual-key numbers that the keyboard hook passes on.
#include <Qt>
#include <cstdint>

namespace hostwin {

// The virtual key of a Qt key with its modifiers (the keypad modifier tells keypad digits
// and signs apart); 0 for a key without one.
int32_t VirtualKey(int key, Qt::KeyboardModifiers modifiers);

}  // namespace hostwin
