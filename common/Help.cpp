// Help pages and the error records of automation methods.
#include "Help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <new>

#include "CamFolders.h"
#include "ComError.h"
#include "ErrorInfo.h"
#include "MessageSink.h"
#include "Paths.h"

namespace common {

namespace fs = std::filesystem;

std::string GetHelpFolder() {
  try {
    return files::CamRead("Help").string() + "/";
  } catch (const com::ComError&) {
    return {};
  }
}

namespace {

// The page of a help number from "context.map"; "" when the number is not there.
std::string PageOfContext(const fs::path& folder, long contextId) {
  std::ifstream in(folder / "context.map");
  std::string line;
  const std::string number = std::to_string(contextId);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (eq != std::string::npos && line.substr(0, eq) == number) return line.substr(eq + 1);
  }
  return {};
}

}  // namespace

int CHtmlHelpAPI::HtmlHelpShow(const char* helpFolder, void*, const char* topic, long contextId) {
  if (!QGuiApplication::instance()) return 0;
  const fs::path folder = helpFolder ? fs::path(helpFolder) : fs::path(GetHelpFolder());
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return 0;
  std::string page = topic ? std::string(topic) : PageOfContext(folder, contextId);
  std::string anchor;
  if (const size_t hash = page.find('#'); hash != std::string::npos) {
    anchor = page.substr(hash + 1);
    page.erase(hash);
  }
  if (page.empty()) return 0;
  // Pages are taken inside the help folder only.
  const fs::path file = fs::weakly_canonical(folder / page, ec);
  const fs::path root = fs::weakly_canonical(folder, ec);
  const auto rel = file.lexically_relative(root);
  if (ec || rel.empty() || *rel.begin() == ".." || !fs::is_regular_file(file, ec)) return 0;
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
  if (!anchor.empty()) url.setFragment(QString::fromStdString(anchor));
  if (QDesktopServices::openUrl(url)) return 1;
  // The page is there but nothing could show it: the user learns where it is, and the help
  // asked for counts as given (no other page is tried in its place).
  ui::MessageBox("No web browser could be started to show the help page.\nThe page is " + file.string(),
                 "Kelvor CAM Help", ui::Buttons::OK, ui::Icon::Warning);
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
