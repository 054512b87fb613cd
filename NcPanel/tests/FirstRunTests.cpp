// The palette's start: the first-run offer of the CAM layout through the host window,
// and the splash screen once per run; nothing outside the settings is written.
#include <QDockWidget>
#include <QSplashScreen>
#include <map>

#include "PaletteFixture.h"
#include "PanelTexts.h"

namespace ncpanel::testing {
namespace {

namespace fs = std::filesystem;

// Records the layout requests and hands them to the real window.
class RecordingHost : public hostwin::IPaletteHost {
 public:
  // The real host is not owned and must outlive this object.
  explicit RecordingHost(hostwin::IPaletteHost* real) : real_(real) {}
  bool ApplyLayout(const std::string& name) override {
    // The name is noted before it is passed on, so a layout the window refuses is recorded as
    // well.
    names.push_back(name);
    return real_->ApplyLayout(name);
  }
  std::vector<std::string> names;

 private:
  hostwin::IPaletteHost* real_;
};

// Every file below a folder with its size and time, so a test sees any change.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Snapshot(const fs::path& folder) {
  // The key is the full path. Folders themselves are not entered, so an empty folder that appears
  // or goes makes no difference.
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files[e.path().string()] = {e.file_size(), e.last_write_time()};
  return files;
}

class FirstRunTest : public PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    // The recorder wraps the host that the base class has set up, so it has to be made after the
    // base SetUp. The flag is then set to 0, as before a first start.
    recorder = std::make_unique<RecordingHost>(hostwin::PaletteHost());
    hostwin::SetPaletteHost(recorder.get());
    WriteProfileValue("bNotFirstRun", int32_t{0});
    WriteProfileValue("m_bShowNcSplash", int32_t{1}, kCommonSection);
  }
  void TearDown() override {
    // The global host goes back to the window before the recorder is destroyed, or it would point
    // to a dead object.
    hostwin::SetPaletteHost(window.get());
    PaletteTest::TearDown();
  }
  std::string StoredFlag() {
    std::string flag;
    ReadProfileValue("bNotFirstRun", flag);
    return flag;
  }
  std::unique_ptr<RecordingHost> recorder;
};

// A screen of 1024x768 gets the layout of that name, while both 800x600 and the larger 1280x1024
// get 800x600cam. Answering no applies nothing, and a stored flag of 1 skips the question.
TEST_F(FirstRunTest, TheFirstStartOffersTheLayoutOfTheScreen) {
  const struct {
    const char* stored;
    QSize screen;
    int answer;
    std::vector<std::string> applied;
    bool asked;
  } cases[] = {
      {"0", {1024, 768}, ui::IDYES, {"1024x768cam"}, true},
      {"0", {1280, 1024}, ui::IDYES, {"800x600cam"}, true},
      {"0", {800, 600}, ui::IDYES, {"800x600cam"}, true},
      {"0", {1024, 768}, ui::IDNO, {}, true},
      {"1", {1024, 768}, ui::IDYES, {}, false},
  };
  for (const auto& c : cases) {
    // Written anew for each case, because CheckFirstRun leaves the flag at 1 whatever the answer
    // is.
    WriteProfileValue("bNotFirstRun", std::string(c.stored));
    recorder->names.clear();
    messages->Clear();
    messages->QueueAnswer(c.answer);
    CNcPanelApp app;
    app.screenSize = [&] { return c.screen; };
    QDockWidget* dock = window->PaletteDock(Palette().Name());
    ASSERT_NE(dock, nullptr);
    // The dock starts on the right because the CAM layouts put it on the left. Its side then tells
    // whether a layout was really applied.
    window->addDockWidget(Qt::RightDockWidgetArea, dock);
    // Taken just before the check, to compare with the state the window keeps from before the CAM
    // layout.
    const QByteArray before = window->saveState();
    EXPECT_EQ(app.CheckFirstRun(), 0);
    EXPECT_EQ(recorder->names, c.applied) << c.screen.width();
    EXPECT_EQ(StoredFlag(), "1");
    const auto boxes = messages->Boxes();
    ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u);
    if (!c.asked) continue;
    EXPECT_EQ(boxes[0].request.text,
              "Do you want to load Kelvor CAM default desktop configuration?");
    EXPECT_EQ(boxes[0].request.buttons, ui::Buttons::YesNo);
    if (c.applied.empty()) {
      EXPECT_EQ(window->dockWidgetArea(dock), Qt::RightDockWidgetArea);
      continue;
    }
    EXPECT_EQ(window->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    EXPECT_EQ(window->StateBeforeCam(), before);
  }
}

// A window not shown yet keeps the question until it shows: nothing is asked over an empty
// screen, and the question then comes once, with the layout of the screen it was for.
class NotShownHost : public RecordingHost {
 public:
  using RecordingHost::RecordingHost;
  // Stores the question and does not run it, so the test decides when the window counts as shown.
  void WhenShown(std::function<void()> ask) override { waiting.push_back(std::move(ask)); }
  std::vector<std::function<void()>> waiting;
};

