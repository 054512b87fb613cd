// The G-code generator object: drives the G-code library's machine over the job store.
#include "GCGenerator.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "AsciiText.h"
#include "Lingo.h"
#include "NcJobStore.h"
#include "NcPostApi.h"
#include "ObjectFactory.h"
#include "Text.h"
#include "TryConvert.h"
#include "ToolChangeClearance.h"

namespace ncpostgen {

using com::ComError;
using com::Variant;

namespace {

constexpr size_t kMaxMessage = 1024;

// A property read that never throws; a failed read gives an empty value.
template <class T>
Variant ReadProperty(const std::shared_ptr<T>& object, std::string_view name) {
  // An object no longer in the drawing reads as empty; a read that fails fails the program.
  return object ? object->GetPropertyByName(name) : Variant();
}

// Flags of an optional argument: the default when it is missing or is no unsigned 32-bit value.
uint32_t ReadFlags(const Variant* flags, uint32_t missing) {
  if (!flags || flags->IsEmpty()) return missing;
  const auto v = com::TryChangeType(*flags, com::VarType::R8);
  if (!v || !(v->ToDouble() >= 0 && v->ToDouble() <= 4294967295.0)) return missing;
  return static_cast<uint32_t>(std::nearbyint(v->ToDouble()));
}

// A stored value that is there but cannot be read is never written as 0: the program
// fails naming the key and its owner.
[[noreturn]] void RaiseUnreadable(std::string_view owner, std::string_view key, const Variant& v) {
  std::string shown;
  try {
    shown = " \"" + v.ToString() + "\"";
  } catch (const ComError&) {
    shown.clear();  // a value with no text form: the key alone names it
  }
  throw ComError(com::DISP_E_TYPEMISMATCH,
                 "the " + std::string(owner) + "'s \"" + std::string(key) + "\"" + shown + " cannot be read as a number",
                 kProgId);
}

// An integer option of the G-code unit; a missing one counts as 0.
int32_t ReadInt(const Variant& v, std::string_view owner, std::string_view key) {
  if (v.IsEmpty()) return 0;
  try {
    return v.ToI4();
  } catch (const ComError&) {
    RaiseUnreadable(owner, key, v);
  }
}

// A coordinate; a missing one counts as 0.
double ReadDouble(const Variant& v, std::string_view owner, std::string_view key) {
  if (v.IsEmpty()) return 0.0;
  double d = 0;
  try {
    d = v.ToDouble();
  } catch (const ComError&) {
    RaiseUnreadable(owner, key, v);
  }
  if (!std::isfinite(d)) RaiseUnreadable(owner, key, v);
  return d;
}

// A text of the G-code unit; one that is there but is no text fails the program naming it.
std::string ReadText(const Variant& v, std::string_view key) {
  if (v.IsEmpty()) return {};
  try {
    return v.ToString();
  } catch (const ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    throw ComError(com::DISP_E_TYPEMISMATCH,
                   "the G-code unit's \"" + std::string(key) + "\" cannot be read as a text", kProgId);
  }
}

ComError FailWithoutText() {
  return ComError(com::E_FAIL, "", kProgId);
}

}  // namespace

std::shared_ptr<jobstore::NcJobStore> JobStoreRoot() {
  try {
    return com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
        jobstore::progid::kNcJobStore);
  } catch (const ComError& e) {
    // No store registered: each caller reports that there is no job. A store that cannot
    // be made fails with its cause.
    if (e.Hr() != com::REGDB_E_CLASSNOTREG) throw;
    return nullptr;
  }
}

