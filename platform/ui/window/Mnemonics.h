#pragma once
// Mnemonic markers ("Heigh&t", "Feed && Speed") in the texts of a window's controls. Qt
// turns a marker into a keyboard shortcut on buttons, menu entries and labels that have a
// buddy, and shows it as a literal '&' everywhere else. A label without a buddy gets the
// control it names (the next one on its row, as a user reads the window); a text that
// still cannot carry a shortcut (a label with no control beside it, a group-box title, a
// list header, a list cell) loses its marker ("&&" becomes "&").
#include <QString>

class QWidget;

namespace hostwin {

// The text as shown without mnemonic markers: "Heigh&t" gives "Height", "A && B" "A & B";
// a '&' before neither a letter, a digit nor another '&' ("A & B") is kept as it is.
QString WithoutMnemonic(const QString& text);
// Whether the text has a marker that Qt would show literally where it takes none.
bool HasMnemonicMarker(const QString& text);

// Buddies the labels of `window` (and everything below it) and strips the markers that
// cannot become shortcuts. Running it again changes nothing more.
void SettleMnemonics(QWidget* window);

}  // namespace hostwin