TEST_F(FirstRunTest, TheQuestionWaitsForTheWindowToShow) {
  NotShownHost host(window.get());
  hostwin::SetPaletteHost(&host);
  messages->QueueAnswer(ui::IDYES);
  CNcPanelApp app;
  app.screenSize = [] { return QSize(1024, 768); };
  EXPECT_EQ(app.CheckFirstRun(), 0);
  EXPECT_TRUE(messages->Boxes().empty());
  EXPECT_EQ(StoredFlag(), "1");  // a second start asks nothing, whatever comes of this one
  ASSERT_EQ(host.waiting.size(), 1u);
  // Plays the moment the window shows. The queued yes is used here, and the layout is requested
  // through the same host.
  host.waiting.front()();
  ASSERT_EQ(messages->Boxes().size(), 1u);
  EXPECT_EQ(host.names, (std::vector<std::string>{"1024x768cam"}));
  // Emptied so that a question from the second check would stand out; the stored flag of 1 keeps
  // it from coming.
  host.waiting.clear();
  EXPECT_EQ(app.CheckFirstRun(), 0);
  EXPECT_TRUE(host.waiting.empty());
  // The host is local to this test, so the global pointer must leave it before it goes out of
  // scope.
  hostwin::SetPaletteHost(recorder.get());
}

TEST_F(FirstRunTest, TheSplashShowsOncePerRunAndNotWhenSwitchedOff) {
  {
    CNcPanelApp app;
    app.screenSize = [] { return QSize(1024, 768); };
    // One answer is enough for two queries, because the first one sets the flag and the second
    // asks nothing.
    messages->QueueAnswer(ui::IDNO);
    EXPECT_EQ(app.Query(), 8.0);
    EXPECT_EQ(app.Query(), 8.0);
    EXPECT_EQ(app.SplashesShown(), 1);
    ASSERT_NE(app.Splash(), nullptr);
    EXPECT_TRUE(app.Splash()->isVisible());
    EXPECT_FALSE(app.Splash()->pixmap().isNull());
    app.Splash()->close();
  }
  // The flag goes back to 0 so that the new app has a question to ask. That shows the splash
  // switch turns off the splash and not the first-run check.
  WriteProfileValue("bNotFirstRun", int32_t{0});
  WriteProfileValue("m_bShowNcSplash", int32_t{0}, kCommonSection);
  messages->Clear();
  messages->QueueAnswer(ui::IDNO);
  CNcPanelApp app;
  EXPECT_EQ(app.Query(), 8.0);
  EXPECT_EQ(app.SplashesShown(), 0);
  // The check ran all the same.
  EXPECT_EQ(messages->Boxes().size(), 1u);
  EXPECT_EQ(StoredFlag(), "1");
}

TEST_F(FirstRunTest, TheStartWritesNoFileButTheSettings) {
  const auto camBefore = Snapshot(camHome.Path());
  const auto configBefore = Snapshot(config.Path());
  CNcPanelApp app;
  app.screenSize = [] { return QSize(1024, 768); };
  messages->QueueAnswer(ui::IDYES);
  app.Query();
  EXPECT_EQ(recorder->names, (std::vector<std::string>{"1024x768cam"}));
  EXPECT_EQ(Snapshot(camHome.Path()), camBefore);
  // Walks the files present after the start, so both new and changed ones are found. Apart from
  // the settings and the host's layout file, each must have been there before with the same size
  // and time.
  for (const auto& [file, stamp] : Snapshot(config.Path())) {
    const std::string name = fs::path(file).filename().string();
    if (name == "settings.reg" || name == "kcam-host-layout.ini") continue;
    auto it = configBefore.find(file);
    EXPECT_TRUE(it != configBefore.end() && it->second == stamp) << file;
  }
  // The splash pointer may be null, so it is tested before the window is closed.
  if (app.Splash()) app.Splash()->close();
}

TEST_F(FirstRunTest, ALayoutNameThatIsNoPlainNameChangesNothing) {
  QDockWidget* dock = window->PaletteDock(Palette().Name());
  window->addDockWidget(Qt::RightDockWidgetArea, dock);
  // Covers a path that leaves the folder, an empty name, a layout that does not exist and a path
  // that passes through a valid layout name.
  for (const char* name : {"../../etc/passwd", "", "missing", "1024x768cam/../800x600cam"})
    EXPECT_FALSE(window->ApplyLayout(name)) << name;
  EXPECT_EQ(window->dockWidgetArea(dock), Qt::RightDockWidgetArea);
  // An empty state means the window saved nothing, so a refused name leaves no earlier layout
  // behind to return to.
  EXPECT_TRUE(window->StateBeforeCam().isEmpty());
}

}  // namespace
}  // namespace ncpanel::testing
