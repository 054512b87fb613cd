// STEP and STL export of solid graphics. Each file is written to a temporary name in the
// target folder and renamed over the target. A library of its own, so that only the programs
// that export link the data-exchange libraries (they cost every other process its start-up).
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Resource_Manager.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Writer.hxx>
#include <ShapeProcess_ShapeContext.hxx>
#include <Standard_Failure.hxx>
#include <StepData_Protocol.hxx>
#include <StepData_StepModel.hxx>
#include <StepData_StepWriter.hxx>
#include <StlAPI_Writer.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <XSAlgo.hxx>
#include <XSAlgo_AlgoContainer.hxx>
#include <XSControl_WorkSession.hxx>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>

#include "ComError.h"
#include "Guard.h"
#include "SolidShape.h"
#include "Solids.h"
#include "StepLongLoops.h"

namespace solids {

namespace fs = std::filesystem;
using host::GraphicPtr;

namespace {

constexpr const char* kSource = "platform/solids";
constexpr double kInch = 25.4;

std::vector<TopoDS_Shape> Shapes(const std::vector<GraphicPtr>& graphics) {
  std::vector<TopoDS_Shape> out;
  if (graphics.empty()) throw com::ComError(com::E_INVALIDARG, "no graphics to export", kSource);
  for (const auto& g : graphics) {
    if (!g || !g->InDrawing())
      throw com::ComError(com::E_INVALIDARG, "a graphic to export is not in a drawing", kSource);
    TopoDS_Shape s = WorldShape(*g);
    if (!HasSolid(s))
      throw com::ComError(com::E_INVALIDARG,
                          "graphic " + std::to_string(g->ID()) + " holds no solid", kSource);
    out.push_back(s);
  }
  return out;
}

// Runs `write` on a temporary file beside `path` and renames it over `path`.
void WriteThroughTemporary(const fs::path& path,
                           const std::function<bool(const fs::path&)>& write) {
  fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::error_code ec;
  if (!fs::is_directory(folder, ec))
    throw com::ComError(com::E_FAIL,
                        "cannot write " + path.string() + ": the folder does not exist", kSource);
  std::random_device rd;
  fs::path temp =
      folder / ("." + path.filename().string() + ".tmp" + std::to_string(rd() % 1000000));
  bool ok = false;
  try {
    ok = write(temp);
  } catch (const Standard_Failure& e) {
    fs::remove(temp, ec);
    throw com::ComError(com::E_FAIL, "cannot write " + path.string() + ": " + e.GetMessageString(),
                        kSource);
  } catch (const std::exception&) {
    fs::remove(temp, ec);
    throw;
  }
  if (!ok || !fs::exists(temp, ec)) {
    fs::remove(temp, ec);
    throw com::ComError(com::E_FAIL, "cannot write " + path.string(), kSource);
  }
  fs::rename(temp, path, ec);
  if (ec) {
    std::string why = ec.message();  // before the clean-up overwrites the error
    fs::remove(temp, ec);
    throw com::ComError(com::E_FAIL, "cannot write " + path.string() + ": " + why, kSource);
  }
}

// While it stands, the library's messages (its transfer statistics) go nowhere: standard
// output carries only what the user asked for.
class QuietLibrary {
 public:
  QuietLibrary() : printers_(Message::DefaultMessenger()->Printers()) {
    Message::DefaultMessenger()->ChangePrinters().Clear();
  }
  ~QuietLibrary() { Message::DefaultMessenger()->ChangePrinters() = printers_; }
  QuietLibrary(const QuietLibrary&) = delete;
  QuietLibrary& operator=(const QuietLibrary&) = delete;

 private:
  Message_SequenceOfPrinters printers_;
};

// A process-wide setting of the solid library, set for one writer and put back.
class Setting {
 public:
  Setting(const char* name, const char* value) : name_(name), old_(Interface_Static::CVal(name)) {
    Interface_Static::SetCVal(name, value);
  }
  ~Setting() { Interface_Static::SetCVal(name_, old_.ToCString()); }
  Setting(const Setting&) = delete;
  Setting& operator=(const Setting&) = delete;

 private:
  const char* name_;
  TCollection_AsciiString old_;
};

// Whether every face of the shapes lies on a plane. A plane face's curves in the plane's
// own parameters follow from its edges alone.
bool PlaneFacesOnly(const std::vector<TopoDS_Shape>& shapes) {
  for (const auto& shape : shapes)
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
      Handle(Geom_Surface) surface = BRep_Tool::Surface(TopoDS::Face(ex.Current()));
      while (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface))
        surface = trimmed->BasisSurface();
      if (Handle(Geom_Plane)::DownCast(surface).IsNull()) return false;
    }
  return true;
}

