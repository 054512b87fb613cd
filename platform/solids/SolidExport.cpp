// STEP and STL export of solid graphics. Each file is written to a temporary name in the
// target folder and renamed over the target. A library of its own, so that only the programs
// that export link the data-exchange libraries (they cost every other process its start-up).
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Writer.hxx>
#include <Standard_Failure.hxx>
#include <StepData_Protocol.hxx>
#include <StepData_StepModel.hxx>
#include <StepData_StepWriter.hxx>
#include <XSControl_WorkSession.hxx>
#include <StlAPI_Writer.hxx>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <system_error>

#include "ComError.h"
#include "Guard.h"
#include "SolidShape.h"
#include "Solids.h"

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

bool InchDrawing(const host::Graphic& g) {
  auto d = g.Drawing();
  if (!d) return false;
  std::string unit;
  try {
    unit = d->Properties().Get("LinearUnitName").ToString();
  } catch (const std::exception&) {
    return false;
  }
  return unit == "in" || unit == "\"";
}

}  // namespace

void ExportStep(const std::vector<GraphicPtr>& graphics, const fs::path& path) {
  Guard("solids.ExportStep", [&]() -> void {
    std::vector<TopoDS_Shape> shapes = Shapes(graphics);
    bool inch = InchDrawing(*graphics.front());
    WriteThroughTemporary(path, [&](const fs::path& temp) {
      // The unit settings are process-wide; they are set for this writer and put back.
      STEPControl_Controller::Init();  // defines the settings read below
      struct UnitSetting {
        TCollection_AsciiString old = Interface_Static::CVal("write.step.unit");
        ~UnitSetting() { Interface_Static::SetCVal("write.step.unit", old.ToCString()); }
      } restore;
      Interface_Static::SetCVal("write.step.unit", inch ? "INCH" : "MM");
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
      // Without that graph the writer's own Write has nothing to send from, so the model is
      // written here as its Write would, byte for byte.
      Handle(StepData_Protocol) protocol = Handle(StepData_Protocol)::DownCast(writer.WS()->Protocol());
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
