#pragma once
// What the window shows a user in the words the user knows: a property key by the name the
// property editor shows it under, and the internal name of a component (an engine, a
// command, an operation word) by the name its palette gives it. The window passes message
// boxes, status reports and the Inspector through these, so no text of a component has to
// know its display names.
#include <QString>
#include <string>
#include <string_view>

namespace hostwin {

// A key as words: without the "CAM_" prefix, split where a capital follows a small letter or
// begins a word after capitals ("CAM_UnitsSystem" -> "Units System", "ZPartOff" -> "Z Part
// Off", "PenColor" -> "Pen Color").
QString Readable(const std::string& key);

// The name a property of that key is shown under: the first palette's display name for it,
// else the key in words.
QString ShownName(const std::string& key);

// The text of a property's value as the palettes show it (an operation word as its
// operation's name), a unit-system code by the system's name ("English", "Metric"); the
// value itself when nothing shows it otherwise.
QString ShownValue(const std::string& key, const QString& value);

// `text` with each internal name in the user's words: a component name any palette knows
// ("CAMPocketMilling", "NcPocketMillCmd", "NcChainMill.MillChain") by that palette's name
// for it, and a word written as a key ("CAM_MillOffsetAmount", "OffsetValue") by its shown
// name. Words in double quotes, in paths and in file names are left as they are: they are
// the user's own or name a file; a "CAM_" key quoted alone is the system's and reads by its
// shown name, in its quotes.
QString InUserWords(const QString& text);

}  // namespace hostwin
