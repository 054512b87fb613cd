/*
 * Empties the store, inserts the one operation, has the generator write the program text for the
 * named control and passes the saved file to `RunRs274`. When the insertion or the generator fails
 * it returns early with `error` set and `run` at its defaults, so look at `error` before `run`.
 */
#include "OperationProgram.h"

#include <fstream>

#include "GCGenerator.h"
#include "ObjectFactory.h"

namespace machining {

OperationProgram RunOperationProgram(const std::shared_ptr<jobstore::NcJobStore>& store,
                                     const jobstore::CAMBlockSetPtr& operation,
                                     const std::string& control, const std::filesystem::path& file,
                                     const std::map<int, double>& diameters) {
  OperationProgram out;
  while (store->GetBlockSetsCount() > 0)
    store->RemoveBlockSetByID(store->GetBlockSetByInd(0)->ID());
  if (!store->InsertBlockSet(operation)) {
    out.error = "the operation cannot be inserted";
    return out;
  }
  store->SetPropertyByName("CAM_OperationsCount", com::Variant(int32_t{1}));
  operation->SetPropertyByName("OperationNumber", com::Variant(int32_t{1}));
  auto generator =
      com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
  generator->SetGSystem(control);
  const auto program = ncpostgen::BuildJobGCode(store, generator);
  if (!program.ok) {
    out.error = program.error.empty() ? "no program" : program.error;
    return out;
  }
  // The stream is a temporary, so the file is flushed and closed when this statement ends, before
  // the interpreter opens it.
  std::ofstream(file) << program.text;
  out.run = RunRs274(file, diameters);
  return out;
}

}  // namespace machining
