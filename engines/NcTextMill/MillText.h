#pragma once
// The text-milling engine MillText ("NcTextMill.MillText"): engraves the picked texts along
// the strokes of their letters, level by level, with a plunge or a zig-zag ramp entry.
//
// Everything a computation works with (tool, levels, the text mark of the removed body, the
// boolean server) belongs to the engine object: two engines never see each other's values.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "EngineKit.h"
#include "MillFamily.h"
#include "MillFamilyEngine.h"
#include "OperationKindTable.h"
#include "TextPath.h"
#include "ToolData.h"

namespace textmill {

inline constexpr const char* kComponent = "NcTextMill";
// The engine's row of the operation-kind table.
inline constexpr camprops::OpKind kKind = camprops::OpKind::TextMilling;
inline constexpr const char* kProgId = camprops::OperationOf(kKind).engineProgId;
inline constexpr const char* kClsid = camprops::OperationOf(kKind).engineClsid;
// The dispatch interface _MillText.
inline constexpr const char* kDispatchIid = "{C4A11E7E-EC33-4343-9185-5F59B2CF9CD5}";
inline constexpr const char* kOperationType = camprops::OperationWord(kKind);
inline constexpr size_t kFirstBlockSetParameter = 2;

// The texts of this component by number.
namespace textmsg {
inline constexpr int32_t kCheckTool = 110, kToolUnreadable = 111, kFunctionFailed = 112,
                         kUnknownUnit = 113;
}  // namespace textmsg

// Bit of "TextStyle" that marks a framed text; the removed body is built with it.
inline constexpr int32_t kFramedTextBit = 0x1000;

void RegisterNcTextMill(com::ObjectFactory& factory);

// The "Trajectory" graphic of a text toolpath; null when the graphic cannot be made whole.
// A move of no type the writer knows ("Line", "Arc", "Circle") raises, naming it, with
// nothing left behind.
host::GraphicPtr MakeTrajectoryGraphic(const geometry::Contour& path, host::Drawing& drawing);

// Adds the CAM layers the drawing lacks, with their options.
void EnsureCamLayers(host::Drawing& drawing);

class MillText : public enginekit::MillFamilyEngine {
 public:
  // Raises ComError when the store or the host application cannot be created.
  MillText();

  std::string ClassName() const override { return kProgId; }
  jobstore::CAMBlockSetPtr CreateBlockSet(host::GraphicSet& gxCntrSet) override;
  bool Do(jobstore::CAMBlockSet& camBSet) override { return DoMillText(camBSet); }
  bool UpdateBlockSet(jobstore::CAMBlockSet& camBSet, bool bUpdToolPath) override;
  host::GraphicPtr RemovedBody(jobstore::CAMBlockSet& camBSet) override {
    return RemovedBodyMillText(camBSet);
  }

  // The same checks as a regeneration, then the computation; false with a message on
  // every failure but a block set without contour graphics.
  bool DoMillText(jobstore::CAMBlockSet& camBSet);
  void SaveParameters(jobstore::CAMBlockSet& camBSet);
  // The removed material from the stored toolpath, with the block set's own tool and
  // text mark; null (no message) when either cannot be had.
  host::GraphicPtr RemovedBodyMillText(jobstore::CAMBlockSet& camBSet);
  // The body RemovedBodyMillText answers, raising what stops it being built.
  host::GraphicPtr BuildRemovedBody(jobstore::CAMBlockSet& camBSet);

  // The operation's tool in drawing units; false with message 110, 111 or 113.
  bool ReadToolData(jobstore::CAMBlockSet& camBSet, geometry::ToolData& tool);

  // The working values of the last computation.
  TextPathValues Values;
  bool TextStyleFlag = false;

 protected:
  enginekit::MillComputed Compute(jobstore::CAMBlockSet& camBSet) override;

 private:
  bool Run(jobstore::CAMBlockSet& camBSet, bool load);
};

}  // namespace textmill
