// kcam: the headless command line of Kelvor CAM.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <functional>
#include <map>
#include <optional>
#include <vector>
#include <string>

#include "Application.h"
#include "ComError.h"
#include "HandleTable.h"
#include "HostText.h"
#include "ImportCommand.h"
#include "JobCommands.h"
#include "JobConsistency.h"
#include "Solids.h"
#include "ToolDbCommand.h"

namespace {

// One line for standard error: control characters become blanks.
std::string OneLine(std::string s) {
  // The cast matters where `char` is signed: a UTF-8 byte such as 0xC3 would compare as -61 and be
  // blanked, spoiling accented names.
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return s;
}

// Adds to the caller's map as it descends, so one map gathers the whole tree. A kind met for the
// first time starts at zero.
void CountKinds(const host::Graphics& graphics, std::map<std::string, int>& kinds) {
  for (const auto& g : graphics.Live()) {
    ++kinds[g->TypeName()];
    CountKinds(g->Graphics(), kinds);
  }
}

// Every graphic that holds a solid: ID, name, kind, volume and bounding box.
void PrintSolids(const host::Drawing& d, std::ostream& out) {
  std::vector<host::GraphicPtr> all;
  // A `std::function` gives the lambda a name it can call itself by. A graphic is listed before
  // its children.
  std::function<void(const host::Graphics&)> collect = [&](const host::Graphics& gs) {
    for (const auto& g : gs.Live()) {
      if (solids::HoldsShape(*g)) all.push_back(g);
      collect(g->Graphics());
    }
  };
  collect(d.Graphics());
  // Free graphics are not reached by the walk above, so they are added here, without their
  // children and only when they are in the drawing.
  for (const auto& g : d.FreeGraphics())
    if (g->InDrawing() && solids::HoldsShape(*g)) all.push_back(g);
  if (all.empty()) return;
  out << "Solids: " << all.size() << "\n";
  char line[512];
  for (const auto& g : all) {
    host::Box3 b = g->BoundingBox();
    // `snprintf` cuts the text at the buffer's size rather than running past it. The user's name,
    // which can be of any length, is therefore streamed separately below. A graphic without a
    // volume shows 0.
    std::snprintf(line, sizeof line, " %s volume %.10g box (%.10g, %.10g, %.10g)-(%.10g, %.10g, %.10g)",
                  g->TypeName().c_str(), solids::Volume(*g).value_or(0), b.min.x, b.min.y, b.min.z, b.max.x,
                  b.max.y, b.max.z);
    out << "  " << g->ID() << " \"" << OneLine(g->Name()) << "\"" << line << "\n";
  }
}

// The summary of a drawing: graphics by kind (children included), layers and named
// graphic sets.
void PrintInfo(const host::Drawing& d, std::ostream& out) {
  std::map<std::string, int> kinds;
  CountKinds(d.Graphics(), kinds);
  int all = 0;
  // The sum counts children too, unlike the top-level count printed beside it: one group holding
  // three childless lines reads "1 top-level, 4 in all". Free graphics are in neither figure and
  // get their own.
  for (const auto& [kind, n] : kinds) all += n;
  out << "Drawing: " << d.Path().filename().string() << "\n";
  auto units = d.Properties().Get("LinearUnitName");
  // The line is left out when the property holds no string.
  if (units.IsString()) out << "Units: " << units.StringRef() << "\n";
  kcamjob::PrintJob(d, out);
  out << "Graphics: " << d.Graphics().Count() << " top-level, " << all << " in all";
  if (!d.FreeGraphics().empty()) out << ", " << d.FreeGraphics().size() << " free";
  out << "\n";
  for (const auto& [kind, n] : kinds) out << "  " << kind << ": " << n << "\n";
  out << "Layers: " << d.Layers().Count() << "\n";
  for (const auto& l : d.Layers().All())
    out << "  " << l->Name() << (l->Visible() ? "" : " (hidden)") << "\n";
  out << "Graphic sets: " << d.GraphicSets().Count() << "\n";
  for (const auto& s : d.GraphicSets().All())
    out << "  " << s->Name() << ": " << s->Count() << (s->Count() == 1 ? " graphic" : " graphics") << "\n";
  out << "Tie sets: " << d.TieSets().Count() << "\n";
  out << "Constraints: " << d.Constraints().Count() << "\n";
  PrintSolids(d, out);
}

// Exports solid graphics of a drawing to STEP or STL. Exit status 2 for bad input (no
// such graphic, no solid, unknown extension), 1 when the file cannot be written.
int ExportSolids(const std::string& drawing, const std::vector<int>& ids, const std::string& output) {
  std::string ext = std::filesystem::path(output).extension().string();
  // Lower case lets `PART.STP` pass as `.stp`. The lambda takes `unsigned char` because `tolower`
  // is undefined for negative values other than EOF.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  bool step = ext == ".step" || ext == ".stp";
  // Tested before the drawing is opened, so a wrong extension is reported without loading
  // anything.
  if (!step && ext != ".stl") {
    std::cerr << "kcam: " << OneLine(output) << ": unknown extension (use .step, .stp or .stl)\n";
    return 2;
  }
  auto d = host::OpenDrawing(drawing);
  std::vector<host::GraphicPtr> graphics;
  // All IDs are looked up before the export starts, so one bad ID ends the command with no output
  // written. An ID given twice is passed on twice.
  for (int id : ids) {
    auto g = d->GraphicByID(id);
    if (!g) {
      std::cerr << "kcam: " << OneLine(drawing) << ": no graphic has the ID " << id << "\n";
      return 2;
    }
    if (!solids::HoldsShape(*g) || !solids::IsSolid(*g)) {
      std::cerr << "kcam: graphic " << id << " holds no solid\n";
      return 2;
    }
    graphics.push_back(g);
  }
  // Only the export itself is inside this `try`, which gives its ComError status 1. One raised
  // while opening the drawing or looking up graphics goes on to `main`, which returns 2.
  try {
    if (step)
      solids::ExportStep(graphics, output);
    else
      solids::ExportStl(graphics, output);
  } catch (const com::ComError& e) {
    std::cerr << "kcam: " << OneLine(e.Description()) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  kcamjob::RegisterComponents();
  CLI::App app{"Kelvor CAM command line"};
  app.set_version_flag("--version", std::string("kcam ") + KCAM_VERSION);
  // Exactly one subcommand has to be given, which is why info, gcode and export-solid can share
  // the variable `drawing`. The options keep references to these locals, which are filled in by
  // `app.parse` and so must outlive it.
  app.require_subcommand(1);
  std::string drawing;
  auto* info = app.add_subcommand("info", "Summarise a drawing file (.kcd)");
  info->add_option("DRAWING", drawing, "The drawing file")->required();
  // Optional, so that an option left out can be told from one given.
  std::optional<std::string> output, control;
  auto* gcode = app.add_subcommand("gcode", "Write the job's G-code program");
  gcode->add_option("DRAWING", drawing, "The drawing file")->required();
  gcode->add_option("-o", output, "The program file (standard output without it)");
  gcode->add_option("--control", control, "The code system");
  std::vector<int> ids;
  std::string solidOutput;
  auto* toolDb = app.add_subcommand(
      "tooldb", "Tool database tasks (build, check, list, export, import, dump)");
  // Words after `tooldb` are left unparsed and handed on through `remaining()`. Without this,
  // `--sources` would be rejected here as an unknown option.
  toolDb->prefix_command();
  auto* exportSolid = app.add_subcommand("export-solid", "Export solid graphics to STEP or STL");
  exportSolid->add_option("DRAWING", drawing, "The drawing file")->required();
  exportSolid->add_option("IDS", ids, "IDs of the graphics to export")->required();
  exportSolid->add_option("-o,--output", solidOutput, "The file to write (.step, .stp or .stl)")->required();
  std::string dxfInput, importOutput, importUnits;
  auto* import = app.add_subcommand("import", "Make a drawing file (.kcd) from a DXF file");
  import->add_option("FILE", dxfInput, "The DXF file")->required();
  import->add_option("-o,--output", importOutput, "The drawing file to write")->required();
  import->add_option("--units", importUnits, "The drawing unit, overriding the file's")
      ->check(CLI::IsMember({"mm", "in"}));
  bool noConstraints = false;
  import->add_flag("--no-constraints", noConstraints,
                   "Record no coincidences where the graphics' ends meet");
  try {
    // The help and version exceptions derive from `ParseError`, so their handlers must stand
    // before it; otherwise `--help` would end with status 2. Help prints kcam's own usage text,
    // while the version is printed by `app.exit`.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << kcamjob::Usage();
    return 0;
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError&) {
    std::cerr << kcamjob::Usage();
    return 2;
  }
  if (*import) {
    // The ends are bound as "Auto Add Constraints" of the window has it, unless refused here.
    bool coincidences = false;
    // With `--no-constraints` the setting is not read at all, so no warning about it can appear
    // and `coincidences` stays false.
    if (!noConstraints) {
      try {
        coincidences = hostapi::LoadAutoAddConstraint();
      } catch (const com::ComError& e) {
        // Only a setting is read: a settings folder that cannot be made is no reason to
        // refuse the import, which takes the setting's default and says so.
        coincidences = true;
        std::cerr << "kcam: warning: " << OneLine(e.Description())
                  << "; the settings cannot be read, so the ends are bound as by default\n";
      }
    }
    return kcamimport::RunImport(dxfInput, importOutput, importUnits, coincidences, std::cerr);
  }
  if (*toolDb) return kcamtooldb::RunToolDb(toolDb->remaining(), std::cout, std::cerr);
  // Both registrations run before gcode, info or export-solid opens a drawing; import and tooldb
  // have returned by now.
  solids::Register();
  hosttext::Register();
  if (*gcode) return kcamjob::RunGCode(drawing, output, control, std::cout, std::cerr);
  try {
    if (*info) {
      std::shared_ptr<host::Drawing> d;
      // The inner `try` puts the drawing's name into the message, which the outer handlers do not.
      try {
        d = host::Application::Instance()->OpenDrawing(drawing);
      } catch (const std::exception& e) {
        // The pointer form of the cast gives null for other exceptions, and `what()` is used then.
        const auto* ce = dynamic_cast<const com::ComError*>(&e);
        std::cerr << "kcam: " << OneLine(drawing) << ": cannot open drawing: "
                  << OneLine(ce ? ce->Description() : e.what()) << "\n";
        return 2;
      }
      // Warnings go to standard error, which keeps the summary on standard output free of them,
      // and they leave the status at 0.
      for (const auto& w : d->OpenWarnings()) std::cerr << "kcam: warning: " << OneLine(w) << "\n";
      if (const std::string orphans = jobstore::JobOrphansLine(*d); !orphans.empty())
        std::cerr << "kcam: warning: " << OneLine(orphans) << "\n";
      PrintInfo(*d, std::cout);
      // A summary that never reached its reader (a full disk, a closed pipe) is no success.
      std::cout.flush();
      if (!std::cout) {
        std::cerr << "kcam: standard output: cannot write\n";
        return 1;
      }
    }
    if (*exportSolid) return ExportSolids(drawing, ids, solidOutput);
  } catch (const com::ComError& e) {
    std::cerr << "kcam: " << OneLine(e.Description()) << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "kcam: " << OneLine(e.what()) << "\n";
    return 2;
  }
  // Only a successful `info` gets this far; the other subcommands have returned their own status.
  return 0;
}
