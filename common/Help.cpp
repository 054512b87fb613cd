// Help pages and the error records of automation methods.
#include "Help.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

#include "CamFolders.h"
#include "ComError.h"
#include "ErrorInfo.h"
#include "HelpViewer.h"
#include "MessageSink.h"
#include "Paths.h"

namespace common {

namespace fs = std::filesystem;

std::string GetHelpFolder() {
  // A name of the CAM folders themselves: it stays inside them, so nothing is refused.
  return files::CamRead("Help").string() + "/";
}

namespace {

constexpr const char* kHelpTitle = "Kelvor CAM Help";

// Where a help request leads: the page's file and its anchor, or why nothing can be shown.
struct HelpPage {
  std::string what;  // the topic, or the help number, as the user is told
  fs::path file;
  std::string anchor;
  std::string problem;  // empty when the page and its anchor are there
};

// The page of a help number from "context.map" (the first line of the number wins); the
// problem, naming the number and the folder, when there is none.
std::string PageOfContext(const fs::path& folder, long contextId, std::string& page) {
  const fs::path map = folder / "context.map";
  const std::string where = " in the help folder " + folder.string();
  const std::string what = "help number " + std::to_string(contextId);
  std::error_code ec;
  if (!fs::exists(map, ec)) return "No help page for " + what + ": there is no context.map" + where;
  std::ifstream in;
  if (fs::is_regular_file(map, ec)) in.open(map, std::ios::binary);
  if (!in.is_open()) return "No help page for " + what + ": context.map cannot be read" + where;
  std::string line;
  const std::string number = std::to_string(contextId);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (eq != std::string::npos && line.substr(0, eq) == number) {
      page = line.substr(eq + 1);
      return {};
    }
  }
  return "No help page for " + what + ": context.map has no line for it" + where;
}

// A page name that points out of the folder it is taken from.
bool LeavesFolder(const std::string& page) {
  if (page.find('\\') != std::string::npos) return true;
  const fs::path p(page);
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return true;
  for (const auto& part : p)
    if (part == "..") return true;
  return false;
}

// Whether the page's text holds an element of that id (or an old-style named anchor).
bool HoldsAnchor(const std::string& text, const std::string& anchor) {
  for (const char* attribute : {"id=", "name="})
    for (const char quote : {'"', '\''})
      if (text.find(std::string(attribute) + quote + anchor + quote) != std::string::npos) return true;
  return false;
}

HelpPage ResolvePage(const fs::path& folder, const char* topic, long contextId) {
  const std::string what = !topic ? "help number " + std::to_string(contextId)
                           : *topic ? std::string(topic)
                                    : std::string("an empty help topic");
  const std::string folderName = folder.empty() ? "<CAM folder>/Help" : folder.string();
  std::error_code ec;
  HelpPage result;
  result.what = what;
  if (folder.empty() || !fs::exists(folder, ec)) {
    result.problem = "No help for " + what + ": there is no help folder " + folderName;
    return result;
  }
  if (!fs::is_directory(folder, ec)) {
    result.problem = "No help for " + what + ": the help folder " + folderName + " is not a folder";
    return result;
  }
  std::string page;
  if (topic) {
    page = topic;
  } else {
    result.problem = PageOfContext(folder, contextId, page);
    if (!result.problem.empty()) return result;
  }
  if (const size_t hash = page.find('#'); hash != std::string::npos) {
    result.anchor = page.substr(hash + 1);
    page.erase(hash);
  }
  const std::string where = " in the help folder " + folderName;
  // A topic names its page already; a number's page is named for it.
  const std::string named = topic ? std::string("the page") : page;
  if (page.empty()) {
    result.problem = "No help page for " + what + ": it names no page";
    return result;
  }
  if (LeavesFolder(page)) {
    result.problem = "Help topic refused: " + what + " leads out of the help folder " + folderName;
    return result;
  }
  // A link inside the folder may still lead out of it.
  const fs::path file = fs::weakly_canonical(folder / page, ec);
  const fs::path root = fs::weakly_canonical(folder, ec);
  const fs::path rel = file.lexically_relative(root);
  if (ec || rel.empty() || *rel.begin() == "..") {
    result.problem = "Help topic refused: " + what + " leads out of the help folder " + folderName;
    return result;
  }
  if (!fs::exists(file, ec)) {
    result.problem = "No help page for " + what + ": " + named + " is missing" + where;
    return result;
  }
  if (fs::is_directory(file, ec)) {
    result.problem = "No help page for " + what + ": " + named + " is a folder" + where;
    return result;
  }
  std::ifstream in;
  if (fs::is_regular_file(file, ec)) in.open(file, std::ios::binary);
  if (!in.is_open()) {
    result.problem = "No help page for " + what + ": " + named + " cannot be read" + where;
    return result;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!result.anchor.empty() && !HoldsAnchor(text, result.anchor)) {
    result.problem = "No help section for " + what + ": " + named + " has no anchor \"" +
                     result.anchor + "\"" + where;
    return result;
  }
  result.file = file;
  return result;
}

}  // namespace