com::ComError GeneratorError(int32_t id, std::string_view argument) {
  auto format = lingo::TryLoadLangString(kStrings, id);
  if (!format) format = lingo::TryLoadLangString(kStrings, IDS_UNSPECIFIED);
  std::string text = format ? *format : std::string("Unspecified error.");
  if (text.find('%') != std::string::npos) text = lingo::Format(text, std::string(argument));
  if (text.size() > kMaxMessage) {
    // Cut on a character boundary.
    size_t cut = kMaxMessage;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  return ComError(kGeneratorError, text, kProgId);
}

CGCGenerator::CGCGenerator() {
  auto store = JobStoreRoot();
  std::shared_ptr<jobstore::CAMToolSet> toolSet;
  // No unit: every call that needs it fails with IDS_NO_CNC_CONTROL; no tool set names no
  // control, and the default control's code system is used. A store that cannot read them
  // fails the generator, which would otherwise write for a control the job never named.
  if (store) {
    m_pGCodeUnit = store->GetGCodeUnit();
    toolSet = store->GetToolSet();
  }
  std::string name = kDefaultControl;
  Variant control = ReadProperty(toolSet, "CAM_CNCControl");
  if (control.IsString()) name = control.StringRef();
  m_hCodeSystem = gcGCodeSystemExCreate(name);
  if (!m_hCodeSystem) {
    // The job keeps naming its control: a generator made to show or write code is no edit of
    // the drawing, and a program for the default control is refused in its place
    // (JobCodeSystemRefusal). FallenBackFrom tells the caller.
    fallenBackFrom_ = name;
    fellBack_ = true;
    name = kDefaultControl;
    m_hCodeSystem = gcGCodeSystemExCreate(name);
  }
  m_hMachine = gcMachineCreate(m_hCodeSystem);
}

CGCGenerator::~CGCGenerator() {
  gcMachineDispose(m_hMachine);
  gcGCodeSystemExDispose(m_hCodeSystem);
}

void CGCGenerator::RequireUnit() const {
  if (!m_pGCodeUnit) throw GeneratorError(IDS_NO_CNC_CONTROL);
}

bool CGCGenerator::SetParameter(std::string_view bstrName, const Variant& pvarVal) {
  RequireUnit();
  try {
    return m_pGCodeUnit->SetPropertyByName(bstrName, pvarVal);
  } catch (const ComError& e) {
    // A value of the wrong kind is refused, and the caller hears so; a unit that cannot be
    // written fails with its cause.
    if (!com::IsConversionFailure(e)) throw;
    return false;
  }
}

std::optional<CGCGenerator::LathePosition> CGCGenerator::LatheToolChangePosition() const {
  if (!m_hCodeSystem || !m_hMachine || !gcSystemIsLathe(m_hCodeSystem)) return std::nullopt;
  const double factor = gcMachineGetPropertyDouble(m_hMachine, "@DrawingCoordFactor");
  if (!std::isfinite(factor) || std::fabs(factor) < 1e-12) return std::nullopt;
  return LathePosition{gcMachineGetPropertyDouble(m_hMachine, "@HomePositionX") / factor,
                       gcMachineGetPropertyDouble(m_hMachine, "@HomePositionY") / factor};
}

Variant CGCGenerator::GetParameter(std::string_view bstrName) {
  RequireUnit();
  Variant value = ReadProperty(m_pGCodeUnit, bstrName);
  if (value.IsEmpty()) throw GeneratorError(IDS_PROPERTY_NOT_SUPPORTED, bstrName);
  return value;
}

bool CGCGenerator::SetReferencePointFromPart() {
  auto store = JobStoreRoot();
  if (!store) return false;
  // No selected part: no program starts. A selection that cannot be read fails with its
  // cause.
  std::shared_ptr<jobstore::CAMPart> part = store->GetSelectedPart();
  if (!part) return false;
  auto coordinate = [&](const char* key) { return ReadDouble(ReadProperty(part, key), "part", key); };
  const double x = coordinate("CAM_CNC_X0"), y = coordinate("CAM_CNC_Y0"), z = coordinate("CAM_CNC_Z0");
  return gcMachineSetReferencePoint(m_hMachine, x, y, z) != 0;
}

bool CGCGenerator::ApplyGCodeUnitOptions() {
  auto unit = [this](const char* key) { return ReadProperty(m_pGCodeUnit, key); };
  // Every option is read before the machine is touched: one that is missing, cannot be read
  // or is beyond its range fails the program with nothing written, naming the option and
  // its range (a switch is 0 or 1; the numbering step and the program number are 0 or more,
  // 0 meaning no numbers and the first program; the control's word format bounds the rest).
  auto option = [&](const char* key, std::optional<int32_t> highest) {
    const Variant v = unit(key);
    if (v.IsEmpty())
      throw ComError(com::DISP_E_PARAMNOTFOUND,
                     "the G-code unit holds no \"" + std::string(key) + "\"", kProgId);
    const int32_t n = ReadInt(v, "G-code unit", key);
    if (n < 0 || (highest && n > *highest) || v.ToDouble() != n)
      throw ComError(com::DISP_E_OVERFLOW,
                     "the G-code unit's \"" + std::string(key) + "\" = " + v.ToString() +
                         " is out of range: it must be " +
                         (highest ? "0 or " + std::to_string(*highest)
                                  : std::string("a whole number of 0 or more")),
                     kProgId);
    return n;
  };
  constexpr std::optional<int32_t> kSwitch = 1, kNumber = std::nullopt;
  const int32_t units = option("CAM_GCodeUnitsSystem", kSwitch),
                coords = option("CAM_GCodeCoordValues", kSwitch),
                spacing = option("CAM_GCodeSpacing", kSwitch),
                output = option("CAM_GCodeOutput", kSwitch),
                gcodes = option("CAM_GCodeGCodes", kSwitch),
                comment = option("CAM_GCodeComment", kSwitch),
                numeration = option("CAM_GCodeNumeration", kNumber),
                number = option("CAM_GProgNumber", kNumber);
  gcMachineReset(m_hMachine);
  bool ok = gcSetMachineUnits(m_hMachine, units ? "mm" : "in") != 0;
  ok = gcSetMachineDimensioning(m_hMachine, coords ? "Incremental" : "Absolute") != 0 && ok;
  gcProgramSetOptions(m_hMachine, spacing != 0, output != 0, gcodes != 0, comment != 0, numeration, number,
                      ReadText(unit("CAM_GProgComments"), "CAM_GProgComments"));
  gcMachineSetPropertyString(m_hMachine, "@SeqProgramBegin", ReadText(unit("CAM_SeqProgramBegin"), "CAM_SeqProgramBegin"));
  ok = gcMachineOutputToGProgram(m_hMachine) != 0 && ok;
  gcMachineSetPropertyString(m_hMachine, "@SeqProgramEnd", ReadText(unit("CAM_SeqProgramEnd"), "CAM_SeqProgramEnd"));
  ok = gcMachineOutputToGProgram(m_hMachine) != 0 && ok;
  // The reference point is asked for in any case: without a selected part no program starts.
  return SetReferencePointFromPart() && ok;
}

Variant CGCGenerator::TextResult(void* marker, uint32_t flags, bool& any) {
  std::string text;
  std::vector<ENGCOLOR> colours;
  any = gcProgramGetGCodeAfterMarker(m_hMachine, marker, text, colours) != 0;
  if (flags & GC_FLAG_TEXT_ONLY) return Variant(std::move(text));
  if (!any) return {};
  // One class per character of the text as our strings count them.
  colours.resize(text.size(), static_cast<ENGCOLOR>(0));
  std::vector<Variant> classes;
  classes.reserve(colours.size());
  for (ENGCOLOR c : colours) classes.emplace_back(static_cast<int32_t>(c));
  return Variant(std::vector<Variant>{Variant(std::move(text)), Variant(std::move(classes))});
}

void CGCGenerator::GetGCode(const std::shared_ptr<com::Object>& pIDisp, const Variant* pvarFlags,
                            Variant* pvarGCode) {
  RequireUnit();
  uint32_t flags = ReadFlags(pvarFlags, GC_FLAG_WRITE_IN_GRAPHICS);
  void* marker = nullptr;
  if (!gcGetProgramEndMarker(m_hMachine, &marker)) throw FailWithoutText();
  if (m_bNewProgram) {
    if (!ApplyGCodeUnitOptions()) {
      // The program start may be half written; the next attempt starts on a fresh machine.
      ReplaceMachine();
      throw FailWithoutText();
    }
    // Set after the options: their machine reset clears the machine's properties.
    gcMachineSetWriteGCodeInGraphics(m_hMachine, (flags & GC_FLAG_WRITE_IN_GRAPHICS) != 0);
  }
  m_bNewProgram = false;
  if (pIDisp) {
    // The G-code library says in its own entry why a block set was not written.
    int entriesBefore = 0;
    while (gcGetError(entriesBefore)) ++entriesBefore;
    if (!gcMachineAddBlockSet(m_hMachine, pIDisp)) {
      std::optional<std::string> reason;
      for (int i = entriesBefore; auto entry = gcGetError(i); ++i) reason = entry;
      if (reason && !reason->empty()) throw ComError(kGeneratorError, *reason, kProgId);
      throw GeneratorError(IDS_UNKNOWN_FUNCTION);
    }
  }
  if (auto op = std::dynamic_pointer_cast<jobstore::CAMBlockSet>(pIDisp)) written_.push_back(std::move(op));
  if (pvarGCode) {
    bool any = false;
    *pvarGCode = TextResult(marker, flags, any);
    // The text is the caller's now: the words behind it would only grow with the job.
    gcProgramReleaseWritten(m_hMachine);
  }
}

void CGCGenerator::ReplaceMachine() {
  gcMachineReset(m_hMachine);
  gcMachineDispose(m_hMachine);
  m_hMachine = gcMachineCreate(m_hCodeSystem);
  // A new machine starts a new program: options, program start and reference point again.
  m_bNewProgram = true;
  written_.clear();
}

void CGCGenerator::Finish(const Variant* pvarFlags, Variant* pvarGCode) {
  RequireUnit();
  uint32_t flags = ReadFlags(pvarFlags, 0);
  lastShape_ = {};
  const Operations written = std::move(written_);
  written_.clear();
  if (pvarGCode) {
    void* marker = nullptr;
    if (!gcGetProgramEndMarker(m_hMachine, &marker)) throw FailWithoutText();
    // A turret indexing within reach of the work is no program to run; one whose blank or
    // tools cannot be read for the check is none either. The next program starts afresh.
    try {
      if (const auto position = LatheToolChangePosition())
        if (const auto blank = OperationsBlankExtent(written))
          if (auto refused = ToolChangeRefusal(position->z, position->radius, *blank,
                                               OperationsLongestTool(written)))
            throw ComError(com::E_FAIL, *refused, kProgId);
    } catch (const ComError&) {
      ReplaceMachine();
      throw;
    }
    gcMachineFinish(m_hMachine);
    gcMachineEndMainProgram(m_hMachine);
    // A program end with a word no control takes (a block number past the limit) is no end.
    if (std::string fault = gcMachineGetFault(m_hMachine); !fault.empty()) {
      ReplaceMachine();
      throw ComError(com::E_FAIL, fault, kProgId);
    }
    gcProgramGetShape(m_hMachine, lastShape_.motion, lastShape_.end);
    bool any = false;
    Variant result = TextResult(marker, flags, any);
    if (any) *pvarGCode = std::move(result);
  }
  ReplaceMachine();
}

int32_t CGCGenerator::GetGSystems(int32_t nKind, Variant& pvarGSystems) {
  RequireUnit();
  std::vector<std::string> names;
  long count = gcGetGSystems(nKind, names);
  if (count > 0) {
    std::vector<Variant> list;
    for (auto& n : names) list.emplace_back(std::move(n));
    pvarGSystems = Variant(std::move(list));
  }
  return static_cast<int32_t>(count);
}

void CGCGenerator::SetGSystem(std::string_view bstrGSystem) {
  RequireUnit();
  gcMachineDispose(m_hMachine);
  gcGCodeSystemExDispose(m_hCodeSystem);
  m_hCodeSystem = gcGCodeSystemExCreate(bstrGSystem);
  m_hMachine = gcMachineCreate(m_hCodeSystem);
  m_bNewProgram = true;
  written_.clear();
}

std::string CGCGenerator::CodeSystemFile() const {
  if (!m_hCodeSystem || !m_hMachine) return {};
  return gcCodeSystemPath(gcMachineGetCodeSystem(m_hMachine)).string();
}

std::string CGCGenerator::GetGSystem() {
  RequireUnit();
  return gcMachineGetCodeSystem(m_hMachine);
}

Variant CGCGenerator::GetGSystemWorkCoordOffsets() {
  RequireUnit();
  std::vector<std::string> entries;
  gcGetWorkCoordOffsets(nullptr, entries);
  std::vector<Variant> list;
  for (auto& e : entries) list.emplace_back(std::move(e));
  return Variant(std::move(list));
}

// Late binding for callers that reach the generator by name. Out and return values go
// into the argument after the inputs when the caller passes one.
Variant CGCGenerator::Invoke(std::string_view name, com::InvokeKind kind,
                             std::vector<Variant>& args) {
  auto arg = [&](size_t i) -> const Variant* { return i < args.size() ? &args[i] : nullptr; };
  auto ret = [&](size_t i, Variant value) {
    if (i < args.size()) args[i] = value;
    return value;
  };
  auto need = [&](size_t n) {
    if (args.size() < n) throw ComError(com::DISP_E_BADPARAMCOUNT, "too few arguments", kProgId);
  };
  if (kind == com::InvokeKind::Method) {
    if (com::EqualsNoCase(name, "SetParameter")) {
      need(2);
      return ret(2, Variant(SetParameter(args[0].ToString(), args[1])));
    }
    if (com::EqualsNoCase(name, "GetParameter")) {
      need(1);
      return ret(1, GetParameter(args[0].ToString()));
    }
    if (com::EqualsNoCase(name, "GetGCode")) {
      need(1);
      Variant result;
      GetGCode(args[0].ToObject(), arg(1), args.size() > 2 ? &result : nullptr);
      return ret(2, result);
    }
    if (com::EqualsNoCase(name, "Finish")) {
      Variant result = args.size() > 1 ? args[1] : Variant();
      Finish(arg(0), args.size() > 1 ? &result : nullptr);
      return ret(1, result);
    }
    if (com::EqualsNoCase(name, "GetGSystems")) {
      need(2);
      return ret(2, Variant(GetGSystems(args[0].ToI4(), args[1])));
    }
    if (com::EqualsNoCase(name, "SetGSystem")) {
      need(1);
      SetGSystem(args[0].ToString());
      return {};
    }
    // The reading methods write their out arguments before a failure is raised.
    auto check = [&](com::HRESULT hr) {
      if (com::Failed(hr)) throw ComError(hr, errorDescription_, kProgId);
    };
    auto text = [](const Variant& v) -> std::optional<std::string> {
      if (v.IsEmpty() || v.IsNull()) return std::nullopt;
      return v.ToString();
    };
    if (com::EqualsNoCase(name, "LoadProgramFromFile")) {
      need(2);
      std::string err;
      int32_t res = 0;
      com::HRESULT hr = LoadProgramFromFile(args[0].ToString(), err, res);
      args[1] = Variant(err);
      ret(2, Variant(res));
      check(hr);
      return Variant(res);
    }
    if (com::EqualsNoCase(name, "GetToolListFromFile") ||
        com::EqualsNoCase(name, "GetOffsetsFromFile")) {
      need(1);
      Variant list;
      check(com::EqualsNoCase(name, "GetToolListFromFile")
                ? GetToolListFromFile(args[0].ToString(), list)
                : GetOffsetsFromFile(args[0].ToString(), list));
      return ret(1, list);
    }
    if (com::EqualsNoCase(name, "GetBlockSetFromFile")) {
      need(4);
      std::string err;
      int32_t count = 0;
      com::HRESULT hr = GetBlockSetFromFile(args[0].ToObject(), text(args[1]), args[2], err, count);
      args[3] = Variant(err);
      ret(4, Variant(count));
      check(hr);
      return Variant(count);
    }
    if (com::EqualsNoCase(name, "GetBlockSetFromGCode")) {
      need(5);
      std::string err;
      int32_t count = 0;
      com::HRESULT hr = GetBlockSetFromGCode(args[0].ToObject(), text(args[1]), args[2].ToI4(),
                                             args[3], err, count);
      args[4] = Variant(err);
      ret(5, Variant(count));
      check(hr);
      return Variant(count);
    }
    if (com::EqualsNoCase(name, "GetGSystem")) return ret(0, Variant(GetGSystem()));
    if (com::EqualsNoCase(name, "GetGSystemWorkCoordOffsets"))
      return ret(0, GetGSystemWorkCoordOffsets());
  }
  return com::Object::Invoke(name, kind, args);
}

void RegisterNcPostGen() {
  lingo::RegisterStrings(kStrings,
                         {{IDS_PROJNAME, "NcPostGen"},
                          {IDS_NOT_IMPLEMENTED, "Method not implemented"},
                          {IDS_UNSPECIFIED, "Unspecified error."},
                          {IDS_NO_CNC_CONTROL, "No CNC control."},
                          {IDS_PROPERTY_NOT_SUPPORTED, "Property %s is not supported."},
                          {IDS_UNKNOWN_FUNCTION, "Unknown function. "},
                          {IDS_CANT_LOAD_PROGRAM, "Can't load program %s"},
                          {IDS_CANT_INTERPRET_PROGRAM, "Con't interprete program %s"},
                          {IDS_CANT_GET_TOOL_INFO, "Can't get tool infor from program %s"},
                          {IDS_CANT_GET_OFFSET_INFO, "Can't get offset info from program %s"},
                          {IDS_FANUC, "fanuc"}});
  com::ObjectFactory::Instance().Register<CGCGenerator>(kProgId, kClsid,
                                                        {kVersionIndependentProgId});
}

}  // namespace ncpostgen
