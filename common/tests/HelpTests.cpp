// Help pages through the desktop's URL handler, and the error records of automation
// methods. Runs under the offscreen platform.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QGuiApplication>
#include <QObject>
#include <QUrl>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>

#include "ErrorInfo.h"
#include "GuiApp.h"
#include "Help.h"
#include "MessageSink.h"
#include "TestFolders.h"

// Records the URLs the help would have opened.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls.push_back(url); }
};

namespace common {
namespace {

// Members are built in declaration order, so home_ exists when env_ points KCAM_HOME at it, and
// recorder_ exists before the constructor body registers it. The destructor body runs before any
// member dies, which takes the handler away while recorder_ is still alive.
class HelpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureGuiApplication(); }
  HelpTest() {
    home_.Write("Help/tools.html", "<html><p id=\"sel\"></p></html>");
    home_.Write("Help/index.html", "<html></html>");
    // One line ends in CRLF and the other in LF, so both endings are read. Number 7 leads to a
    // page written above, 8 to a page that is never written.
    home_.Write("Help/context.map", "7=index.html\r\n8=missing.html\n");
    // Lies beside the Help folder, not in it, as the target of the "../" request.
    home_.Write("secret.html", "x");
    // Qt finds the slot by its name through the meta-object, so the recorder has to be a QObject
    // with a slot called open, and the .moc include at the end is needed.
    QDesktopServices::setUrlHandler("file", &recorder_, "open");
  }
  ~HelpTest() override { QDesktopServices::unsetUrlHandler("file"); }

  testing::TempDir home_;
  testing::ScopedEnv env_{"KCAM_HOME", home_.Str()};
  UrlRecorder recorder_;
  CHtmlHelpAPI help_;
};

TEST_F(HelpTest, TopicsAndContextNumbers) {
  // The topic wins over the number: 99 is not in the map, yet the page opens. The null folder
  // makes the help use the one under KCAM_HOME.
  EXPECT_NE(help_.HtmlHelpShow(nullptr, nullptr, "tools.html#sel", 99), 0);
  ASSERT_EQ(recorder_.urls.size(), 1);
  EXPECT_EQ(recorder_.urls[0].toLocalFile().toStdString(), home_.Str() + "/Help/tools.html");
  EXPECT_EQ(recorder_.urls[0].fragment().toStdString(), "sel");

  EXPECT_NE(help_.HtmlHelpShow(nullptr, nullptr, nullptr, 7), 0);
  ASSERT_EQ(recorder_.urls.size(), 2);
  EXPECT_EQ(recorder_.urls[1].toLocalFile().toStdString(), home_.Str() + "/Help/index.html");

  EXPECT_EQ(help_.HtmlHelpShow(nullptr, nullptr, nullptr, 6), 0);  // unknown number
  EXPECT_EQ(help_.HtmlHelpShow(nullptr, nullptr, nullptr, 8), 0);  // its page is missing
  EXPECT_EQ(help_.HtmlHelpShow(nullptr, nullptr, "none.html", 0), 0);
  EXPECT_EQ(help_.HtmlHelpShow(nullptr, nullptr, "../secret.html", 0), 0);
  EXPECT_EQ(help_.HtmlHelpShow((home_.Str() + "/NoHelp").c_str(), nullptr, "tools.html", 0), 0);
  // Still the two pages from the successful requests; the five refused ones added nothing.
  EXPECT_EQ(recorder_.urls.size(), 2);
}

