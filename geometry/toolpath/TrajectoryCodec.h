#pragma once
// The one place that knows how a move's kind is drawn in the "Trajectory" graphic: by the
// pen of its child graphic. Writers take a pen from a kind, readers a kind from a pen; no
// other code compares pens.
#include <cstdint>
#include <optional>

#include "Toolpath.h"

namespace toolpath {

using geometry::core::MoveKind;

// The pens (0x00BBGGRR) of the three kinds: yellow rapids, red cuts (every arc is drawn
// with it), cyan feeds down.
inline constexpr int32_t PenOf(MoveKind kind) {
  switch (kind) {
    case MoveKind::Rapid:
      return 65535;
    case MoveKind::Feed:
      return 255;
    case MoveKind::FeedDown:
      return 16776960;
  }
  return 255;
}

// The kind a pen stands for; none for any other pen. A pen read as a number (a property
// value) is compared as it stands, so 255.5 is no pen.
inline constexpr std::optional<MoveKind> KindOfPen(double pen) {
  // Each kind by name rather than in a loop: the program output asks this of every child.
  if (pen == PenOf(MoveKind::Feed)) return MoveKind::Feed;
  if (pen == PenOf(MoveKind::Rapid)) return MoveKind::Rapid;
  if (pen == PenOf(MoveKind::FeedDown)) return MoveKind::FeedDown;
  return std::nullopt;
}

// A move's kind as the records store it in `UpDown` (0 rapid, 1 cutting, 2 feed down), and
// back; none for another number.
inline constexpr int16_t UpDownOf(MoveKind kind) {
  return static_cast<int16_t>(kind);
}
inline constexpr std::optional<MoveKind> KindOfUpDown(int16_t upDown) {
  if (upDown < 0 || upDown > 2) return std::nullopt;
  return static_cast<MoveKind>(upDown);
}

}  // namespace toolpath
