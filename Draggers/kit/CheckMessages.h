#pragma once
// The boxes a command shows when Finish finds a value it cannot use: the check's text, a
// blank line and the footer ("Please, check parameters."), titled with the command's check
// title; and the box for a current tool of a kind that cannot do the operation: the
// prefix, the tool's "CAM_ToolSubType" in double quotes and the suffix. One check run
// shows at most one box: the first failure's.
#include <memory>
#include <string>

#include "MessageSink.h"
#include "NcJobStore.h"

namespace cmdkit {

struct CheckTexts {
  std::string footer{};      // after the check's text and a blank line
  std::string checkTitle{};  // the title of a failed check
  std::string toolPrefix{};  // "Current Tool - "
  std::string toolSuffix{};  // " can't perform ... function"
  std::string toolTitle{};   // the command's title
};

// The line break of message texts.
inline constexpr const char* kMessageLineBreak = "\r\n";

class ParameterCheck {
 public:
  // Boxes go to `sink`, else to the process's sink.
  explicit ParameterCheck(CheckTexts texts, std::shared_ptr<ui::MessageSink> sink = nullptr)
      : texts_(std::move(texts)), sink_(std::move(sink)) {}

  // A failed check: its box when it is the run's first failure. Answers false, so that a
  // check reads `if (bad) return check.Fail(text);`.
  bool Fail(const std::string& text);
  // A failed check whose box says `text` exactly under `title`; the same rule.
  bool FailAs(const std::string& text, const std::string& title) { return Show(text, title); }
  // The current tool cannot do the operation; the same rule.
  bool RefuseTool(const jobstore::CAMTool& tool);
  bool Failed() const { return failed_; }

  // The texts as the boxes show them.
  std::string CheckText(const std::string& text) const;
  std::string ToolText(const std::string& subType) const;

 private:
  bool Show(const std::string& text, const std::string& title);
  CheckTexts texts_;
  std::shared_ptr<ui::MessageSink> sink_;
  bool failed_ = false;
};

}  // namespace cmdkit
