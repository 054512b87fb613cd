#pragma once
// The test command's second variant: the same run skeleton and menu, a click that takes
// the nearest closed polyline in the work plane, and a Finish that commits a pocket of it
// through "NcPocketMill.MillPocket" and the kit's committer. The command keeps running
// after Finish, as the operation commands do. Only tests register it, under the test
// command's ProgID.
#include <memory>

#include "CommandBase.h"
#include "CommitOperation.h"
#include "KitTestCommand.h"
#include "ObjectFactory.h"
#include "OperationKindTable.h"

namespace cmdkit::testing {

inline constexpr const char* kPocketEngineProgId =
    camprops::OperationOf(camprops::OpKind::PocketMilling).engineProgId;
// The tool (T1) and the depths of the pocket.
inline constexpr double kPocketToolDiameter = 6;
inline constexpr double kPocketFinalZ = -2;

// The pocket of `contour` as an area-milling Finish hands it over: the 24 parameters in
// their order, from Z 0 down to kPocketFinalZ in two levels, undo step "Kit Pocket".
OperationRequest PocketRequest(const host::GraphicPtr& contour);

// The test command's table with the pocket's prompt and undo name.
CommandTable KitPocketTable();

// The test command with its own click and Finish; the menu, One Step Back and the
// clean-up are the test command's.
class KitPocketCommand : public KitTestCommand {
 public:
  KitPocketCommand() : KitTestCommand(KitPocketTable()) {}

 protected:
  void OnClick(const MouseEvent& event) override;
  bool OnFinish() override;
};

// Registers the variant as "KitTest.Command" with the object factory for the lifetime of
// the answer.
std::unique_ptr<com::ObjectFactory::ScopedRegistration> RegisterKitPocketCommand();

}  // namespace cmdkit::testing
