#include "CommandPictures.h"

#include <system_error>

#include "CamFolders.h"

namespace cmdkit {

std::filesystem::path CommandPictureFile(const std::string& component, const std::string& name) {
  return files::CamRead("Pictures/Commands/" + component + "/" + name + ".svg");
}

namespace {

std::optional<std::string> Shipped(const std::string& component, const std::string& name) {
  const auto file = CommandPictureFile(component, name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return file.string();
}

}  // namespace

void RegisterCommandPictures(host::HostWindows& windows, const CommandTable& table) {
  const std::string& c = table.component;
  for (const CursorResource& cursor : table.cursors)
    if (auto file = Shipped(c, "cursor" + std::to_string(cursor.resource)))
      windows.RegisterCursorImage(c, cursor.resource, *file, cursor.hotX, cursor.hotY);
  if (auto file = Shipped(c, "menu" + std::to_string(table.menuPicture)))
    windows.RegisterPictureImage(c, table.menuPicture, *file);
  if (auto file = Shipped(c, "toolbar")) windows.RegisterPictureImage(c, kToolbarPicture, *file);
}

}  // namespace cmdkit
