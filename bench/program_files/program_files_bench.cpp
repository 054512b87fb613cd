// Opening the load wizard's machine page on a 500,000-line program: the time from the
// page's activation until Next is allowed (A), against a plain QPlainTextEdit taking the
// same text plus the generator's LoadProgramFromFile of the same file (B). Prints A / B.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "GCGenerator.h"
#include "LoadPages.h"
#include "LoadWizard.h"
#include "MachineFixture.h"
#include "NcProgramFilesObj.h"
#include "ScopedConfigDir.h"
#include "ScriptedHost.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
constexpr int kLines = 500000;

// The job and its program: one milling operation whose cut runs back and forth across
// the part, one G-code line a move.
struct Fixture {
  // Members are initialised in declaration order before this body runs, so `config` and `cam` are
  // in place before `job` is built, and the folder exists before `path` is composed from it.
  Fixture() {
    progfiles::RegisterNcProgramFiles();
    part = job.AddPart();
    job.store->SelectPartByID(part->ID(), true);
    auto toolSet = job.AddToolSet({{1, "D10 flat end mill"}});
    toolSet->SetPropertyByName("CAM_CNCControl", com::Variant("FANUC"));
    auto op = job.Square(1);
    auto cut = machinetest::Job::Line(op, machinetest::kRed, {0, 0, -5}, {50, 0, -5});
    // The first line already ends at X 50, so odd i returns to 0 and even i goes out to 50: i = 1
    // adds (0, 0.001), i = 2 adds (50, 0.002). With that first line, the kLines - 1 added vertices
    // make 500,000 moves.
    for (int i = 1; i < kLines; ++i) cut->Vertices().Add(i % 2 ? 0.0 : 50.0, 0.001 * i, -5);
    auto generator =
        com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
    auto program = ncpostgen::BuildJobGCode(job.store, generator);
    if (!program.ok) {
      std::fprintf(stderr, "no program: %s\n", program.error.c_str());
      std::exit(1);
    }
    path = (folder / "big.txt").string();
    testsupport::WriteText(path, program.text);
    // Converted here, outside the timed part, so the plain edit is charged only for taking the
    // text; the file on disk keeps the program's own line ends.
    text = QString::fromStdString(program.text).replace("\r\n", "\n");
    std::printf("program: %zu bytes\n", program.text.size());
  }
  ~Fixture() {
    // The error_code overload reports a failed removal without throwing, which would terminate the
    // program from a destructor.
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  settings::ScopedConfigDir config;
  testsupport::CamFolder cam;
  machinetest::Job job;
  jobstore::CAMPartPtr part;
  fs::path folder = testsupport::MakeTempFolder("program-files-bench");
  std::string path;
  QString text;
};

// Built on the first call and shared by both benchmarks; each calls it before its timed section,
// so generating the program is never measured.
Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

std::map<std::string, double> gSeconds;

template <class F>
double Seconds(F&& f) {
  auto begin = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

void MachinePageActivation(benchmark::State& state) {
  Fixture& f = TheFixture();
  host::testing::ScriptedHost host;
  for (auto _ : state) {
    progfiles::CLoadSetupSheet sheet(host.AppPtr());
    sheet.show();
    sheet.State()->path = f.path;
    // Handles the events pending from show() now, so their cost stays out of the measured time.
    QApplication::processEvents();
    bool allowed = false;
    double s = Seconds([&] {
      sheet.SetActivePage(1);
      // Read straight after activation with no event processing between, so only a load that
      // finishes inside SetActivePage counts as allowed.
      allowed = sheet.findChild<QPushButton*>("next")->isEnabled();
    });
    if (!allowed) state.SkipWithError("the program did not load");
    state.SetIterationTime(s);
    gSeconds["A"] = s;
  }
}

void PlainEditAndLoad(benchmark::State& state) {
  Fixture& f = TheFixture();
  auto generator =
      com::ObjectFactory::Instance().CreateAs<ncpostgen::IGCGenerator>(ncpostgen::kProgId);
  for (auto _ : state) {
    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.show();
    QApplication::processEvents();
    double s = Seconds([&] {
      edit.setPlainText(f.text);
      std::string messages;
      int32_t result = 1;
      generator->LoadProgramFromFile(f.path, messages, result);
      benchmark::DoNotOptimize(result);
    });
    state.SetIterationTime(s);
    gSeconds["B"] = s;
  }
}

// Manual time reports only what SetIterationTime receives, leaving out widget construction; one
// fixed iteration stops the library from repeating the long load.
BENCHMARK(MachinePageActivation)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlainEditAndLoad)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must precede QApplication, which picks its platform plugin when constructed; a value set by
  // the caller is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // A filtered run can leave either key out, and operator[] would then insert a zero. With A = 2.4
  // s and B = 2.0 s this prints 1.20.
  if (gSeconds.count("A") && gSeconds.count("B"))
    std::printf("A / B (%d lines): %.2f (target at most 1.25)\n", kLines,
                gSeconds["A"] / gSeconds["B"]);
  return 0;
}
