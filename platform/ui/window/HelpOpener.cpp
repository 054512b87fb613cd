/*
 * Opens help pages by number or by topic name, answering an empty string on success and a message
 * for the user otherwise.
 */
#include "HelpOpener.h"

#include "Help.h"

namespace hostwin {

namespace {

bool LeavesFolder(const std::string& page) {
  if (page.empty() || page.front() == '/' || page.front() == '\\') return true;
  std::filesystem::path p(page);
  if (p.is_absolute() || p.has_root_name()) return true;
  for (const auto& part : p)
    if (part == "..") return true;
  // Where a backslash is an ordinary character in file names, the loop above does not split at it;
  // this search finds the step up in "a\..\b" there too.
  return page.find("\\..") != std::string::npos || page.find("..\\") != std::string::npos;
}

}  // namespace

std::filesystem::path HelpFolder() { return common::GetHelpFolder(); }

std::string OpenHelpNumber(const std::filesystem::path& helpFolder, int32_t helpId) {
  common::CHtmlHelpAPI help;
  const std::string folder = helpFolder.string();
  if (help.HtmlHelpShow(folder.c_str(), nullptr, nullptr, helpId)) return {};
  // Second try, by file name: number 12 asks for "12.html".
  const std::string page = std::to_string(helpId) + ".html";
  if (help.HtmlHelpShow(folder.c_str(), nullptr, page.c_str(), 0)) return {};
  return "No help page for " + std::to_string(helpId);
}

std::string OpenHelpTopic(const std::filesystem::path& helpFolder, const std::string& topic) {
  // The anchor is cut off for the check only. A topic of just "#top" leaves an empty page name and
  // is refused.
  const std::string page = topic.substr(0, topic.find('#'));
  if (LeavesFolder(page)) return "Help topic refused: " + topic;
  common::CHtmlHelpAPI help;
  const std::string folder = helpFolder.string();
  if (help.HtmlHelpShow(folder.c_str(), nullptr, topic.c_str(), 0)) return {};
  return "No help page for " + topic;
}

}  // namespace hostwin
