#pragma once
// A test's copy of the shipped CAM folder, read-only as an installed one is (chmod -R a-w),
// with a record of every file in it: a write that goes astray fails the test, also for the
// superuser, whom the modes do not stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace hosttest {

namespace fs = std::filesystem;

class ShippedCamCopy {
 public:
  ShippedCamCopy(const fs::path& from, const fs::path& to) : folder_(to) {
    fs::copy(from, to, fs::copy_options::recursive);
    before_ = Files();
    SetWritable(false);
  }
  ~ShippedCamCopy() { SetWritable(true); }
  ShippedCamCopy(const ShippedCamCopy&) = delete;
  ShippedCamCopy& operator=(const ShippedCamCopy&) = delete;

  const fs::path& Folder() const { return folder_; }
  // Puts a file into the shipped folder as an installation would have it (`relative` to the
  // folder), before the test runs: it counts as shipped, not as a write of the test.
  void Ship(const fs::path& from, const fs::path& relative) {
    SetWritable(true);
    fs::copy_file(from, folder_ / relative, fs::copy_options::overwrite_existing);
    before_ = Files();
    SetWritable(false);
  }
  // Names the files that were added, removed or rewritten (their contents would bury the
  // message).
  void ExpectUnchanged() const {
    const auto now = Files();
    std::string changed;
    for (const auto& [name, content] : now) {
      auto it = before_.find(name);
      if (it == before_.end()) changed += " added:" + name;
      else if (it->second != content) changed += " rewritten:" + name;
    }
    for (const auto& [name, content] : before_)
      if (!now.count(name)) changed += " removed:" + name;
    EXPECT_TRUE(changed.empty()) << "the shipped CAM folder " << folder_ << " changed:" << changed;
  }

 private:
  // Relative path -> content; folders as "<dir>".
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder_)) {
      std::string& slot = out[fs::relative(e.path(), folder_).string()];
      if (e.is_directory()) {
        slot = "<dir>";
      } else {
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        slot = text.str();
      }
    }
    return out;
  }
  void SetWritable(bool writable) const {
    constexpr auto kWrite =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const auto how = writable ? fs::perm_options::add : fs::perm_options::remove;
    std::error_code ec;
    fs::permissions(folder_, writable ? fs::perms::owner_write : kWrite, how, ec);
    for (fs::recursive_directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
      fs::permissions(it->path(), writable ? fs::perms::owner_write : kWrite, how, ec);
  }

  fs::path folder_;
  std::map<std::string, std::string> before_;
};

}  // namespace hosttest
