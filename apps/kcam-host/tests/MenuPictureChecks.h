#pragma once
// What a command's local menu shows with its entries: the picture the host asked of the
// command, registered and drawn with one cell for every entry.
#include <gtest/gtest.h>

#include <optional>

#include "Drawings.h"
#include "HostUi.h"
#include "HostWindows.h"

namespace menupictures {

inline void ExpectAPictureCellForEveryEntry(const std::optional<host::LocalMenu>& menu,
                                            const host::HostWindows& windows, int32_t resource) {
  ASSERT_TRUE(menu.has_value()) << "no local menu";
  ASSERT_FALSE(menu->items.empty());
  ASSERT_TRUE(menu->picture.has_value());
  EXPECT_EQ(menu->picture->resource, resource);
  const auto strip = windows.FindPictureImage(menu->picture->component, menu->picture->resource);
  ASSERT_TRUE(strip) << "no picture for the menu";
  EXPECT_EQ(hostwin::RenderDrawing(*strip, 1).width(), menu->picture->cell * static_cast<int>(menu->items.size()));
}

}  // namespace menupictures
