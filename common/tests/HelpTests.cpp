// Help pages through the desktop's URL handler, and the error records of automation
// methods. Runs under the offscreen platform.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QGuiApplication>
#include <QObject>
#include <QUrl>
#include <new>
#include <stdexcept>

#include "ErrorInfo.h"
#include "GuiApp.h"
#include "Help.h"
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

class HelpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureGuiApplication(); }
  HelpTest() {
    home_.Write("Help/tools.html", "<html></html>");
    home_.Write("Help/index.html", "<html></html>");
    home_.Write("Help/context.map", "7=index.html\r\n8=missing.html\n");
    home_.Write("secret.html", "x");
    QDesktopServices::setUrlHandler("file", &recorder_, "open");
  }
  ~HelpTest() override { QDesktopServices::unsetUrlHandler("file"); }

  testing::TempDir home_;
  testing::ScopedEnv env_{"KCAM_HOME", home_.Str()};
  UrlRecorder recorder_;
  CHtmlHelpAPI help_;
};

TEST_F(HelpTest, TopicsAndContextNumbers) {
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
  EXPECT_EQ(recorder_.urls.size(), 2);
}

TEST_F(HelpTest, ShippedIndexPage) {
  const char* source = std::getenv("KCAM_SOURCE_DIR");
  if (!source) GTEST_SKIP() << "KCAM_SOURCE_DIR is not set";
  const std::string folder = std::string(source) + "/data/CAM/Help";
  EXPECT_NE(help_.HtmlHelpShow(folder.c_str(), nullptr, "index.html", 0), 0);
  EXPECT_NE(help_.HtmlHelpShow(folder.c_str(), nullptr, nullptr, 1), 0);
}

com::ErrorInfo LastError() {
  com::ErrorInfo info;
  EXPECT_TRUE(com::GetLastErrorInfo(info));
  return info;
}

TEST(DualHandleException, RecordsAndResults) {
  testing::TempDir home;
  testing::ScopedEnv env("KCAM_HOME", home.Str());
  const std::string iid = "{0C5E4530-B653-4D6B-A7B1-9601D824058F}";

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
  EXPECT_EQ(info.helpFile, home.Str() + "/Help/");
  EXPECT_FALSE(info.source.empty());

  EXPECT_EQ(DualHandleException(
                iid, std::make_exception_ptr(com::ComError(com::DISP_E_TYPEMISMATCH, "mismatch"))),
            com::DISP_E_TYPEMISMATCH);
  (void)LastError();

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
