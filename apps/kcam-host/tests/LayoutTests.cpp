// Every dialog, sheet page and panel the program opens from its menus and its palette, laid
// out at its default size and at 1.5 times that: no visible child outside its parent, no
// two visible sibling controls over each other, no text cut by its control, no visible '&'.
// Side windows stay on the screen. Pictures of the Tool Store and of the Tools Setup page
// are compared with the golden images.
#include <QApplication>
#include <QTimer>
#include <functional>

#include "Commands.h"
#include "GoldenImages.h"
#include "HostAppFixture.h"
#include "LayoutChecks.h"
#include "SetupPage.h"
#include "SetupSheet.h"

namespace {

using hostapp::Pump;
namespace fs = std::filesystem;

// How much larger than its default size a window is checked at.
constexpr double kLargerBy = 1.5;
// How long a menu entry may take to show its window.
constexpr int kModalWaitMs = 5000;
constexpr int kPollMs = 50;

std::string Joined(const std::vector<std::string>& faults) {
  std::string out;
  for (const auto& f : faults) out += "\n  " + f;
  return out;
}

QString Plain(QString text) {
  return hostwin::WithoutMnemonic(text.trimmed());
}

// The menu entry at `path` ("CAM|Settings|Tool Set Setup"), read as the user reads it.
QAction* MenuEntry(QMenuBar* bar, const QStringList& path) {
  QList<QAction*> level = bar->actions();
  QAction* found = nullptr;
  for (const QString& name : path) {
    found = nullptr;
    for (QAction* a : level)
      if (Plain(a->text()) == name) found = a;
    if (!found) return nullptr;
    if (found->menu()) level = found->menu()->actions();
  }
  return found;
}

class LayoutTest : public hostapp::HostAppTest {
 protected:
  void SetUp() override {
    HostAppTest::SetUp();
    // The CAM folder as installed holds the tool database built from its sources.
    shippedCam->Ship(KCAM_SHIPPED_TOOLS_DB, fs::path("TOOLS") / "tools.db");
  }

  // Checks the window as it stands, then at 1.5 times its size unless the program fixes it.
  void ExpectLaidOut(QWidget* window, const std::string& what) {
    Pump();
    EXPECT_TRUE(layoutchecks::LayoutFaults(window).empty())
        << what << " at its default size:" << Joined(layoutchecks::LayoutFaults(window));
    if (layoutchecks::FixedSize(window)) return;
    const QSize start = window->size();
    window->resize(start * kLargerBy);
    Pump();
    EXPECT_TRUE(layoutchecks::LayoutFaults(window).empty())
        << what << " at 1.5 times:" << Joined(layoutchecks::LayoutFaults(window));
    window->resize(start);
    Pump();
  }

  // Runs `open`, which shows a modal window and returns once it ends; `visit` gets the
  // window while it is up and closes it.
  static bool WhileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& visit) {
    QWidget* before = QApplication::activeModalWidget();
    bool visited = false;
    int waited = 0;
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal && modal != before) {
        poll.stop();
        visited = true;
        visit(modal);
      } else if ((waited += kPollMs) > kModalWaitMs) {
        poll.stop();
      }
    });
    poll.start();
    open();
    poll.stop();
    return visited;
  }

  // Each page of a sheet, or the one window of a dialog, checked; then the window closes.
  void ExpectSheetLaidOut(QWidget* modal, const std::string& what) {
    if (auto* sheet = qobject_cast<opdialogs::CSetupSheet*>(modal)) {
      for (int i = 0; i < sheet->PageCount(); ++i) {
        sheet->SetActivePage(i);
        ExpectLaidOut(sheet, what + ", page " + std::to_string(i) + " \"" +
                                 sheet->Page(i)->Caption() + "\"");
      }
      sheet->PressCancel();
      return;
    }
    ExpectLaidOut(modal, what);
    modal->close();
  }

  // The window on the example plate, once the palette has read its job and the CAM
  // commands know they can run.
  void StartOnPlate() {
    // A copy: closing the window may save what a sheet changed.
    const fs::path copy = work / "plate.kcd";
    fs::copy_file(Plate(), copy, fs::copy_options::overwrite_existing);
    StartWindow({copy});
    QTest::qWait(1200);
    Pump();
  }

  // The push button of `window` whose text reads `text`; null when there is none.
  static QPushButton* ButtonOf(QWidget* window, const QString& text) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
      if (Plain(b->text()) == text) return b;
    return nullptr;
  }

  // The window's picture against the golden image `name`.
  static void ExpectShot(QWidget* w, const std::string& name) {
    Pump();
    const QImage image = w->grab().toImage();
    const fs::path out = fs::path(KCAM_BINARY_DIR) / (name + ".actual.png");
    ASSERT_TRUE(image.save(QString::fromStdString(out.string()), "PNG"));
    goldenimages::ExpectGolden(image, out, KCAM_GOLDEN_DIR, name);
  }

  void ExpectMenuWindowLaidOut(const QStringList& path) {
    const std::string what = path.join(" > ").toStdString();
    QAction* entry = MenuEntry(window->menuBar(), path);
    ASSERT_NE(entry, nullptr) << what;
    const bool shown = WhileModal([entry] { entry->trigger(); },
                                  [&](QWidget* modal) { ExpectSheetLaidOut(modal, what); });
    EXPECT_TRUE(shown) << what << " showed no window";
  }
};

