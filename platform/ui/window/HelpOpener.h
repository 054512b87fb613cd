#pragma once
// Help of the window: a help number opens the page that the help folder's "context.map"
// gives for it, else "<number>.html"; a topic "file#anchor" opens that page of the folder.
// Pages open in the desktop's browser. Topics come from component tables, so a topic that
// leaves the help folder ("..", an absolute path) is refused.
#include <cstdint>
#include <filesystem>
#include <string>

namespace hostwin {

// Answers the status-line text: empty when a page was opened, else why not.
std::string OpenHelpNumber(const std::filesystem::path& helpFolder, int32_t helpId);
std::string OpenHelpTopic(const std::filesystem::path& helpFolder, const std::string& topic);
// The help folder of the CAM folder ("<CAM folder>/Help").
std::filesystem::path HelpFolder();

}  // namespace hostwin
