#pragma once
// The kit's test command "KitTest.Command": the run skeleton with the smallest command on
// top. Its table, a click that highlights the nearest line, and a Finish that copies that
// line in one undo step "Kit Test". Only tests register it.
#include <memory>

#include "CommandBase.h"
#include "ObjectFactory.h"

namespace cmdkit::testing {

inline constexpr const char* kKitTestProgId = "KitTest.Command";
inline constexpr const char* kKitTestPath = "&CAM|&Contours|&Kit Test";

// The command's table; tests may change a copy (a mask that is no number ...).
CommandTable KitTestTable();

class KitTestCommand : public CommandBase {
 public:
  explicit KitTestCommand(CommandTable table = KitTestTable()) : CommandBase(std::move(table)) {}
  host::GraphicPtr Picked() const { return picked_; }

 protected:
  void OnClick(const MouseEvent& event) override;
  void OnMenuCommand(int32_t index) override;
  bool OnFinish() override;
  void OnCleanUp() override;
  std::vector<MenuEntry> MenuEntries() const override;
  // Takes the graphic as the pick (null: none), highlighted, and refreshes the menu.
  void Pick(const host::GraphicPtr& line);

 private:
  host::GraphicPtr picked_;
};

// Registers "KitTest.Command" with the object factory for the lifetime of the answer.
std::unique_ptr<com::ObjectFactory::ScopedRegistration> RegisterKitTestCommand();

}  // namespace cmdkit::testing
