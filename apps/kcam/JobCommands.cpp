// kcam's job commands over the job store, the engines and the G-code generator.
#include "JobCommands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <vector>

#include "Application.h"
#include "AsciiText.h"
#include "BlockSetTie.h"
#include "Bore.h"
#include "ComError.h"
#include "Drill.h"
#include "EntryPointTie.h"
#include "Files.h"
#include "GCGenerator.h"
#include "Groove.h"
#include "HealNotes.h"
#include "JoinContourTie.h"
#include "LatheDrill.h"
#include "LatheThread.h"
#include "MessageSink.h"
#include "Mill.h"
#include "MillChain.h"
#include "MillPocket.h"
#include "MillSide.h"
#include "MillText.h"
#include "MillThread.h"
#include "NcGeometry.h"
#include "NcJobStore.h"
#include "NcJobStoreRegistration.h"
#include "NcPostApi.h"
#include "ObjectFactory.h"
#include "Operation.h"
#include "OperationEngine.h"
#include "PartOff.h"
#include "ProgramOutput.h"
#include "SideTie.h"
#include "Tap.h"
#include "TapHead.h"
#include "ToolMove.h"
#include "TryConvert.h"
#include "Turning.h"

namespace kcamjob {

namespace fs = std::filesystem;
using com::Variant;

namespace {

// One line for standard error: control characters become blanks.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return s;
}

int Fail(std::ostream& err, const std::string& message, int status = 2) {
  err << "kcam: " << OneLine(message) << "\n";
  return status;
}

// The shortest text that reads back as the same number (10, 6.35, 0.5).
std::string Number(double v) {
  if (v == 0) v = 0;  // no "-0"
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

template <class T>
Variant Read(const std::shared_ptr<T>& object, std::string_view name) {
  // A value that cannot be read fails the command with its cause.
  if (!object) return {};
  return object->GetPropertyByName(name);
}

std::string Text(const Variant& v) {
  try {
    return v.IsEmpty() || v.IsNull() ? std::string() : v.ToString();
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return "?";  // a value with no text: shown as unknown
  }
}

double Real(const Variant& v) {
  try {
    return v.IsEmpty() ? 0.0 : v.ToDouble();
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return std::numeric_limits<double>::quiet_NaN();  // no number: shown as "nan", never as 0
  }
}

std::optional<int32_t> Int(const Variant& v) {
  try {
    if (v.IsEmpty() || v.IsNull()) return std::nullopt;
    return v.ToI4();
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return std::nullopt;  // no whole number: as none
  }
}

std::string Plural(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::shared_ptr<jobstore::NcJobStore> Store() {
  return com::ObjectFactory::Instance().CreateAs<jobstore::NcJobStore>(
      jobstore::progid::kNcJobStore);
}

}  // namespace

std::string Usage() {
  return "usage: kcam gcode DRAWING [-o FILE] [--control NAME]\n"
         "       kcam info DRAWING\n"
         "       kcam export-solid DRAWING ID... -o FILE.step|FILE.stp|FILE.stl\n"
         "       kcam import FILE.dxf -o FILE.kcd [--units mm|in] [--no-constraints]\n"
         "       kcam --version\n";
}

void RegisterComponents() {
  jobstore::RegisterNcJobStore();
  // The contour collection the tool move and the program reader create by class id.
  geometry::RegisterNcGeometry();
  ncpostgen::RegisterNcPostGen();
  sidemill::RegisterNcSideMill(com::ObjectFactory::Instance());
  pocketmill::RegisterNcPocketMill(com::ObjectFactory::Instance());
  threadmill::RegisterNcThreadMill(com::ObjectFactory::Instance());
  turning::RegisterNcTurning(com::ObjectFactory::Instance());
  grooving::RegisterNcGrooving(com::ObjectFactory::Instance());
  partoff::RegisterNcPartingOff(com::ObjectFactory::Instance());
  lathedrill::RegisterNcLatheDrilling(com::ObjectFactory::Instance());
  lathethread::RegisterNcLatheThreading(com::ObjectFactory::Instance());
  drilling::RegisterNcDrilling(com::ObjectFactory::Instance());
  tapping::RegisterNcTapping(com::ObjectFactory::Instance());
  chainmill::RegisterNcChainMill(com::ObjectFactory::Instance());
  textmill::RegisterNcTextMill(com::ObjectFactory::Instance());
  profilemill::RegisterNcMilling(com::ObjectFactory::Instance());
  boring::RegisterNcBoring(com::ObjectFactory::Instance());
  taphead::RegisterNcTapHead(com::ObjectFactory::Instance());
  toolmove::RegisterNcToolMove(com::ObjectFactory::Instance());
  // The block-set contour tie keeps operations in step with their contours.
  blocksettie::RegisterNcBlockSetTie();
  // The entry-point tie keeps entry markers on their contours.
  entrytie::RegisterNcEntryTie();
  // Operation graphics keep their display and run time; the property page comes with the
  // window.
  opregen::RegisterNcOpRegen();
  // The join-contour tie keeps joined contours in step with the graphics they were joined from.
  jointie::RegisterNcJoinTie();
  // The side-contour tie keeps side borders on their external contours.
  sidetie::RegisterNcSideTie();
}

void PrintJob(const host::Drawing& d, std::ostream& out) {
  auto store = Store();
  std::shared_ptr<jobstore::CAMToolSet> toolSet = store->GetToolSet();
  // Read from the tool set itself: without one the job has no kind or control of its own.
  auto kind = toolSet ? Int(Read(toolSet, "CAM_CNCControlKind")) : std::nullopt;
  out << "Job kind: " << (kind.value_or(0) == 1 ? "lathe" : "milling") << "\n";
  std::string control = toolSet ? Text(Read(toolSet, "CAM_CNCControl")) : std::string();
  out << "Code system: " << (control.empty() ? "(none)" : OneLine(control));
  // A code system that is not here writes no program: said now, not only by `kcam gcode`.
  if (!control.empty() && !ncpostgen::KnownCodeSystem(control))
    out << " (needs attention: " << OneLine(ncpostgen::UnknownCodeSystemText(control)) << ")";
  out << "\n";

  int32_t parts = store->GetPartsCount();
  out << "Parts: " << parts << "\n";
  for (int32_t i = 0; i < parts; ++i) {
    auto part = store->GetPartByInd(i);
    if (!part) continue;
    out << "  " << i + 1 << ": " << OneLine(Text(Read(part, "CAM_PartName"))) << " (ID "
        << part->ID() << (Int(Read(part, "CAM_PartActive")).value_or(0) != 0 ? ", selected" : "")
        << ") stock " << Number(std::fabs(Real(Read(part, "CAM_PartBlankBodyLength")))) << " x "
        << Number(std::fabs(Real(Read(part, "CAM_PartBlankBodyWidth")))) << " x "
        << Number(std::fabs(Real(Read(part, "CAM_PartBlankBodyHeight")))) << "\n";
  }

  if (!toolSet) {
    out << "Tool set: none\n";
  } else {
    struct Row {
      int32_t number;
      std::string text;
    };
    std::vector<Row> rows;
    for (int32_t i = 0; i < toolSet->ToolCount(); ++i) {
      auto tool = toolSet->GetToolByInd(i);
      if (!tool) continue;
      auto prop = [&](const char* name) { return tool->GetPropByName(name); };
      int32_t number = Int(prop("ToolNumber")).value_or(0);
      rows.push_back({number, "  T" + std::to_string(number) + ": " +
                                  OneLine(Text(prop("CAM_ToolSubType"))) + ", diameter " +
                                  Number(Real(prop("Diameter"))) + " " +
                                  OneLine(Text(prop("Measure"))) + "\n"});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.number < b.number; });
    out << "Tool set: " << Plural(static_cast<int64_t>(rows.size()), "tool", "tools") << "\n";
    for (const auto& r : rows) out << r.text;
  }

  int32_t operations = store->GetBlockSetsCount();
  out << "Operations: " << operations << "\n";
  for (int32_t i = 0; i < operations; ++i) {
    auto bs = store->GetBlockSetByInd(i);
    if (!bs) continue;
    Variant ids = bs->ContourIDs();
    size_t contours = ids.IsArray() ? ids.ArrayRef().size() : 0;
    auto toolpath = bs->GetToolPathGraphics();
    int32_t elements = toolpath ? toolpath->Count() : 0;
    auto tool = Int(Read(bs, "ToolNumber"));
    out << "  " << i + 1 << ": " << OneLine(Text(Read(bs, "OperationType"))) << ", T"
        << (tool ? std::to_string(*tool) : std::string("?")) << ", "
        << Plural(static_cast<int64_t>(contours), "contour", "contours") << ", "
        << Plural(elements, "toolpath element", "toolpath elements") << " (ID " << bs->ID()
        << ")";
    // A stored value no machine can run, or a speed or feed the job's control would write as
    // 0, is named now, not only when a program is written.
    if (auto attention = ncpostgen::OperationAttention(bs)) out << ", needs attention: " << OneLine(*attention);
    out << "\n";
    for (const auto& line : enginekit::HealLines(*bs)) out << "     " << line << "\n";
  }
  (void)d;
}

namespace {

// True when the output names the drawing file itself, through any path or link.
bool SameFile(const fs::path& output, const fs::path& drawing) {
  std::error_code ec;
  bool same = fs::equivalent(output, drawing, ec);
  return !ec && same;
}

// The G-code library's last word on a failed load, as one line.
std::string LoadReason() {
  std::string reason;
  for (int i = 0; auto entry = gcGetError(i); ++i)
    if (!entry->empty()) reason = *entry;
  return reason.empty() ? std::string("the file is missing, empty or not a code system") : reason;
}

}  // namespace

int RunGCode(const std::string& drawing, const std::optional<std::string>& output,
             const std::optional<std::string>& control, std::ostream& out, std::ostream& err) {
  if (output && SameFile(*output, drawing)) return Fail(err, *output + ": is the input drawing");
  ProgramOutput target;
  if (output)
    if (auto refused = ResolveProgramOutput(*output, target))
      return Fail(err, *output + ": cannot write: " + *refused, 1);

  std::string system;
  if (control) {
    std::vector<std::string> names;
    gcGetGSystems(-1, names);
    for (const auto& n : names)
      if (com::EqualsNoCase(n, *control)) system = n;
    if (system.empty()) return Fail(err, ncpostgen::UnknownCodeSystemText(*control));
  }

  auto app = host::Application::Instance();
  std::shared_ptr<host::Drawing> d;
  try {
    d = app->OpenDrawing(drawing);
  } catch (const com::ComError& e) {
    return Fail(err, drawing + ": cannot open drawing: " + e.Description());
  } catch (const std::exception& e) {
    return Fail(err, drawing + ": cannot open drawing: " + e.what());
  }

  auto store = Store();
  const int32_t count = store->GetBlockSetsCount();
  if (count == 0) return Fail(err, drawing + ": the job has no operations");
  if (!store->GetGCodeUnit())
    return Fail(err, drawing + ": " +
                         ncpostgen::GeneratorError(ncpostgen::IDS_NO_CNC_CONTROL).Description());
  if (!store->GetSelectedPart()) return Fail(err, drawing + ": the job has no selected part");

  std::shared_ptr<ncpostgen::IGCGenerator> generator;
  gcClearErrInfo();
  // The library's boxes about a code system that does not load are held back: when kcam
  // fails, its one line gives the reason; otherwise they are shown as they were raised.
  auto held = std::make_shared<ui::RecordingSink>();
  std::optional<ui::ScopedSink> holding(std::in_place, held);
  auto showHeld = [&] {
    if (!holding) return;
    holding.reset();
    for (const auto& box : held->Boxes()) ui::MessageBox(box.request);
  };
  try {
    generator =
        com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
    if (control) generator->SetGSystem(system);
    auto g = std::dynamic_pointer_cast<ncpostgen::CGCGenerator>(generator);
    if (g) {
      // A job naming a control that has no file here is refused as the same name given with
      // --control is; a code system file that is there but cannot be loaded fails, as does
      // the default one.
      const std::string& asked = g->FallenBackFrom();
      const bool askedFile = !asked.empty() && fs::exists(gcCodeSystemPath(asked));
      std::string failed;
      if (control && g->CodeSystemFile().empty())
        failed = system;
      else if (!control && (askedFile || g->CodeSystemFile().empty()))
        failed = askedFile ? asked : std::string("fanuc");
      if (!failed.empty())
        return Fail(err, gcCodeSystemPath(failed).string() + ": cannot load the code system: " + LoadReason());
      if (!control)
        if (auto refused = ncpostgen::JobCodeSystemRefusal(generator))
          return Fail(err, drawing + ": " + *refused);
    }
  } catch (const com::ComError& e) {
    showHeld();
    return Fail(err, drawing + ": G-code generation failed: " + e.Description());
  }
  showHeld();

  // Each operation is recomputed just before its code is written, and its toolpath let go
  // just after: the program is the only output, and holding every toolpath of a large job
  // at once costs far more memory than the drawing itself.
  // What the contour reader mends in a drawing is said once per operation, beside the
  // program that machines the mended outline.
  for (int32_t i = 0; i < count; ++i)
    if (auto bs = store->GetBlockSetByInd(i))
      for (const auto& line : enginekit::HealLines(*bs))
        err << "kcam: operation " << i + 1 << " (" << OneLine(Text(Read(bs, "OperationType")))
            << ", ID " << bs->ID() << "): " << line << "\n";
  auto program = ncpostgen::BuildRegeneratedJobGCode(store, generator, true);
  for (const auto& reason : program.reasons) err << "kcam: " << reason << "\n";
  if (program.refused) return Fail(err, drawing + ": " + program.error);
  if (!program.ok) return Fail(err, drawing + ": G-code generation failed: " + program.error);

  if (output) {
    try {
      WriteProgramOutput(target, program.text);
    } catch (const com::ComError& e) {
      return Fail(err, *output + ": cannot write: " + e.Description(), 1);
    } catch (const std::exception& e) {
      return Fail(err, *output + ": cannot write: " + e.what(), 1);
    }
  } else {
    out.write(program.text.data(), static_cast<std::streamsize>(program.text.size()));
    out.flush();
    if (!out) return Fail(err, "standard output: cannot write", 1);
  }
  return 0;
}

}  // namespace kcamjob
