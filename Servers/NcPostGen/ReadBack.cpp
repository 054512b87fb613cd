// Reading G programs back: what a program needs, and programs executed into block sets.
#include <algorithm>
#include <functional>

#include "AsciiText.h"
#include "GCGenerator.h"
#include "NcJobStore.h"
#include "NcPostApi.h"
#include "ObjectFactory.h"
#include "OperationKindTable.h"

namespace ncpostgen {

using com::HRESULT;
using com::Variant;

namespace {

// The library's messages of the last operation, joined by CR LF.
std::string CollectMessages() {
  std::string all;
  for (int i = 0;; ++i) {
    auto m = gcGetError(i);
    if (!m) break;
    if (i > 0) all += "\r\n";
    all += *m;
  }
  return all;
}

// The operation type of a block set; anything else has none. The palette takes an edited
// operation out of the job before its code is read back, and the store then answers nothing
// for it: its graphic still holds the type. A type that cannot be read fails the read-back
// with its cause, where a tool move read as none would come back as a milling program.
std::string OperationType(const std::shared_ptr<com::Object>& source) {
  auto bs = std::dynamic_pointer_cast<jobstore::CAMBlockSet>(source);
  if (!bs) return {};
  const auto graphic = bs->GetGraphic();
  Variant v = graphic ? graphic->GetProperty("OperationType") : Variant();
  if (!v.IsString()) v = bs->GetPropertyByName("OperationType");
  return v.IsString() ? v.StringRef() : std::string();
}

}  // namespace

std::string ToolWorkNames(long mask) {
  using K = camprops::OpKind;
  static constexpr K kKinds[] = {K::Drilling, K::Boring,        K::Tapping,
                                 K::Milling,  K::ThreadMilling, K::TappingHead};
  std::string names;
  for (int bit = 0; bit < 6; ++bit)
    if (mask & (1L << bit)) names += std::string(camprops::OperationWord(kKinds[bit])) + ";";
  return names;
}

HRESULT CGCGenerator::Failure(const com::ComError& error) {
  errorDescription_ = error.Description();
  return error.Hr();
}

HRESULT CGCGenerator::Failure(int32_t id, std::string_view argument) {
  return Failure(GeneratorError(id, argument));
}

bool CGCGenerator::LoadFile(std::string_view path) {
  // Reading uses the machine; the next program starts afresh.
  m_bNewProgram = true;
  gcMachineReset(m_hMachine);
  gcClearErrInfo();
  return gcProgramLoad(m_hMachine, std::string(path)) != 0;
}

HRESULT CGCGenerator::LoadProgramFromFile(std::string_view bstrFilePath, std::string& pbstrErr,
                                          int32_t& plRes) {
  errorDescription_.clear();
  if (!m_pGCodeUnit) return Failure(IDS_NO_CNC_CONTROL);
  bool loaded = LoadFile(bstrFilePath);
  std::string messages = CollectMessages();
  plRes = !loaded ? 1 : messages.empty() ? 0 : 2;
  if (plRes != 0) pbstrErr = messages;
  // Loaded with messages is still loaded: the caller shows them.
  if (plRes == 1) return Failure(IDS_CANT_LOAD_PROGRAM, bstrFilePath);
  return com::S_OK;
}

HRESULT CGCGenerator::Stop(std::string& pbstrErr, int32_t id, std::string_view argument) {
  pbstrErr = CollectMessages();
  return Failure(id, argument);
}

HRESULT CGCGenerator::LoadForList(std::string_view path) {
  errorDescription_.clear();
  if (!m_pGCodeUnit) return Failure(IDS_NO_CNC_CONTROL);
  if (!LoadFile(path)) return Failure(IDS_CANT_LOAD_PROGRAM, path);
  return com::S_OK;
}

HRESULT CGCGenerator::GetToolListFromFile(std::string_view bstrFilePath, Variant& pvarTools) {
  if (HRESULT hr = LoadForList(bstrFilePath); hr != com::S_OK) return hr;
  long count = 0;
  std::vector<long> tools, masks;
  if (!gcProgramGetToolSet(m_hMachine, count, tools, masks) || count < 0 ||
      tools.size() < static_cast<size_t>(count) || masks.size() < static_cast<size_t>(count))
    return Failure(IDS_CANT_GET_TOOL_INFO, bstrFilePath);
  std::vector<Variant> rows;
  for (long i = 0; i < count; ++i)
    rows.emplace_back(std::vector<Variant>{Variant(static_cast<int32_t>(tools[i])),
                                           Variant(ToolWorkNames(masks[i]))});
  pvarTools = Variant(std::move(rows));
  return com::S_OK;
}

HRESULT CGCGenerator::GetOffsetsFromFile(std::string_view bstrFilePath, Variant& pvarOffsets) {
  if (HRESULT hr = LoadForList(bstrFilePath); hr != com::S_OK) return hr;
  long count = 0;
  std::vector<long> offsets;
  if (!gcProgramGetOffsets(m_hMachine, count, offsets) || count < 0 ||
      offsets.size() < static_cast<size_t>(count))
    return Failure(IDS_CANT_GET_OFFSET_INFO, bstrFilePath);
  std::vector<Variant> list;
  for (long i = 0; i < count; ++i) list.emplace_back(static_cast<int32_t>(offsets[i]));
  pvarOffsets = Variant(std::move(list));
  return com::S_OK;
}

// The frame of the two methods that execute programs into the job: the unit check, the store
// root, and any exception as E_FAIL with the library's messages. A failed load or execution
// ends the call through `stop`, which also hands out the messages.
HRESULT CGCGenerator::ReadIntoJob(std::string& pbstrErr,
                                  const std::function<HRESULT(jobstore::NcJobStore&)>& body) {
  errorDescription_.clear();
  if (!m_pGCodeUnit) return Failure(IDS_NO_CNC_CONTROL);
  auto store = JobStoreRoot();
  if (!store) return com::E_FAIL;
  try {
    gcClearErrInfo();
    return body(*store);
  } catch (const com::ComError& e) {
    errorDescription_ = e.Description();
  } catch (const std::exception& e) {
    errorDescription_ = e.what();
  }
  pbstrErr = CollectMessages();
  return com::E_FAIL;
}

bool CGCGenerator::PrepareBlockSet(const std::shared_ptr<com::Object>& drawing,
                                   const std::shared_ptr<com::Object>& source) {
  m_bNewProgram = true;
  gcMachineReset(m_hMachine);
  SetReferencePointFromPart();
  if (!gcMachineOutputToBS(m_hMachine, drawing)) return false;
  gcSetPartPropertiesOfMachine(m_hMachine, source);
  std::string type = OperationType(source);
  const camprops::OperationTypeRow& moving = camprops::OperationOf(camprops::OpKind::ToolMoving);
  bool toolMove =
      com::EqualsNoCase(type, moving.olderForm) || com::EqualsNoCase(type, moving.operationType);
  gcMachineSetPropertyString(m_hMachine, "@CreateToolMove", toolMove ? "Yes" : "No");
  return true;
}

HRESULT CGCGenerator::GetBlockSetFromFile(const std::shared_ptr<com::Object>& pIDisp,
                                          const std::optional<std::string>& bstrFilePath,
                                          Variant& pvarBSet, std::string& pbstrErr, int32_t& nCnt) {
  nCnt = 0;
  auto stop = [&](int32_t id, std::string_view argument) { return Stop(pbstrErr, id, argument); };
  return ReadIntoJob(pbstrErr, [&](jobstore::NcJobStore& store) -> HRESULT {
    int32_t start = 0;
    bool noPart = false;
    if (bstrFilePath) {
      start = store.GetBlockSetsCount();
      auto part = store.GetSelectedPart();
      if (!part) {
        noPart = true;
      } else if (PrepareBlockSet(pIDisp, part)) {
        gcMachineSetPropertyDouble(m_hMachine, "@ProgramCoordFactor",
                                   gcMachineGetPropertyDouble(m_hMachine, "@DrawingCoordFactor"));
        if (!gcProgramLoad(m_hMachine, *bstrFilePath))
          return stop(IDS_CANT_LOAD_PROGRAM, *bstrFilePath);
        if (!gcProgramExecute(m_hMachine, pIDisp))
          return stop(IDS_CANT_INTERPRET_PROGRAM, *bstrFilePath);
      }
    }
    nCnt = store.GetBlockSetsByInd(start, store.GetBlockSetsCount() - 1, pvarBSet);
    pbstrErr = CollectMessages();
    return noPart ? com::E_FAIL : com::S_OK;
  });
}

HRESULT CGCGenerator::GetBlockSetFromGCode(const std::shared_ptr<com::Object>& pIDisp,
                                           const std::optional<std::string>& bstrGCodeNew,
                                           int32_t indStart, Variant& pvarBSet,
                                           std::string& pbstrErr, int32_t& nCnt) {
  nCnt = 0;
  auto stop = [&](int32_t id, std::string_view argument) { return Stop(pbstrErr, id, argument); };
  return ReadIntoJob(pbstrErr, [&](jobstore::NcJobStore& store) -> HRESULT {
    int32_t start = 0, added = 0;
    if (bstrGCodeNew) {
      const int32_t before = store.GetBlockSetsCount();
      m_bNewProgram = true;
      gcMachineReset(m_hMachine);
      auto edited = pvarBSet.IsObject() ? pvarBSet.ObjectRef() : nullptr;
      if (!edited) {
        errorDescription_ = "the block set being edited is no object";
        return com::E_FAIL;
      }
      start = indStart == -1 ? before : indStart + 1;
      // A unit without the key reads as empty: inch, as it always was. A unit that cannot
      // be read fails the reading with its cause.
      const Variant unitsSystem = m_pGCodeUnit->GetPropertyByName("CAM_GCodeUnitsSystem");
      bool metric = false;
      try {
        metric = !unitsSystem.IsEmpty() && unitsSystem.ToI4() != 0;
      } catch (const com::ComError&) {
        // Never read in a unit the job does not name.
        errorDescription_ = "the G-code unit's \"CAM_GCodeUnitsSystem\" cannot be read as a number";
        return com::E_FAIL;
      }
      bool ready = PrepareBlockSet(pIDisp, edited) && gcMachineSetEditing(m_hMachine, true) &&
                   gcMachineSetEditingBSProperties(m_hMachine, edited) &&
                   gcSetMachineUnits(m_hMachine, metric ? "mm" : "in");
      if (ready) {
        if (!gcProgramRead(m_hMachine, *bstrGCodeNew))
          return stop(IDS_CANT_LOAD_PROGRAM, *bstrGCodeNew);
        if (!gcProgramExecute(m_hMachine, pIDisp))
          return stop(IDS_CANT_INTERPRET_PROGRAM, *bstrGCodeNew);
      }
      added = store.GetBlockSetsCount() - before;
    }
    pvarBSet = Variant();
    nCnt = added > 0 ? store.GetBlockSetsByInd(start, start + added - 1, pvarBSet) : 0;
    if (nCnt > 0 && indStart == -1 && pvarBSet.IsArray()) {
      const auto& list = pvarBSet.ArrayRef();
      for (size_t i = 0; i < list.size(); ++i)
        if (auto bs = std::dynamic_pointer_cast<jobstore::CAMBlockSet>(list[i].ToObject()))
          bs->SetIndex(static_cast<int32_t>(i));
    }
    pbstrErr = CollectMessages();
    return nCnt > 0 ? com::S_OK : com::S_FALSE;
  });
}

}  // namespace ncpostgen
