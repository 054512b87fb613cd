// kcam: the headless command line of Kelvor CAM.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "Application.h"
#include "ComError.h"
#include "JobCommands.h"

namespace {

// One line for standard error: control characters become blanks.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return s;
}

void CountKinds(const host::Graphics& graphics, std::map<std::string, int>& kinds) {
  for (const auto& g : graphics.Live()) {
    ++kinds[g->TypeName()];
    CountKinds(g->Graphics(), kinds);
  }
}

// The summary of a drawing: graphics by kind (children included), layers and named
// graphic sets.
void PrintInfo(const host::Drawing& d, std::ostream& out) {
  std::map<std::string, int> kinds;
  CountKinds(d.Graphics(), kinds);
  int all = 0;
  for (const auto& [kind, n] : kinds) all += n;
  out << "Drawing: " << d.Path().filename().string() << "\n";
  auto units = d.Properties().Get("LinearUnitName");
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
}

}  // namespace

int main(int argc, char** argv) {
  kcamjob::RegisterComponents();
  CLI::App app{"Kelvor CAM command line"};
  app.set_version_flag("--version", std::string("kcam ") + KCAM_VERSION);
  app.require_subcommand(1);
  std::string drawing;
  auto* info = app.add_subcommand("info", "Summarise a drawing file (.kcd)");
  info->add_option("DRAWING", drawing, "The drawing file")->required();
  std::optional<std::string> output, control;
  auto* gcode = app.add_subcommand("gcode", "Write the job's G-code program");
  gcode->add_option("DRAWING", drawing, "The drawing file")->required();
  gcode->add_option("-o", output, "The program file (standard output without it)");
  gcode->add_option("--control", control, "The code system");
  try {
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
  if (*gcode) return kcamjob::RunGCode(drawing, output, control, std::cout, std::cerr);
  try {
    if (*info) {
      std::shared_ptr<host::Drawing> d;
      try {
        d = host::Application::Instance()->OpenDrawing(drawing);
      } catch (const std::exception& e) {
        const auto* ce = dynamic_cast<const com::ComError*>(&e);
        std::cerr << "kcam: " << OneLine(drawing) << ": cannot open drawing: "
                  << OneLine(ce ? ce->Description() : e.what()) << "\n";
        return 2;
      }
      PrintInfo(*d, std::cout);
    }
  } catch (const com::ComError& e) {
    std::cerr << "kcam: " << OneLine(e.Description()) << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "kcam: " << OneLine(e.what()) << "\n";
    return 2;
  }
  return 0;
}
