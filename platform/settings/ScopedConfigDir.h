#pragma once
// For tests: a fresh configuration folder of its own (KCAM_CONFIG_DIR) for the lifetime
// of the object, so settings written by one test never reach another test or the
// user's own settings. The folder is removed and the previous value restored at the end.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace settings {

class ScopedConfigDir {
 public:
  ScopedConfigDir() {
    static std::atomic<int> counter{0};
    if (const char* old = std::getenv("KCAM_CONFIG_DIR")) old_ = old;
    dir_ = std::filesystem::temp_directory_path() /
           ("kcam-config-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ::setenv("KCAM_CONFIG_DIR", dir_.c_str(), 1);
  }
  ~ScopedConfigDir() {
    if (old_)
      ::setenv("KCAM_CONFIG_DIR", old_->c_str(), 1);
    else
      ::unsetenv("KCAM_CONFIG_DIR");
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  ScopedConfigDir(const ScopedConfigDir&) = delete;
  ScopedConfigDir& operator=(const ScopedConfigDir&) = delete;

  const std::filesystem::path& Path() const noexcept { return dir_; }

 private:
  std::filesystem::path dir_;
  std::optional<std::string> old_;
};

}  // namespace settings