// Whether the writer's usual shape processing would leave the shape as it is. Before
// translating a shape it turns surfaces of left-handed axes over (placements in a STEP file
// are right-handed) and splits vertices that two wires of one face share, both over a
// full copy of the shape; faces on planes of right-handed axes, each bounded by one wire,
// need neither.
bool NothingToProcess(const TopoDS_Shape& shape) {
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    const TopoDS_Face& face = TopoDS::Face(ex.Current());
    TopLoc_Location where;
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face, where);
    while (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface))
      surface = trimmed->BasisSurface();
    auto plane = Handle(Geom_Plane)::DownCast(surface);
    if (plane.IsNull()) return false;
    // Left-handed as placed, reckoned as the processing reckons it.
    const gp_Trsf t = where.Transformation();
    const bool turnsOver = t.IsNegative() != (t.VectorialPart().Determinant() < 0.0);
    const bool leftHanded = turnsOver == plane->Position().Direct();
    if (leftHanded) return false;
    int wires = 0;
    for (TopoDS_Iterator it(face, Standard_False); it.More(); it.Next())
      if (it.Value().ShapeType() == TopAbs_WIRE && ++wires > 1) return false;
  }
  return true;
}

// The writer's shape processing, passed over for shapes that it would leave as they are
// (see NothingToProcess) when it runs its usual steps; when `cutLoops` (faces written without
// curves in their parameters), followed by cutting the long loops of a solid into pieces
// (see LongLoops), joined again after the translation. Every other shape, and every reading,
// is processed as before.
class WriterShapes : public XSAlgo_AlgoContainer {
 public:
  WriterShapes(Handle(XSAlgo_AlgoContainer) usual, bool cutLoops)
      : usual_(std::move(usual)), cutLoops_(cutLoops) {}
  TopoDS_Shape ProcessShape(const TopoDS_Shape& shape, const Standard_Real precision,
                            const Standard_Real maxTolerance, const Standard_CString resources,
                            const Standard_CString sequence, Handle(Standard_Transient) & info,
                            const Message_ProgressRange& progress,
                            const Standard_Boolean nonManifold) const override {
    if (std::strcmp(sequence, "write.step.sequence") != 0)
      return usual_->ProcessShape(shape, precision, maxTolerance, resources, sequence, info,
                                  progress, nonManifold);
    const TopoDS_Shape processed =
        UsualSteps() && NothingToProcess(shape)
            ? shape
            : usual_->ProcessShape(shape, precision, maxTolerance, resources, sequence, info,
                                   progress, nonManifold);
    if (!cutLoops_ || Interface_Static::IVal("write.surfacecurve.mode") != 0) return processed;
    Handle(LongLoops) cut = LongLoops::Cut(processed, info);
    if (cut.IsNull()) return processed;
    cuts_.push_back(cut);
    info = cut;
    return cut->Pieces();
  }
  void MergeTransferInfo(const Handle(Transfer_FinderProcess) & process,
                         const Handle(Standard_Transient) & info) const override {
    Handle(LongLoops) cut = Handle(LongLoops)::DownCast(info);
    if (cut.IsNull()) return usual_->MergeTransferInfo(process, info);
    cut->Join(process);
    if (!cut->Usual().IsNull()) usual_->MergeTransferInfo(process, cut->Usual());
  }
  void MergeTransferInfo(const Handle(Transfer_TransientProcess) & process,
                         const Handle(Standard_Transient) & info,
                         const Standard_Integer startItem) const override {
    usual_->MergeTransferInfo(process, info, startItem);
  }
  void PrepareForTransfer() const override { usual_->PrepareForTransfer(); }
  Standard_Boolean CheckPCurve(const TopoDS_Edge& edge, const TopoDS_Face& face,
                               const Standard_Real precision,
                               const Standard_Boolean isSeam) const override {
    return usual_->CheckPCurve(edge, face, precision, isSeam);
  }
  // Whether every solid cut into pieces was joined again; the model holds pieces otherwise.
  bool AllJoined() const {
    for (const auto& cut : cuts_)
      if (!cut->Joined()) return false;
    return true;
  }

