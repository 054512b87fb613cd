// kcam-host: the host window. `kcam-host [DRAWING...]` opens the drawings (a new one
// without); `--screenshot FILE.png` renders one drawing without showing a window;
// `--version` prints the version.
#include <QApplication>
#include <QStringList>
#include <iostream>
#include <string>

#include "Application.h"
#include "CamFolders.h"
#include "Components.h"
#include "FileDialogs.h"
#include "HostText.h"
#include "HostWindow.h"
#include "QtFileDialogs.h"
#include "Screenshot.h"
#include "Solids.h"

namespace {

constexpr int kBadDrawing = 2;
constexpr int kBadArguments = 64;

struct Args {
  bool version = false;
  std::string screenshot;
  hostwin::ScreenshotOptions options;
  std::vector<std::string> drawings;
  std::string error;
};

bool ParseView(const std::string& name, hostwin::StandardView& view) {
  const std::pair<const char*, hostwin::StandardView> views[] = {
      {"top", hostwin::StandardView::Top},     {"front", hostwin::StandardView::Front},
      {"right", hostwin::StandardView::Right}, {"isose", hostwin::StandardView::IsoSE},
      {"isosw", hostwin::StandardView::IsoSW}, {"lathe", hostwin::StandardView::Lathe}};
  for (const auto& [n, v] : views)
    if (name == n) {
      view = v;
      return true;
    }
  return false;
}

// The largest screenshot side in pixels.
constexpr int kMaxSide = 16384;

Args Parse(int argc, char** argv) {
  Args a;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        a.error = arg + " needs a value";
        return {};
      }
      return argv[++i];
    };
    if (arg == "--version") {
      a.version = true;
    } else if (arg == "--screenshot") {
      a.screenshot = next();
    } else if (arg == "--size") {
      std::string size = next();
      int w = 0, h = 0;
      char x = 0;
      if (std::sscanf(size.c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 1 || h < 1 || w > kMaxSide ||
          h > kMaxSide)
        a.error = "--size takes WIDTHxHEIGHT, for example 800x600";
      a.options.width = w;
      a.options.height = h;
    } else if (arg == "--view") {
      if (!ParseView(next(), a.options.view)) a.error = "--view takes top, front, right, isose, isosw or lathe";
    } else if (arg == "--shaded") {
      a.options.shaded = true;
    } else if (!arg.empty() && arg[0] == '-') {
      a.error = "unknown option " + arg;
    } else {
      a.drawings.push_back(arg);
    }
    if (!a.error.empty()) break;
  }
  if (a.error.empty() && !a.screenshot.empty() && a.drawings.size() != 1)
    a.error = "--screenshot takes one drawing";
  return a;
}

// The drawing is read before Qt starts, so a damaged one gives exactly one line.
int Screenshot(const Args& a, int argc, char** argv) {
  std::shared_ptr<host::Drawing> d;
  try {
    d = host::OpenDrawing(a.drawings.front());
  } catch (const std::exception& e) {
    std::cerr << "kcam-host: " << e.what() << std::endl;
    return kBadDrawing;
  }
  // No window is shown: the offscreen platform serves where no display runs.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QImage image = hostwin::RenderDrawing(*d, a.options);
  if (!image.save(QString::fromStdString(a.screenshot), "PNG")) {
    std::cerr << "kcam-host: cannot write " << a.screenshot << std::endl;
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Args args = Parse(argc, argv);
  if (!args.error.empty()) {
    std::cerr << "kcam-host: " << args.error << std::endl;
    return kBadArguments;
  }
  if (args.version) {
    std::cout << "kcam-host " << KCAM_VERSION << std::endl;
    return 0;
  }
  solids::Register();
  hosttext::Register();
  if (!args.screenshot.empty()) return Screenshot(args, argc, argv);
  // Without a CAM folder of the user's own the program still runs on the shipped files;
  // saving tool sets, programs and code systems then fails with its own message.
  if (const auto problem = files::UserCamProblem())
    std::cerr << "kcam-host: " << *problem << std::endl;
  QApplication app(argc, argv);
  QApplication::setApplicationName("Kelvor CAM");
  QApplication::setApplicationVersion(KCAM_VERSION);
  // The CAM commands this program carries, and what they create by class id, before the
  // window loads the registered tools.
  kcamhost::RegisterComponents();
  // The window works on the application the job store and the engines reach, so that the
  // CAM commands and the palette see the drawings it shows.
  hostwin::HostWindow window(host::Application::Instance());
  ui::ScopedFileDialogs fileDialogs(std::make_shared<hostwin::QtFileDialogs>(&window));
  kcamhost::RegisterWindowComponents();
  window.LoadTools();
  window.LoadPalettes();
  for (const auto& d : args.drawings) window.OpenFile(d);
  if (window.Views().empty()) window.NewDrawing();
  window.ShowWithLayout();
  return app.exec();
}
