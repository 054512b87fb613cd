#pragma once
// The tool-move engine "NcToolMove.ToolMove": the current tool moved through picked
// positions by straight moves at one height, the move plane. Above the material top it only
// positions the tool; below it the move cuts, enters and leaves through the clear plane, and
// borrows the milling engine for the material it cuts away.
#include <array>
#include <string>

#include "EngineKit.h"
#include "OperationKindTable.h"
#include "Toolpath.h"

namespace toolmove {

// The engine's row of the operation-kind table.
inline constexpr camprops::OpKind kKind = camprops::OpKind::ToolMoving;
inline constexpr const char* kProgId = camprops::OperationOf(kKind).engineProgId;
inline constexpr const char* kOperationType = camprops::OperationWord(kKind);
inline constexpr const char* kComponent = "NcToolMove";
inline constexpr const char* kDispatchIid = "{7A490B7F-5A00-4B12-B254-677616CA0112}";
inline constexpr const char* kDriverTitle = "NcToolMove.DoTolMoveEx";

// The twelve public fields with their block-set keys, in the order of the interface.
struct Field {
  const char* field;
  const char* key;
};
const std::array<Field, 12>& Fields();
const std::array<enginekit::ParamSpec, 12>& ToolMoveParameters();
void RegisterNcToolMove(com::ObjectFactory& factory);

// The picked positions in the set's order (x and y of each graphic's first vertex); one
// position is given twice. False when a graphic has no vertex or a coordinate that is not
// finite.
bool ReadMovePoints(host::GraphicSet& set, std::vector<std::array<double, 2>>& points);

using geometry::core::MoveKind;

// The kind of the moves along the move plane by where it lies: cuts at or below the
// material top, rapids at or above the rapid plane, feeds down between.
MoveKind PlaneMoveKind(double movePlane, double rapidZ, double topZ);

class ToolMove : public engines::OperationEngine {
 public:
  ToolMove();
  std::string ClassName() const override { return kProgId; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

  bool SetParameter(const std::string& name, const com::Variant& v) override;
  com::Variant GetParameter(const std::string& name) override;
  bool SetParameters(jobstore::CAMBlockSet& bs) override;
  jobstore::CAMBlockSetPtr CreateBlockSet(host::GraphicSet& set) override;
  bool Do(jobstore::CAMBlockSet& bs) override;
  bool UpdateBlockSet(jobstore::CAMBlockSet& bs, bool bUpdToolPath) override;
  std::optional<std::string> StoredValueRefusal(jobstore::CAMBlockSet& bs) override {
    return params.StoredValueRefusal(bs, kOperationType);
  }
  std::optional<com::Failure> TakeShownFailure() override { return messages.TakeFailure(); }
  com::Variant GetUseUndo() const override { return com::Variant(useUndo_); }
  void SetUseUndo(const com::Variant& v) override { enginekit::SetUseUndoFlag(useUndo_, v); }
  bool AddBodyToPart(jobstore::CAMBlockSet& bs) override { return enginekit::AddBodyToPart(bs); }

  bool CheckParameters();
  void SaveParameters(jobstore::CAMBlockSet& bs) const;
  // Whether the move cuts: its plane lies below the material top.
  bool Cuts() const;
  // The moves of the block set's positions: at the plane, with an entry and an exit through
  // the clear plane for a move at or below the material top.
  geometry::core::Toolpath MovePath(const std::vector<std::array<double, 2>>& points) const;
  // The milling engine while the driver runs (null otherwise).
  std::shared_ptr<engines::OperationEngine> objMill;

  enginekit::Messages messages{kComponent};
  enginekit::ParameterSet params{ToolMoveParameters()};

 private:
  bool MakeToolPath(jobstore::CAMBlockSet& bs);
  // The removed material of a cutting move, built by the milling engine over the polyline
  // through the positions (deleted on the way); null (with the reason shown) when it cannot
  // be made.
  host::GraphicPtr MillBody(jobstore::CAMBlockSet& bs, const host::GraphicPtr& contour);
  bool useUndo_ = true;
};

}  // namespace toolmove