 private:
  // The writer's steps are its usual ones: those of its resource file as installed, or the
  // one it falls back to without a file. Steps configured otherwise are never passed over.
  static bool UsualSteps() {
    const char* file = Interface_Static::CVal("write.step.resource.name");
    const char* name = Interface_Static::CVal("write.step.sequence");
    if (!file || !name) return false;
    Handle(ShapeProcess_ShapeContext) context = new ShapeProcess_ShapeContext(file);
    const TCollection_AsciiString key = TCollection_AsciiString(name) + ".exec.op";
    if (!context->ResourceManager()->Find(key.ToCString())) return true;
    TCollection_AsciiString steps = context->ResourceManager()->Value(key.ToCString());
    steps.RemoveAll(' ');
    steps.RemoveAll('\t');
    return steps == "DirectFaces" || steps == "SplitCommonVertex,DirectFaces";
  }
  Handle(XSAlgo_AlgoContainer) usual_;
  bool cutLoops_;
  mutable std::vector<Handle(LongLoops)> cuts_;
};

bool InchDrawing(const host::Graphic& g) {
  auto d = g.Drawing();
  if (!d) return false;
  // A unit that cannot be read fails the export with its cause: taken for millimetres, an
  // inch drawing would be written 25.4 times too small.
  const std::string unit = d->Properties().Get("LinearUnitName").ToString();
  return unit == "in" || unit == "\"";
}

}  // namespace

void ExportStep(const std::vector<GraphicPtr>& graphics, const fs::path& path) {
  Guard("solids.ExportStep", [&]() -> void {
    std::vector<TopoDS_Shape> shapes = Shapes(graphics);
    bool inch = InchDrawing(*graphics.front());
    const bool planes = PlaneFacesOnly(shapes);
    WriteThroughTemporary(path, [&](const fs::path& temp) {
      // The settings are process-wide: one writer at a time sets them and puts them back.
      static std::mutex settingsInUse;
      std::lock_guard<std::mutex> lock(settingsInUse);
      STEPControl_Controller::Init();  // defines the settings read below
      Setting unit("write.step.unit", inch ? "INCH" : "MM");
      // Curves of edges in plane faces' parameters repeat what the edges' own curves say;
      // leaving them out halves a plane-faced file and its writing.
      std::optional<Setting> surfaceCurves;
      if (planes) surfaceCurves.emplace("write.surfacecurve.mode", "Off");
      struct Processing {
        Handle(XSAlgo_AlgoContainer) old = XSAlgo::AlgoContainer();
        Handle(WriterShapes) shapes;
        explicit Processing(bool planes) : shapes(new WriterShapes(old, planes)) {
          XSAlgo::SetAlgoContainer(shapes);
        }
        ~Processing() { XSAlgo::SetAlgoContainer(old); }
      } processing(planes);
      QuietLibrary quiet;
      STEPControl_Writer writer;
      writer.Model(Standard_True)->SetLocalLengthUnit(inch ? kInch : 1.0);
      writer.Model()->SetWriteLengthUnit(inch ? kInch : 1.0);
      // The writer's graph of shared entities, with its check of every entity, is only for
      // its own messages; built after each shape it checks each edge against every edge
      // loop that holds it, which grows with the square of a long outline's vertices.
      bool ok = true;
      for (const auto& s : shapes)
        ok = ok && writer.Transfer(s, STEPControl_AsIs, Standard_False) == IFSelect_RetDone;
      if (!ok) return false;
      if (!processing.shapes->AllJoined())
        throw com::ComError(com::E_FAIL,
                            "cannot write " + path.string() +
                                ": the solid library translated a long edge loop otherwise "
                                "than expected",
                            kSource);
      // Without that graph the writer's own Write has nothing to send from, so the model is
      // written here as its Write would, byte for byte.
      Handle(StepData_Protocol) protocol =
          Handle(StepData_Protocol)::DownCast(writer.WS()->Protocol());
      if (protocol.IsNull()) return false;
      StepData_StepWriter text(writer.Model());
      text.SendModel(protocol);
      std::ofstream out(temp, std::ios::binary);
      return text.Print(out) && out.flush().good();
    });
  });
}

void ExportStl(const std::vector<GraphicPtr>& graphics, const fs::path& path) {
  Guard("solids.ExportStl", [&]() -> void {
    std::vector<TopoDS_Shape> shapes = Shapes(graphics);
    WriteThroughTemporary(path, [&](const fs::path& temp) {
      TopoDS_Shape meshed = MeshedCopy(shapes);
      StlAPI_Writer writer;
      writer.ASCIIMode() = Standard_False;
      return writer.Write(meshed, temp.string().c_str()) == Standard_True;
    });
  });
}

}  // namespace solids
