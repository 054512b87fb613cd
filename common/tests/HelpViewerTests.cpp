// Help on a machine without a web browser: every request opens the page in the program's
// own viewer, at its anchor, with contents, links between pages, Back and Forward; the
// desktop's browser is only a choice of the viewer.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QApplication>
#include <algorithm>
#include <QTest>
#include <QScreen>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QPushButton>

#include "Help.h"
#include "HelpViewer.h"
#include "MessageSink.h"
#include "TestFolders.h"
#include "WidgetApp.h"

namespace helpviewertests {

// Takes the URLs the desktop's browser would be given.
class BrowserStandIn : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls.push_back(url); }
};

class HelpViewerWithoutBrowser : public ::testing::Test {
 protected:
  HelpViewerWithoutBrowser() {
    common::testing::WidgetApp();
    home_.Write("Help/index.html",
                "<h1>Help</h1><ul><li><a href=\"tools.html\">Tools</a></li>"
                "<li><a href='sub/pocket.html#depth'>Pocket <b>depth</b></a></li></ul>");
    home_.Write("Help/tools.html",
                "<h1 id=\"top\">Tools</h1><p><a href=\"sub/pocket.html#depth\">pocket depth</a> "
                "<a href=\"../secret.html\">outside</a></p><p id=\"sel\">Selection</p>");
    home_.Write("Help/sub/pocket.html", "<h1>Pocket</h1><p id=\"depth\">Depth</p><a href=\"../tools.html#sel\">back</a>");
    home_.Write("Help/context.map", "7=sub/pocket.html#depth\n");
    home_.Write("secret.html", "<p>outside</p>");
    QDesktopServices::setUrlHandler("file", &browser_, "open");
  }
  ~HelpViewerWithoutBrowser() override {
    QDesktopServices::unsetUrlHandler("file");
    if (auto* viewer = common::CHelpViewer::Current()) delete viewer;
  }
  std::string Help() const { return home_.Str() + "/Help"; }
  std::string Shown() const {
    const QUrl url = common::CHelpViewer::Current()->Source();
    return url.toLocalFile().toStdString() + (url.hasFragment() ? "#" + url.fragment().toStdString() : "");
  }

  common::testing::TempDir home_;
  common::testing::ScopedEnv env_{"KCAM_HOME", home_.Str()};
  BrowserStandIn browser_;
  std::shared_ptr<ui::RecordingSink> sink_ = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped_{sink_};
};

TEST_F(HelpViewerWithoutBrowser, TopicsAndNumbersOpenInTheViewerAtTheirAnchor) {
  struct Case {
    const char* topic;
    long number;
    std::string shown;
  } cases[] = {
      {"tools.html#sel", 0, "/tools.html#sel"},
      {nullptr, 7, "/sub/pocket.html#depth"},
      {"index.html", 0, "/index.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_NE(common::CHtmlHelpAPI().HtmlHelpShow(nullptr, nullptr, c.topic, c.number), 0);
    auto* viewer = common::CHelpViewer::Current();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(Shown(), Help() + c.shown);
    EXPECT_FALSE(viewer->Browser()->toPlainText().isEmpty());
  }
  // One viewer for every request, nothing handed to a browser, nothing reported.
  const QWidgetList windows = QApplication::topLevelWidgets();
  EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                          [](QWidget* w) { return qobject_cast<common::CHelpViewer*>(w) != nullptr; }),
            1);
  EXPECT_TRUE(browser_.urls.isEmpty());
  EXPECT_TRUE(sink_->Boxes().empty()) << sink_->Boxes().front().request.text;
}

TEST_F(HelpViewerWithoutBrowser, LinksContentsBackAndForwardStayInTheHelpFolder) {
  ASSERT_NE(common::CHtmlHelpAPI().HtmlHelpShow(nullptr, nullptr, "tools.html", 0), 0);
  auto* viewer = common::CHelpViewer::Current();
  ASSERT_NE(viewer, nullptr);
  // The contents are the index page's links, by their text.
  QTreeWidget* contents = viewer->Contents();
  QStringList entries;
  for (int i = 0; i < contents->topLevelItemCount(); ++i) entries << contents->topLevelItem(i)->text(0);
  EXPECT_EQ(entries, (QStringList{"Kelvor CAM", "Tools", "Pocket depth"}));

  viewer->FollowLink(QUrl("sub/pocket.html#depth"));
  EXPECT_EQ(Shown(), Help() + "/sub/pocket.html#depth");
  viewer->FollowLink(QUrl("../tools.html#sel"));
  EXPECT_EQ(Shown(), Help() + "/tools.html#sel");
  QTest::mouseClick(viewer->BackButton(), Qt::LeftButton);
  EXPECT_EQ(Shown(), Help() + "/sub/pocket.html#depth");
  EXPECT_TRUE(viewer->ForwardButton()->isEnabled());
  QTest::mouseClick(viewer->ForwardButton(), Qt::LeftButton);
  EXPECT_EQ(Shown(), Help() + "/tools.html#sel");

  // A link out of the folder, or to no page, is not followed, and the viewer says why.
  for (const char* away : {"../secret.html", "missing.html", "/etc/passwd"}) {
    SCOPED_TRACE(away);
    viewer->FollowLink(QUrl(away));
    EXPECT_EQ(Shown(), Help() + "/tools.html#sel");
    EXPECT_TRUE(viewer->StatusText().contains("leads to no page")) << viewer->StatusText().toStdString();
  }

  // A contents entry opens its page at its anchor.
  emit contents->itemClicked(contents->topLevelItem(2), 0);
  EXPECT_EQ(Shown(), Help() + "/sub/pocket.html#depth");

  // The browser is a choice: the page shown goes to it only when asked.
  EXPECT_TRUE(browser_.urls.isEmpty());
  QTest::mouseClick(viewer->BrowserButton(), Qt::LeftButton);
  ASSERT_EQ(browser_.urls.size(), 1);
  EXPECT_EQ(browser_.urls[0].toLocalFile().toStdString(), Help() + "/sub/pocket.html");
}

// The viewer opens in front of the window that asked and on its screen.
TEST_F(HelpViewerWithoutBrowser, OpensInFrontOfTheWindowThatAsked) {
  QWidget main;
  main.setGeometry(100, 100, 800, 600);
  main.show();
  QApplication::setActiveWindow(&main);
  ASSERT_NE(common::CHtmlHelpAPI().HtmlHelpShow(nullptr, nullptr, "tools.html", 0), 0);
  auto* viewer = common::CHelpViewer::Current();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->parentWidget(), &main);
  EXPECT_TRUE(viewer->isWindow());
  ASSERT_NE(viewer->screen(), nullptr);
  EXPECT_TRUE(viewer->screen()->availableGeometry().contains(viewer->frameGeometry()));
  delete viewer;
}

}  // namespace helpviewertests

#include "HelpViewerTests.moc"