// Bad help folders, maps, topics and pages, one row each against a scratch help folder:
// nothing outside the folder is opened, nothing opens twice, and what cannot be shown is
// reported once, naming the topic (or number) and the help folder.
TEST(HelpRequests, BadFoldersMapsTopicsAndPagesAreReportedOnce) {
  testing::EnsureGuiApplication();
  testing::TempDir home;
  const std::string help = home.Str() + "/Help";
  home.Write("Help/index.html", "<h1 id=\"top\">Contents</h1>");
  home.Write("Help/tools.html", "<h2 id='sel'>Selection</h2><a name=\"old\"></a>");
  home.Write("Help/sub/page.htm", "<p>x</p>");
  home.Write("Help/context.map",
             "\r\n# 7=comment.html\r\nno equals here\r\nseven=wrong.html\r\n"
             "4294967303=wrong.html\r\n7=tools.html#sel\r\n7=index.html\r\n"
             "8=missing.html\n9=../secret.html\n10=index.html#gone\n11=\n");
  // This page exists, so a junk map line taken by mistake shows up as an opened page and not just
  // as a missing one.
  home.Write("Help/wrong.html", "<p>never</p>");
  // It has the anchor "top", so a request for out.html#top can't fail merely for lack of the
  // anchor; the place of the page has to be the reason.
  home.Write("secret.html", "<p id=\"top\">outside</p>");
  // The two links have plain names inside the folder but lead outside it, so looking for ".." in
  // the topic is not enough to refuse them.
  std::filesystem::create_symlink(home.Path() / "secret.html", home.Path() / "Help/out.html");
  std::filesystem::create_directory_symlink(home.Path(), home.Path() / "Help/up");
  // A pipe exists but is no regular file. A blocking open for reading waits for a writer, so a
  // help that simply opened the page would hang here.
  ASSERT_EQ(::mkfifo((help + "/pipe.html").c_str(), 0600), 0);
  home.Write("NoMap/index.html", "<p></p>");
  // A folder by the name of the map: it is found, but it can't be read as a file, which must be
  // told apart from a map that is absent.
  std::filesystem::create_directories(home.Path() / "BadMap/context.map");
  home.Write("AFile", "not a folder");

  struct RequestRow {
    const char* label;
    std::string folder;
    const char* topic;
    long number;
    std::string opens;                // "page#anchor" below the folder, "" for nothing
    std::vector<std::string> report;  // what the one report says, "" rows none
  };
  const std::string in = "in the help folder " + help;
  const std::string absolute = home.Str() + "/secret.html";
  // A null topic sends the request to the map by number, while an empty topic is a request of its
  // own that names no page. The refused rows look for the bare folder path, the others mostly for
  // the whole phrase held in "in".
  const std::vector<RequestRow> rows = {
      {"map: comments, CRLF, junk lines, first of two", help, nullptr, 7, "tools.html#sel", {}},
      {"topic with an old-style anchor", help, "tools.html#old", 0, "tools.html#old", {}},
      {"number the map lacks", help, nullptr, 6, "", {"help number 6", "no line", in}},
      {"map line to a missing page", help, nullptr, 8, "", {"help number 8", "missing.html", in}},
      {"map line out of the folder", help, nullptr, 9, "", {"refused", "help number 9", help}},
      {"map line to a missing anchor", help, nullptr, 10, "", {"help number 10", "\"gone\"", in}},
      {"map line naming no page", help, nullptr, 11, "", {"help number 11", "names no page"}},
      {"missing page", help, "none.html#a", 0, "", {"none.html#a", "missing", in}},
      {"missing anchor", help, "tools.html#nowhere", 0, "", {"tools.html#nowhere", "anchor", in}},
      {"dot-dot", help, "../secret.html", 0, "", {"refused", "../secret.html", help}},
      {"absolute", help, absolute.c_str(), 0, "", {"refused", help}},
      {"backslashes", help, "sub\\..\\..\\secret.html", 0, "", {"refused", help}},
      {"backslash inside", help, "sub\\page.htm", 0, "", {"refused", help}},
      {"link out of the folder", help, "out.html#top", 0, "", {"refused", "out.html", help}},
      {"folder link out", help, "up/secret.html", 0, "", {"refused", "up/secret.html", help}},
      {"empty topic", help, "", 0, "", {"empty help topic", "names no page"}},
      {"anchor alone", help, "#top", 0, "", {"#top", "names no page"}},
      {"page is a folder", help, "sub", 0, "", {"sub", "is a folder", in}},
      {"page cannot be read", help, "pipe.html", 0, "", {"pipe.html", "cannot be read", in}},
      {"no help folder", home.Str() + "/NoHelp", "index.html", 0, "",
       {"index.html", "no help folder " + home.Str() + "/NoHelp"}},
      {"a file for the folder", home.Str() + "/AFile", "index.html", 0, "",
       {"index.html", home.Str() + "/AFile", "not a folder"}},
      {"no map", home.Str() + "/NoMap", nullptr, 7, "", {"help number 7", "no context.map"}},
      {"unreadable map", home.Str() + "/BadMap", nullptr, 7, "",
       {"help number 7", "context.map cannot be read"}},
  };
  UrlRecorder recorder;
  QDesktopServices::setUrlHandler("file", &recorder, "open");
  for (const RequestRow& row : rows) {
    SCOPED_TRACE(row.label);
    // A new sink for each row, so a box counted below can only come from this row's request.
    auto sink = std::make_shared<ui::RecordingSink>();
    ui::ScopedSink scoped(sink);
    recorder.urls.clear();
    const int shown = CHtmlHelpAPI().HtmlHelpShow(row.folder.c_str(), nullptr, row.topic, row.number);
    // The result is nonzero exactly when the row expects a page to open.
    EXPECT_EQ(shown != 0, !row.opens.empty());
    if (row.opens.empty()) {
      EXPECT_TRUE(recorder.urls.empty());
    } else if (recorder.urls.size() == 1) {
      // The "#" is always put in, so a row that opens a page has to name an anchor in its "opens"
      // text.
      const std::string opened = recorder.urls[0].toLocalFile().toStdString() + "#" +
                                 recorder.urls[0].fragment().toStdString();
      EXPECT_EQ(opened, help + "/" + row.opens);
    } else {
      // Reached with no page or with several; urls[0] is not touched here, since the list may be
      // empty.
      ADD_FAILURE() << recorder.urls.size() << " pages opened";
    }
    const auto boxes = sink->Boxes();
    // This has to be an ASSERT because the loop below reads boxes[0]. For a row without a report
    // the loop has no parts to look for, so the empty list is never indexed.
    ASSERT_EQ(boxes.size(), row.report.empty() ? 0u : 1u);
    for (const std::string& part : row.report)
      EXPECT_NE(boxes[0].request.text.find(part), std::string::npos)
          << boxes[0].request.text << "\n  lacks: " << part;
  }
  // No browser: the page is named, with the topic, and nothing else is tried.
  QDesktopServices::unsetUrlHandler("file");
  auto sink = std::make_shared<ui::RecordingSink>();
  ui::ScopedSink scoped(sink);
  // Without a handler the request still counts as shown: the result is nonzero, and a single box
  // gives both the topic and the full path of the page.
  EXPECT_NE(CHtmlHelpAPI().HtmlHelpShow(help.c_str(), nullptr, "index.html#top", 0), 0);
  ASSERT_EQ(sink->Boxes().size(), 1u);
  EXPECT_NE(sink->Boxes()[0].request.text.find("index.html#top"), std::string::npos);
  EXPECT_NE(sink->Boxes()[0].request.text.find(help + "/index.html"), std::string::npos);
}

