#pragma once
// The profile-milling engine Mill ("NcMilling.Mill"): the tool runs along each picked contour
// itself, level by level, entered by a plunge or a zig-zag ramp. Built from the engine kit's
// milling family; everything a computation uses belongs to the engine object.
#include <memory>
#include <string>
#include <vector>

#include "EngineKit.h"
#include "MillFamily.h"
#include "MillFamilyEngine.h"
#include "OperationKindTable.h"
#include "ProfilePath.h"
#include "ToolData.h"

namespace profilemill {

inline constexpr const char* kComponent = "NcMilling";
// The engine's row of the operation-kind table.
inline constexpr camprops::OpKind kKind = camprops::OpKind::Milling;
inline constexpr const char* kProgId = camprops::OperationOf(kKind).engineProgId;
inline constexpr const char* kClsid = camprops::OperationOf(kKind).engineClsid;
// The dispatch interface _Mill.
inline constexpr const char* kDispatchIid = "{A8B00828-BC1F-4DC2-8DF0-DF959EFD1CDC}";
inline constexpr const char* kOperationType = camprops::OperationWord(kKind);
inline constexpr size_t kFirstBlockSetParameter = 2;

void RegisterNcMilling(com::ObjectFactory& factory);
// The engine's texts alone, for a caller that registers the class under a name of its own.
void RegisterNcMillingTexts();

class Mill : public enginekit::MillFamilyEngine {
 public:
  // Raises ComError when the store or the host application cannot be created.
  Mill();

  std::string ClassName() const override { return kProgId; }
  jobstore::CAMBlockSetPtr CreateBlockSet(host::GraphicSet& gxCntrSet) override;
  bool Do(jobstore::CAMBlockSet& camBSet) override { return DoMill(camBSet); }

  // The tool and the checks, then the toolpath; no tool-kind question, since the G-code
  // machine and the tool-move engine use the tool they were given.
  bool DoMill(jobstore::CAMBlockSet& camBSet);
  void SaveParameters(jobstore::CAMBlockSet& camBSet);

  MillState State;
  std::vector<double> ZLevels;

 protected:
  enginekit::MillComputed Compute(jobstore::CAMBlockSet& camBSet) override;
};

}  // namespace profilemill
