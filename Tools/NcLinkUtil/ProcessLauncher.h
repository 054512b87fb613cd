#pragma once
// Starting another program without a shell: the program, its arguments as a list and
// its working folder. The default starts it detached through Qt.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nclink {

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // Nothing when the program was started; otherwise the reason it was not.
  virtual std::optional<std::string> Start(const std::string& program,
                                           const std::vector<std::string>& arguments,
                                           const std::string& folder);
};

// The launcher the DNC tool uses; tests install a recording one.
std::shared_ptr<ProcessLauncher> CurrentLauncher();
void SetLauncher(std::shared_ptr<ProcessLauncher> launcher);

// The sender program: the file named by KCAM_FEEDLINK when set; otherwise Feedlink_lite
// beside the running program, else the sender the build made. The path may name a file
// that does not exist (the caller reports it).
std::string FindSender();

}  // namespace nclink