// Passes the folder explicitly, so the scratch help folder of the fixture plays no part. The
// shipped map has to hold a line for number 1.
TEST_F(HelpTest, ShippedIndexPage) {
  const char* source = std::getenv("KCAM_SOURCE_DIR");
  if (!source) GTEST_SKIP() << "KCAM_SOURCE_DIR is not set";
  const std::string folder = std::string(source) + "/data/CAM/Help";
  EXPECT_NE(help_.HtmlHelpShow(folder.c_str(), nullptr, "index.html", 0), 0);
  EXPECT_NE(help_.HtmlHelpShow(folder.c_str(), nullptr, nullptr, 1), 0);
}

// Reading the record also removes it, so each call consumes one error and a second call without a
// new error fails the expectation.
com::ErrorInfo LastError() {
  com::ErrorInfo info;
  EXPECT_TRUE(com::GetLastErrorInfo(info));
  return info;
}

TEST(DualHandleException, RecordsAndResults) {
  testing::TempDir home;
  testing::ScopedEnv env("KCAM_HOME", home.Str());
  const std::string iid = "{0C5E4530-B653-4D6B-A7B1-9601D824058F}";

  // Code 0 would read as success, so it comes back as the failure 0x80040200. The next case shows
  // the same base with a small code added: 5 gives 0x80040205. A code that is already a failing
  // HRESULT, like DISP_E_TYPEMISMATCH further down, passes unchanged.
  EXPECT_EQ(DualHandleException(iid, std::make_exception_ptr(com::ComError(0, "zero", "Src"))),
            static_cast<com::HRESULT>(0x80040200));
  com::ErrorInfo info = LastError();
  EXPECT_EQ(info.guid, iid);
  EXPECT_EQ(info.description, "zero");
  EXPECT_EQ(info.source, "Src");
  EXPECT_EQ(info.hr, static_cast<com::HRESULT>(0x80040200));

  EXPECT_EQ(DualHandleException(iid, std::make_exception_ptr(CDispatchError(5, "five", "", "", 7))),
            static_cast<com::HRESULT>(0x80040205));
  info = LastError();
  EXPECT_EQ(info.helpContext, 7u);
  // The help folder comes from KCAM_HOME and keeps its trailing slash.
  EXPECT_EQ(info.helpFile, home.Str() + "/Help/");
  EXPECT_FALSE(info.source.empty());

  EXPECT_EQ(DualHandleException(
                iid, std::make_exception_ptr(com::ComError(com::DISP_E_TYPEMISMATCH, "mismatch"))),
            com::DISP_E_TYPEMISMATCH);
  (void)LastError();

  // Running out of memory gives a fixed text with neither the interface id nor a help file, unlike
  // the errors above.
  EXPECT_EQ(DualHandleException(iid, std::make_exception_ptr(std::bad_alloc())),
            com::E_OUTOFMEMORY);
  info = LastError();
  EXPECT_EQ(info.guid, "");
  EXPECT_EQ(info.description, kOutOfMemoryText);
  EXPECT_FALSE(info.source.empty());
  EXPECT_EQ(info.helpFile, "");

  try {
    throw std::runtime_error("boom");
  } catch (...) {
    // Has to be called inside the catch block, where there is a current exception to convert. The
    // text "boom" does not reach the record; a fixed one replaces it.
    EXPECT_EQ(DualHandleCurrentException(iid), com::E_UNEXPECTED);
  }
  info = LastError();
  EXPECT_EQ(info.description, kUnexpectedErrorText);
  EXPECT_EQ(info.guid, "");
  EXPECT_FALSE(com::GetLastErrorInfo(info));  // handed over once
}

}  // namespace
}  // namespace common

#include "HelpTests.moc"
