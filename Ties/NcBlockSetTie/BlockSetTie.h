#pragma once
// The block-set contour tie: keeps an operation in step with each contour it machines.
// The store ties every contour to its operation (and the operation to itself) through
// this server; the host calls it when a tied graphic is attached, changed or deleted.
#include <functional>
#include <memory>
#include <string>

#include "Drawing.h"
#include "HostInterfaces.h"
#include "NcJobStore.h"
#include "TieCommon.h"

namespace blocksettie {

// The ProgIDs the server is registered under: the contour tie of the store's pairs, and
// the operation's tie to itself.
inline constexpr const char* kProgId = ties::kBlockSetTieProgId;
inline constexpr const char* kSelfTieProgId = "CAMBSetTie.clsCAMBSetTie";

class clsCAMBSetTie : public ties::RecordTieServer {
 public:
  std::string ClassName() const override { return kProgId; }
  std::string Description() override { return "NcBlockSet tie"; }
  bool UpdateTie(const std::shared_ptr<host::Drawing>& pIDispDwg, int32_t idSbj, int32_t idSbd) override;
  bool AddTie(const std::shared_ptr<host::Drawing>& pIDispDwg, int32_t idSbj, int32_t idSbd,
              int32_t lType) override;
  bool DeleteTie(const std::shared_ptr<host::Drawing>& pIDispDwg, int32_t idSbj, int32_t idSbd,
                 const std::shared_ptr<host::Graphic>& pIDsipGr) override;
  // An operation that stays, losing contours it machines: which, what it will machine
  // instead, or that it cannot be computed without them.
  std::string DeleteEffect(const std::shared_ptr<host::Drawing>& pIDispDwg, int32_t idSbj,
                           int32_t idSbd, const std::vector<int32_t>& deleted) override;

 private:
  void UpdateFromContour(host::Drawing& d, host::TieSet& set, int32_t idSbj, int32_t idSbd);
  // The selection rule: false when the subject is selected and another selected contour
  // of the operation comes after it, so that the last one regenerates.
  bool RegenerateNow(host::Drawing& d, host::Graphic& subject, int32_t idSbj, int32_t idSbd) const;
  // Regenerates at the close of the edit, unless the operation regenerated since.
  void RegenerateAtClose(host::Drawing& d, int32_t operationId);
  // A hidden contour of a deleted operation comes back when no other operation uses it.
  void ShowContourAgain(host::Drawing& d, host::Graphic& contour) const;

  ties::Signature record_;  // the working record of the current call
};

// Registers the server under both ProgIDs.
void RegisterNcBlockSetTie();

}  // namespace blocksettie