int CHtmlHelpAPI::HtmlHelpShow(const char* helpFolder, void*, const char* topic, long contextId) {
  if (!QGuiApplication::instance()) return 0;
  const fs::path folder = helpFolder ? fs::path(helpFolder) : fs::path(GetHelpFolder());
  const HelpPage page = ResolvePage(folder, topic, contextId);
  // Every caller's failure is told here, once, and nothing else is opened in its place.
  if (!page.problem.empty()) {
    ui::ShowStatus(page.problem, kHelpTitle);
    return 0;
  }
  // A program with windows shows the page in its own help viewer; the viewer offers the
  // desktop's browser as a choice.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    CHelpViewer::Show(nullptr)->ShowPage(folder, page.file, page.anchor);
    return 1;
  }
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(page.file.string()));
  if (!page.anchor.empty()) url.setFragment(QString::fromStdString(page.anchor));
  if (QDesktopServices::openUrl(url)) return 1;
  // The page is there but nothing could show it: the user learns where it is, and the help
  // asked for counts as given (no other page is tried in its place).
  ui::ShowStatus("No web browser could be started to show " + page.what + ": the page is " +
                     page.file.string(),
                 kHelpTitle);
  return 1;
}

namespace {

std::string ApplicationName() {
  const std::string name =
      QCoreApplication::instance() ? QCoreApplication::applicationName().toStdString() : "";
  return name.empty() ? "Kelvor CAM" : name;
}

// 0x80040000 | (n + 0x200): severity error, facility ITF, as dispatch errors have always
// been numbered.
com::HRESULT DispatchResult(com::HRESULT code) {
  if (code < 0) return code;  // already a failure result
  return static_cast<com::HRESULT>(0x80040000u |
                                   ((static_cast<uint32_t>(code) + 0x200u) & 0xFFFFu));
}

}  // namespace

com::HRESULT DualHandleException(const std::string& riidSource, std::exception_ptr exception) {
  com::ErrorInfo info;
  try {
    try {
      if (exception) std::rethrow_exception(exception);
      info.description = kUnexpectedErrorText;
      info.hr = com::E_UNEXPECTED;
    } catch (const CDispatchError& e) {
      info.guid = riidSource;
      info.description = e.Description();
      info.source = e.Source();
      info.helpFile = e.HelpFile();
      info.helpContext = e.HelpContext();
      info.hr = DispatchResult(e.Hr());
    } catch (const com::ComError& e) {
      info.guid = riidSource;
      info.description = e.Description();
      info.source = e.Source();
      info.hr = DispatchResult(e.Hr());
    } catch (const std::bad_alloc&) {
      info.description = kOutOfMemoryText;
      info.hr = com::E_OUTOFMEMORY;
    } catch (...) {
      // Any other exception is recorded as the unexpected failure the header names: the
      // record is the answer, its caller reads it.
      info.description = kUnexpectedErrorText;
      info.hr = com::E_UNEXPECTED;
    }
    if (info.helpFile.empty() && info.helpContext != 0) info.helpFile = GetHelpFolder();
    if (info.source.empty()) info.source = ApplicationName();
    const com::HRESULT hr = info.hr;
    com::SetLastErrorInfo(std::move(info));
    return hr;
  } catch (...) {
    return com::E_OUTOFMEMORY;  // the record itself could not be made
  }
}

com::HRESULT DualHandleCurrentException(const std::string& riidSource) {
  return DualHandleException(riidSource, std::current_exception());
}

}  // namespace common