// CNC Setup asks through the message layer's form, which the tests' recording sink answers.
TEST_F(LayoutTest, EverySettingsSheetPageFitsItsContents) {
  StartOnPlate();
  for (const char* entry : {"Machine Setup", "G-Code Generation Setup", "Tool Set Setup", "Part Setup",
                            "3D Modeling Setup", "Setup Wizard..."})
    ExpectMenuWindowLaidOut({"CAM", "Settings", entry});
}

TEST_F(LayoutTest, ThePaletteAndItsDialogsFitTheirContents) {
  StartOnPlate();
  ExpectLaidOut(Dlg().Window(), "the CAM palette");
  // Palette Options, and the syntax colours it opens.
  EXPECT_TRUE(WhileModal([&] { Dlg().OnCommand(ncpanel::cmd::kPaletteOptions); }, [&](QWidget* options) {
    QPushButton* colours = ButtonOf(options, "Syntax Colors");
    ASSERT_NE(colours, nullptr);
    EXPECT_TRUE(WhileModal([colours] { colours->click(); },
                           [&](QWidget* modal) { ExpectSheetLaidOut(modal, "Syntax Colors"); }));
    ExpectSheetLaidOut(options, "Palette Options");
  }));
}


// The Tools Setup page and the Tool Store it opens, both also compared with their pictures.
TEST_F(LayoutTest, TheToolStoreFitsItsContentsAndItsCurrentToolsWindowStaysOnTheScreen) {
  StartOnPlate();
  QAction* entry = MenuEntry(window->menuBar(), {"CAM", "Settings", "Tool Set Setup"});
  ASSERT_NE(entry, nullptr);
  bool store = false;
  const bool sheetShown = WhileModal([entry] { entry->trigger(); }, [&](QWidget* modal) {
    auto* sheet = qobject_cast<opdialogs::CSetupSheet*>(modal);
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->ActivePage(), nullptr);
    ExpectShot(sheet, "tools-setup-page");
    QPushButton* add = ButtonOf(sheet->ActivePage(), "Add...");
    ASSERT_NE(add, nullptr);
    store = WhileModal([add] { add->click(); }, [&](QWidget* dialog) {
      ExpectShot(dialog, "tool-store");
      ExpectLaidOut(dialog, "Tool Store");
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == "Current Tools:") {
          EXPECT_TRUE(layoutchecks::OnScreen(w))
              << layoutchecks::Text(w->frameGeometry()) << " on "
              << (w->screen() ? layoutchecks::Text(w->screen()->availableGeometry()) : "no screen");
        }
      }
      dialog->close();
    });
    sheet->PressCancel();
  });
  ASSERT_TRUE(sheetShown);
  EXPECT_TRUE(store) << "the Tool Store did not open"
                     << (messages->Boxes().empty() ? "" : ": " + messages->Boxes().back().request.text);
}

TEST_F(LayoutTest, TheHostDialogsFitTheirContents) {
  StartOnPlate();
  ExpectMenuWindowLaidOut({"View", "Layers..."});
  ExpectMenuWindowLaidOut({"Format", "Drawing Units..."});
}

}  // namespace
