#pragma once
// The G-code generator object: block sets of the job in the active drawing into G-code
// text for one CNC control, with a colour class per character, and G programs read back.
// Other components create it through the object factory by "CAM.GCGenerator.1".
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ComError.h"
#include "Object.h"
#include "Variant.h"

class CGCodeSystem;
class CGMachine;

namespace jobstore {
class NcJobStore;
class CAMGCodeUnit;
class CAMBlockSet;
}  // namespace jobstore

namespace ncpostgen {

inline constexpr const char* kProgId = "CAM.GCGenerator.1";
inline constexpr const char* kVersionIndependentProgId = "CAM.GCGenerator";
inline constexpr const char* kClsid = "{DB291C16-53BE-4CAB-9042-4D2FFE33BE9E}";
inline constexpr const char* kIID = "{8AB647F6-9DF7-4C98-A220-F711AFC2D180}";
// The control whose code system is used when the job names none, or one with no file here.
inline constexpr const char* kDefaultControl = "fanuc";
// The component name of the string table.
inline constexpr const char* kStrings = "NcPostGen";

// The HRESULT of every failure the generator describes.
inline constexpr com::HRESULT kGeneratorError = static_cast<com::HRESULT>(0x80040007);

// Flags of GetGCode and Finish.
inline constexpr uint32_t GC_FLAG_WRITE_IN_GRAPHICS = 1;
inline constexpr uint32_t GC_FLAG_TEXT_ONLY = 2;

// String ids.
enum : int32_t {
  IDS_PROJNAME = 100,
  IDS_NOT_IMPLEMENTED = 101,
  IDS_UNSPECIFIED = 102,
  IDS_NO_CNC_CONTROL = 103,
  IDS_PROPERTY_NOT_SUPPORTED = 104,
  IDS_UNKNOWN_FUNCTION = 105,
  IDS_CANT_LOAD_PROGRAM = 106,
  IDS_CANT_INTERPRET_PROGRAM = 107,
  IDS_CANT_GET_TOOL_INFO = 108,
  IDS_CANT_GET_OFFSET_INFO = 109,
  IDS_FANUC = 110,
};

// The generator's interface. Methods that fail throw com::ComError (kGeneratorError with
// a text of the string table, or E_FAIL without text).
// An optional argument passed as a null pointer (or an empty value) counts as missing.
class IGCGenerator : public com::Object {
 public:
  virtual bool SetParameter(std::string_view bstrName, const com::Variant& pvarVal) = 0;
  virtual com::Variant GetParameter(std::string_view bstrName) = 0;
  // pIDisp: the block set, or null for no block set. pvarGCode null: no result wanted.
  virtual void GetGCode(const std::shared_ptr<com::Object>& pIDisp, const com::Variant* pvarFlags,
                        com::Variant* pvarGCode) = 0;
  // With pvarGCode the program is closed and its text given; a lathe program whose
  // tool-change position lies within the blank of its operations plus their longest tool's
  // reach is refused instead (ComError naming the position, the blank and the tool; see
  // ToolChangeClearance.h), and the next program starts afresh.
  virtual void Finish(const com::Variant* pvarFlags, com::Variant* pvarGCode) = 0;

  // Reading programs back. These return their status (S_OK, S_FALSE, E_FAIL or
  // kGeneratorError) and set their out values whatever the outcome; the text of a failure
  // is ErrorDescription(). A null path or text is passed as nullopt.
  virtual com::HRESULT LoadProgramFromFile(std::string_view bstrFilePath, std::string& pbstrErr,
                                           int32_t& plRes) = 0;
  virtual com::HRESULT GetToolListFromFile(std::string_view bstrFilePath,
                                           com::Variant& pvarTools) = 0;
  virtual com::HRESULT GetOffsetsFromFile(std::string_view bstrFilePath,
                                          com::Variant& pvarOffsets) = 0;
  virtual com::HRESULT GetBlockSetFromFile(const std::shared_ptr<com::Object>& pIDisp,
                                           const std::optional<std::string>& bstrFilePath,
                                           com::Variant& pvarBSet, std::string& pbstrErr,
                                           int32_t& nCnt) = 0;
  virtual com::HRESULT GetBlockSetFromGCode(const std::shared_ptr<com::Object>& pIDisp,
                                            const std::optional<std::string>& bstrGCodeNew,
                                            int32_t indStart, com::Variant& pvarBSet,
                                            std::string& pbstrErr, int32_t& nCnt) = 0;
  // The description of the last failure a reading method returned.
  virtual std::string ErrorDescription() const = 0;

  // Code systems.
  virtual int32_t GetGSystems(int32_t nKind, com::Variant& pvarGSystems) = 0;
  virtual void SetGSystem(std::string_view bstrGSystem) = 0;
  virtual std::string GetGSystem() = 0;
  virtual com::Variant GetGSystemWorkCoordOffsets() = 0;
};

class CGCGenerator : public IGCGenerator {
 public:
  CGCGenerator();
  ~CGCGenerator() override;
  CGCGenerator(const CGCGenerator&) = delete;
  CGCGenerator& operator=(const CGCGenerator&) = delete;

  std::string ClassName() const override { return kProgId; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

  bool SetParameter(std::string_view bstrName, const com::Variant& pvarVal) override;
  com::Variant GetParameter(std::string_view bstrName) override;
  void GetGCode(const std::shared_ptr<com::Object>& pIDisp, const com::Variant* pvarFlags,
                com::Variant* pvarGCode) override;
  void Finish(const com::Variant* pvarFlags, com::Variant* pvarGCode) override;

  com::HRESULT LoadProgramFromFile(std::string_view bstrFilePath, std::string& pbstrErr,
                                   int32_t& plRes) override;
  com::HRESULT GetToolListFromFile(std::string_view bstrFilePath, com::Variant& pvarTools) override;
  com::HRESULT GetOffsetsFromFile(std::string_view bstrFilePath,
                                  com::Variant& pvarOffsets) override;
  com::HRESULT GetBlockSetFromFile(const std::shared_ptr<com::Object>& pIDisp,
                                   const std::optional<std::string>& bstrFilePath,
                                   com::Variant& pvarBSet, std::string& pbstrErr,
                                   int32_t& nCnt) override;
  com::HRESULT GetBlockSetFromGCode(const std::shared_ptr<com::Object>& pIDisp,
                                    const std::optional<std::string>& bstrGCodeNew,
                                    int32_t indStart, com::Variant& pvarBSet, std::string& pbstrErr,
                                    int32_t& nCnt) override;
  std::string ErrorDescription() const override { return errorDescription_; }

  int32_t GetGSystems(int32_t nKind, com::Variant& pvarGSystems) override;
  void SetGSystem(std::string_view bstrGSystem) override;
  std::string GetGSystem() override;
  com::Variant GetGSystemWorkCoordOffsets() override;

  // The control name the job asked for when it could not be loaded and "fanuc" was taken
  // instead at construction; empty otherwise.
  const std::string& FallenBackFrom() const { return fallenBackFrom_; }
  // Whether the job's control could not be loaded (an empty name included).
  bool FellBack() const { return fellBack_; }
  // What the last program closed by Finish held as its code system wrote it: a move and a
  // program end. A code system that writes neither cannot make a program.
  struct ProgramShape {
    bool motion = false;
    bool end = false;
  };
  ProgramShape LastProgramShape() const { return lastShape_; }
  // Where a lathe code system changes tools, in drawing units: along the spindle (Z, the
  // drawing's X) and as a radius (the drawing's Y), from the machine page's home position.
  // Nothing for a milling code system, or before a block set has set the drawing's scale.
  struct LathePosition {
    double z = 0, radius = 0;
  };
  std::optional<LathePosition> LatheToolChangePosition() const;
  // The file of the code system in use.
  std::string CodeSystemFile() const;

 private:
  void RequireUnit() const;
  bool ApplyGCodeUnitOptions();
  bool SetReferencePointFromPart();
  com::Variant TextResult(void* marker, uint32_t flags, bool& any);
  void ReplaceMachine();
  com::HRESULT Failure(const com::ComError& error);
  com::HRESULT Failure(int32_t id, std::string_view argument = {});
  bool LoadFile(std::string_view path);
  com::HRESULT LoadForList(std::string_view path);
  // A failed load or execution: the error, and the library's messages for the caller.
  com::HRESULT Stop(std::string& pbstrErr, int32_t id, std::string_view argument);
  com::HRESULT ReadIntoJob(std::string& pbstrErr,
                           const std::function<com::HRESULT(jobstore::NcJobStore&)>& body);
  bool PrepareBlockSet(const std::shared_ptr<com::Object>& drawing,
                       const std::shared_ptr<com::Object>& source);

  CGMachine* m_hMachine = nullptr;
  CGCodeSystem* m_hCodeSystem = nullptr;
  std::shared_ptr<jobstore::CAMGCodeUnit> m_pGCodeUnit;
  bool m_bNewProgram = true;
  // The operations written into the program since it began, for the tool-change check.
  std::vector<std::shared_ptr<jobstore::CAMBlockSet>> written_;
  std::string fallenBackFrom_;
  bool fellBack_ = false;
  std::string errorDescription_;
  ProgramShape lastShape_;
};

// The store root of the active drawing, or null when none can be created.
std::shared_ptr<jobstore::NcJobStore> JobStoreRoot();

// Why no program can be written with the code system `name`, which is none of those here:
// names it and those there are.
std::string UnknownCodeSystemText(std::string_view name);
// Whether `name` is one of the code systems here (letter case aside).
bool KnownCodeSystem(std::string_view name);
// The refusal of a job whose control names a code system that is not here, for which the
// generator took the default one: a program for another control than the job's is never
// written in its place. Nothing when the job's own code system was loaded.
std::optional<std::string> JobCodeSystemRefusal(const std::shared_ptr<IGCGenerator>& generator);

// The names of the kinds of work in a tool's bit set, each followed by ";".
std::string ToolWorkNames(long mask);

// Puts the generator into the object factory under its ProgIDs and class id, and its
// texts into the string tables.
void RegisterNcPostGen();

// The error the generator raises: kGeneratorError, the text of the string id formatted with
// the argument (cut to 1024 characters), source kProgId.
com::ComError GeneratorError(int32_t id, std::string_view argument = {});

// The G-code program of the whole job: a reset Finish, GetGCode (plain text) for each block
// set in the store's order, and a closing Finish. Any failing call fails the whole program:
// the result then holds no text and the error.
struct JobGCode {
  bool ok = false;
  std::string text;
  std::string error;
};
// What a caller does around each operation, in the store's order: `before` gets it ready
// (a regeneration) and answers the reason it cannot be written, which stops the program
// with that error as it stands; `after` may free what its written code no longer needs.
struct OperationSteps {
  std::function<std::optional<std::string>(int32_t index, const std::shared_ptr<jobstore::CAMBlockSet>&)>
      before;
  std::function<void(int32_t index, const std::shared_ptr<jobstore::CAMBlockSet>&)> after;
};
JobGCode BuildJobGCode(const std::shared_ptr<jobstore::NcJobStore>& store,
                       const std::shared_ptr<IGCGenerator>& generator,
                       const OperationSteps& steps = {});

// The program of the job as every program output writes it (`kcam gcode`, the window's
// G-code Save): each operation is computed again through its engine just before its code
// is written, so that a value no machine can run is refused by the engine, naming the
// operation and the key, whatever toolpath the drawing holds. The engine's reasons go to
// `reasons`; an operation that cannot be computed fails the program with the error
// "operation N (type, ID n) could not be regenerated" and `refused` set. With `release`
// each computed toolpath leaves the drawing once its code is written (a drawing that is
// not kept).
// The step every program output takes before it writes the code of the operation at store
// index `index`: the operation computed again through its engine. Nothing when it could be;
// otherwise the engine's reasons are added to `reasons` (the cause of a failed step as
// "operation N (type, ID n): cause") and the answer is the error
// "operation N (type, ID n) could not be regenerated".
std::optional<std::string> RegenerateForProgram(int32_t index, const std::shared_ptr<jobstore::CAMBlockSet>& bs,
                                                std::vector<std::string>& reasons);
struct RegeneratedJobGCode : JobGCode {
  bool refused = false;
  std::vector<std::string> reasons;
};
RegeneratedJobGCode BuildRegeneratedJobGCode(const std::shared_ptr<jobstore::NcJobStore>& store,
                                             const std::shared_ptr<IGCGenerator>& generator, bool release);

// What writing the operation with the job's own control would refuse at its spindle speed or
// feed, found from its stored values alone, in the very words of that refusal (naming the
// key): a missing Speed, or a Speed or Feed the control's word format writes as 0 in the
// job's units. Nothing when they pass, and when the job has no G-code unit or its code
// system cannot be loaded (the program names that failure itself).
std::optional<std::string> StoredWordRefusal(const std::shared_ptr<jobstore::CAMBlockSet>& blockSet);

// Why the operation needs the user's attention before anything is computed, as `kcam info`
// and the palette's tree show it: the engines' reason (engines::OperationAttention), else the
// program's (StoredWordRefusal). Nothing when the operation is in order.
std::optional<std::string> OperationAttention(const std::shared_ptr<jobstore::CAMBlockSet>& blockSet);

}  // namespace ncpostgen
